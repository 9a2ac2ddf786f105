/*
 * Supplies the words of the accounts tree and its dialog, from headings and field hints to the
 * reasons an entry or a deletion is refused. The table lists the rows once, and ChartTexts turns
 * them into members beside the common ones.
 */
#pragma once
// The chart-of-accounts tree and its add and edit dialog.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).
#include "korval_pos/l10n/common_texts.h"

// No row here holds a place marker, so the texts are shown as they stand, without arg(). The two
// amount messages differ: enterValidAmount asks for a valid figure, while noMinus states that 0 is
// the lowest one accepted. A deletion has three separate refusals, for a balance, for sub-accounts
// and for postings. A row with the same words in both columns, such as accountNoHint, does not
// change with the language.
#define KORVAL_CHART_TEXTS(X) \
    X(accountsTree, "Accounts Tree", "شجرة الحسابات") \
    X(accountNoLabel, "Account No", "رقم الحساب") \
    X(noAccountsFound, "No Accounts found", "لم يتم العثور على الحسابات") \
    X(typeProfitsAndLosses, "Profits & Losses", "الأرباح والخسائر") \
    X(typeTrading, "Trading", "المتاجرة") \
    X(typeBudget, "Budget", "الميزانية") \
    X(addNewAccount, "Add New Account", "إضافة حساب جديد") \
    X(basicInfo, "Basic Info", "المعلومات الأساسية") \
    X(accountName, "Account Name", "اسم الحساب") \
    X(accountNameHint, "Enter account name", "أدخل اسم الحساب") \
    X(accountNoHint, "Auto-generated based on type", "Auto-generated based on type") \
    X(primaryAccount, "Primary Account", "الحساب الأساسي") \
    X(primaryAccountHint, "Main account in category", "الحساب الرئيسي في الفئة") \
    X(financialInfo, "Financial Information", "المعلومات المالية") \
    X(openingBalance, "Opening Balance", "الرصيد الافتتاحي") \
    X(currentBalance, "Current Balance", "الرصيد الحالي") \
    X(amountHint, "0.00", "0.00") \
    X(creditLimit, "Credit Limit", "حد الائتمان") \
    X(salary, "Salary", "الراتب") \
    X(balancingAccount, "Balancing account", "الحساب المقابل") \
    X(chooseBalancingAccount, "Choose the balancing account", "اختر الحساب المقابل") \
    X(additionalInfo, "Additional Information", "معلومات إضافية") \
    X(phoneHint, "Contact phone number", "رقم الهاتف للتواصل") \
    X(taxNoHint, "Tax identification number", "الرقم الضريبي") \
    X(idCardNo, "ID Card Number", "رقم بطاقة الهوية") \
    X(idCardNoHint, "Enter ID Card Number", "أدخل رقم بطاقة الهوية") \
    X(relatedAccounts, "Accounts", "الحسابات") \
    X(pickerTitle, "Account", "الحساب") \
    X(searchHint, "Search...", "بحث...") \
    X(accountNoRequired, "Account number is required", "رقم الحساب مطلوب") \
    X(accountNoExists, "Account number already exists", "رقم الحساب موجود بالفعل") \
    X(enterValidAmount, "Enter valid amount", "أدخل مبلغاً صالحاً") \
    X(noMinus, "Enter an amount of 0 or more", "أدخل مبلغاً لا يقل عن 0") \
    X(deleteHasBalance, "Cannot delete: the account's balance is not zero", "لا يمكن الحذف: رصيد الحساب ليس صفراً") \
    X(deleteHasChildren, "Cannot delete: the account has sub-accounts", "لا يمكن الحذف: للحساب حسابات فرعية") \
    X(deleteHasPostings, "Cannot delete: the account has postings", "لا يمكن الحذف: على الحساب قيود")


namespace korval {

// Code that holds only a CommonTexts reference can call the common rows but not these, so the
// chart's views need the ChartTexts type.
class ChartTexts : public CommonTexts {
public:
    // Takes the name of the class it stands in, as the same line in CommonTexts does.
    KORVAL_TEXT_ACCESS(ChartTexts)
    KORVAL_CHART_TEXTS(KORVAL_DECLARE_TEXT)
};

}  // namespace korval
