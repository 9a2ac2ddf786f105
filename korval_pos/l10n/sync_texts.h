#pragma once
// The sync status page (shown in Arabic whatever the language) and the cloud refusing
// this version.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).

#define KORVAL_SYNC_TEXTS(X) \
    X(syncNotYet, "Not synced yet", "لم تتم المزامنة بعد") \
    X(syncJustNow, "Now", "الآن") \
    /* %1: how many, in Arabic-Indic digits */ \
    X(syncSecondsAgo, "%1 seconds ago", "منذ %1 ثانية") \
    X(syncMinutesAgo, "%1 minutes ago", "منذ %1 دقيقة") \
    X(syncHoursAgo, "%1 hours ago", "منذ %1 ساعة") \
    X(syncDaysAgo, "%1 days ago", "منذ %1 يوم") \
    X(syncLastSync, "Last sync", "آخر مزامنة") \
    X(syncStaleNote, "Not synced for more than 5 minutes", "لم تتم المزامنة منذ أكثر من 5 دقائق") \
    X(syncNow, "Sync now", "مزامنة الآن") \
    X(syncRunning, "Syncing", "جارٍ المزامنة") \
    X(syncFailedPrefix, "Sync failed: ", "فشلت المزامنة: ") \
    X(syncWaiting, "Waiting to be sent", "بانتظار الإرسال") \
    X(syncRowsNotPosted, "Rows not posted", "صفوف لم تُرحَّل") \
    X(syncAllPosted, "Everything posted", "كل شيء مرحَّل") \
    X(syncCycle, "Periodic cycle", "الدورة الدورية") \
    X(syncCycleSeconds, " seconds", " ثانية") \
    X(syncCycleCaption, "Every tick polls the queue", "كل تيك يستقصي الطابور") \
    X(syncConnected, "Connected to the server", "متصل بالخادم") \
    X(syncDisconnected, "Not connected to the server", "غير متصل بالخادم") \
    X(syncAboutTitle, "How sync works", "كيف تعمل المزامنة") \
    X(syncAboutText, \
      "All local changes are posted to the server automatically every 5 seconds. If \"Waiting to be sent\" keeps " \
      "growing, check your internet connection, then press \"Sync now\" to make the application try at once.", \
      "تُرحَّل كل التعديلات المحلية إلى الخادم تلقائيًا كل 5 ثوانٍ. إذا لاحظت أن \"بانتظار الإرسال\" يتراكم دون " \
      "انخفاض، تحقق من اتصالك بالإنترنت ثم اضغط \"مزامنة الآن\" لإجبار التطبيق على محاولة الإرسال فورًا.") \
    /* %1: the version to update to, or latestVersion */ \
    X(clientTooOldFormat, "This version is too old for the cloud; update to %1", "هذا الإصدار أقدم من أن يقبله السحاب؛ حدّث إلى %1") \
    X(latestVersion, "the latest version", "أحدث إصدار")
