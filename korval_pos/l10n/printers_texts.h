/*
 * Holds the wording for listing, adding, testing and deleting printers and for choosing their
 * categories, and exposes each row as a method of one class. The row table is expanded here to
 * declare the methods and is handed to the class macro in the source file, so a text is added or
 * changed in one place. Rows whose names end in Format carry a %1 that must be filled before they
 * are shown.
 */
#pragma once
// The printers page, the printer form and its kitchen categories dialog.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).
#include "korval_pos/l10n/common_texts.h"

// deletePrinterQuestionFormat has no quotation marks of its own because its value brings them;
// adding them to the row would double them. setAsPrimaryFormat takes the bare name, so "Kitchen"
// gives "Kitchen set as primary printer". The two count rows differ in what they name: for 3,
// categoriesSelectedFormat reads "3 categories selected" and selectedCountFormat just "3
// selected". Rows are split by commas outside the quotes only, so a text may contain commas
// freely.
#define KORVAL_PRINTERS_TEXTS(X) \
    X(printersTitle, "Printer Settings", "إعدادات الطابعة") \
    X(printersSubtitle, "Manage your POS printers", "إدارة طابعات نقاط البيع") \
    X(loadingPrinters, "Loading printers...", "تحميل الطابعات...") \
    X(noPrinters, "No printers configured", "لا توجد طابعات مهيأة") \
    X(addFirstPrinter, "Add your first printer to get started", "أضف طابعتك الأولى للبدء") \
    X(primaryBadge, "PRIMARY", "رئيسي") \
    X(paperTypeLabel, "Type", "نوع") \
    X(setPrimary, "Set Primary", "تعيين كأساسي") \
    X(testPrint, "Test Print", "طباعة تجريبية") \
    X(deletePrinterTitle, "Delete Printer", "حذف الطابعة") \
    /* %1: the printer's name between double quotation marks */ \
    X(deletePrinterQuestionFormat, "Are you sure you want to delete %1?", "هل أنت متأكد من أنك تريد حذف %1؟") \
    X(primaryDeleteWarning, "Documents will not print until another printer is primary", \
      "لن تُطبع المستندات حتى تُعيَّن طابعة رئيسية أخرى") \
    X(printerDeleted, "Printer deleted successfully", "تم حذف الطابعة بنجاح") \
    X(errorDeletingPrinter, "Error deleting printer", "خطأ في حذف الطابعة") \
    /* %1: the printer's name */ \
    X(setAsPrimaryFormat, "%1 set as primary printer", "%1 تم تعيين كطابعة رئيسية") \
    X(errorSettingPrimary, "Error setting primary printer", "خطأ في تعيين الطابعة الرئيسية") \
    X(testSucceeded, "Printer test successful", "نجح اختبار الطابعة") \
    X(testFailed, "Printer test failed", "فشل اختبار الطابعة") \
    X(testing, "Testing...", "جارٍ الاختبار...") \
    X(addPrinter, "Add Printer", "إضافة طابعة") \
    X(editPrinter, "Edit Printer", "تعديل الطابعة") \
    X(printerAddress, "Printer Address", "عنوان الطابعة") \
    X(test, "Test", "اختبار") \
    X(selectSystemPrinter, "Select System Printer", "اختر طابعة النظام") \
    X(refresh, "Refresh", "تحديث") \
    X(readingSystemPrinters, "Reading the system's printers...", "جارٍ قراءة طابعات النظام...") \
    X(noSystemPrinters, "No printers are installed on this system", "لا توجد طابعات مثبتة على هذا النظام") \
    X(printerType, "Printer Type", "نوع الطابعة") \
    X(receipt80, "80mm Receipt", "إيصال 80 مم") \
    X(receipt80Description, "Standard thermal receipt printer", "طابعة إيصالات حرارية قياسية") \
    X(a4Document, "A4 Document", "مستند A4") \
    X(a4Description, "Full page document printer", "طابعة صفحة كاملة") \
    X(primaryPrinter, "Primary Printer", "الطابعة الرئيسية") \
    X(primaryDescription, "Set as the default printer for this system", "تعيين كطابعة افتراضية لهذا النظام") \
    X(categories, "Categories", "الفئات") \
    X(noCategoriesSelected, "No categories selected", "لم يتم اختيار فئات") \
    /* %1: how many */ \
    X(categoriesSelectedFormat, "%1 categories selected", "%1 فئات مختارة") \
    X(select, "Select", "اختيار") \
    X(errorLoadingCategories, "Error loading categories", "خطأ في تحميل الفئات") \
    X(selectCategories, "Select Categories", "اختيار الفئات") \
    X(noCategoriesAvailable, "No categories available", "لا توجد فئات متاحة") \
    /* %1: how many */ \
    X(selectedCountFormat, "%1 selected", "%1 تم اختياره") \
    X(done, "Done", "تم")

namespace korval {

// Some row names, such as refresh, also occur in PeriodTexts; each class has its own copy, so
// changing the wording here leaves the other pages as they are.
class PrintersTexts : public CommonTexts {
public:
    KORVAL_TEXT_ACCESS(PrintersTexts)
    KORVAL_PRINTERS_TEXTS(KORVAL_DECLARE_TEXT)
};

}  // namespace korval
