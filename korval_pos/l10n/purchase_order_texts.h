#pragma once
// Purchase orders: the save and list dialogs and what the buy screen says about them,
// and the texts the order and price preview dialogs share; "%1" takes the order's number.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).

#define KORVAL_PURCHASE_ORDER_TEXTS(X) \
    X(quoteNotes, "Notes", "ملاحظات") \
    X(quoteItems, "Items", "المنتجات") \
    X(quoteTotalPrice, "Total Price", "إجمالي الفاتورة") \
    X(quotePrintReceipt, "Print Receipt", "طباعة الإيصال") \
    X(orderSaveTitle, "Save Purchase Order", "حفظ أمر الشراء") \
    X(orderSupplier, "Supplier", "المورد") \
    X(orderSavedFormat, "Purchase Order %1 Saved successfully", "أمر شراء %1 تم الحفظ بنجاح") \
    X(orderListTitle, "Purchase Orders", "أوامر الشراء") \
    X(orderNoneFound, "No purchase orders found", "لا توجد أوامر شراء") \
    X(orderDeleteTitle, "Delete Purchase Order", "حذف أمر الشراء") \
    X(orderDeleted, "Purchase order deleted successfully", "تم حذف أمر الشراء بنجاح") \
    X(orderLoaded, "Loaded successfully", "تم التحميل بنجاح") \
    X(orderLinesLeftOut, "Items no longer in the catalogue were left out: ", "أصناف لم تعد في الكتالوج تم استبعادها: ") \
    X(buyFailedSaveOrder, "Failed to save purchase order", "فشل حفظ أمر الشراء") \
    X(buyFailedLoadOrder, "Failed to load purchase order", "فشل تحميل أمر الشراء")
