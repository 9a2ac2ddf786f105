// Shifts: validation, one open shift per user, pages of 12 newest first, and the
// current shift of the database service (restored at start, per signed-in user).
#include "korval_pos/services/service_fixture.h"
#include "korval_pos/services/shell_state.h"

#include "korval_pos/services/helpers/sales/session_helper.h"
#include "korval_pos/services/shift_closing.h"
#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/log.h"
#include "korval_shared/utils/session_utils.h"

#include "korval_shared/documents/document_test_support.h"
#include "pdf_probe.h"

#include <algorithm>
#include <functional>
#include "korval_pos/services/raw_writes.h"

namespace korval::test {
namespace {

// Runs a SessionHelper against a seeded database to pin down when a shift may be opened, closed,
// rolled over, paged or reported. Shifts are written through SessionRawWrites, through openShift
// and closeAndOpen on behalf of an actor, or by plain inserts; the results are then read back from
// the helper, the queued rows or the log. The sign-in tests instead drive a ShellState, built on
// the first call to shell(), so rows it should restore must be stored and the service reopened
// before that call.
class SessionHelperTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        // A shift's owner is looked up in this table, so the ids nobody, u3 and u9 used further
        // down are refused as unknown users.
        db().executeScript(QStringLiteral(
            "INSERT INTO users (id, name, username) VALUES ('u1', 'Amal', 'amal'), ('u2', 'Badr', 'badr');"));
    }

    // Fetched from the service on each call, so a test that has called openService() works with
    // the helper of the service now open.
    SessionHelper& helper() { return *service().sessionHelper; }

    // Leaves id and finished unset, which makes a new, open shift; validation lines then name it
    // sessions[new].
    static Session shiftOf(const char* userId, const char* name)
    {
        return Session{
            .user = QString::fromLatin1(userId), .userName = QString::fromUtf8(name), .started = DateTime::now()};
    }
    static User userOf(const char* id, const char* name)
    {
        return User{.id = QString::fromLatin1(id), .name = QString::fromUtf8(name)};
    }
    // Counts over all users: a shift is open as long as its finished column is null.
    long long openShifts() { return helper().countSessions(Filter("finished IS NULL")); }
    // Start-up's shell over the service just opened: signing in goes through it.
    AppProvider& shell()
    {
        // Built once and then reused, so the signed-in user and the current shift carry over from
        // one shell() call to the next within a test.
        if (!m_shell) m_shell = std::make_unique<ShellState>(service(), m_dir.filePath(QStringLiteral("store.tw")));
        return m_shell->app();
    }
    std::unique_ptr<ShellState> m_shell;
    void TearDown() override
    {
        // The shell was built over the service, so it goes before the base fixture takes the
        // service down. In a test that never called shell() this does nothing.
        m_shell.reset();
        ServiceFixture::TearDown();
    }
};

TEST_F(SessionHelperTest, ARefusedShiftIsReportedWithItsProblemsInOrder)
{
    struct Case {
        const char* name;
        Session session;
        QString expectedLine;
    };
    Session stranger = shiftOf("nobody", "X");
    // With an id set, the log line names the shift as sessions[s9] instead of sessions[new].
    stranger.id = QStringLiteral("s9");
    const std::vector<Case> cases = {
        {"empty", Session{},
         "Validation Error - sessions[new]: User ID is required, User name is required, User not found"},
        {"unknown user, with id", stranger, "Validation Error - sessions[s9]: User not found"},
        {"no name", shiftOf("u1", ""), "Validation Error - sessions[new]: User name is required"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case, because the check below compares the whole list: exactly
        // one line, with the problems joined in order.
        LogCapture log;
        EXPECT_FALSE(SessionRawWrites{helper()}.createSession(c.session));
        EXPECT_EQ(log.lines(), QStringList{c.expectedLine});
    }
    // A refused shift leaves neither a row nor a queue entry behind.
    EXPECT_EQ(helper().countSessions(Filter::all()), 0);
    EXPECT_TRUE(queuedRows(db()).empty());
}

TEST_F(SessionHelperTest, AUserHoldsOneOpenShiftUntilItIsClosed)
{
    const auto first = SessionRawWrites{helper()}.createSession(shiftOf("u1", "Amal"));
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->id);
    EXPECT_FALSE(first->finished);
    EXPECT_EQ(helper().getUserActiveSession(QStringLiteral("u1")), first);

    {
        // The capture is confined to this block, so it holds just the line of the second, refused
        // shift.
        LogCapture log;
        EXPECT_FALSE(SessionRawWrites{helper()}.createSession(shiftOf("u1", "Amal")));
        EXPECT_EQ(log.lines(),
                  QStringList{QStringLiteral("Validation Error - sessions[new]: User already has an active session")});
    }
    // Another user opens their own at the same time.
    const auto other = SessionRawWrites{helper()}.createSession(shiftOf("u2", "Badr"));
    ASSERT_TRUE(other);
    EXPECT_EQ(openShifts(), 2);

    // The copy keeps the stored id, so the update closes that same shift, and setting finished is
    // what frees the user to open another.
    Session closing = *first;
    closing.finished = DateTime::now();
    const auto closed = SessionRawWrites{helper()}.updateSession(closing);
    ASSERT_TRUE(closed);
    EXPECT_TRUE(closed->finished);
    EXPECT_FALSE(helper().getUserActiveSession(QStringLiteral("u1")));
    const auto next = SessionRawWrites{helper()}.createSession(shiftOf("u1", "Amal"));
    ASSERT_TRUE(next);
    EXPECT_NE(next->id, first->id);
    // Opening the next shift must not touch the end time of the one before it.
    EXPECT_EQ(helper().findSession(*first->id)->finished, closed->finished);

    // One CREATE for each stored shift, in the order they were opened: closing the first adds no
    // further entry, and the refused one has none.
    EXPECT_EQ(queuedRows(db()), (std::vector<QueuedRow>{{"sessions", *first->id, "CREATE"},
                                                        {"sessions", *other->id, "CREATE"},
                                                        {"sessions", *next->id, "CREATE"}}));
    // An update of a shift no longer stored changes nothing.
    Session gone = *next;
    gone.id = QStringLiteral("gone");
    EXPECT_FALSE(SessionRawWrites{helper()}.updateSession(gone));
}

// Opening and rolling shifts name who acts; every refusal leaves every table as it was,
// and a roll that cannot open the next shift leaves the old one open.
TEST_F(SessionHelperTest, ShiftsOpenAndRollOnlyAsTheActorMayAndBothOrNeither)
{
    // The actors differ in one thing each: Amal lacks closeSession, Badr holds it, and Ghost holds
    // it too but has no row in users, so his case gets past the role check and fails on the owner.
    const User amal{.id = QStringLiteral("u1"), .name = QStringLiteral("Amal"), .roles = {QStringLiteral("sell")}};
    const User badr{.id = QStringLiteral("u2"), .name = QStringLiteral("Badr"),
                    .roles = {QStringLiteral("sell"), QStringLiteral("closeSession")}};
    const User ghost{.id = QStringLiteral("u9"), .name = QStringLiteral("Ghost"), .roles = {QStringLiteral("closeSession")}};
    const DateTime eight = *DateTime::local(2025, 3, 1, 8), four = *DateTime::local(2025, 3, 1, 16);
    // The actor comes first, then the owner, then the start. Opening one's own shift needs no
    // closeSession, as Amal shows here.
    const Session open = *helper().openShift(amal, amal, eight);
    EXPECT_EQ(open.user, QStringLiteral("u1"));
    EXPECT_EQ(open.userName, QStringLiteral("Amal"));
    // Badr's shift is closed again at 16:00, which provides the closed shift for the roll case and
    // leaves Amal's as the one open shift.
    Session closed = *helper().openShift(badr, badr, eight);
    closed.finished = four;
    ASSERT_TRUE(SessionRawWrites{helper()}.updateSession(closed));
    const auto missing = [](const char* role) { return Refusals{{RefusalCode::MissingRole, {QLatin1String(role)}}}; };
    const struct {
        const char* name;
        // Held as a function so that the write runs inside the loop, after the tables have been
        // digested, and not while the array is being built.
        std::function<Outcome<Session>()> write;
        Refusals refusals;
    } cases[] = {
        {"another's shift without closeSession", [&] { return helper().openShift(amal, badr, four); },
         missing("closeSession")},
        {"an owner who is no user", [&] { return helper().openShift(ghost, ghost, four); },
         {{RefusalCode::ShiftInvalid}}},
        {"a second open shift", [&] { return helper().openShift(badr, amal, four); },
         {{RefusalCode::ShiftAlreadyOpen, {QStringLiteral("Amal")}}}},
        {"a roll without closeSession", [&] { return helper().closeAndOpen(amal, *open.id, four, amal); },
         missing("closeSession")},
        {"a roll of no stored shift", [&] { return helper().closeAndOpen(badr, QStringLiteral("gone"), four, amal); },
         {{RefusalCode::RecordMissing}}},
        {"a roll of a closed shift", [&] { return helper().closeAndOpen(badr, *closed.id, four, badr); },
         {{RefusalCode::ShiftInvalid}}},
        {"a roll ending before the start",
         [&] { return helper().closeAndOpen(badr, *open.id, *DateTime::local(2025, 3, 1, 7), amal); },
         {{RefusalCode::ShiftInvalid}}},
        {"a roll whose next owner is no user", [&] { return helper().closeAndOpen(badr, *open.id, four, ghost); },
         {{RefusalCode::ShiftInvalid}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Digests taken on both sides of the write show that a refusal changed nothing, including
        // a roll that fails on its next owner after the old shift was found valid to close.
        const auto before = digestTables(db());
        EXPECT_EQ(c.write().refusals(), c.refusals);
        EXPECT_EQ(digestTables(db()), before);
    }

    // Amal owns both the old and the next shift, so the roll can satisfy the rule of one open
    // shift per user only by closing the old one along with opening the new. The old end and the
    // new start are the same moment, 16:00.
    const Session next = *helper().closeAndOpen(badr, *open.id, four, amal);
    EXPECT_EQ(helper().findSession(*open.id)->finished, std::optional<DateTime>(four));
    EXPECT_EQ(next.started, four);
    EXPECT_EQ(next.user, QStringLiteral("u1"));
    EXPECT_EQ(helper().getUserActiveSession(QStringLiteral("u1"))->id, next.id);
}

TEST_F(SessionHelperTest, PagesHold12ShiftsNewestFirst)
{
    QStringList ids;
    for (int i = 0; i < 15; ++i) {
        ids.append(BsonId::generate());
        // Odd values of i go to u1: 1, 3, 5, 7, 9, 11 and 13 make 7 shifts, and u2 gets the other
        // 8.
        Session s = shiftOf(i % 2 ? "u1" : "u2", "Any");
        s.id = ids.back();
        // Finished, since 15 open shifts for two users would break the one-open-shift rule; the
        // plain insert below does not go through the helper that enforces it.
        s.finished = DateTime::now();
        db().insert(QStringLiteral("sessions"), s.toMap());
    }
    // Newest first means descending id here: a BSON id starts with its creation time, so sorting
    // the ids downwards gives the expected order.
    std::sort(ids.begin(), ids.end(), std::greater<>());
    const auto page1 = helper().findSessions(Filter::all(), 0);
    // The second argument is the number of shifts to skip, not a page number: skipping 12 of 15
    // leaves 3.
    const auto page2 = helper().findSessions(Filter::all(), 12);
    ASSERT_EQ(page1.size(), 12u);
    ASSERT_EQ(page2.size(), 3u);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(page1[i].id, ids[i]);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(page2[i].id, ids[12 + i]);
    EXPECT_EQ(helper().countSessions(Filter("user = ?", {"u1"})), 7);
}

TEST_F(SessionHelperTest, AShiftLeftOpenIsRestoredAndEachUserSignsIntoTheirOwn)
{
    // One finished shift and one without an end for the same user, so the restore has to pick by
    // the missing end.
    db().executeScript(
        QStringLiteral("INSERT INTO sessions (id, user, userName, started, finished)"
                       "  VALUES ('old', 'u1', 'Amal', '2025-01-01T08:00:00.000', '2025-01-01T16:00:00.000');"
                       "INSERT INTO sessions (id, user, userName, started) VALUES ('left', 'u1', 'Amal', "
                       "'2025-01-02T08:00:00.000');"));
    // Reopened after the rows are in, and before the first shell() call, so that the shell starts
    // over a database that already holds the open shift.
    openService();
    shell();
    // The shift is current before anyone has signed in.
    ASSERT_TRUE(shell().session());
    EXPECT_EQ(shell().session()->id, QStringLiteral("left"));

    // Its owner signs in: the shift stays, nothing new is opened.
    shell().setUser(userOf("u1", "Amal"));
    EXPECT_EQ(shell().session()->id, QStringLiteral("left"));
    // Signing out leaves the shift alone.
    shell().setUser(std::nullopt);
    EXPECT_FALSE(shell().user());
    EXPECT_EQ(shell().session()->id, QStringLiteral("left"));

    // Another user gets a shift of their own, started now under their name.
    const DateTime before = DateTime::now();
    shell().setUser(userOf("u2", "Badr"));
    ASSERT_TRUE(shell().session());
    EXPECT_EQ(shell().session()->user, QStringLiteral("u2"));
    EXPECT_EQ(shell().session()->userName, QStringLiteral("Badr"));
    EXPECT_GE(shell().session()->started, before);
    const auto badrs = shell().session()->id;
    // Amal's shift stays open while Badr works: switching users closes nothing.
    EXPECT_EQ(openShifts(), 2);

    // Back to the first user: their own open shift again, then the second user's.
    shell().setUser(userOf("u1", "Amal"));
    EXPECT_EQ(shell().session()->id, QStringLiteral("left"));
    shell().setUser(userOf("u2", "Badr"));
    EXPECT_EQ(shell().session()->id, badrs);
    // Still two, so signing in again found the stored shifts and opened no new ones.
    EXPECT_EQ(openShifts(), 2);

    // A user whose shift is refused (unknown to the users table) is left without one.
    {
        LogCapture log;
        shell().setUser(userOf("u3", "Ghost"));
        EXPECT_TRUE(log.contains(QStringLiteral("Validation Error - sessions[new]: User not found")));
    }
    // Badr's shift must not stay current under another user's name; the sign-in itself still
    // stands, with no shift.
    EXPECT_FALSE(shell().session());
    EXPECT_EQ(shell().user()->id, QStringLiteral("u3"));
}

TEST_F(SessionHelperTest, SigningInWithNoShiftOpensOne)
{
    shell();
    EXPECT_FALSE(shell().session());
    shell().setUser(userOf("u1", "Amal"));
    ASSERT_TRUE(shell().session());
    // The shell holds the same shift the database does, field for field, and it was queued like
    // one opened through the helper.
    EXPECT_EQ(shell().session(), helper().getUserActiveSession(QStringLiteral("u1")));
    EXPECT_EQ(queuedRows(db()), (std::vector<QueuedRow>{{"sessions", *shell().session()->id, "CREATE"}}));
}

TEST_F(SessionHelperTest, AShiftReportCountsItsOwnUsersDocumentsAndTheirRefunds)
{
    // The report is written with the device's record, so this test needs a service that has one.
    openServiceWithDevice();
    const auto at = [](int hour, int minute = 0) { return *DateTime::local(2025, 3, 7, hour, minute); };
    // Two users' shifts overlap from 10:00 to 14:00.
    const Session amal = *SessionRawWrites{helper()}.createSession(
        Session{.user = QStringLiteral("u1"), .userName = QStringLiteral("Amal"), .started = at(8)});
    ASSERT_TRUE(SessionRawWrites{helper()}.createSession(
        Session{.user = QStringLiteral("u2"), .userName = QStringLiteral("Badr"), .started = at(10)}));
    // Inserts the sale row directly, so the test sets its creation time, signs and sync status
    // freely, without the rules for making a sale.
    const auto document = [&](const char* user, const char* name, const char* type, DateTime when, double total,
                              double cash, double ePayment, double tax, int syncStatus = 0) {
        Sell s = shiftSale(user, name, type, total, cash, ePayment, tax);
        s.invoiceNo = BsonId::generate().right(9);
        s.createdAt = when;
        Json row = s.toMap();
        // Set on the row after toMap(), so the argument decides what is stored; a row at -2 is
        // left out of the report.
        row["syncStatus"] = syncStatus;
        db().insert(QStringLiteral("sales"), row);
    };
    document("u1", "Amal", "Cash", at(9), 115, 115, 0, 15);
    document("u1", "Amal", "Dual", at(11), 230, 100, 130, 30);
    document("u2", "Badr", "Cash", at(11, 30), 460, 460, 0, 60);  // Badr's, in Amal's time
    document("u1", "Amal", "Return", at(12), -46, -46, 0, -6);
    // Stored with positive amounts, unlike the return above, yet it must still lower the totals:
    // the type decides the sign, not the stored number. Its cash and e-payment are both 0.
    document("u1", "Amal", "CreditNote", at(13), 23, 0, 0, 3);
    document("u1", "Amal", "Cash", at(7), 999, 999, 0, 99);         // before the shift
    document("u1", "Amal", "sell", at(12, 30), 57.5, 0, 0, 7.5, -2);  // an open table order

    SessionUtils summary;
    // Amal's shift has no end yet, so 14:00 is passed as the end of the period; the call fills
    // summary and returns the path of the PDF.
    const QString path = writeShiftReport(*service().sessionHelper, service().deviceHelper->getDevice(), amal, at(14), summary);
    ASSERT_EQ(summary.userRows.size(), 1u);
    const SessionData& row = summary.userRows[0];
    EXPECT_EQ(row.userName, QStringLiteral("Amal"));
    // 169: the credit note moved no cash, and the 7:00 sale falls before the shift.
    EXPECT_DOUBLE_EQ(row.cash, 115 + 100 - 46);
    EXPECT_DOUBLE_EQ(row.ePayment, 130);
    // 36: the return's tax is stored as -6 and the credit note's as 3, and both come off.
    EXPECT_DOUBLE_EQ(row.tax, 15 + 30 - 6 - 3);
    // The shift's totals are its rows': refunds come off them too.
    EXPECT_DOUBLE_EQ(summary.cash, row.cash);
    EXPECT_DOUBLE_EQ(summary.ePayment, row.ePayment);
    EXPECT_DOUBLE_EQ(summary.tax, row.tax);
    // 276, which is 23 less than cash and e-payment together (169 + 130 = 299), because the credit
    // note was paid out by neither.
    EXPECT_DOUBLE_EQ(summary.total, 115 + 230 - 46 - 23);
    EXPECT_EQ(summary.returnsCount, 2);

    const PdfProbe report = PdfProbe::fromFile(path);
    const QString text = report.text();
    EXPECT_TRUE(text.contains(QStringLiteral("Amal")));
    // Badr's 11:30 sale lies within Amal's hours, so it is the user and not the time that keeps it
    // out.
    EXPECT_FALSE(text.contains(QStringLiteral("Badr")));
    // The printed cash, e-payment, tax and total, matching the figures checked above.
    for (const char* amount : {"169.00", "130.00", "36.00", "276.00"})
        EXPECT_TRUE(PdfProbe::reads(text, QString::fromLatin1(amount))) << amount << "\n" << text.toStdString();
}

}  // namespace
}  // namespace korval::test
