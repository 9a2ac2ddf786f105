#pragma once
// The form that adds a customer or a supplier under its parent account, or edits one. "Add " and
// "Update " have no Arabic form and stay English in both languages.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).

#define KORVAL_ACCOUNT_FORM_TEXTS(X) \
    X(accountFormAddPrefix, "Add ", "Add ") \
    X(accountFormUpdatePrefix, "Update ", "Update ") \
    X(accountTypeCustomer, "Customer", "عميل") \
    X(accountTypeSupplier, "Supplier", "المورد") \
    X(accountTypeOther, "Account Type", "نوع الحساب") \
    X(accountParent, "Parent Account", "الحساب الرئيسي") \
    X(accountAddressHint, "Enter complete address", "أدخل العنوان الكامل") \
    X(accountCreditLimit, "Credit Limit", "حد الائتمان") \
    X(accountNameRequired, "Name is required", "الاسم مطلوب") \
    X(accountCreditLimitRequired, "Credit limit is required", "حد الائتمان مطلوب")
