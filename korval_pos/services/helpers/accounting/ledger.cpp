/*
 * Adds amounts to account balances in the "accounts" table and keeps an in-memory copy of those
 * accounts in step. A posting passes through reach, which only reads and sums the change for each
 * account up the chart, and then write, which updates the rows and queues the matching cache
 * edits. Those edits run after the commit, so until then the cache shows the old balances. The
 * cache starts empty and reloadAccounts fills it whole.
 */
#include "korval_pos/services/helpers/accounting/ledger.h"

#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/value_readers.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <deque>

namespace korval {

Ledger::Ledger(SqliteDatabase& database, DatabaseListener* listener) : DataAccessHelper(database, listener) {}

// The pointer leads into m_accounts, so a reload, an added account or a dropped one can leave it
// dangling. The public lookups return copies, which outlive such changes.
const Account* Ledger::cached(const QString& id) const
{
    for (const Account& a : m_accounts)
        if (a.id && *a.id == id) return &a;
    return nullptr;
}

const Account* Ledger::cachedByNo(const QString& accountNo) const
{
    for (const Account& a : m_accounts)
        if (a.accountNo == accountNo) return &a;
    return nullptr;
}

std::optional<Account> Ledger::accountById(const QString& id) const
{
    if (const Account* a = cached(id)) return *a;
    return std::nullopt;
}

std::optional<Account> Ledger::accountByNo(const QString& accountNo) const
{
    if (const Account* a = cachedByNo(accountNo)) return *a;
    return std::nullopt;
}

void Ledger::reloadAccounts()
{
    m_accounts = toRecords<Account>(database().query(QStringLiteral("SELECT * FROM accounts")));
}

void Ledger::replaceAfterCommit(const Account& account)
{
    changeAfterCommit(idText(account.id), [account](Account& cachedAccount) { cachedAccount = account; });
}

void Ledger::changeAfterCommit(const QString& id, std::function<void(Account&)> change)
{
    // The callback holds `this`, so the ledger must still exist at the commit. It searches by id
    // only then, because the list may have been reloaded or moved since.
    database().afterCommit([this, id, change = std::move(change)] {
        for (Account& cachedAccount : m_accounts) {
            if (cachedAccount.id == id) {
                change(cachedAccount);
                break;
            }
        }
    });
}

void Ledger::addAfterCommit(const Account& account)
{
    database().afterCommit([this, account] {
        // An account that is already cached by the time of the commit is overwritten in place, so
        // it does not appear twice.
        for (Account& cachedAccount : m_accounts) {
            if (cachedAccount.id == account.id) {
                cachedAccount = account;
                return;
            }
        }
        m_accounts.push_back(account);
    });
}

void Ledger::dropAfterCommit(const QString& accountId)
{
    database().afterCommit(
        [this, accountId] { std::erase_if(m_accounts, [&](const Account& a) { return a.id && *a.id == accountId; }); });
}

void Ledger::balanceTo(const QString& accountId, double amount) { post({{accountId, amount, true}}); }
void Ledger::balanceFrom(const QString& accountId, double amount) { post({{accountId, amount, false}}); }

void Ledger::post(const std::vector<Posting>& postings)
{
    const Reach reached = reach(postings);
    // With no account reached there is nothing to write, so no transaction is opened.
    if (reached.order.empty()) return;
    SqliteDatabase::Transaction tx(database());
    write(reached);
    tx.commit();
}

void Ledger::postInTxn(const std::vector<Posting>& postings, SqliteDatabase::Transaction& transaction)
{
    (void)transaction;  // the caller's scope; the statements run on it
    write(reach(postings));
}

Ledger::Reach Ledger::reach(const std::vector<Posting>& postings) const
{
    Reach out;
    // An account written earlier in the caller's transaction (a new account with its
    // opening entry) is not cached before the commit: the table has it.
    std::deque<Account> uncached;
    const auto byId = [&](const QString& id) -> const Account* {
        if (const Account* a = cached(id)) return a;
        // Adding to a deque leaves references to its earlier elements valid, so `level` and the
        // `id` bound to it survive; a vector could move them.
        const auto row = selectById(QStringLiteral("accounts"), id);
        return row ? &uncached.emplace_back(Account::fromMap(*row)) : nullptr;
    };
    const auto byNo = [&](const QString& accountNo) -> const Account* {
        if (const Account* a = cachedByNo(accountNo)) return a;
        const auto rows = selectRows(QStringLiteral("accounts"), Filter("accountNo = ?", {jText(accountNo)}));
        return rows.empty() ? nullptr : &uncached.emplace_back(Account::fromMap(rows.front()));
    };
    for (const Posting& posting : postings) {
        // The set is new for each posting, so two postings under the same parent both count there.
        QSet<QString> visited;  // a chart whose parents loop back stops at the repeat
        const Account* level = byId(posting.accountId);
        while (level && level->id && !visited.contains(*level->id)) {
            const QString& id = *level->id;
            visited.insert(id);
            // A debit of 100 adds 100 to a "debtor" account and takes 100 from a parent of another
            // type; a credit does the reverse.
            const bool grows = (level->type == QLatin1String("debtor")) == posting.debit;
            auto it = out.change.find(id);
            // An account is listed even if its changes cancel out. Moving 100 between two
            // sub-accounts of one type leaves their parent a change of 0, and the parent is still
            // written and stamped.
            if (it == out.change.end()) {
                out.order.push_back(id);
                it = out.change.insert(id, 0.0);
            }
            *it += grows ? posting.amount : -posting.amount;
            level = level->parentNo ? byNo(*level->parentNo) : nullptr;
        }
    }
    return out;
}

void Ledger::write(const Reach& reached)
{
    SqliteDatabase& db = database();
    const DateTime stamped = DateTime::now();
    const Json stampText = jText(stamped.toIso());
    for (const QString& id : reached.order) {
        // The stored balance is the base, so that several postings in one transaction
        // add up (the cache follows only after the commit). Only the balance comes
        // back: the rest of the account is what the cache holds, and what the write
        // stamps is known here.
        const auto row = db.queryOne(QStringLiteral("UPDATE accounts SET balance = COALESCE(balance, 0) + ?, "
                                                    "syncStatus = 0, lastModified = ? WHERE id = ? RETURNING balance"),
                                     {reached.change.value(id), stampText, jText(id)});
        // An account that is cached but gone from the table returns no row, so it is neither
        // announced nor changed in the cache.
        if (!row) continue;
        // This is the balance after the update: a stored 250 with a change of -100 gives 150. The
        // callback sets that total instead of adding the change, which would count twice if the
        // cache had been reloaded after the update.
        const double balance = Read::strictReal(*row, "balance");
        announce(QStringLiteral("accounts"), id, RecordOp::Update);
        changeAfterCommit(id, [balance, stamped](Account& cachedAccount) {
            cachedAccount.balance = balance;
            cachedAccount.syncStatus = 0;
            cachedAccount.lastModified = stamped;
        });
    }
}

}  // namespace korval
