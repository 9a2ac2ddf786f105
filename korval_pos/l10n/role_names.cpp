/*
 * Turns a stored role key into its wording by looking it up in a fixed table of UsersTexts member
 * functions. The table holds no wording itself, so the language follows the texts object passed
 * in.
 */
#include "korval_pos/l10n/role_names.h"

#include "korval_pos/l10n/users_texts.h"

#include <utility>
#include <vector>

namespace korval::roles {

QString translate(const QString& key, const UsersTexts& s)
{
    // Built once, on the first call, and shared by later ones; this works for both languages
    // because it stores member pointers, not strings.
    static const std::vector<std::pair<QString, QString (UsersTexts::*)() const>> names{
        {QStringLiteral("sell"), &UsersTexts::roleSell},
        {QStringLiteral("sellIntoMinus"), &UsersTexts::roleSellIntoMinus},
        {QStringLiteral("sellEdit"), &UsersTexts::roleSellEdit},
        {QStringLiteral("sales"), &UsersTexts::roleSales},
        {QStringLiteral("buy"), &UsersTexts::roleBuy},
        {QStringLiteral("purchases"), &UsersTexts::rolePurchases},
        {QStringLiteral("catch_receipt"), &UsersTexts::roleCatchReceipt},
        {QStringLiteral("receipt"), &UsersTexts::roleReceipt},
        {QStringLiteral("bonds"), &UsersTexts::roleBonds},
        {QStringLiteral("reports"), &UsersTexts::roleReports},
        {QStringLiteral("customers"), &UsersTexts::roleCustomers},
        {QStringLiteral("suppliers"), &UsersTexts::roleSuppliers},
        {QStringLiteral("posManage"), &UsersTexts::rolePosManage},
        {QStringLiteral("userManage"), &UsersTexts::roleUserManage},
        {QStringLiteral("inventoryManage"), &UsersTexts::roleInventoryManage},
        {QStringLiteral("settingsManage"), &UsersTexts::roleSettingsManage},
        {QStringLiteral("closeSession"), &UsersTexts::roleCloseSession},
    };
    // The match is exact and case-sensitive: "sell" calls s.roleSell(), while "Sell" matches no
    // entry and falls through to the return below.
    for (const auto& [k, name] : names)
        if (k == key) return (s.*name)();
    return key;
}

}  // namespace korval::roles
