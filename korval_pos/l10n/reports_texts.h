/*
 * Keeps the wording of the reports screens as one macro list that calls X once per row with a
 * name, an English string and an Arabic string. ReportsTexts expands that list to declare its
 * members, and the matching .cpp passes the same list on, so a row added here reaches both. The
 * shared wording comes from the CommonTexts base.
 */
#pragma once
// The reports centre and its sales, purchases and account statement reports.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).
#include "korval_pos/l10n/common_texts.h"

// Every line but the last needs its trailing backslash, and notes between rows must be block
// comments, since a // note would swallow the rows joined after it. Both languages of a row carry
// the same markers: generateFormat filled with salesWord reads "Generate Sales Report" in English.
#define KORVAL_REPORTS_TEXTS(X) \
    X(reportsTitle, "Reports", "التقارير") \
    X(tabShifts, "Shifts", "جلسة") \
    X(tabSales, "Sales", "مبيعات") \
    X(tabPurchases, "Purchases", "مشتريات") \
    X(tabInventory, "Inventory", "المخزون") \
    X(tabStatement, "Account Statement", "كشف الحساب") \
    X(reportPeriod, "Report Period", "فترة التقرير") \
    X(reportDates, "Report Dates", "تواريخ التقرير") \
    X(startTime, "Start Time", "وقت البدء") \
    X(finishTime, "Finish Time", "وقت الانتهاء") \
    X(reportFilters, "Report Filters", "مرشحات التقرير") \
    X(usersTitle, "Users", "المستخدمين") \
    X(customersTitle, "Customers", "العملاء") \
    X(suppliersTitle, "Suppliers", "الموردين") \
    X(searchHint, "Search...", "بحث...") \
    X(noEntries, "Nothing found", "لا توجد نتائج") \
    X(clearChoice, "Clear", "مسح") \
    X(generating, "Generating ...", "جارٍ الإنشاء...") \
    /* %1: the report's word */ \
    X(generateFormat, "Generate %1 Report", "إنشاء تقرير %1") \
    X(salesWord, "Sales", "مبيعات") \
    X(purchasesWord, "Purchases", "مشتريات") \
    X(statementWord, "Account Statement", "كشف الحساب") \
    X(selectDateRangeFirst, "Select Date Range First", "اختر نطاق التاريخ أولاً") \
    X(selectAccountFirst, "Select Account First", "اختر الحساب أولاً") \
    X(completeConfiguration, "Complete Configuration", "إكمال الإعداد") \
    X(accountSelection, "Account Selection", "اختيار الحساب") \
    /* %1: how many accounts the list holds */ \
    X(accountsCountFormat, "Accounts: %1", "الحسابات: %1") \
    X(accountNo, "Account No", "رقم الحساب") \
    /* the details and the badges are English in both languages */ \
    X(phoneFormat, "Phone: %1", "Phone: %1") \
    X(taxNoFormat, "Tax No: %1", "Tax No: %1") \
    X(badgeDebit, "Debit", "Debit") \
    X(badgeCredit, "Credit", "Credit") \
    X(errorGenerating, "Error generating", "خطأ في إنشاء البيانات") \
    X(errorLoading, "Error loading data", "خطأ في تحميل البيانات")

namespace korval {

class ReportsTexts : public CommonTexts {
public:
    // KORVAL_DECLARE_TEXT receives all three columns of each row, so new texts need no edit in
    // this class.
    KORVAL_TEXT_ACCESS(ReportsTexts)
    KORVAL_REPORTS_TEXTS(KORVAL_DECLARE_TEXT)
};

}  // namespace korval
