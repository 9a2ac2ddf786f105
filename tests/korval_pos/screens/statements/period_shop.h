/*
 * Sets up books that tests can fill month by month and then open on screen. SetUp seeds the chart,
 * the device record and the signed-in user; month() and addPeriod() make the periods, and entry()
 * writes postings into them. Periods go in through the period helper, while entries are inserted
 * straight into their tables. openFinance() enters by route and mouse, and messages() reads back
 * what the window told the user.
 */
#pragma once
// A shop for the period pages: a window over a real database with the standard chart,
// a shop record that closes every month, a bookkeeper who may close periods (journal
// and settings roles) signed in, and journal entries posted into chosen days.
#include "../catalogue/catalogue_lists_fixture.h"
#include "korval_pos/screens/finance/finance_centre_screen.h"
#include "korval_pos/services/helpers/accounting/financial_period_helper.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/list/sidebar_shell.h"
#include "korval_shared/models/journal_entry.h"
#include "korval_shared/models/journal_entry_line.h"
#include "test_fixtures/standard_chart.h"

#include <QStackedWidget>

namespace korval::test {

class PeriodShop : public CatalogueListsFixture {
protected:
    void SetUp() override
    {
        CatalogueListsFixture::SetUp();
        // Must come before any entry(), whose lines take their account ids from the standard
        // chart.
        seedStandardChart(service());
        Json device = sampleDevice().toMap();
        device["syncStatus"] = 1;
        device["closeEvery"] = 1;
        db().insert(QStringLiteral("device"), device);
        bookkeeper = addUser(QStringLiteral("Hala Mansour"), QStringLiteral("hala"), QStringLiteral("1234"),
                             {QStringLiteral("suppliers"), QStringLiteral("bonds"), QStringLiteral("settingsManage")});
        app().setUser(bookkeeper);
    }
    FinancialPeriodHelper& periods() { return *service().financialPeriodHelper; }

    // The day must be valid, as the result is dereferenced at once.
    static DateTime midnight(const QDate& d) { return *DateTime::local(d.year(), d.month(), d.day()); }
    // The calendar month `back` months before this one.
    static std::pair<QDate, QDate> month(int back)
    {
        // addMonths cuts the day to the shorter month: from 31 March 2025, one month back is 28
        // February, which gives 1 to 28 February.
        const QDate d = QDate::currentDate().addMonths(-back);
        const QDate first(d.year(), d.month(), 1);
        return {first, first.addMonths(1).addDays(-1)};
    }
    QString addPeriod(const QDate& first, const QDate& last, const QString& status = QStringLiteral("open"),
                      bool yearEnd = false)
    {
        FinancialPeriod p = FinancialPeriodDatabase::createPeriod(midnight(first), midnight(last), {}, yearEnd);
        p.status = status;
        // Periods are inserted under this user, not the bookkeeper, so the two can be told apart.
        // The insert must succeed, since its result is dereferenced.
        const User editor{.id = QStringLiteral("u0"), .roles = {QStringLiteral("suppliers")}};
        return *periods().insertFinancialPeriod(editor, p);
    }
    // A two-line entry: `debitNo` debited, `creditNo` credited.
    void entry(const char* debitNo, const char* creditNo, double amount, const DateTime& at)
    {
        // The counter is padded to three digits after six zeros: the first entry is 000000001, the
        // twelfth 000000012.
        JournalEntry e{.serialNo = QStringLiteral("000000%1").arg(++m_serial, 3, 10, QLatin1Char('0')), .createdAt = at,
                       .date = at, .type = QStringLiteral("manual"), .user = QStringLiteral("u1"),
                       .userName = QStringLiteral("Amal")};
        const Json row = e.toMap();
        db().insert(QStringLiteral("journal_entries"), row);
        // Taken from the very row that was stored, so both lines point to that entry.
        const QString id = qs(row["id"].get<std::string>());
        // The same amount goes to the debit of one line and the credit of the other, which keeps
        // the entry balanced.
        for (const auto& [no, debit] : {std::pair{debitNo, true}, std::pair{creditNo, false}}) {
            const QString number = QString::fromLatin1(no);
            JournalEntryLine l{.journalEntryId = id, .accountId = standardAccountId(number), .accountNo = number,
                               .debit = debit ? amount : 0, .credit = debit ? 0 : amount};
            db().insert(QStringLiteral("journal_entry_lines"), l.toMap());
        }
    }
    // Gives null when the screen on top is not the finance screen; callers must check before using
    // it.
    FinanceScreen* openFinance(int item)
    {
        EXPECT_TRUE(navigator().push(QStringLiteral("/finance")));
        auto* screen = topAs<FinanceScreen>();
        if (!screen) return nullptr;
        QTest::mouseClick(screen->shell()->row(item), Qt::LeftButton);
        return screen;
    }
    // Searches the whole widget tree, so hidden messages that still exist are returned too.
    QStringList messages(FloatingMessage::Kind kind)
    {
        QStringList out;
        for (auto* m : window().findChildren<FloatingMessage*>())
            if (m->kind() == kind) out << m->text();
        return out;
    }

    User bookkeeper;
    int m_serial = 0;
};

}  // namespace korval::test
