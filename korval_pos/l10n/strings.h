#pragma once
// The application's user texts, one implementation per language. Views ask S::of()
// for the active language's texts; nothing outside this file holds a user text.
#include <QString>

namespace korval {

// name, English, Arabic
#define KORVAL_POS_TEXTS(X)                                                                                         \
    X(appTitle, "Korval Accounting Software", "برنامج كورفال المحاسبي")                                               \
    X(secureReliable, "Secure & Reliable", "آمن وموثوق")                                                           \
    X(initializing, "Initializing...", "تهيئة...")                                                                  \
    X(loadingData, "Loading data...", "جارٍ تحميل البيانات...")                                                     \
    X(connectingSync, "Connecting to sync service", "الاتصال بخدمة المزامنة")                                       \
    X(ready, "Ready", "جاهز")                                                                                      \
    X(sales, "Sales", "مبيعات")                                                                                    \
    X(inventory, "Inventory", "المخذون")                                                                           \
    X(reports, "Reports", "التقارير")                                                                              \
    X(chooseDeviceType, "Choose device type", "اختر نوع الجهاز")                                                    \
    X(deviceTypeQuestion, "Is this device the main shop device, or a point-of-sale terminal connecting to it?",     \
      "هل هذا الجهاز هو الجهاز الرئيسي للمتجر، أم نقطة بيع متصلة بالجهاز الرئيسي؟")                                  \
    X(primaryDevice, "Primary device", "جهاز رئيسي")                                                               \
    X(primaryDeviceDescription,                                                                                   \
      "Keeps the shop's database and serves the point-of-sale terminals. The usual choice for the first device "   \
      "in the shop.",                                                                                              \
      "يحفظ قاعدة بيانات المتجر ويخدم نقاط البيع. هذا هو الخيار المعتاد للجهاز الأول في المتجر.")                     \
    X(posTerminal, "POS terminal", "نقطة بيع")                                                                     \
    X(posTerminalDescription,                                                                                     \
      "Scans the LAN for the Primary device and runs as a thin cashier terminal. Requires an existing Primary on "  \
      "the network.",                                                                                              \
      "يبحث عن الجهاز الرئيسي على الشبكة المحلية ويعمل كنقطة بيع تابعة. تحتاج إلى جهاز رئيسي قائم بالفعل.")          \
    X(login, "Login", "تسجيل الدخول")                                                                              \
    X(welcomeBack, "Welcome back! Sign in to continue", "مرحبًا بعودتك! سجّل الدخول للمتابعة")                       \
    X(user, "User", "المستخدم")                                                                                    \
    X(password, "Password", "كلمة المرور")                                                                         \
    X(fieldRequired, "Field is required", "الحقل مطلوب")                                                           \
    X(incorrectPassword, "Incorrect password", "كلمة مرور غير صحيحة")                                              \
    X(couldNotIdentifyUser, "Couldn't identify the user. Please log in again.",                                    \
      "تعذّر التعرّف على المستخدم. أعد تسجيل الدخول.")                                                               \
    X(needHelp, "Need help signing in?", "تحتاج مساعدة في تسجيل الدخول؟")                                          \
    X(contactSupport, "Contact Support", "الاتصال بالدعم")                                                         \
    X(hideContactInfo, "Hide Contact Info", "إخفاء معلومات الاتصال")                                               \
    X(supportAvailable, "24/7 Support Available", "الدعم متاح على مدار الساعة")                                    \
    X(emailSupport, "Email Support", "دعم عبر البريد الإلكتروني")                                                  \
    X(phoneSupport, "Phone Support", "دعم عبر الهاتف")                                                             \
    X(phone, "Phone", "هاتف")                                                                                      \
    X(completePos, "Complete POS Solution", "حل متكامل لنقاط البيع")                                               \
    X(inventoryManagement, "Inventory Management", "إدارة المخزون")                                                \
    X(salesAnalytics, "Sales Analytics", "تحليلات المبيعات")                                                       \
    X(logout, "Logout", "تسجيل خروج")                                                                              \
    X(logoutQuestion, "Do you want to log out ?", "هل تريد تسجيل الخروج؟")                                         \
    X(yes, "Yes", "نعم")                                                                                           \
    X(no, "No", "لا")                                                                                              \
    X(home, "Home", "الرئيسية")                                                                                    \
    X(notAvailableYet, "This screen is not available yet", "هذه الشاشة غير متاحة بعد")                               \
    X(accessDenied, "Access denied", "تم رفض الوصول")                                                              \
    X(noPermission, "You do not have permission to open this screen", "ليس لديك صلاحية لفتح هذه الشاشة")             \
    X(signInFirst, "Please log in first", "يرجى تسجيل الدخول أولاً")                                             \
    X(update, "Update", "تحديث")                                                                                   \
    X(unknownError, "Unknown error", "خطأ غير معروف")                                                              \
    /* the database and the settings file failing under the running application */                            \
    X(databaseTitle, "Database", "قاعدة البيانات")                                                                 \
    X(appCouldNotStart, "The application could not start.", "تعذّر تشغيل البرنامج.")                              \
    X(databaseFromNewerVersion, "This database was written by a newer version of Korval Vendra",                 \
      "قاعدة البيانات هذه من إصدار أحدث من كورفال فيندرا")                                                        \
    X(databaseReadOnly, "The database can only be read: changes cannot be saved",                               \
      "قاعدة البيانات للقراءة فقط: لا يمكن حفظ التغييرات")                                                          \
    /* %1: the reason or the check's report */                                                                 \
    X(databaseCannotBeWritten, "The database cannot be written: %1", "لا يمكن الكتابة في قاعدة البيانات: %1")    \
    X(settingsCannotBeSaved, "The settings cannot be saved: %1", "تعذّر حفظ الإعدادات: %1")                      \
    X(databaseDamaged, "The database check found problems: %1", "وجد فحص قاعدة البيانات مشكلات: %1")            \
    /* settings frame, settings-held options and the document preview */                                        \
    X(settingsTitle, "Settings", "الإعدادات") \
    X(deviceInfo, "Device Info", "معلومات الجهاز") \
    X(invoiceDetails, "Invoice Details", "معلومات الفاتورة") \
    X(invoiceSettings, "Invoice Settings", "إعدادات الفاتورة") \
    X(printerSettings, "Printer Settings", "إعدادات الطابعة") \
    X(quickActions, "Quick Actions", "الإجراءات السريعة") \
    X(screenLayout, "Screen Layout", "تخطيط الشاشة") \
    X(dataManagement, "Data Management", "إدارة البيانات") \
    X(feesAndSurcharges, "Fees and surcharges", "الرسوم والإضافات") \
    X(globalDiscount, "Global discount", "الخصم العام") \
    X(posServer, "POS Server", "خادم نقاط البيع") \
    X(syncStatus, "Sync status", "حالة المزامنة") \
    X(costAccounting, "محاسبة التكاليف", "محاسبة التكاليف") \
    X(settingsPageNotAvailable, "This page is not available yet", "هذه الصفحة غير متاحة بعد") \
    X(noDeviceInfo, "No device information available", "لا توجد معلومات عن الجهاز") \
    X(businessDetails, "Business Details", "تفاصيل النشاط التجاري") \
    X(systemConfiguration, "System Configuration", "إعدادات النظام") \
    X(contactsTitle, "Contacts", "التواصل") \
    X(syncingStatus, "Syncing Status", "حالة الربط") \
    X(online, "Online", "متصل") \
    X(disconnected, "Disconnected", "غير متصل") \
    X(englishCompanyName, "English Company Name", "إسم الشركة الإنجليزي") \
    X(shopName, "Shop Name", "اسم المتجر") \
    X(englishShopName, "English Shop Name", "إسم المتجر الإنجليزي") \
    X(address, "Address", "العنوان") \
    X(englishAddress, "English Address", "العنوان الإنجليزي") \
    X(notSpecified, "Not specified", "غير محدد") \
    X(commercialRegNo, "Commercial registration number", "رقم السجل التجاري") \
    X(taxNo, "Tax No", "رقم الضريبة") \
    X(tax, "Tax", "الضريبة") \
    X(note, "Note", "ملحوظة") \
    X(closeEvery, "Close Every", "إغلاق الفترة المالية") \
    X(months, "Months", "اشهر") \
    X(lastClosing, "Last Closing", "آخر فترة ماليه") \
    X(noContacts, "No contacts available", "لا توجد جهات اتصال") \
    X(copy, "Copy", "نسخ") \
    X(copiedToClipboardPrefix, "Copied to clipboard: ", "تم النسخ إلى الحافظة: ") \
    X(addQuickAmount, "Add Quick Amount", "إضافة مبلغ سريع") \
    X(add, "Add", "إضافة") \
    X(noQuickAmounts, "No quick amounts configured", "لا توجد مبالغ سريعة مهيأة") \
    X(enterAmount, "Enter an amount of 0 or more", "أدخل مبلغًا يساوي 0 أو أكثر") \
    X(ok, "OK", "موافق") \
    X(cancel, "Cancel", "إلغاء") \
    X(chooseDisplayMode, "Choose Display Mode", "اختر وضع العرض") \
    X(sellSection, "Sell", "بيع") \
    X(buySection, "Buy", "شراء") \
    X(categorizedLayout, "Categorized Layout", "تنسيق مصنف") \
    X(categorizedLayoutDescription, "Items organized by categories", "عناصر منظمة حسب الفئات") \
    X(normalLayout, "Normal Layout", "تنسيق عادي") \
    X(normalLayoutDescription, "Simple barcode-based interface", "واجهة بسيطة تعتمد على الباركود") \
    X(activeBadge, "Active", "نشط") \
    X(fileTitle, "File", "ملف") \
    X(save, "Save", "حفظ") \
    X(print, "Print", "طباعه") \
    X(savedSuccessfully, "Saved successfully", "تم الحفظ بنجاح") \
    X(errorPrefix, "Error: ", "Error: ") \
    X(pointsOfSales, "Points Of Sales", "نقاط البيع") \
    X(importTitle, "Import Catalogue", "استيراد الكتالوج") \
    X(importPreviewTitle, "Import Preview", "معاينة الاستيراد") \
    X(posDiscoveryTitle, "Find the Primary device", "البحث عن الجهاز الرئيسي") \
    X(posLinkConfirmTitle, "Link to the Primary device", "الربط بالجهاز الرئيسي") \
    X(productsScaleTitle, "Scale Products", "منتجات الميزان") \
    /* home screen, end of shift and alert bell */                                                               \
    X(sellTitle, "Sell", "بيع")                                                                                    \
    X(sellSubtitle, "Open the fast POS screen", "فتح واجهة نقطة البيع السريعة")                                      \
    X(buyTitle, "Buy", "شراء")                                                                                     \
    X(buySubtitle, "Source new inventory", "توريد مخزون جديد")                                                     \
    X(bondTitle, "Bond", "سند")                                                                                    \
    X(bondSubtitle, "Receive or disburse cash", "قبض أو صرف مالي")                                                 \
    X(endShift, "End Shift", "إغلاق الجلسة")                                                                        \
    X(endShiftSubtitle, "Reconcile cash drawer", "تسوية المبالغ النقدية")                                          \
    X(managementModules, "Management Modules", "وحدات الإدارة")                                                    \
    X(groupSalesPurchases, "Sales & Purchases", "المبيعات والمشتريات")                                              \
    X(groupInventoryProducts, "Inventory & Products", "المخزون والمنتجات")                                          \
    X(groupPeople, "People", "الناس")                                                                              \
    X(groupAdministration, "Administration & Reports", "الإدارة والتقارير")                                         \
    X(modulePurchases, "Purchases", "مشتريات")                                                                     \
    X(moduleJournalEntries, "Journal Entries", "القيود اليومية")                                                    \
    X(moduleTables, "Restaurant tables", "الطاولات")                                                                \
    X(moduleProducts, "Products", "المنتجات")                                                                      \
    X(moduleCategories, "Categories", "الفئات")                                                                    \
    X(moduleUnits, "Units", "الوحدات")                                                                             \
    X(moduleServices, "Services", "الخدمات")                                                                       \
    X(moduleAdds, "Adds", "الإضافات")                                                                              \
    X(moduleStockMovements, "Stock Movements", "حركة المخزون")                                                      \
    X(moduleInventoryAudit, "Inventory Audit", "تدقيق المخزون")                                                    \
    X(moduleCustomers, "Customers", "العملاء")                                                                     \
    X(moduleSuppliers, "Suppliers", "الموردين")                                                                    \
    X(moduleUsers, "Users", "المستخدمين")                                                                          \
    X(moduleFinance, "Finance", "المالية")                                                                         \
    X(moduleFixedAssets, "Fixed Assets", "الأصول الثابتة")                                                          \
    X(moduleFinanceReports, "Finance Reports", "التقارير المالية")                                                  \
    X(moduleSettings, "Settings", "الإعدادات")                                                                     \
    X(connectedToServer, "Connected to main server", "متصل بالخادم الرئيسي")                                         \
    X(notConnectedToServer, "Not connected to server", "غير متصل بالخادم")                                          \
    X(sessionLabel, "Session: ", "الجلسة: ")                                                                       \
    X(userLabel, "User: ", "المستخدم: ")                                                                           \
    X(pendingUploadsLabel, "Waiting for upload: ", "بانتظار الرفع: ")                                               \
    X(noOpenShift, "There is no open shift to end", "لا توجد جلسة مفتوحة لإغلاقها")                                  \
    X(shiftEnded, "The shift was ended and a new one opened", "تم إغلاق الجلسة وفتح جلسة جديدة")                      \
    X(endShiftFailed, "The shift could not be ended", "تعذر إغلاق الجلسة")                                          \
    X(notifications, "Notifications", "التنبيهات")                                                                 \
    X(alertsExpired, "Expired", "منتهي الصلاحية")                                                                  \
    X(alertsLowStock, "Low Stock", "مخزون منخفض")                                                                  \
    X(alertsExpiring, "Expiring soon", "قاربت على الانتهاء")                                                        \
    X(noActiveAlerts, "No active alerts", "لا توجد تنبيهات نشطة") \
    /* list kit, drop-down, form fields, delete dialog */                                                          \
    X(previous, "Previous", "السابق")                                                                              \
    X(next, "Next", "التالي")                                                                                      \
    X(searchHint, "Search...", "بحث...")                                                                           \
    X(dateRange, "Date Range", "نطاق التاريخ")                                                                     \
    X(dateFrom, "From", "من")                                                                                      \
    X(dateTo, "To", "إلى")                                                                                         \
    X(newestFirst, "Newest First", "الأحدث أولاً")                                                                 \
    X(oldestFirst, "Oldest First", "الأقدم أولاً")                                                                 \
    X(edit, "Edit", "تعديل")                                                                                       \
    X(deleteLabel, "Delete", "حذف")                                                                                \
    X(deleting, "Deleting...", "جارٍ الحذف...")                                                                    \
    X(deleteAlertTitle, "Delete Alert", "تنبيه حذف")                                                               \
    X(currencySign, "SDG", "ج.س")                                                                                  \
    /* users and roles */                                                                                          \
    X(addUser, "Add User", "إضافة مستخدم")                                                                         \
    X(updateUser, "Update User", "تحديث المستخدم")                                                                 \
    X(nameLabel, "Name", "الإسم")                                                                                  \
    X(usernameLabel, "Username", "Username")                                                                       \
    X(saving, "Saving...", "جارِ الحفظ...")                                                                        \
    X(errorSavingData, "Error saving data", "خطأ في حفظ البيانات")                                                 \
    X(usernameExists, "Username already exists", "اسم المستخدم موجود مسبقاً")                                      \
    X(cannotDeleteOwnAccount, "You cannot delete your own account", "لا يمكنك حذف حسابك")                          \
    X(usernameTooShort, "Username must be at least 3 characters", "اسم المستخدم يجب أن يكون 3 أحرف على الأقل")     \
    X(passwordTooShort, "Password must be at least 4 characters", "كلمة المرور يجب أن تكون 4 أحرف على الأقل")      \
    X(passwordUnchangedHint, "Leave empty to keep the current password", "اتركه فارغًا للإبقاء على كلمة المرور الحالية") \
    X(privileges, "Privileges", "امتيازات")                                                                        \
    X(selectAll, "Select All", "تحديد الكل")                                                                       \
    X(deselectAll, "Deselect All", "إلغاء تحديد الكل")                                                             \
    X(roleNotGrantable, "Only roles you hold can be granted", "يمكن منح الصلاحيات التي تملكها فقط")                \
    X(catSalesAndTransactions, "Sales & Transactions", "المبيعات والمعاملات")                                      \
    X(catPurchasing, "Purchasing", "المشتريات")                                                                    \
    X(catFinancial, "Financial", "مالي")                                                                           \
    X(catManagement, "Management", "الإدارة")                                                                      \
    X(catAdministration, "Administration", "الإدارة")                                                              \
    X(catSessionControl, "Session Control", "التحكم في الجلسات")                                                   \
    X(roleSell, "Sell", "بيع")                                                                                     \
    X(roleSellIntoMinus, "Sell Into Minus", "بيع بكمية ناقص")                                                      \
    X(roleSellEdit, "Edit Sell", "تعديل بيع")                                                                      \
    X(roleSales, "Sales", "مبيعات")                                                                                \
    X(roleBuy, "Buy", "شراء")                                                                                      \
    X(rolePurchases, "Purchases", "مشتريات")                                                                       \
    X(roleCatchReceipt, "Receipt voucher", "سند قبض")                                                              \
    X(roleReceipt, "Bill of exchange", "سند صرف")                                                                  \
    X(roleBonds, "Bonds", "السندات")                                                                               \
    X(roleReports, "Reports", "التقارير")                                                                          \
    X(roleCustomers, "Customers", "العملاء")                                                                       \
    X(roleSuppliers, "Suppliers", "الموردين")                                                                      \
    X(rolePosManage, "Points Of Sell Management", "إدارة نقاط البيع")                                              \
    X(roleUserManage, "Users Management", "إدارة المستخدمين")                                                      \
    X(roleInventoryManage, "Inventory Management", "إدارة المخزون")                                                \
    X(roleSettingsManage, "Settings Management", "إدارة الإعدادات")                                                \
    X(roleCloseSession, "End Shift", "إغلاق الجلسة")                                                              \
    X(usersTitle, "Users", "المستخدمين")                                                                           \
    X(nameAZ, "Name A-Z", "الاسم من أ - ي")                                                                        \
    X(nameZA, "Name Z-A", "الاسم من ي - أ")                                                                        \
    X(totalPrefix, "Total: ", "الإجمالي: ")                                                                        \
    X(actionsLabel, "Actions", "الخيارات")                                                                         \
    X(deviceRecoveryTitle, "Device Recovery", "استرداد الجهاز")                                                    \
    X(shareRecoveryQr, "Share this QR code with your administrator to recover device data",                        \
      "شارك رمز الاستجابة السريعة هذا مع المدير لاسترداد بيانات الجهاز")                                           \
    X(recoveryCodeLabel, "Recovery Code", "رمز الاسترداد")                                                         \
    X(syncingDeviceData, "Syncing your device data, please wait...", "مزامنة بيانات جهازك، يرجى الانتظار...")    \
    X(recoveryInitializing, "Initializing...", "تهيئة...")                                                         \
    X(completedSteps, "Completed Steps", "الخطوات المكتملة")                                                       \
    X(moreStepsPrefix, "and ", "و ")                                                                               \
    X(moreStepsSuffix, " more...", " أخرى...")                                                                     \
    X(stepUsers, "Users", "المستخدمين")                                                                            \
    X(stepItems, "Products", "المنتجات")                                                                           \
    X(stepCategories, "Categories", "الفئات")                                                                      \
    X(stepUnits, "Units", "الوحدات")                                                                               \
    X(stepAccounts, "Accounts", "الحسابات")                                                                        \
    X(stepFinancialPeriods, "Syncing financial data", "مزامنة البيانات المالية")                                   \
    X(stepSessions, "End Shift", "إغلاق الجلسة")                                                                   \
    X(stepSales, "Sales", "مبيعات")                                                                                \
    X(stepPurchases, "Purchases", "مشتريات")                                                                       \
    X(stepBonds, "Bonds", "السندات")                                                                               \
    X(stepStockMovements, "Stock Movements", "تحركات المحزون")                                                     \
    X(recoveryStoppedAt, "Recovery stopped at: ", "توقف الاسترداد عند: ")                                         \
    X(recoveryRetry, "Retry", "إعادة المحاولة")                                                                    \
    X(recoveryStop, "Stop", "إيقاف")                                                                               \
    X(recoveryContinueToLogin, "Continue to sign in", "المتابعة إلى تسجيل الدخول") \
    /* The sync status page (shown in Arabic whatever the language) */                                        \
    X(syncNotYet, "Not synced yet", "لم تتم المزامنة بعد")                                                         \
    X(syncJustNow, "Now", "الآن")                                                                                  \
    X(syncAgoPrefix, "", "منذ ")                                                                                   \
    X(syncSecondsSuffix, " seconds ago", " ثانية")                                                                 \
    X(syncMinutesSuffix, " minutes ago", " دقيقة")                                                                 \
    X(syncHoursSuffix, " hours ago", " ساعة")                                                                      \
    X(syncDaysSuffix, " days ago", " يوم")                                                                         \
    X(syncLastSync, "Last sync", "آخر مزامنة")                                                                     \
    X(syncStaleNote, "Not synced for more than 5 minutes", "لم تتم المزامنة منذ أكثر من 5 دقائق")                 \
    X(syncNow, "Sync now", "مزامنة الآن")                                                                          \
    X(syncRunning, "Syncing", "جارٍ المزامنة")                                                                     \
    X(syncFailedPrefix, "Sync failed: ", "فشلت المزامنة: ")                                                        \
    X(syncWaiting, "Waiting to be sent", "بانتظار الإرسال")                                                        \
    X(syncRowsNotPosted, "Rows not posted", "صفوف لم تُرحَّل")                                                     \
    X(syncAllPosted, "Everything posted", "كل شيء مرحَّل")                                                         \
    X(syncCycle, "Periodic cycle", "الدورة الدورية")                                                               \
    X(syncCycleSeconds, " seconds", " ثانية")                                                                      \
    X(syncCycleCaption, "Every tick polls the queue", "كل تيك يستقصي الطابور")                                    \
    X(syncConnected, "Connected to the server", "متصل بالخادم")                                                    \
    X(syncDisconnected, "Not connected to the server", "غير متصل بالخادم")                                        \
    X(syncAboutTitle, "How sync works", "كيف تعمل المزامنة")                                                       \
    X(syncAboutText,                                                                                               \
      "All local changes are posted to the server automatically every 5 seconds. If \"Waiting to be sent\" keeps "  \
      "growing, check your internet connection, then press \"Sync now\" to make the application try at once.",     \
      "تُرحَّل كل التعديلات المحلية إلى الخادم تلقائيًا كل 5 ثوانٍ. إذا لاحظت أن \"بانتظار الإرسال\" يتراكم دون "    \
      "انخفاض، تحقق من اتصالك بالإنترنت ثم اضغط \"مزامنة الآن\" لإجبار التطبيق على محاولة الإرسال فورًا.")

class S {
public:
    virtual ~S() = default;

    // The active language's texts: Arabic while the view is Arabic, English otherwise
    // (also before the first view exists).
    static const S& of();
    static const S& english();
    static const S& arabic();

    virtual QString localeName() const = 0;  // "en" or "ar"
    bool isEnglish() const { return localeName() == QLatin1String("en"); }

#define KORVAL_DECLARE_TEXT(name, en, ar) virtual QString name() const = 0;
    KORVAL_POS_TEXTS(KORVAL_DECLARE_TEXT)
#undef KORVAL_DECLARE_TEXT

    // "<label> copied to clipboard" / "تم نسخ <label> إلى الحافظة"
    virtual QString copiedToClipboard(const QString& label) const = 0;
    // A login refused without checking, while repeated failures keep the user waiting.
    virtual QString tryAgainIn(int seconds) const = 0;
    // The cloud refuses this version's uploads; an empty version: the cloud named none.
    virtual QString clientTooOld(const QString& minVersion) const = 0;
};

class SEn final : public S {
public:
    QString localeName() const override { return QStringLiteral("en"); }
#define KORVAL_DEFINE_TEXT(name, en, ar) \
    QString name() const override { return QStringLiteral(en); }
    KORVAL_POS_TEXTS(KORVAL_DEFINE_TEXT)
#undef KORVAL_DEFINE_TEXT
    QString copiedToClipboard(const QString& label) const override;
    QString tryAgainIn(int seconds) const override;
    QString clientTooOld(const QString& minVersion) const override;
};

class SAr final : public S {
public:
    QString localeName() const override { return QStringLiteral("ar"); }
#define KORVAL_DEFINE_TEXT(name, en, ar) \
    QString name() const override { return QStringLiteral(ar); }
    KORVAL_POS_TEXTS(KORVAL_DEFINE_TEXT)
#undef KORVAL_DEFINE_TEXT
    QString copiedToClipboard(const QString& label) const override;
    QString tryAgainIn(int seconds) const override;
    QString clientTooOld(const QString& minVersion) const override;
};

}  // namespace korval
