/*
 * Answers from role keys alone who may give a role, change a user or delete one, and which roles
 * may post a kind of voucher. Nothing here reads the database or keeps state besides constant
 * lists. The rules for changing and deleting live in refusedManage and refusedDelete; canManage
 * and canDelete only negate them, so a yes or no answer cannot drift from the refusal. Deletion
 * applies two bans of its own first and then falls back on the manage rule.
 */
#include "korval_pos/services/helpers/access/role_rules.h"

namespace korval::roles {

namespace {
const QString kUserManage = QStringLiteral("userManage");
}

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

// Every key, not a count of entries: a list with repeated keys is no administrator.
bool isAdministrator(const User& user)
{
    // Extra keys do no harm, but one missing key is enough to fail. A key added to allRoles
    // therefore turns existing administrators into ordinary users until they are given it.
    for (const QString& key : allRoles())
        if (!user.roles.contains(key)) return false;
    return true;
}

bool canGrant(const User& manager, const QString& roleKey)
{
    // A manager holding "userManage" and "sell" can give "sell" but not "buy".
    return isAdministrator(manager) || (manager.roles.contains(kUserManage) && manager.roles.contains(roleKey));
}

std::optional<Refusal> refusedManage(const User& manager, const User& target)
{
    if (isAdministrator(manager)) return std::nullopt;
    if (manager.roles.contains(kUserManage) && !isAdministrator(target)) return std::nullopt;
    return Refusal{RefusalCode::UserNotManageable, {target.name}};
}

bool canManage(const User& manager, const User& target) { return !refusedManage(manager, target); }

std::optional<Refusal> refusedDelete(const User& manager, const User& target)
{
    // Tested first, so administrators trying to delete themselves get this refusal and not the
    // next one. A user without an id cannot be compared and passes on.
    if (manager.id && target.id && *manager.id == *target.id) return Refusal{RefusalCode::OwnAccountNotDeletable};
    // This binds administrators too: such an account can be deleted only after it has lost one of
    // the keys.
    if (isAdministrator(target)) return Refusal{RefusalCode::AdministratorNotDeletable, {target.name}};
    return refusedManage(manager, target);
}

bool canDelete(const User& manager, const User& target) { return !refusedDelete(manager, target); }

std::optional<Refusal> refusedGrant(const User& manager, const QStringList& before, const QStringList& after)
{
    // Only differences are tested. From {sell, buy} to {sell, reports}, this loop tests "reports"
    // and the next one "buy"; "sell" is left alone.
    for (const QString& key : after)
        if (!before.contains(key) && !canGrant(manager, key)) return Refusal{RefusalCode::RoleNotGrantable, {key}};
    for (const QString& key : before)
        if (!after.contains(key) && !canGrant(manager, key)) return Refusal{RefusalCode::RoleNotGrantable, {key}};
    return std::nullopt;
}

const QStringList& voucherRoles(const QString& type)
{
    static const QStringList incoming{QStringLiteral("incoming"), QStringLiteral("cash_in"),
                                      QStringLiteral("customer_payment")};
    static const QStringList outgoing{QStringLiteral("outgoing"), QStringLiteral("cash_out"),
                                      QStringLiteral("supplier_payment"), QStringLiteral("expense")};
    static const QStringList keepers{QStringLiteral("bonds")};
    static const QStringList receivers{QStringLiteral("bonds"), QStringLiteral("catch_receipt")};
    static const QStringList payers{QStringLiteral("bonds"), QStringLiteral("receipt")};
    // A type in neither list falls through to "bonds" alone.
    if (incoming.contains(type)) return receivers;
    if (outgoing.contains(type)) return payers;
    return keepers;
}

}  // namespace korval::roles
