/*
 * Keeps a terminal's wording in one macro table, from which the code for both languages is made.
 * The class below expands the table into method declarations, and terminal_texts.cpp passes the
 * same table on for the language classes, so a new row is written once. KORVAL_POS_TEXTS does not
 * list this table, so S has none of these texts; they are reached through TerminalTexts.
 */
#pragma once
// A POS terminal's own screens: finding the primary, linking, signing in, its home page.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).
#include "korval_pos/l10n/common_texts.h"

// Every row but the last ends in a backslash, and a note between rows must be a block comment:
// lines are joined before comments are removed, so a // would swallow all the rows after it. A
// name may stand here only once, as a second row would declare the same method again. Some texts
// are openings for a value that follows, and their last space matters: "Link to " followed by
// "Nile Foods" reads "Link to Nile Foods". taxSuffix has a space at both ends, as it stands
// between two values.
#define KORVAL_TERMINAL_TEXTS(X) \
    X(searchingPrimary, "Searching for primary device", "جارٍ البحث عن الجهاز الرئيسي") \
    X(scanningNetwork, "Scanning the local network…", "يجري فحص الشبكة المحلية…") \
    /* %1: this PC's address */ \
    X(scanningNetworkAtFormat, "Scanning the local network (%1)…", "يجري فحص الشبكة المحلية (%1)…") \
    X(noAddressFound, "No network address found; type the primary's address", \
      "لم يُعثر على عنوان شبكة؛ أدخل عنوان الجهاز الرئيسي") \
    X(noPrimaryYet, "No primary devices found yet…", "لم يتم العثور على أجهزة رئيسية بعد…") \
    X(noPrimaryFound, "No primary devices found on the network", "لم يتم العثور على أي جهاز رئيسي على الشبكة") \
    X(taxSuffix, " — Tax ", " — ضريبي ") \
    X(rescan, "Rescan", "إعادة الفحص") \
    X(manualIp, "Manual IP", "إدخال IP يدوياً") \
    X(switchToPrimary, "Switch to Primary mode", "تحويل لجهاز رئيسي") \
    X(enterPrimaryIp, "Enter primary IP", "إدخال يدوي للعنوان") \
    X(ipAddress, "IP address", "عنوان IP") \
    X(probe, "Probe", "تحقق") \
    X(noPrimaryAt, "No primary device found at ", "لم يتم العثور على جهاز رئيسي على ") \
    X(linkDevice, "Link device", "ربط الجهاز") \
    X(linkTo, "Link to ", "ربط مع ") \
    X(nicknameExplanation, \
      "Give this device a nickname so it can be identified on the primary device's POS settings. You can change it " \
      "later.", \
      "أعطِ هذا الجهاز اسماً سيظهر في إعدادات نقاط البيع على الجهاز الرئيسي. يمكنك تغييره لاحقاً.") \
    X(deviceNickname, "Device nickname", "اسم الجهاز") \
    X(linking, "Linking…", "جاري الربط…") \
    X(nicknameRequired, "الاسم مطلوب", "الاسم مطلوب") \
    X(waitingApproval, "Waiting for approval on the primary — code ", "بانتظار الموافقة على الجهاز الرئيسي — الرمز ") \
    X(sessionEnded, "Your session ended; sign in again", "انتهت الجلسة؛ سجّل الدخول مجدداً") \
    X(deviceRevoked, "This device was revoked on the primary", "تم إبطال هذا الجهاز على الجهاز الرئيسي") \
    X(loginTitle, "Login", "تسجيل الدخول") \
    X(posTerminal, "POS terminal", "نقطة بيع") \
    X(passwordRequired, "كلمة المرور مطلوبة", "كلمة المرور مطلوبة") \
    X(primaryUnreachable, "The primary does not answer; check the network and open this page again", \
      "الجهاز الرئيسي لا يستجيب؛ تحقق من الشبكة وافتح هذه الصفحة مجدداً") \
    X(linkedTo, "Linked to", "مرتبط بـ") \
    X(refresh, "Refresh", "تحديث") \
    X(connected, "Connected", "متصل") \
    X(openSell, "Open sell", "افتح البيع") \
    X(sellComingNextTier, "Sell on terminal — coming next tier", "Sell on terminal — coming next tier") \
    X(logout, "Logout", "تسجيل خروج") \
    X(unlinkDevice, "Unlink device", "إلغاء الربط") \
    X(unlinkExplanation, \
      "The link credentials will be removed from this device. You will need to pair again with a primary device.", \
      "سيتم حذف رمز الربط من هذا الجهاز. ستحتاج إلى إعادة الإقران مع جهاز رئيسي.")

namespace korval {

// Adds the terminal's rows to the common ones, so one object answers for both. A row with a %1
// gets a method that fills it, as scanningNetworkAt does, so that a screen need not handle the
// bare format.
class TerminalTexts : public CommonTexts {
public:
    KORVAL_TEXT_ACCESS(TerminalTexts)
    KORVAL_TERMINAL_TEXTS(KORVAL_DECLARE_TEXT)

    QString scanningNetworkAt(const QString& address) const { return scanningNetworkAtFormat().arg(address); }
};

}  // namespace korval
