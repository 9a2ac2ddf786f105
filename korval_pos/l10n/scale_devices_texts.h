/*
 * Holds the wording for listing, finding, testing and syncing scales as one macro list of name,
 * English and Arabic. ScaleDevicesTexts expands the list into its declarations, and the matching
 * .cpp passes on the same rows, so the two stay in step. Texts shared with other screens come from
 * CommonTexts.
 */
#pragma once
// The scale devices dialog and its device form.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h). Some rows are the
// same Arabic text in both languages, as the scale technicians know them.
#include "korval_pos/l10n/common_texts.h"

// Markers must agree between the two languages of a row, because the same values fill either one.
// A marker may repeat: protocolNotSupportedFormat uses %1 twice, so label ABC and port 5000 give
// "ABC push is not yet implemented" and "port 5000 (ABC)". A row split over two lines still needs
// the backslash after its first half.
#define KORVAL_SCALE_DEVICES_TEXTS(X) \
    X(scaleDevicesTitle, "Scale devices", "أجهزة الميزان") \
    X(autoSyncAll, "Auto-sync with all scale devices", "مزامنة تلقائية مع كل أجهزة الميزان") \
    X(autoSyncOnPrice, "Auto-sync when a scale product price changes", "مزامنة تلقائية عند تغيّر سعر منتج موزون") \
    X(addDevice, "Add device", "إضافة جهاز") \
    X(discover, "Discover", "اكتشاف") \
    X(syncNow, "Sync now", "مزامنة الآن") \
    X(noItemsFound, "No items found", "لم يتم العثور على عناصر") \
    X(testConnection, "اختبار الاتصال", "اختبار الاتصال") \
    X(testingFormat, "جاري اختبار %1 (%2)...", "جاري اختبار %1 (%2)...") \
    X(unreachableFormat, "تعذر الاتصال بـ %1 (%2). تحقق من IP والمنفذ والكابل.", \
      "تعذر الاتصال بـ %1 (%2). تحقق من IP والمنفذ والكابل.") \
    X(reachedFormat, "تم الوصول إلى %1 (%2)", "تم الوصول إلى %1 (%2)") \
    X(subnetLabel, "الشبكة الفرعية (اختياري)", "الشبكة الفرعية (اختياري)") \
    X(subnetGuide, "اتركها فارغة للبحث في كل الشبكات المتصلة", "اتركها فارغة للبحث في كل الشبكات المتصلة") \
    X(subnetPlaceholder, "مثال: 192.168.8", "مثال: 192.168.8") \
    X(subnetInvalid, "صيغة الشبكة غير صحيحة. مثال: 192.168.8", "صيغة الشبكة غير صحيحة. مثال: 192.168.8") \
    X(pushSucceeded, "Push succeeded", "نجحت المزامنة") \
    X(pushFailed, "Push failed", "فشلت المزامنة") \
    /* %1 the protocol's label, %2 the port; the English is the transfer's own message */ \
    X(protocolNotSupportedFormat, \
      "SCALE_PROTOCOL_NOT_SUPPORTED: %1 push is not yet implemented. The scale is reachable on port %2 (%1); please contact support with the scale model.", \
      "الإرسال عبر بروتوكول %1 غير مدعوم بعد. الميزان متاح على المنفذ %2 (%1)؛ يرجى التواصل مع الدعم وذكر طراز الميزان.") \
    X(deleteDeviceFormat, "Delete the scale device %1?", "حذف جهاز الميزان %1؟") \
    X(deviceNickname, "Device nickname", "اسم الجهاز") \
    X(ipAddress, "IP address", "عنوان IP") \
    X(portLabel, "Port", "المنفذ") \
    X(otherPort, "other", "أخرى") \
    X(ftpUserName, "اسم المستخدم (FTP)", "اسم المستخدم (FTP)") \
    X(ftpPassword, "كلمة المرور (FTP)", "كلمة المرور (FTP)") \
    X(anonymousLoginHint, "Leave both empty for an anonymous login", "اتركهما فارغين للدخول المجهول")

namespace korval {

class ScaleDevicesTexts : public CommonTexts {
public:
    // The row names become names in this class, so each must be unique within the list; renaming a
    // row changes what callers must use.
    KORVAL_TEXT_ACCESS(ScaleDevicesTexts)
    KORVAL_SCALE_DEVICES_TEXTS(KORVAL_DECLARE_TEXT)
};

}  // namespace korval
