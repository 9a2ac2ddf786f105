#pragma once
// Who may give which role and who may change or remove whom. The user store refuses by
// these rules and the user screens disable what they forbid, so both read them here.
#include "korval_pos/services/outcome.h"
#include "korval_shared/models/user.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace korval::roles {

// The 17 role keys, in the order "Select All" gives.
const QStringList& allRoles();

// A user holding all 17 keys (or more) is the administrator.
bool isAdministrator(const User& user);
// Only an administrator grants any role; any other user manager grants only roles it
// holds itself.
bool canGrant(const User& manager, const QString& roleKey);
// A user manager who is not an administrator manages only users who are not
// administrators. None when the manager may change the target; else UserNotManageable.
std::optional<Refusal> refusedManage(const User& manager, const User& target);
bool canManage(const User& manager, const User& target);
// Nobody deletes their own account (OwnAccountNotDeletable), an administrator's
// (AdministratorNotDeletable), nor an account they may not manage.
std::optional<Refusal> refusedDelete(const User& manager, const User& target);
bool canDelete(const User& manager, const User& target);
// RoleNotGrantable for the first role of `after` or `before` (the new and the stored
// roles) that is given or taken away and that the manager may not grant. Roles left as
// they are never count, so a manager keeps what another gave.
std::optional<Refusal> refusedGrant(const User& manager, const QStringList& before, const QStringList& after);

// Who may post a voucher or journal entry of a kind (its stored `type`): "bonds" keeps
// every kind; money coming in ("customer_payment", "cash_in") is also the receipt
// voucher's ("catch_receipt"), money going out ("supplier_payment", "expense",
// "cash_out") the payment voucher's ("receipt"). "bonds" first: it is the role named
// when none is held.
const QStringList& voucherRoles(const QString& type);

}  // namespace korval::roles
