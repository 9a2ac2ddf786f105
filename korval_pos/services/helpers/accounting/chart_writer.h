#pragma once
// The chart-of-accounts tree's writes. Whoever keeps the vouchers ("bonds") keeps the
// whole chart from the tree, customers and suppliers included; the lists of customers
// and suppliers write through AccountHelper by their own roles.
#include "korval_pos/services/outcome.h"
#include "korval_shared/models/account.h"
#include "korval_shared/models/user.h"

#include <optional>

namespace korval {

class AccountHelper;
class DocumentCounters;
class JournalEntryHelper;

class ChartWriter {
public:
    ChartWriter(AccountHelper& accounts, JournalEntryHelper& journal, DocumentCounters& counters);

    // A new account under its parent (`parentNo`, which must be stored), numbered as
    // given. Its `balance` is the opening balance: a positive amount stands on the
    // account's own side ("debtor" debit, else credit), a negative one on the other.
    // The account is stored with balance 0 and, when the amount is not 0, a journal
    // entry of type "opening" posts it against the balancing account: the new account
    // and the balancing one each rise or fall with the parents above them. All in one
    // transaction. Refused, nothing stored: MissingRole ("bonds"); RecordMissing when the
    // parent is not stored; AccountHasPostings when the parent is a leaf with postings;
    // AccountNumberTaken; AccountMissing when a balance has no
    // stored balancing account or it is a main account; the value rules' reasons and
    // the journal's (an amount out of bounds).
    Outcome<Account> addAccount(const User& actor, const Account& account,
                                const std::optional<QString>& balancingAccountId);
    // AccountHelper::updateAccount for an acting user holding "bonds", which never
    // writes the balance. An account may not be its own parent (RecordMissing).
    Outcome<Account> updateAccount(const User& actor, const Account& account);
    // AccountHelper::deleteAccount: "bonds"; refused while the account has a balance,
    // sub-accounts, journal lines or vouchers.
    Outcome<int> deleteAccount(const User& actor, const Account& account);

    static constexpr char kOpeningType[] = "opening";

private:
    AccountHelper& m_accounts;
    JournalEntryHelper& m_journal;
    DocumentCounters& m_counters;
};

}  // namespace korval
