/*
 * Gives the customer, supplier and employee pages one shared set of texts, kept as a row table and
 * expanded into the members of PeopleTexts. The .cpp file hands the same table to
 * KORVAL_TEXT_CLASSES after the common rows, so a row added here needs no second entry there.
 */
#pragma once
// The customers and suppliers lists, the employees page and the employee form.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).
#include "korval_pos/l10n/common_texts.h"

// The order within a row matters: the compiler cannot tell a swapped English and Arabic text, as
// both are plain strings. notAvailable reads "N/A" in both languages.
#define KORVAL_PEOPLE_TEXTS(X) \
    X(customersTitle, "Customers", "العملاء") \
    X(suppliersTitle, "Suppliers", "الموردين") \
    X(employeesTitle, "Employees", "الموظفين") \
    X(addCustomer, "Add Customer", "إضافة عميل") \
    X(addSupplier, "Add Supplier", "إضافة مورد") \
    X(addEmployee, "Add Employee", "إضافة موظف") \
    X(updateEmployee, "Update Employee", "تحديث بيانات الموظف") \
    X(accountColumn, "Account", "الحساب") \
    X(financialColumn, "Financial", "مالي") \
    X(balance, "Balance", "الرصيد") \
    X(creditLimit, "Credit Limit", "حد الائتمان") \
    X(highestBalance, "Highest Balance", "أعلى رصيد") \
    X(idCardNumber, "ID Card Number", "رقم بطاقة الهوية") \
    X(salary, "Salary", "الراتب") \
    X(advance, "Advance", "سلفة") \
    X(advanceBalance, "Advance Balance", "رصيد السلفة") \
    X(advanceLimit, "Advance Limit", "حد السلفة") \
    X(salaryHighToLow, "Salary (High to Low)", "الراتب (من الأعلى إلى الأدنى)") \
    X(salaryLowToHigh, "Salary (Low to High)", "الراتب (من الأدنى إلى الأعلى)") \
    X(notAvailable, "N/A", "N/A") \
    X(employeeNameHint, "Enter account name", "أدخل اسم الحساب") \
    X(employeePhoneHint, "Contact phone number", "رقم الهاتف للتواصل") \
    X(enterValidAmount, "Enter valid amount", "أدخل مبلغاً صالحاً")

namespace korval {

class PeopleTexts : public CommonTexts {
public:
    KORVAL_TEXT_ACCESS(PeopleTexts)
    KORVAL_PEOPLE_TEXTS(KORVAL_DECLARE_TEXT)
};

}  // namespace korval
