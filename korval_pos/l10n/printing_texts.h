#pragma once
// Printing through the external program: why a document did not reach the printer.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).

#define KORVAL_PRINTING_TEXTS(X) \
    X(printingFailed, "Printing failed", "تعذرت الطباعة") \
    /* %1: the program's own report */ \
    X(printProgramMissing, "The printing program is missing: %1", "برنامج الطباعة غير موجود: %1") \
    X(printProgramNotStarted, "The printing program could not be started: %1", "تعذر تشغيل برنامج الطباعة: %1") \
    /* %1: the printer's name; %2: the program's exit code */ \
    X(printerTimedOut, "The printer \"%1\" did not answer in time.", "لم تستجب الطابعة \"%1\" في الوقت المحدد.") \
    X(printProgramCrashed, "The printing program stopped while printing on \"%1\".", \
      "توقف برنامج الطباعة أثناء الطباعة على \"%1\".") \
    X(printerFailedWithCode, "The printer \"%1\" could not print (code %2).", "تعذرت الطباعة على \"%1\" (الرمز %2).") \
    X(printNoShop, "The shop information is missing, so the document cannot be printed.", \
      "بيانات المتجر غير موجودة، لذا لا يمكن طباعة المستند.") \
    X(printNoPrimary, "No primary printer is set. Choose one in the printer settings.", \
      "لا توجد طابعة رئيسية. اخترها من إعدادات الطابعات.") \
    /* %1: why the file could not be written */ \
    X(printDocumentNotWritten, "The document could not be written: %1", "تعذرت كتابة المستند: %1") \
    X(printNoA4Layout, "The A4 layout of this document is not available.", "تصميم A4 لهذا المستند غير متاح.")
