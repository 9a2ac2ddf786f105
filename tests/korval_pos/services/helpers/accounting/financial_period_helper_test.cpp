// Accounting periods: the current one, the checks before closing, the balances and
// totals a period closes with, and the automatic close that opens the next period.
#include "korval_pos/services/helpers/accounting/financial_period_helper.h"

#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/accounting/ledger_checkpoints.h"
#include "korval_pos/services/helpers/accounting/ledger_reader.h"

#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/refusal_texts.h"
#include "korval_pos/services/helpers/access/role_rules.h"
#include "korval_pos/services/helpers/devices/device_helper.h"
#include "korval_pos/services/helpers/devices/document_counters.h"
#include "korval_pos/services/service_fixture.h"
#include "korval_shared/models/bond.h"
#include "korval_shared/models/device.h"
#include "korval_shared/models/journal_entry.h"
#include "korval_shared/models/journal_entry_line.h"
#include "test_fixtures/standard_chart.h"
#include "test_fixtures/shop_owner.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include "korval_pos/services/raw_writes.h"

namespace korval::test {
namespace {

// Drives FinancialPeriodHelper through the life of a period: opening it from the shop record's
// last closing, checking it, closing it with its figures and opening the next. The fixture writes
// vouchers and journal entries straight into the tables and moves the ledger's balances alongside,
// so the tests can date documents freely. Most tests set the device, add a period, add documents,
// clear the sync queue and then close, because the queue rows expected afterwards must come from
// the close alone. Figures are read from the stored period, not just from the returned one, and
// failed or refused calls are checked by dumping the touched tables before and after.
DateTime midnight(const QDate& d) { return *DateTime::local(d.year(), d.month(), d.day()); }
DateTime today() { return midnight(QDate::currentDate()); }

// The reasons as the closing page shows them in Arabic.
QStringList arabic(const Refusals& reasons)
{
    QStringList out;
    for (const Refusal& r : reasons) out << refusalText(r, RefusalTexts::arabic());
    return out;
}

class FinancialPeriodHelperTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        openServiceWithDevice();
        seedStandardChart(service());
        // Opening the service and seeding the chart queue rows of their own; an empty queue lets a
        // test compare it in full with what its own calls added.
        db().execute(QStringLiteral("DELETE FROM sync_queue"));
    }
    FinancialPeriodHelper& helper() { return *service().financialPeriodHelper; }
    // The finance centre's role edits periods; closing one takes the journal's and the settings' roles.
    const User accountant{.id = QStringLiteral("user-7"), .roles = {QStringLiteral("suppliers")}};
    // Lacks the suppliers role, so this user can close a period but not open or edit one by hand.
    const User closer{.id = QStringLiteral("user-7"), .roles = {QStringLiteral("bonds"), QStringLiteral("settingsManage")}};

    QString addPeriod(const DateTime& start, const DateTime& end, const QString& status = QStringLiteral("open"))
    {
        FinancialPeriod p = FinancialPeriodDatabase::createPeriod(start, end, {}, false);
        // The status is set before the insert, which stores a closed period without running a
        // close and its checks.
        p.status = status;
        return *helper().insertFinancialPeriod(accountant, p);
    }
    void setDevice(const DateTime& lastClosing, int closeEvery)
    {
        Device d = *service().deviceHelper->getDevice();
        // The next period is worked out from the last closing and the number of months in
        // closeEvery.
        d.lastClosing = lastClosing;
        d.closeEvery = closeEvery;
        // A number other than zero, so a test can see whether a close reset the journal counter or
        // left it alone.
        d.currentJournalEntry = QStringLiteral("000000042");
        ASSERT_TRUE(service().deviceHelper->updateDevice(shopOwner(), d));
    }
    // A numbered voucher stored and posted as the purchase flow does.
    void addVoucher(const QString& fromNo, const QString& toNo, double price, const DateTime& at)
    {
        Bond b{.serialNo = QStringLiteral("000000001"), .fromAccount = standardAccountId(fromNo),
               .toAccount = standardAccountId(toNo), .price = price, .createdAt = at};
        // Goes past the bond helper, so no role or closed-period check applies; one test uses this
        // to place a voucher in a quarter already closed.
        db().insert(QStringLiteral("bonds"), b.toMap());
        // Keeps the chart in step with the inserted row: 100 from 12101 to 541 lowers the first by
        // 100 and raises the second by 100.
        LedgerRawWrites{service().ledger()}.balanceFrom(b.fromAccount, price);
        LedgerRawWrites{service().ledger()}.balanceTo(b.toAccount, price);
    }
    // A two-line journal entry stored and posted as the sale flow does.
    void addEntry(const QString& debitNo, const QString& creditNo, double amount, const DateTime& at,
                  const char* serialNo = "000000001")
    {
        JournalEntry e{.serialNo = QString::fromLatin1(serialNo), .createdAt = at, .date = at,
                       .type = QStringLiteral("sale"), .user = QStringLiteral("u1"), .userName = QStringLiteral("User")};
        const Json row = e.toMap();
        db().insert(QStringLiteral("journal_entries"), row);
        // The id is read from the very row that was stored, since `e` was given none and the lines
        // must point at that row.
        const QString id = qs(row["id"].get<std::string>());
        for (const auto& [no, debit] : {std::pair{debitNo, true}, std::pair{creditNo, false}}) {
            JournalEntryLine l{.journalEntryId = id, .accountId = standardAccountId(no), .accountNo = no,
                               .debit = debit ? amount : 0, .credit = debit ? 0 : amount};
            db().insert(QStringLiteral("journal_entry_lines"), l.toMap());
        }
        // The debit side takes the `to` movement and the credit side the `from` movement, as the
        // two accounts of a voucher do.
        LedgerRawWrites{service().ledger()}.balanceTo(standardAccountId(debitNo), amount);
        LedgerRawWrites{service().ledger()}.balanceFrom(standardAccountId(creditNo), amount);
    }
    BalanceMap chart() const
    {
        BalanceMap m;
        // Holds every account of the chart, those at zero included; period balances leave the
        // zeros out.
        for (const Account& a : m_service->ledger().accounts()) m[a.accountNo] = a.balance;
        return m;
    }
};

TEST_F(FinancialPeriodHelperTest, TheNextPeriodFollowsTheLastClosing)
{
    struct Case {
        QDate lastClosing;
        int months;
        QDate start, end;
        bool yearEnd;
    };
    // The start is the first of the month after the last closing, even from mid-month: 15 January
    // with one month gives 1 to 28 February. The year-end mark follows the end date: a single
    // December and a full year both end on 31 December, the quarter to 31 March does not.
    const Case cases[] = {
        {{2024, 11, 30}, 1, {2024, 12, 1}, {2024, 12, 31}, true},
        {{2024, 12, 31}, 12, {2025, 1, 1}, {2025, 12, 31}, true},
        {{2024, 12, 31}, 3, {2025, 1, 1}, {2025, 3, 31}, false},
        {{2025, 1, 15}, 1, {2025, 2, 1}, {2025, 2, 28}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastClosing.toString(Qt::ISODate).toStdString());
        // The cases share one database, so the period of the case before is removed first.
        db().execute(QStringLiteral("DELETE FROM financial_periods"));
        db().execute(QStringLiteral("DELETE FROM sync_queue"));
        setDevice(midnight(c.lastClosing), c.months);
        // setDevice queues a change of its own, which would otherwise stand beside the CREATE
        // expected below.
        db().execute(QStringLiteral("DELETE FROM sync_queue"));
        // Creating a period this way leaves the last closing where it was. That is why the
        // repeated call after the loop works out the same dates again and meets the unique index,
        // which throws instead of returning a refusal.
        const FinancialPeriod made = *helper().createNextPeriod(accountant);
        const auto stored = helper().getFinancialPeriodById(*made.id);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->startDate, midnight(c.start));
        EXPECT_EQ(stored->endDate, midnight(c.end));
        EXPECT_EQ(stored->isYearEnd, c.yearEnd);
        EXPECT_EQ(stored->status, "open");
        EXPECT_EQ(queuedRows(db()), (std::vector<QueuedRow>{{"financial_periods", *made.id, "CREATE"}}));
    }
    // The same dates twice break the unique index.
    EXPECT_THROW(helper().createNextPeriod(accountant), SqliteError);
}

TEST_F(FinancialPeriodHelperTest, APeriodIsCurrentThroughTheWholeOfItsLastDay)
{
    const QDate d = QDate::currentDate();
    addPeriod(midnight(d.addDays(-40)), midnight(d.addDays(-1)));  // ended yesterday
    addPeriod(midnight(d.addDays(1)), midnight(d.addDays(30)));    // starts tomorrow
    // Covers today by its dates, so its status alone keeps it from being the current one.
    addPeriod(midnight(d.addDays(-20)), today(), QStringLiteral("closed"));
    EXPECT_FALSE(helper().getCurrentFinancialPeriod());

    const QString lastDay = addPeriod(midnight(d.addDays(-30)), today());  // its end is 00:00 today
    const auto current = helper().getCurrentFinancialPeriod();
    ASSERT_TRUE(current);
    EXPECT_EQ(*current->id, lastDay);
}

TEST_F(FinancialPeriodHelperTest, ClosingChecksCountVouchersJournalEntriesAndSales)
{
    // Two months back, so the whole period has ended whatever day the test runs on.
    const QDate d = QDate::currentDate().addMonths(-2);
    const DateTime start = midnight(QDate(d.year(), d.month(), 1));
    const DateTime end = midnight(QDate(d.year(), d.month(), 1).addMonths(1).addDays(-1));
    FinancialPeriod p = FinancialPeriodDatabase::createPeriod(start, end, {}, false);
    // `p` is a local copy that takes the stored id, so the checks can be run on it without reading
    // it back.
    p.id = addPeriod(start, end);
    const QString none = QStringLiteral("لا توجد معاملات في هذه الفترة");
    EXPECT_EQ(arabic(helper().validatePeriodForClosing(p)), QStringList{none});

    // An open table order is not a transaction; a saved sale late on the last day is.
    const DateTime lastEvening = end.addMs(20LL * 3600 * 1000);
    // 20 hours after the end's 00:00 is 20:00 on the last day. This row and the next share that
    // time and differ in status, so the status is what makes a sale count.
    db().insert(QStringLiteral("sales"), Json{{"id", "s-open"}, {"status", "open"}, {"createdAt", ss(lastEvening.toIso())}});
    EXPECT_EQ(arabic(helper().validatePeriodForClosing(p)), QStringList{none});
    db().insert(QStringLiteral("sales"), Json{{"id", "s1"}, {"status", "closed"}, {"createdAt", ss(lastEvening.toIso())}});
    EXPECT_TRUE(arabic(helper().validatePeriodForClosing(p)).isEmpty());

    // With the sales gone, the journal entry alone must satisfy the check.
    db().execute(QStringLiteral("DELETE FROM sales"));
    addEntry(QStringLiteral("12101"), QStringLiteral("421"), 10, start.addMs(3600 * 1000));
    EXPECT_TRUE(arabic(helper().validatePeriodForClosing(p)).isEmpty());

    // Breaks every check at once: locked, ending 30 days before it starts, starting 40 days ahead
    // and holding no transactions. The reasons are gathered instead of stopping at the first, and
    // their order matters to the comparison.
    FinancialPeriod wrong = p;
    wrong.status = QStringLiteral("locked");
    wrong.startDate = today().addDays(40);
    wrong.endDate = today().addDays(10);
    EXPECT_EQ(arabic(helper().validatePeriodForClosing(wrong)),
              (QStringList{QStringLiteral("الفترة مغلقة بالفعل"), QStringLiteral("تاريخ النهاية قبل تاريخ البداية"),
                           QStringLiteral("لا يمكن إغلاق فترة مستقبلية"), none}));
}

// The first day of the month `back` months before this one, and its last day.
struct Month {
    DateTime start, end;
};
Month monthsAgo(int back, int length = 1)
{
    // Going back from the 31st may land on a shorter month's last day; the next line sets the day
    // to 1, so the month alone matters.
    const QDate first = QDate::currentDate().addMonths(-back);
    const QDate start(first.year(), first.month(), 1);
    // The end is 00:00 of the last day. From a date in October, eight months back with a length of
    // three gives 1 February to 30 April.
    return {midnight(start), midnight(start.addMonths(length).addDays(-1))};
}

TEST_F(FinancialPeriodHelperTest, APeriodOfJournalEntriesOnlyClosesOnItsOwnFigures)
{
    setDevice(midnight(QDate(2024, 12, 31)), 1);
    const Month m = monthsAgo(2);
    const QString id = addPeriod(m.start, m.end);
    // A cash sale of 1,150.00 and 115.00 bought, both as journal entries; no voucher.
    addEntry(QStringLiteral("12101"), QStringLiteral("421"), 1150, m.start.addDays(3));
    // 22 hours into the last day: the expense must still count in this period.
    addEntry(QStringLiteral("541"), QStringLiteral("12101"), 115, m.end.addMs(22LL * 3600 * 1000));  // last evening
    EXPECT_TRUE(helper().validatePeriodForClosing(*helper().getFinancialPeriodById(id)).empty());
    db().execute(QStringLiteral("DELETE FROM sync_queue"));

    const auto closed = helper().closeFinancialPeriod(closer, id, {.notes = QStringLiteral("March books"), .createNext = false});
    ASSERT_TRUE(closed) << refusalText(closed.refusal(), RefusalTexts::english()).toStdString();
    const auto stored = helper().getFinancialPeriodById(id);
    EXPECT_EQ(stored->status, "closed");
    EXPECT_EQ(stored->closedBy, QStringLiteral("user-7"));
    EXPECT_TRUE(stored->closedAt);
    EXPECT_EQ(stored->notes, QStringLiteral("March books"));
    EXPECT_FALSE(stored->isYearEnd);
    // Revenue 1150 less expenses 115 gives a net income of 1035, and the cash account moved by the
    // same 1150 - 115, so the assets match it with no liabilities.
    EXPECT_DOUBLE_EQ(stored->totalRevenue, 1150);
    EXPECT_DOUBLE_EQ(stored->totalExpenses, 115);
    EXPECT_DOUBLE_EQ(stored->netIncome, 1035);
    EXPECT_DOUBLE_EQ(stored->totalAssets, 1035);
    EXPECT_DOUBLE_EQ(stored->totalLiabilities, 0);
    // Groups hold their children, each in its own nature.
    EXPECT_EQ(stored->closingBalances, (BalanceMap{{"1", 1035}, {"12", 1035}, {"121", 1035}, {"12101", 1035},
                                                   {"4", 1150}, {"42", 1150}, {"421", 1150},
                                                   {"5", 115}, {"54", 115}, {"541", 115}}));
    // One UPDATE of the period and nothing else: without a next period the close queues neither a
    // CREATE nor a change to the shop record.
    EXPECT_EQ(queuedRows(db()), (std::vector<QueuedRow>{{"financial_periods", id, "UPDATE"}}));

    // A closed period stays as it was closed.
    const auto again = helper().closeFinancialPeriod(closer, id, {});
    // The closed status is reported as a refusal of its own, distinct from an id that is not
    // stored.
    EXPECT_EQ(again.refusals(), Refusals{{RefusalCode::PeriodAlreadyClosed}});
    EXPECT_EQ(helper().closeFinancialPeriod(closer, QStringLiteral("missing"), {}).refusals(),
              Refusals{{RefusalCode::RecordMissing}});
}

TEST_F(FinancialPeriodHelperTest, EachQuarterClosesOnItsOwnRevenue)
{
    // Q1 earns 1,000.00 and Q2 400.00: Q2 closes with 400.00, its balances with both.
    setDevice(midnight(QDate(2024, 12, 31)), 3);
    // The first quarter covers the months 8 to 6 back and the second 5 to 3 back, so they touch
    // without overlapping; the third runs from 2 back through the current month.
    const Month q1 = monthsAgo(8, 3), q2 = monthsAgo(5, 3);
    const QString first = addPeriod(q1.start, q1.end);
    const QString second = addPeriod(q2.start, q2.end);
    // Q3 is the current period already.
    addPeriod(q2.end.addDays(1), midnight(q2.end.date().addDays(1).addMonths(3).addDays(-1)));
    addEntry(QStringLiteral("12101"), QStringLiteral("421"), 1000, q1.start.addDays(10));
    addEntry(QStringLiteral("12101"), QStringLiteral("421"), 400, q2.start.addDays(10));
    // Noon on the second quarter's last day, so it belongs to that quarter although the stored end
    // is 00:00.
    addVoucher(QStringLiteral("12101"), QStringLiteral("541"), 30, q2.end.addMs(12LL * 3600 * 1000));
    addEntry(QStringLiteral("12101"), QStringLiteral("421"), 77, DateTime::now());  // in Q3: in neither

    // Open, the quarters show what they hold so far, without storing it.
    const auto listed = [&](const QString& id) {
        for (const FinancialPeriod& p : helper().periodsWithFigures())
            if (p.id == id) return p;
        // An unknown id gives an empty period, whose zero figures fail the expectations below.
        return FinancialPeriod{};
    };
    EXPECT_DOUBLE_EQ(listed(second).totalRevenue, 400);
    EXPECT_DOUBLE_EQ(listed(second).totalExpenses, 30);
    EXPECT_DOUBLE_EQ(listed(second).netIncome, 370);
    EXPECT_DOUBLE_EQ(listed(first).totalRevenue, 1000);
    // The listing works its figures out on the fly; the stored row stays at 0 until the period is
    // closed.
    EXPECT_DOUBLE_EQ(helper().getFinancialPeriodById(second)->totalRevenue, 0);

    // The second quarter is closed before the first, so its figures cannot lean on an earlier
    // close.
    const auto closedQ2 = helper().closeFinancialPeriod(closer, second, {.createNext = false});
    ASSERT_TRUE(closedQ2);
    EXPECT_DOUBLE_EQ(closedQ2->period.totalRevenue, 400);
    EXPECT_DOUBLE_EQ(closedQ2->period.totalExpenses, 30);
    EXPECT_DOUBLE_EQ(closedQ2->period.netIncome, 370);
    // Revenue and expenses cover the quarter alone, balances everything up to its end: 1000 + 400
    // - 30 = 1370 in assets, and 1400 on 421 below against a revenue of 400.
    EXPECT_DOUBLE_EQ(closedQ2->period.totalAssets, 1370);
    EXPECT_DOUBLE_EQ(closedQ2->period.closingBalances.value("421"), 1400);
    // Its end is where later openings start from; a voucher landing in it afterwards
    // still counts in them.
    const LedgerRange q3 = LedgerRange::days(q2.end.toLocal().date().addDays(1), QDate::currentDate());
    // The close leaves a cutoff at the first moment after the quarter, from which later opening
    // balances can be summed.
    EXPECT_TRUE(LedgerCheckpoints(db()).cutoffs().contains(q3.from));
    // Dated on the closed quarter's last day, before the cutoff. The opening of the third quarter
    // must still include it: 30.00 + 0.05 = 30.05, or 3005 cents.
    addVoucher(QStringLiteral("12101"), QStringLiteral("541"), 0.05, q2.end);
    EXPECT_EQ(service().ledgerReader->movements({standardAccountId(QStringLiteral("541"))}, q3.before())
                  .value(standardAccountId(QStringLiteral("541"))).debitCents,
              3005);

    // The earlier quarter, closed while a later one is current, keeps its own figures.
    const auto closedQ1 = helper().closeFinancialPeriod(closer, first, {.createNext = false});
    ASSERT_TRUE(closedQ1);
    const auto stored = helper().getFinancialPeriodById(first);
    EXPECT_DOUBLE_EQ(stored->totalRevenue, 1000);
    EXPECT_DOUBLE_EQ(stored->totalExpenses, 0);
    EXPECT_DOUBLE_EQ(stored->totalAssets, 1000);
    EXPECT_EQ(stored->closingBalances.value("12101"), 1000);
    // 541 first moved in the second quarter; an account at zero gets no entry in the closing
    // balances.
    EXPECT_FALSE(stored->closingBalances.contains("541"));
}

TEST_F(FinancialPeriodHelperTest, ClosingOpensTheNextPeriodWithTheClosingBalances)
{
    const Month m = monthsAgo(1);
    setDevice(m.start.addDays(-1), 1);
    const QString id = addPeriod(m.start, m.end);
    addVoucher(QStringLiteral("12101"), QStringLiteral("541"), 100, m.start.addDays(2));
    addEntry(QStringLiteral("12101"), QStringLiteral("421"), 250.25, m.end.addMs(23LL * 3600 * 1000));  // last evening
    addVoucher(QStringLiteral("12101"), QStringLiteral("541"), 40, DateTime::now());  // after the end
    // Taken with the 40 that falls after the end, so the chart holds 110.25 on 12101 while the
    // period will close with 150.25.
    const BalanceMap chartBefore = chart();
    const std::vector<Account> accountsBefore = service().ledger().accounts();
    db().execute(QStringLiteral("DELETE FROM sync_queue"));

    // The year-end mark requested here belongs to the period being closed; the next one gets its
    // own from its dates.
    const auto made = helper().closeFinancialPeriod(closer, id, {.notes = {}, .isYearEnd = true, .createNext = true});
    ASSERT_TRUE(made) << refusalText(made.refusal(), RefusalTexts::english()).toStdString();
    ASSERT_TRUE(made->next);
    EXPECT_FALSE(made->nextAlreadyExists);
    const FinancialPeriod& next = *made->next;
    // The next period starts the day after the closed one ends, although the shop record still
    // named the day before this month when the close began.
    const QDate nextStart = m.end.date().addDays(1);
    EXPECT_EQ(next.startDate, midnight(nextStart));
    EXPECT_EQ(next.endDate, midnight(nextStart.addMonths(1).addDays(-1)));
    EXPECT_EQ(next.status, "open");
    EXPECT_EQ(next.isYearEnd, nextStart.month() == 12);

    const auto closed = helper().getFinancialPeriodById(id);
    EXPECT_TRUE(closed->isYearEnd);
    // 250.25 received on the last evening less the 100 paid, without the 40 paid later. The net
    // income is the same sum, revenue less expenses.
    EXPECT_DOUBLE_EQ(closed->closingBalances.value("12101"), 150.25);
    EXPECT_DOUBLE_EQ(closed->netIncome, 150.25);
    // The next opening is the closing, and the ledger as it stood at the end of that day.
    EXPECT_EQ(helper().getFinancialPeriodById(*next.id)->openingBalances, closed->closingBalances);
    const auto& accounts = service().ledger().accounts();
    // An independent reckoning: the ledger reader sums the movements through the end of the last
    // day in cents, and the stored balances are rounded to cents to meet it. 12101 must give 15025
    // both ways.
    const auto atEnd = ledger_figures::byAccount(
        accounts, service().ledgerReader->movements(LedgerRange::days(m.start.date(), m.end.date()).through()));
    for (const Account& a : accounts)
        EXPECT_EQ(std::llround(closed->closingBalances.value(a.accountNo) * 100), atEnd.value(*a.id)) << a.accountNo.toStdString();

    // Closing posts nothing: the chart's balances stay as they were.
    service().ledger().reloadAccounts();
    // The accounts were reloaded first, so this compares what is stored and not a cache the close
    // might have left untouched.
    EXPECT_EQ(chart(), chartBefore);
    EXPECT_EQ(service().ledger().accounts().size(), accountsBefore.size());

    const Device after = *service().deviceHelper->getDevice();
    // The last closing moves on to the end of the newly opened period, not to that of the closed
    // one.
    EXPECT_EQ(after.lastClosing, next.endDate);
    // The counter drops from 42 to zero because the new period holds no journal entry yet; the 40
    // was a voucher.
    EXPECT_EQ(after.currentJournalEntry, "000000000");
    const auto queued = queuedRows(db());
    // The rows are counted instead of comparing the whole queue, since the close changes the shop
    // record too.
    EXPECT_EQ(std::count(queued.begin(), queued.end(), QueuedRow{"financial_periods", id, "UPDATE"}), 1);
    EXPECT_EQ(std::count(queued.begin(), queued.end(), QueuedRow{"financial_periods", *next.id, "CREATE"}), 1);
}

// Closed a few days late: the entries of the new period keep their numbers, and the
// next one follows the highest of them, whatever the closed period reached.
TEST_F(FinancialPeriodHelperTest, ALateCloseCountsOnFromTheNewPeriodsHighestEntry)
{
    const Month m = monthsAgo(1);
    setDevice(m.start.addDays(-1), 1);
    const QString id = addPeriod(m.start, m.end);
    // The highest number of all, but in the closed period, so it must not steer the new count.
    addEntry(QStringLiteral("12101"), QStringLiteral("421"), 10, m.start.addDays(1), "000000012");
    addEntry(QStringLiteral("12101"), QStringLiteral("421"), 10, m.end.addDays(1), "000000003");
    addEntry(QStringLiteral("12101"), QStringLiteral("421"), 10, DateTime::now(), "000000005");
    ASSERT_TRUE(helper().closeFinancialPeriod(closer, id, {.createNext = true}));
    // The shop record keeps the last number used in the new period, the higher of 3 and 5, and the
    // counter offers the one after it.
    EXPECT_EQ(service().deviceHelper->getDevice()->currentJournalEntry, "000000005");
    EXPECT_EQ(service().counters().getCurrentJournalEntryNo(), "000000006");
}

TEST_F(FinancialPeriodHelperTest, AClosingThatCannotFinishLeavesEverythingAsItWas)
{
    const Month m = monthsAgo(1);
    setDevice(m.start.addDays(-1), 1);
    const QString id = addPeriod(m.start, m.end);
    addEntry(QStringLiteral("12101"), QStringLiteral("421"), 10, m.start.addDays(1));
    db().execute(QStringLiteral("DELETE FROM sync_queue"));
    // Dumps every column of the tables a close writes, so a single changed field shows up.
    const auto state = [&] {
        QString out;
        for (const char* table : {"financial_periods", "sync_queue", "device"})
            for (const Json& row : db().query(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(table))))
                out += qs(dumpJson(row)) + QLatin1Char('\n');
        return out;
    };
    const QString before = state();

    // Opening the next period fails after the close was written: the close goes too.
    db().execute(QStringLiteral("CREATE TEMP TRIGGER refuse_next BEFORE INSERT ON financial_periods "
                                "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    // The trigger stops inserts and lets updates through, so the period is marked closed before
    // the failure. Without one transaction around both steps it would stay closed with no next
    // period.
    EXPECT_THROW((void)helper().closeFinancialPeriod(closer, id, {}), SqliteError);
    EXPECT_EQ(state(), before);
    db().execute(QStringLiteral("DROP TRIGGER refuse_next"));
}

TEST_F(FinancialPeriodHelperTest, ANextPeriodAlreadyThereIsKeptAndThePeriodStillCloses)
{
    const Month m = monthsAgo(2);
    // The last closing is the day before this period, and it must still say so after the close.
    setDevice(m.start.addDays(-1), 1);
    const QString id = addPeriod(m.start, m.end);
    addEntry(QStringLiteral("12101"), QStringLiteral("421"), 300, m.start.addDays(1));
    addVoucher(QStringLiteral("12101"), QStringLiteral("541"), 120.5, m.end.addMs(20LL * 3600 * 1000));
    addEntry(QStringLiteral("12101"), QStringLiteral("421"), 99, m.end.addDays(3));  // in the next: in neither figure
    // Opened by hand the day after, a month long.
    const QString already = addPeriod(m.end.addDays(1), monthsAgo(1).end);
    const auto rowOf = [&](const QString& pid) {
        // The whole row as text, so a change to any column of the existing period is noticed.
        return qs(dumpJson(db().query(QStringLiteral("SELECT * FROM financial_periods WHERE id = ?"), {jText(pid)}).at(0)));
    };
    const QString alreadyBefore = rowOf(already);
    const Device deviceBefore = *service().deviceHelper->getDevice();
    db().execute(QStringLiteral("DELETE FROM sync_queue"));

    // createNext is left out, and the default does try to open the next period.
    const auto closed = helper().closeFinancialPeriod(closer, id, {.notes = QStringLiteral("Shelf count"), .isYearEnd = true});
    ASSERT_TRUE(closed) << refusalText(closed.refusal(), RefusalTexts::english()).toStdString();
    // An existing next period is reported by a flag, not as a refusal: the close succeeds and
    // `next` stays empty.
    EXPECT_TRUE(closed->nextAlreadyExists);
    EXPECT_FALSE(closed->next);

    const auto stored = helper().getFinancialPeriodById(id);
    EXPECT_EQ(stored->status, "closed");
    EXPECT_EQ(stored->notes, QStringLiteral("Shelf count"));
    EXPECT_TRUE(stored->isYearEnd);
    EXPECT_DOUBLE_EQ(stored->totalRevenue, 300);
    // The voucher of 20:00 on the last day counts; the 99 received three days into the next period
    // does not. So 300 - 120.5 = 179.5.
    EXPECT_DOUBLE_EQ(stored->totalExpenses, 120.5);
    EXPECT_DOUBLE_EQ(stored->netIncome, 179.5);
    EXPECT_DOUBLE_EQ(stored->totalAssets, 179.5);
    EXPECT_DOUBLE_EQ(stored->closingBalances.value("12101"), 179.5);

    // No second period the day after; the one there and the shop record are as they were.
    int startingThen = 0;
    for (const FinancialPeriod& p : helper().getAllFinancialPeriods())
        if (p.startDate.toLocal().date() == m.end.date().addDays(1)) ++startingThen;
    EXPECT_EQ(startingThen, 1);
    EXPECT_EQ(helper().getAllFinancialPeriods().size(), 2u);
    EXPECT_EQ(rowOf(already), alreadyBefore);
    const Device deviceAfter = *service().deviceHelper->getDevice();
    // Opening a period is what moves the last closing and resets the counter. As none was opened,
    // both must stay, or the running numbers would start again.
    EXPECT_EQ(deviceAfter.lastClosing, deviceBefore.lastClosing);
    EXPECT_EQ(deviceAfter.currentJournalEntry, deviceBefore.currentJournalEntry);
    EXPECT_EQ(queuedRows(db()), (std::vector<QueuedRow>{{"financial_periods", id, "UPDATE"}}));

}

TEST_F(FinancialPeriodHelperTest, OnlyASignedInHolderOfBothRolesClosesAPeriod)
{
    const Month m = monthsAgo(1);
    setDevice(m.start.addDays(-1), 1);
    const QString id = addPeriod(m.start, m.end);
    addEntry(QStringLiteral("12101"), QStringLiteral("421"), 10, m.start.addDays(1));
    const auto state = [&] {
        QString out;
        for (const char* table : {"financial_periods", "sync_queue", "device"})
            for (const Json& row : db().query(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(table))))
                out += qs(dumpJson(row)) + QLatin1Char('\n');
        return out;
    };
    User everything{.id = QStringLiteral("u9"), .roles = roles::allRoles()};
    // Each of these users lacks exactly one thing, so the refusal can be traced to it.
    User noBonds = everything, noSettings = everything, nobody = everything;
    noBonds.roles.removeAll(QStringLiteral("bonds"));
    noSettings.roles.removeAll(QStringLiteral("settingsManage"));
    // Keeps every role but has no id: being signed in is required besides the roles, and its
    // absence is reported as the missing bonds role.
    nobody.id.reset();
    struct Case {
        const char* name;
        User actor;
        QString role;
    };
    const Case cases[] = {
        {"no roles", User{.id = QStringLiteral("u8")}, QStringLiteral("bonds")},
        {"without bonds", noBonds, QStringLiteral("bonds")},
        {"without settings", noSettings, QStringLiteral("settingsManage")},
        {"nobody signed in", nobody, QStringLiteral("bonds")},
    };
    // Taken once for all cases: no refused call may leave a trace, so the same dump must hold to
    // the end.
    const QString before = state();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Tried with and without opening the next period, as the roles are required either way.
        for (bool next : {true, false}) {
            const auto refused = helper().closeFinancialPeriod(c.actor, id, {.createNext = next});
            // The user without roles lacks both but is told of bonds alone, so that role is
            // checked first and the check stops there.
            EXPECT_EQ(refused.refusals(), (Refusals{{RefusalCode::MissingRole, {c.role}}}));
            EXPECT_EQ(state(), before);
        }
    }
    // The same period closes for a user with every role, which shows that the refusals above came
    // from the user and not from the period.
    ASSERT_TRUE(helper().closeFinancialPeriod(everything, id, {}));
    EXPECT_EQ(helper().getFinancialPeriodById(id)->closedBy, QStringLiteral("u9"));
}

TEST_F(FinancialPeriodHelperTest, OnlyTheFinanceCentresRoleOpensAndEditsPeriods)
{
    setDevice(midnight(QDate(2024, 12, 31)), 1);
    const QString id = addPeriod(today().addDays(-60), today().addDays(-31));
    FinancialPeriod renamed = *helper().getFinancialPeriodById(id);
    renamed.notes = QStringLiteral("checked");
    // Lies months ahead, clear of the dates the other periods in this test use.
    const FinancialPeriod loose = FinancialPeriodDatabase::createPeriod(today().addDays(100), today().addDays(130), {}, false);
    // Everything a period write may touch.
    const auto state = [&] {
        QString out;
        for (const char* table : {"financial_periods", "sync_queue", "device"})
            for (const Json& row : db().query(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(table))))
                out += qs(dumpJson(row)) + QLatin1Char('\n');
        return out;
    };
    struct Case {
        const char* name;
        std::function<Refusals(const User&)> write;
    };
    const Case cases[] = {
        {"open the next", [&](const User& u) { return helper().createNextPeriod(u).refusals(); }},
        {"insert", [&](const User& u) { return helper().insertFinancialPeriod(u, loose).refusals(); }},
        {"edit", [&](const User& u) { return helper().updateFinancialPeriod(u, renamed).refusals(); }},
    };
    // Holds every role except suppliers, so no other role can stand in for it.
    User outsider{.id = QStringLiteral("u9"), .roles = roles::allRoles()};
    outsider.roles.removeAll(QStringLiteral("suppliers"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = state();
        EXPECT_EQ(c.write(outsider), (Refusals{{RefusalCode::MissingRole, {QStringLiteral("suppliers")}}}));
        EXPECT_EQ(state(), before);
        // The identical write then goes through for the accountant and changes the tables, so the
        // role was the sole obstacle and the dump does notice such a write.
        EXPECT_EQ(c.write(accountant), Refusals{});
        EXPECT_NE(state(), before);
    }
    EXPECT_EQ(helper().getFinancialPeriodById(id)->notes, QStringLiteral("checked"));
    FinancialPeriod gone = renamed;
    // The actor has the role, so the check reaches the row and reports that it is not stored.
    gone.id = QStringLiteral("gone");
    EXPECT_EQ(helper().updateFinancialPeriod(accountant, gone).refusals(), Refusals{{RefusalCode::RecordMissing}});
}

TEST_F(FinancialPeriodHelperTest, CurrentBalancesAreTheLedgersAsTheChartHoldsThem)
{
    addVoucher(QStringLiteral("12101"), QStringLiteral("541"), 100, today().addDays(-40));
    addEntry(QStringLiteral("12101"), QStringLiteral("421"), 250, today().addDays(-35));
    // Opened after older movements, and with newer ones to follow: current balances must count
    // both, not just those since the period's start.
    addPeriod(today().addDays(-10), today().addDays(20));
    addEntry(QStringLiteral("12101"), QStringLiteral("421"), 30, today().addDays(-2));
    addVoucher(QStringLiteral("12101"), QStringLiteral("541"), 12.5, DateTime::now());

    const BalanceMap current = helper().calculateCurrentAccountBalances();
    const BalanceMap held = chart();
    BalanceMap expected;
    // The calculation leaves accounts at zero out, so they are dropped from the chart's side
    // before the keys are compared.
    for (auto it = held.cbegin(); it != held.cend(); ++it)
        if (it.value() != 0) expected.insert(it.key(), it.value());
    // Asserted first: value() returns 0 for a missing key, and the loop below visits just the
    // expected accounts, so an extra one would go unnoticed.
    ASSERT_EQ(current.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_NEAR(current.value(it.key()), it.value(), 1e-9) << it.key().toStdString();
    // 250 + 30 - 100 - 12.5 = 167.5; the tolerance allows for sums of doubles made in a different
    // order.
    EXPECT_NEAR(current.value("12101"), 250 + 30 - 100 - 12.5, 1e-9);
    EXPECT_NEAR(current.value("421"), 280, 1e-9);
}

}  // namespace
}  // namespace korval::test
