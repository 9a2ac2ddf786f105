#pragma once
// The standard chart of accounts for tests: the thirteen accounts that posting rules
// find by number ("12101" cash, "12102" e-payment, "125" customers, "211" suppliers,
// "216" VAT, "421" sales, "422" sales returns, "423" cart discount, "521" purchase
// returns, "541" purchases, "511" employees, "518" petty expenses, "12801" advances)
// with the groups above them. Every account's id is "acc-" followed by its number, and
// every balance is 0.
#include "korval_shared/models/account.h"

#include <QString>

#include <vector>

namespace korval {
class DatabaseService;
}

namespace korval::test {

// Parents before children.
std::vector<Account> standardChartOfAccounts();
// "acc-" + number: the id the standard chart gives an account.
QString standardAccountId(const QString& accountNo);

// Stores the standard chart through AccountHelper::createAccount in one transaction,
// as the cloud's own data (nothing is queued for upload), so that the accounts cache
// holds it afterwards. Returns the stored accounts. Throws when a number is taken.
std::vector<Account> seedStandardChart(DatabaseService& service);

}  // namespace korval::test
