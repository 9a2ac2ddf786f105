/*
 * Supplies the words for exporting and importing the catalogue file, for confirming who imports,
 * and for restarting into an update. The rows become members of DataManagementTexts beside the
 * common ones, and fileExists() fills the one row that takes an argument.
 */
#pragma once
// The catalogue's export and import (the data management page, the export dialog, the
// import authorisation screen) and the hand-over to the updater.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).
#include "korval_pos/l10n/common_texts.h"

// The .tpos extension is written out inside three rows, exportCatalogDescription,
// importCatalogDescription and selectTposFile, so a change to it means editing both columns of
// each. Many rows of the export dialog hold English in both columns and read the same in either
// language. The line break inside a row is allowed because the backslash joins the lines; the row
// still has exactly three arguments.
#define KORVAL_DATA_MANAGEMENT_TEXTS(X) \
    X(exportCatalogTitle, "Export Product Catalog", "تصدير كتالوج المنتجات") \
    X(exportCatalogDescription, "Create a .tpos file containing your product catalog", \
      "إنشاء ملف .tpos يحتوي على كتالوج المنتجات الخاص بك") \
    X(exportData, "Export Data", "تصدير البيانات") \
    X(importCatalogTitle, "Import Product Catalog", "استيراد كتالوج المنتجات") \
    X(importCatalogDescription, "Import product catalog from a .tpos file (requires authentication)", \
      "استيراد كتالوج المنتجات من ملف .tpos (يتطلب مصادقة)") \
    X(importData, "Import Data", "استيراد البيانات") \
    X(selectTposFile, "Select .tpos file to import", "اختر ملف .tpos للاستيراد") \
    X(exportSubtitle, "Export categories, items, and units", "Export categories, items, and units") \
    X(exportPreview, "Export Preview", "Export Preview") \
    X(catalogueCategories, "Categories", "التصنيفات") \
    X(catalogueItems, "Items", "المنتجات") \
    X(catalogueItemUnits, "Item Units", "وحدات المنتجات") \
    X(catalogueUnits, "Units", "الوحدات") \
    X(fileName, "File Name", "File Name") \
    X(exportLocation, "Export Location", "Export Location") \
    X(documentsClickToChange, "Documents (click to change)", "Documents (click to change)") \
    X(exportButton, "Export", "Export") \
    X(openFolder, "Open Folder", "Open Folder") \
    X(enterFileName, "Please enter a file name", "Please enter a file name") \
    X(selectExportLocation, "Select Export Location", "Select Export Location") \
    X(exportSuccessful, "Export Successful", "تم التصدير بنجاح") \
    /* %1: the file's name as typed, with its extension */ \
    X(fileExistsFormat, "A file named %1 already exists. Replace it?", "يوجد ملف باسم %1. هل تريد استبداله؟") \
    X(replaceFile, "Replace", "استبدال") \
    X(importFileTitle, "Import File", "ملف الاستيراد") \
    X(authenticateToImport, "Authenticate to Import", "المصادقة للاستيراد") \
    X(exportedFrom, "Exported from", "مصدر من") \
    X(exportedOn, "Exported on", "تاريخ التصدير") \
    X(pleaseSelectUser, "Please select a user", "الرجاء اختيار مستخدم") \
    X(passwordRequired, "Password is required", "كلمة المرور مطلوبة") \
    X(importIncorrectPassword, "Incorrect password", "كلمة مرور غير صحيحة") \
    X(authenticate, "Authenticate", "مصادقة") \
    X(onlyAdministratorsImport, "Only administrators can import data", "المسؤولون فقط يمكنهم استيراد البيانات") \
    X(updaterNotStarted, "The updater could not be started", "تعذر تشغيل برنامج التحديث") \
    X(restartToUpdate, "Restart", "إعادة التشغيل")

namespace korval {

// fileExists("menu.tpos") gives "A file named menu.tpos already exists. Replace it?" in English.
// The name goes in with a single arg() call, so a name that itself contains "%1" is shown
// unchanged.
class DataManagementTexts : public CommonTexts {
public:
    // exportedFrom and exportedOn are also rows of ExchangeTexts. The two classes are separate, so
    // the names do not clash, but a new wording has to be entered in both tables.
    KORVAL_TEXT_ACCESS(DataManagementTexts)
    KORVAL_DATA_MANAGEMENT_TEXTS(KORVAL_DECLARE_TEXT)

    QString fileExists(const QString& name) const { return fileExistsFormat().arg(name); }
};

}  // namespace korval
