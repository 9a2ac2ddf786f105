/*
 * Keeps the wording in one row table and builds the class GeneralLedgerTexts from it, so a text is
 * written once with its two languages side by side. The table is expanded here to declare one
 * member per row, and it is handed by name to KORVAL_TEXT_CLASSES in the .cpp file. Adding a text
 * therefore means adding a row, with no change to the class.
 */
#pragma once
// The finance reports centre and the general ledger page.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).
#include "korval_pos/l10n/common_texts.h"

#define KORVAL_GENERAL_LEDGER_TEXTS(X) \
    X(financeReportsTitle, "Finance Reports", "التقارير المالية") \
    X(entryIncomeStatement, "Income Statement", "قائمة الدخل") \
    X(entryAccountsBalances, "Accounts & Balances Guide", "دليل الحسابات والأرصدة") \
    X(entryCostCenters, "Cost Center Balances", "أرصدة مراكز التكلفة") \
    X(entryCashFlow, "Cash Flow Statement", "بيان التدفق النقدي") \
    X(entryGeneralLedger, "General Ledger", "دفتر الأستاذ العام") \
    X(ledgerPickRange, "Choose the period", "اختيار الفترة الزمنية") \
    X(ledgerRefresh, "Refresh", "تحديث") \
    /* %1 and %2: the first and last day, yyyy-MM-dd */ \
    X(ledgerRange, "From %1 to %2", "من %1 إلى %2") \
    X(ledgerDetailed, "Detailed", "تفصيلي") \
    X(ledgerSummary, "Summary", "الملخص") \
    X(ledgerTrial, "Trial", "تجريبي") \
    X(ledgerSearchHint, "Search accounts...", "البحث في الحسابات...") \
    X(ledgerAllAccounts, "All Accounts", "جميع الحسابات") \
    X(ledgerAssets, "Assets", "الأصول") \
    X(ledgerLiabilities, "Liabilities", "الالتزامات") \
    X(ledgerEquity, "Equity", "حقوق الملكية") \
    X(ledgerRevenue, "Revenue", "الإيرادات") \
    X(ledgerExpenses, "Expenses", "المصروفات") \
    X(ledgerOnlyWithMovements, "With movements only", "ذات الحركة فقط") \
    /* %1–%2 of %3: the lines of the part shown */ \
    X(ledgerLinesOf, "Lines %1–%2 of %3", "السطور %1–%2 من %3") \
    X(ledgerPrevious, "Previous", "السابق") \
    X(ledgerNext, "Next", "التالي") \
    X(ledgerLoading, "Loading data...", "جارٍ تحميل البيانات...") \
    X(ledgerNoData, "No data to display", "لا توجد بيانات للعرض") \
    X(ledgerLoadError, "Error loading data", "خطأ في تحميل البيانات")

namespace korval {

class GeneralLedgerTexts : public CommonTexts {
public:
    KORVAL_TEXT_ACCESS(GeneralLedgerTexts)
    KORVAL_GENERAL_LEDGER_TEXTS(KORVAL_DECLARE_TEXT)
};

}  // namespace korval
