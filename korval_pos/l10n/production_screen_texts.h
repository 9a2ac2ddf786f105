/*
 * Supplies the wording for production runs, the line editor and work orders through one class,
 * with a method for each row of the table. The table is expanded twice, for the declarations here
 * and through the class macro in the source file, so the two cannot drift apart. Some rows are
 * meant to be nested: a shortage line is filled for each material, and the joined lines then
 * become the single value of the question that asks whether to run anyway.
 */
#pragma once
// The production lines list, the produce dialog, the line editor with its pickers and
// the work orders page. The refusals of a run are service refusals (refusal_texts.h).
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).
#include "korval_pos/l10n/common_texts.h"

// A shortage of flour with 2 in stock and 5 needed fills belowZeroLineFormat as "Flour: 2 in
// stock, 5 needed, 3 below zero"; such lines go into %1 of belowZeroQuestionFormat, whose own line
// breaks set them apart from the text around them. Translations may move the markers but must keep
// their numbers, because values are matched by number and not by position. The lone percent sign
// in scrapLabel is no marker, as no digit follows it. workOrderLineFormat with item 12, 3 done and
// 10 ordered reads "Item: 12 · Qty: 3/10".
#define KORVAL_PRODUCTION_SCREEN_TEXTS(X) \
    X(produceTitleFormat, "Produce: %1", "إنتاج: %1") \
    X(unitCost, "Unit cost", "تكلفة الوحدة") \
    /* %1 materials, %2 labour, %3 machine time, %4 overhead, each per unit */ \
    X(costPartsFormat, "Materials %1 · Labour %2 · Machine %3 · Overhead %4", \
      "المواد %1 · العمالة %2 · الآلات %3 · التكاليف غير المباشرة %4") \
    X(quantityToProduce, "Quantity to produce", "الكمية المراد إنتاجها") \
    X(runProduction, "Run production", "تنفيذ الإنتاج") \
    /* %1 the materials, one a line */ \
    X(belowZeroQuestionFormat, "This run takes more than is in stock; these materials will go below zero:\n%1\nRun it anyway?", \
      "هذا الإنتاج يأخذ أكثر مما في المخزون؛ ستنزل هذه المواد تحت الصفر:\n%1\nهل تريد التنفيذ رغم ذلك؟") \
    /* %1 material, %2 in stock, %3 needed, %4 below zero */ \
    X(belowZeroLineFormat, "%1: %2 in stock, %3 needed, %4 below zero", "%1: في المخزون %2، المطلوب %3، تحت الصفر بـ %4") \
    X(runAnyway, "Run anyway", "نفّذ رغم ذلك") \
    X(enterQuantityAboveZero, "Enter a quantity greater than zero.", "أدخل كمية أكبر من صفر.") \
    X(userUnknown, "Couldn't identify the user. Please log in again.", "تعذّر التعرّف على المستخدم. أعد تسجيل الدخول.") \
    X(producedFormat, "Produced %1.", "تم تنفيذ إنتاج %1.") \
    X(noProductionItems, "No production items", "لا توجد أصناف إنتاج") \
    X(noProductionItemsHint, "Mark any item as a Production item from the Items screen to see it here.", \
      "ضع علامة «صنف إنتاج» على أي صنف من شاشة الأصناف ليظهر هنا.") \
    X(costLineFormat, "Cost: %1 · Materials: %2", "التكلفة: %1 · المكونات: %2") \
    X(noRecipe, "No recipe yet — tap to configure the production line.", \
      "لا توجد قائمة مكونات بعد — انقر لتعريف خط الإنتاج.") \
    X(productionItemColumn, "Production item", "صنف الإنتاج") \
    X(modeAuto, "Auto", "تلقائي") \
    X(modeManual, "Manual", "يدوي") \
    X(autoHint, "Sales do not consume materials; record batches in Manual mode with «Produce N».", \
      "البيع لا يخصم المواد؛ سجّل دفعات الإنتاج بالنمط اليدوي عبر «إنتاج N».") \
    X(manualHint, "Use the «Produce N» button to update stock manually.", "يجب الضغط على زر «إنتاج N» لتحديث المخزون.") \
    X(editorTitleFormat, "Production line: %1", "خط إنتاج: %1") \
    X(productionMode, "Production mode", "نمط الإنتاج") \
    X(rawMaterials, "Raw materials", "المواد الخام") \
    X(noMaterials, "No materials added yet. Tap «Add».", "لم تُضف أي مواد بعد. اضغط «إضافة».") \
    X(computedCost, "Computed produced unit cost", "تكلفة وحدة الإنتاج المحتسبة") \
    X(saveLine, "Save production line", "حفظ خط الإنتاج") \
    X(manualNote, "Manual mode: use the «Produce N» button to record a production batch and update inventory.", \
      "نمط يدوي: استخدم زر «إنتاج N» لتسجيل دفعة إنتاج وتحديث المخزون.") \
    X(qtyLabel, "Qty", "الكمية") \
    X(scrapLabel, "Scrap %", "نسبة الفاقد %") \
    X(removeMaterial, "حذف", "حذف") \
    X(saveFailed, "Failed to save production line.", "فشل حفظ خط الإنتاج.") \
    X(updateFailed, "Failed to update production line.", "فشل تحديث خط الإنتاج.") \
    X(lineSaved, "Production line saved.", "تم حفظ خط الإنتاج.") \
    X(materialNotFoundFormat, "Material not found: %1", "المادة غير موجودة: %1") \
    X(pickMaterial, "Choose a raw material", "اختر مادة خام") \
    X(searchByName, "Search by name", "ابحث بالاسم") \
    /* %1 the unit's conversion factor, %2 its purchase price */ \
    X(unitFactorPriceFormat, "Factor %1 · Price %2", "معامل %1 · سعر %2") \
    X(primaryUnit, "Primary", "رئيسية") \
    X(statusAll, "All", "الكل") \
    X(statusOpen, "Open", "مفتوح") \
    X(statusInProgress, "In Progress", "قيد التنفيذ") \
    X(statusCompleted, "Completed", "مكتمل") \
    X(statusCancelled, "Cancelled", "ملغى") \
    X(noWorkOrders, "No work orders", "لا توجد أوامر إنتاج") \
    /* English in both languages: %1 the item's id, %2 done, %3 ordered */ \
    X(workOrderLineFormat, "Item: %1 · Qty: %2/%3", "Item: %1 · Qty: %2/%3")

namespace korval {

// Its statusOpen is "Open" for the work orders, unlike the upper-case "OPEN" that PeriodTexts has
// under the same name. The classes are separate, so the method called depends on which texts
// object a page holds.
class ProductionScreenTexts : public CommonTexts {
public:
    KORVAL_TEXT_ACCESS(ProductionScreenTexts)
    KORVAL_PRODUCTION_SCREEN_TEXTS(KORVAL_DECLARE_TEXT)
};

}  // namespace korval
