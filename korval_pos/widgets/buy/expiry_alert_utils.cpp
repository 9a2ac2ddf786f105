/*
 * Decides whether a purchase brings in too much stock that expires soon, and if so asks the user
 * whether to go on. validateBuyItemExpiry is the whole path: it applies the rule in
 * shouldShowExpiryInventoryAlert and, when that holds, runs the dialog and returns the answer. The
 * rule and the dialog both count days through daysUntil, so the warning shows the same remaining
 * days that caused it.
 */
#include "korval_pos/widgets/buy/expiry_alert_utils.h"

#include "korval_shared/l10n/active_language.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

namespace korval {

namespace {

QString text(const char* english, const char* arabic)
{
    // The language is read when the text is made, so a dialog already open keeps the one it was
    // built in. Anything but Arabic gets English.
    return ActiveLanguage::current() == UiLanguage::Arabic ? QString::fromUtf8(arabic) : QString::fromUtf8(english);
}

// For display only: 36 becomes "36.0", with a point and Western digits in both languages, as
// QString::number ignores the locale.
QString oneDecimal(double v) { return QString::number(v, 'f', 1); }

}  // namespace

int ExpiryAlertUtils::daysUntil(const DateTime& expiryDate, const QDate& today)
{
    // Whole calendar days, with the time of day left out: today gives 0, tomorrow 1, and a date
    // two days past gives -2.
    return static_cast<int>(today.daysTo(expiryDate.date()));
}

bool ExpiryAlertUtils::shouldShowExpiryInventoryAlert(const Item& item, const ItemUnit& unit, const DateTime& expiryDate,
                                                      double quantity, const QDate& today)
{
    // Items without reminders raise no warning, however near the date.
    if (!item.expiryReminderEnabled) return false;
    const int days = daysUntil(expiryDate, today);
    // Turns the bought quantity into the measure stock is counted in: 3 of a unit holding 12 add
    // 36.
    const double added = quantity * unit.qty;
    // With 100 in stock, adding 60 warns at 20 days, as 60 is over half the stock, but not at 45,
    // where it would have to exceed 100. At 5 days anything above 1 warns. A past date has
    // negative days and so meets all three day limits. With no stock, any added amount above zero
    // warns within 60 days.
    const double stock = item.qty;
    // A comparison with NaN is false, as it should be.
    return (days <= 30 && added > 0.5 * stock) || (days <= 7 && added > 1) || (days <= 60 && added > stock);
}

QDialog* ExpiryAlertUtils::buildExpiryInventoryAlert(QWidget* parent, const DateTime& expiryDate,
                                                     const QString& unitDisplayName, const QString& itemName,
                                                     const QString& unitName, double currentStock, double inventoryImpact,
                                                     double purchaseQuantity, const QDate& today)
{
    const int days = daysUntil(expiryDate, today);
    // Stock and impact must come in the same measure, as they are simply added: 100 and 36 show a
    // new total of 136.0.
    const double newTotal = currentStock + inventoryImpact;
    // The same 7 days as the strictest limit in shouldShowExpiryInventoryAlert, so keep the two in
    // step. It picks both the accent colour and the wording of the note; 8 days already gets the
    // milder pair.
    const bool soon = days <= 7;
    const QString accent = soon ? QStringLiteral("#D32F2F") : QStringLiteral("#F57C00");

    // The dialog is returned built but not yet shown. The caller runs and deletes it; otherwise it
    // lives as long as its parent.
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("expiryInventoryAlert"));
    dialog->setWindowTitle(text("Inventory Expiry Warning", "تحذير انتهاء صلاحية المخزون"));
    auto* column = new QVBoxLayout(dialog);
    // The application's palette carries its primary colour.
    const QString primary = dialog->palette().color(QPalette::Highlight).name();
    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(12);
    auto* warning = new QLabel(QStringLiteral("⚠"), dialog);
    warning->setObjectName(QStringLiteral("expiryIcon"));
    warning->setStyleSheet(QStringLiteral("color: #FF9800; font-size: 48px;"));
    auto* title = new QLabel(text("Inventory Expiry Warning", "تحذير انتهاء صلاحية المخزون"), dialog);
    title->setObjectName(QStringLiteral("expiryTitle"));
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px; color: %1;").arg(primary));
    titleRow->addWidget(warning);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);
    auto* itemRow = new QHBoxLayout();
    itemRow->setSpacing(0);
    itemRow->addWidget(new QLabel(text("Item", "المنتج") + QStringLiteral(": "), dialog));
    auto* item = new QLabel(itemName, dialog);
    item->setObjectName(QStringLiteral("expiryItem"));
    // A QLabel guesses the format by default, and a name holding something like "<b>" would be
    // drawn as markup instead of as written.
    item->setTextFormat(Qt::PlainText);
    item->setStyleSheet(QStringLiteral("font-weight: bold;"));
    itemRow->addWidget(item);
    itemRow->addStretch(1);
    column->addLayout(itemRow);
    auto* unit = new QLabel(text("Unit", "وحدة") + QStringLiteral(": ") + unitName, dialog);
    unit->setStyleSheet(QStringLiteral("font-size: 13px; color: grey;"));
    column->addWidget(unit);
    // The purchase quantity is labelled with unitName, and the three stock figures with
    // unitDisplayName.
    auto* figures = new QLabel(
        text("Purchase Quantity", "كمية الشراء") + QStringLiteral(": ") + oneDecimal(purchaseQuantity) + QLatin1Char(' ') +
            unitName + QLatin1Char('\n') + text("Inventory Impact", "تأثير المخزون") + QStringLiteral(": +") +
            oneDecimal(inventoryImpact) + QLatin1Char(' ') + unitDisplayName + QLatin1Char('\n') +
            text("Current Stock", "المخزون الحالي") + QStringLiteral(": ") + oneDecimal(currentStock) + QLatin1Char(' ') +
            unitDisplayName + QLatin1Char('\n') + text("New Total", "المجموع الجديد") + QStringLiteral(": ") +
            oneDecimal(newTotal) + QLatin1Char(' ') + unitDisplayName,
        dialog);
    figures->setObjectName(QStringLiteral("expiryFigures"));
    QColor tint(primary);
    // alpha() then gives this as a whole number up to 255, about 25, which is the form the rgba()
    // below takes.
    tint.setAlphaF(0.1f);
    figures->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,%4); border-radius: 6px; padding: 8px;")
                               .arg(tint.red())
                               .arg(tint.green())
                               .arg(tint.blue())
                               .arg(tint.alpha()));
    column->addWidget(figures);
    column->addSpacing(6);
    const QDate day = expiryDate.date();
    auto* expires = new QLabel(QStringLiteral("🗓 ") + text("Expires", "ينتهي") + QStringLiteral(": ") +
                                   QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year()),
                               dialog);
    expires->setObjectName(QStringLiteral("expiryDate"));
    expires->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(accent));
    column->addWidget(expires);
    auto* remaining = new QLabel(QStringLiteral("(") + QString::number(days) + QLatin1Char(' ') +
                                     text("days remaining", "أيام متبقية") + QLatin1Char(')'),
                                 dialog);
    remaining->setObjectName(QStringLiteral("expiryDays"));
    remaining->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(accent));
    column->addWidget(remaining);
    column->addSpacing(6);
    auto* note = new QLabel(QStringLiteral("ℹ ") +
                                (soon ? text("This purchase will add significant inventory to an item expiring very soon!",
                                             "ستضيف هذه العملية كمية كبيرة إلى المخزون لمنتج سينتهي قريباً جداً!")
                                      : text("This purchase will significantly increase inventory for an item with "
                                             "limited shelf life.",
                                             "ستزيد هذه العملية المخزون بشكل كبير لمنتج ذو مدة صلاحية محدودة.")),
                            dialog);
    note->setObjectName(QStringLiteral("expiryNote"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("background: rgba(255,193,7,25); border: 1px solid #FFC107; border-radius: 8px; padding: 12px;"));
    column->addWidget(note);
    auto* buttons = new QHBoxLayout();
    auto* cancel = new QPushButton(text("Cancel", "إلغاء"), dialog);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setStyleSheet(QStringLiteral("background: transparent; border: none; color: %1;").arg(primary));
    auto* go = new QPushButton(text("Continue", "متابعة"), dialog);
    go->setObjectName(QStringLiteral("continue"));
    go->setStyleSheet(QStringLiteral("background: %1; color: white;").arg(primary));
    // These two results are what exec() returns to showExpiryInventoryAlert. Escape and closing
    // the window also reject, so leaving the dialog any other way counts as Cancel.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(go, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(go);
    column->addLayout(buttons);
    return dialog;
}

bool ExpiryAlertUtils::showExpiryInventoryAlert(QWidget* parent, const DateTime& expiryDate,
                                                const QString& unitDisplayName, const QString& itemName,
                                                const QString& unitName, double currentStock, double inventoryImpact,
                                                double purchaseQuantity)
{
    // No day is passed, so the default one is used for the count of remaining days.
    QDialog* dialog = buildExpiryInventoryAlert(parent, expiryDate, unitDisplayName, itemName, unitName, currentStock,
                                                inventoryImpact, purchaseQuantity);
    // exec() blocks here until the dialog is closed, while the rest of the interface goes on
    // handling events.
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // Deleted at once, since its parent would otherwise keep every dialog shown until it goes
    // itself.
    delete dialog;
    return accepted;
}

bool ExpiryAlertUtils::validateBuyItemExpiry(QWidget* parent, const BuyItem& line, const DateTime& expiryDate,
                                             const Item& item, const ItemUnit& unit)
{
    // True means the purchase may go on, either because no warning is due or because the user
    // chose Continue. The line itself is not changed here; acting on a false is up to the caller.
    if (!shouldShowExpiryInventoryAlert(item, unit, expiryDate, line.qty)) return true;
    // The impact is the same product the rule worked out, 12 times 3 giving 36, so a change to one
    // calculation must be made in both.
    return showExpiryInventoryAlert(parent, expiryDate, unit.displayName(), line.name, unit.name, item.qty,
                                    unit.qty * line.qty, line.qty);
}

}  // namespace korval
