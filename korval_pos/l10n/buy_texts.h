#pragma once
// Purchasing: the warning of a purchase that adds much stock of an item soon to expire.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).

#define KORVAL_BUY_TEXTS(X) \
    X(expiryWarningTitle, "Inventory Expiry Warning", "تحذير انتهاء صلاحية المخزون") \
    X(expiryItem, "Item", "المنتج") \
    X(expiryUnit, "Unit", "وحدة") \
    X(expiryPurchaseQuantity, "Purchase Quantity", "كمية الشراء") \
    X(expiryInventoryImpact, "Inventory Impact", "تأثير المخزون") \
    X(expiryCurrentStock, "Current Stock", "المخزون الحالي") \
    X(expiryNewTotal, "New Total", "المجموع الجديد") \
    X(expiryExpires, "Expires", "ينتهي") \
    X(expiryDaysRemaining, "days remaining", "أيام متبقية") \
    X(expiryNoteVerySoon, "This purchase will add significant inventory to an item expiring very soon!", \
      "ستضيف هذه العملية كمية كبيرة إلى المخزون لمنتج سينتهي قريباً جداً!") \
    X(expiryNoteLimitedLife, \
      "This purchase will significantly increase inventory for an item with limited shelf life.", \
      "ستزيد هذه العملية المخزون بشكل كبير لمنتج ذو مدة صلاحية محدودة.")
