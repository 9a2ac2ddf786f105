#pragma once
// Correcting a saved sale: the chooser of a return, credit note or debit note, and the
// three dialogs that make them.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).

#define KORVAL_RETURNS_TEXTS(X) \
    X(correctCreditNote, "Credit Note", "إشعار دائن") \
    X(correctCreditNoteHint, "Issue refund or\nprice reduction", "إصدار استرداد أو\nتخفيض سعر") \
    X(correctDebitNote, "Debit Note", "إشعار مدين") \
    X(correctDebitNoteHint, "Additional charges\nor corrections", "رسوم إضافية\nأو تصحيحات") \
    X(correctReturn, "Return", "إرجاع") \
    X(correctReturnHint, "Process customer\nreturn", "معالجة إرجاع\nالعميل") \
    X(correctNotAllowed, "This invoice cannot be corrected", "لا يمكن تعديل هذه الفاتورة") \
    X(returnTitle, "Process Return", "معالجة الإرجاع") \
    X(returnInvoiceNoFormat, "Invoice No #%1", "رقم الفاتورة #%1") \
    X(returnOriginalAmount, "Original Amount: ", "المبلغ الأصلي: ") \
    X(returnFullyReturned, "Invoice Fully Returned", "تم إرجاع الفاتورة بالكامل") \
    X(returnFullyReturnedHint, "All items from this invoice have already been returned. No further returns can be processed.", \
      "تم إرجاع جميع العناصر من هذه الفاتورة. لا يمكن معالجة المزيد من المرتجعات.") \
    X(returnSaleDetails, "Original Sale Details", "تفاصيل البيع الأصلي") \
    X(returnSubtotalLabel, "Subtotal:", "المجموع الفرعي:") \
    X(returnTaxLabel, "Tax:", "الضريبة:") \
    X(returnDiscountLabel, "Discount:", "تخفيض:") \
    X(returnTotalLabel, "Total:", "الإجمالي:") \
    X(returnFull, "Full Return", "إرجاع كامل") \
    X(returnFullHint, "Return all that is left of this sale", "إرجاع كل ما تبقى من هذه العملية") \
    X(returnSelectItems, "Select Items to Return", "اختر العناصر المراد إرجاعها") \
    X(returnAlreadyReturned, "Already Returned", "تم إرجاعه") \
    X(returnUnitFormat, "Unit: %1", "وحدة: %1") \
    X(returnSoldFormat, "Sold: %1 @ %2", "تم البيع: %1 @ %2") \
    X(returnTotalPrice, "Total Price: ", "إجمالي الفاتورة: ") \
    X(returnAlreadyReturnedFormat, "Already Returned: %1", "تم إرجاعه: %1") \
    X(returnRemainingFormat, "Remaining: %1", "المتبقي: %1") \
    X(returnQty, "Return Qty", "كمية الإرجاع") \
    X(returnMaxFormat, "Max: %1", "الحد الأقصى: %1") \
    X(returnLineAmount, "Return: ", "إرجاع: ") \
    X(returnSummary, "Return Summary", "ملخص الإرجاع") \
    X(returnSubtotal, "Return Subtotal:", "المجموع الفرعي للإرجاع:") \
    X(returnTax, "Return Tax:", "ضريبة الإرجاع:") \
    X(returnDiscount, "Return Discount:", "خصم الإرجاع:") \
    X(returnTotal, "Total Return Amount:", "إجمالي مبلغ الإرجاع:") \
    X(returnCustomerRefund, "Customer Refund: ", "استرداد العميل: ") \
    X(returnOffCustomerAccount, "Taken off the customer's account: ", "يُخصم من حساب العميل: ") \
    X(returnReason, "Return Reason", "سبب الإرجاع") \
    X(returnReasonHint, "Enter reason for return...", "أدخل سبب الإرجاع...") \
    X(returnDefaultReason, "Customer return", "إرجاع من العميل") \
    X(returnProcessAmountFormat, "Process Return (%1 %2)", "معالجة الإرجاع (%1 %2)") \
    X(returnProcessing, "Processing...", "جارٍ المعالجة...") \
    X(returnUserNotFound, "User not found", "المستخدم غير موجود") \
    X(returnNothingSelected, "Please select items to return", "يرجى اختيار العناصر المراد إرجاعها") \
    X(returnFailed, "Failed to process return", "فشل في معالجة الإرجاع") \
    X(returnDone, "Return processed successfully.", "تمت معالجة الإرجاع بنجاح.") \
    X(returnPaidOutFormat, "Paid out: %1", "المصروف من الصندوق: %1") \
    X(returnTakenOffAccountFormat, "Taken off the account: %1", "المخصوم من الحساب: %1") \
    X(noteCreateCreditTitle, "Create Credit Note", "إنشاء إشعار دائن") \
    X(noteCreateDebitTitle, "Create Debit Note", "إنشاء إشعار مدين") \
    X(noteInvoiceNoFormat, "Invoice No: #%1", "رقم الفاتورة: #%1") \
    X(noteTotalFormat, "Total: %1", "الإجمالي: %1") \
    X(noteTaxFormat, "Tax: %1", "الضريبة: %1") \
    X(noteCreditPrompt, "Adjust item prices (credit for price reductions):", "عدّل أسعار الأصناف (إشعار دائن لتخفيض السعر):") \
    X(noteDebitPrompt, "Adjust item prices (debit for price increases):", "عدّل أسعار الأصناف (إشعار مدين لزيادة السعر):") \
    X(noteQuantityFormat, "Quantity: %1 %2", "كمية: %1 %2") \
    X(noteOriginalPrice, "Original Price: ", "السعر الأصلي: ") \
    X(noteNewPrice, "New Price", "السعر الجديد") \
    X(noteMustBeLess, "Must be less than original", "يجب أن يكون أقل من السعر الأصلي") \
    X(noteMustBeMore, "Must be more than original", "يجب أن يكون أكثر من السعر الأصلي") \
    X(noteCreditBadge, "Credit: ", "دائن: ") \
    X(noteDebitBadge, "Debit: ", "مدين: ") \
    X(noteCreditSummary, "Credit Summary:", "ملخص الإشعار الدائن:") \
    X(noteDebitSummary, "Debit Summary:", "ملخص الإشعار المدين:") \
    X(noteSubtotal, "Subtotal:", "المجموع الفرعي:") \
    X(noteTax, "Tax:", "الضريبة:") \
    X(noteTotalCredit, "Total Credit:", "إجمالي الإشعار الدائن:") \
    X(noteTotalAdditional, "Total Additional:", "إجمالي الإضافة:") \
    X(noteNewTotal, "New Total:", "الإجمالي الجديد:") \
    X(noteCreditReason, "Reason for Credit Note", "سبب الإشعار الدائن") \
    X(noteDebitReason, "Reason for Price Adjustment", "سبب تعديل السعر") \
    X(noteCreditDefaultReason, "Customer requested refund", "طلب العميل استردادًا") \
    X(noteDebitDefaultReason, "Price adjustment", "تعديل السعر") \
    X(notePriceAdjustmentSuffix, " (Price Adjustment)", " (تعديل سعر)") \
    X(noteOwedByTitle, "Who owes the raise", "من يُستحق عليه مبلغ الزيادة") \
    X(notePaidAtTill, "Paid now at the till", "يُدفع الآن في الصندوق") \
    X(notePaidAtTillFormat, "Paid at the till: %1", "المدفوع في الصندوق: %1") \
    /* %1 the customer's name, %2 the amount */ \
    X(noteOwedByFormat, "Owed by %1: %2", "مستحق على %1: %2") \
    X(noteCreditNothing, "Please adjust item prices to create a credit", "يرجى تعديل أسعار الأصناف لإنشاء إشعار دائن") \
    X(noteDebitNothing, "Please adjust item prices to create a debit", "يرجى تعديل أسعار الأصناف لإنشاء إشعار مدين") \
    X(noteCreditFailed, "Failed to create credit note", "فشل في إنشاء الإشعار الدائن") \
    X(noteDebitFailed, "Failed to create debit note", "فشل في إنشاء الإشعار المدين") \
    X(noteCreditDoneFormat, "Credit note created successfully. Total: %1", "تم إنشاء الإشعار الدائن بنجاح. الإجمالي: %1") \
    X(noteDebitDoneFormat, "Debit note created successfully. Additional amount: %1", \
      "تم إنشاء الإشعار المدين بنجاح. المبلغ الإضافي: %1")
