#pragma once
// Taking payment: the cash and split dialog, the save-or-print choice, and the editor of
// one number with its keypad. The editor's subtitles and error lines read the same in
// both languages by design.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).

#define KORVAL_PAYMENT_TEXTS(X) \
    X(payTotalPrice, "Total Price", "إجمالي الفاتورة") \
    X(payRemaining, "Remaining", "متبقي") \
    X(payQuickAmounts, "Quick Amounts", "مبالغ سريعه") \
    X(payIncorrectAmount, "Incorrect Amount", "مبلغ غير صحيح") \
    X(payAmountBelowTotal, "Amount is less than the total", "المبلغ أقل من الإجمالي") \
    X(completeTitle, "Complete Transaction", "إتمام المعاملة") \
    X(completeSubtitle, "Choose how to complete this transaction", "اختر كيفية إتمام هذه المعاملة") \
    X(completeSelectAction, "Select Action", "اختر الإجراء") \
    X(completeSaveOnly, "Save Only", "حفظ فقط") \
    X(completeSaveOnlyHint, "Save transaction without printing receipt", "حفظ المعاملة دون طباعة إيصال") \
    X(completePrintOnly, "Print Only", "طباعة فقط") \
    X(completePrintOnlyHint, "Print receipt without saving to database", "طباعة الإيصال دون الحفظ في قاعدة البيانات") \
    X(completeSaveAndPrint, "Save & Print", "حفظ وطباعة") \
    X(completeSaveAndPrintHint, "Save transaction and print receipt", "حفظ المعاملة وطباعة الإيصال") \
    X(completePrinterReady, "Printer is ready", "الطابعة جاهزة") \
    X(completeNoPrinter, "No printer configured", "لا توجد طابعة مهيأة") \
    X(editorPriceSubtitle, "Enter price amount", "Enter price amount") \
    X(editorQuantitySubtitle, "Enter quantity value", "Enter quantity value") \
    X(editorInvalidPrice, "Please enter a valid price", "Please enter a valid price") \
    X(editorInvalidQuantity, "Please enter a valid quantity", "Please enter a valid quantity") \
    X(editorCurrent, "Current: ", "حالي: ") \
    X(editorConfirm, "Confirm", "تأكيد") \
    X(editorBelowMinimumPriceFormat, "Below the minimum selling price: %1", "أقل من أدنى سعر بيع: %1")
