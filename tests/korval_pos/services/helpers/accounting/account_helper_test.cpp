// The chart of accounts, its cache in the database service, the fixed accounts found
// by number, employees with their three accounts and the refused deletes.
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/service_fixture.h"
#include "korval_shared/models/bond.h"
#include "korval_shared/models/journal_entry_line.h"
#include "korval_shared/utils/log.h"
#include "test_fixtures/shop_owner.h"
#include "test_fixtures/standard_chart.h"

#include <functional>
#include <map>
#include "korval_pos/services/raw_writes.h"

namespace korval::test {
namespace {

// Each test starts from the seeded standard chart, which exists twice: as rows of the accounts
// table and as the ledger's cached list. Most tests change one through the helper and then compare
// the two.
class AccountHelperTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the seeding works on the service.
        ServiceFixture::SetUp();
        seedStandardChart(service());
    }
    AccountHelper& helper() { return *service().accountHelper; }

    // Accounts by id, in their row form, so that every field counts.
    static std::map<std::string, std::string> byId(const std::vector<Account>& accounts)
    {
        // Keying by id makes the comparison independent of order. Two accounts with the same id
        // would fall into one entry, which is why expectCacheEqualsTable compares the sizes as
        // well.
        std::map<std::string, std::string> out;
        for (const Account& a : accounts) out[ss(idText(a.id))] = dumpJson(a.toMap());
        return out;
    }
    // Reads the rows with plain SQL, past both the helper and the cache, so the result can serve
    // as the yardstick for them.
    std::vector<Account> tableAccounts()
    {
        std::vector<Account> out;
        for (const Json& row : db().query(QStringLiteral("SELECT * FROM accounts"))) out.push_back(Account::fromMap(row));
        return out;
    }
    void expectCacheEqualsTable()
    {
        EXPECT_EQ(service().ledger().accounts().size(), tableAccounts().size());
        EXPECT_EQ(byId(service().ledger().accounts()), byId(tableAccounts()));
    }
    // Builds an unsaved customer under the fixed customers account. It has no id, and the number
    // is taken as given, so a test can also pass one that is already in use.
    static Account customer(const QString& accountNo, const QString& name)
    {
        Account a;
        a.name = name;
        a.accountNo = accountNo;
        a.type = QStringLiteral("debtor");
        a.subType = QStringLiteral("customer");
        a.parentNo = QString::fromLatin1(FixedAccountNo::customers);
        return a;
    }
    // Lets a test check the queue for its next step alone, without the rows its earlier writes
    // left there.
    void clearQueue() { db().execute(QStringLiteral("DELETE FROM sync_queue")); }
};

TEST_F(AccountHelperTest, TheCacheStaysEqualToTheTableThroughEveryWrite)
{
    expectCacheEqualsTable();
    int uiUpdates = 0;
    // Counts how often the accounts callback runs. The count is first read after the archive and
    // must be 1 there, so neither the creation nor the update before it may have called it.
    service().databaseListener->uiCallbacks[QStringLiteral("accounts")].push_back([&] { ++uiUpdates; });

    // Create: a new id, stamped, announced and queued; the cache holds it.
    Account fresh = customer(QStringLiteral("12501"), QStringLiteral("Customer one"));
    // Set to 1 on purpose: the created account must come back with 0, whatever the caller passed
    // in.
    fresh.syncStatus = 1;
    const auto created = helper().createAccount(shopOwner(), fresh);
    ASSERT_TRUE(created);
    ASSERT_TRUE(created->id);
    // The caller's object is left as it was. The new id is found only on the returned account, so
    // later steps have to work from created.
    EXPECT_FALSE(fresh.id);
    EXPECT_EQ(created->syncStatus, 0);
    EXPECT_TRUE(service().ledger().accountById(*created->id));
    expectCacheEqualsTable();
    EXPECT_EQ(queuedRows(db()), (std::vector<QueuedRow>{{"accounts", *created->id, "CREATE"}}));

    // Update: the whole row is rewritten and the cached entry replaced in place.
    clearQueue();
    Account changed = *created;
    changed.name = QStringLiteral("Customer renamed");
    changed.phone = QStringLiteral("0500000001");
    changed.creditLimit = 250;
    const auto updated = helper().updateAccount(bookkeeper, changed);
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->name, QStringLiteral("Customer renamed"));
    EXPECT_EQ(service().ledger().accountById(*created->id)->phone, QStringLiteral("0500000001"));
    expectCacheEqualsTable();
    EXPECT_EQ(queuedRows(db()), (std::vector<QueuedRow>{{"accounts", *created->id, "UPDATE"}}));

    // Archive: the cache shows it, the UI hears of it, nothing is queued.
    clearQueue();
    // The outcome holds the number of rows changed. An id that is not stored gives RecordMissing
    // instead, and the callback count then stays at 1.
    EXPECT_EQ(*helper().archiveAccount(bookkeeper, *created->id), 1);
    EXPECT_TRUE(service().ledger().accountById(*created->id)->archived);
    EXPECT_EQ(uiUpdates, 1);
    expectCacheEqualsTable();
    EXPECT_TRUE(queuedRows(db()).empty());
    EXPECT_EQ(helper().archiveAccount(bookkeeper, QStringLiteral("nobody")).refusals(),
              (Refusals{{RefusalCode::RecordMissing}}));
    EXPECT_EQ(uiUpdates, 1);

    // Delete: gone from table and cache, queued for the cloud and the other tills.
    EXPECT_EQ(*helper().deleteAccount(bookkeeper, *updated), 1);
    EXPECT_FALSE(helper().findAccount(*created->id));
    EXPECT_FALSE(service().ledger().accountById(*created->id));
    expectCacheEqualsTable();
    EXPECT_EQ(queuedRows(db()), (std::vector<QueuedRow>{{"accounts", *created->id, "DELETE"}}));
    // Deleting the same account again is refused as missing. The user helper answers the same
    // situation with a count of 0.
    EXPECT_EQ(helper().deleteAccount(bookkeeper, *updated).refusals(), (Refusals{{RefusalCode::RecordMissing}}));
}

TEST_F(AccountHelperTest, TheCacheChangesOnlyWhenTheWriteCommits)
{
    // Taken before the spare account exists; the size check at the end counts from here.
    const auto before = byId(service().ledger().accounts());
    const Account cash = *service().ledger().accountByNo(QString::fromLatin1(FixedAccountNo::cash));
    Account renamed = cash;
    renamed.name = QStringLiteral("Renamed");
    const Account spare = *helper().createAccount(shopOwner(), customer(QStringLiteral("12599"), QStringLiteral("Spare")));
    const auto withSpare = byId(service().ledger().accounts());

    // The same four writes run twice, first rolled back and then committed. The second round can
    // use number 12502 again just because the rollback took the first account with that number
    // away.
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "committed" : "rolled back");
        {
            // Leaving the block without commit() rolls everything back. The cache must therefore
            // be compared twice: inside the block, where it still shows the state before the
            // writes, and after it.
            SqliteDatabase::Transaction tx(db());
            ASSERT_TRUE(helper().createAccount(shopOwner(), customer(QStringLiteral("12502"), QStringLiteral("Two"))));
            ASSERT_TRUE(helper().updateAccount(bookkeeper, renamed));
            ASSERT_EQ(*helper().archiveAccount(bookkeeper, *cash.id), 1);
            ASSERT_EQ(*helper().deleteAccount(bookkeeper, spare), 1);
            EXPECT_EQ(byId(service().ledger().accounts()), withSpare);  // still the committed state
            if (commit) tx.commit();
        }
        if (!commit) {
            EXPECT_EQ(byId(service().ledger().accounts()), withSpare);
            EXPECT_EQ(byId(tableAccounts()), withSpare);
        }
    }
    expectCacheEqualsTable();
    EXPECT_EQ(service().ledger().accountById(*cash.id)->name, QStringLiteral("Renamed"));
    EXPECT_TRUE(service().ledger().accountById(*cash.id)->archived);
    EXPECT_FALSE(service().ledger().accountById(*spare.id));
    EXPECT_TRUE(service().ledger().accountByNo(QStringLiteral("12502")));
    // The spare account was added and deleted again, and the archived cash account stays in the
    // list, so account 12502 is the one entry more than at the start.
    EXPECT_EQ(service().ledger().accounts().size(), before.size() + 1);
}

TEST_F(AccountHelperTest, ANewAccountJoinsTheCacheWithoutTheChartBeingReadAgain)
{
    // A mark only the cache holds: a reload of the chart would wipe it.
    Account& cash = *std::find_if(service().ledger().accounts().begin(), service().ledger().accounts().end(),
                                  [](const Account& a) { return a.accountNo == QString::fromLatin1(FixedAccountNo::cash); });
    // The reference points into the cached list. Adding an account may move the elements of a
    // vector, so cash is looked up again by number after the creation instead of being read
    // through this reference.
    cash.name = QStringLiteral("marked in the cache");
    const std::size_t before = service().ledger().accounts().size();

    const auto created = helper().createAccount(shopOwner(), customer(QStringLiteral("12501"), QStringLiteral("Customer one")));
    ASSERT_TRUE(created);
    ASSERT_EQ(service().ledger().accounts().size(), before + 1);
    // The new account is appended at the end; the entries before it keep their places.
    EXPECT_EQ(service().ledger().accounts().back().id, created->id);
    EXPECT_EQ(service().ledger().accountByNo(QString::fromLatin1(FixedAccountNo::cash))->name,
              QStringLiteral("marked in the cache"));
}

TEST_F(AccountHelperTest, AUsedAccountNumberIsRefusedByTheDatabaseAndChangesNothing)
{
    const auto table = byId(tableAccounts());
    clearQueue();
    std::vector<Account> announced;
    // Collects the creations that are announced. The refused ones below must not be among them,
    // since a listener would otherwise look up an account that was not stored.
    service().databaseListener->onRecordChanged.subscribe([&](const RecordChange& c) {
        if (c.table == QLatin1String("accounts") && c.operation == RecordOp::Create)
            announced.push_back(*helper().findAccount(c.id));
    });

    // Two creations that the database itself stops: the first repeats the number of the customers
    // account, the second has a free number but the id of account 125.
    EXPECT_THROW(helper().createAccount(shopOwner(), customer(QString::fromLatin1(FixedAccountNo::customers), QStringLiteral("Again"))),
                 SqliteError);
    Account sameId = customer(QStringLiteral("12577"), QStringLiteral("Same id"));
    sameId.id = standardAccountId(QStringLiteral("125"));
    EXPECT_THROW(helper().createAccount(shopOwner(), sameId), SqliteError);
    Account moved = *service().ledger().accountByNo(QStringLiteral("421"));
    moved.accountNo = QStringLiteral("422");
    // Renumbered onto a taken number: refused with its text, not an exception.
    EXPECT_EQ(helper().updateAccount(bookkeeper, moved).refusals(),
              (Refusals{{RefusalCode::AccountNumberTaken, {QStringLiteral("422")}}}));

    // After all three attempts the table, the cache, the announcements and the queue must look as
    // if nothing had been tried.
    EXPECT_EQ(byId(tableAccounts()), table);
    expectCacheEqualsTable();
    EXPECT_TRUE(announced.empty());
    EXPECT_TRUE(queuedRows(db()).empty());
}

TEST_F(AccountHelperTest, AnUpdateLeavesTheCacheAloneWhenItDoesNotHoldTheAccountOrTheRowIsGone)
{
    Account outside = customer(QStringLiteral("12520"), QStringLiteral("Written elsewhere"));
    outside.id = QStringLiteral("outside");
    // Written straight to the table, so the row exists while the cached list does not know it.
    db().insert(QStringLiteral("accounts"), outside.toMap());
    const auto cached = byId(service().ledger().accounts());

    // The update succeeds on the row and the cache stays as it was: an update replaces an entry
    // that is there but does not add one.
    outside.name = QStringLiteral("Stored");
    const auto stored = helper().updateAccount(bookkeeper, outside);
    ASSERT_TRUE(stored);
    EXPECT_EQ(helper().findAccount(QStringLiteral("outside"))->name, QStringLiteral("Stored"));
    EXPECT_EQ(byId(service().ledger().accounts()), cached);

    clearQueue();
    // Subscribed after the successful update above, so the flag can be raised only by the update
    // of the missing account.
    bool announced = false;
    service().databaseListener->onRecordChanged.subscribe([&](const RecordChange& c) {
        if (c.table == QLatin1String("accounts") && c.operation == RecordOp::Update) announced = true;
    });
    Account missing = outside;
    missing.id = QStringLiteral("missing");
    // An update is not an insert: with no row for the id it is refused, stores nothing, announces
    // nothing and leaves the cache unchanged.
    EXPECT_FALSE(helper().updateAccount(bookkeeper, missing));
    EXPECT_FALSE(helper().findAccount(QStringLiteral("missing")));
    EXPECT_FALSE(announced);
    EXPECT_EQ(byId(service().ledger().accounts()), cached);
}

TEST_F(AccountHelperTest, TheThirteenFixedAccountsAreFoundByNumberWithTheirParents)
{
    const std::vector<const char*> fixed = {
        FixedAccountNo::cash,       FixedAccountNo::ePayment,        FixedAccountNo::customers,
        FixedAccountNo::suppliers,  FixedAccountNo::vat,             FixedAccountNo::salesRevenue,
        FixedAccountNo::salesReturns, FixedAccountNo::cartDiscount,  FixedAccountNo::purchaseReturns,
        FixedAccountNo::purchases,  FixedAccountNo::employees,       FixedAccountNo::pettyExpenses,
        FixedAccountNo::advances,
    };
    ASSERT_EQ(fixed.size(), 13u);
    // Found after the writes and again after a restart, from the table.
    for (const bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "after a restart" : "after seeding");
        // Opens the service again, so the second round checks a ledger filled from the stored rows
        // and not one that was filled while seeding.
        if (restarted) openServiceWithDevice();
        for (const char* number : fixed) {
            SCOPED_TRACE(number);
            const auto account = service().ledger().accountByNo(QString::fromLatin1(number));
            ASSERT_TRUE(account);
            EXPECT_EQ(account->id, standardAccountId(QString::fromLatin1(number)));
            EXPECT_TRUE(account->type == QLatin1String("debtor") || account->type == QLatin1String("creditor"));
            // Every parent up to a general root is in the cache: postings climb the chain.
            int depth = 0;
            // Climbs from the account to its root. At each step the parent's number has to be the
            // beginning of the child's, as 42 is of 421, so the first digit stays the same all the
            // way up.
            Account level = *account;
            while (level.parentNo) {
                const auto parent = service().ledger().accountByNo(*level.parentNo);
                ASSERT_TRUE(parent) << ss(*level.parentNo);
                EXPECT_TRUE(level.accountNo.startsWith(parent->accountNo));
                level = *parent;
                // Stops the climb if the parents form a circle or the chart is too deep: five
                // steps are allowed, the sixth fails.
                ASSERT_LT(++depth, 6);
            }
            EXPECT_TRUE(level.isGeneral);
            EXPECT_EQ(level.accountNo.left(1), QString::fromLatin1(number).left(1));
        }
    }
    EXPECT_FALSE(service().ledger().accountByNo(QStringLiteral("999")));
    // Seeding is the cloud's own data: nothing waits for upload.
    EXPECT_TRUE(queuedRows(db()).empty());
}

TEST_F(AccountHelperTest, FindsCountsAndPagesAccounts)
{
    // The expected count comes from the chart definition itself, so adding a standard account does
    // not break this test.
    const int all = static_cast<int>(standardChartOfAccounts().size());
    EXPECT_EQ(helper().countAccounts(), all);
    EXPECT_EQ(static_cast<int>(helper().findAccounts().size()), all);
    const Filter underSales{"parentNo = ?", {"42"}};
    EXPECT_EQ(helper().countAccounts(underSales), 3);
    // Of the three accounts under 42, sorted downwards, the offset of 1 skips the highest and the
    // limit of 2 leaves 422 and then 421.
    const auto page = helper().findAccounts(underSales, Page{.limit = 2, .offset = 1, .orderBy = SqlText("accountNo DESC")});
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0].accountNo, QStringLiteral("422"));
    EXPECT_EQ(page[1].accountNo, QStringLiteral("421"));
    EXPECT_EQ(helper().findAccount(standardAccountId(QStringLiteral("216")))->name, QStringLiteral("ضريبة القيمة المضافة"));
    EXPECT_FALSE(helper().findAccount(QStringLiteral("nobody")));

    // The list read never fails; the others pass the error on.
    LogCapture log;
    // A bad filter gives an empty list and a log line, so a caller cannot tell a failed read from
    // an empty chart by the result alone. The count two lines further down throws for the same
    // filter.
    EXPECT_TRUE(helper().findAccounts(Filter{"no_such_column = ?", {1}}).empty());
    EXPECT_TRUE(log.containsPrefix(QStringLiteral("Error finding accounts: ")));
    EXPECT_THROW(helper().countAccounts(Filter{"no_such_column = ?", {1}}), SqliteError);
    // A row the strict reader refuses (no balance) empties the list too.
    db().execute(QStringLiteral("UPDATE accounts SET balance = NULL WHERE accountNo = '421'"));
    // Without clearing, the line logged by the bad filter would satisfy the next check even if the
    // unreadable row had logged nothing.
    log.clear();
    EXPECT_TRUE(helper().findAccounts().empty());
    EXPECT_TRUE(log.containsPrefix(QStringLiteral("Error finding accounts: ")));
}

// One numbering for the tree, the lists and the employees: customers and suppliers keep
// their short numbers, every other parent gives three digits; every stored number
// counts, archived ones and rows the cache has not seen included.
TEST_F(AccountHelperTest, ANewChildTakesTheFirstFreeNumberOfItsParentsRule)
{
    // Both ends are included and the number is not padded: range("1250", 1, 3) gives 12501, 12502
    // and 12503.
    const auto range = [](const char* prefix, int from, int to) {
        QStringList out;
        for (int n = from; n <= to; ++n) out.append(QString::fromLatin1(prefix) + QString::number(n));
        return out;
    };
    QStringList petty;
    // Fills every three-digit number under 518, from 518001 to 518999, so that the next one needs
    // a fourth digit.
    for (int n = 1; n <= 999; ++n) petty.append(QStringLiteral("518%1").arg(n, 3, 10, QLatin1Char('0')));
    // The stored numbers are the children present before the call. The archived flag comes last
    // with a default, so the rows that do not need it can leave it out.
    struct Case {
        const char* name;
        const char* parentNo;
        QStringList stored;
        const char* expected;
        bool archived = false;
    };
    // Customers and suppliers count on after 1250 and 2110: nine customers lead to 125010, and the
    // gap at 12502 stays open, so the next is 12506. Under 518 a gap is filled, 518002 between
    // 518001 and 518003. Account 42 already has children such as 421, yet its next one is 42002,
    // because the three-digit form is what counts there.
    const Case cases[] = {
        {"first customer", "125", {}, "12501"},
        {"first supplier", "211", {}, "21101"},
        {"ninth customer", "125", range("1250", 1, 8), "12509"},
        {"tenth customer", "125", range("1250", 1, 9), "125010"},
        {"12501 to 12505 with 12502 deleted", "125", {"12501", "12503", "12504", "12505"}, "12506"},
        {"customers all archived", "125", range("1250", 1, 3), "12504", true},
        {"first employee", "511", {}, "511001"},
        {"first petty expenses", "518", {}, "518001"},
        {"a gap is filled first", "518", {"518001", "518003"}, "518002"},
        {"an archived child's number is taken", "518", {"518001"}, "518002", true},
        {"the thousandth", "518", petty, "5181000"},
        {"a short parent", "42", {"42001"}, "42002"},
        {"a deeper parent", "12801", {"12801001", "128010010"}, "12801002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the children of the case before by their id prefix. The seeded accounts have to
        // stay, as they are the parents.
        db().execute(QStringLiteral("DELETE FROM accounts WHERE id LIKE 'num-%'"));
        {
            // With one transaction the 999 rows of the largest case are committed once instead of
            // one by one.
            SqliteDatabase::Transaction tx(db());
            // Written past the store: the cache never sees them.
            for (const QString& number : c.stored) {
                Account child = customer(number, number);
                child.id = QStringLiteral("num-") + number;
                child.parentNo = QString::fromLatin1(c.parentNo);
                child.archived = c.archived;
                db().insert(QStringLiteral("accounts"), child.toMap());
            }
            tx.commit();
        }
        // The children are not in the cache, so a number worked out from the cached list would
        // come out as the first one in every case and fail wherever children are stored.
        EXPECT_EQ(helper().nextChildAccountNo(QString::fromLatin1(c.parentNo)), QString::fromLatin1(c.expected));
    }
}

// An edit writes what its form shows: the balance is the postings' and archiving is a
// write of its own, so a copy read before a sale posted puts back neither.
TEST_F(AccountHelperTest, AnEditKeepsTheStoredBalanceAndArchivedFlag)
{
    const Account opened = *helper().createAccount(shopOwner(), customer(QStringLiteral("12501"), QStringLiteral("Huda")));
    Account onForm = opened;  // the form's copy, before the sale
    // Sets the balance as a posting would, up to the parents: account 125 is expected to show 50
    // as well. The copy in onForm still carries the balance from before.
    LedgerRawWrites{service().ledger()}.balanceTo(*opened.id, 50);
    ASSERT_EQ(*helper().archiveAccount(bookkeeper, *opened.id), 1);

    onForm.name = QStringLiteral("Huda Ali");
    onForm.phone = QStringLiteral("0912000000");
    // The outdated values are written out: if the edit stored the whole copy, the balance would
    // fall back to 0 and the account would leave the archive.
    onForm.balance = 0;
    onForm.archived = false;
    const Outcome<Account> edited = helper().updateAccount(bookkeeper, onForm);
    ASSERT_TRUE(edited);
    // The same facts must hold in three places: the returned account, the stored row and the
    // cached entry.
    for (const Account& a : {*edited, *helper().findAccount(*opened.id), *service().ledger().accountById(*opened.id)}) {
        EXPECT_EQ(a.name, QStringLiteral("Huda Ali"));
        EXPECT_EQ(a.phone, QStringLiteral("0912000000"));
        EXPECT_DOUBLE_EQ(a.balance, 50);
        EXPECT_TRUE(a.archived);
    }
    // The parents' balances stay what the posting made them.
    EXPECT_DOUBLE_EQ(service().ledger().accountByNo(QStringLiteral("125"))->balance, 50);
    expectCacheEqualsTable();
}

// --- employees ------------------------------------------------------------------------

class EmployeesTest : public AccountHelperTest {
protected:
    // Builds an unsaved account for any of the three parents an employee needs. Its relatedTo is
    // left empty, since saveEmployee fills it in for the two accounts beside the employee's own.
    static Account under(const char* parentNo, const QString& accountNo, const QString& name)
    {
        Account a;
        a.name = name;
        a.accountNo = accountNo;
        a.type = QStringLiteral("debtor");
        a.subType = QStringLiteral("profits_and_losses");
        a.parentNo = QString::fromLatin1(parentNo);
        return a;
    }
    // The number, padded to three digits, ties the three accounts together: employee 7 gets
    // 511007, 12801007 and 518007. The credit limit of 1000 + n makes each employee recognisable
    // after reading back.
    static Employee newEmployee(int n)
    {
        const QString suffix = QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
        const QString name = QStringLiteral("Employee %1").arg(suffix);
        Employee e;
        e.account = under(FixedAccountNo::employees, QStringLiteral("511") + suffix, name);
        e.account.creditLimit = 1000 + n;
        e.advanceAccount = under(FixedAccountNo::advances, QStringLiteral("12801") + suffix, QStringLiteral("مسحوبات ") + name);
        e.pettyExpenseAccount = under(FixedAccountNo::pettyExpenses, QStringLiteral("518") + suffix, QStringLiteral("نثريات ") + name);
        return e;
    }
    static Filter employeesFilter() { return Filter{"parentNo = ?", {FixedAccountNo::employees}}; }
    // Keeps just success or the refusals. Updates, archives and employee saves return outcomes of
    // different types, and this lets them stand in one case table.
    template <typename T>
    static Outcome<Done> done(const Outcome<T>& outcome)
    {
        if (outcome) return Done{};
        return outcome.refusals();
    }
};

TEST_F(EmployeesTest, EmployeesComeTwelveAPageWithTheirThreeAccounts)
{
    // Fourteen is two more than one page holds, so the second page is checked as a partly filled
    // one.
    for (int n = 1; n <= 14; ++n) ASSERT_TRUE(helper().saveEmployee(bookkeeper, newEmployee(n)));
    expectCacheEqualsTable();
    EXPECT_EQ(helper().countEmployees(employeesFilter()), 14);

    // The second argument is the number of employees to skip, not a page number: 0 and 12, not 0
    // and 1.
    const auto first = helper().findEmployees(employeesFilter(), 0, SqlText("accountNo"));
    const auto second = helper().findEmployees(employeesFilter(), 12, SqlText("accountNo"));
    ASSERT_EQ(first.size(), 12u);
    ASSERT_EQ(second.size(), 2u);
    std::vector<Employee> all = first;
    all.insert(all.end(), second.begin(), second.end());
    // Employee n stands at index n - 1 because the list is sorted by account number and the padded
    // numbers sort as text in the same order as n.
    for (int n = 1; n <= 14; ++n) {
        const Employee& e = all[static_cast<std::size_t>(n - 1)];
        const QString suffix = QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
        SCOPED_TRACE(ss(suffix));
        EXPECT_EQ(e.account.accountNo, QStringLiteral("511") + suffix);
        EXPECT_EQ(e.account.creditLimit, 1000.0 + n);
        ASSERT_TRUE(e.advanceAccount);
        ASSERT_TRUE(e.pettyExpenseAccount);
        EXPECT_EQ(e.advanceAccount->accountNo, QStringLiteral("12801") + suffix);
        EXPECT_EQ(e.pettyExpenseAccount->accountNo, QStringLiteral("518") + suffix);
        // Both related accounts must point to the id that the employee's own account received when
        // it was saved; newEmployee could not know it.
        EXPECT_EQ(e.advanceAccount->relatedTo, e.account.id);
        EXPECT_EQ(e.pettyExpenseAccount->relatedTo, e.account.id);
    }
    // The given order counts.
    EXPECT_EQ(helper().findEmployees(employeesFilter(), 0, SqlText("accountNo DESC")).front().account.accountNo,
              QStringLiteral("511014"));
}

TEST_F(EmployeesTest, RelatedAccountsAreMatchedByParentAmongTheFirstTen)
{
    // An employee may be saved with the own account alone. The two others then stay empty and are
    // not created on the side.
    const Employee saved = *helper().saveEmployee(bookkeeper, Employee{.account = newEmployee(1).account});
    EXPECT_FALSE(saved.advanceAccount);
    const QString own = *saved.account.id;
    // Adds one account that points to the employee. Its parent number then decides whether it is
    // read as the advance account, as the petty expenses account or as neither.
    const auto related = [&](const char* parentNo, const QString& accountNo) {
        Account a = under(parentNo, accountNo, accountNo);
        a.relatedTo = own;
        ASSERT_TRUE(helper().createAccount(shopOwner(), a));
    };
    related(FixedAccountNo::advances, QStringLiteral("12801001"));
    related(FixedAccountNo::advances, QStringLiteral("12801002"));  // read later: wins
    // The parent for the eight accounts below. It does not point to the employee, so it does not
    // use up one of the ten places.
    ASSERT_TRUE(helper().createAccount(shopOwner(), under("", QStringLiteral("99"), QStringLiteral("99"))));
    for (int i = 0; i < 8; ++i) related("99", QStringLiteral("99%1").arg(i));  // neither kind: ignored
    related(FixedAccountNo::pettyExpenses, QStringLiteral("518001"));  // eleventh: not read

    // Two advance accounts and eight others fill the ten places. The petty expenses account is the
    // eleventh, so it is missing from the result although it is stored with the right parent.
    const auto employees = helper().findEmployees(employeesFilter(), 0);
    ASSERT_EQ(employees.size(), 1u);
    ASSERT_TRUE(employees[0].advanceAccount);
    EXPECT_EQ(employees[0].advanceAccount->accountNo, QStringLiteral("12801002"));
    EXPECT_FALSE(employees[0].pettyExpenseAccount);
}

TEST_F(EmployeesTest, EditingRewritesTheThreeAccountsAndAFailedSaveStoresNone)
{
    const Employee saved = *helper().saveEmployee(bookkeeper, newEmployee(1));
    Employee edited = saved;
    edited.account.name = QStringLiteral("Renamed");
    edited.advanceAccount->name = QStringLiteral("مسحوبات Renamed");
    edited.advanceAccount->creditLimit = 300;
    // The accounts carry ids now, so the save rewrites the three rows instead of adding new ones.
    // The count of 2 related accounts below would be 4 if the advance and petty expenses accounts
    // had been created again.
    const auto rewritten = helper().saveEmployee(bookkeeper, edited);
    ASSERT_TRUE(rewritten);
    EXPECT_EQ(rewritten->account.id, saved.account.id);
    EXPECT_EQ(rewritten->advanceAccount->id, saved.advanceAccount->id);
    EXPECT_EQ(service().ledger().accountById(*saved.advanceAccount->id)->creditLimit, 300);
    EXPECT_EQ(helper().countAccounts(Filter{"relatedTo = ?", {jText(*saved.account.id)}}), 2);

    // The third account's number is taken: the two before it are not kept.
    const auto table = byId(tableAccounts());
    // Accounts 511002 and 12801002 are free, while the petty expenses account takes 518001 from
    // the first employee. The exception must undo the two that could have been stored.
    Employee clash = newEmployee(2);
    clash.pettyExpenseAccount->accountNo = saved.pettyExpenseAccount->accountNo;
    EXPECT_THROW(helper().saveEmployee(bookkeeper, clash), SqliteError);
    EXPECT_EQ(byId(tableAccounts()), table);
    expectCacheEqualsTable();

    // An edit whose related account was removed meanwhile stores nothing either.
    Employee stale = *rewritten;
    // The own account could be stored without trouble; the related one no longer exists. The name
    // must still read Renamed, which shows that the three updates stand or fall together.
    stale.account.name = QStringLiteral("Not kept");
    ASSERT_EQ(*helper().deleteAccount(bookkeeper, *stale.pettyExpenseAccount), 1);
    EXPECT_FALSE(helper().saveEmployee(bookkeeper, stale));
    EXPECT_EQ(helper().findAccount(*stale.account.id)->name, QStringLiteral("Renamed"));
}

// Changing an account needs the role of where it stands in the chart, before and after
// the change; a refused change leaves every table as it was.
TEST_F(EmployeesTest, AnAccountIsChangedOnlyByTheRoleOfItsPlaceInTheChart)
{
    const Account supplier = *helper().createAccount(shopOwner(),
        sampleAccount(QStringLiteral("sup-9"), QStringLiteral("21109"), QStringLiteral("creditor"), QStringLiteral("211")));
    const Account buyer = *helper().createAccount(shopOwner(),
        sampleAccount(QStringLiteral("cus-9"), QStringLiteral("12509"), QStringLiteral("debtor"), QStringLiteral("125")));
    const Account cash = *service().ledger().accountByNo(QString::fromLatin1(FixedAccountNo::cash));
    // The same account as buyer, with its id, placed under suppliers. Saving it is a move, so it
    // touches the old place and the new one.
    Account intoSuppliers = buyer;
    intoSuppliers.accountNo = QStringLiteral("21119");
    intoSuppliers.parentNo = QString::fromLatin1(FixedAccountNo::suppliers);
    const User customers = actingUser(QStringLiteral("u-c"), QStringLiteral("Rana"), {QStringLiteral("customers")});
    const User suppliers = actingUser(QStringLiteral("u-s"), QStringLiteral("Omar"), {QStringLiteral("suppliers")});
    // The role column names what is missing. Moving the customer fails for the customers user at
    // the new place and for the suppliers user at the old one, so each of them lacks the other's
    // role. Cash and employees ask for bonds.
    const struct {
        const char* name;
        std::function<Outcome<Done>()> write;
        const char* role;
    } cases[] = {
        {"a supplier renamed by customers", [&] { return done(helper().updateAccount(customers, supplier)); }, "suppliers"},
        {"a customer moved under suppliers", [&] { return done(helper().updateAccount(customers, intoSuppliers)); },
         "suppliers"},
        {"a supplier moved into customers' place", [&] { return done(helper().updateAccount(suppliers, intoSuppliers)); },
         "customers"},
        {"the cash account archived by suppliers", [&] { return done(helper().archiveAccount(suppliers, *cash.id)); },
         "bonds"},
        {"an employee by customers", [&] { return done(helper().saveEmployee(customers, newEmployee(1))); }, "bonds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares a digest of the tables, so a trace left outside the accounts table, such as a
        // queue entry, would be noticed too.
        const auto before = digestTables(db());
        EXPECT_EQ(c.write().refusals(), (Refusals{{RefusalCode::MissingRole, {QLatin1String(c.role)}}}));
        EXPECT_EQ(digestTables(db()), before);
    }
    // The counterpart to the refusals: with the role of the place, the same kinds of change go
    // through.
    EXPECT_TRUE(helper().updateAccount(suppliers, supplier));
    EXPECT_TRUE(helper().archiveAccount(customers, *buyer.id));
    // "bonds" keeps the whole chart, customers and suppliers included.
    const User books = actingUser(QStringLiteral("u-b"), QStringLiteral("Sara"), {QStringLiteral("bonds")});
    // The move that both users were refused needs just the one role here, although it crosses from
    // customers to suppliers.
    EXPECT_TRUE(helper().updateAccount(books, intoSuppliers));
}

TEST_F(EmployeesTest, EmployeeReadsNeverFail)
{
    ASSERT_TRUE(helper().saveEmployee(bookkeeper, newEmployee(1)));
    LogCapture log;
    EXPECT_TRUE(helper().findEmployees(Filter{"no_such_column = ?", {1}}, 0).empty());
    EXPECT_TRUE(log.containsPrefix(QStringLiteral("Error finding employees: ")));
    // A failed employee count gives 0, while countAccounts throws for the same filter.
    EXPECT_EQ(helper().countEmployees(Filter{"no_such_column = ?", {1}}), 0);
    // A related account the strict reader refuses fails the whole page.
    db().execute(QStringLiteral("UPDATE accounts SET balance = NULL WHERE parentNo = '518'"));
    log.clear();
    // The employee's own account is still readable. The broken petty expenses account alone
    // empties the page, so a caller gets no partly filled employee.
    EXPECT_TRUE(helper().findEmployees(employeesFilter(), 0).empty());
    EXPECT_TRUE(log.containsPrefix(QStringLiteral("Error finding employees: ")));
}

// --- refused deletes ------------------------------------------------------------------

TEST_F(AccountHelperTest, AnAccountInUseIsNotDeleted)
{
    const QString id = QStringLiteral("target");
    // Puts the account back to a fresh state before each case, removing the children, journal
    // lines and vouchers the last case left. The row is inserted past the helper, so the cache has
    // to be reloaded to know it.
    const auto addTarget = [&] {
        db().execute(QStringLiteral("DELETE FROM accounts WHERE id = 'target' OR parentNo = '12590'"));
        db().execute(QStringLiteral("DELETE FROM journal_entry_lines"));
        db().execute(QStringLiteral("DELETE FROM bonds"));
        Account a = customer(QStringLiteral("12590"), QStringLiteral("In use"));
        a.id = id;
        db().insert(QStringLiteral("accounts"), a.toMap());
        service().ledger().reloadAccounts();
    };
    // Changes the stored balance and not the cached one, so a deletion that trusted the cache
    // would go through and fail the test.
    const auto setBalance = [&](double b) {
        db().execute(QStringLiteral("UPDATE accounts SET balance = ? WHERE id = 'target'"), {b});
    };
    // Numbers the children 125900, 125901 and so on. Their parent number is what addTarget uses to
    // clear them away again.
    const auto addChildren = [&](int n) {
        for (int i = 0; i < n; ++i) {
            Account child = customer(QStringLiteral("12590%1").arg(i), QStringLiteral("Child"));
            child.id = QStringLiteral("child%1").arg(i);
            child.parentNo = QStringLiteral("12590");
            db().insert(QStringLiteral("accounts"), child.toMap());
        }
    };
    const auto addLines = [&](int n) {
        for (int i = 0; i < n; ++i) {
            JournalEntryLine line = JournalEntryLine::debitLine(id, QStringLiteral("In use"), QStringLiteral("12590"), 5);
            line.id = QStringLiteral("line%1").arg(i);
            line.journalEntryId = QStringLiteral("entry");
            db().insert(QStringLiteral("journal_entry_lines"), line.toMap());
        }
    };
    // Puts the account on one side of the voucher and account 12101 on the other, so that both
    // directions can be tested: being paid from and being paid to must each count as use.
    const auto addVoucher = [&](const QString& bondId, bool fromTarget) {
        Bond b;
        b.id = bondId;
        b.serialNo = QStringLiteral("000000001");
        b.fromAccount = fromTarget ? id : standardAccountId(QStringLiteral("12101"));
        b.toAccount = fromTarget ? standardAccountId(QStringLiteral("12101")) : id;
        b.fromName = b.toName = b.user = b.userName = QStringLiteral("x");
        b.type = QStringLiteral("expense");
        b.price = 5;
        b.createdAt = DateTime::now();
        db().insert(QStringLiteral("bonds"), b.toMap());
    };

    // Message is the text expected in the log and codes are the refusals expected by the caller. A
    // null message marks a case where the deletion has to succeed, and its codes stay empty.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* message;  // none: deleted
        Refusals codes{};     // of the acting user's deletion
    };
    const QStringList named{QStringLiteral("In use")};
    const Refusal balance{RefusalCode::AccountHasBalance, named}, children{RefusalCode::AccountHasChildren, named},
        inUse{RefusalCode::AccountInUse, named};
    // The log text carries the counts, the codes do not. A balance of -0.01 blocks the deletion,
    // but 0.1 + 0.2 - 0.3, which in doubles leaves about 0.00000000000000006 instead of 0, counts
    // as zero.
    const std::vector<Case> cases = {
        {"a balance", [&] { setBalance(12.5); }, "Cannot delete account: its balance is not zero", {balance}},
        {"a negative balance", [&] { setBalance(-0.01); }, "Cannot delete account: its balance is not zero", {balance}},
        {"child accounts", [&] { addChildren(2); }, "Cannot delete account: it has 2 child accounts", {children}},
        {"journal lines", [&] { addLines(3); }, "Cannot delete account: it is used by 3 journal lines", {inUse}},
        {"vouchers from and to it", [&] { addVoucher("b1", true); addVoucher("b2", false); },
         "Cannot delete account: it is used by 2 vouchers", {inUse}},
        {"everything at once",
         [&] {
             // All the obstacles are reported together, in a fixed order, and not just the first
             // one. The four texts come to three codes, as journal lines and vouchers share
             // AccountInUse.
             setBalance(1);
             addChildren(1);
             addLines(1);
             addVoucher("b1", false);
         },
         "Cannot delete account: its balance is not zero, it has 1 child accounts, it is used by 1 journal lines, "
         "it is used by 1 vouchers",
         {balance, children, inUse}},
        {"a floating-point residue", [&] { setBalance(0.1 + 0.2 - 0.3); }, nullptr},
        {"nothing", [] {}, nullptr},
    };
    const User keeper = actingUser(QStringLiteral("u-k"), QStringLiteral("Keeper"), {QStringLiteral("bonds")});
    const User seller = actingUser(QStringLiteral("u-s"), QStringLiteral("Seller"), {QStringLiteral("sell")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        addTarget();
        c.arrange();
        // Done after arranging and before deleting, so the queue check at the end of the loop sees
        // the deletions alone.
        clearQueue();
        LogCapture log;
        // The caller's copy says nothing: the stored account decides.
        Account stale = customer(QStringLiteral("12590"), QStringLiteral("In use"));
        stale.id = id;
        const Outcome<int> deleted = helper().deleteAccount(bookkeeper, stale);
        const int removed = deleted ? *deleted : 0;
        if (c.message) {
            EXPECT_EQ(removed, 0);
            // The whole log is compared: one line with every reason joined. The check stands
            // before the second attempt, which could add lines of its own.
            EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Validation Error - accounts[target]: ") +
                                               QString::fromUtf8(c.message)});
            EXPECT_TRUE(helper().findAccount(id));
            EXPECT_EQ(helper().findAccount(id)->syncStatus, 0);  // not left marked
            EXPECT_TRUE(service().ledger().accountById(id));
            // The acting user's deletion gives every reason as its code, and still keeps it.
            EXPECT_EQ(helper().deleteAccount(keeper, stale).refusals(), c.codes);
            EXPECT_TRUE(helper().findAccount(id));
        } else {
            EXPECT_EQ(removed, 1);
            EXPECT_TRUE(log.lines().isEmpty());
            EXPECT_FALSE(helper().findAccount(id));
            EXPECT_FALSE(service().ledger().accountById(id));
            // The account went with the first deletion, so a second one by a user with the right
            // role finds nothing to delete.
            EXPECT_EQ(helper().deleteAccount(keeper, stale).refusals(), Refusals{{RefusalCode::RecordMissing}});
        }
        // The seller gets the same answer whether the account is still there or already deleted,
        // so the role is checked before the account is looked up.
        EXPECT_EQ(helper().deleteAccount(seller, stale).refusals(),
                  (Refusals{{RefusalCode::MissingRole, {QStringLiteral("bonds")}}}));
        // Only a deletion made goes up to the cloud.
        const std::vector<QueuedRow> queued =
            c.message ? std::vector<QueuedRow>{} : std::vector<QueuedRow>{{"accounts", id, "DELETE"}};
        // Three deletions were tried in this round; at most the first may have left a row in the
        // queue.
        EXPECT_EQ(queuedRows(db()), queued);
    }
}

// A new account takes its number and its place under the parent in the same write; the
// parent says who may open it: customers under "125", suppliers under "211", vouchers'
// accounts elsewhere.
TEST_F(AccountHelperTest, AChildAccountIsNumberedAndStoredInOneWriteByTheRoleOfItsParent)
{
    // The parent alone decides which role is needed. An empty refused means that the account must
    // be created.
    struct Case {
        const char* parentNo;
        QStringList roles;
        std::optional<Refusal> refused;
    };
    const auto missing = [](const char* role) {
        return Refusal{RefusalCode::MissingRole, {QString::fromLatin1(role)}};
    };
    // The bonds role does not open an account under 125, even together with suppliers, although
    // the test above lets it update customers and suppliers. Under 518 it is the role asked for.
    const Case cases[] = {
        {"125", {QStringLiteral("buy")}, missing("customers")},
        {"125", {QStringLiteral("suppliers"), QStringLiteral("bonds")}, missing("customers")},
        {"125", {QStringLiteral("customers")}, std::nullopt},
        {"211", {QStringLiteral("customers")}, missing("suppliers")},
        {"211", {QStringLiteral("suppliers")}, std::nullopt},
        {"518", {QStringLiteral("customers"), QStringLiteral("suppliers")}, missing("bonds")},
        {"518", {QStringLiteral("bonds")}, std::nullopt},
    };
    // The values here are partly ones that must not be kept. The spaces around the name are
    // trimmed, while the number 999 and the balance of 75 give way to the next free number and 0.
    // The credit limit of 500 is taken over.
    Account details;
    details.name = QStringLiteral("  Nile Traders ");
    details.phone = QStringLiteral("0912345678");
    details.creditLimit = 500;
    details.accountNo = QStringLiteral("999");  // the store numbers it
    details.balance = 75;                       // a new account owes nothing
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.parentNo) + " " + ss(c.roles.join(QLatin1Char(','))));
        const Account parent = *service().ledger().accountByNo(QString::fromLatin1(c.parentNo));
        const User actor = actingUser(QStringLiteral("u-a"), QStringLiteral("Amal"), c.roles);
        // Asked for before the creation, so the created account can be held against it. For a
        // refused case the digest also shows that nothing was stored.
        const QString number = helper().nextChildAccountNo(parent.accountNo);
        const auto before = digestTables(db());
        const Outcome<Account> created = helper().createChildAccount(actor, parent, details);
        if (c.refused) {
            EXPECT_EQ(created.refusals(), Refusals{*c.refused});
            EXPECT_EQ(digestTables(db()), before);
            continue;
        }
        ASSERT_TRUE(created);
        EXPECT_EQ(created->accountNo, number);
        EXPECT_EQ(created->parentNo, parent.accountNo);
        // The type comes from the parent, as details leaves it unset.
        EXPECT_EQ(created->type, parent.type);
        EXPECT_EQ(created->name, QStringLiteral("Nile Traders"));
        EXPECT_DOUBLE_EQ(created->balance, 0);
        EXPECT_DOUBLE_EQ(created->creditLimit, 500);
        EXPECT_TRUE(service().ledger().accountById(*created->id));
        // The next one under the same parent takes the next number.
        EXPECT_NE(helper().nextChildAccountNo(parent.accountNo), number);
    }
    expectCacheEqualsTable();

    // The number 125 still exists but the id does not. The expected RecordMissing shows that the
    // parent is looked up by its id, and the actor holds customers so that the role cannot be the
    // reason.
    Account gone = *service().ledger().accountByNo(QStringLiteral("125"));
    gone.id = QStringLiteral("no-such-account");
    const User customers = actingUser(QStringLiteral("u-a"), QStringLiteral("Amal"), {QStringLiteral("customers")});
    EXPECT_EQ(helper().createChildAccount(customers, gone, details).refusals(), Refusals{{RefusalCode::RecordMissing}});
}

}  // namespace
}  // namespace korval::test
