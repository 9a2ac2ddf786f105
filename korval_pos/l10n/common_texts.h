#pragma once
// Words that every area uses.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).
#include "korval_shared/l10n/text_table.h"

#include <QString>

#define KORVAL_COMMON_TEXTS(X) \
    X(user, "User", "المستخدم") \
    X(password, "Password", "كلمة المرور") \
    X(fieldRequired, "Field is required", "الحقل مطلوب") \
    X(phone, "Phone", "هاتف") \
    X(yes, "Yes", "نعم") \
    X(no, "No", "لا") \
    X(ok, "OK", "موافق") \
    X(cancel, "Cancel", "إلغاء") \
    X(continueLabel, "Continue", "متابعة") \
    X(add, "Add", "إضافة") \
    X(save, "Save", "حفظ") \
    X(print, "Print", "طباعة") \
    X(copy, "Copy", "نسخ") \
    X(edit, "Edit", "تعديل") \
    X(deleteLabel, "Delete", "حذف") \
    X(update, "Update", "تحديث") \
    X(unknownError, "Unknown error", "خطأ غير معروف") \
    X(errorPrefix, "Error: ", "Error: ") \
    X(savedSuccessfully, "Saved successfully", "تم الحفظ بنجاح") \
    X(saving, "Saving...", "جارِ الحفظ...") \
    X(errorSavingData, "Error saving data", "خطأ في حفظ البيانات") \
    X(nameLabel, "Name", "الإسم") \
    X(address, "Address", "العنوان") \
    X(tax, "Tax", "الضريبة") \
    X(taxNo, "Tax No", "رقم الضريبة") \
    X(note, "Note", "ملحوظة") \
    X(selectAll, "Select All", "تحديد الكل") \
    X(deselectAll, "Deselect All", "إلغاء تحديد الكل") \
    X(sales, "Sales", "مبيعات") \
    X(reports, "Reports", "التقارير") \
    X(inventory, "Inventory", "المخزون") \
    X(online, "Online", "متصل") \
    X(disconnected, "Disconnected", "غير متصل")

namespace korval {

// What every area's texts share: the common rows and the language they speak. Each area
// derives its own class (l10n/<area>_texts.h), so a file includes only the texts it shows.
class CommonTexts {
public:
    virtual ~CommonTexts() = default;

    KORVAL_TEXT_ACCESS(CommonTexts)

    virtual QString localeName() const = 0;  // "en" or "ar"
    bool isEnglish() const { return localeName() == QLatin1String("en"); }

    KORVAL_COMMON_TEXTS(KORVAL_DECLARE_TEXT)

    // Counts and page numbers as this language writes them: Arabic-Indic in Arabic.
    QString countDigits(long long n) const;
};

}  // namespace korval
