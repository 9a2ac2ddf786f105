/*
 * Supplies the words that follow a catalogue import from its preview through the choice for
 * duplicates and the progress phases to the result. The fault rows say why a whole file is
 * refused, while the record rows and problemLineFormat describe single records that were left out.
 * ExchangeTexts offers them all as members beside the common rows.
 */
#pragma once
// The catalogue file's import preview, its progress, its result and why a file is refused.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).
#include "korval_pos/l10n/common_texts.h"

// The file limit is plain text in faultFileTooLarge, 64 MiB or 67,108,864 bytes, so both columns
// must be edited if the limit changes. In problemLineFormat, give all three values to one arg()
// call: with chained calls, a record name containing "%3" would itself be filled in. The kind
// "Item" and the name "Tea" give "Item Tea: " followed by the reason. noName has the words for a
// record without a name.
#define KORVAL_EXCHANGE_TEXTS(X) \
    X(importPreviewHeading, "Import Preview", "معاينة الاستيراد") \
    X(exportedFrom, "Exported from", "مصدر من") \
    X(exportedOn, "Exported on", "تاريخ التصدير") \
    X(dataToImport, "Data to Import", "Data to Import") \
    X(exchangeCategories, "Categories", "التصنيفات") \
    X(exchangeItems, "Items", "المنتجات") \
    X(exchangeItemUnits, "Item Units", "وحدات المنتجات") \
    X(exchangeUnits, "Units", "الوحدات") \
    X(conflictResolution, "Conflict Resolution", "حل التعارضات") \
    X(skipDuplicates, "Skip Duplicates", "تخطي المكررات") \
    X(skipDuplicatesNote, "Keep existing data, skip importing duplicates", "Keep existing data, skip importing duplicates") \
    X(replaceExisting, "Replace Existing", "استبدال الموجود") \
    X(replaceExistingNote, "Replace existing data with imported data", "Replace existing data with imported data") \
    X(keepBoth, "Keep Both", "الاحتفاظ بالكل") \
    X(keepBothNote, "Import all data, keeping both old and new", "Import all data, keeping both old and new") \
    X(startImport, "Start Import", "بدء الاستيراد") \
    X(importingNow, "Importing...", "جاري الاستيراد...") \
    X(phaseReading, "Reading file...", "Reading file...") \
    X(phaseValidating, "Validating data...", "Validating data...") \
    X(phaseImporting, "Importing records...", "Importing records...") \
    X(importSuccessful, "Import Successful", "تم الاستيراد بنجاح") \
    X(importFailed, "Import Failed", "فشل الاستيراد") \
    X(duplicatesSkipped, "Duplicates Skipped", "المكررات المتخطاة") \
    X(rowsReplaced, "Replaced", "المستبدلة") \
    X(importErrors, "Errors", "الأخطاء") \
    X(importUnknownError, "Unknown error", "Unknown error") \
    X(importDone, "Done", "تم") \
    X(importClose, "Close", "إغلاق") \
    X(faultFileMissing, "File does not exist", "الملف غير موجود") \
    X(faultFileTooLarge, "File too large (limit 64 MiB)", "الملف كبير جدًا (الحد 64 MiB)") \
    /* %1: the file system's text */ \
    X(faultFileUnreadable, "The file could not be read: %1", "تعذرت قراءة الملف: %1") \
    /* %1: the path */ \
    X(faultNotUtf8, "Failed to decode data using encoding 'utf-8', path '%1'", "تعذر فك ترميز البيانات بترميز 'utf-8'، المسار '%1'") \
    X(faultNotJson, "Invalid file format: not a valid JSON file", "صيغة ملف غير صالحة: ليس ملف JSON صالحًا") \
    X(faultMissingChecksum, "Invalid file: missing checksum", "ملف غير صالح: المجموع الاختباري مفقود") \
    X(faultChecksumMismatch, "File corrupted: checksum mismatch", "الملف تالف: المجموع الاختباري غير مطابق") \
    X(faultInvalidStructure, "Invalid file structure", "بنية الملف غير صالحة") \
    X(faultNoFile, "No import file specified", "لم يُحدَّد ملف للاستيراد") \
    /* %1: the database's text */ \
    X(faultWriteFailed, "The import could not be saved: %1", "تعذر حفظ الاستيراد: %1") \
    X(recordUnit, "Unit", "وحدة") \
    X(recordCategory, "Category", "تصنيف") \
    X(recordItem, "Item", "صنف") \
    X(recordSaleUnit, "Sale unit", "وحدة بيع") \
    /* %1 the record's kind, %2 its name, %3 why it was left out */ \
    X(problemLineFormat, "%1 %2: %3", "%1 %2: %3") \
    X(noName, "(no name)", "(بلا اسم)") \
    X(saveErrors, "Save errors as text", "حفظ الأخطاء كنص") \
    X(errorsSavedFormat, "Errors saved to %1", "تم حفظ الأخطاء في %1") \
    X(errorsNotSaved, "The errors could not be saved", "تعذر حفظ الأخطاء")

namespace korval {

// importUnknownError does not replace the inherited unknownError: the first reads "Unknown error"
// in both languages, the second has Arabic words. Choosing one or the other therefore changes what
// an Arabic screen shows.
class ExchangeTexts : public CommonTexts {
public:
    // Rows with a place marker have no wrapper method in this class, so the calling code fills
    // them itself: errorsSavedFormat() takes where the errors were saved, and
    // faultFileUnreadable() takes the file system's text.
    KORVAL_TEXT_ACCESS(ExchangeTexts)
    KORVAL_EXCHANGE_TEXTS(KORVAL_DECLARE_TEXT)
};

}  // namespace korval
