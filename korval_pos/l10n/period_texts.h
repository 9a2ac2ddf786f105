/*
 * Keeps the wording of the period pages as one table of rows and turns it into a class that hands
 * out each text through a method named after its row. The table takes a macro as X, so the same
 * rows serve both the declarations here and the macro call in the source file. Plain labels can be
 * shown as they are, while rows with %1 are templates that need a value first. Two hand-written
 * methods build on the rows: one chooses between the singular and the counted wording, the other
 * maps a stored status to a status row.
 */
#pragma once
// The finance centre's period pages: closing a period and the earlier periods.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).
#include "korval_pos/l10n/common_texts.h"

// Every line but the last ends in a backslash, and notes between rows must be block comments:
// lines are joined before comments are removed, so a // note would swallow all the rows after it.
// Both languages need the same place markers, or a value would go missing in one of them. The
// colon and space that end errorCalculating leave room for a detail to follow. openBadge and
// statusOpen are both "OPEN" in English but differ in Arabic, so one cannot stand in for the
// other. With "Closed" as %1, noFilteredFormat reads "No Closed periods found".
#define KORVAL_PERIOD_TEXTS(X) \
    X(loadingData, "Loading data...", "جارٍ تحميل البيانات...") \
    X(calculatingBalances, "Calculating account balances...", "جارٍ حساب أرصدة الحسابات...") \
    X(noOpenPeriods, "No Open Periods Found", "لم يتم العثور على فترات مفتوحة") \
    X(refresh, "Refresh", "تحديث") \
    X(selectPeriodToClose, "Select Period to Close", "اختر الفترة لإغلاقها") \
    X(yearEnd, "Year End", "نهاية السنة") \
    X(openBadge, "OPEN", "مفتوح") \
    X(closeFinancialPeriod, "Close Financial Period", "إغلاق الفترة المالية") \
    X(periodReady, "Period is ready to be closed", "الفترة جاهزة للإغلاق") \
    X(validationErrors, "Validation Errors", "أخطاء التحقق") \
    X(financialSummary, "Financial Summary", "الملخص المالي") \
    X(revenue, "Revenue", "الإيرادات") \
    X(expenses, "Expenses", "المصروفات") \
    X(netIncome, "Net Income", "صافي الدخل") \
    X(assets, "Assets", "الأصول") \
    X(liabilities, "Liabilities", "الالتزامات") \
    X(equity, "Equity", "حقوق الملكية") \
    X(accountBalances, "Account Balances", "أرصدة الحسابات") \
    /* %1: the account number */ \
    X(accountFormat, "Account %1", "حساب %1") \
    X(numberFormat, "No: %1", "رقم: %1") \
    X(closingOptions, "Closing Options", "خيارات الإغلاق") \
    X(createNext, "Create Next Financial Period", "إنشاء الفترة المالية التالية") \
    X(createNextLine, "Automatically create the next period with current closing balances as opening balances", \
      "إنشاء الفترة التالية تلقائياً بأرصدة الإغلاق أرصدةً افتتاحية لها") \
    X(markYearEnd, "Mark as Year End", "تحديد كنهاية سنة") \
    X(markYearEndLine, "Mark this period as a year-end closing period", "تحديد هذه الفترة كفترة إغلاق نهاية السنة") \
    X(notesLabel, "Closing Notes (Optional)", "ملاحظات الإغلاق (اختياري)") \
    X(notesHint, "Add any notes about this period closing...", "أضف أي ملاحظات حول إغلاق هذه الفترة...") \
    X(closePeriod, "Close Period", "إغلاق الفترة") \
    X(confirmTitle, "Confirm Period Closing", "تأكيد إغلاق الفترة") \
    X(confirmQuestion, "Are you sure you want to close this financial period? This action cannot be undone.", \
      "هل أنت متأكد من إغلاق هذه الفترة المالية؟ لا يمكن التراجع عن هذا الإجراء.") \
    /* %1: the period's name */ \
    X(confirmPeriodFormat, "Period: %1", "الفترة: %1") \
    X(confirmNetIncomeFormat, "Net Income: %1", "صافي الدخل: %1") \
    X(confirmNextCreated, "✓ Next period will be created", "✓ سيتم إنشاء الفترة التالية") \
    X(confirmYearEnd, "✓ Marked as year-end period", "✓ محددة كفترة نهاية سنة") \
    /* %1: the period's name */ \
    X(closedFormat, "Financial period \"%1\" has been closed successfully", "تم إغلاق الفترة المالية \"%1\" بنجاح") \
    /* Beside a close that asked for the next period when one was already open. */ \
    X(nextPeriodExists, "The next period already exists", "الفترة التالية موجودة بالفعل") \
    X(errorClosing, "Error closing period", "خطأ في إغلاق الفترة") \
    X(errorLoading, "Error loading data", "خطأ في تحميل البيانات") \
    X(errorCalculating, "Error calculating balances: ", "خطأ في حساب الأرصدة: ") \
    X(periodsTitle, "Financial Periods", "الفترات المالية") \
    X(onePeriodFound, "1 period found", "تم العثور على فترة واحدة") \
    /* %1: how many periods */ \
    X(periodsFoundFormat, "%1 periods found", "تم العثور على %1 فترات") \
    X(filterAll, "All", "الكل") \
    X(filterOpen, "Open", "مفتوحة") \
    X(filterClosed, "Closed", "مغلقة") \
    X(filterLocked, "Locked", "مقفلة") \
    X(loadingPeriods, "Loading financial periods...", "جارٍ تحميل الفترات المالية...") \
    X(noPeriods, "No financial periods found", "لم يتم العثور على فترات مالية") \
    X(noPeriodsYet, "No financial periods have been created yet", "لم يتم إنشاء أي فترات مالية بعد") \
    /* %1: the filter's name */ \
    X(noFilteredFormat, "No %1 periods found", "لا توجد فترات %1") \
    X(yearEndPeriod, "Year End Period", "فترة نهاية السنة") \
    X(statusOpen, "OPEN", "مفتوحة") \
    X(statusClosed, "CLOSED", "مغلقة") \
    X(statusLocked, "LOCKED", "مقفلة") \
    X(totalRevenue, "Total Revenue", "إجمالي الإيرادات") \
    X(totalExpenses, "Total Expenses", "إجمالي المصروفات") \
    X(balanceSheet, "Balance Sheet", "الميزانية العمومية") \
    X(totalAssets, "Total Assets", "إجمالي الأصول") \
    X(totalLiabilities, "Total Liabilities", "إجمالي الالتزامات") \
    X(totalEquity, "Total Equity", "إجمالي حقوق الملكية") \
    X(closingInformation, "Closing Information", "معلومات الإغلاق") \
    X(closedBy, "Closed By", "أغلقها") \
    X(closedAt, "Closed At", "تاريخ الإغلاق") \
    X(notes, "Notes", "ملاحظات") \
    X(unknown, "Unknown", "غير معروف")

namespace korval {

// Adds the period rows to what CommonTexts offers, so a page can take both from one object. A new
// row becomes a method without an edit here, but its name must be unique within the table, since a
// repeated name would declare the same method twice.
class PeriodTexts : public CommonTexts {
public:
    KORVAL_TEXT_ACCESS(PeriodTexts)
    KORVAL_PERIOD_TEXTS(KORVAL_DECLARE_TEXT)

    // "1 period found", "3 periods found"; the count in this language's digits.
    QString periodsFound(long long n) const;
    // The upper-case status of the earlier-periods cards: known ones in this language,
    // any other as stored, in upper case.
    QString statusLabel(const QString& status) const;
};

}  // namespace korval
