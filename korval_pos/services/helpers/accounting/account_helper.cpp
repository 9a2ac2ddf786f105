/*
 * Keeps the chart of accounts: it numbers, creates, changes, moves, archives and deletes accounts,
 * lists them, treats an employee as one account with up to two related ones, and applies the
 * cloud's changes. Methods that take an actor check roles, while the inner writes such as
 * insertAccount, rewriteAccount and removeAccount check none and rely on their callers. Writes run
 * in transactions, and the ledger's cached accounts are updated only after the commit, so a write
 * that is undone leaves the cache alone. refusedParent and refusedAsGroup guard the tree: no
 * loops, and no sub-accounts under an account with postings of its own. An existing account's
 * balance is never taken from a form or the cloud.
 */
#include "korval_pos/services/helpers/accounting/account_helper.h"

#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/list_query_sql.h"
#include "korval_pos/services/helpers/record_values.h"
#include "korval_pos/services/helpers/server_apply.h"
#include "korval_shared/utils/extensions.h"

#include "korval_shared/utils/value_readers.h"

#include <QSet>
#include <QStringList>

namespace korval {

namespace {
const QString kTable = QStringLiteral("accounts");

// Works on a copy, so the caller's account keeps its name as typed. The local inserts and rewrites
// pass through here before toMap, so stored names carry no outer blanks.
Account withTrimmedName(Account account)
{
    account.name = account.name.trimmed();
    return account;
}

// By number: a child's number starts with its parent's.
QString roleForAccountNo(const QString& accountNo)
{
    // A prefix test covers the list's own account as well as everything numbered below it. An
    // empty number matches neither list and falls to "bonds".
    if (accountNo.startsWith(QLatin1String(FixedAccountNo::customers))) return QStringLiteral("customers");
    if (accountNo.startsWith(QLatin1String(FixedAccountNo::suppliers))) return QStringLiteral("suppliers");
    return QStringLiteral("bonds");
}

// Changing an account: its list's role, or "bonds", which keeps the whole chart.
QStringList changeRolesFor(const QString& accountNo)
{
    const QString own = roleForAccountNo(accountNo);
    // The list's own role comes first because missingRole names the first key when the actor holds
    // none of them.
    if (own == QLatin1String("bonds")) return {own};
    return {own, QStringLiteral("bonds")};
}
}  // namespace

AccountHelper::AccountHelper(SqliteDatabase& database, DatabaseListener* listener, Ledger& ledger)
    : DataAccessHelper(database, listener), m_ledger(ledger)
{
}

void AccountHelper::reloadAfterCommit()
{
    // For writes that may have touched several rows, such as a move or a cloud document. Reloading
    // before the commit could put rows into the cache that a rollback then takes back.
    database().afterCommit([this] { m_ledger.reloadAccounts(); });
}

std::vector<Account> AccountHelper::findAccounts(const Filter& filter, const Page& page) const
{
    return catchingRead(QStringLiteral("Error finding accounts: "),
                        [&] { return toRecords<Account>(selectRows(kTable, filter, page)); });
}

int AccountHelper::countAccounts(const Filter& filter) const { return static_cast<int>(countRows(kTable, filter)); }

QString AccountHelper::nextChildAccountNo(const QString& parentNo) const
{
    // Customers and suppliers keep the short numbers their lists always gave (12501 ...
    // 12509, 125010); everywhere else a child takes three digits of its own (518001).
    const bool listed = parentNo == QLatin1String(FixedAccountNo::customers) ||
                        parentNo == QLatin1String(FixedAccountNo::suppliers);
    const QString prefix = listed ? parentNo + QLatin1Char('0') : parentNo;
    // Every stored number counts, archived accounts and rows the cache missed included.
    QSet<QString> taken;
    // Searches by the start of the number and not by parentNo, so a number in use under another
    // parent, or deeper in the tree, counts as taken too.
    for (const Json& row : database().query(
             QStringLiteral("SELECT accountNo FROM accounts WHERE substr(accountNo, 1, ?) = ?"),
             {static_cast<long long>(prefix.size()), jText(prefix)}))
        taken.insert(Read::lenientText(row, "accountNo"));
    // Three digits are a minimum width: under 518 the numbers run from 518001 to 518999 and then
    // go on with 5181000.
    const auto numbered = [&](long long n) {
        return listed ? prefix + QString::number(n) : prefix + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
    };
    // A listed parent starts at its number of children plus one, any other at 1, and the loop
    // steps over taken numbers. With 12501 and 12503 stored, the start is 3, which is taken, so
    // 12504 results and the gap stays. With 518001 and 518003 stored, the gap is filled with
    // 518002.
    long long n = listed ? countRows(kTable, Filter("parentNo = ?", {jText(parentNo)})) + 1 : 1;
    while (taken.contains(numbered(n))) ++n;
    return numbered(n);
}

std::optional<Account> AccountHelper::findAccount(const QString& id) const
{
    const auto row = selectById(kTable, id);
    if (!row) return std::nullopt;
    return Account::fromMap(*row);
}

Outcome<Account> AccountHelper::createAccount(const User& actor, const Account& account)
{
    if (auto refused = missingRole(actor, changeRolesFor(account.accountNo))) return *refused;
    // A used number or id is the database's to refuse, whatever its parent.
    const bool taken =
        countRows(kTable, Filter{"accountNo = ? OR id = ?", {jText(account.accountNo), jText(idText(account.id))}}) > 0;
    if (!taken)
        if (auto refused = refusedParent(account, true)) return *refused;
    return insertAccount(account);
}

// Tells whether the account may sit under its parentNo. No parent is always accepted; otherwise
// the parent must not be the account itself, must not lie below it, and must not hold postings of
// its own. The flag separates local writes, where an unknown parent is an error, from cloud
// documents, where it is let through.
std::optional<Refusal> AccountHelper::refusedParent(const Account& account, bool parentMissingRefused) const
{
    const QString parentNo = account.parentNo.value_or(QString());
    if (parentNo.isEmpty()) return std::nullopt;
    if (parentNo == account.accountNo) return Refusal{RefusalCode::AccountUnderItself, {account.name}};
    const std::vector<Json> parents = selectRows(kTable, Filter{"accountNo = ?", {jText(parentNo)}});
    if (parents.empty()) {
        if (parentMissingRefused) return Refusal{RefusalCode::AccountMissing, {parentNo}};
        return std::nullopt;
    }
    // Up from the new parent: meeting the account itself (or its number) would close a loop.
    const QString self = idText(account.id);
    // Remembers the ids already visited. Stored rows that form a loop without this account in it
    // would otherwise keep the climb going for ever.
    QSet<QString> seen;
    // Climbs one level per round by looking up the parent's number. Moving account 11 under 1102,
    // where 1102 sits under 110 and 110 under 11, meets 11 in the third round and is refused.
    for (std::optional<Json> level = parents.front(); level;) {
        const Account above = Account::fromMap(*level);
        const QString aboveId = idText(above.id);
        // The id finds an account that is being renumbered in the same change, since its stored
        // row still has the old number. The number finds a new account that has no id yet, and an
        // empty id is kept from matching anything.
        if ((!self.isEmpty() && aboveId == self) || above.accountNo == account.accountNo)
            return Refusal{RefusalCode::AccountUnderItself, {account.name}};
        if (seen.contains(aboveId)) break;
        seen.insert(aboveId);
        const QString next = above.parentNo.value_or(QString());
        if (next.isEmpty()) break;
        const std::vector<Json> rows = selectRows(kTable, Filter{"accountNo = ?", {jText(next)}});
        // A parent number without a row ends the climb without a refusal, because a cloud account
        // may be stored before its parent.
        level = rows.empty() ? std::nullopt : std::optional<Json>(rows.front());
    }
    return refusedAsGroup(parentNo);
}

// Tells whether amounts were booked on this account itself and not on its sub-accounts.
// refusedAsGroup asks this before an account gets children or becomes a heading.
bool AccountHelper::hasOwnPostings(const Account& stored) const
{
    const Json id = jText(idText(stored.id));
    if (countRows(QStringLiteral("journal_entry_lines"), Filter{"accountId = ?", {id}}) > 0 ||
        countRows(QStringLiteral("bonds"), Filter{"fromAccount = ? OR toAccount = ?", {id, id}}) > 0)
        return true;
    // A group's balance is its sub-accounts' roll-up; only a leaf's is its own (an
    // opening stored with the account). A residue below half a cent is no balance.
    const bool group = countRows(kTable, Filter{"parentNo = ? AND id <> ?", {jText(stored.accountNo), id}}) > 0;
    // A leaf with 25.00 but no lines or vouchers counts as having postings; a group with the same
    // 25.00 does not, and neither does a leaf with 0.004.
    return !group && roundMoney(stored.balance) != 0.0;
}

// Brings the surroundings in line after an account's row was rewritten: `stored` is the row
// before, `moved` the row after. It must run in the transaction that rewrote the row, so that the
// row, the children's links and the parents' balances change together.
void AccountHelper::moveUnderNewParent(const Account& stored, const Account& moved, bool fromCloud)
{
    const QString oldParentNo = stored.parentNo.value_or(QString());
    const QString newParentNo = moved.parentNo.value_or(QString());
    const QString id = idText(stored.id);
    bool changed = false;
    // A renumbered group takes its sub-accounts along: their rows name it by number.
    if (moved.accountNo != stored.accountNo) {
        const std::vector<Json> children =
            selectRows(kTable, Filter{"parentNo = ? AND id <> ?", {jText(stored.accountNo), jText(id)}});
        // Only the children's link changes; they keep their own numbers. Their sub-accounts name
        // those unchanged numbers, so one level is enough.
        for (const Json& child : children) {
            const QString childId = Read::lenientText(child, "id");
            Json values = Json::object();
            values["parentNo"] = jText(moved.accountNo);
            // In a cloud change the children get the same syncStatus as the cloud's own row and
            // are not announced. In a local change they are stamped and announced, because no one
            // else has told the other tills.
            if (fromCloud) values["syncStatus"] = 1;
            else stampWrite(values);
            database().update(kTable, values, QStringLiteral("id = ?"), {jText(childId)});
            if (!fromCloud) announce(kTable, childId, RecordOp::Update);
            changed = true;
        }
    }
    // The balance leaves the old parent's line of ancestors and joins the new one's, as
    // the postings that built it would have reached them (a debit on a debtor account).
    if (oldParentNo != newParentNo && roundMoney(stored.balance) != 0.0) {
        const bool debtor = stored.type == QLatin1String("debtor");
        std::vector<Ledger::Posting> postings;
        const auto idOf = [&](const QString& accountNo) {
            const std::vector<Json> rows = selectRows(kTable, Filter{"accountNo = ?", {jText(accountNo)}});
            return rows.empty() ? QString() : Read::lenientText(rows.front(), "id");
        };
        // The old parent gets the opposite side and the new parent the account's own side. A
        // debtor account with 40.00 that moves from 110 to 120 posts a credit of 40.00 to 110 and
        // a debit of 40.00 to 120. A parent that is empty or not stored is left out, and the other
        // posting still happens.
        if (const QString from = oldParentNo.isEmpty() ? QString() : idOf(oldParentNo); !from.isEmpty())
            postings.push_back({from, stored.balance, !debtor});
        if (const QString to = newParentNo.isEmpty() ? QString() : idOf(newParentNo); !to.isEmpty())
            postings.push_back({to, stored.balance, debtor});
        m_ledger.post(postings);
        changed = true;
    }
    // Callers refresh the account's own cache entry themselves; the full reload is needed only
    // when children or parents changed too.
    if (changed) reloadAfterCommit();
}

// Refuses to let a leaf with its own postings take sub-accounts. A number that no row holds gives
// no refusal.
std::optional<Refusal> AccountHelper::refusedAsGroup(const QString& accountNo) const
{
    const std::vector<Json> rows = selectRows(kTable, Filter{"accountNo = ?", {jText(accountNo)}});
    for (const Json& row : rows) {
        const Account stored = Account::fromMap(row);
        // An account that is already a heading is not questioned again; the rule concerns leaves
        // about to become one.
        if (stored.isPrimary) continue;
        // Its own postings, never what its sub-accounts hold.
        if (hasOwnPostings(stored)) return Refusal{RefusalCode::AccountHasPostings, {stored.name}};
    }
    return std::nullopt;
}

Outcome<Account> AccountHelper::insertAccount(const Account& account)
{
    // Values are checked before the transaction opens, so a refusal here has touched nothing.
    if (auto refused = refusedValues(kTable, idText(account.id), RecordValues::account(account))) return *refused;
    Json row = withTrimmedName(account).toMap();
    stampWrite(row);
    SqliteDatabase::Transaction tx(database());
    auto stored = insertAndReread<Account>(kTable, row);
    if (!stored) return Refusal{RefusalCode::RecordMissing};
    // Registered before the commit but carried out after it, so the cache never holds an account
    // whose insert did not go through.
    m_ledger.addAfterCommit(*stored);
    tx.commit();
    return *stored;
}

Outcome<Account> AccountHelper::createChildAccount(const User& actor, const Account& parent, const Account& details)
{
    if (auto refused = missingRole(actor, {roleForAccountNo(parent.accountNo)})) return *refused;
    // The kind of account comes from the parent, and the name, contact data, tax number and credit
    // limit from `details`. An id, number or balance in `details` is ignored: the child starts at
    // 0 and gets its number below.
    Account account{
        .name = details.name,
        .isGeneral = false,
        .isPrimary = false,
        .type = parent.type,
        .subType = parent.subType,
        .phone = details.phone,
        .balance = 0,
        .creditLimit = details.creditLimit,
        .taxNo = details.taxNo,
        .parentNo = parent.accountNo,
        .address = details.address,
    };
    if (auto refused = refusedValues(kTable, QString(), RecordValues::account(account))) return *refused;

    // Numbered in the write's transaction: nothing can take the number in between.
    SqliteDatabase::Transaction tx(database());
    // Looked up again inside the transaction, since the caller's copy may show a parent that has
    // been deleted in the meantime.
    if (!parent.id || !selectById(kTable, *parent.id)) return Refusal{RefusalCode::RecordMissing};
    // Getting a child turns the parent into a group, so a leaf with postings of its own is refused
    // here.
    if (auto refused = refusedAsGroup(parent.accountNo)) return *refused;
    account.accountNo = nextChildAccountNo(parent.accountNo);
    if (countRows(kTable, Filter{"accountNo = ?", {jText(account.accountNo)}}) > 0)
        return Refusal{RefusalCode::AccountNumberTaken, {account.accountNo}};
    Json row = withTrimmedName(account).toMap();
    stampWrite(row);
    auto stored = insertAndReread<Account>(kTable, row);
    if (!stored) return Refusal{RefusalCode::RecordMissing};
    m_ledger.addAfterCommit(*stored);
    tx.commit();
    return *stored;
}

// Asks for the role twice, for the number given and for the number stored. Otherwise someone with
// only "customers" could take over a supplier's account by sending it with a customer number. An
// account that is not stored is judged by the given number alone.
std::optional<Refusal> AccountHelper::refusedChange(const User& actor, const Account& account) const
{
    if (auto refused = missingRole(actor, changeRolesFor(account.accountNo))) return refused;
    if (const auto stored = account.id ? findAccount(*account.id) : std::nullopt)
        return missingRole(actor, changeRolesFor(stored->accountNo));
    return std::nullopt;
}

Outcome<Account> AccountHelper::updateAccount(const User& actor, const Account& account)
{
    if (auto refused = refusedChange(actor, account)) return *refused;
    return rewriteAccount(account);
}

Outcome<Account> AccountHelper::rewriteAccount(const Account& account)
{
    if (auto refused = refusedValues(kTable, idText(account.id), RecordValues::account(account))) return *refused;
    // A leaf turned into a group would hide its postings under its children's.
    if (account.isPrimary)
        if (const auto stored = account.id ? findAccount(*account.id) : std::nullopt; stored && !stored->isPrimary)
            if (auto refused = refusedAsGroup(stored->accountNo)) return *refused;
    Json row = withTrimmedName(account).toMap();
    // Balances move only by postings, and archiving has its own write: a form's copy,
    // read before a sale posted, must not put an old balance back.
    row.erase("balance");
    // A key missing from the row leaves its column as it is, so both values survive the update.
    row.erase("archived");
    stampWrite(row);
    SqliteDatabase::Transaction tx(database());
    // Read before the update overwrites it: the comparisons below and moveUnderNewParent need the
    // old number, parent and balance.
    const std::optional<Account> before = account.id ? findAccount(*account.id) : std::nullopt;
    if (!before) return Refusal{RefusalCode::RecordMissing};
    // Renumbered onto a number another account holds: refused as a new account would be.
    if (account.accountNo != before->accountNo &&
        countRows(kTable, Filter{"accountNo = ? AND id <> ?", {jText(account.accountNo), jText(idText(account.id))}}) > 0)
        return Refusal{RefusalCode::AccountNumberTaken, {account.accountNo}};
    // Tested only when the parent changes, so an account whose stored parent has not arrived from
    // the cloud can still be edited.
    if (before->parentNo.value_or(QString()) != account.parentNo.value_or(QString()))
        if (auto refused = refusedParent(account, true)) return *refused;
    auto stored = updateAndReread<Account>(kTable, row);
    if (!stored) return Refusal{RefusalCode::RecordMissing};
    m_ledger.replaceAfterCommit(*stored);
    // Compares the row before with the row as stored now, and runs before the commit so that a
    // failure undoes the update as well.
    moveUnderNewParent(*before, *stored, false);
    tx.commit();
    return *stored;
}

Outcome<int> AccountHelper::deleteAccount(const User& actor, const Account& account)
{
    // The customers and suppliers lists delete with their own right.
    const std::optional<Account> stored = account.id ? findAccount(*account.id) : std::nullopt;
    // With "bonds" first, that is the role named when the actor holds neither. For an account no
    // longer stored only "bonds" is asked for, and removeAccount then answers RecordMissing.
    QStringList roles{QStringLiteral("bonds")};
    if (stored) roles.append(roleForAccountNo(stored->accountNo));
    if (auto refused = missingRole(actor, roles)) return *refused;
    return removeAccount(account);
}

Outcome<int> AccountHelper::removeAccount(const Account& account)
{
    const QString id = idText(account.id);
    if (id.isEmpty()) return Refusal{RefusalCode::RecordMissing};
    SqliteDatabase& db = database();
    SqliteDatabase::Transaction tx(db);
    // The stored row decides, not the caller's copy, which may be stale.
    const auto row = selectById(kTable, id);
    if (!row) return Refusal{RefusalCode::RecordMissing};
    const Account stored = Account::fromMap(*row);

    // The reasons go to the log and the refusals to the caller. Both collect every obstacle
    // instead of stopping at the first: a balance of 12.50 and two children give two refusals and
    // the text "its balance is not zero, it has 2 child accounts".
    QStringList reasons;
    Refusals refusals;
    // A residue below half a cent left by floating-point postings is no balance.
    if (roundMoney(stored.balance) != 0.0) {
        reasons.append(QStringLiteral("its balance is not zero"));
        refusals.push_back({RefusalCode::AccountHasBalance, {stored.name}});
    }
    // The account itself is excluded, so a row naming itself as its parent does not count as its
    // own child.
    const long long children =
        countRows(kTable, Filter{"parentNo = ? AND id <> ?", {jText(stored.accountNo), jText(id)}});
    if (children > 0) {
        reasons.append(QStringLiteral("it has %1 child accounts").arg(children));
        refusals.push_back({RefusalCode::AccountHasChildren, {stored.name}});
    }
    const long long lines = countRows(QStringLiteral("journal_entry_lines"), Filter{"accountId = ?", {jText(id)}});
    if (lines > 0) reasons.append(QStringLiteral("it is used by %1 journal lines").arg(lines));
    const long long vouchers =
        countRows(QStringLiteral("bonds"), Filter{"fromAccount = ? OR toAccount = ?", {jText(id), jText(id)}});
    if (vouchers > 0) reasons.append(QStringLiteral("it is used by %1 vouchers").arg(vouchers));
    // Journal lines and vouchers are separate reasons in the log but share one refusal, so the
    // caller is not told twice that the account is in use.
    if (lines > 0 || vouchers > 0) refusals.push_back({RefusalCode::AccountInUse, {stored.name}});
    if (!reasons.isEmpty()) {
        reportValidationError(kTable, id, QStringLiteral("Cannot delete account: ") + reasons.join(QStringLiteral(", ")));
        return refusals;
    }

    // Announced, so queued: the cloud and the other tills remove it, or archive it where
    // their documents name it.
    const int removed = markThenRemove(kTable, id);
    // The cached entry goes only if a row was really removed.
    if (removed > 0) m_ledger.dropAfterCommit(id);
    tx.commit();
    return removed;
}

Outcome<int> AccountHelper::archiveAccount(const User& actor, const QString& id)
{
    const std::optional<Account> stored = findAccount(id);
    if (!stored) return Refusal{RefusalCode::RecordMissing};
    // Judged by the stored account, as the caller hands over nothing but an id.
    if (auto refused = refusedChange(actor, *stored)) return *refused;
    return markArchived(id);
}

// Archives without asking for a role; archiveAccount does that first. It returns the number of
// rows changed, 0 for an unknown id, and then neither the cache nor the screens are touched.
int AccountHelper::markArchived(const QString& id)
{
    Json values = Json::object();
    values["archived"] = 1;
    stampWrite(values);
    SqliteDatabase::Transaction tx(database());
    const int changed = database().update(kTable, values, QStringLiteral("id = ?"), {jText(id)});
    if (changed > 0) {
        // The cached entry takes the whole stored row, stamps included, not only the flag.
        const auto row = selectById(kTable, id);
        const std::optional<Account> stored = row ? std::optional<Account>(Account::fromMap(*row)) : std::nullopt;
        // Takes copies of the id and the row, so the callback does not depend on this method's
        // locals when it runs.
        database().afterCommit([this, id, stored] {
            for (Account& cached : m_ledger.accounts()) {
                if (cached.id && *cached.id == id) {
                    if (stored) cached = *stored;
                    else cached.archived = true;
                    break;
                }
            }
            // Comes after the cache was changed, so a screen that redraws from it sees the
            // archived account.
            if (DatabaseListener* l = listener()) l->notifyUIUpdate(kTable);
        });
    }
    tx.commit();
    return changed;
}

int AccountHelper::countEmployees(const Filter& filter) const
{
    return catchingRead(QStringLiteral("Error counting employees: "),
                        [&] { return static_cast<int>(countRows(kTable, filter)); });
}

std::vector<Employee> AccountHelper::findEmployees(const Filter& filter, int offset,
                                                   const std::optional<SqlText>& orderBy) const
{
    return catchingRead(QStringLiteral("Error finding employees: "),
                        [&] { return readEmployees(filter, Page{kEmployeesPerPage, offset, orderBy}); });
}

std::vector<Employee> AccountHelper::readEmployees(const Filter& filter, const Page& page) const
{
    const auto accounts = toRecords<Account>(selectRows(kTable, filter, page));
    std::vector<Employee> employees;
    employees.reserve(accounts.size());
    for (const Account& account : accounts) {
        Employee employee{.account = account};
        // Runs one query per employee, matching relatedTo with the employee's id. The parent
        // number decides which of the two places an account fills; others are ignored. If several
        // share a parent, the one inserted last wins, because rows are read in rowid order.
        const auto related = database().query(
            QStringLiteral("SELECT * FROM accounts WHERE relatedTo = ? ORDER BY rowid LIMIT ? OFFSET 0"),
            {jText(idText(account.id)), kRelatedAccountsRead});
        for (const Json& row : related) {
            Account other = Account::fromMap(row);
            if (other.parentNo == QLatin1String(FixedAccountNo::pettyExpenses))
                employee.pettyExpenseAccount = std::move(other);
            else if (other.parentNo == QLatin1String(FixedAccountNo::advances))
                employee.advanceAccount = std::move(other);
        }
        employees.push_back(std::move(employee));
    }
    return employees;
}

ListPage<Account> AccountHelper::listChildAccounts(const QString& parentNo, const ListQuery& query) const
{
    static const ListShape shape{.nameColumn = SqlText("name"), .amountColumn = SqlText("balance")};
    Filter base{"parentNo = ?", {jText(parentNo)}};
    if (!query.text.isEmpty()) {
        // Phone and tax number match only whole, so the shape's contains-search does not fit.
        const QString text = searchText(query.text);
        // A search text that searchText reduces to nothing matches no row. Without this case the
        // pattern would be empty and the whole list would come back.
        base = text.isEmpty() ? Filter{noRow()}
                              : Filter{"parentNo = ? AND (accountNo LIKE ? ESCAPE '\\' OR name LIKE ? ESCAPE '\\'"
                                       " OR phone = ? OR taxNo = ?)",
                                       {jText(parentNo), likeContains(text), likeContains(text), jText(text), jText(text)}};
    }
    // The text is already part of `base`. It is cleared in a copy so that listSql adds no second
    // search, while the sort order and page of the query still apply.
    ListQuery unsearched = query;
    unsearched.text.clear();
    const ListSql sql = listSql(shape, unsearched, base);
    return {toRecords<Account>(selectRows(kTable, sql.filter, sql.page)), countRows(kTable, sql.filter)};
}

Outcome<ListPage<Employee>> AccountHelper::listEmployees(const User& actor, const ListQuery& query) const
{
    if (auto refused = missingRole(actor, {QStringLiteral("bonds")})) return *refused;
    // The amount sorts go by the credit limit here, whereas listChildAccounts sorts by the
    // balance.
    static const ListShape shape{.searched = {likeOn("name"), likeOn("taxNo")},
                                 .nameColumn = SqlText("name"),
                                 .amountColumn = SqlText("creditLimit")};
    const ListSql sql = listSql(shape, query, Filter{"parentNo = ?", {jText(QString::fromLatin1(FixedAccountNo::employees))}});
    return ListPage<Employee>{readEmployees(sql.filter, sql.page), countRows(kTable, sql.filter)};
}

// Stores one of an employee's accounts: one with an id is rewritten, one without is inserted,
// numbered under its parent if it has no number. No role is checked here; saveEmployee has done so
// for all its accounts beforehand.
Outcome<Account> AccountHelper::writeAccount(const Account& account)
{
    if (!idText(account.id).isEmpty()) return rewriteAccount(account);
    // Numbered in the caller's transaction, so the number cannot be taken in between.
    Account numbered = account;
    if (numbered.accountNo.isEmpty() && numbered.parentNo) numbered.accountNo = nextChildAccountNo(*numbered.parentNo);
    return insertAccount(numbered);
}

Outcome<Employee> AccountHelper::saveEmployee(const User& actor, const Employee& employee)
{
    // All three accounts are checked before the first write, so a missing role for the last one
    // stops the whole save at the start.
    for (const std::optional<Account>& account : {std::optional(employee.account), employee.advanceAccount,
                                                  employee.pettyExpenseAccount})
        if (account)
            if (auto refused = refusedChange(actor, *account)) return *refused;
    // Spans the writes of all three accounts. A refusal of any of them returns before the commit,
    // so an employee is not stored with only some of the accounts given.
    SqliteDatabase::Transaction tx(database());
    Employee saved;
    Outcome<Account> own = writeAccount(employee.account);
    if (!own) return own.refusals();
    saved.account = *own;
    // An account that is not given is skipped; one already stored is neither removed nor returned
    // in `saved`.
    const auto writeRelated = [&](const std::optional<Account>& given,
                                  std::optional<Account>& out) -> std::optional<Refusals> {
        if (!given) return std::nullopt;
        Account related = *given;
        // Taken from the stored employee, since a new one has its id only after its own write.
        // readEmployees finds the related accounts by this value.
        related.relatedTo = own->id;
        Outcome<Account> written = writeAccount(related);
        if (!written) return written.refusals();
        out = *written;
        return std::nullopt;
    };
    if (auto refused = writeRelated(employee.advanceAccount, saved.advanceAccount)) return *refused;
    if (auto refused = writeRelated(employee.pettyExpenseAccount, saved.pettyExpenseAccount)) return *refused;
    tx.commit();
    return saved;
}

// --- cloud changes -----------------------------------------------------------------

void AccountHelper::applyServerUpsert(const Json& document)
{
    const Account account = Account::fromServer(document);
    if (!account.id || account.id->isEmpty()) return;
    database().writeFromCloud([&] {
        Json row = account.toMap();
        row["syncStatus"] = 1;
        SqliteDatabase::Transaction tx(database());
        // None for an account new to this till. It must be read before the upsert, which replaces
        // the old number and parent.
        const std::optional<Account> before = findAccount(*account.id);
        // A parent not pulled yet may come later; a loop or a leaf with postings never fits.
        const bool moved = !before || before->parentNo.value_or(QString()) != account.parentNo.value_or(QString());
        // A new account counts as moved, so its parent is checked as well. An unchanged parent is
        // not checked again.
        if (moved)
            if (auto refused = refusedParent(account, false)) {
                leaveOutFromCloud(kTable, *account.id, QStringLiteral("its parent cannot hold it"));
                return;
            }
        // A leaf holding postings stays a leaf, as the account form keeps it.
        if (before && account.isPrimary && !before->isPrimary)
            if (auto refused = refusedAsGroup(before->accountNo)) {
                // The whole document is left out, not only the heading flag, and the return skips
                // the commit.
                leaveOutFromCloud(kTable, *account.id, QStringLiteral("made a heading, but ") + accountRuleLogText(*refused));
                return;
            }
        // Never "balance" or "archived": the balance is this device's own postings, so a
        // new account starts at none whatever the cloud's copy says.
        row["balance"] = 0.0;
        upsertServerRow(database(), kTable, row,
                        {"name", "accountNo", "isGeneral", "isPrimary", "type", "subType", "phone", "creditLimit", "taxNo",
                         "parentNo", "relatedTo", "address", "lastModified"});
        // Only an account stored before can have children under an old number or a balance to
        // carry over. The row is read again because its balance is this till's own and not the
        // document's.
        if (before)
            if (const std::optional<Account> after = findAccount(*account.id)) moveUnderNewParent(*before, *after, true);
        // moveUnderNewParent reloads only after a move or renumbering; this covers new accounts
        // and plain changes.
        reloadAfterCommit();
        tx.commit();
    });
}

void AccountHelper::applyServerDelete(const QString& id)
{
    database().writeFromCloud([&] {
        SqliteDatabase::Transaction tx(database());
        // An account this till's documents or postings name keeps them readable: archived
        // (out of the lists), with its balance, instead of removed.
        const auto named = database().queryOne(
            QStringLiteral("SELECT EXISTS (SELECT 1 FROM bonds WHERE fromAccount = ?1 OR toAccount = ?1) "
                           "OR EXISTS (SELECT 1 FROM journal_entry_lines WHERE accountId = ?1) "
                           "OR EXISTS (SELECT 1 FROM sales WHERE customer = ?1) "
                           "OR EXISTS (SELECT 1 FROM purchases WHERE supplier = ?1) AS named"),
            {jText(id)});
        // The query yields a single 1 or 0, however many documents name the account.
        if (named && (*named)["named"].get<long long>() != 0) {
            // Neither stamped nor announced, unlike in markArchived, because the change came from
            // the cloud. The balance is not written, so the account keeps it.
            Json archived = Json::object();
            archived["archived"] = 1;
            database().update(kTable, archived, QStringLiteral("id = ?"), {jText(id)});
            reloadAfterCommit();
        } else {
            database().remove(kTable, QStringLiteral("id = ?"), {jText(id)});
            // The row is gone, so dropping this one entry is enough; the branch above reloads
            // because its row is still stored with a new flag.
            m_ledger.dropAfterCommit(id);
        }
        tx.commit();
    });
}

}  // namespace korval
