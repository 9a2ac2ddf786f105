/*
 * Provides the wording of the LAN server page and picks the one text that depends on the platform.
 * The row table declares the members of LanTexts here and is handed to KORVAL_TEXT_CLASSES in the
 * .cpp file. Both firewall notes exist on every platform, and serverSwitchNote() chooses between
 * them when the program is compiled.
 */
#pragma once
// The primary's LAN server page: the server's state, its switch and the linked devices.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).
#include "korval_pos/l10n/common_texts.h"

// The port 4242 is written out in both switch notes and in both languages, so a change of port
// must reach all four strings. Trailing spaces, as in "Code " and "Revoke ", belong to the text
// and keep it apart from what is joined on. The revoke question has its end in a row of its own
// because the Arabic question mark differs.
#define KORVAL_LAN_TEXTS(X) \
    X(serverRunning, "Server running", "الخادم يعمل") \
    X(serverStopped, "Server stopped", "الخادم متوقف") \
    X(listeningOn, "Listening on ", "العنوان: ") \
    X(terminalsCannotReach, "POS terminals can't reach this device.", "نقاط البيع لن تتمكن من العثور على هذا الجهاز.") \
    X(serverStartFailed, "Server could not start: ", "تعذر تشغيل الخادم: ") \
    X(refreshIp, "Refresh IP", "تحديث العنوان") \
    X(allowTerminals, "Allow POS terminals to connect", "السماح لأجهزة نقاط البيع بالاتصال") \
    X(serverSwitchNoteWindows, "Starts a local server on port 4242. Windows will ask once for firewall permission.", \
      "يبدأ تشغيل خادم محلي على المنفذ 4242. سيظهر طلب الجدار الناري عند التشغيل لأول مرة.") \
    X(serverSwitchNoteElsewhere, \
      "Starts a local server on port 4242. If a firewall is on, allow incoming connections to port 4242.", \
      "يبدأ تشغيل خادم محلي على المنفذ 4242. إذا كان الجدار الناري مفعّلاً فاسمح بالاتصالات الواردة إلى المنفذ 4242.") \
    X(linkedDevices, "Linked devices", "الأجهزة المرتبطة") \
    X(refreshDevices, "Refresh the list", "تحديث القائمة") \
    X(noLinkedDevices, "No linked devices yet", "لا توجد أجهزة مرتبطة بعد") \
    X(devicesLoadFailed, "The linked devices could not be read", "تعذرت قراءة الأجهزة المرتبطة") \
    X(revokedBadge, "Revoked", "ملغى") \
    X(activeDeviceBadge, "Active", "نشط") \
    X(pendingBadge, "Awaiting approval", "بانتظار الموافقة") \
    X(linkCodeLabel, "Code ", "الرمز ") \
    X(lastSeen, "Last seen", "آخر نشاط") \
    X(approveLink, "Approve", "موافقة") \
    X(rejectLink, "Reject", "رفض") \
    X(revokeDevice, "Revoke", "إبطال") \
    X(revokeQuestionStart, "Revoke ", "إبطال ") \
    X(revokeQuestionEnd, "?", "؟") \
    X(serverInfo, \
      "Enable this only if you have more than one device in your shop — this one acting as Primary and others connecting to it as POS terminals.", \
      "فعّل هذا الخيار فقط إذا كان لديك أكثر من جهاز في المتجر، حيث يكون هذا الجهاز هو الرئيسي وأجهزة أخرى ستعمل كنقاط بيع متصلة به.")

namespace korval {

class LanTexts : public CommonTexts {
public:
    KORVAL_TEXT_ACCESS(LanTexts)
    KORVAL_LAN_TEXTS(KORVAL_DECLARE_TEXT)

    // Only Windows asks for the firewall by itself; elsewhere the shop opens the port.
    QString serverSwitchNote() const
    {
#ifdef Q_OS_WIN
        // Q_OS_WIN comes from Qt's headers, so one of them must be included before this point;
        // otherwise a Windows build would quietly take the other branch.
        return serverSwitchNoteWindows();
#else
        // Covers each platform other than Windows with the same general advice.
        return serverSwitchNoteElsewhere();
#endif
    }
};

}  // namespace korval
