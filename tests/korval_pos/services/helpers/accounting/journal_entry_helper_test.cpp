// Journal entries: the balanced-entry rule and its exact refusals, storage with lines in
// order, postings up the chart, the counter, updates that reverse and repost, the
// in-transaction pair, and that a failure part-way leaves nothing behind.
#include "korval_pos/services/helpers/posting_fixture.h"

#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"
#include "korval_shared/utils/log.h"

#include <functional>
#include "korval_pos/services/raw_writes.h"

namespace korval::test {
namespace {

// The fixture inherits the service and its database, and adds only the ways to build users, lines
// and entries. Tests compare balances as absolute numbers, so they rely on every account starting
// at zero.
class JournalEntryHelperTest : public PostingFixture {
protected:
    // The helper comes from the service's own wiring, so it shares the counter, the database and
    // the change listener that the tests inspect.
    JournalEntryHelper& helper() { return *service().journalEntryHelper; }
    const User keeper{.roles = {QStringLiteral("bonds")}};

    // Builds a line from an account number and derives the account id with standardAccountId. The
    // triggers in later tests match the literal id 'acc-216', so they fire only while that
    // function gives this id for 216. The journalEntryId stays unset here; storing the entry fills
    // it in.
    static JournalEntryLine line(const char* accountNo, double debit, double credit)
    {
        JournalEntryLine l;
        l.accountId = standardAccountId(QString::fromLatin1(accountNo));
        l.accountNo = QString::fromLatin1(accountNo);
        l.accountName = QStringLiteral("Account ") + l.accountNo;
        l.debit = debit;
        l.credit = credit;
        return l;
    }
    // The serial is read when the entry is built, and reading it does not move the counter. Two
    // entries built before either is stored therefore carry the same serial. The id is left empty,
    // so a test that needs a known id sets it afterwards.
    JournalEntry entry(std::vector<JournalEntryLine> lines)
    {
        return JournalEntry{.serialNo = service().counters().getCurrentJournalEntryNo(),
                            .createdAt = *DateTime::local(2025, 3, 1, 9, 0, 0),
                            .type = QStringLiteral("manual"),
                            .user = QStringLiteral("u1"),
                            .userName = QStringLiteral("Salma"),
                            .lines = std::move(lines)};
    }
};

TEST_F(JournalEntryHelperTest, ABalancedEntryIsStoredPostedUpTheChartNumberedAndAnnounced)
{
    // The listener reads the entry back and dereferences the result, so the entry and its lines
    // must already be readable when the change is announced.
    std::vector<JournalEntry> announced;
    service().databaseListener->onRecordChanged.subscribe([&](const RecordChange& c) {
        if (c.table == QLatin1String("journal_entries") && c.operation == RecordOp::Create)
            announced.push_back(*helper().findJournalEntryWithLines(c.id));
    });
    // Taken before the create, because a successful create moves the counter on.
    const QString serial = service().counters().getCurrentJournalEntryNo();

    JournalEntry e = entry({line("12101", 115, 0), line("421", 0, 100), line("216", 0, 15)});
    const auto stored = helper().createJournalEntry(keeper, e);

    ASSERT_TRUE(stored);
    ASSERT_TRUE(stored->id);
    EXPECT_FALSE(e.id);  // the caller's record keeps its own (empty) id
    EXPECT_EQ(stored->serialNo, serial);
    ASSERT_EQ(stored->lines.size(), 3u);
    // This is the order in which the lines were passed in. Sorting by account number as text would
    // put 216 before 421, so the check tells written order from sorted order.
    const char* order[] = {"12101", "421", "216"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(stored->lines[i].accountNo, QString::fromLatin1(order[i]));
        EXPECT_EQ(stored->lines[i].journalEntryId, *stored->id);
    }
    // Debtor accounts rise with a debit, creditor accounts with a credit, all the way up.
    for (const char* no : {"12101", "121", "12", "1"}) EXPECT_DOUBLE_EQ(balanceOf(no), 115) << no;
    for (const char* no : {"421", "42", "4"}) EXPECT_DOUBLE_EQ(balanceOf(no), 100) << no;
    for (const char* no : {"216", "21"}) EXPECT_DOUBLE_EQ(balanceOf(no), 15) << no;
    EXPECT_DOUBLE_EQ(balanceOf("2"), 15);
    // Balances are read in two ways, balanceOf and cachedBalanceOf, and a posting must show in
    // both, for the posted account as well as for its ancestors.
    EXPECT_DOUBLE_EQ(cachedBalanceOf("12101"), 115);
    EXPECT_DOUBLE_EQ(cachedBalanceOf("4"), 100);
    // After a create the stored counter holds the serial just used, while getCurrentJournalEntryNo
    // already returns a different one for the next entry.
    EXPECT_EQ(storedCounter("currentJournalEntry"), serial);
    EXPECT_NE(service().counters().getCurrentJournalEntryNo(), serial);
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0].id, stored->id);
    EXPECT_EQ(announced[0].lines.size(), 3u);
}

TEST_F(JournalEntryHelperTest, RefusedEntriesAreReportedWithTheirExactTextAndWriteNothing)
{
    struct Case {
        const char* name;
        std::vector<JournalEntryLine> lines;
        const char* expected;
    };
    // The cases also fix the order of the checks. A single line of 5 is reported as unbalanced,
    // not as too short, so the line count only decides once the sums agree, as with one zero line
    // or none. In the negative case both sides sum to -100 and there are three lines, so only the
    // sign check can refuse it.
    const std::vector<Case> cases = {
        {"one cent off", {line("12101", 100, 0), line("421", 0, 100.01)},
         "Business Logic Error: JournalEntry is unbalanced: Σ debit 100.00 ≠ Σ credit 100.01"},
        {"single non-zero line", {line("12101", 5, 0)},
         "Business Logic Error: JournalEntry is unbalanced: Σ debit 5.00 ≠ Σ credit 0.00"},
        {"single zero line", {line("12101", 0, 0)},
         "Business Logic Error: JournalEntry must have at least 2 lines (debit + credit)."},
        {"no lines", {}, "Business Logic Error: JournalEntry must have at least 2 lines (debit + credit)."},
        {"negative amounts that balance", {line("12101", -50, 0), line("421", -50, 0), line("216", 0, -100)},
         "Business Logic Error: JournalEntry lines cannot have negative amounts"},
    };
    int announced = 0;
    service().databaseListener->onRecordChanged.subscribe([&](const RecordChange& c) {
        if (c.table == QLatin1String("journal_entries") && c.operation == RecordOp::Create) ++announced;
    });
    const QString before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case means the comparison below sees only that case's output,
        // which must be exactly one line. The expected text holds Σ and ≠, hence the conversion
        // from UTF-8.
        LogCapture log;
        EXPECT_FALSE(helper().createJournalEntry(keeper, entry(c.lines)));
        EXPECT_EQ(log.lines(), QStringList{QString::fromUtf8(c.expected)});
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(announced, 0);
}

// Each write is tried first by users without the role and then by the keeper with the same data,
// which shows that the role alone caused the refusal.
TEST_F(JournalEntryHelperTest, OnlyAUserWithTheBondsRoleWritesAnEntry)
{
    const auto created = helper().createJournalEntry(keeper, entry({line("12101", 50, 0), line("421", 0, 50)}));
    ASSERT_TRUE(created);
    JournalEntry changed = *created;
    // The id of the stored entry is kept, so this is an update of that entry from 50 to 70.
    changed.lines = {line("12101", 70, 0), line("421", 0, 70)};
    const struct {
        const char* name;
        std::function<Outcome<JournalEntry>(const User&)> write;
    } writes[] = {
        {"create", [&](const User& u) { return helper().createJournalEntry(u, entry({line("12101", 9, 0), line("421", 0, 9)})); }},
        {"update", [&](const User& u) { return helper().updateJournalEntry(u, changed); }},
    };
    // One user has no roles and the other has several unrelated ones; both must get the same
    // refusal, which names the missing role.
    const User others[] = {User{}, User{.roles = {QStringLiteral("receipt"), QStringLiteral("catch_receipt"),
                                                  QStringLiteral("suppliers")}}};
    for (const auto& w : writes) {
        SCOPED_TRACE(w.name);
        // Taken anew for each write, because the keeper's successful call at the end of the
        // previous round has changed the data.
        const QString before = snapshot();
        for (const User& other : others)
            EXPECT_EQ(w.write(other).refusals(), (Refusals{{RefusalCode::MissingRole, {QStringLiteral("bonds")}}}));
        EXPECT_EQ(snapshot(), before);
        EXPECT_TRUE(w.write(keeper));
    }
    // The update replaces 50 with 70 and the keeper's create adds 9, so 70 + 9 = 79.
    EXPECT_DOUBLE_EQ(balanceOf("12101"), 79);
}

TEST_F(JournalEntryHelperTest, ATenthOfACentIsWithinBalanceAndZeroEntriesStillCount)
{
    // The sides differ by 0.009 and the entry is accepted, whereas the refusal test shows that 100
    // against 100.01 is not.
    ASSERT_TRUE(helper().createJournalEntry(keeper, entry({line("12101", 100, 0), line("421", 0, 100.009)})));
    const QString counter = storedCounter("currentJournalEntry");
    // Two zero lines meet both the line count and the balance rule. The entry leaves the balances
    // alone but still uses up a serial.
    const auto zero = helper().createJournalEntry(keeper, entry({line("12101", 0, 0), line("421", 0, 0)}));
    ASSERT_TRUE(zero);
    EXPECT_DOUBLE_EQ(balanceOf("12101"), 100);
    EXPECT_NE(storedCounter("currentJournalEntry"), counter);
}

TEST_F(JournalEntryHelperTest, ALineWithBothSidesPostsBoth)
{
    // Debits are 10 and credits 4 + 6, so the entry balances. Account 12101 gets both sides of its
    // line and ends at 10 - 4 = 6.
    ASSERT_TRUE(helper().createJournalEntry(keeper, entry({line("12101", 10, 4), line("421", 0, 6)})));
    EXPECT_DOUBLE_EQ(balanceOf("12101"), 6);
    EXPECT_DOUBLE_EQ(balanceOf("421"), 6);
}

// Both entries must be built before the first create, or the second would pick up the next serial.
// The create keeps the serial it is given and advances the stored counter by one each time,
// without comparing the two.
TEST_F(JournalEntryHelperTest, TwoEntriesBuiltFromOneCounterValueShareTheSerialAndTheCounterMovesTwice)
{
    JournalEntry a = entry({line("12101", 1, 0), line("421", 0, 1)});
    JournalEntry b = entry({line("12101", 2, 0), line("421", 0, 2)});
    const QString start = storedCounter("currentJournalEntry");
    ASSERT_TRUE(helper().createJournalEntry(keeper, a));
    ASSERT_TRUE(helper().createJournalEntry(keeper, b));
    const auto rows = db().query(QStringLiteral("SELECT serialNo FROM journal_entries"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["serialNo"], rows[1]["serialNo"]);
    EXPECT_EQ(storedCounter("currentJournalEntry").toInt(), start.toInt() + 2);
}

// An id set by the caller is kept, so storing it twice hits the existing row. That surfaces as an
// SqliteError and not as an empty outcome.
TEST_F(JournalEntryHelperTest, AStoredIdIsRefusedOnceWithoutRetriesAndLeavesEverythingAsItWas)
{
    JournalEntry first = entry({line("12101", 30, 0), line("421", 0, 30)});
    first.id = QStringLiteral("je-1");
    ASSERT_TRUE(helper().createJournalEntry(keeper, first));
    const QString before = snapshot();
    // Created after the first entry is stored, so it counts only the statements of the second
    // attempt. A count above one would mean the insert had been retried.
    StatementCounter statements(db());
    JournalEntry again = entry({line("12101", 99, 0), line("421", 0, 99)});
    again.id = QStringLiteral("je-1");
    EXPECT_THROW(helper().createJournalEntry(keeper, again), SqliteError);
    EXPECT_EQ(statements.count(QStringLiteral("INSERT INTO \"journal_entries\"")), 1);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(JournalEntryHelperTest, AFailingLineInsertRollsBackTheEntryAndItsEarlierPostings)
{
    // The failure comes after the entry row and its first line are written.
    db().executeScript(QStringLiteral(
        "CREATE TRIGGER boom BEFORE INSERT ON journal_entry_lines WHEN NEW.accountId = 'acc-216' "
        "BEGIN SELECT RAISE(ABORT, 'injected failure'); END;"));
    // The trigger matches the third line, 216, so by the time it aborts, the lines for 12101 and
    // 421 have gone through and must be undone.
    const QString before = snapshot();
    EXPECT_THROW(helper().createJournalEntry(keeper, entry({line("12101", 115, 0), line("421", 0, 100), line("216", 0, 15)})),
                 SqliteError);
    EXPECT_EQ(snapshot(), before);
    // The cached balance is checked apart from the snapshot; nothing was posted to 12101 before,
    // so it must read 0 and not 115.
    EXPECT_DOUBLE_EQ(cachedBalanceOf("12101"), 0);
}

TEST_F(JournalEntryHelperTest, UpdateReversesTheStoredLinesAndPostsTheNewOnesInOneGo)
{
    auto created = helper().createJournalEntry(keeper, entry({line("12101", 50, 0), line("421", 0, 50)}));
    ASSERT_TRUE(created);
    const QString counter = storedCounter("currentJournalEntry");
    std::vector<JournalEntry> updated;
    service().databaseListener->onRecordChanged.subscribe([&](const RecordChange& c) {
        if (c.table == QLatin1String("journal_entries") && c.operation == RecordOp::Update)
            updated.push_back(*helper().findJournalEntryWithLines(c.id));
    });

    // The same lines again: every balance as it was.
    JournalEntry same = *created;
    // Here the entry's sourceId is its own id, and the update must still go through. Posting
    // without first reversing the stored lines would leave 12101 at 100 instead of 50.
    same.sourceId = created->id;
    ASSERT_TRUE(helper().updateJournalEntry(keeper, same));
    EXPECT_DOUBLE_EQ(balanceOf("12101"), 50);
    EXPECT_DOUBLE_EQ(balanceOf("421"), 50);

    JournalEntry changed = *created;
    // Debit 80 equals credits 70 + 10. The debit moves from 12101 to 12102, both under 121, so the
    // parent goes from 50 to 0 and then to 80.
    changed.lines = {line("12102", 80, 0), line("421", 0, 70), line("216", 0, 10)};
    const auto stored = helper().updateJournalEntry(keeper, changed);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->lines.size(), 3u);
    EXPECT_EQ(stored->lines[0].accountNo, QStringLiteral("12102"));
    // The old lines are replaced, not kept beside the new ones, which would make five rows.
    EXPECT_EQ(rowCount("journal_entry_lines"), 3);
    EXPECT_DOUBLE_EQ(balanceOf("12101"), 0);
    EXPECT_DOUBLE_EQ(balanceOf("12102"), 80);
    EXPECT_DOUBLE_EQ(balanceOf("121"), 80);
    EXPECT_DOUBLE_EQ(balanceOf("421"), 70);
    EXPECT_DOUBLE_EQ(balanceOf("216"), 10);
    EXPECT_DOUBLE_EQ(cachedBalanceOf("12102"), 80);
    // An update keeps the entry's serial, so the counter must not move. Each of the two updates is
    // announced exactly once.
    EXPECT_EQ(storedCounter("currentJournalEntry"), counter);
    EXPECT_EQ(updated.size(), 2u);

    // A rewrite that fails half-way restores the reversed balances too.
    db().executeScript(QStringLiteral(
        "CREATE TRIGGER boom BEFORE INSERT ON journal_entry_lines WHEN NEW.accountId = 'acc-216' "
        "BEGIN SELECT RAISE(ABORT, 'injected failure'); END;"));
    const QString before = snapshot();
    // The new lines include 216, so the trigger aborts the rewrite after the stored lines have
    // been reversed.
    EXPECT_THROW(helper().updateJournalEntry(keeper, changed), SqliteError);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(JournalEntryHelperTest, UpdateRefusalsChangeNothing)
{
    auto created = helper().createJournalEntry(keeper, entry({line("12101", 50, 0), line("421", 0, 50)}));
    ASSERT_TRUE(created);
    const QString before = snapshot();

    JournalEntry missing = *created;
    missing.id = QStringLiteral("nope");
    JournalEntry unbalanced = *created;
    unbalanced.lines[1].credit = 40;
    JournalEntry negative = *created;
    // Both sides sum to -10, so the sign of the amounts is the only reason to refuse. An update
    // reports this with the same text as an unbalanced entry, unlike a create, which has a
    // separate message.
    negative.lines = {line("12101", -5, 0), line("421", -5, 0), line("216", 0, -10)};
    struct Case {
        const char* name;
        JournalEntry e;
        const char* expected;
    };
    for (const Case& c : {Case{"not stored", missing, "Business Logic Error: Original JournalEntry not found for update"},
                          Case{"unbalanced", unbalanced,
                               "Business Logic Error: JournalEntry is unbalanced or has fewer than 2 lines"},
                          Case{"negative", negative,
                               "Business Logic Error: JournalEntry is unbalanced or has fewer than 2 lines"}}) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_FALSE(helper().updateJournalEntry(keeper, c.e));
        EXPECT_EQ(log.lines(), QStringList{QString::fromUtf8(c.expected)});
    }
    EXPECT_EQ(snapshot(), before);
    JournalEntry noId = *created;
    // An update without an id raises invalid_argument, whereas an unknown id is logged and gives
    // an empty outcome.
    noId.id.reset();
    EXPECT_THROW(helper().updateJournalEntry(keeper, noId), std::invalid_argument);
}

TEST_F(JournalEntryHelperTest, TheInTransactionPairStandsOrFallsWithTheCallersDocument)
{
    // Writes a document row and its journal entry in one transaction owned by the caller. An
    // exception before the commit leaves the scope with the transaction uncommitted, which must
    // undo both rows. The fixed ids can be used again in the last run only because the first two
    // runs leave nothing stored.
    const auto writeDocument = [&](bool completes, std::vector<JournalEntryLine> lines) {
        SqliteDatabase::Transaction tx(db());
        db().insert(QStringLiteral("sales"), Json{{"id", "doc-1"}, {"invoiceNo", "000000001"}});
        JournalEntry e = entry(std::move(lines));
        e.id = QStringLiteral("je-doc");
        JournalRawWrites{helper()}.createJournalEntryInTxn(e, tx);
        JournalRawWrites{helper()}.applyJournalEntryPostCommit(e);
        if (!completes) throw std::runtime_error("the document failed");
        tx.commit();
    };
    const QString before = snapshot();
    try {
        // Debit 20 against credit 10 raises JournalEntryRefused inside the transaction, where
        // createJournalEntry would log and return an empty outcome. The exception is what stops
        // the caller from reaching its commit.
        writeDocument(true, {line("12101", 20, 0), line("421", 0, 10)});
        FAIL() << "an unbalanced entry must raise";
    } catch (const JournalEntryRefused& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("JournalEntry is unbalanced: Σ debit ")));
    }
    EXPECT_THROW(writeDocument(false, {line("12101", 20, 0), line("421", 0, 20)}), std::runtime_error);
    EXPECT_EQ(snapshot(), before);

    // Subscribed after the two failed runs, so the count covers only the document that completes.
    int announced = 0;
    service().databaseListener->onRecordChanged.subscribe([&](const RecordChange& c) {
        if (c.table == QLatin1String("journal_entries") && c.operation == RecordOp::Create) ++announced;
    });
    writeDocument(true, {line("12101", 20, 0), line("421", 0, 20)});
    EXPECT_EQ(rowCount("sales"), 1);
    const auto stored = helper().findJournalEntryWithLines(QStringLiteral("je-doc"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->lines.size(), 2u);
    EXPECT_DOUBLE_EQ(balanceOf("12101"), 20);
    EXPECT_DOUBLE_EQ(cachedBalanceOf("12101"), 20);
    EXPECT_EQ(announced, 1);
}

TEST_F(JournalEntryHelperTest, FindsReadEntriesWithoutLinesAndLinesInWrittenOrder)
{
    // The credit line comes first, so the later check of line order cannot pass by sorting on
    // account number or by putting debits first.
    for (double amount : {1.0, 2.0, 3.0})
        ASSERT_TRUE(helper().createJournalEntry(keeper, entry({line("421", 0, amount), line("12101", amount, 0)})));
    // With a limit of 2 and the newest row first, entries[0] is the entry for 3 and the one for 1
    // is left out. The lines are not loaded with the entries; loadLinesFor fetches them by entry
    // id.
    const auto entries = helper().findJournalEntries(Filter::all(), 2, SqlText("rowid DESC"));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[0].lines.empty());
    const auto lines = helper().loadLinesFor(*entries[0].id);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].accountNo, QStringLiteral("421"));
    EXPECT_DOUBLE_EQ(lines[0].credit, 3);
    EXPECT_FALSE(helper().findJournalEntryWithLines(QStringLiteral("missing")));
}

}  // namespace
}  // namespace korval::test
