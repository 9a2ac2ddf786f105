#pragma once
// Checkout: the item and service search dialogs and the add-service dialog.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).

#define KORVAL_SEARCH_DIALOG_TEXTS(X) \
    X(searchItemsTitle, "Search Items", "البحث عن العناصر") \
    X(searchItemsHint, "Enter item name, barcode, or category...", "أدخل اسم العنصر أو الباركود أو الفئة...") \
    X(searchNoItems, "No items found", "لم يتم العثور على عناصر") \
    X(searchNoItemsHint, "Try different search terms or adjust filters", "جرّب كلمات بحث مختلفة أو عدّل عوامل التصفية") \
    X(searchClear, "Clear Search", "مسح البحث") \
    X(searchStartTyping, "Start typing to search for items", "ابدأ بالكتابة للبحث عن العناصر") \
    /* after "+<count> " */ \
    X(searchMoreUnits, "more units", "وحدات إضافية") \
    X(searchFailed, "Search failed", "تعذر البحث") \
    X(searchServicesTitle, "Search Services", "البحث عن الخدمات") \
    X(searchServicesSubtitle, "Find and add services to your order", "ابحث وأضف الخدمات إلى طلبك") \
    X(searchServicesHint, "Enter service name or category...", "أدخل اسم الخدمة أو الفئة...") \
    X(searchNoServices, "No services found", "لم يتم العثور على خدمات") \
    X(searchNoServicesHint, "Try different search terms or browse categories", "جرّب كلمات بحث مختلفة أو تصفح الفئات") \
    X(searchBrowseServices, "Browse Services", "تصفح الخدمات") \
    X(searchBrowseServicesHint, "Search for specific services or browse popular options", \
      "ابحث عن خدمات محددة أو تصفح الخيارات الشائعة") \
    X(addServiceSubtitle, "Configure service price and details", "تهيئة سعر الخدمة والتفاصيل") \
    X(addServiceCustomizable, "Customizable", "قابل للتخصيص") \
    X(addServiceName, "Service Name", "اسم الخدمة") \
    X(addServiceNameHint, "Enter service name...", "أدخل اسم الخدمة...") \
    X(addServicePrice, "Service Price", "سعر الخدمة") \
    X(addServiceSummary, "Order Summary", "ملخص الطلب") \
    X(addServiceUnitPrice, "Unit Price", "سعر الوحدة") \
    X(addServiceSubtotal, "Subtotal", "المجموع الفرعي") \
    X(addServiceConfirm, "Add to Order", "إضافة إلى الطلب")
