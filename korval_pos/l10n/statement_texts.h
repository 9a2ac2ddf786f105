#pragma once
// The statement pages: their frame (range, refresh, states) and the three statements.
// Titles, tooltips and the range read in Arabic in both languages, as the documents do.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).
#include "korval_pos/l10n/common_texts.h"

#define KORVAL_STATEMENT_TEXTS(X) \
    X(statementNoData, "No data to display", "لا توجد بيانات للعرض") \
    X(statementLoadFailed, "Error loading data", "خطأ في تحميل البيانات") \
    X(statementPickRange, "اختيار الفترة الزمنية", "اختيار الفترة الزمنية") \
    X(statementRefresh, "تحديث", "تحديث") \
    /* %1 and %2: the first and the last day, yyyy-MM-dd */ \
    X(statementRangeFormat, "من %1 إلى %2", "من %1 إلى %2") \
    X(accountsBalancesTitle, "دليل الحسابات والأرصدة", "دليل الحسابات والأرصدة") \
    X(incomeStatementTitle, "قائمة الدخل", "قائمة الدخل") \
    X(cashFlowTitle, "قائمة التدفقات النقدية", "قائمة التدفقات النقدية") \
    X(reportChart, "Accounts Guide", "دليل الحسابات") \
    X(reportTrial, "Trial Balance", "ميزان المراجعة") \
    X(reportSummary, "Summary", "الملخص") \
    X(reportList, "List", "قائمة") \
    X(reportDetailed, "Detailed", "تفصيلي") \
    X(reportAnalysis, "Analysis", "تحليل")

namespace korval {

class StatementTexts : public CommonTexts {
public:
    KORVAL_TEXT_ACCESS(StatementTexts)
    KORVAL_STATEMENT_TEXTS(KORVAL_DECLARE_TEXT)
};

}  // namespace korval
