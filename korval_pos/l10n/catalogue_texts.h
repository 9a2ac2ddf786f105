/*
 * Gathers the texts of the catalogue lists, products and stock into one class on top of
 * CommonTexts. Each table is a macro that applies X to its rows, so one list can serve both the
 * declarations here and the setup in the source file.
 */
#pragma once
// The catalogue lists (categories, units, services, add-ons) and their forms.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).
#include "korval_pos/l10n/common_texts.h"
#include "korval_pos/l10n/products_texts.h"
#include "korval_pos/l10n/stock_texts.h"

// Each row but the last needs its trailing backslash. Notes between rows must use the block form:
// a line comment would run on through the backslash and swallow the rows below it. The bare
// percent sign in taxPercentLabel is no place marker for arg(), which needs a digit after it. The
// add-on tooltips do have Arabic words, unlike the other row tooltips.
#define KORVAL_CATALOGUE_TEXTS(X) \
    X(imageLabel, "Image", "الصورة") \
    X(englishNameLabel, "English Name", "الإسم الإنجليزي") \
    X(typeLabel, "Type", "نوع") \
    /* the row tooltips speak English in both languages */ \
    X(editTooltip, "Edit", "Edit") \
    X(deleteTooltip, "Delete", "Delete") \
    X(addCategory, "Add Category", "إضافة فئة") \
    X(updateCategory, "Update Category", "تحديث فئه") \
    X(categoryTypeHeading, "Category Type", "نوع الفئة") \
    X(categoryTypeAll, "All Types", "جميع الأنواع") \
    X(categoryTypeSellOnly, "Only sell", "بيع فقط") \
    X(categoryTypePurchaseOnly, "Only purchase", "شراء فقط") \
    X(categoryTypeSellAndPurchase, "Sell & Purchase", "بيع وشراء") \
    /* %1: how many items use the category */ \
    X(categoryInUseFormat, "Cannot delete: %1 items use this category", "لا يمكن الحذف: %1 أصناف تستخدم هذه الفئة") \
    X(addUnit, "Add Unit", "إضافة وحدة") \
    X(updateUnit, "Update Unit", "تعديل الوحده") \
    X(unitUsageLabel, "Usage", "الإستخدام") \
    X(unitInUse, "In Use", "قيد الاستخدام") \
    X(unitNameHint, "e.g., piece, kg, liter", "e.g., piece, kg, liter") \
    X(unitEnglishNameHint, "English translation", "English translation") \
    X(unitInfo, \
      "Units define how products are measured (e.g., pieces, kilograms, liters). These will be used as primary units for inventory items.", \
      "الوحدات تحدد كيفية قياس المنتجات (مثل القطع، الكيلوغرامات، اللترات). سيتم استخدامها كوحدات أساسية لعناصر المخزون.") \
    X(addService, "Add Service", "إضافة خدمة") \
    X(updateService, "Update Service", "تحديث الخدمة") \
    X(editServiceTooltip, "Edit Service", "Edit Service") \
    X(deleteServiceTooltip, "Delete Service", "Delete Service") \
    X(editAddOnTooltip, "Edit Add-on", "تعديل الإضافة") \
    X(deleteAddOnTooltip, "Delete Add-on", "حذف الإضافة") \
    X(optionalService, "Optional Service", "خدمة إختياريه") \
    X(taxPercentLabel, "Tax %", "الضريبة %") \
    X(incorrectAmount, "Incorrect Amount", "مبلغ غير صحيح") \
    X(priceLabel, "Price", "السعر") \
    X(nameRequired, "Name is required", "الاسم مطلوب")

// The three tables end up in one class, so a row name has to be unique across all of them.
#define KORVAL_CATALOGUE_AREA_TEXTS(X) \
    KORVAL_CATALOGUE_TEXTS(X) \
    KORVAL_PRODUCTS_TEXTS(X) \
    KORVAL_STOCK_TEXTS(X)

namespace korval {

// The rows are called as methods without arguments, such as stockPageOfFormat(); the methods below
// wrap rows that still hold place markers.
class CatalogueTexts : public CommonTexts {
public:
    KORVAL_TEXT_ACCESS(CatalogueTexts)
    KORVAL_CATALOGUE_AREA_TEXTS(KORVAL_DECLARE_TEXT)

    // "26 movements" / "٢٦ حركة", "Page 1 of 2" / "صفحة ١ من ٢": Arabic counts in Arabic-Indic digits.
    QString stockMovementCount(long long n) const;
    // The page is passed counted from 1, as the reader sees it: stockPageOf(1, 2) gives "Page 1 of
    // 2".
    QString stockPageOf(int page, int pages) const;
};

}  // namespace korval
