#pragma once
// How a payment kind settles a sale's total, wherever a sale is completed (the sell
// screen's checkout, a waiter's invoice): one rule, so both post the same money.
#include "korval_shared/models/payment_kind.h"

namespace korval {

struct Sell;

// Cash takes the total, whatever was tendered (the rest is change); e-payment takes it
// all; a split takes the cash given and the rest electronically; a delayed sale takes
// nothing now.
void settleSale(Sell& sale, PaymentKind kind, double cashGiven = 0);

}  // namespace korval
