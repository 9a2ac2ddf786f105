/*
 * Holds the wording for managing users and what they may do, as one table used in two places. S
 * takes the rows through KORVAL_POS_TEXTS, and UsersTexts takes them together with the account
 * form's rows. A changed row therefore changes both.
 */
#pragma once
// Users, the user form and the role keys.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).
#include "korval_pos/l10n/common_texts.h"
#include "korval_pos/l10n/account_form_texts.h"

// A name here must differ from those in every other table KORVAL_POS_TEXTS lists, because S
// declares them all in one class. The lengths 3 and 4 are written into the sentences rather than
// filled in, so a changed limit means editing both languages. categoryRolesSelectedFormat takes
// two values in order: 2 and 5 give "2 of 5 selected".
#define KORVAL_USERS_TEXTS(X) \
    X(addUser, "Add User", "إضافة مستخدم") \
    X(updateUser, "Update User", "تحديث المستخدم") \
    X(usernameLabel, "Username", "اسم المستخدم") \
    X(statusColumn, "Status", "الحالة") \
    X(adminBadge, "ADMIN", "مدير") \
    X(userBadge, "USER", "مستخدم") \
    X(rolesSelectedFormat, "%1 selected", "%1 تم اختياره") \
    X(categoryRolesSelectedFormat, "%1 of %2 selected", "%1 من %2 تم اختياره") \
    X(usernameExists, "Username already exists", "اسم المستخدم موجود مسبقاً") \
    X(cannotDeleteOwnAccount, "You cannot delete your own account", "لا يمكنك حذف حسابك") \
    X(usernameTooShort, "Username must be at least 3 characters", "اسم المستخدم يجب أن يكون 3 أحرف على الأقل") \
    X(passwordTooShort, "Password must be at least 4 characters", "كلمة المرور يجب أن تكون 4 أحرف على الأقل") \
    X(passwordUnchangedHint, "Leave empty to keep the current password", "اتركه فارغًا للإبقاء على كلمة المرور الحالية") \
    X(privileges, "Privileges", "امتيازات") \
    X(roleNotGrantable, "Only roles you hold can be granted", "يمكن منح الصلاحيات التي تملكها فقط") \
    X(catSalesAndTransactions, "Sales & Transactions", "المبيعات والمعاملات") \
    X(catPurchasing, "Purchasing", "المشتريات") \
    X(catFinancial, "Financial", "مالي") \
    X(catManagement, "Management", "الإدارة") \
    X(catAdministration, "Administration", "الإدارة") \
    X(catSessionControl, "Session Control", "التحكم في الجلسات") \
    X(roleSell, "Sell", "بيع") \
    X(roleSellIntoMinus, "Sell Into Minus", "بيع بكمية ناقص") \
    X(roleSellEdit, "Edit Sell", "تعديل بيع") \
    X(roleSales, "Sales", "مبيعات") \
    X(roleBuy, "Buy", "شراء") \
    X(rolePurchases, "Purchases", "مشتريات") \
    X(roleCatchReceipt, "Receipt voucher", "سند قبض") \
    X(roleReceipt, "Bill of exchange", "سند صرف") \
    X(roleBonds, "Bonds", "السندات") \
    X(roleReports, "Reports", "التقارير") \
    X(roleCustomers, "Customers", "العملاء") \
    X(roleSuppliers, "Suppliers", "الموردين") \
    X(rolePosManage, "Points Of Sell Management", "إدارة نقاط البيع") \
    X(roleUserManage, "Users Management", "إدارة المستخدمين") \
    X(roleInventoryManage, "Inventory Management", "إدارة المخزون") \
    X(roleSettingsManage, "Settings Management", "إدارة الإعدادات") \
    X(roleCloseSession, "End Shift", "إغلاق الجلسة") \
    X(usersTitle, "Users", "المستخدمين")

// Joined here and not inside KORVAL_USERS_TEXTS, because KORVAL_POS_TEXTS already lists the
// account form's table by itself; nesting it there would declare its methods twice in S.
#define KORVAL_USERS_AREA_TEXTS(X) \
    KORVAL_USERS_TEXTS(X) \
    KORVAL_ACCOUNT_FORM_TEXTS(X)

namespace korval {

// Lets code that needs only this area's texts and the common ones do without strings.h, which
// includes every table S is built from.
class UsersTexts : public CommonTexts {
public:
    KORVAL_TEXT_ACCESS(UsersTexts)
    KORVAL_USERS_AREA_TEXTS(KORVAL_DECLARE_TEXT)
};

}  // namespace korval
