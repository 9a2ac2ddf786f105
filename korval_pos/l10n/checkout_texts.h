#pragma once
// Taking payment for a tab: why a checkout is refused. The failure context, the "no
// tab" line and the unknown kind read the same in both languages by design.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).

#define KORVAL_CHECKOUT_TEXTS(X) \
    X(checkoutRunning, "A sale is being completed; wait until it is done", \
      "جارٍ إتمام عملية بيع؛ انتظر حتى تنتهي") \
    X(checkoutNotRunning, "No payment is being taken", "لا توجد عملية دفع جارية") \
    X(checkoutNoActiveTab, "No active tab", "No active tab") \
    X(checkoutDelayedNeedsCustomer, "Delayed invoice require a customer", "الفاتورة المتأخرة تتطلب العميل") \
    /* %1: the payment kind as given */ \
    X(checkoutUnknownKindFormat, "Unknown transaction type: %1", "Unknown transaction type: %1") \
    X(checkoutFailed, "Transaction failed", "Transaction failed")
