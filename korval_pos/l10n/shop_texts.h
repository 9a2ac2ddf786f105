/*
 * Lists the wording of the shop page and the label dialog once, as a macro table, and declares it
 * as methods of ShopTexts. The .cpp hands the same table to KORVAL_TEXT_CLASSES, so declarations
 * and texts stay in step. No row here takes an argument, which is why the class has no methods of
 * its own that fill in values.
 */
#pragma once
// The shop and invoice header page (its field labels are the device page's, SettingsTexts),
// its contact dialog, and the barcode label dialog.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).
#include "korval_pos/l10n/common_texts.h"

// noLogoSelected, noContactsAdded, showDates and millimetres hold the same English text in both
// columns, so they read alike in either language. The limits 0 and 100 in percentRange are only
// words: the number is not checked here, and a changed range means editing both columns.
#define KORVAL_SHOP_TEXTS(X) \
    X(logoCard, "logo", "الشعار") \
    X(pickImage, "Image", "الصورة") \
    X(noLogoSelected, "No logo selected", "No logo selected") \
    X(addContact, "Add Contact", "إضافة معلومات تواصل") \
    X(noContactsAdded, "No contacts added", "No contacts added") \
    X(additionalInformation, "Additional Information", "معلومات إضافية") \
    X(percentRange, "Enter a percent from 0 to 100", "أدخل نسبة من 0 إلى 100") \
    X(printBarcodeTitle, "Print Barcode", "طباعة الباركود") \
    X(selectUnit, "Select Unit", "اختر الوحدة") \
    X(printSettingsSection, "Print Settings", "إعدادات الطباعة") \
    X(previewSection, "Preview", "معاينة") \
    X(printerAddress, "Printer Address", "عنوان الطابعة") \
    X(selectSystemPrinter, "Select System Printer", "اختر طابعة النظام") \
    X(refreshPrinters, "Refresh", "تحديث") \
    X(serialLabel, "Serial", "الرقم التسلسلي") \
    X(priceLabel, "Price", "السعر") \
    X(labelQuantity, "Quantity", "كمية") \
    X(showItemName, "Show Item Name", "إظهار اسم العنصر") \
    X(showPrice, "Show Price", "إظهار السعر") \
    X(showDates, "Show Dates", "Show Dates") \
    X(productionDate, "Production Date", "تاريخ الإنتاج") \
    X(expireDate, "Expire Date", "تاريخ الانتهاء") \
    X(selectDate, "Select", "اختيار") \
    X(barcodeWidth, "Barcode Width", "عرض الباركود") \
    X(barcodeHeight, "Barcode Height", "ارتفاع الباركود") \
    X(millimetres, "mm", "mm") \
    X(selectUnitToPreview, "Select a unit to preview barcode", "اختر وحدة لمعاينة الباركود") \
    X(printLabels, "Print", "طباعة") \
    X(barcodePrinted, "Barcode printed successfully!", "تم طباعة الباركود بنجاح!") \
    X(errorPrintingBarcode, "Error printing barcode", "خطأ في طباعة الباركود")

namespace korval {

class ShopTexts : public CommonTexts {
public:
    KORVAL_TEXT_ACCESS(ShopTexts)
    KORVAL_SHOP_TEXTS(KORVAL_DECLARE_TEXT)
};

}  // namespace korval
