/*
 * Records the payment kind on a sale and divides its total, which must be final by then, between
 * cash and e-payment.
 */
#include "korval_shared/utils/sale_settlement.h"

#include "korval_shared/models/sell.h"
#include "korval_shared/utils/extensions.h"

namespace korval {

void settleSale(Sell& sale, PaymentKind kind, double cashGiven)
{
    sale.type = kind.stored();
    const double total = sale.total;
    switch (kind) {
    case PaymentKind::Cash:
        sale.cash = total;
        sale.paid = total;
        break;
    case PaymentKind::EPayment:
        sale.ePayment = total;
        break;
    case PaymentKind::Dual:
        sale.cash = cashGiven;
        // A total of 100 with 30 given in cash leaves 70 here.
        sale.ePayment = roundMoney(total - cashGiven);
        sale.paid = total;
        break;
    case PaymentKind::Delayed:
        break;
    }
}

}  // namespace korval
