#pragma once
// The buy screen's cart table and summary; the column names and the empty cart are the
// sell cart's.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).

#define KORVAL_BUY_CART_TEXTS(X) \
    X(buyCartExpires, "Expires", "ينتهي") \
    X(buyCartSetExpiry, "Set Expiry Date", "تعيين تاريخ الانتهاء") \
    X(buyCartSuppliersHint, "Suppliers", "الموردين") \
    X(buyCartAddSupplier, "Add Supplier", "إضافة مورد") \
    X(buyCartTotalNet, "Total Net", "مجموع صافي") \
    X(buyCartTotalPrice, "Total Price", "إجمالي الفاتورة")
