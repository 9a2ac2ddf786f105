/*
 * Groups the role keys into categories and turns role and category keys into text. The grouping
 * holds keys alone, so callers pass each key through translate or getCategoryName when they show
 * it, and again after a language change.
 */
#include "korval_pos/widgets/users/user_roles.h"

#include "korval_pos/l10n/users_texts.h"

namespace korval::roles {

const std::vector<std::pair<QString, QStringList>>& roleCategories()
{
    // Built on the first call; later calls return a reference to the same list.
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

QString translate(const QString& key) { return translate(key, UsersTexts::of()); }


QString getCategoryName(const QString& key)
{
    const UsersTexts& s = UsersTexts::of();
    // The keys are the ones spelled in roleCategories. A category added there needs a branch here
    // as well, or its raw key is returned as the name.
    if (key == QLatin1String("salesAndTransactions")) return s.catSalesAndTransactions();
    if (key == QLatin1String("purchasing")) return s.catPurchasing();
    if (key == QLatin1String("financial")) return s.catFinancial();
    if (key == QLatin1String("management")) return s.catManagement();
    if (key == QLatin1String("administration")) return s.catAdministration();
    if (key == QLatin1String("sessionControl")) return s.catSessionControl();
    return key;
}

}  // namespace korval::roles
