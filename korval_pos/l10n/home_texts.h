#pragma once
// The home screen: primary actions, module groups, footer and the end of the shift.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).

#define KORVAL_HOME_TEXTS(X) \
    X(sellTitle, "Sell", "بيع") \
    X(sellSubtitle, "Open the fast POS screen", "فتح واجهة نقطة البيع السريعة") \
    X(buyTitle, "Buy", "شراء") \
    X(buySubtitle, "Source new inventory", "توريد مخزون جديد") \
    X(bondTitle, "Bond", "سند") \
    X(bondSubtitle, "Receive or disburse cash", "قبض أو صرف مالي") \
    X(endShift, "End Shift", "إغلاق الجلسة") \
    X(endShiftSubtitle, "Reconcile cash drawer", "تسوية المبالغ النقدية") \
    X(managementModules, "Management Modules", "وحدات الإدارة") \
    X(groupSalesPurchases, "Sales & Purchases", "المبيعات والمشتريات") \
    X(groupInventoryProducts, "Inventory & Products", "المخزون والمنتجات") \
    X(groupPeople, "People", "الناس") \
    X(groupAdministration, "Administration & Reports", "الإدارة والتقارير") \
    X(modulePurchases, "Purchases", "مشتريات") \
    X(moduleJournalEntries, "Journal Entries", "القيود اليومية") \
    X(moduleTables, "Restaurant tables", "الطاولات") \
    X(moduleProducts, "Products", "المنتجات") \
    X(moduleCategories, "Categories", "الفئات") \
    X(moduleUnits, "Units", "الوحدات") \
    X(moduleServices, "Services", "الخدمات") \
    X(moduleAdds, "Adds", "الإضافات") \
    X(moduleStockMovements, "Stock Movements", "حركة المخزون") \
    X(moduleInventoryAudit, "Inventory Audit", "تدقيق المخزون") \
    X(moduleCustomers, "Customers", "العملاء") \
    X(moduleSuppliers, "Suppliers", "الموردين") \
    X(moduleUsers, "Users", "المستخدمين") \
    X(moduleFinance, "Finance", "المالية") \
    X(moduleFixedAssets, "Fixed Assets", "الأصول الثابتة") \
    X(moduleFinanceReports, "Finance Reports", "التقارير المالية") \
    X(moduleSettings, "Settings", "الإعدادات") \
    X(connectedToServer, "Connected to main server", "متصل بالخادم الرئيسي") \
    X(notConnectedToServer, "Not connected to server", "غير متصل بالخادم") \
    X(sessionLabel, "Session: ", "الجلسة: ") \
    X(userLabel, "User: ", "المستخدم: ") \
    X(pendingUploadsLabel, "Waiting for upload: ", "بانتظار الرفع: ") \
    X(noOpenShift, "There is no open shift to end", "لا توجد جلسة مفتوحة لإغلاقها") \
    X(shiftEnded, "The shift was ended and a new one opened", "تم إغلاق الجلسة وفتح جلسة جديدة") \
    X(endShiftFailed, "The shift could not be ended", "تعذر إغلاق الجلسة")
