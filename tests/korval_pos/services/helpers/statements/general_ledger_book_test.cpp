// The general ledger's figures on a real file: openings, running balances and closings
// in each account's nature, a voucher's sides in their true columns, and the parts of
// 1,000 lines carrying the balance from one to the next.
#include "korval_pos/services/helpers/statements/general_ledger_book.h"

#include "korval_shared/documents/statements/general_ledger_documents.h"

#include "korval_pos/services/helpers/accounting/bond_helper.h"
#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"
#include "korval_pos/services/helpers/accounting/ledger_reader.h"
#include "korval_pos/services/helpers/devices/document_counters.h"
#include "korval_pos/services/helpers/posting_fixture.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_shared/utils/line_money.h"
#include "korval_shared/utils/value_readers.h"

#include "pdf_probe.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>

namespace korval::test {
namespace {

// Runs the ledger book over a real database that the tests fill in two ways: through the service
// helpers for a handful of postings, or by SQL scripts for thousands. The usual path is accounts()
// for a range, find() to pick accounts out of that list, then part() to read up to 1,000 lines of
// them. Amounts are compared in whole cents, so equality is exact.
class GeneralLedgerBookTest : public PostingFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first; the tea added after it is what sellTwoTeas() refers to by
        // the ids "tea" and "tea-piece".
        PostingFixture::SetUp();
        addTea();
    }

    // Builds a new book on every call, so two calls share nothing held in a book object. Tests
    // that need a read just after a load call it again; those that page through an account keep
    // one book in a variable.
    GeneralLedgerBook book() { return GeneralLedgerBook(db(), *service().ledgerReader); }
    // The number must be in the chart: the pointer is dereferenced without a check, and value()
    // throws if the account carries no id.
    QString idOf(const char* accountNo) { return service().ledger().accountByNo(QString::fromLatin1(accountNo))->id.value(); }
    const std::vector<Account>& chart() { return service().ledger().accounts(); }

    // From cash 12101 to purchases 541.
    void pay(double price, const DateTime& at, const char* serial)
    {
        // The caller supplies the serial number, which lets a test store vouchers out of number
        // order. Paying from cash to purchases credits 12101 and debits 541 by the same price.
        const Bond bond{.serialNo = QString::fromLatin1(serial), .fromAccount = idOf("12101"),
                        .fromName = QStringLiteral("الخزينة الرئيسية"), .toAccount = idOf("541"),
                        .toName = QStringLiteral("المشتريات"), .user = QStringLiteral("u1"), .userName = QStringLiteral("Amal"),
                        .type = QStringLiteral("supplier_payment"), .price = price, .createdAt = at};
        // A failed ASSERT here leaves pay() only; the calling test runs on, with the failure
        // recorded.
        ASSERT_TRUE(service().bondHelper->createBond(bookkeeper, bond));
    }
    // Works out as 2 × 10.00 = 20.00, less a discount of 1.00 a piece = 18.00, plus 15% tax of
    // 2.70 = 20.70 received in cash. No date is set on the sale, so tests that look for it use a
    // range that includes today.
    void sellTwoTeas()
    {
        Sell sale{.user = QStringLiteral("u1"), .userName = QStringLiteral("Amal"), .type = QStringLiteral("Cash")};
        sale.items.push_back(SellItem{.item = QStringLiteral("tea"), .name = QStringLiteral("Tea"),
                                      .unit = QStringLiteral("tea-piece"), .unitName = QStringLiteral("Piece"), .qty = 2,
                                      .price = 10, .tax = 1.5, .discount = 1});
        // Total and discount are computed from the lines, 20.70 and 2.00. The tax is written out
        // below because the line's own 1.5 is 15% of the price before the discount, whereas 2.70
        // is 15% of the discounted 18.00.
        const SaleMoney money = saleMoney(sale.items, sale.fees);
        sale.total = money.total();
        sale.discount = money.discount();
        sale.tax = 2.70;
        sale.cash = sale.total;
        ASSERT_TRUE(service().salesHelper->createSale(seller, sale));
    }
    // Returns a reference into the given list, so that list must outlive it. Where a call passes
    // the temporary result of accounts(), the account has to be copied into a value, or it would
    // dangle after the statement.
    static const GeneralLedgerAccount& find(const std::vector<GeneralLedgerAccount>& all, const char* no)
    {
        for (const GeneralLedgerAccount& a : all)
            if (a.accountNo == QLatin1String(no)) return a;
        // A missing number fails the test but still needs something to return. The static empty
        // account gives callers a valid reference, so the remaining checks can report instead of
        // crashing.
        static const GeneralLedgerAccount none;
        ADD_FAILURE() << "no account " << no;
        return none;
    }

    // The one role given here is used both for storing vouchers and for the manual journal entry
    // further down.
    const User bookkeeper{.id = QStringLiteral("u9"), .name = QStringLiteral("Hala"), .roles = {QStringLiteral("bonds")}};
};

// Cash is followed by hand: opening -40.00, then -4.50, -15.50 and +20.70, closing at -39.30. The
// same figures are then checked against two other sources and line by line in a part.
TEST_F(GeneralLedgerBookTest, OpeningRunningBalanceAndClosingFollowEachAccountsNature)
{
    // Before the range: 40.00 paid out of cash. In it: the worked sale (today) and two
    // payments on one day, stored out of number order.
    pay(40, *DateTime::local(2024, 12, 20, 9, 0, 0), "000000001");
    // Both payments carry the same time and the higher number is stored first, so neither the date
    // nor the order of storing can put them right; the serial number has to.
    pay(15.5, *DateTime::local(2025, 3, 1, 10, 0, 0), "000000003");
    pay(4.5, *DateTime::local(2025, 3, 1, 10, 0, 0), "000000002");
    sellTwoTeas();
    // The chart and the stored balances compared below are read from the ledger's accounts, so
    // these are reloaded after the last posting.
    service().ledger().reloadAccounts();

    const QDate today = QDate::currentDate();
    // Starts after the December payment, which therefore shows up in the opening figure and not as
    // a line, and ends today so that the sale falls inside.
    const LedgerRange range = LedgerRange::days(QDate(2025, 1, 1), today);
    const auto all = book().accounts(chart(), range);
    for (const GeneralLedgerAccount& a : all) EXPECT_NE(a.accountNo, QStringLiteral("121")) << "groups hold no postings";

    const GeneralLedgerAccount& cash = find(all, "12101");
    // Openings and closings are signed by the account's nature. Cash is raised by debits, so 40.00
    // paid out with nothing before it gives -4000.
    EXPECT_EQ(cash.openingCents, -4000);
    EXPECT_EQ(cash.debitCents, 2070);
    EXPECT_EQ(cash.creditCents, 2000);
    // -4000 + 2070 - 2000 = -3930.
    EXPECT_EQ(cash.closingCents, -3930);
    EXPECT_EQ(cash.lineCount, 3);
    const GeneralLedgerAccount& sales = find(all, "421");  // creditor: credits raise it
    EXPECT_EQ(sales.closingCents, 2000);
    // Every closing is the account's figure from the whole ledger, and its stored balance.
    const auto figures = ledger_figures::byAccount(chart(), service().ledgerReader->movements(range.through()));
    for (const GeneralLedgerAccount& a : all) {
        SCOPED_TRACE(a.accountNo.toStdString());
        EXPECT_EQ(a.closingCents, figures.value(a.accountId));
        // The stored balance is a double in whole currency units. Multiplied by 100 it can land a
        // hair off a whole number, so it is rounded, not truncated, before it is compared with
        // cents.
        EXPECT_EQ(a.closingCents, std::llround(service().ledger().accountByNo(a.accountNo)->balance * 100));
    }

    // Sections come in the order the accounts are passed, cash first here, whatever their order in
    // the chart.
    const GeneralLedgerPart part = book().part({cash, find(all, "541")}, chart(), range, 0);
    ASSERT_EQ(part.sections.size(), 2u);
    // Lines are counted across the listed accounts together: three for cash and two for purchases.
    // The first and last positions are 1-based and inclusive.
    EXPECT_EQ(part.total, 5);  // the December payment is before the range
    EXPECT_EQ(part.first, 1);
    EXPECT_EQ(part.last, 5);
    const auto& lines = part.sections[0].lines;
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(part.sections[0].carriedCents, -4000);
    // By date, then number; the voucher's from-side is a credit, named after its other side.
    EXPECT_EQ(lines[0].reference, QStringLiteral("000000002"));
    EXPECT_EQ(lines[0].creditCents, 450);
    EXPECT_EQ(lines[0].debitCents, 0);
    EXPECT_EQ(GeneralLedgerDocuments::narration(lines[0]), QStringLiteral("إلى المشتريات"));
    EXPECT_EQ(lines[0].date, QStringLiteral("2025-03-01"));
    // The running balance continues from the carried one: -4000 - 450 = -4450, then -4450 - 1550 =
    // -6000, then -6000 + 2070 = -3930, the closing.
    EXPECT_EQ(lines[0].balanceCents, -4450);
    EXPECT_EQ(lines[1].reference, QStringLiteral("000000003"));
    EXPECT_EQ(lines[1].balanceCents, -6000);
    EXPECT_EQ(lines[2].debitCents, 2070);
    // The sale's cash line names the entry's other accounts: sales first, two more.
    EXPECT_EQ(GeneralLedgerDocuments::narration(lines[2]), QStringLiteral("من نقدي"));  // the sale's note, in Arabic
    EXPECT_EQ(lines[2].balanceCents, cash.closingCents);
    const auto& purchases = part.sections[1].lines;  // the to-side: a debit, "من" its payer
    ASSERT_EQ(purchases.size(), 2u);
    EXPECT_EQ(purchases[0].debitCents, 450);
    EXPECT_EQ(GeneralLedgerDocuments::narration(purchases[0]), QStringLiteral("من الخزينة الرئيسية"));
    // The December payment seen from its other side: the debit of 40.00 raises purchases, so the
    // opening is +4000 here against -4000 for cash. The two payments of March bring it to 6000.
    EXPECT_EQ(part.sections[1].carriedCents, 4000);
    EXPECT_EQ(purchases[1].balanceCents, 6000);
}

// Two accounts of 1,600 lines each are listed one after the other and cut every 1,000 lines, so
// the cuts fall inside an account, and one part holds the end of one and the start of the other.
TEST_F(GeneralLedgerBookTest, PartsOfAThousandLinesCarryTheBalanceAcrossTheirBoundaries)
{
    // 1,600 payments of 1.01 to 17.00, one a minute, stored in one go.
    QString script = QStringLiteral("BEGIN;");
    // Written as SQL in a single transaction instead of 1,600 calls of pay(). Payment i is worth
    // 100 + i cents, so the sum has a closed form, and its nine-digit number tells which line it
    // is.
    for (int i = 1; i <= 1600; ++i)
        script += QStringLiteral("INSERT INTO bonds (id, serialNo, fromAccount, fromName, toAccount, toName, user, userName, "
                                 "type, price, createdAt) VALUES ('b%1', '%2', '%3', 'Cash', '%4', 'Purchases', 'u1', "
                                 "'Amal', 'supplier_payment', %5, '%6');")
                      .arg(i)
                      .arg(i, 9, 10, QLatin1Char('0'))
                      .arg(idOf("12101"), idOf("541"))
                      .arg(i / 100.0 + 1, 0, 'f', 2)
                      .arg(QDateTime(QDate(2025, 2, 1), QTime(8, 0)).addSecs(60 * i).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    db().executeScript(script + QStringLiteral("COMMIT;"));

    const LedgerRange range = LedgerRange::days(QDate(2025, 1, 1), QDate(2025, 12, 31));
    const auto all = book().accounts(chart(), range);
    // Purchases first, cash second: lines 1,601 to 3,200 are the cash account's.
    const std::vector<GeneralLedgerAccount> listed{find(all, "541"), find(all, "12101")};
    std::vector<GeneralLedgerPart> parts;
    // Each part comes from a book of its own, so the carried balance must be right without the
    // parts before it having been read by the same book.
    for (qint64 offset : {0, 1000, 2000, 3000}) parts.push_back(book().part(listed, chart(), range, offset));
    const GeneralLedgerPart clamped = book().part(listed, chart(), range, 5555);

    EXPECT_EQ(parts[0].total, 3200);
    const std::pair<qint64, qint64> spans[] = {{1, 1000}, {1001, 2000}, {2001, 3000}, {3001, 3200}};
    for (std::size_t i = 0; i < parts.size(); ++i) EXPECT_EQ(std::make_pair(parts[i].first, parts[i].last), spans[i]) << i;
    EXPECT_EQ(std::make_pair(clamped.first, clamped.last), std::make_pair(3001LL, 3200LL));

    // Purchases run over the first boundary; cash starts in the second part and runs on
    // over two more, each part starting from the balance the one before ended on.
    ASSERT_EQ(parts[0].sections.size(), 1u);
    ASSERT_EQ(parts[1].sections.size(), 2u);
    ASSERT_EQ(parts[2].sections.size(), 1u);
    ASSERT_EQ(parts[3].sections.size(), 1u);
    const GeneralLedgerSection& tail = parts[1].sections[0];
    EXPECT_FALSE(parts[0].sections[0].endsHere);
    EXPECT_FALSE(tail.startsHere);
    EXPECT_TRUE(tail.endsHere);
    EXPECT_EQ(tail.carriedCents, parts[0].sections[0].lines.back().balanceCents);
    // 1,600 - 1,000 = 600 purchases lines are left, beginning with payment 1,001. The other 400
    // lines of the part go to cash.
    EXPECT_EQ(tail.lines.size(), 600u);
    EXPECT_EQ(tail.lines.front().reference, QStringLiteral("000001001"));
    EXPECT_EQ(tail.lines.back().balanceCents, find(all, "541").closingCents);
    // These point into the sections held by parts, so parts must not be changed while they are in
    // use.
    const GeneralLedgerSection* cash[] = {&parts[1].sections[1], &parts[2].sections[0], &parts[3].sections[0]};
    EXPECT_TRUE(cash[0]->startsHere);
    EXPECT_EQ(cash[0]->lines.size(), 400u);
    EXPECT_EQ(cash[1]->lines.size(), 1000u);
    EXPECT_EQ(cash[2]->lines.size(), 200u);
    EXPECT_EQ(cash[1]->lines.front().reference, QStringLiteral("000000401"));
    EXPECT_EQ(cash[2]->lines.front().reference, QStringLiteral("000001401"));
    for (int i = 1; i < 3; ++i) EXPECT_EQ(cash[i]->carriedCents, cash[i - 1]->lines.back().balanceCents) << i;
    EXPECT_TRUE(cash[2]->endsHere);
    EXPECT_EQ(cash[2]->lines.back().balanceCents, find(all, "12101").closingCents);
    // 1,600.00 + (1 + ... + 1,600) / 100 paid out.
    EXPECT_EQ(find(all, "12101").closingCents, -(160000 + 1600 * 1601 / 2));

    // A file from before the kept blocks, opened read-only, counts its way to the part.
    db().executeScript(QStringLiteral(
        "DROP TRIGGER ledger_line_blocks_insert; DROP TRIGGER ledger_line_blocks_update;"
        "DROP TRIGGER ledger_line_blocks_delete; DROP TABLE ledger_line_blocks;"));
    // A second connection with its own reader. Being read-only it cannot store blocks either, so
    // the result has to come from the postings alone and still equal the part read earlier.
    auto older = SqliteDatabase::openReadOnly(db().path());
    LedgerReader olderReader(*older);
    const GeneralLedgerPart far = GeneralLedgerBook(*older, olderReader).part(listed, chart(), range, 3000);
    ASSERT_EQ(far.sections.size(), 1u);
    EXPECT_EQ(far.sections[0].carriedCents, cash[2]->carriedCents);
    EXPECT_EQ(far.sections[0].lines.size(), 200u);
    EXPECT_EQ(far.sections[0].lines.back().balanceCents, cash[2]->lines.back().balanceCents);
}

// A part opened far into a long account, just after a load, reads as many statements as
// one near its start, carries the same balance as parts paged to one by one, and a part
// asked for after it, nearer the start or further on, carries on from what is known.
TEST_F(GeneralLedgerBookTest, APartFarIntoAnAccountIsFoundInAsManyReadsAsOneNearItsStart)
{
    QString script = QStringLiteral("BEGIN;");
    // The whole-number division i / 2 puts two payments on one minute, for example 2 and 3, so a
    // cut between parts may fall between lines of equal time, and the serial number has to keep
    // their order steady. Prices repeat from 1.00 to 7.99.
    for (int i = 1; i <= 5300; ++i)
        script += QStringLiteral("INSERT INTO bonds (id, serialNo, fromAccount, fromName, toAccount, toName, user, userName, "
                                 "type, price, createdAt) VALUES ('b%1', '%2', '%3', 'Cash', '%4', 'Purchases', 'u1', "
                                 "'Amal', 'supplier_payment', %5, '%6');")
                      .arg(i)
                      .arg(i, 9, 10, QLatin1Char('0'))
                      .arg(idOf("12101"), idOf("541"))
                      .arg(i % 700 / 100.0 + 1, 0, 'f', 2)
                      .arg(QDateTime(QDate(2025, 2, 1), QTime(8, 0)).addSecs(60 * (i / 2)).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    db().executeScript(script + QStringLiteral("COMMIT;"));
    const LedgerRange range = LedgerRange::days(QDate(2025, 1, 1), QDate(2025, 12, 31));
    const GeneralLedgerBook paged = book();
    // Copied into a value, because the list that accounts() returns is gone at the end of this
    // statement.
    const GeneralLedgerAccount cash = find(paged.accounts(chart(), range), "12101");
    ASSERT_EQ(cash.lineCount, 5300);
    std::vector<GeneralLedgerPart> oneByOne;
    // Six parts, at offsets 0 to 5000, the last with 300 lines. Taken from one book in order, they
    // are the reference for the parts opened directly below.
    for (qint64 offset = 0; offset < 5300; offset += 1000) oneByOne.push_back(paged.part({cash}, chart(), range, offset));

    // Sums a part up by its two ends: where it starts, the balance it starts from, its first
    // number and its last balance. A line lost, doubled or taken from elsewhere in between would
    // normally shift the last balance.
    const auto carried = [](const GeneralLedgerPart& p) {
        return std::make_tuple(p.first, p.sections.at(0).carriedCents, p.sections.at(0).lines.front().reference,
                               p.sections.at(0).lines.back().balanceCents);
    };
    // Counts the statements run on the connection by this one call of part(). The counter is read
    // before and after it, so nothing else may use the database in between.
    const auto statementsFor = [&](const GeneralLedgerBook& b, qint64 offset, GeneralLedgerPart& into) {
        const std::uint64_t before = db().statementsRun();
        into = b.part({cash}, chart(), range, offset);
        return db().statementsRun() - before;
    };
    std::uint64_t near = 0;
    // The count taken at offset 4000, the first read, is the measure; 1000, 2000 and 5000 must
    // then take exactly as many statements, so the cost may not grow with the distance from the
    // start.
    for (const qint64 offset : {4000, 1000, 2000, 5000}) {
        SCOPED_TRACE(offset);
        // Fresh, as just after a load.
        const GeneralLedgerBook fresh = book();
        // Run ahead of the count, so that the statements accounts() needs are not charged to the
        // part.
        fresh.accounts(chart(), range);
        GeneralLedgerPart part;
        const std::uint64_t reads = statementsFor(fresh, offset, part);
        if (offset == 4000) near = reads;
        EXPECT_EQ(reads, near);
        EXPECT_EQ(carried(part), carried(oneByOne[std::size_t(offset / 1000)]));
        // Then one before it and the one after it, from the same book.
        for (const qint64 next : {offset - 1000, offset + 1000}) {
            // After 5000 the next offset would be 6000, past the 5,300 lines. It is skipped
            // because part() would answer with the last part, and oneByOne has no entry for it.
            if (next < 0 || next >= 5300) continue;
            EXPECT_EQ(carried(fresh.part({cash}, chart(), range, next)), carried(oneByOne[std::size_t(next / 1000)])) << next;
        }
    }
    // Element 3 is the balance after the last line, so the final part must end on the account's
    // closing.
    EXPECT_EQ(std::get<3>(carried(oneByOne.back())), cash.closingCents);

    // A payment stored after the accounts were read: the parts before it stand as they were.
    const GeneralLedgerBook stale = book();
    stale.accounts(chart(), range);
    pay(99.99, DateTime::local(2025, 6, 1, 12).value(), "000009999");
    EXPECT_EQ(carried(stale.part({cash}, chart(), range, 4000)), carried(oneByOne[4]));
}

// A long cash account of odd amounts: 1,300 payments before the range, 9,300 in it two
// to a minute, and a journal entry early in the range. Parts anywhere in it, each read
// fresh as just after a load, match a read of the account from its start, while
// postings before them are added, edited, replaced and deleted between the reads; the
// blocks of 1,000 lines the file keeps stay those of the account's first lines.
TEST_F(GeneralLedgerBookTest, PartsAnywhereInALongAccountMatchAReadFromItsStartAsPostingsChange)
{
    const auto payment = [this](int i, double price, const QDateTime& at) {
        return QStringLiteral("INSERT INTO bonds (id, serialNo, fromAccount, fromName, toAccount, toName, user, userName, "
                              "type, price, createdAt) VALUES ('b%1', '%2', '%3', 'Cash', '%4', 'Purchases', 'u1', "
                              "'Amal', 'supplier_payment', %5, '%6');")
            .arg(i)
            .arg(i, 9, 10, QLatin1Char('0'))
            .arg(idOf("12101"), idOf("541"))
            .arg(price, 0, 'f', 2)
            .arg(at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    };
    // Spreads the amounts between 0.01 and 1000.03 with no visible pattern: 79.20 for payment 1,
    // 158.39 for payment 2. With neighbours this different, a line skipped or counted twice shows
    // up in the balance.
    const auto odd = [](int i) { return (i * 7919 % 100003) / 100.0 + 0.01; };
    QString script = QStringLiteral("BEGIN;");
    for (int i = 1; i <= 1300; ++i) script += payment(i, odd(i), QDateTime(QDate(2024, 12, 1), QTime(8, 0)).addSecs(60 * i));
    for (int i = 1301; i <= 10600; ++i)
        script += payment(i, odd(i), QDateTime(QDate(2025, 2, 1), QTime(8, 0)).addSecs(60 * ((i - 1301) / 2)));
    // The entry falls on 08:03, the same minute as payments 1307 and 1308, so a journal line and
    // vouchers with equal times have to be put in order too. It debits cash, while the payments
    // credit it.
    script += QStringLiteral("INSERT INTO journal_entries (id, serialNo, date, type, user, userName, createdAt) VALUES "
                             "('e1', '000000001', '2025-02-01T08:03:00.000', 'manual', 'u1', 'Amal', '2025-02-01T08:03:00.000');"
                             "INSERT INTO journal_entry_lines (id, journalEntryId, accountId, debit, credit) VALUES "
                             "('e1-d', 'e1', '%1', 77.77, 0), ('e1-c', 'e1', '%2', 0, 77.77);")
                  .arg(idOf("12101"), idOf("421"));
    db().executeScript(script + QStringLiteral("COMMIT;"));
    const LedgerRange range = LedgerRange::days(QDate(2025, 1, 1), QDate(2025, 12, 31));
    const QString cashId = idOf("12101");

    // Every part that holds one of these lines (1, 1,000, 1,001, the middle, the last)
    // against the account read whole from its start.
    const auto checkParts = [&] {
        const AccountMovement open = service().ledgerReader->movements({cashId}, range.before()).value(cashId);
        // The expected side: the whole range read in one go, from which the balance before any
        // line can be added up without the book.
        const std::vector<LedgerPosting> all = service().ledgerReader->postings({cashId}, range);
        const qint64 total = qint64(all.size());
        // These sit at the edges of the parts: 1,000 is the last line of the first part and 1,001
        // the first of the second. With 9,301 lines at the start, the middle one is 4,650 and the
        // last part holds 301.
        for (const qint64 line : {qint64(1), qint64(1000), qint64(1001), total / 2, total}) {
            SCOPED_TRACE(line);
            const GeneralLedgerBook fresh = book();
            const GeneralLedgerAccount cash = find(fresh.accounts(chart(), range), "12101");
            // An ASSERT in this lambda ends the current check only; the loop over the changes goes
            // on with the next one.
            ASSERT_EQ(cash.lineCount, total);
            const GeneralLedgerPart part = fresh.part({cash}, chart(), range, line - 1);
            const qint64 first = (line - 1) / 1000 * 1000;
            ASSERT_EQ(part.sections.size(), 1u);
            EXPECT_EQ(part.first, first + 1);
            // Debits less credits, which is the sign of a debtor account such as cash.
            qint64 balance = open.debitCents - open.creditCents;
            for (qint64 i = 0; i < first; ++i) balance += all[std::size_t(i)].debitCents - all[std::size_t(i)].creditCents;
            const GeneralLedgerSection& s = part.sections[0];
            EXPECT_EQ(s.carriedCents, balance);
            ASSERT_EQ(qint64(s.lines.size()), std::min<qint64>(1000, total - first));
            for (std::size_t i = 0; i < s.lines.size(); ++i) {
                const LedgerPosting& p = all[std::size_t(first) + i];
                balance += p.debitCents - p.creditCents;
                const GeneralLedgerLine& l = s.lines[i];
                // The ledger's posting carries a date with its time and the book's line just the
                // day, so the first ten characters are compared.
                ASSERT_EQ(std::make_tuple(l.reference.toStdString(), l.date.toStdString(), l.debitCents, l.creditCents, l.balanceCents),
                          std::make_tuple(p.serialNo.toStdString(), p.date.left(10).toStdString(), p.debitCents, p.creditCents, balance))
                    << i;
            }
        }
        // What the file keeps: the n × 1,000th line of the account from its very first
        // posting, and the sums through it.
        const std::vector<LedgerPosting> whole = service().ledgerReader->postings({cashId}, LedgerRange{});
        const auto blocks = db().query(QStringLiteral("SELECT serialNo, lines, debit, credit FROM ledger_line_blocks "
                                                      "WHERE accountId = ? ORDER BY lines"),
                                       {jText(cashId)});
        // Blocks need not reach the end of the account, but must cover about half of it: 10,601
        // lines give 10,601 / 2 / 1000 = 5 blocks at least.
        EXPECT_GE(blocks.size(), std::size_t(whole.size() / 2 / 1000));
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const qint64 lines = Read::integer64(blocks[i], "lines");
            // Ordered by their line count, the blocks must run 1000, 2000, 3000 and so on without
            // a gap or a leftover.
            ASSERT_EQ(lines, qint64(i + 1) * 1000);
            // The kept sums are compared with sums taken afresh from the postings, which shows
            // whether a change before a block has reached it.
            const AccountMovement through = service().ledgerReader->sumOfFirst({cashId}, LedgerRange{}, lines);
            EXPECT_EQ(std::make_tuple(Read::lenientText(blocks[i], "serialNo").toStdString(), Read::integer64(blocks[i], "debit"),
                                      Read::integer64(blocks[i], "credit")),
                      std::make_tuple(whole[std::size_t(lines - 1)].serialNo.toStdString(), through.debitCents, through.creditCents))
                << lines;
        }
    };

    // The changes build on one another, each applied to the file the previous one left. They move
    // lines in different ways: an insertion pushes later lines down, an edited amount changes sums
    // but no positions, a deletion pulls lines up, and the payment dated November becomes the
    // account's first line, which shifts all of its blocks.
    const struct {
        const char* change;
        QString sql;
    } changes[] = {
        {"first reads", QString()},
        {"a payment added early in the range", payment(20001, 3.33, QDateTime(QDate(2025, 2, 1), QTime(8, 0, 30)))},
        {"a payment's amount edited", QStringLiteral("UPDATE bonds SET price = 123.45 WHERE id = 'b1500';")},
        {"a payment deleted", QStringLiteral("DELETE FROM bonds WHERE id = 'b2000';")},
        {"a payment added before the range", payment(20002, 9.99, QDateTime(QDate(2024, 11, 30), QTime(9, 0)))},
        // Stored again whole, as the cloud's copy is: the line leaves the cash account
        // without a delete of its posting.
        {"a journal line replaced onto another account",
         QStringLiteral("INSERT OR REPLACE INTO journal_entry_lines (id, journalEntryId, accountId, debit, credit) "
                        "VALUES ('e1-d', 'e1', '%1', 77.77, 0);")
             .arg(idOf("541"))},
        {"a payment moved from the end to the start of the range",
         QStringLiteral("UPDATE bonds SET createdAt = '2025-01-02T10:00:00.000' WHERE id = 'b10600';")},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        // The first case has no SQL and checks the file as loaded, before any change.
        if (!c.sql.isEmpty()) db().executeScript(c.sql);
        checkParts();
    }
}

// Once the blocks are kept, a part in the middle of a long account, read fresh, walks
// about as much of the file as one near its start.
TEST_F(GeneralLedgerBookTest, APartInTheMiddleOfALongAccountReadsAsMuchAsOneNearItsStart)
{
    // One payment a minute, 12,000 in all, so the part at 6000 lies exactly halfway.
    QString script = QStringLiteral("BEGIN;");
    for (int i = 1; i <= 12000; ++i)
        script += QStringLiteral("INSERT INTO bonds (id, serialNo, fromAccount, fromName, toAccount, toName, user, userName, "
                                 "type, price, createdAt) VALUES ('b%1', '%2', '%3', 'Cash', '%4', 'Purchases', 'u1', "
                                 "'Amal', 'supplier_payment', %5, '%6');")
                      .arg(i)
                      .arg(i, 9, 10, QLatin1Char('0'))
                      .arg(idOf("12101"), idOf("541"))
                      .arg(i % 700 / 100.0 + 1, 0, 'f', 2)
                      .arg(QDateTime(QDate(2025, 2, 1), QTime(8, 0)).addSecs(60 * i).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    db().executeScript(script + QStringLiteral("COMMIT;"));
    const LedgerRange range = LedgerRange::days(QDate(2025, 1, 1), QDate(2025, 12, 31));
    const GeneralLedgerAccount cash = find(book().accounts(chart(), range), "12101");
    // Offset 11999 asks for the last line, so this read has to find its way through the whole
    // account before anything is measured.
    book().part({cash}, chart(), range, 11999);  // the first read finds the blocks

    // SQLite's steps, counted a thousand at a time.
    const auto stepsFor = [&](qint64 offset) {
        const GeneralLedgerBook fresh = book();
        // Done before the counter is installed, so the steps below belong to part() alone.
        fresh.accounts(chart(), range);
        qint64 steps = 0;
        // SQLite calls this back roughly once per thousand virtual machine instructions. It must
        // return 0, as any other value interrupts the running query; the comma expression counts
        // first and then yields that 0.
        sqlite3_progress_handler(db().handle(), 1000, [](void* n) { return ++*static_cast<qint64*>(n), 0; }, &steps);
        const GeneralLedgerPart part = fresh.part({cash}, chart(), range, offset);
        // Removed before the lambda returns, because the connection would otherwise keep a pointer
        // to the local steps.
        sqlite3_progress_handler(db().handle(), 0, nullptr, nullptr);
        EXPECT_EQ(part.first, offset + 1);
        return steps;
    };
    const qint64 near = stepsFor(1000);
    const qint64 middle = stepsFor(6000);
    // Allows a quarter more, so 40 near the start permits 50 in the middle. Steps are counted and
    // not time, so the speed of the machine plays no part.
    EXPECT_LE(middle, near * 5 / 4) << near;
}

// Mixes vouchers and journal entries in one account and compares each line the book gives with the
// posting the reader gives for the same place, notes and names of other accounts included.
TEST_F(GeneralLedgerBookTest, EachPartReadsTheSamePostingsAsTheLedgerReader)
{
    // 1,100 payments out of cash, every third with a note, and between them 60 sales
    // entries of three lines: the entry's note on even ones, a line's own on every fifth.
    QString script = QStringLiteral("BEGIN;");
    for (int i = 1; i <= 1100; ++i)
        script += QStringLiteral("INSERT INTO bonds (id, serialNo, fromAccount, fromName, toAccount, toName, user, userName, "
                                 "type, price, note, createdAt) VALUES ('b%1', '%2', '%3', 'Cash', '%4', 'Purchases', 'u1', "
                                 "'Amal', 'supplier_payment', %5, %6, '%7');")
                      .arg(i)
                      .arg(i, 9, 10, QLatin1Char('0'))
                      .arg(idOf("12101"), idOf("541"))
                      .arg(i / 100.0 + 1, 0, 'f', 2)
                      .arg(i % 3 == 0 ? QStringLiteral("'paid %1'").arg(i) : QStringLiteral("NULL"))
                      .arg(QDateTime(QDate(2025, 2, 1), QTime(8, 0)).addSecs(60 * i).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    for (int i = 1; i <= 60; ++i) {
        const QString at = QDateTime(QDate(2025, 2, 1), QTime(8, 0)).addSecs(60 * 18 * i + 30).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        script += QStringLiteral("INSERT INTO journal_entries (id, serialNo, date, type, user, userName, note, createdAt) "
                                 "VALUES ('e%1', '%2', '%3', 'sale', 'u1', 'Amal', %4, '%3');")
                      .arg(i)
                      .arg(i, 9, 10, QLatin1Char('0'))
                      .arg(at, i % 2 == 0 ? QStringLiteral("'sale %1'").arg(i) : QStringLiteral("NULL"));
        // A balanced entry: 11.50 into cash against 10.00 of sales and 1.50 of tax. Just one of
        // its three lines is a cash line, so cash gains 60 lines and not 180.
        const struct {
            const char* no;
            const char* side;
            double amount;
        } lines[] = {{"12101", "debit", 11.5}, {"421", "credit", 10}, {"216", "credit", 1.5}};
        // The notes overlap on purpose of coverage: entry 1 has none, entry 2 the entry's, entry 5
        // the cash line's own, and entry 10 both.
        for (const auto& l : lines)
            script += QStringLiteral("INSERT INTO journal_entry_lines (id, journalEntryId, accountId, accountNo, accountName, "
                                     "debit, credit, note) VALUES ('e%1-%2', 'e%1', '%3', '%2', '', %4, %5, %6);")
                          .arg(i)
                          .arg(QLatin1String(l.no), idOf(l.no))
                          .arg(QLatin1String(l.side) == QLatin1String("debit") ? l.amount : 0)
                          .arg(QLatin1String(l.side) == QLatin1String("credit") ? l.amount : 0)
                          .arg(i % 5 == 0 && QLatin1String(l.no) == QLatin1String("12101") ? QStringLiteral("'till %1'").arg(i)
                                                                                              : QStringLiteral("NULL"));
    }
    db().executeScript(script + QStringLiteral("COMMIT;"));

    const LedgerRange range = LedgerRange::days(QDate(2025, 1, 1), QDate(2025, 12, 31));
    const GeneralLedgerAccount cash = find(book().accounts(chart(), range), "12101");
    ASSERT_EQ(cash.lineCount, 1160);
    QHash<QString, QString> names;
    for (const Account& a : chart()) names.insert(*a.id, a.name);
    // Kept outside the loop so that it runs on from the first part into the second, where it must
    // equal the carried balance.
    qint64 balance = cash.openingCents;
    for (qint64 offset : {0, 1000}) {
        SCOPED_TRACE(offset);
        const GeneralLedgerPart part = book().part({cash}, chart(), range, offset);
        ASSERT_EQ(part.sections.size(), 1u);
        const GeneralLedgerSection& s = part.sections[0];
        EXPECT_EQ(s.carriedCents, balance);
        // Asks the reader for the same window of up to 1,000 postings. The second one holds the
        // remaining 160.
        const std::vector<LedgerPosting> expected = service().ledgerReader->postings({cash.accountId}, range, offset, 1000);
        ASSERT_EQ(s.lines.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const LedgerPosting& p = expected[i];
            const GeneralLedgerLine& l = s.lines[i];
            balance += p.debitCents - p.creditCents;
            const bool voucher = p.source == PostingSource::Voucher;
            EXPECT_EQ(std::make_tuple(l.date, l.reference, l.voucher, l.note, l.debitCents, l.creditCents, l.balanceCents),
                      std::make_tuple(p.date.left(10), p.serialNo, voucher, p.note, p.debitCents, p.creditCents, balance))
                << i;
            if (voucher) {
                // The expected name is looked up in the chart by the account's id, so the line
                // must show the chart's name and not the "Purchases" written in the voucher.
                EXPECT_EQ(l.otherName, names.value(p.otherAccountId)) << i;
            } else if (p.note.isEmpty()) {
                // Without a note, the cash line names sales, the first of the entry's other
                // accounts, and counts the tax account as one more.
                EXPECT_EQ(std::make_pair(l.otherName, l.moreOthers), std::make_pair(names.value(idOf("421")), 1)) << i;
            }
        }
    }
    EXPECT_EQ(balance, cash.closingCents);
}

TEST_F(GeneralLedgerBookTest, AJournalLineWithoutANoteNamesItsEntrysOtherAccounts)
{
    // Fills one side of a line: a debit above zero makes a debit line, anything else a credit line
    // with the credit given. The name comes from the chart, since it is what the narration will
    // show.
    const auto line = [this](const char* no, double debit, double credit) {
        const QString id = idOf(no);
        const QString name = service().ledger().accountByNo(QString::fromLatin1(no))->name;
        return debit > 0 ? JournalEntryLine::debitLine(id, name, QString::fromLatin1(no), debit)
                         : JournalEntryLine::creditLine(id, name, QString::fromLatin1(no), credit);
    };
    ASSERT_TRUE(service().journalEntryHelper->createJournalEntry(
        bookkeeper, JournalEntry{.serialNo = QStringLiteral("000000007"), .createdAt = *DateTime::local(2025, 5, 1, 9, 0, 0),
                                 .type = QStringLiteral("manual"),
                                 .lines = {line("12101", 115, 0), line("421", 0, 100), line("216", 0, 15)}}));
    const LedgerRange range = LedgerRange::days(QDate(2025, 1, 1), QDate(2025, 12, 31));
    const auto all = book().accounts(chart(), range);
    const GeneralLedgerPart part = book().part({find(all, "12101"), find(all, "421")}, chart(), range, 0);
    ASSERT_EQ(part.sections.size(), 2u);
    // A debit reads "from" and a credit "to" the other account, followed by how many more there
    // are. The characters U+2068 and U+2069 isolate the "+1", so that the right-to-left text
    // around it does not move its sign.
    EXPECT_EQ(GeneralLedgerDocuments::narration(part.sections[0].lines.at(0)), QStringLiteral("من المبيعات \u2068+1\u2069"));
    EXPECT_EQ(GeneralLedgerDocuments::narration(part.sections[1].lines.at(0)), QStringLiteral("إلى الخزينة الرئيسية \u2068+1\u2069"));
}

TEST_F(GeneralLedgerBookTest, TheWorkedSaleGivesATrialBalanceOf2270OnEachSide)
{
    sellTwoTeas();
    const QDate today = QDate::currentDate();
    const auto all = book().accounts(chart(), LedgerRange::days(today, today));
    pdf::Document doc = GeneralLedgerDocuments::trial(pdf::bundledFont(pdf::BundledFont::Regular), {today, today}, all);
    const PdfProbe probe(doc.toPdf());
    ASSERT_EQ(probe.pages(), 1);
    std::vector<QString> amounts;
    // Keeps words that hold a point and start with a digit, which leaves out labels, account
    // numbers and dates. The point is looked for first, so at(0) is not reached for an empty word.
    for (const auto& w : probe.words(0))
        if (w.text.contains(u'.') && w.text.at(0).isDigit()) amounts.push_back(w.text);
    // Sorted as text, so the place of an amount on the page does not matter; "2.70" comes before
    // "20.00" because a point sorts before a digit.
    std::sort(amounts.begin(), amounts.end());
    // Cash 20.70 and discount 2.00 on the debit side, sales 20.00 and VAT 2.70 on the
    // credit side, and the two totals.
    EXPECT_EQ(amounts, (std::vector<QString>{"2.00", "2.70", "20.00", "20.70", "22.70", "22.70"}));
}

TEST_F(GeneralLedgerBookTest, FiltersNarrowTheListedAccounts)
{
    // One payment gives movements to exactly two accounts, 12101 and 541, which is what the filter
    // on movements is checked against.
    pay(10, *DateTime::local(2025, 3, 1, 10, 0, 0), "000000001");
    const auto all = book().accounts(chart(), LedgerRange::days(QDate(2025, 1, 1), QDate(2025, 12, 31)));
    // Pairs a filter with a plain test of one account that says whether it should be kept, so the
    // expected accounts are worked out from the chart and not listed by hand.
    struct Case {
        GeneralLedgerFilter filter;
        std::function<bool(const GeneralLedgerAccount&)> expected;
    };
    const Case cases[] = {
        {{.search = QStringLiteral("121")},
         [](const GeneralLedgerAccount& a) { return a.accountNo.contains(QStringLiteral("121")) || a.name.contains(QStringLiteral("121")); }},
        {{.accountType = QStringLiteral("expenses")}, [](const GeneralLedgerAccount& a) { return a.accountNo.startsWith(u'5'); }},
        {{.onlyWithMovements = true}, [](const GeneralLedgerAccount& a) { return a.accountNo == QStringLiteral("12101") || a.accountNo == QStringLiteral("541"); }},
        {{.search = QStringLiteral("المشتريات"), .accountType = QStringLiteral("expenses"), .onlyWithMovements = true},
         [](const GeneralLedgerAccount& a) { return a.accountNo == QStringLiteral("541"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.filter.search + u'/' + c.filter.accountType).toStdString());
        const auto kept = GeneralLedgerBook::narrowed(all, c.filter);
        // Without this, a filter that keeps nothing would pass whenever the condition beside it
        // matched nothing either.
        EXPECT_FALSE(kept.empty());
        std::size_t expected = 0;
        // The number of matches is counted over the full list and must equal the number kept.
        // Together with the check on each kept account below, this catches both an account wrongly
        // dropped and one wrongly kept.
        for (const GeneralLedgerAccount& a : all) expected += c.expected(a) ? 1 : 0;
        EXPECT_EQ(kept.size(), expected);
        for (const GeneralLedgerAccount& a : kept) EXPECT_TRUE(c.expected(a)) << a.accountNo.toStdString();
    }
    // The main type follows from the account number: a 6 gives "trading", and a 9 falls to
    // "other".
    EXPECT_EQ(GeneralLedgerBook::mainType(QStringLiteral("6")), QStringLiteral("trading"));
    EXPECT_EQ(GeneralLedgerBook::mainType(QStringLiteral("9")), QStringLiteral("other"));
}

}  // namespace
}  // namespace korval::test
