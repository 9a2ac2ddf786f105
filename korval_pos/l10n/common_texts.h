#pragma once
// Words that every area uses.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).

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
    X(print, "Print", "طباعه") \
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
    X(inventory, "Inventory", "المخذون") \
    X(online, "Online", "متصل") \
    X(disconnected, "Disconnected", "غير متصل")
