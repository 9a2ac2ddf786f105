#include "korval_pos/l10n/role_names.h"

#include "korval_pos/l10n/strings.h"

#include <utility>
#include <vector>

namespace korval::roles {

QString translate(const QString& key, const S& s)
{
    static const std::vector<std::pair<QString, QString (S::*)() const>> names{
        {QStringLiteral("sell"), &S::roleSell},
        {QStringLiteral("sellIntoMinus"), &S::roleSellIntoMinus},
        {QStringLiteral("sellEdit"), &S::roleSellEdit},
        {QStringLiteral("sales"), &S::roleSales},
        {QStringLiteral("buy"), &S::roleBuy},
        {QStringLiteral("purchases"), &S::rolePurchases},
        {QStringLiteral("catch_receipt"), &S::roleCatchReceipt},
        {QStringLiteral("receipt"), &S::roleReceipt},
        {QStringLiteral("bonds"), &S::roleBonds},
        {QStringLiteral("reports"), &S::roleReports},
        {QStringLiteral("customers"), &S::roleCustomers},
        {QStringLiteral("suppliers"), &S::roleSuppliers},
        {QStringLiteral("posManage"), &S::rolePosManage},
        {QStringLiteral("userManage"), &S::roleUserManage},
        {QStringLiteral("inventoryManage"), &S::roleInventoryManage},
        {QStringLiteral("settingsManage"), &S::roleSettingsManage},
        {QStringLiteral("closeSession"), &S::roleCloseSession},
    };
    for (const auto& [k, name] : names)
        if (k == key) return (s.*name)();
    return key;
}

}  // namespace korval::roles
