#pragma once
// The window shell: title bar, route guard, alert bell, pages not built yet, and the
// database and settings file failing under the running application.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).
#include "korval_pos/l10n/common_texts.h"
#include "korval_pos/l10n/home_texts.h"
#include "korval_pos/l10n/alert_texts.h"
#include "korval_pos/l10n/printing_texts.h"

#define KORVAL_SHELL_TEXTS(X) \
    X(appTitle, "Korval Accounting Software", "برنامج كورفال المحاسبي") \
    /* the window controls' hints are Arabic in both languages */ \
    X(backTooltip, "رجوع", "رجوع") \
    X(minimizeTooltip, "تصغير", "تصغير") \
    X(maximizeTooltip, "تكبير", "تكبير") \
    X(restoreTooltip, "استعادة", "استعادة") \
    X(closeTooltip, "إغلاق", "إغلاق") \
    X(guest, "Guest", "ضيف") \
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
    /* %1: the reason or the check's report */ \
    X(databaseCannotBeWritten, "The database cannot be written: %1", "لا يمكن الكتابة في قاعدة البيانات: %1") \
    X(settingsCannotBeSaved, "The settings cannot be saved: %1", "تعذّر حفظ الإعدادات: %1") \
    X(databaseDamaged, "The database check found problems: %1", "وجد فحص قاعدة البيانات مشكلات: %1") \
    /* the shop file's problems, until somebody with the settings right answers them */ \
    /* %1: who holds the settings right, by name */ \
    X(databaseDamagedAwaiting, \
      "The database check found problems. Call %1: a user with the settings right must sign in and choose what to do.", \
      "وجد فحص قاعدة البيانات مشكلات. اتصل بـ%1: يجب أن يسجّل الدخول مستخدم لديه صلاحية الإعدادات ويختار ما يجب فعله.") \
    X(shopManager, "the shop's manager", "مدير المتجر") \
    X(databaseDamagedQuestion, \
      "The database check found problems. Restore the newest backup, export a copy of the file, or carry on with it as it is.", \
      "وجد فحص قاعدة البيانات مشكلات. استعد أحدث نسخة احتياطية، أو صدّر نسخة من الملف، أو تابع العمل عليه كما هو.") \
    /* %1: the size the file had when it was last closed, in bytes */ \
    X(databaseEmptiedQuestion, \
      "The shop file is empty, but it held %1 bytes when it was last closed. Nothing has been written to it. Restore the newest backup, export a copy of the file, or carry on with it as it is.", \
      "ملف المتجر فارغ، وكان حجمه %1 بايت عند آخر إغلاق. لم يُكتب فيه شيء. استعد أحدث نسخة احتياطية، أو صدّر نسخة من الملف، أو تابع العمل عليه كما هو.") \
    /* %1: what is behind, as the log says it */ \
    X(databaseOlderQuestion, \
      "The shop file is older than the one last closed (%1). Nothing has been written to it. Restore the newest backup, export a copy of the file, or carry on with it as it is.", \
      "ملف المتجر أقدم من الملف الذي أُغلق آخر مرة (%1). لم يُكتب فيه شيء. استعد أحدث نسخة احتياطية، أو صدّر نسخة من الملف، أو تابع العمل عليه كما هو.") \
    X(databaseUnreadableQuestion, \
      "The shop file is damaged and cannot be opened. Nothing has been written to it. Restore the newest sound copy, or export a copy of the file as it is for whoever repairs it.", \
      "ملف المتجر تالف ولا يمكن فتحه. لم يُكتب فيه شيء. استعد أحدث نسخة سليمة، أو صدّر نسخة من الملف كما هو لمن يصلحه.") \
    /* %1: the size the file had when it was last closed, in bytes */ \
    X(databaseMissingQuestion, \
      "The shop file is missing, but it held %1 bytes when it was last closed. No new file has been made. Restore the newest sound copy, or start a new shop without its history.", \
      "ملف المتجر مفقود، وكان حجمه %1 بايت عند آخر إغلاق. لم يُنشأ ملف جديد. استعد أحدث نسخة سليمة، أو ابدأ متجرًا جديدًا دون سجله.") \
    /* %1: when the copy was made */ \
    X(newestSoundCopy, "The newest sound copy was made on %1.", "أُنشئت أحدث نسخة سليمة في %1.") \
    X(startNewShop, "Start a new shop", "بدء متجر جديد") \
    /* %1: when the copy was made; asked before a restore */ \
    X(restoreCopyConfirm, \
      "The copy of %1 will replace the shop file; sales and entries made after it are not in it, and a shift closed after it shows as open again. Restore it?", \
      "ستحلّ نسخة %1 محل ملف المتجر؛ المبيعات والقيود التي أُجريت بعدها ليست فيها، والوردية التي أُغلقت بعدها تظهر مفتوحة من جديد. هل تريد استعادتها؟") \
    X(restoreCopyConfirmed, "Restore this copy", "استعادة هذه النسخة") \
    X(restoreCopyCancel, "Cancel", "إلغاء") \
    /* %1: the folder of the shop file and the settings */ \
    X(startupFolder, "Folder: %1", "المجلد: %1") \
    X(restoreBackup, "Restore a backup", "استعادة نسخة احتياطية") \
    X(exportFileCopy, "Export a copy", "تصدير نسخة") \
    X(carryOn, "Carry on", "المتابعة") \
    /* %1: the copy's path */ \
    X(fileCopyWritten, "A copy of the file was written to %1", "كُتبت نسخة من الملف في %1") \
    X(noSoundBackup, "No sound backup was found beside the shop file.", "لم يُعثر على نسخة احتياطية سليمة بجانب ملف المتجر.") \
    /* %1: the backup's path */ \
    X(backupRestored, "The shop file was restored from %1. The application closes now: start it again.", \
      "استُعيد ملف المتجر من %1. سيُغلق البرنامج الآن: شغّله مرة أخرى.")

#define KORVAL_SHELL_AREA_TEXTS(X) \
    KORVAL_SHELL_TEXTS(X) \
    KORVAL_HOME_TEXTS(X) \
    KORVAL_ALERT_TEXTS(X) \
    KORVAL_PRINTING_TEXTS(X)

namespace korval {

class ShellTexts : public CommonTexts {
public:
    KORVAL_TEXT_ACCESS(ShellTexts)
    KORVAL_SHELL_AREA_TEXTS(KORVAL_DECLARE_TEXT)
};

}  // namespace korval
