#pragma once
// An employee is three accounts seen together; it has no table of its own.
#include "korval_shared/models/account.h"

#include <optional>

namespace korval {

struct Employee {
    Account account{};  // child of "511"; the employee form keeps the salary in creditLimit
    std::optional<Account> advanceAccount{};       // child of "12801", relatedTo = account.id
    std::optional<Account> pettyExpenseAccount{};  // child of "518", relatedTo = account.id
};

}  // namespace korval
