/*
 * Keeps the texts a user meets before reaching the application proper in one macro table and
 * declares them as methods of StartTexts. The table passes through KORVAL_START_AREA_TEXTS on its
 * way to both users: the class below, which declares the rows, and the .cpp, which gives them to
 * KORVAL_TEXT_CLASSES. Two rows are formats with a %1, and each has a method that fills it, so
 * screens can ask for the finished sentence instead of handling the placeholder.
 */
#pragma once
// The first run and sign-in: splash, device mode, cloud pairing, data recovery, login.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).
#include "korval_pos/l10n/common_texts.h"

// Long texts are split into neighbouring literals that the compiler joins, so the space before a
// closing quote matters: without it "first device " and "in the shop." would run together. Commas
// inside the quotes do not separate macro arguments, but a comma outside them would add a column.
// moreStepsPrefix and moreStepsSuffix carry their own spaces for a value set between them: 3 gives
// "and 3 more...". initializing and recoveryInitializing read the same but are separate rows, so
// changing one leaves the other as it is.
#define KORVAL_START_TEXTS(X) \
    X(secureReliable, "Secure & Reliable", "آمن وموثوق") \
    /* the name a new shop's administrator comes with, in either language */ \
    X(systemAdministrator, "System Administrator", "مدير النظام") \
    X(initializing, "Initializing...", "تهيئة...") \
    /* the window of a start that brings the shop's file up to date */ \
    X(updatingSchema, "Bringing the shop's file up to date...", "جارٍ تحديث ملف المتجر...") \
    X(updatingCheckpoints, "Preparing the ledger's yearly balances...", "جارٍ تجهيز أرصدة دفتر الأستاذ السنوية...") \
    X(openingShop, "Opening the shop...", "جارٍ فتح المتجر...") \
    X(loadingData, "Loading data...", "جارٍ تحميل البيانات...") \
    X(connectingSync, "Connecting to sync service", "الاتصال بخدمة المزامنة") \
    X(ready, "Ready", "جاهز") \
    X(chooseDeviceType, "Choose device type", "اختر نوع الجهاز") \
    X(deviceTypeQuestion, "Is this device the main shop device, or a point-of-sale terminal connecting to it?", \
      "هل هذا الجهاز هو الجهاز الرئيسي للمتجر، أم نقطة بيع متصلة بالجهاز الرئيسي؟") \
    X(primaryDevice, "Primary device", "جهاز رئيسي") \
    X(primaryDeviceDescription, \
      "Keeps the shop's database and serves the point-of-sale terminals. The usual choice for the first device " \
      "in the shop.", \
      "يحفظ قاعدة بيانات المتجر ويخدم نقاط البيع. هذا هو الخيار المعتاد للجهاز الأول في المتجر.") \
    X(posTerminal, "POS terminal", "نقطة بيع") \
    X(posTerminalDescription, \
      "Scans the LAN for the Primary device and runs as a thin cashier terminal. Requires an existing Primary on " \
      "the network.", \
      "يبحث عن الجهاز الرئيسي على الشبكة المحلية ويعمل كنقطة بيع تابعة. تحتاج إلى جهاز رئيسي قائم بالفعل.") \
    X(login, "Login", "تسجيل الدخول") \
    X(welcomeBack, "Welcome back! Sign in to continue", "مرحبًا بعودتك! سجّل الدخول للمتابعة") \
    X(incorrectPassword, "Incorrect password", "كلمة مرور غير صحيحة") \
    X(couldNotIdentifyUser, "Couldn't identify the user. Please log in again.", \
      "تعذّر التعرّف على المستخدم. أعد تسجيل الدخول.") \
    X(needHelp, "Need help signing in?", "تحتاج مساعدة في تسجيل الدخول؟") \
    X(contactSupport, "Contact Support", "الاتصال بالدعم") \
    X(hideContactInfo, "Hide Contact Info", "إخفاء معلومات الاتصال") \
    X(supportAvailable, "24/7 Support Available", "الدعم متاح على مدار الساعة") \
    X(emailSupport, "Email Support", "دعم عبر البريد الإلكتروني") \
    X(phoneSupport, "Phone Support", "دعم عبر الهاتف") \
    X(completePos, "Complete POS Solution", "حل متكامل لنقاط البيع") \
    X(inventoryManagement, "Inventory Management", "إدارة المخزون") \
    X(salesAnalytics, "Sales Analytics", "تحليلات المبيعات") \
    /* %1: the seconds left */ \
    X(tryAgainInFormat, "Too many failed attempts. Try again in %1 s", "محاولات فاشلة كثيرة. حاول مرة أخرى بعد %1 ثانية") \
    /* %1: what was copied */ \
    X(copiedToClipboardFormat, "%1 copied to clipboard", "تم نسخ %1 إلى الحافظة") \
    X(deviceRecoveryTitle, "Device Recovery", "استرداد الجهاز") \
    X(shareRecoveryQr, "Share this QR code with your administrator to recover device data", \
      "شارك رمز الاستجابة السريعة هذا مع المدير لاسترداد بيانات الجهاز") \
    X(recoveryCodeLabel, "Recovery Code", "رمز الاسترداد") \
    X(syncingDeviceData, "Syncing your device data, please wait...", "مزامنة بيانات جهازك، يرجى الانتظار...") \
    X(recoveryInitializing, "Initializing...", "تهيئة...") \
    X(completedSteps, "Completed Steps", "الخطوات المكتملة") \
    X(moreStepsPrefix, "and ", "و ") \
    X(moreStepsSuffix, " more...", " أخرى...") \
    X(stepUsers, "Users", "المستخدمين") \
    X(stepItems, "Products", "المنتجات") \
    X(stepCategories, "Categories", "الفئات") \
    X(stepUnits, "Units", "الوحدات") \
    X(stepAccounts, "Accounts", "الحسابات") \
    X(stepFinancialPeriods, "Syncing financial data", "مزامنة البيانات المالية") \
    X(stepSessions, "End Shift", "إغلاق الجلسة") \
    X(stepSales, "Sales", "مبيعات") \
    X(stepPurchases, "Purchases", "مشتريات") \
    X(stepBonds, "Bonds", "السندات") \
    X(stepStockMovements, "Stock Movements", "تحركات المحزون") \
    X(stepJournalEntries, "Journal Entries", "القيود اليومية") \
    X(stepFixedAssets, "Fixed Assets", "الأصول الثابتة") \
    X(stepDepreciationRuns, "Depreciation Runs", "عمليات الإهلاك") \
    X(stepRestaurantTables, "Restaurant Tables", "طاولات المطعم") \
    X(stepFeeDefinitions, "Fees", "الرسوم") \
    X(stepDevices, "Devices", "الأجهزة") \
    X(recoveryStoppedAt, "Recovery stopped at: ", "توقف الاسترداد عند: ") \
    X(recoveryRetry, "Retry", "إعادة المحاولة") \
    X(recoveryStop, "Stop", "إيقاف") \
    X(recoveryContinueToLogin, "Continue to sign in", "المتابعة إلى تسجيل الدخول")

// Wraps a single table for now. The class and the .cpp both name this macro and not
// KORVAL_START_TEXTS, so another table added here reaches both without touching either.
#define KORVAL_START_AREA_TEXTS(X) \
    KORVAL_START_TEXTS(X)

namespace korval {

// The raw accessors tryAgainInFormat and copiedToClipboardFormat return the text with %1 still in
// it; tryAgainIn and copiedToClipboard are the ones to show. tryAgainIn(30) gives "Too many failed
// attempts. Try again in 30 s" in English. The number is used as passed, so zero or a negative
// value would appear in the sentence too. The copied label needs a placeholder and not a prefix
// because it opens the English sentence but stands in the middle of the Arabic one.
class StartTexts : public CommonTexts {
public:
    KORVAL_TEXT_ACCESS(StartTexts)
    KORVAL_START_AREA_TEXTS(KORVAL_DECLARE_TEXT)

    // A login refused without checking, while repeated failures keep the user waiting.
    QString tryAgainIn(int seconds) const { return tryAgainInFormat().arg(seconds); }
    // "<label> copied to clipboard" / "تم نسخ <label> إلى الحافظة"
    QString copiedToClipboard(const QString& label) const { return copiedToClipboardFormat().arg(label); }
};

}  // namespace korval
