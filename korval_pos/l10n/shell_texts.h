#pragma once
// The window shell: title bar, route guard, alert bell, pages not built yet, and the
// database and settings file failing under the running application.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).

#define KORVAL_SHELL_TEXTS(X) \
    X(appTitle, "Korval Accounting Software", "برنامج كورفال المحاسبي") \
    /* the window controls' hints are Arabic in both languages */ \
    X(backTooltip, "رجوع", "رجوع") \
    X(minimizeTooltip, "تصغير", "تصغير") \
    X(maximizeTooltip, "تكبير", "تكبير") \
    X(restoreTooltip, "استعادة", "استعادة") \
    X(closeTooltip, "إغلاق", "إغلاق") \
    X(guest, "Guest", "Guest") \
    /* the language switch names the other language */ \
    X(otherLanguageName, "العربية", "English") \
    X(logout, "Logout", "تسجيل خروج") \
    X(logoutQuestion, "Do you want to log out ?", "هل تريد تسجيل الخروج؟") \
    X(home, "Home", "الرئيسية") \
    X(notAvailableYet, "This screen is not available yet", "هذه الشاشة غير متاحة بعد") \
    X(accessDenied, "Access denied", "تم رفض الوصول") \
    X(noPermission, "You do not have permission to open this screen", "ليس لديك صلاحية لفتح هذه الشاشة") \
    X(signInFirst, "Please log in first", "يرجى تسجيل الدخول أولاً") \
    X(notifications, "Notifications", "التنبيهات") \
    X(alertsExpired, "Expired", "منتهي الصلاحية") \
    X(alertsLowStock, "Low Stock", "مخزون منخفض") \
    X(alertsExpiring, "Expiring soon", "قاربت على الانتهاء") \
    X(noActiveAlerts, "No active alerts", "لا توجد تنبيهات نشطة") \
    X(databaseTitle, "Database", "قاعدة البيانات") \
    X(appCouldNotStart, "The application could not start.", "تعذّر تشغيل البرنامج.") \
    X(databaseFromNewerVersion, "This database was written by a newer version of Korval Vendra", \
      "قاعدة البيانات هذه من إصدار أحدث من كورفال فيندرا") \
    X(databaseReadOnly, "The database can only be read: changes cannot be saved", \
      "قاعدة البيانات للقراءة فقط: لا يمكن حفظ التغييرات") \
    /* %1: the reason or the check's report */ \
    X(databaseCannotBeWritten, "The database cannot be written: %1", "لا يمكن الكتابة في قاعدة البيانات: %1") \
    X(settingsCannotBeSaved, "The settings cannot be saved: %1", "تعذّر حفظ الإعدادات: %1") \
    X(databaseDamaged, "The database check found problems: %1", "وجد فحص قاعدة البيانات مشكلات: %1") \
    X(importTitle, "Import Catalogue", "استيراد الكتالوج") \
    X(importPreviewTitle, "Import Preview", "معاينة الاستيراد") \
    X(posDiscoveryTitle, "Find the Primary device", "البحث عن الجهاز الرئيسي") \
    X(posLinkConfirmTitle, "Link to the Primary device", "الربط بالجهاز الرئيسي") \
    X(productsScaleTitle, "Scale Products", "منتجات الميزان")
