#pragma once
// The quick voucher screen and its account picker. They speak Arabic whatever the
// language of the rest of the application (the shop's bookkeeping is kept in Arabic);
// the English column only glosses each row for the reader. Use QuickVoucherTexts::arabic().
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).
#include "korval_pos/l10n/common_texts.h"

#define KORVAL_QUICK_VOUCHER_TEXTS(X) \
    X(voucherTitle, "Quick entry", "قيد سريع") \
    X(kindTransfer, "Transfer", "تحويل") \
    X(kindReceipt, "Receipt entry", "قيد قبض") \
    X(kindPayment, "Payment entry", "قيد صرف") \
    X(kindExpense, "Expense", "مصروف") \
    X(kindDeposit, "Deposit", "إيداع") \
    X(kindWithdrawal, "Withdrawal", "سحب") \
    X(kindCompound, "Compound entry", "قيد مركب") \
    X(simpleSubtitle, "Choose the accounts and enter the details", "اختر الحسابات وأدخل التفاصيل") \
    X(fromAccount, "From account", "من الحساب") \
    X(toAccount, "To account", "إلى الحساب") \
    X(amount, "Amount", "المبلغ") \
    X(voucherNote, "Note", "ملاحظة") \
    X(sameAccountHint, "The source account cannot be the target account", \
      "لا يمكن أن يكون الحساب المصدر هو نفسه الحساب المستهدف") \
    X(overBalanceHint, "Warning: the amount exceeds the current balance of the source account", \
      "تنبيه: المبلغ أكبر من الرصيد الحالي للحساب المصدر") \
    X(compoundTitle, "Compound entry lines", "بنود القيد المركب") \
    X(compoundSubtitle, "Add lines and make sure that debit equals credit", "أضف بنوداً وتأكد أن المدين = الدائن") \
    X(addLine, "Add line", "إضافة بند") \
    X(debit, "Debit", "مدين") \
    X(credit, "Credit", "دائن") \
    X(twoLinesAtLeast, "Two lines at least", "الحد الأدنى بندين") \
    X(removeLine, "Delete", "حذف") \
    /* %1: total debit, %2: total credit */ \
    X(totalsFormat, "Debit %1 · Credit %2", "مدين  %1    ·    دائن  %2") \
    X(balanced, "Balanced", "متوازن") \
    /* %1: the signed difference */ \
    X(differenceFormat, "Difference %1", "فرق %1") \
    X(previewTitle, "Entry preview", "معاينة القيد") \
    X(previewNoLines, "No lines entered yet", "لم يتم إدخال بنود بعد") \
    X(previewChoose, "Choose the accounts and enter the amount to preview the entry", \
      "اختر الحسابات وأدخل المبلغ لمعاينة القيد") \
    /* why Save waits, under the form */ \
    X(chooseBothAccounts, "Choose the From and To accounts to save the entry", \
      "اختر الحساب «من» والحساب «إلى» لحفظ القيد") \
    X(enterAmountToSave, "Enter an amount above zero to save the entry", "أدخل مبلغاً أكبر من صفر لحفظ القيد") \
    /* %1: the account number typed */ \
    X(headingAccountFormat, "%1 is a heading account: choose one of the accounts under it", \
      "الحساب %1 حساب رئيسي لا يقبل القيود: اختر أحد الحسابات التابعة له") \
    /* %1: the text typed */ \
    X(noAccountChosenFormat, "No account is chosen for \"%1\": pick one from the list", \
      "لم يُختر حساب لـ «%1»: اختر حساباً من القائمة") \
    X(saveAndPrint, "Save and print", "حفظ وطباعة") \
    X(saveEntry, "Save the entry", "حفظ القيد") \
    X(savingEntry, "Saving…", "جاري الحفظ…") \
    X(noUser, "No user is logged in", "لا يوجد مستخدم مسجل") \
    X(saveFailed, "Saving the entry failed, check the lines and the balance", "فشل حفظ القيد — راجع البنود والرصيد") \
    /* %1: the stored serial number */ \
    X(savedFormat, "Entry saved #%1", "تم حفظ القيد #%1") \
    X(savedPrintFailedFormat, "Entry saved #%1; printing failed", "تم حفظ القيد #%1؛ فشلت الطباعة") \
    X(pickerHint, "Search by account number or name…", "ابحث برقم الحساب أو الاسم…") \
    X(pickerNoMatch, "No matching accounts", "لا توجد حسابات مطابقة") \
    X(pickerBalance, "Balance ", "الرصيد ")

namespace korval {

class QuickVoucherTexts : public CommonTexts {
public:
    KORVAL_TEXT_ACCESS(QuickVoucherTexts)
    KORVAL_QUICK_VOUCHER_TEXTS(KORVAL_DECLARE_TEXT)
};

}  // namespace korval
