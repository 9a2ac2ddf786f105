#pragma once
// Purchasing: the buy screen, its action bar and editors, and the warning of a purchase
// that adds much stock of an item soon to expire. The failure contexts and the cart's
// checks read the same in both languages by design; "%1" takes an argument.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).
#include "korval_pos/l10n/common_texts.h"
#include "korval_pos/l10n/buy_cart_texts.h"
#include "korval_pos/l10n/purchase_order_texts.h"
#include "korval_pos/l10n/price_preview_texts.h"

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
      "ستزيد هذه العملية المخزون بشكل كبير لمنتج ذو مدة صلاحية محدودة.") \
    X(buyFindItem, "Find Item", "البحث عن العنصر") \
    X(buyPurchaseOrder, "Purchase Order", "أمر شراء") \
    X(buyExpiryTitle, "Expiry Date", "تاريخ الانتهاء") \
    X(buyExpiryPastDay, "An expiry date cannot be a past day", "لا يمكن أن يكون تاريخ الانتهاء يوماً مضى") \
    X(buySuppliersAccountMissing, "Suppliers account 211 is missing", "حساب الموردين 211 غير موجود") \
    X(buyFailedLoadSuppliers, "Failed to load suppliers", "Failed to load suppliers") \
    X(buyFailedSearchItem, "Failed to search item", "Failed to search item") \
    X(buyFailedExpiryDate, "Failed to change expiry date", "Failed to change expiry date")

#define KORVAL_BUY_AREA_TEXTS(X) \
    KORVAL_BUY_TEXTS(X) \
    KORVAL_BUY_CART_TEXTS(X) \
    KORVAL_PURCHASE_ORDER_TEXTS(X) \
    KORVAL_PRICE_PREVIEW_TEXTS(X)

namespace korval {

class BuyTexts : public CommonTexts {
public:
    KORVAL_TEXT_ACCESS(BuyTexts)
    KORVAL_BUY_AREA_TEXTS(KORVAL_DECLARE_TEXT)

    QString previewSaved(const QString& number) const { return previewSavedFormat().arg(number); }
    QString orderSaved(const QString& number) const { return orderSavedFormat().arg(number); }
};

}  // namespace korval
