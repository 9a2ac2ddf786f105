#pragma once
// The products list, the item form with its unit cards, and the image cropper.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).

#define KORVAL_PRODUCTS_TEXTS(X) \
    X(addItem, "Add Item", "أضف منتج") \
    X(scaleProducts, "Scale products", "منتجات الميزان") \
    X(productCategory, "Category", "الفئه") \
    X(productUnits, "Units", "الوحدات") \
    X(productStock, "Stock", "الكمية") \
    X(productsNone, "NONE", "NONE") \
    X(noUnitsForItem, "No units available for this item", "لا توجد وحدات متاحة لهذا العنصر") \
    X(itemLeavesEveryTill, "This cannot be undone: the item leaves every till of the shop, also where it is in stock.", \
      "لا يمكن التراجع عن هذا: يُحذف الصنف من كل نقاط البيع في المتجر، حتى حيث له مخزون.") \
    X(entryLeavesEveryTill, "This cannot be undone: it leaves every till of the shop.", \
      "لا يمكن التراجع عن هذا: يُحذف من كل نقاط البيع في المتجر.") \
    X(editItem, "Edit Item", "تعديل العنصر") \
    X(multiEntry, "Multi Entry", "إدخال متعدد") \
    X(addImage, "Add Image", "إضافة صوره") \
    X(itemNameRequired, "Name *", "الإسم *") \
    X(itemCategoryRequired, "Category *", "الفئه *") \
    X(selectCategory, "Select Category", "إختيار مجموعة") \
    X(itemTaxRequired, "Tax % *", "الضريبة % *") \
    X(taxRequired, "Tax % is required", "نسبة الضريبة مطلوبة") \
    X(invalidNumber, "Invalid number", "رقم غير صحيح") \
    X(stockQuantity, "Stock Quantity", "كمية المخزون") \
    X(stockManagement, "Stock Management", "إدارة المخزون") \
    X(lowStockThreshold, "Low Stock Threshold", "حد المخزون المنخفض") \
    X(invalidThreshold, "Invalid threshold", "عتبة غير صالحة") \
    X(quantityReminder, "Quantity Reminder", "تذكير الكمية") \
    X(expiryReminder, "Expiry Reminder", "تذكير انتهاء الصلاحية") \
    X(productionItem, "Production Item", "منتج إنتاج") \
    X(unitVariations, "Unit Variations", "تنوعات الوحدة") \
    X(variationsCountFormat, "%1 variations", "%1 تنوع") \
    X(addVariation, "Add Variation", "إضافة تنوع") \
    X(unitLabel, "Unit", "وحدة") \
    X(requiredShort, "Required", "مطلوب") \
    X(serialNo, "Serial No", "الرقم التسلسلي") \
    X(generateNew, "Generate New", "توليد جديد") \
    X(conversionFactor, "Conversion Factor *", "عامل التحويل *") \
    X(invalidShort, "Invalid", "غير صالح") \
    X(sellPrice, "Sell Price *", "سعر البيع *") \
    X(minimumPrice, "Minimum Price", "الحد الأدنى للسعر") \
    X(cannotExceedSellPrice, "Cannot exceed sell price", "لا يمكن أن يتجاوز سعر البيع") \
    X(purchasePrice, "Purchase Price", "سعر الشراء") \
    X(primaryUnitRequired, "Primary unit is required", "الوحدة الأساسية مطلوبة") \
    X(itemUpdated, "Item updated successfully", "تم تحديث العنصر بنجاح") \
    X(itemCreated, "Item created successfully", "تم إنشاء العنصر بنجاح") \
    X(noInventoryRight, "You do not have the permission to manage the inventory", "ليس لديك صلاحية إدارة المخزون") \
    X(cropImage, "Crop Image", "قص الصورة") \
    X(cropHint, "Drag corners to adjust crop area. Pinch or scroll to zoom.", \
      "اسحب الزوايا لضبط منطقة القص. استخدم القرص أو عجلة الفأرة للتكبير.")
