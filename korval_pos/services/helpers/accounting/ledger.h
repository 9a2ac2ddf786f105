#pragma once
// The account balances and the cached chart they are posted on. Every posting moves an
// account and each account above it in the chart, each by its own side ("debtor"
// accounts grow with debits, all others with credits), so that a group's balance holds
// its sub-accounts' postings. Screens and posting rules read the accounts from the
// cache, never from the table; the cache follows each write once it has committed.
#include "korval_pos/services/helpers/data_access_helper.h"
#include "korval_shared/models/account.h"

#include <QHash>

#include <functional>
#include <optional>
#include <vector>

namespace korval {

class Ledger : public DataAccessHelper {
public:
    Ledger(SqliteDatabase& database, DatabaseListener* listener);

    // Every account, in the table's order. Account writes edit it after they commit;
    // tests may change it directly.
    std::vector<Account>& accounts() { return m_accounts; }
    const std::vector<Account>& accounts() const { return m_accounts; }
    // The first cached account with this id or number (archived ones count).
    std::optional<Account> accountById(const QString& id) const;
    std::optional<Account> accountByNo(const QString& accountNo) const;
    // Every row of "accounts" into the cache.
    void reloadAccounts();
    // After the current transaction commits (at once without one): the cached account
    // with this id becomes `account` (an uncached one is not added), or leaves.
    void replaceAfterCommit(const Account& account);
    // The same, adding an account the cache does not hold at its end: a new account
    // joins without the whole chart being read again.
    void addAfterCommit(const Account& account);
    void dropAfterCommit(const QString& accountId);

    // One amount on one account: a debit or a credit.
    struct Posting {
        QString accountId;
        double amount = 0;
        bool debit = true;
    };

private:
    // Balances move only with a document or entry that posts them: its owner alone writes.
    friend class AccountHelper;
    friend class BondHelper;
    friend class JournalEntryHelper;
    friend struct LedgerRawWrites;  // tests that need a stored balance

    // Debit (balanceTo) or credit (balanceFrom) of an account and every account above it.
    void balanceTo(const QString& accountId, double amount);
    void balanceFrom(const QString& accountId, double amount);
    // Several postings as one: each account they reach, up the chart, is written once
    // (stamped "syncStatus" 0 and "lastModified" now) with the sum of what reaches it
    // and announced as updated, in the order first reached. One transaction (a
    // savepoint in a caller's): a failure changes no balance. After the commit each
    // cached account written takes its stored balance and stamp. An account the cache
    // does not hold yet is read from the table; one missing there too changes nothing;
    // a chart whose parents loop stops at the repeat.
    void post(const std::vector<Posting>& postings);
    // The same inside the caller's transaction, without a savepoint of its own: for a
    // document that is rolled back whole when any of its writes fails.
    void postInTxn(const std::vector<Posting>& postings, SqliteDatabase::Transaction& transaction);

    const Account* cached(const QString& id) const;
    // After the commit, `change` on the cached account `id`, if the cache holds it.
    void changeAfterCommit(const QString& id, std::function<void(Account&)> change);
    const Account* cachedByNo(const QString& accountNo) const;
    // What the postings bring to each account they reach, up the chart, in the order
    // first reached; and its writing.
    struct Reach {
        std::vector<QString> order;
        QHash<QString, double> change;
    };
    Reach reach(const std::vector<Posting>& postings) const;
    void write(const Reach& reached);

    std::vector<Account> m_accounts;
};

}  // namespace korval
