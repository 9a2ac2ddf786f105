// Posting an amount to an account and every account above it in the chart.
#include "korval_pos/services/service_fixture.h"

#include <map>
#include "korval_pos/services/raw_writes.h"

namespace korval::test {
namespace {

// Checks how a debit or credit climbs the chart of accounts. The set-up inserts two chains and an
// orphan; the tests post through LedgerRawWrites, then compare the balances in the accounts table
// with those in the ledger's cache, and look at the rows queued for sync. Parents are named by
// account number while postings and results go by id, so "12" and "a12" are the same account.
// Direct SQL on accounts bypasses the cache, so tests that change rows that way reload the ledger
// before posting.
class BalancePostingTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        // 1 (debtor) > 12 (debtor) > 12101 (debtor);  2 (creditor) > 21 (creditor) > 2101 (debtor)
        insertAccounts({
            sampleAccount("a1", "1", "debtor", std::nullopt, 1000),
            sampleAccount("a12", "12", "debtor", QStringLiteral("1"), 500),
            sampleAccount("a12101", "12101", "debtor", QStringLiteral("12"), 100),
            sampleAccount("a2", "2", "creditor", std::nullopt, 800),
            sampleAccount("a21", "21", "creditor", QStringLiteral("2"), 300),
            sampleAccount("a2101", "2101", "debtor", QStringLiteral("21"), 50),
            sampleAccount("orphan", "9", "debtor", QStringLiteral("99"), 0),
        });
    }
    // Covers the whole chart, so a comparison also catches a change to an account the posting
    // should have left alone.
    std::map<QString, double> stored()
    {
        std::map<QString, double> out;
        for (const Json& row : db().query(QStringLiteral("SELECT id, balance FROM accounts")))
            out[qs(row["id"].get<std::string>())] = row["balance"].get<double>();
        return out;
    }
    std::map<QString, double> cached()
    {
        std::map<QString, double> out;
        for (const Account& a : service().ledger().accounts()) out[*a.id] = a.balance;
        return out;
    }
};

TEST_F(BalancePostingTest, ADebitOrCreditMovesTheAccountAndEveryParentByItsOwnSide)
{
    struct Case {
        const char* name;
        bool debit;
        const char* account;
        double amount;
        // Signed change by account id; an account left out must keep its balance.
        std::map<QString, double> changes;
        // Ids in the order they are queued: the posted account first, then its parents upwards.
        std::vector<const char*> queued;
    };
    // The sign follows the type of the account being changed, not that of the one posted to.
    // Debiting a2101 by 10 takes it from 50 to 60, but its creditor parents fall: a21 from 300 to
    // 290 and a2 from 800 to 790.
    const std::vector<Case> cases = {
        {"debit of a debtor chain", true, "a12101", 40, {{"a12101", 40}, {"a12", 40}, {"a1", 40}},
         {"a12101", "a12", "a1"}},
        {"credit of a debtor chain", false, "a12101", 40, {{"a12101", -40}, {"a12", -40}, {"a1", -40}},
         {"a12101", "a12", "a1"}},
        {"credit of a creditor account", false, "a21", 25.5, {{"a21", 25.5}, {"a2", 25.5}}, {"a21", "a2"}},
        {"debit of a debtor under creditor groups", true, "a2101", 10, {{"a2101", 10}, {"a21", -10}, {"a2", -10}},
         {"a2101", "a21", "a2"}},
        {"a parent number that names no account", true, "orphan", 7, {{"orphan", 7}}, {"orphan"}},
        {"an unknown account", true, "nobody", 7, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute(QStringLiteral("DELETE FROM sync_queue"));
        // Balances carry over from case to case, so the expectation starts from what is stored
        // now, not from the set-up figures.
        auto expected = stored();
        for (const auto& [id, delta] : c.changes) expected[id] += delta;
        if (c.debit) LedgerRawWrites{service().ledger()}.balanceTo(QString::fromLatin1(c.account), c.amount);
        else LedgerRawWrites{service().ledger()}.balanceFrom(QString::fromLatin1(c.account), c.amount);
        // Exact equality of doubles holds because these amounts, 25.5 included, have exact binary
        // forms.
        EXPECT_EQ(stored(), expected);
        EXPECT_EQ(cached(), expected);
        std::vector<QueuedRow> queued;
        for (const char* id : c.queued) queued.push_back({"accounts", id, "UPDATE"});
        EXPECT_EQ(queuedRows(db()), queued);
    }
}

TEST_F(BalancePostingTest, EachSavedAccountIsStampedAndQueuedOnce)
{
    db().execute(QStringLiteral("UPDATE accounts SET syncStatus = 1"));
    service().ledger().reloadAccounts();
    // a12 is already waiting as CREATE. The postings must neither turn that into UPDATE nor add a
    // second row, and it stays first in the queue.
    service().syncService->markForSync(QStringLiteral("accounts"), QStringLiteral("a12"), QStringLiteral("CREATE"));
    LedgerRawWrites{service().ledger()}.balanceTo(QStringLiteral("a12101"), 1);
    LedgerRawWrites{service().ledger()}.balanceFrom(QStringLiteral("a12101"), 2);
    EXPECT_EQ(queuedRows(db()), (std::vector<QueuedRow>{
                                    {"accounts", "a12", "CREATE"},
                                    {"accounts", "a12101", "UPDATE"},
                                    {"accounts", "a1", "UPDATE"},
                                }));
    for (const Account& a : service().ledger().accounts())
        EXPECT_EQ(a.syncStatus, (*a.id == "a12101" || *a.id == "a12" || *a.id == "a1") ? 0 : 1) << ss(*a.id);
}

TEST_F(BalancePostingTest, AFailureMidwayChangesNoBalanceAndNoCache)
{
    const auto before = stored();
    // The trigger stops the root, last in the chain. ABORT undoes just the failing statement, so
    // earlier writes to a12101 and a12 vanish only if the posting as a whole is rolled back.
    db().execute(QStringLiteral("CREATE TRIGGER refuse_root BEFORE UPDATE ON accounts WHEN NEW.id = 'a1' "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_THROW(LedgerRawWrites{service().ledger()}.balanceTo(QStringLiteral("a12101"), 40), SqliteError);
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(cached(), before);
    EXPECT_TRUE(queuedRows(db()).empty());
}

TEST_F(BalancePostingTest, PostingsInOneTransactionAddUpAndReachTheCacheAtCommit)
{
    const auto before = stored();
    {
        SqliteDatabase::Transaction tx(db());
        // A balanced entry whose two sides share the parents.
        LedgerRawWrites{service().ledger()}.balanceTo(QStringLiteral("a12101"), 30);
        // This must build on the uncommitted 530 of a12, giving 500 again; starting from the
        // cached 500 would leave 470.
        LedgerRawWrites{service().ledger()}.balanceFrom(QStringLiteral("a12"), 30);
        // The cache waits for the commit, so a rollback would leave nothing to undo in it.
        EXPECT_EQ(cached(), before);
        tx.commit();
    }
    auto expected = before;
    expected["a12101"] += 30;
    EXPECT_EQ(stored(), expected);
    EXPECT_EQ(cached(), expected);
}

TEST_F(BalancePostingTest, TheCacheHoldsEveryPostedAccountAsStoredWholeNotOnlyItsBalance)
{
    // Old stamps make a cached row that took over just the new balance differ from its stored row.
    db().execute(QStringLiteral("UPDATE accounts SET syncStatus = 1, lastModified = '2025-01-01T00:00:00.000'"));
    service().ledger().reloadAccounts();
    {
        SqliteDatabase::Transaction tx(db());
        LedgerRawWrites{service().ledger()}.balanceTo(QStringLiteral("a12101"), 30);
        LedgerRawWrites{service().ledger()}.balanceFrom(QStringLiteral("a2101"), 12.5);
        tx.commit();
    }
    // Posted outside a transaction of the test's own, on top of the committed one: a12 goes 500,
    // 530, 526.
    LedgerRawWrites{service().ledger()}.balanceFrom(QStringLiteral("a12"), 4);
    for (const Account& cachedAccount : service().ledger().accounts()) {
        SCOPED_TRACE(ss(*cachedAccount.id));
        const auto row = db().queryOne(QStringLiteral("SELECT * FROM accounts WHERE id = ?"), {jText(*cachedAccount.id)});
        ASSERT_TRUE(row);
        // Both sides pass through toMap, so they are compared in the same form, field by field.
        EXPECT_EQ(dumpJson(cachedAccount.toMap()), dumpJson(Account::fromMap(*row).toMap()));
    }
}

TEST_F(BalancePostingTest, AChartWhoseParentsLoopPostsEachAccountOnce)
{
    // x names y's number as its parent and y names x's, so a climb that did not remember visited
    // accounts would never end or would post 5 twice.
    insertAccounts({sampleAccount("x", "70", "debtor", QStringLiteral("71")),
                    sampleAccount("y", "71", "debtor", QStringLiteral("70"))});
    LedgerRawWrites{service().ledger()}.balanceTo(QStringLiteral("x"), 5);
    EXPECT_EQ(stored()["x"], 5);
    EXPECT_EQ(stored()["y"], 5);
}

}  // namespace
}  // namespace korval::test
