#include "korval_pos/widgets/users/user_roles.h"

#include "korval_pos/l10n/strings.h"

namespace korval::roles {

const QStringList& allRoles()
{
    static const QStringList keys{
        QStringLiteral("sell"),         QStringLiteral("sellIntoMinus"),  QStringLiteral("sellEdit"),
        QStringLiteral("sales"),        QStringLiteral("buy"),            QStringLiteral("purchases"),
        QStringLiteral("catch_receipt"), QStringLiteral("receipt"),       QStringLiteral("bonds"),
        QStringLiteral("reports"),      QStringLiteral("customers"),      QStringLiteral("suppliers"),
        QStringLiteral("posManage"),    QStringLiteral("userManage"),     QStringLiteral("inventoryManage"),
        QStringLiteral("settingsManage"), QStringLiteral("closeSession")};
    return keys;
}

const std::vector<std::pair<QString, QStringList>>& roleCategories()
{
    static const std::vector<std::pair<QString, QStringList>> categories{
        {QStringLiteral("salesAndTransactions"),
         {QStringLiteral("sell"), QStringLiteral("sellIntoMinus"), QStringLiteral("sellEdit"), QStringLiteral("sales")}},
        {QStringLiteral("purchasing"), {QStringLiteral("buy"), QStringLiteral("purchases")}},
        {QStringLiteral("financial"), {QStringLiteral("catch_receipt"), QStringLiteral("receipt"), QStringLiteral("bonds")}},
        {QStringLiteral("management"), {QStringLiteral("customers"), QStringLiteral("suppliers"), QStringLiteral("reports")}},
        {QStringLiteral("administration"),
         {QStringLiteral("posManage"), QStringLiteral("userManage"), QStringLiteral("inventoryManage"),
          QStringLiteral("settingsManage")}},
        {QStringLiteral("sessionControl"), {QStringLiteral("closeSession")}},
    };
    return categories;
}

QString translate(const QString& key) { return translate(key, S::of()); }


QString getCategoryName(const QString& key)
{
    const S& s = S::of();
    if (key == QLatin1String("salesAndTransactions")) return s.catSalesAndTransactions();
    if (key == QLatin1String("purchasing")) return s.catPurchasing();
    if (key == QLatin1String("financial")) return s.catFinancial();
    if (key == QLatin1String("management")) return s.catManagement();
    if (key == QLatin1String("administration")) return s.catAdministration();
    if (key == QLatin1String("sessionControl")) return s.catSessionControl();
    return key;
}

// Every key, not a count of entries: a list with repeated keys is no administrator.
bool isAdministrator(const User& user)
{
    for (const QString& key : allRoles())
        if (!user.roles.contains(key)) return false;
    return true;
}

bool canGrant(const User& manager, const QString& roleKey)
{
    return isAdministrator(manager) || (manager.roles.contains(QStringLiteral("userManage")) && manager.roles.contains(roleKey));
}

bool canManage(const User& manager, const User& target)
{
    if (isAdministrator(manager)) return true;
    return manager.roles.contains(QStringLiteral("userManage")) && !isAdministrator(target);
}

bool canDelete(const User& manager, const User& target)
{
    const bool self = manager.id && target.id && *manager.id == *target.id;
    return !self && canManage(manager, target);
}

}  // namespace korval::roles
