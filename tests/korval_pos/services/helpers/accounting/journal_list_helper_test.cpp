// The journal as read for its list: entries and vouchers together in id order, at most
// the limit, each with its lines (a voucher as its two), under the type, day and text
// filters, over a real database file with purchases posted as the store posts them.
#include "korval_pos/services/helpers/posting_fixture.h"

#include "korval_pos/services/helpers/accounting/journal_list_helper.h"
#include "korval_pos/services/helpers/purchasing/purchase_helper.h"
#include "korval_shared/models/bond.h"

namespace korval::test {
namespace {

// Checks what journal() returns against records put in the database in two ways: storeEntry and
// direct inserts give the tests fixed ids, dates and amounts, while the purchase helper posts its
// own vouchers. Expected order always follows from the ids, newest first unless a query asks
// otherwise, so the tests choose ids that sort where they need them. The helper is built on first
// use over the fixture's database and then kept for the rest of the test. Besides order and
// filters, the tests pin down the number of statements a read takes and that a failed read throws.
class JournalListHelperTest : public PostingFixture {
protected:
    JournalListHelper& journal()
    {
        // The first call builds the helper and later calls in the same test share it. As a member
        // of the derived class it is destroyed before the base fixture.
        if (!m_journal) m_journal = std::make_unique<JournalListHelper>(db());
        return *m_journal;
    }

    // The result of local() is dereferenced unchecked, so the day must exist in March 2025 and the
    // time must be valid.
    static DateTime at(int day, int hour, int minute = 0) { return *DateTime::local(2025, 3, day, hour, minute, 0); }

    // An entry written as it stands, with a debit and a credit line of `amount`.
    void storeEntry(const QString& id, const char* type, const DateTime& date, double amount,
                    const std::optional<QString>& note = std::nullopt)
    {
        // right(9) keeps the last nine characters, so the padded id ending in 250 gets serial
        // 000000250. A shorter id such as "a1" is kept whole and serves as its own serial number.
        db().insert(QStringLiteral("journal_entries"),
                    JournalEntry{.id = id, .serialNo = id.right(9), .createdAt = date, .date = date,
                                 .type = QString::fromLatin1(type), .user = QStringLiteral("u1"),
                                 .userName = QStringLiteral("Salma"), .note = note}
                        .toMap());
        // The debit line is inserted before the credit line, and the limit test relies on it when
        // it expects 12101 as the first line of each entry.
        for (const JournalEntryLine& line :
             {JournalEntryLine::debitLine(standardAccountId(QStringLiteral("12101")), QStringLiteral("Treasury"),
                                          QStringLiteral("12101"), amount),
              JournalEntryLine::creditLine(standardAccountId(QStringLiteral("421")), QStringLiteral("Sales"),
                                           QStringLiteral("421"), amount)}) {
            // The line factories are given no entry id, so the link to the entry is set on the row
            // before it is inserted.
            Json row = line.toMap();
            row["journalEntryId"] = ss(id);
            db().insert(QStringLiteral("journal_entry_lines"), row);
        }
    }

    QStringList ids(const JournalListQuery& query)
    {
        QStringList out;
        // A record without an id becomes an empty string, so it shows up as a mismatch in the
        // comparison instead of throwing.
        for (const JournalEntry& e : journal().journal(query)) out << e.id.value_or(QString());
        return out;
    }

    // The purchase below passes only the id u1 as its user, yet its voucher is expected to carry
    // the name Salma.
    const User buyer{.id = QStringLiteral("u1"), .name = QStringLiteral("Salma"),
                     .roles = {QStringLiteral("buy"), QStringLiteral("purchases")}};

private:
    std::unique_ptr<JournalListHelper> m_journal;
};

TEST_F(JournalListHelperTest, APurchasesVouchersAreListedBesideTheEntriesEachAsTwoLines)
{
    addTea();
    // This id is almost all zeros, so it sorts below the ids given to the vouchers and the entry
    // must come last in the list.
    storeEntry(QStringLiteral("000000000000000000000001"), "sale", at(1, 9), 115);
    // Two boxes for 200, paid half cash, half e-payment; then three pieces sent back.
    const auto bought = service().purchaseHelper->createPurchase(
        buyer, Buy{.supplier = QStringLiteral("s"), .supplierName = QStringLiteral("Nile"), .user = QStringLiteral("u1"),
                   .type = QStringLiteral("Dual"), .cash = 100, .ePayment = 100, .total = 200,
                   .items = {BuyItem{.item = QStringLiteral("tea"), .name = QStringLiteral("شاي"),
                                     .unit = QStringLiteral("tea-box"), .qty = 2, .price = 100}},
                   .createdAt = DateTime::now()});
    // The return below dereferences the purchase and its id, so a refused purchase has to end the
    // test here.
    ASSERT_TRUE(bought);
    // A quarter of a box at 100 a box is worth 25.00, the amount expected on the return's voucher
    // further down.
    ASSERT_TRUE(service().purchaseHelper->processReturn(
        buyer, *bought->id,
        {BuyItem{.item = QStringLiteral("tea"), .name = QStringLiteral("شاي"), .unit = QStringLiteral("tea-box"),
                 .qty = 0.25, .price = 100}},
        QStringLiteral("torn"), ReturnKind::Lines));

    const std::vector<JournalEntry> listed = journal().journal({});
    ASSERT_EQ(listed.size(), 4u);
    // Newest first: the return, then the purchase's two vouchers, then the older entry.
    EXPECT_EQ(listed[0].type, QStringLiteral("purchase_return"));
    // Both vouchers come from one purchase. Newest first puts the e-payment above the cash, so the
    // cash voucher has the lower id.
    EXPECT_EQ(listed[1].type, QStringLiteral("purchase_dual_epayment"));
    EXPECT_EQ(listed[2].type, QStringLiteral("purchase_dual_cash"));
    EXPECT_EQ(listed[3].type, QStringLiteral("sale"));
    EXPECT_EQ(listed[3].lines.size(), 2u);
    EXPECT_DOUBLE_EQ(listed[3].totalDebit(), 115);

    // The cash portion: purchases debited, the treasury credited, by number and name.
    const JournalEntry& cash = listed[2];
    EXPECT_EQ(cash.userName, QStringLiteral("Salma"));
    ASSERT_EQ(cash.lines.size(), 2u);
    EXPECT_EQ(cash.lines[0].accountNo, QStringLiteral("541"));
    EXPECT_DOUBLE_EQ(cash.lines[0].debit, 100);
    EXPECT_DOUBLE_EQ(cash.lines[0].credit, 0);
    EXPECT_EQ(cash.lines[1].accountNo, QStringLiteral("12101"));
    // The voucher's line shows the treasury under this Arabic name, not the "Treasury" that
    // storeEntry writes on its own lines.
    EXPECT_EQ(cash.lines[1].accountName, QStringLiteral("الخزينة الرئيسية"));
    EXPECT_DOUBLE_EQ(cash.lines[1].credit, 100);
    EXPECT_TRUE(cash.isBalanced());
    // The return moves 25.00 from purchase returns to the treasury (paid now).
    EXPECT_EQ(listed[0].lines[0].accountNo, QStringLiteral("12101"));
    EXPECT_EQ(listed[0].lines[1].accountNo, QStringLiteral("521"));
    EXPECT_DOUBLE_EQ(listed[0].totalDebit(), 25);

    // "purchase" takes every purchase voucher but the return's, which has its own.
    EXPECT_EQ(journal().journal({.type = QStringLiteral("purchase")}).size(), 2u);
    // The purchase filter above gives 2 although three vouchers have a type starting with
    // "purchase"; the third is reached only under its full type.
    const auto returns = journal().journal({.type = QStringLiteral("purchase_return")});
    ASSERT_EQ(returns.size(), 1u);
    EXPECT_EQ(returns[0].type, QStringLiteral("purchase_return"));
    // A voucher is found by its accounts' names.
    EXPECT_EQ(journal().journal({.text = QStringLiteral("الدفع الإلكتروني")}).size(), 1u);
}

TEST_F(JournalListHelperTest, TheNewestUpToTheLimitInIdOrderWithTheirLinesInTwoQueries)
{
    // One transaction covers all 250 entries, each of them three inserts.
    SqliteDatabase::Transaction tx(db());
    // 1 + i % 28 stays between 1 and 28, so each date is valid. It also separates date order from
    // id order: entry 223 falls on the 28th, the latest day, while entry 250 falls on the 27th and
    // must still be listed first.
    for (int i = 1; i <= 250; ++i)
        storeEntry(QStringLiteral("%1").arg(i, 24, 10, QLatin1Char('0')), "manual", at(1 + i % 28, 10), i);
    tx.commit();
    // Read after the writes, so the difference counts only what journal() runs. Fetching lines
    // entry by entry would take 201 statements for 200 entries instead of 2.
    const std::uint64_t before = db().statementsRun();
    const std::vector<JournalEntry> listed = journal().journal({});
    EXPECT_EQ(db().statementsRun() - before, 2u);
    // The query sets no limit, so 200 is the default. With 250 stored, ids 250 down to 51 remain.
    ASSERT_EQ(listed.size(), 200u);
    // Newest by id, whatever the entries' dates.
    EXPECT_EQ(listed.front().id, QStringLiteral("%1").arg(250, 24, 10, QLatin1Char('0')));
    EXPECT_EQ(listed.back().id, QStringLiteral("%1").arg(51, 24, 10, QLatin1Char('0')));
    for (const JournalEntry& e : listed) {
        ASSERT_EQ(e.lines.size(), 2u);
        EXPECT_EQ(e.lines[0].accountNo, QStringLiteral("12101"));  // in the order written
        // Entry i was stored with amount i, so a total equal to the numeric id shows that the
        // lines were attached to the right entry.
        EXPECT_DOUBLE_EQ(e.totalDebit(), e.id->toInt());
    }
    // The limit has to apply after the sort: this gives entries 1 to 3, not the newest three
    // turned round.
    const std::vector<JournalEntry> oldest = journal().journal({.sort = SortChoice::OldestFirst, .limit = 3});
    ASSERT_EQ(oldest.size(), 3u);
    EXPECT_EQ(oldest.front().id, QStringLiteral("%1").arg(1, 24, 10, QLatin1Char('0')));
}

TEST_F(JournalListHelperTest, FiltersCombineTheLastDayCountsWholeAndTextIsLiteral)
{
    // The dates sit on the edges of the range used below: a1 is one minute before the 10th, a2 is
    // its first moment, and a5 is the first moment after the 12th.
    storeEntry(QStringLiteral("a1"), "manual", at(9, 23, 59), 1, QStringLiteral("rent"));
    storeEntry(QStringLiteral("a2"), "manual", at(10, 0), 2, QStringLiteral("50% off"));
    storeEntry(QStringLiteral("a3"), "manual", at(12, 18), 3, QStringLiteral("5_0"));
    storeEntry(QStringLiteral("a4"), "sale", at(12, 18), 4);
    storeEntry(QStringLiteral("a5"), "manual", at(13, 0), 5);
    // Inserted directly rather than through a helper, so the voucher's id, serial number and date
    // are fixed. The id a6 places it above the entries.
    db().insert(QStringLiteral("bonds"),
                Bond{.id = QStringLiteral("a6"), .serialNo = QStringLiteral("000000007"),
                     .fromAccount = standardAccountId(QStringLiteral("12101")), .fromName = QStringLiteral("Treasury"),
                     .toAccount = standardAccountId(QStringLiteral("541")), .toName = QStringLiteral("Purchases"),
                     .user = QStringLiteral("u1"), .userName = QStringLiteral("Salma"),
                     .type = QStringLiteral("purchase_cash"), .price = 6, .createdAt = at(12, 18)}
                    .toMap());
    const DateRange tenToTwelve{QDate(2025, 3, 10), QDate(2025, 3, 12)};

    struct Case {
        const char* name;
        JournalListQuery query;
        QStringList expected;
    };
    // Expected ids are listed newest first. As a wildcard, "%" would match every record, and "5_"
    // would match "50% off" as well as "5_0". In the last case "rent" is found only on a1, a
    // manual entry, so asking for sales leaves nothing.
    const Case cases[] = {
        {"every record", {}, {"a6", "a5", "a4", "a3", "a2", "a1"}},
        {"a range takes its whole last day", {.days = tenToTwelve}, {"a6", "a4", "a3", "a2"}},
        {"type and range together", {.type = QStringLiteral("manual"), .days = tenToTwelve}, {"a3", "a2"}},
        {"purchase vouchers by their family", {.type = QStringLiteral("purchase"), .days = tenToTwelve}, {"a6"}},
        {"a type nobody wrote", {.type = QStringLiteral("closing")}, {}},
        {"percent is a plain character", {.text = QStringLiteral("%")}, {"a2"}},
        {"underscore is a plain character", {.text = QStringLiteral("5_")}, {"a3"}},
        {"serial number", {.text = QStringLiteral("000000007")}, {"a6"}},
        {"text and type together", {.type = QStringLiteral("sale"), .text = QStringLiteral("rent")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ids(c.query), c.expected);
    }
}

TEST_F(JournalListHelperTest, AFailingReadReachesTheCaller)
{
    // One entry is stored so that there are lines to fetch once their table is gone.
    storeEntry(QStringLiteral("b1"), "manual", at(1, 9), 1);
    db().execute(QStringLiteral("DROP TABLE journal_entry_lines"));
    EXPECT_ANY_THROW(journal().journal({}));
}

}  // namespace
}  // namespace korval::test
