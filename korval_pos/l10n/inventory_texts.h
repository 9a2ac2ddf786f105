/*
 * Holds the report screen's wording as one row table and turns it into the members of
 * InventoryTexts. The class body expands the table for its declarations, and the .cpp file passes
 * the same table to KORVAL_TEXT_CLASSES together with the common rows. Declarations and texts thus
 * come from the same rows and cannot drift apart.
 */
#pragma once
// The inventory report screen and its pickers. The report's ratings and advice are the
// engine's own, in English only; the documents print both languages side by side.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).
#include "korval_pos/l10n/common_texts.h"

// A row's name becomes a member name, so renaming a row breaks its callers at compile time, while
// changing its wording does not. generateReport keeps its %1 in both languages: given "A4" it
// reads "Generate A4 Report". The names of the two formats are the same in both languages.
#define KORVAL_INVENTORY_TEXTS(X) \
    X(reportPeriod, "Report Period", "فترة التقرير") \
    X(requiredNote, "* Field is required", "* الحقل مطلوب") \
    X(startTime, "Start Time", "وقت البدء") \
    X(finishTime, "Finish Time", "وقت الانتهاء") \
    X(reportFilters, "Report Filters", "مرشحات التقرير") \
    X(optional, "Optional", "اختياري") \
    X(selectCategory, "Select Category", "اختر الفئة") \
    X(allCategories, "All Categories", "كل الفئات") \
    X(selectItem, "Select Item", "اختر الصنف") \
    X(allItemsInCategory, "All Items in Category", "كل أصناف الفئة") \
    X(reportFormat, "Report Format", "شكل التقرير") \
    X(formatA4, "A4", "A4") \
    X(formatA4Subtitle, "Standard A4 Format", "صفحة A4 قياسية") \
    X(formatRoll, "80mm", "80mm") \
    X(formatRollSubtitle, "Receipt Format", "شكل الإيصال") \
    X(currentStock, "Current Stock", "المخزون الحالي") \
    X(byPrimaryUnit, "By Primary Unit", "بالوحدة الأساسية") \
    X(salesAnalysis, "Sales Analysis", "تحليل المبيعات") \
    X(countAndTotal, "Count & Total", "العدد والإجمالي") \
    X(purchaseAnalysis, "Purchase Analysis", "تحليل المشتريات") \
    X(categorySummary, "Category Summary", "ملخص الفئات") \
    X(totalsByCategory, "Totals by Category", "الإجماليات حسب الفئة") \
    X(generating, "Generating ...", "جارٍ الإنشاء...") \
    X(generateReport, "Generate %1 Report", "إنشاء تقرير %1") \
    X(selectDateRangeFirst, "Select Date Range First", "اختر نطاق التاريخ أولاً") \
    X(errorGenerating, "Error generating", "خطأ في إنشاء البيانات") \
    X(errorLoadingData, "Error loading data", "خطأ في تحميل البيانات") \
    X(pickDate, "Choose a day", "اختر اليوم") \
    X(pickTime, "Choose a time", "اختر الوقت") \
    X(confirm, "Confirm", "تأكيد")

namespace korval {

// The common rows are also handed to KORVAL_TEXT_CLASSES for this class, so a new inventory row
// needs a name that the common rows do not use already.
class InventoryTexts : public CommonTexts {
public:
    KORVAL_TEXT_ACCESS(InventoryTexts)
    KORVAL_INVENTORY_TEXTS(KORVAL_DECLARE_TEXT)
};

}  // namespace korval
