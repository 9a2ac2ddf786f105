#pragma once
// The saved purchases: the purchases list and the return of a purchase to its supplier.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).

#define KORVAL_PURCHASES_TEXTS(X) \
    X(purchasesNoneFound, "No Purchases found", "لم يتم العثور على مشتريات") \
    X(purchasesSupplierColumn, "Supplier", "المورد") \
    X(purchasesReturnAction, "Return", "إرجاع") \
    X(purchasesNoReturnRight, "Needs the right to manage purchases", "يتطلب صلاحية إدارة المشتريات") \
    X(purchaseReturnInvoiceNo, "Invoice No: ", "رقم الفاتورة: ") \
    X(purchaseReturnSupplier, "Supplier", "المورد") \
    X(purchaseReturnDate, "Date", "التاريخ") \
    X(purchaseReturnTotalPrice, "Total Price", "إجمالي الفاتورة") \
    X(purchaseReturnPartial, "Partial Return", "إرجاع جزئي") \
    X(purchaseReturnFullHint, "Everything not yet returned", "كل ما لم يُرجع بعد") \
    X(purchaseReturnPartialHint, "Chosen quantities of the lines", "كميات مختارة من الأصناف") \
    X(purchaseReturnAvailable, "Available: ", "متاح: ") \
    X(purchaseReturnInStock, "In stock: ", "في المخزون: ") \
    X(purchaseReturnNothingLeft, "Nothing left to return", "لم يتبق شيء للإرجاع") \
    X(purchaseReturnReason, "Return to supplier", "إرجاع إلى المورد") \
    X(purchaseReturnFillRequired, "Please fill in all required fields", "يرجى تعبئة جميع الحقول المطلوبة")
