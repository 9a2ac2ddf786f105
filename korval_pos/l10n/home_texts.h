#pragma once
// The home screen: primary actions, module groups, footer and the end of the shift.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).

#define KORVAL_HOME_TEXTS(X) \
    X(sellSubtitle, "Open the fast POS screen", "فتح واجهة نقطة البيع السريعة") \
    X(buySubtitle, "Source new inventory", "توريد مخزون جديد") \
    X(bondSubtitle, "Receive or disburse cash", "قبض أو صرف مالي") \
    X(endShift, "End Shift", "إغلاق الجلسة") \
    X(endShiftSubtitle, "Reconcile cash drawer", "تسوية المبالغ النقدية") \
    X(managementModules, "Management Modules", "وحدات الإدارة") \
    X(groupSalesPurchases, "Sales & Purchases", "المبيعات والمشتريات") \
    X(groupInventoryProducts, "Inventory & Products", "المخزون والمنتجات") \
    X(groupPeople, "People", "الناس") \
    X(groupAdministration, "Administration & Reports", "الإدارة والتقارير") \
    X(connectedToServer, "Connected to main server", "متصل بالخادم الرئيسي") \
    X(notConnectedToServer, "Not connected to server", "غير متصل بالخادم") \
    X(sessionLabel, "Session: ", "الجلسة: ") \
    X(userLabel, "User: ", "المستخدم: ") \
    X(pendingUploadsLabel, "Waiting for upload: ", "بانتظار الرفع: ") \
    X(noOpenShift, "There is no open shift to end", "لا توجد جلسة مفتوحة لإغلاقها") \
    X(shiftEnded, "The shift was ended and a new one opened", "تم إغلاق الجلسة وفتح جلسة جديدة") \
    X(endShiftFailed, "The shift could not be ended", "تعذر إغلاق الجلسة")
