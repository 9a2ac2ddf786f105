#pragma once
// The catalogue lists (categories, units, services, add-ons), their forms and the
// states every catalogue list shares.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).

#define KORVAL_CATALOGUE_TEXTS(X) \
    X(listLoadFailed, "Error loading data", "خطأ في تحميل البيانات") \
    /* %1: what the list holds ("Units") */ \
    X(listEmptyFormat, "No %1 found", "لم يتم العثور على %1") \
    X(listEmptyHintFormat, "Start by adding your first %1", "ابدأ بإضافة أول %1 لك") \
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
