#pragma once
// The shared kit: list views, paginator, fields, the delete dialog and the document
// preview.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).
#include "korval_pos/l10n/common_texts.h"
#include "korval_pos/l10n/number_field_texts.h"

#define KORVAL_KIT_TEXTS(X) \
    X(previous, "Previous", "السابق") \
    X(next, "Next", "التالي") \
    X(searchHint, "Search...", "بحث...") \
    X(dateRange, "Date Range", "نطاق التاريخ") \
    X(dateFrom, "From", "من") \
    X(dateTo, "To", "إلى") \
    /* %1, %2: the first and last day that can be picked */ \
    X(dateTypedRefusedFormat, "Type a whole date from %1 to %2", "اكتب تاريخًا كاملًا من %1 إلى %2") \
    X(newestFirst, "Newest First", "الأحدث أولاً") \
    X(oldestFirst, "Oldest First", "الأقدم أولاً") \
    /* %1: the quoted name of what is deleted */ \
    X(deleteConfirmationTitle, "Delete Confirmation", "تأكيد الحذف") \
    X(deleteQuestionFormat, "Are you sure you want to permanently delete %1?", "هل أنت متأكد من حذف %1 نهائيًا؟") \
    X(deleteCannotBeUndone, "This action cannot be undone", "لا يمكن التراجع عن هذا الإجراء") \
    X(deletedTitle, "Successfully Deleted", "تم الحذف بنجاح") \
    X(deletedFormat, "%1 has been permanently deleted", "تم حذف %1 نهائيًا") \
    X(deleteFailedTitle, "Deletion Failed", "فشل الحذف") \
    X(deleteFailedFormat, "Unable to delete %1. Please try again.", "تعذّر حذف %1. يرجى المحاولة مرة أخرى.") \
    /* the reason follows on its own line: trying again cannot help */ \
    X(deleteRefusedFormat, "Unable to delete %1.", "تعذّر حذف %1.") \
    X(pdfPreview, "PDF Preview", "معاينة PDF") \
    X(doubleTapToZoom, "Double tap to zoom", "انقر مرتين للتكبير") \
    X(deleting, "Deleting...", "جارٍ الحذف...") \
    X(deleteAlertTitle, "Delete Alert", "تنبيه حذف") \
    X(currencySign, "SDG", "ج.س") \
    X(fileTitle, "File", "ملف") \
    X(totalPrefix, "Total: ", "الإجمالي: ") \
    X(actionsLabel, "Actions", "الخيارات") \
    X(listLoadFailed, "Error loading data", "خطأ في تحميل البيانات") \
    /* %1: what the list holds ("Units") */ \
    X(listEmptyFormat, "No %1 found", "لم يتم العثور على %1") \
    X(listEmptyHintFormat, "Start by adding your first %1", "ابدأ بإضافة أول %1 لك") \
    X(nameAZ, "Name A-Z", "الاسم من أ - ي") \
    X(nameZA, "Name Z-A", "الاسم من ي - أ")

#define KORVAL_KIT_AREA_TEXTS(X) \
    KORVAL_KIT_TEXTS(X) \
    KORVAL_NUMBER_FIELD_TEXTS(X)

namespace korval {

class KitTexts : public CommonTexts {
public:
    KORVAL_TEXT_ACCESS(KitTexts)
    KORVAL_KIT_AREA_TEXTS(KORVAL_DECLARE_TEXT)
};

}  // namespace korval
