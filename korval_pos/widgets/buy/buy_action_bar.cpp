/*
 * Fills the bar through the shared fillActionBar, keeps the buttons it returns and turns their
 * clicks into the bar's own signals. Payment buttons, paymentTypes() and PaymentKind::all() are
 * matched by position alone, so all three must keep the same order and length.
 */
#include "korval_pos/widgets/buy/buy_action_bar.h"

#include "korval_pos/l10n/buy_texts.h"
#include "korval_pos/l10n/sell_texts.h"
#include "korval_pos/widgets/sales/sale_type_style.h"
#include "korval_pos/widgets/sell/action_buttons_bar.h"

namespace korval {

const QStringList& BuyActionBar::paymentTypes()
{
    // The same four kinds as a sale's.
    return ActionButtonsBar::checkoutKinds();
}

BuyActionBar::BuyActionBar(QWidget* parent) : QWidget(parent)
{
    const ActionBarParts parts =
        fillActionBar(*this, QStringLiteral("buyActionBar"),
                      {{QStringLiteral("🔍"), QStringLiteral("F2")},
                       {QStringLiteral("📋"), QStringLiteral("F6")},
                       {QStringLiteral("↻"), QStringLiteral("Shift+R"), true}},
                      [this](const QString& type) { emit payRequested(type); });
    m_payments = parts.payments;
    // The links are taken in the order they are listed above: 0 search, 1 purchase order, 2 reset.
    // Reordering that list means reordering these.
    m_findItem = parts.links[0];
    m_purchaseOrder = parts.links[1];
    m_reset = parts.links[2];
    connect(m_findItem, &QPushButton::clicked, this, &BuyActionBar::findItemRequested);
    connect(m_purchaseOrder, &QPushButton::clicked, this, &BuyActionBar::purchaseOrderRequested);
    connect(m_reset, &QPushButton::clicked, this, &BuyActionBar::resetRequested);
    setState(false, false, false);
    retranslate();
}

void BuyActionBar::retranslate()
{
    const BuyTexts& s = BuyTexts::of();
    const SellTexts& sell = SellTexts::of(s);
    for (std::size_t i = 0; i < m_payments.size(); ++i) m_payments[i]->setLabel(paymentLabel(PaymentKind::all()[i]));
    m_findItem->setLabel(s.buyFindItem());
    m_purchaseOrder->setLabel(s.buyPurchaseOrder());
    m_reset->setLabel(sell.sellReset());
}

void BuyActionBar::setState(bool processing, bool valid, bool hasSupplier)
{
    const bool open = valid && !processing;
    for (std::size_t i = 0; i < m_payments.size(); ++i) {
        // With a valid cart, no save running and no supplier, only the kinds whose needsCustomer()
        // is false open; here the supplier stands in the customer's place.
        m_payments[i]->setEnabled(open && (!PaymentKind::all()[i].needsCustomer() || hasSupplier));
    }
}

SellActionButton* BuyActionBar::paymentButton(const QString& type) const
{
    const int i = paymentTypes().indexOf(type);
    // An unknown type makes indexOf give -1 and the result null, so callers must check it.
    return i < 0 ? nullptr : m_payments[static_cast<std::size_t>(i)];
}

}  // namespace korval
