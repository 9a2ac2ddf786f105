/*
 * Gathers the wording of the settings area in macro tables and declares it as methods of one
 * class. The local rows are joined with the sync and tables rows into one area table, which is
 * expanded here for the declarations and handed to KORVAL_TEXT_CLASSES in the .cpp. A new row
 * therefore needs no second entry elsewhere. Beyond the plain rows, one method builds the message
 * about a client that is too old and chooses what to show when no minimum version is known.
 */
#pragma once
// The settings frame, device information, quick amounts, screen layouts and points of
// sale.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).
#include "korval_pos/l10n/common_texts.h"
#include "korval_pos/l10n/sync_texts.h"
#include "korval_pos/l10n/tables_texts.h"

// The space that ends copiedToClipboardPrefix is part of the text: the copied value is meant to
// follow it directly, and without the space it would touch the colon. The bound in enterAmount is
// only wording, so a different lower limit means editing both columns.
#define KORVAL_SETTINGS_TEXTS(X) \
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
    X(costAccounting, "Cost Accounting", "محاسبة التكاليف") \
    X(settingsPageNotAvailable, "This page is not available yet", "هذه الصفحة غير متاحة بعد") \
    X(noDeviceInfo, "No device information available", "لا توجد معلومات عن الجهاز") \
    X(businessDetails, "Business Details", "تفاصيل النشاط التجاري") \
    X(systemConfiguration, "System Configuration", "إعدادات النظام") \
    X(contactsTitle, "Contacts", "التواصل") \
    X(syncingStatus, "Syncing Status", "حالة الربط") \
    X(englishCompanyName, "English Company Name", "إسم الشركة الإنجليزي") \
    X(shopName, "Shop Name", "اسم المتجر") \
    X(englishShopName, "English Shop Name", "إسم المتجر الإنجليزي") \
    X(englishAddress, "English Address", "العنوان الإنجليزي") \
    X(notSpecified, "Not specified", "غير محدد") \
    X(commercialRegNo, "Commercial registration number", "رقم السجل التجاري") \
    X(closeEvery, "Close Every", "إغلاق الفترة المالية") \
    X(months, "Months", "اشهر") \
    X(lastClosing, "Last Closing", "آخر فترة ماليه") \
    X(noContacts, "No contacts available", "لا توجد جهات اتصال") \
    X(copiedToClipboardPrefix, "Copied to clipboard: ", "تم النسخ إلى الحافظة: ") \
    X(addQuickAmount, "Add Quick Amount", "إضافة مبلغ سريع") \
    X(noQuickAmounts, "No quick amounts configured", "لا توجد مبالغ سريعة مهيأة") \
    X(enterAmount, "Enter an amount of 0 or more", "أدخل مبلغًا يساوي 0 أو أكثر") \
    X(chooseDisplayMode, "Choose Display Mode", "اختر وضع العرض") \
    X(sellSection, "Sell", "بيع") \
    X(buySection, "Buy", "شراء") \
    X(categorizedLayout, "Categorized Layout", "تنسيق مصنف") \
    X(categorizedLayoutDescription, "Items organized by categories", "عناصر منظمة حسب الفئات") \
    X(normalLayout, "Normal Layout", "تنسيق عادي") \
    X(normalLayoutDescription, "Simple barcode-based interface", "واجهة بسيطة تعتمد على الباركود") \
    X(activeBadge, "Active", "نشط") \
    X(pointsOfSales, "Points Of Sales", "نقاط البيع")

// Rows of the three tables become members of the same class, so a name used in one of them cannot
// be used again in another.
#define KORVAL_SETTINGS_AREA_TEXTS(X) \
    KORVAL_SETTINGS_TEXTS(X) \
    KORVAL_SYNC_TEXTS(X) \
    KORVAL_TABLES_TEXTS(X)

namespace korval {

class SettingsTexts : public CommonTexts {
public:
    KORVAL_TEXT_ACCESS(SettingsTexts)
    KORVAL_SETTINGS_AREA_TEXTS(KORVAL_DECLARE_TEXT)

    // The cloud refuses this version's uploads; an empty version: the cloud named none.
    QString clientTooOld(const QString& minVersion) const
    {
        // isEmpty is also true for a null string, so null and empty both take latestVersion() and
        // the sentence gets no gap where %1 stands. With "2.4.0" passed in, %1 becomes 2.4.0.
        // Neither clientTooOldFormat nor latestVersion is a row of KORVAL_SETTINGS_TEXTS; they
        // come with the included headers.
        return clientTooOldFormat().arg(minVersion.isEmpty() ? latestVersion() : minVersion);
    }
};

}  // namespace korval
