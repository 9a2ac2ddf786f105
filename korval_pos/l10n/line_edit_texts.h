#pragma once
// Editing one cart line: its discount, and the add-ons sold with it; what the sell screen
// says when it refuses an edit. The failure contexts and the add-on notice read the same
// in both languages by design.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).

#define KORVAL_LINE_EDIT_TEXTS(X) \
    X(lineDiscountTitle, "Item Discount", "خصم على العنصر") \
    X(lineDiscountAmountMode, "Amount", "المبلغ") \
    X(lineDiscountPercentMode, "Percentage", "النسبة المئوية") \
    X(lineDiscountAmountLabel, "Discount Amount", "قيمة الخصم") \
    X(lineDiscountPercentLabel, "Discount Percent", "نسبة الخصم") \
    X(lineDiscountCurrency, "Currency", "العملة") \
    X(lineDiscountMax, "Max", "الحد الأقصى") \
    X(lineDiscountExceedsMax, "Discount Exceeds Maximum", "الخصم يتجاوز الحد الأقصى") \
    X(lineDiscountInvalid, "Invalid Discount Amount", "قيمة الخصم غير صالحة") \
    X(lineDiscountTotal, "Total Discount", "إجمالي الخصم") \
    X(lineDiscountFinalTotal, "Final Total", "الإجمالي النهائي") \
    X(lineDiscountNotAllowed, "No Discount Allowed For Item", "لا يُسمح بالخصم على هذا العنصر") \
    X(lineDiscountApply, "Apply", "تطبيق") \
    X(addOnsTitle, "Select Add-ons", "حدد الإضافات") \
    X(addOnsSelectedFormat, "%1 selected", "%1 تم اختياره") \
    X(addOnsAdditionalCost, "Additional Cost", "تكلفة إضافية") \
    X(addOnsSearchHint, "Search add-ons...", "ابحث عن الإضافات...") \
    X(addOnsNone, "No add-ons available", "لا توجد إضافات متاحة") \
    X(addOnsNoneHint, "There are currently no add-on items configured for this product.", \
      "لا توجد عناصر إضافية مُهيأة حاليًا لهذا المنتج.") \
    X(addOnsNoResults, "No Search Results", "لا توجد نتائج بحث") \
    X(addOnsTryDifferent, "Try Different Search", "جرّب بحثًا مختلفًا") \
    X(addOnsClearSearch, "Clear Search", "مسح البحث") \
    X(addOnsClearAll, "Clear All", "مسح الكل") \
    X(addOnsDone, "Done", "تم") \
    X(lineEditPriceDenied, "Insufficient permissions to edit prices", "صلاحيات غير كافية لتعديل الأسعار") \
    X(lineEditDiscountDenied, "Insufficient permissions to apply discounts", "صلاحيات غير كافية لتطبيق الخصومات") \
    X(lineEditNoAddOns, "No additive items available", "No additive items available") \
    X(lineEditFailedQuantity, "Failed to change quantity", "Failed to change quantity") \
    X(lineEditFailedPrice, "Failed to change price", "Failed to change price") \
    X(lineEditFailedDiscount, "Failed to apply discount", "Failed to apply discount") \
    X(lineEditFailedAddOns, "Failed to manage additives", "Failed to manage additives")
