#pragma once
// The scale products screen, the add scale item dialog and the scale unit field.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).
#include "korval_pos/l10n/common_texts.h"

#define KORVAL_SCALE_TEXTS(X) \
    X(scaleItem, "Scale item", "صنف موزون") \
    X(scaleDevicesButton, "Scale devices", "أجهزة الميزان") \
    X(exportPdf, "Export PDF", "تصدير PDF") \
    X(exportTms, "Export TMS", "تصدير TMS") \
    X(exportTxp, "Export TXP", "تصدير TXP") \
    X(noScaleItems, "No scale items yet — click Add item", "لا توجد منتجات موزون بعد — اضغط إضافة صنف") \
    X(unitsHeader, "Units", "الوحدات") \
    X(serialNoHeader, "Serial No", "الرقم التسلسلي") \
    X(scaleUnitHeader, "Scale unit", "وحدة الميزان") \
    X(pluCodeHeader, "PLU code", "رمز PLU") \
    X(scaleBarcodeHeader, "Scale barcode", "باركود الميزان") \
    X(priceHeader, "Price", "السعر") \
    X(invalidPluCode, "Invalid PLU code", "رمز PLU غير صالح") \
    X(duplicatePluCode, "Duplicate PLU code", "رمز PLU مكرر") \
    X(savePluCode, "Save PLU code", "حفظ رمز PLU") \
    /* the screen's own floating messages are Arabic in both languages */ \
    X(pluCodeSaved, "تم حفظ رمز PLU", "تم حفظ رمز PLU") \
    X(nothingToPrint, "لا توجد منتجات موزون لطباعتها.", "لا توجد منتجات موزون لطباعتها.") \
    X(pdfWrittenPrefix, "تم إنشاء ملف PDF: ", "تم إنشاء ملف PDF: ") \
    X(pdfFailedPrefix, "فشل إنشاء PDF: ", "فشل إنشاء PDF: ") \
    X(nothingToExport, "لا توجد منتجات موزون مهيأة.", "لا توجد منتجات موزون مهيأة.") \
    X(exportedToPrefix, "تم التصدير إلى ", "تم التصدير إلى ") \
    X(exportFailedPrefix, "فشل التصدير: ", "فشل التصدير: ") \
    X(chooseExportFolder, "اختر مجلد التصدير", "اختر مجلد التصدير") \
    /* %1: how many scale units the export left out for a code that breaks the rules */ \
    X(leftOutFormat, " (%1 وحدة بدون رمز PLU صالح لم تُصدَّر)", " (%1 وحدة بدون رمز PLU صالح لم تُصدَّر)") \
    X(chooseUnits, "Choose units", "اختر الوحدات") \
    X(noUnitsFound, "No items found", "لم يتم العثور على عناصر")

namespace korval {

class ScaleTexts : public CommonTexts {
public:
    KORVAL_TEXT_ACCESS(ScaleTexts)
    KORVAL_SCALE_TEXTS(KORVAL_DECLARE_TEXT)
};

}  // namespace korval
