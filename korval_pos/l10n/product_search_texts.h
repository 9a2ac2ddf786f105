#pragma once
// Selling: the product search bar, the cart search bar and the product pane.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).

#define KORVAL_PRODUCT_SEARCH_TEXTS(X) \
    X(productSearchHint, "Search by barcode or name…", "بحث بالباركود أو الاسم...") \
    X(keyboardShortcutsTip, "Keyboard Shortcuts", "اختصارات لوحة المفاتيح") \
    X(clearSearchTip, "Clear", "مسح") \
    /* followed by the text that was looked up */ \
    X(noResultsFor, "No results for: ", "لا توجد نتائج للبحث: ") \
    X(newProduct, "New Product", "منتج جديد") \
    X(addNewProductTip, "Add New Product", "إضافة منتج جديد") \
    X(noItemsInCategory, "There's No Items In Category", "لا توجد عناصر في الفئة")
