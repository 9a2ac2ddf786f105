// Accounting periods: the current one, the checks before closing, the balances and
// totals a period closes with, and the automatic close that opens the next period.
#include "korval_pos/services/helpers/accounting/financial_period_helper.h"

#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/refusal_texts.h"
#include "korval_pos/services/helpers/access/role_rules.h"
#include "korval_pos/services/helpers/devices/device_helper.h"
#include "korval_pos/services/service_fixture.h"
#include "korval_shared/models/bond.h"
#include "korval_shared/models/device.h"
#include "korval_shared/models/journal_entry.h"
#include "korval_shared/models/journal_entry_line.h"
#include "test_fixtures/standard_chart.h"

#include <functional>
#include <stdexcept>

namespace korval::test {
namespace {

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
        db().execute(QStringLiteral("DELETE FROM sync_queue"));
    }
    FinancialPeriodHelper& helper() { return *service().financialPeriodHelper; }
    // The finance centre's role edits periods.
    const User accountant{.id = QStringLiteral("user-7"), .roles = {QStringLiteral("suppliers")}};

    QString addPeriod(const DateTime& start, const DateTime& end, const QString& status = QStringLiteral("open"))
    {
        FinancialPeriod p = FinancialPeriodDatabase::createPeriod(start, end, {}, false);
        p.status = status;
        return *helper().insertFinancialPeriod(accountant, p);
    }
    void setDevice(const DateTime& lastClosing, int closeEvery)
    {
        Device d = *service().deviceHelper->getDevice();
        d.lastClosing = lastClosing;
        d.closeEvery = closeEvery;
        d.currentJournalEntry = QStringLiteral("000000042");
        ASSERT_TRUE(service().deviceHelper->updateDevice(d));
    }
    // A numbered voucher stored and posted as the purchase flow does.
    void addVoucher(const QString& fromNo, const QString& toNo, double price, const DateTime& at)
    {
        Bond b{.serialNo = QStringLiteral("000000001"), .fromAccount = standardAccountId(fromNo),
               .toAccount = standardAccountId(toNo), .price = price, .createdAt = at};
        db().insert(QStringLiteral("bonds"), b.toMap());
        service().ledger().balanceFrom(b.fromAccount, price);
        service().ledger().balanceTo(b.toAccount, price);
    }
    // A two-line journal entry stored and posted as the sale flow does.
    void addEntry(const QString& debitNo, const QString& creditNo, double amount, const DateTime& at)
    {
        JournalEntry e{.serialNo = QStringLiteral("000000001"), .createdAt = at, .date = at,
                       .type = QStringLiteral("sale"), .user = QStringLiteral("u1"), .userName = QStringLiteral("User")};
        const Json row = e.toMap();
        db().insert(QStringLiteral("journal_entries"), row);
        const QString id = qs(row["id"].get<std::string>());
        for (const auto& [no, debit] : {std::pair{debitNo, true}, std::pair{creditNo, false}}) {
            JournalEntryLine l{.journalEntryId = id, .accountId = standardAccountId(no), .accountNo = no,
                               .debit = debit ? amount : 0, .credit = debit ? 0 : amount};
            db().insert(QStringLiteral("journal_entry_lines"), l.toMap());
        }
        service().ledger().balanceTo(standardAccountId(debitNo), amount);
        service().ledger().balanceFrom(standardAccountId(creditNo), amount);
    }
    BalanceMap chart() const
    {
        BalanceMap m;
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
    const Case cases[] = {
        {{2024, 11, 30}, 1, {2024, 12, 1}, {2024, 12, 31}, true},
        {{2024, 12, 31}, 12, {2025, 1, 1}, {2025, 12, 31}, true},
        {{2024, 12, 31}, 3, {2025, 1, 1}, {2025, 3, 31}, false},
        {{2025, 1, 15}, 1, {2025, 2, 1}, {2025, 2, 28}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastClosing.toString(Qt::ISODate).toStdString());
        db().execute(QStringLiteral("DELETE FROM financial_periods"));
        db().execute(QStringLiteral("DELETE FROM sync_queue"));
        setDevice(midnight(c.lastClosing), c.months);
        db().execute(QStringLiteral("DELETE FROM sync_queue"));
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
    addPeriod(midnight(d.addDays(-20)), today(), QStringLiteral("closed"));
    EXPECT_FALSE(helper().getCurrentFinancialPeriod());

    const QString lastDay = addPeriod(midnight(d.addDays(-30)), today());  // its end is 00:00 today
    const auto current = helper().getCurrentFinancialPeriod();
    ASSERT_TRUE(current);
    EXPECT_EQ(*current->id, lastDay);
}

TEST_F(FinancialPeriodHelperTest, ClosingChecksCountVouchersJournalEntriesAndSales)
{
    const QDate d = QDate::currentDate().addMonths(-2);
    const DateTime start = midnight(QDate(d.year(), d.month(), 1));
    const DateTime end = midnight(QDate(d.year(), d.month(), 1).addMonths(1).addDays(-1));
    FinancialPeriod p = FinancialPeriodDatabase::createPeriod(start, end, {}, false);
    p.id = addPeriod(start, end);
    const QString none = QStringLiteral("لا توجد معاملات في هذه الفترة");
    EXPECT_EQ(arabic(helper().validatePeriodForClosing(p)), QStringList{none});

    // An open table order is not a transaction; a saved sale late on the last day is.
    const DateTime lastEvening = end.addMs(20LL * 3600 * 1000);
    db().insert(QStringLiteral("sales"), Json{{"id", "s-open"}, {"status", "open"}, {"createdAt", ss(lastEvening.toIso())}});
    EXPECT_EQ(arabic(helper().validatePeriodForClosing(p)), QStringList{none});
    db().insert(QStringLiteral("sales"), Json{{"id", "s1"}, {"status", "closed"}, {"createdAt", ss(lastEvening.toIso())}});
    EXPECT_TRUE(arabic(helper().validatePeriodForClosing(p)).isEmpty());

    db().execute(QStringLiteral("DELETE FROM sales"));
    addEntry(QStringLiteral("12101"), QStringLiteral("421"), 10, start.addMs(3600 * 1000));
    EXPECT_TRUE(arabic(helper().validatePeriodForClosing(p)).isEmpty());

    FinancialPeriod wrong = p;
    wrong.status = QStringLiteral("locked");
    wrong.startDate = today().addDays(40);
    wrong.endDate = today().addDays(10);
    EXPECT_EQ(arabic(helper().validatePeriodForClosing(wrong)),
              (QStringList{QStringLiteral("الفترة مغلقة بالفعل"), QStringLiteral("تاريخ النهاية قبل تاريخ البداية"),
                           QStringLiteral("لا يمكن إغلاق فترة مستقبلية"), none}));
}

TEST_F(FinancialPeriodHelperTest, ClosingWorksOutTheTotalsByAccountClass)
{
    const QString id = addPeriod(today().addDays(-60), today().addDays(-31));
    db().execute(QStringLiteral("DELETE FROM sync_queue"));
    const BalanceMap balances{{"12101", 500}, {"211", -200}, {"421", 300}, {"541", 120}, {"x9", 7}};
    ASSERT_TRUE(helper().closeFinancialPeriod(accountant, id, balances));

    const auto closed = helper().getFinancialPeriodById(id);
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->status, "closed");
    EXPECT_EQ(closed->closedBy, QStringLiteral("user-7"));
    EXPECT_TRUE(closed->closedAt);
    EXPECT_EQ(closed->closingBalances, balances);
    EXPECT_DOUBLE_EQ(closed->totalAssets, 500);
    EXPECT_DOUBLE_EQ(closed->totalLiabilities, -200);
    EXPECT_DOUBLE_EQ(closed->totalRevenue, 300);
    EXPECT_DOUBLE_EQ(closed->totalExpenses, 120);
    EXPECT_DOUBLE_EQ(closed->totalEquity, 0);
    EXPECT_DOUBLE_EQ(closed->netIncome, 180);
    EXPECT_EQ(queuedRows(db()), (std::vector<QueuedRow>{{"financial_periods", id, "UPDATE"}}));

    // Group accounts already hold their children's balances: counted once.
    const auto totals = helper().totalsOf(BalanceMap{{"12101", 500}, {"121", 500}});
    EXPECT_DOUBLE_EQ(totals.assets, 500);

    EXPECT_EQ(helper().closeFinancialPeriod(accountant, QStringLiteral("missing"), {}).refusals(),
              Refusals{{RefusalCode::RecordMissing}});
    EXPECT_EQ(helper().closeFinancialPeriod(accountant, id, {}).refusals(), Refusals{{RefusalCode::PeriodAlreadyClosed}});
}

TEST_F(FinancialPeriodHelperTest, OnlyTheFinanceCentresRoleOpensEditsAndClosesPeriods)
{
    setDevice(midnight(QDate(2024, 12, 31)), 1);
    const QString id = addPeriod(today().addDays(-60), today().addDays(-31));
    FinancialPeriod renamed = *helper().getFinancialPeriodById(id);
    renamed.notes = QStringLiteral("checked");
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
        {"close", [&](const User& u) { return helper().closeFinancialPeriod(u, id, {{"12101", 5}}).refusals(); }},
    };
    User outsider{.id = QStringLiteral("u9"), .roles = roles::allRoles()};
    outsider.roles.removeAll(QStringLiteral("suppliers"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = state();
        EXPECT_EQ(c.write(outsider), (Refusals{{RefusalCode::MissingRole, {QStringLiteral("suppliers")}}}));
        EXPECT_EQ(state(), before);
        EXPECT_EQ(c.write(accountant), Refusals{});
        EXPECT_NE(state(), before);
    }
    const auto closed = helper().getFinancialPeriodById(id);
    EXPECT_EQ(closed->notes, QStringLiteral("checked"));
    EXPECT_EQ(closed->closedBy, QStringLiteral("user-7"));

    // A closed period stays as it was closed, in either language.
    const Outcome<FinancialPeriod> again = helper().closeFinancialPeriod(accountant, id, {});
    EXPECT_EQ(again.refusals(), Refusals{{RefusalCode::PeriodAlreadyClosed}});
    EXPECT_EQ(refusalText(again.refusal(), RefusalTexts::english()), QStringLiteral("Period is already closed"));
    EXPECT_EQ(refusalText(again.refusal(), RefusalTexts::arabic()), QStringLiteral("الفترة مغلقة بالفعل"));
    FinancialPeriod gone = renamed;
    gone.id = QStringLiteral("gone");
    EXPECT_EQ(helper().updateFinancialPeriod(accountant, gone).refusals(), Refusals{{RefusalCode::RecordMissing}});
}

TEST_F(FinancialPeriodHelperTest, AFirstPeriodOpensWithEverythingPostedBeforeIt)
{
    // Postings before the first period (which has no stored opening) and within it.
    addVoucher(QStringLiteral("12101"), QStringLiteral("541"), 100, today().addDays(-40));
    addEntry(QStringLiteral("12101"), QStringLiteral("421"), 250, today().addDays(-35));
    addPeriod(today().addDays(-10), today().addDays(20));
    addEntry(QStringLiteral("12101"), QStringLiteral("421"), 30, today().addDays(-2));
    addVoucher(QStringLiteral("12101"), QStringLiteral("541"), 12.5, DateTime::now());

    const BalanceMap current = helper().calculateCurrentAccountBalances();
    const BalanceMap expected = chart();
    ASSERT_EQ(current.size(), expected.size());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_NEAR(current.value(it.key()), it.value(), 1e-9) << it.key().toStdString();
    EXPECT_NEAR(current.value("12101"), 250 + 30 - 100 - 12.5, 1e-9);
    EXPECT_NEAR(current.value("421"), 280, 1e-9);
}

TEST_F(FinancialPeriodHelperTest, AutoCloseClosesTheEndedPeriodAndOpensTheNext)
{
    // Last month, closed as a whole month.
    const QDate first = QDate::currentDate().addMonths(-1);
    const DateTime start = midnight(QDate(first.year(), first.month(), 1));
    const DateTime end = midnight(QDate(first.year(), first.month(), 1).addMonths(1).addDays(-1));
    setDevice(end, 1);
    const Device before = *service().deviceHelper->getDevice();
    const QString id = addPeriod(start, end);

    addVoucher(QStringLiteral("12101"), QStringLiteral("541"), 100, start.addDays(2));
    addEntry(QStringLiteral("12101"), QStringLiteral("421"), 250, end.addMs(23LL * 3600 * 1000));  // last evening
    const BalanceMap atEnd = chart();
    addVoucher(QStringLiteral("12101"), QStringLiteral("541"), 40, DateTime::now());  // after the end
    db().execute(QStringLiteral("DELETE FROM sync_queue"));

    const Outcome<FinancialPeriod> made = helper().autoClosePeriodAndCreateNext();
    ASSERT_TRUE(made);
    const FinancialPeriod& next = *made;

    const auto closed = helper().getFinancialPeriodById(id);
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->status, "closed");
    EXPECT_EQ(closed->closingBalances, atEnd);  // the chart as it stood at the period's end
    EXPECT_DOUBLE_EQ(closed->closingBalances.value("12101"), 150);
    EXPECT_DOUBLE_EQ(closed->closingBalances.value("421"), 250);
    EXPECT_DOUBLE_EQ(closed->totalRevenue, 250);
    EXPECT_DOUBLE_EQ(closed->totalExpenses, 100);
    EXPECT_DOUBLE_EQ(closed->netIncome, 150);

    const QDate nextStart = QDate(first.year(), first.month(), 1).addMonths(1);
    EXPECT_EQ(next.startDate, midnight(nextStart));
    EXPECT_EQ(next.endDate, midnight(nextStart.addMonths(1).addDays(-1)));
    EXPECT_EQ(next.openingBalances, atEnd);
    EXPECT_EQ(next.status, "open");
    // The new period is current and its balances now match the chart.
    EXPECT_EQ(helper().getCurrentFinancialPeriod()->id, next.id);
    EXPECT_EQ(helper().calculateCurrentAccountBalances(), chart());

    const Device after = *service().deviceHelper->getDevice();
    EXPECT_EQ(after.lastClosing, next.endDate);
    EXPECT_EQ(after.currentJournalEntry, "000000000");
    EXPECT_EQ(after.closeEvery, before.closeEvery);
    EXPECT_EQ(after.taxPerc, before.taxPerc);
    EXPECT_EQ(after.currentSell, before.currentSell);

    // Nothing else has ended.
    const auto again = helper().autoClosePeriodAndCreateNext();
    ASSERT_FALSE(again);
    EXPECT_EQ(again.refusals(), Refusals{{RefusalCode::NoCurrentPeriod}});
    EXPECT_EQ(refusalText(again.refusal(), RefusalTexts::english()), QStringLiteral("No current period to close"));
}

TEST_F(FinancialPeriodHelperTest, AutoCloseIsAllOrNothing)
{
    const QDate first = QDate::currentDate().addMonths(-1);
    const DateTime start = midnight(QDate(first.year(), first.month(), 1));
    const DateTime end = midnight(QDate(first.year(), first.month(), 1).addMonths(1).addDays(-1));
    setDevice(end, 1);
    const QString id = addPeriod(start, end);
    // The next period's dates are taken already: opening it fails.
    const QDate nextStart = QDate(first.year(), first.month(), 1).addMonths(1);
    addPeriod(midnight(nextStart), midnight(nextStart.addMonths(1).addDays(-1)), QStringLiteral("closed"));
    db().execute(QStringLiteral("DELETE FROM sync_queue"));

    EXPECT_THROW((void)helper().autoClosePeriodAndCreateNext(), SqliteError);
    EXPECT_EQ(helper().getFinancialPeriodById(id)->status, "open");
    EXPECT_EQ(service().deviceHelper->getDevice()->currentJournalEntry, "000000042");
    EXPECT_TRUE(queuedRows(db()).empty());
}

}  // namespace
}  // namespace korval::test
