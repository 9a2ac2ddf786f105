#pragma once
// The shared kit: list views, paginator, fields, the delete dialog and the document
// preview.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).

#define KORVAL_KIT_TEXTS(X) \
    X(previous, "Previous", "السابق") \
    X(next, "Next", "التالي") \
    X(searchHint, "Search...", "بحث...") \
    X(dateRange, "Date Range", "نطاق التاريخ") \
    X(dateFrom, "From", "من") \
    X(dateTo, "To", "إلى") \
    X(newestFirst, "Newest First", "الأحدث أولاً") \
    X(oldestFirst, "Oldest First", "الأقدم أولاً") \
    /* the delete dialog and the document preview speak English in both languages */ \
    /* %1: the quoted name of what is deleted */ \
    X(deleteConfirmationTitle, "Delete Confirmation", "Delete Confirmation") \
    X(deleteQuestionFormat, "Are you sure you want to permanently delete %1?", \
      "Are you sure you want to permanently delete %1?") \
    X(deletedTitle, "Successfully Deleted", "Successfully Deleted") \
    X(deletedFormat, "%1 has been permanently deleted", "%1 has been permanently deleted") \
    X(deleteFailedTitle, "Deletion Failed", "Deletion Failed") \
    X(deleteFailedFormat, "Unable to delete %1. Please try again.", "Unable to delete %1. Please try again.") \
    X(pdfPreview, "PDF Preview", "PDF Preview") \
    X(doubleTapToZoom, "Double tap to zoom", "Double tap to zoom") \
    X(deleting, "Deleting...", "جارٍ الحذف...") \
    X(deleteAlertTitle, "Delete Alert", "تنبيه حذف") \
    X(currencySign, "SDG", "ج.س") \
    X(fileTitle, "File", "ملف") \
    X(totalPrefix, "Total: ", "الإجمالي: ") \
    X(actionsLabel, "Actions", "الخيارات")
