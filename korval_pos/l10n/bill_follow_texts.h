#pragma once
// Taking payment while waiters write to the same table: the bill that changed under the
// open payment dialog, or went to a waiter's sale.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).
#include "korval_pos/l10n/common_texts.h"

#define KORVAL_BILL_FOLLOW_TEXTS(X) \
    X(tableBilled, "This table was billed elsewhere; nothing was charged here", \
      "تمت فوترة هذه الطاولة من جهاز آخر؛ لم يُحصَّل شيء هنا") \
    /* %1: the new total */ \
    X(billChangedFormat, "The bill changed to %1; nothing was charged. Take payment again", \
      "تغيّرت الفاتورة إلى %1؛ لم يُحصَّل شيء. أعد الدفع") \
    /* the open payment dialog's notes; %1: the new total */ \
    X(billChangedNoteFormat, "The bill changed: the total is now %1", "تغيّرت الفاتورة: الإجمالي الآن %1") \
    X(tableBilledNote, "This table was billed elsewhere", "تمت فوترة هذه الطاولة من جهاز آخر") \
    /* the order a tab held went to another sale; %1: that sale's invoice number */ \
    X(tableBilledByFormat, "This table was billed elsewhere, invoice %1; nothing was charged here", \
      "تمت فوترة هذه الطاولة من جهاز آخر، الفاتورة %1؛ لم يُحصَّل شيء هنا") \
    /* the open payment dialog of a bill that is gone offers only this */ \
    X(closeGoneBill, "Close", "إغلاق")

namespace korval {

class BillFollowTexts : public CommonTexts {
public:
    KORVAL_TEXT_ACCESS(BillFollowTexts)
    KORVAL_BILL_FOLLOW_TEXTS(KORVAL_DECLARE_TEXT)
};

}  // namespace korval
