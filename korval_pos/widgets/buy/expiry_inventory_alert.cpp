#include "korval_pos/widgets/buy/expiry_inventory_alert.h"

#include "korval_pos/l10n/strings.h"
#include "korval_shared/utils/expiry_alert_utils.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

namespace korval {

namespace {

QString oneDecimal(double v) { return QString::number(v, 'f', 1); }

}  // namespace

QDialog* ExpiryInventoryAlert::build(QWidget* parent, const DateTime& expiryDate, const QString& unitDisplayName,
                                     const QString& itemName, const QString& unitName, double currentStock,
                                     double inventoryImpact, double purchaseQuantity, const QDate& today)
{
    const S& s = S::of();
    const int days = ExpiryAlertUtils::daysUntil(expiryDate, today);
    const double newTotal = currentStock + inventoryImpact;
    const bool soon = days <= 7;
    const QString accent = soon ? QStringLiteral("#D32F2F") : QStringLiteral("#F57C00");

    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("expiryInventoryAlert"));
    dialog->setWindowTitle(s.expiryWarningTitle());
    auto* column = new QVBoxLayout(dialog);
    // The application's palette carries its primary colour.
    const QString primary = dialog->palette().color(QPalette::Highlight).name();
    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(12);
    auto* warning = new QLabel(QStringLiteral("⚠"), dialog);
    warning->setObjectName(QStringLiteral("expiryIcon"));
    warning->setStyleSheet(QStringLiteral("color: #FF9800; font-size: 48px;"));
    auto* title = new QLabel(s.expiryWarningTitle(), dialog);
    title->setObjectName(QStringLiteral("expiryTitle"));
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px; color: %1;").arg(primary));
    titleRow->addWidget(warning);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);
    auto* itemRow = new QHBoxLayout();
    itemRow->setSpacing(0);
    itemRow->addWidget(new QLabel(s.expiryItem() + QStringLiteral(": "), dialog));
    auto* item = new QLabel(itemName, dialog);
    item->setObjectName(QStringLiteral("expiryItem"));
    item->setTextFormat(Qt::PlainText);
    item->setStyleSheet(QStringLiteral("font-weight: bold;"));
    itemRow->addWidget(item);
    itemRow->addStretch(1);
    column->addLayout(itemRow);
    auto* unit = new QLabel(s.expiryUnit() + QStringLiteral(": ") + unitName, dialog);
    unit->setStyleSheet(QStringLiteral("font-size: 13px; color: grey;"));
    column->addWidget(unit);
    auto* figures = new QLabel(
        s.expiryPurchaseQuantity() + QStringLiteral(": ") + oneDecimal(purchaseQuantity) + QLatin1Char(' ') +
            unitName + QLatin1Char('\n') + s.expiryInventoryImpact() + QStringLiteral(": +") +
            oneDecimal(inventoryImpact) + QLatin1Char(' ') + unitDisplayName + QLatin1Char('\n') +
            s.expiryCurrentStock() + QStringLiteral(": ") + oneDecimal(currentStock) + QLatin1Char(' ') +
            unitDisplayName + QLatin1Char('\n') + s.expiryNewTotal() + QStringLiteral(": ") +
            oneDecimal(newTotal) + QLatin1Char(' ') + unitDisplayName,
        dialog);
    figures->setObjectName(QStringLiteral("expiryFigures"));
    QColor tint(primary);
    tint.setAlphaF(0.1f);
    figures->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,%4); border-radius: 6px; padding: 8px;")
                               .arg(tint.red())
                               .arg(tint.green())
                               .arg(tint.blue())
                               .arg(tint.alpha()));
    column->addWidget(figures);
    column->addSpacing(6);
    const QDate day = expiryDate.date();
    auto* expires = new QLabel(QStringLiteral("🗓 ") + s.expiryExpires() + QStringLiteral(": ") +
                                   QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year()),
                               dialog);
    expires->setObjectName(QStringLiteral("expiryDate"));
    expires->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(accent));
    column->addWidget(expires);
    auto* remaining = new QLabel(QStringLiteral("(") + QString::number(days) + QLatin1Char(' ') +
                                     s.expiryDaysRemaining() + QLatin1Char(')'),
                                 dialog);
    remaining->setObjectName(QStringLiteral("expiryDays"));
    remaining->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(accent));
    column->addWidget(remaining);
    column->addSpacing(6);
    auto* note = new QLabel(QStringLiteral("ℹ ") +
                                (soon ? s.expiryNoteVerySoon() : s.expiryNoteLimitedLife()),
                            dialog);
    note->setObjectName(QStringLiteral("expiryNote"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("background: rgba(255,193,7,25); border: 1px solid #FFC107; border-radius: 8px; padding: 12px;"));
    column->addWidget(note);
    auto* buttons = new QHBoxLayout();
    auto* cancel = new QPushButton(s.cancel(), dialog);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setStyleSheet(QStringLiteral("background: transparent; border: none; color: %1;").arg(primary));
    auto* go = new QPushButton(s.continueLabel(), dialog);
    go->setObjectName(QStringLiteral("continue"));
    go->setStyleSheet(QStringLiteral("background: %1; color: white;").arg(primary));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(go, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(go);
    column->addLayout(buttons);
    return dialog;
}

void ExpiryInventoryAlert::show(QWidget* parent, const DateTime& expiryDate, const QString& unitDisplayName,
                                const QString& itemName, const QString& unitName, double currentStock,
                                double inventoryImpact, double purchaseQuantity, Answer answer)
{
    QDialog* dialog = build(parent, expiryDate, unitDisplayName, itemName, unitName, currentStock, inventoryImpact,
                            purchaseQuantity);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [answer = std::move(answer)](int result) { answer(result == QDialog::Accepted); });
    dialog->open();
}

void ExpiryInventoryAlert::validateBuyItemExpiry(QWidget* parent, const BuyItem& line, const DateTime& expiryDate,
                                                 const Item& item, const ItemUnit& unit, Answer answer)
{
    if (!ExpiryAlertUtils::shouldShowExpiryInventoryAlert(item, unit, expiryDate, line.qty)) {
        answer(true);
        return;
    }
    show(parent, expiryDate, unit.displayName(), line.name, unit.name, item.qty, unit.qty * line.qty, line.qty,
         std::move(answer));
}

}  // namespace korval
