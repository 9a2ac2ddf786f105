/*
 * Turns a buy cart into a stored purchase and, when there is a primary printer, a print job. save
 * runs the cart checks, then the store, then the printing, and a refusal ends it before the next
 * step. Tickets of queued jobs wait in m_queued until the print service reports them finished.
 */
#include "korval_pos/providers/purchase_checkout.h"

#include "korval_pos/providers/app_provider.h"
#include "korval_pos/providers/checkout.h"
#include "korval_pos/services/helpers/purchasing/purchase_helper.h"
#include "korval_shared/utils/log.h"

#include <exception>

namespace korval {

PurchaseCheckout::PurchaseCheckout(AppProvider& app, const Stores& stores, PrintService& printing, QObject* parent)
    : QObject(parent), m_app(app), m_stores(stores), m_printing(printing)
{
    // The signal also comes for jobs queued by others; erase gives 0 for their tickets, so they
    // are not announced here.
    connect(&m_printing, &PrintService::finished, this, [this](const PrintJobResult& result) {
        if (m_queued.erase(result.ticket) > 0) emit printFinished(result);
    });
}

Refusals PurchaseCheckout::refusalsOf(const BuyCart& cart)
{
    Refusals out;
    if (cart.items.empty()) out.push_back({RefusalCode::CartEmpty});
    if (!cart.supplier) out.push_back({RefusalCode::SupplierRequired});
    // The margin absorbs rounding in doubles: 0.1 + 0.2 comes out just above 0.3 and must still
    // count as equal.
    if (cart.discountAmount() > cart.netPrice() + 1e-9) out.push_back({RefusalCode::DiscountAboveNet});
    // Written as a negation so that NaN is refused too; "<= 0" would let it pass.
    if (!(cart.totalPrice() > 0)) out.push_back({RefusalCode::CartTotalNotPositive});
    for (std::size_t i = 0; i < cart.items.size(); ++i) {
        const QString number = QString::number(i + 1);
        if (!(cart.items[i].qty > 0)) out.push_back({RefusalCode::CartLineQuantityNotPositive, {number}});
        if (!(cart.items[i].price >= 0)) out.push_back({RefusalCode::LinePriceNegative, {number}});
    }
    return out;
}

Outcome<Buy> PurchaseCheckout::save(const User& actor, const BuyCart& cart, PaymentKind kind)
{
    if (Refusals problems = refusalsOf(cart); !problems.empty()) return problems;
    Outcome<Buy> stored = m_stores.purchases.createPurchase(actor, cart.toPurchase(kind, actor.id.value_or(QString()), actor.name));
    if (!stored) return stored;
    // Stored: whatever printing meets from here on leaves the purchase as it is.
    if (m_app.primaryPrinter()) queuePrint(*stored);
    return stored;
}

void PurchaseCheckout::queuePrint(const Buy& purchase)
{
    // An exception leaving here would make an already stored purchase look failed to the caller of
    // save.
    try {
        m_queued.insert(m_printing.printPurchase(purchase, shopPrintSetup(m_app, m_stores.printers)));
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[buy] Printing failed: ") + QString::fromUtf8(e.what()));
    }
}

}  // namespace korval
