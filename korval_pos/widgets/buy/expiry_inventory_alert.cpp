/*
 * Decides whether a purchase line needs an expiry warning and, if so, shows one as a card in the
 * window. validateBuyItemExpiry asks the shared rule first: when it does not fire, the answer is
 * given before the call returns; when it does, show builds the card, opens it through the modal
 * host and the answer follows on closing. Both buttons end in done(), whose value comes back as
 * the bool handed to the callback. Callers must therefore cope with an answer that comes at once
 * as well as one that comes later.
 */
#include "korval_pos/widgets/buy/expiry_inventory_alert.h"

#include "korval_pos/l10n/buy_texts.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/expiry_alert_utils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace korval {

namespace {

// Fixed notation with one digit, so 3 reads "3.0" and 0.04 reads "0.0". The rounding is for
// display; the sums are made on the full values.
QString oneDecimal(double v) { return QString::number(v, 'f', 1); }

// "3.0 Box"; a figure without a unit name stands alone.
QString amountIn(double v, const QString& unit)
{
    return unit.isEmpty() ? oneDecimal(v) : oneDecimal(v) + QLatin1Char(' ') + unit;
}

}  // namespace

// Lays out the card from top to bottom but does not open it; show does that. The day to count from
// is a parameter, so the days, the colours and the note can be had for a fixed date.
ExpiryInventoryAlert::ExpiryInventoryAlert(const DateTime& expiryDate, const QString& stockUnitName,
                                           const QString& itemName, const QString& unitName, double currentStock,
                                           double inventoryImpact, double purchaseQuantity, const QDate& today,
                                           QWidget* parent)
    : DialogCard(parent)
{
    const BuyTexts& s = BuyTexts::of();
    // Can be zero or negative once the expiry day is here; the label further down prints the
    // number as it is.
    const int days = ExpiryAlertUtils::daysUntil(expiryDate, today);
    // Both terms are in the stock unit, so they can be added. The purchase quantity is in the
    // purchase unit and must stay out: with 10 in stock, buying 2 boxes of 12 has an impact of 24
    // and gives 34, not 12.
    const double newTotal = currentStock + inventoryImpact;
    // The limit is inclusive: 7 days gives the red accent and the stronger note, 8 days the orange
    // one. Days already past count as soon too.
    const bool soon = days <= 7;
    const QString accent = soon ? QStringLiteral("#D32F2F") : QStringLiteral("#F57C00");
    const QString primary = theme::css(theme::kPrimary);

    setObjectName(QStringLiteral("expiryInventoryAlert"));
    theme::styleAsCard(this, 16);
    setMinimumWidth(420);
    setMaximumWidth(520);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(8);

    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(12);
    auto* warning = new QLabel(QStringLiteral("⚠"), this);
    warning->setObjectName(QStringLiteral("expiryIcon"));
    warning->setStyleSheet(QStringLiteral("color: #FF9800; font-size: 48px;"));
    auto* title = new QLabel(s.expiryWarningTitle(), this);
    title->setObjectName(QStringLiteral("expiryTitle"));
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18px; color: %1;").arg(primary));
    titleRow->addWidget(warning);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);

    auto* itemRow = new QHBoxLayout();
    itemRow->setSpacing(0);
    itemRow->addWidget(new QLabel(s.expiryItem() + QStringLiteral(": "), this));
    auto* item = new QLabel(itemName, this);
    item->setObjectName(QStringLiteral("expiryItem"));
    // An item name is free text. QLabel would otherwise guess the format and could render a name
    // containing tags as rich text.
    item->setTextFormat(Qt::PlainText);
    item->setStyleSheet(QStringLiteral("font-weight: bold;"));
    itemRow->addWidget(item);
    itemRow->addStretch(1);
    column->addLayout(itemRow);
    auto* unit = new QLabel(s.expiryUnit() + QStringLiteral(": ") + unitName, this);
    unit->setStyleSheet(QStringLiteral("font-size: 13px; color: grey;"));
    column->addWidget(unit);
    column->addSpacing(4);

    // Four lines in one label. For 2 boxes of 12 with 10 pieces in stock the amounts read "2.0
    // Box", "+24.0 Piece", "10.0 Piece" and "34.0 Piece".
    auto* figures = new QLabel(s.expiryPurchaseQuantity() + QStringLiteral(": ") + amountIn(purchaseQuantity, unitName) +
                                   QLatin1Char('\n') + s.expiryInventoryImpact() + QStringLiteral(": +") +
                                   amountIn(inventoryImpact, stockUnitName) + QLatin1Char('\n') + s.expiryCurrentStock() +
                                   QStringLiteral(": ") + amountIn(currentStock, stockUnitName) + QLatin1Char('\n') +
                                   s.expiryNewTotal() + QStringLiteral(": ") + amountIn(newTotal, stockUnitName),
                               this);
    figures->setObjectName(QStringLiteral("expiryFigures"));
    figures->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px; padding: 8px;")
                               .arg(theme::css(theme::kPrimary, 0.1)));
    column->addWidget(figures);
    column->addSpacing(6);

    // Put together by hand as day, month, year without leading zeros, whatever the system locale:
    // 5 March 2030 reads 5/3/2030.
    const QDate day = expiryDate.date();
    auto* expires = new QLabel(QStringLiteral("🗓 ") + s.expiryExpires() + QStringLiteral(": ") +
                                   QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year()),
                               this);
    expires->setObjectName(QStringLiteral("expiryDate"));
    expires->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(accent));
    column->addWidget(expires);
    auto* remaining = new QLabel(QStringLiteral("(") + QString::number(days) + QLatin1Char(' ') +
                                     s.expiryDaysRemaining() + QLatin1Char(')'),
                                 this);
    remaining->setObjectName(QStringLiteral("expiryDays"));
    remaining->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(accent));
    column->addWidget(remaining);
    column->addSpacing(6);
    auto* note = new QLabel(QStringLiteral("ℹ ") + (soon ? s.expiryNoteVerySoon() : s.expiryNoteLimitedLife()), this);
    note->setObjectName(QStringLiteral("expiryNote"));
    note->setWordWrap(true);
    note->setStyleSheet(
        QStringLiteral("background: rgba(255,193,7,25); border: 1px solid #FFC107; border-radius: 8px; padding: 12px;"));
    column->addWidget(note);
    column->addSpacing(6);

    auto* buttons = new QHBoxLayout();
    m_cancel = new QPushButton(s.cancel(), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setCursor(Qt::PointingHandCursor);
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; color: %1;"
                                           " font-weight: 600; }")
                                .arg(primary));
    m_continue = new QPushButton(s.continueLabel(), this);
    m_continue->setObjectName(QStringLiteral("continue"));
    m_continue->setCursor(Qt::PointingHandCursor);
    m_continue->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                             " border-radius: 8px; font-weight: 600; }")
                                  .arg(primary));
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(false); });
    connect(m_continue, &QPushButton::clicked, this, [this] { done(true); });
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_continue);
    column->addLayout(buttons);
}

ExpiryInventoryAlert* ExpiryInventoryAlert::show(ModalHost& modals, const DateTime& expiryDate,
                                                 const QString& stockUnitName, const QString& itemName,
                                                 const QString& unitName, double currentStock, double inventoryImpact,
                                                 double purchaseQuantity, Answer answer)
{
    auto* alert = new ExpiryInventoryAlert(expiryDate, stockUnitName, itemName, unitName, currentStock,
                                           inventoryImpact, purchaseQuantity);
    // The callback is moved into the closure because it runs after show has returned. A close that
    // brings no value gives an invalid QVariant, whose toBool() is false, so it counts as
    // "Cancel". The callback is called without a check and must not be empty.
    modals.open(alert, [answer = std::move(answer)](const QVariant& result) { answer(result.toBool()); });
    // Comes after open, so it overrides any focus chosen on opening.
    alert->m_continue->setFocus();
    return alert;
}

QString ExpiryInventoryAlert::stockUnitName(const Item& item)
{
    // The primary unit is sought through the whole list before the fallback is tried. In a single
    // pass, a unit of factor 1 listed earlier would win over the primary one.
    for (const ItemUnit& u : item.units)
        if (u.id && *u.id == item.unit) return u.displayName();
    for (const ItemUnit& u : item.units)
        if (u.qty == 1) return u.displayName();
    // amountIn then prints the stock figures without a unit.
    return {};
}

void ExpiryInventoryAlert::validateBuyItemExpiry(ModalHost& modals, const BuyItem& line, const DateTime& expiryDate,
                                                 const Item& item, const ItemUnit& unit, Answer answer)
{
    // The rule gets the quantity in the purchase unit and applies the factor itself, so it must
    // not be multiplied beforehand.
    if (!ExpiryAlertUtils::shouldShowExpiryInventoryAlert(item, unit, expiryDate, line.qty)) {
        answer(true);
        return;
    }
    // The factor turns the purchase into stock units here, for display: factor 12 times quantity 2
    // is shown as an impact of 24.
    show(modals, expiryDate, stockUnitName(item), line.displayName(), unit.displayName(), item.qty, unit.qty * line.qty,
         line.qty, std::move(answer));
}

}  // namespace korval
