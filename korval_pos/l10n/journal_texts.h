#pragma once
// The journal list and its entry view, Arabic in both languages; the finance centre and
// the fixed-assets pages, in either language.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).
#include "korval_pos/l10n/common_texts.h"

#define KORVAL_JOURNAL_TEXTS(X) \
    /* the journal speaks Arabic whatever the language */ \
    X(journalTitle, "القيود اليومية", "القيود اليومية") \
    X(journalSearchHint, "بحث بالرقم أو الملاحظة أو المستخدم...", "بحث بالرقم أو الملاحظة أو المستخدم...") \
    X(journalAllTypes, "كل الأنواع", "كل الأنواع") \
    X(journalAllDates, "كل التواريخ", "كل التواريخ") \
    X(journalClearDates, "مسح التواريخ", "مسح التواريخ") \
    X(journalNewestFirst, "الأحدث أولاً", "الأحدث أولاً") \
    X(journalOldestFirst, "الأقدم أولاً", "الأقدم أولاً") \
    /* %1: the number of entries shown, in Arabic-Indic digits */ \
    X(journalCountFormat, "%1 قيد", "%1 قيد") \
    X(journalNumberColumn, "الرقم", "الرقم") \
    /* %1: a voucher's number, in Arabic-Indic digits */ \
    X(voucherNumberFormat, "سند %1", "سند %1") \
    X(journalDateColumn, "التاريخ", "التاريخ") \
    X(journalTypeColumn, "النوع", "النوع") \
    X(journalNoteColumn, "الملاحظة", "الملاحظة") \
    X(journalAmountColumn, "المبلغ", "المبلغ") \
    X(journalUserColumn, "المستخدم", "المستخدم") \
    X(journalEmpty, "لا توجد قيود يومية", "لا توجد قيود يومية") \
    X(journalEmptyHint, "القيود تظهر هنا بعد إنشاء أول معاملة محاسبية", "القيود تظهر هنا بعد إنشاء أول معاملة محاسبية") \
    X(typeSale, "بيع", "بيع") \
    X(typeSaleReturn, "مرتجع بيع", "مرتجع بيع") \
    X(typePurchase, "شراء", "شراء") \
    X(typePurchaseReturn, "مرتجع شراء", "مرتجع شراء") \
    X(typeCustomerPayment, "قبض من عميل", "قبض من عميل") \
    X(typeSupplierPayment, "صرف لمورد", "صرف لمورد") \
    X(typeCashIn, "قبض نقدي", "قبض نقدي") \
    X(typeCashOut, "صرف نقدي", "صرف نقدي") \
    X(typeCashTransfer, "تحويل نقدي", "تحويل نقدي") \
    X(typeExpense, "مصروف", "مصروف") \
    X(typeDepreciation, "إهلاك", "إهلاك") \
    X(typeAssetDisposal, "بيع أصل", "بيع أصل") \
    X(typeDebitNote, "إشعار مدين", "إشعار مدين") \
    X(typeManual, "قيد يدوي", "قيد يدوي") \
    X(typeOpening, "قيد افتتاحي", "قيد افتتاحي") \
    X(typeClosing, "قيد ختامي", "قيد ختامي") \
    X(typeAdjustment, "تسوية", "تسوية") \
    X(typeCogs, "تكلفة بضاعة", "تكلفة بضاعة") \
    X(typeCogsReversal, "عكس تكلفة", "عكس تكلفة") \
    X(entryNumberPrefix, "قيد رقم ", "قيد رقم ") \
    X(voucherNumberPrefix, "سند رقم ", "سند رقم ") \
    X(entryAccountColumn, "الحساب", "الحساب") \
    X(entryDebitColumn, "مدين", "مدين") \
    X(entryCreditColumn, "دائن", "دائن") \
    X(entryNoteColumn, "ملاحظة", "ملاحظة") \
    X(entryBalanced, "متوازن", "متوازن") \
    X(entryUnbalanced, "غير متوازن", "غير متوازن") \
    X(entryTotalDebit, "إجمالي المدين", "إجمالي المدين") \
    X(entryTotalCredit, "إجمالي الدائن", "إجمالي الدائن") \
    /* the close button's tooltip follows the language */ \
    X(entryClose, "Close", "إغلاق") \
    X(financeTitle, "Finance", "المالية") \
    X(financeAccountsTree, "Accounts Tree", "شجرة الحسابات") \
    X(financeEmployees, "Employees", "الموظفين") \
    X(financePreviousPeriods, "Previous Financial Periods", "الفترات المالية السابقة") \
    X(financeClosePeriod, "Close Financial Period", "إغلاق الفترة المالية") \
    X(financeProduction, "Production", "الإنتاج") \
    X(financeProductionLines, "Production Lines", "خطوط الإنتاج") \
    X(fixedAssetsTitle, "Fixed Assets", "الأصول الثابتة") \
    X(fixedAssetsDepreciationPreview, "Depreciation preview", "معاينة الإهلاك") \
    X(fixedAssetsDepreciationRuns, "Depreciation runs", "سجل تشغيلات الإهلاك") \
    X(fixedAssetsDisposals, "Disposals", "التصرفات") \
    X(comingSoon, "Coming soon", "قريباً")

namespace korval {

class JournalTexts : public CommonTexts {
public:
    KORVAL_TEXT_ACCESS(JournalTexts)
    KORVAL_JOURNAL_TEXTS(KORVAL_DECLARE_TEXT)

    // The label of a journal type code; purchase vouchers read as a purchase, and a
    // code without a label as itself.
    QString typeLabel(const QString& code) const;
    // "٢٠٠ قيد": the count in Arabic-Indic digits, whatever the language.
    QString journalCount(long long n) const;
};

}  // namespace korval
