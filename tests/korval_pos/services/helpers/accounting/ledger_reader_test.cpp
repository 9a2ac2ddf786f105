// The ledger as the statements read it: the postings kept beside the journal and the
// vouchers, whatever wrote them, agree with the balances the posting engine keeps.
#include "korval_pos/services/helpers/accounting/ledger_reader.h"

#include "korval_pos/services/helpers/accounting/bond_helper.h"
#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"
#include "korval_pos/services/helpers/accounting/ledger_checkpoints.h"
#include "korval_pos/services/helpers/devices/document_counters.h"
#include "korval_pos/services/helpers/posting_fixture.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/models/schema_migrator.h"
#include "korval_pos/services/table_definitions.h"
#include "korval_shared/utils/line_money.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace korval::test {
namespace {

// Writes sales, vouchers and raw SQL rows, then compares what LedgerReader returns with figures
// worked out another way: cents counted by hand, the balances stored on the accounts, or plain SQL
// sums over ledger_postings. Amounts are entered as decimals and compared as whole cents, and
// ranges include their start but not their end. LedgerCheckpointsTest builds on this fixture and
// repeats the comparison for openings with checkpoints in place, after each of a series of
// changes. Some tests drop tables and run initSchema again to see the postings rebuilt.
class LedgerReaderTest : public PostingFixture {
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        addTea();
    }

    LedgerReader& reader() { return *service().ledgerReader; }
    // The number must be in the chart, because the lookup result is dereferenced unchecked.
    QString idOf(const char* accountNo) { return service().ledger().accountByNo(QString::fromLatin1(accountNo))->id.value(); }

    // The worked sale: 2 × 10.00, VAT 1.50 and 1.00 off a unit, VAT on what is paid.
    void sellTwoTeas()
    {
        // Two pieces at 10.00 less 1.00 each come to 18.00. Tax is set to 2.70, 15% of that,
        // rather than the 2 × 1.50 the line's own tax would give. The total is 20.70, paid wholly
        // in cash.
        Sell sale{.user = QStringLiteral("u1"), .userName = QStringLiteral("Amal"), .type = QStringLiteral("Cash")};
        sale.items.push_back(SellItem{.item = QStringLiteral("tea"), .name = QStringLiteral("Tea"),
                                      .unit = QStringLiteral("tea-piece"), .unitName = QStringLiteral("Piece"), .qty = 2,
                                      .price = 10, .tax = 1.5, .discount = 1});
        const SaleMoney money = saleMoney(sale.items, sale.fees);
        sale.total = money.total();
        sale.discount = money.discount();
        sale.tax = 2.70;
        sale.cash = sale.total;
        // A refusal prints its English text. The assertion only leaves this helper, so a calling
        // test carries on and fails on its figures too.
        const auto sold = service().salesHelper->createSale(seller, sale);
        ASSERT_TRUE(sold) << refusalText(sold.refusal(), RefusalTexts::english()).toStdString();
    }
    Bond voucher(double price, const DateTime& at)
    {
        // The money goes from 12101 to 541, which the ledger reads as a credit on 12101 and a
        // debit on 541. createdAt becomes the posting date, so callers use it to place the voucher
        // inside or outside a range.
        return Bond{.serialNo = service().counters().getCurrentBondNo(),
                    .fromAccount = idOf("12101"),
                    .fromName = QStringLiteral("Cash"),
                    .toAccount = idOf("541"),
                    .toName = QStringLiteral("Purchases"),
                    .user = QStringLiteral("u1"),
                    .userName = QStringLiteral("Amal"),
                    .type = QStringLiteral("supplier_payment"),
                    .note = QStringLiteral("rent"),
                    .price = price,
                    .createdAt = at};
    }
    const User bookkeeper{.id = QStringLiteral("u9"), .name = QStringLiteral("Hala"), .roles = {QStringLiteral("bonds")}};

    // Every account's figure from the postings equals the balance the engine stored.
    void expectFiguresAreStoredBalances()
    {
        // Reloaded first so that the balances compared are those stored after the test's writes.
        service().ledger().reloadAccounts();
        const auto& chart = service().ledger().accounts();
        const QHash<QString, qint64> figures = ledger_figures::byAccount(chart, reader().movements(LedgerRange{}));
        for (const Account& a : chart) {
            SCOPED_TRACE(a.accountNo.toStdString());
            // An account without a figure counts as 0, so its stored balance must be 0 too. The
            // balance is a floating-point amount, and rounding after × 100 keeps a value just
            // under 20.70 from being cut to 2069.
            EXPECT_EQ(figures.value(*a.id), std::llround(a.balance * 100));
        }
    }
};

TEST_F(LedgerReaderTest, TheWorkedSalePostsBalancedFiguresAndGroupsSumTheirChildrenInTheirNature)
{
    sellTwoTeas();
    const auto moves = reader().movements(LedgerRange{});
    // The four postings balance: 2070 cash and 200 discount on the debit side make 2270, as do
    // 2000 sales and 270 tax on the credit side.
    EXPECT_EQ(moves.value(idOf("12101")).debitCents, 2070);
    EXPECT_EQ(moves.value(idOf("423")).debitCents, 200);
    EXPECT_EQ(moves.value(idOf("421")).creditCents, 2000);
    EXPECT_EQ(moves.value(idOf("216")).creditCents, 270);
    qint64 debit = 0, credit = 0;
    for (const AccountMovement& m : moves) debit += m.debitCents, credit += m.creditCents;
    EXPECT_EQ(debit, credit);

    const auto figures = ledger_figures::byAccount(service().ledger().accounts(), moves);
    // Figures are positive on the account's own side: 421 holds a credit of 2000 and 423 a debit
    // of 200, and both come out positive. The group 42 then takes the discount off: 2000 − 0 − 200
    // = 1800.
    EXPECT_EQ(figures.value(idOf("421")), 2000);
    EXPECT_EQ(figures.value(idOf("423")), 200);
    EXPECT_EQ(figures.value(idOf("42")), 1800);  // 421 − 422 − 423
    expectFiguresAreStoredBalances();
}

TEST_F(LedgerReaderTest, VouchersAndEntriesFollowEveryWriteAndRangesCutByTheirOwnDates)
{
    // The second voucher is dated at the very first moment of April, which tests whether a quarter
    // ending on 31 March leaves it out.
    const DateTime march = *DateTime::local(2025, 3, 10, 9, 0, 0);
    const DateTime april = *DateTime::local(2025, 4, 1, 0, 0, 0);
    ASSERT_TRUE(service().bondHelper->createBond(bookkeeper, voucher(40, march)));
    const auto late = service().bondHelper->createBond(bookkeeper, voucher(15.5, april));
    ASSERT_TRUE(late);
    sellTwoTeas();
    expectFiguresAreStoredBalances();

    const LedgerRange q1 = LedgerRange::days(QDate(2025, 1, 1), QDate(2025, 3, 31));
    // Only the March voucher of 40.00 falls in the quarter; the 15.50 of 1 April does not.
    EXPECT_EQ(reader().movements({idOf("541")}, q1).value(idOf("541")).debitCents, 4000);
    EXPECT_EQ(reader().movements({idOf("541")}, q1.through()).value(idOf("541")).debitCents, 4000);
    // A range that starts at q1.to picks up the posting dated exactly then. Adjoining ranges
    // therefore share no posting and miss none between them.
    EXPECT_EQ(reader().movements({idOf("541")}, LedgerRange{q1.to, {}}).value(idOf("541")).debitCents, 1550);
    // Nothing comes before a range that starts with the first posting.
    EXPECT_TRUE(reader().movements(LedgerRange{}.before()).isEmpty());
    EXPECT_EQ(reader().countPostings({}, LedgerRange{}.before()), 0);
    EXPECT_EQ(reader().movements(q1.before()).value(idOf("541")).debitCents, 0);

    const auto cashLines = reader().postings({idOf("12101")}, LedgerRange{});
    ASSERT_EQ(cashLines.size(), 3u);  // by date: March, April, today's sale
    EXPECT_EQ(cashLines[0].creditCents, 4000);
    EXPECT_EQ(cashLines[0].source, PostingSource::Voucher);
    // A voucher has just two sides, so its cash line can name the account opposite.
    EXPECT_EQ(cashLines[0].otherAccountId, idOf("541"));
    EXPECT_EQ(cashLines[0].note, QStringLiteral("rent"));
    EXPECT_EQ(cashLines[1].creditCents, 1550);
    EXPECT_EQ(cashLines[2].debitCents, 2070);
    EXPECT_EQ(reader().countPostings({idOf("12101")}, LedgerRange{}), 3);
    // The first two lines by date are the vouchers, 4000 + 1550 = 5550 in credits. This is the sum
    // a page starting at the third line would carry forward.
    EXPECT_EQ(reader().sumOfFirst({idOf("12101")}, LedgerRange{}, 2).creditCents, 5550);
    // Skips one line and takes one, which leaves the April voucher.
    const auto page = reader().postings({idOf("12101")}, LedgerRange{}, 1, 1);
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page[0].creditCents, 1550);

    // The cloud rewrites a voucher and deletes another; an entry's date moves.
    db().execute(QStringLiteral("UPDATE bonds SET price = 12.25 WHERE id = ?"), {jText(*late->id)});
    // The reader must follow direct SQL writes as well as the helpers': 40.00 + 12.25 = 52.25, and
    // after the delete below 40.00 again.
    EXPECT_EQ(reader().movements({idOf("541")}, LedgerRange{}).value(idOf("541")).debitCents, 5225);
    db().execute(QStringLiteral("DELETE FROM bonds WHERE id = ?"), {jText(*late->id)});
    EXPECT_EQ(reader().movements({idOf("541")}, LedgerRange{}).value(idOf("541")).debitCents, 4000);
    // There is no WHERE, but the sale's is the only entry here. Moving it to February brings its
    // cash debit into the quarter, though its lines were not touched.
    db().execute(QStringLiteral("UPDATE journal_entries SET date = '2025-02-01T10:00:00.000'"));
    EXPECT_EQ(reader().movements({idOf("12101")}, q1).value(idOf("12101")).debitCents, 2070);
    // Whole documents are wanted, not just their cash lines. The cash lines alone would give 2070
    // in debits against 4000 in credits; with the opposite sides included the two sums agree.
    const auto touching = reader().documentsTouching({idOf("12101")}, q1);
    ASSERT_FALSE(touching.empty());
    qint64 debit = 0, credit = 0;  // every side of each document, not only the cash lines
    for (const LedgerPosting& p : touching) debit += p.debitCents, credit += p.creditCents;
    EXPECT_EQ(debit, credit);
    // The March voucher has two postings and the sale at least four, so more than three must come
    // back.
    EXPECT_GT(touching.size(), 3u);
}

// Documents stored at the same moment are told apart and come by number, then id, each
// with its accounts summed in the order of their first lines; a voucher and an entry
// under one id are two documents; one without a posting to the accounts is left out.
TEST_F(LedgerReaderTest, DocumentsTouchingComeOneAtATimeEvenWhenStoredAtTheSameMoment)
{
    // The quotes are part of the value, so %1 lands in the script as a finished SQL literal. All
    // four documents get this one moment, which leaves only number and id to order them.
    const QString at = QStringLiteral("'2025-03-01T09:00:00.000'");
    db().executeScript(QStringLiteral(
        "INSERT INTO journal_entries (id, serialNo, date, type, user, userName, createdAt) VALUES"
        "  ('x', '000000002', %1, 'manual', 'u1', 'Amal', %1), ('y', '000000001', %1, 'manual', 'u1', 'Amal', %1),"
        "  ('z', '000000003', %1, 'manual', 'u1', 'Amal', %1);"
        "INSERT INTO journal_entry_lines (id, journalEntryId, accountId, debit, credit) VALUES"
        "  ('x1', 'x', 'till', 0, 20), ('x2', 'x', 'power', 12, 0), ('x3', 'x', 'phone', 5, 0), ('x4', 'x', 'phone', 3, 0),"
        "  ('y1', 'y', 'till', 7.5, 0), ('y2', 'y', 'sales', 0, 7.5),"
        "  ('z1', 'z', 'sales', 0, 4), ('z2', 'z', 'bank', 4, 0);"
        "INSERT INTO bonds (id, serialNo, fromAccount, fromName, toAccount, toName, user, userName, type, price, createdAt)"
        "  VALUES ('x', '000000001', 'till', 'Till', 'bank', 'Bank', 'u1', 'Amal', 'cash_transfer', 2, %1);")
                           .arg(at));
    std::vector<std::pair<QString, std::vector<std::pair<std::string, qint64>>>> seen;
    // Entry z has no line on the till and must not reach the callback. Ids and dates are copied
    // into strings of their own, because `seen` is compared after the callback has returned.
    reader().eachDocumentTouching({QStringLiteral("till")}, LedgerRange::days(QDate(2025, 3, 1), QDate(2025, 3, 1)),
                                  [&](const DocumentMoves& d) {
                                      std::vector<std::pair<std::string, qint64>> moves;
                                      for (const DocumentMoves::Move& m : d.moves) moves.emplace_back(m.accountId, m.cents);
                                      seen.emplace_back(QString::fromUtf8(d.date.data(), qsizetype(d.date.size())), moves);
                                  });
    const QString date = QStringLiteral("2025-03-01T09:00:00.000");
    // Debits are positive cents and credits negative, so each document adds up to 0. The voucher
    // lists the receiving account first. In entry x the two phone lines, 5 and 3, merge into one
    // move of 800 at the place of the first.
    const decltype(seen) want{
        {date, {{"bank", 200}, {"till", -200}}},                     // the voucher 000000001, id x
        {date, {{"till", 750}, {"sales", -750}}},                    // entry 000000001, id y
        {date, {{"till", -2000}, {"power", 1200}, {"phone", 800}}},  // entry 000000002
    };
    EXPECT_EQ(seen, want);
}

// Lines written before their entry, entries replaced whole and an older file without
// the kept postings all end in the same ledger.
TEST_F(LedgerReaderTest, AnyWriteOrderAndAnOlderFileGiveTheSameLedger)
{
    // The lines arrive before entry je1 exists, then line l2 and the entry itself are replaced.
    // SQLite fires delete triggers for a row removed by REPLACE only when recursive triggers are
    // on, so the old postings need their own handling or they would be counted twice.
    db().executeScript(QStringLiteral(
        "INSERT INTO journal_entry_lines (id, journalEntryId, accountId, debit, credit) VALUES ('l1', 'je1', 'a', 20.7, 0);"
        "INSERT INTO journal_entry_lines (id, journalEntryId, accountId, debit, credit) VALUES ('l2', 'je1', 'b', 0, 20.7);"
        "INSERT INTO journal_entries (id, serialNo, date, type, user, userName, createdAt) "
        "  VALUES ('je1', 'JE-1', '2025-01-05T08:00:00.000', 'manual', 'u1', 'Amal', '2025-01-05T08:00:00.000');"
        "INSERT OR REPLACE INTO journal_entry_lines (id, journalEntryId, accountId, debit, credit) "
        "  VALUES ('l2', 'je1', 'b', 0, 20.69);"
        "INSERT OR REPLACE INTO journal_entries (id, serialNo, date, type, user, userName, createdAt) "
        "  VALUES ('je1', 'JE-1', '2025-01-06T08:00:00.000', 'manual', 'u1', 'Amal', '2025-01-05T08:00:00.000');"));
    sellTwoTeas();
    // Taken while the postings are still those kept at each write; the rebuilt ledger is compared
    // with this list at the end.
    const auto kept = reader().postings({}, LedgerRange{});
    // The replaced line counts once with its new amount: 2069, not 2070 and not the two added
    // together.
    EXPECT_EQ(reader().movements({QStringLiteral("b")}, LedgerRange{}).value(QStringLiteral("b")).creditCents, 2069);
    // Line l1 was never rewritten, yet its posting must carry the date of the replaced entry.
    EXPECT_EQ(reader().postings({QStringLiteral("a")}, LedgerRange{})[0].date, QStringLiteral("2025-01-06T08:00:00.000"));

    // A block the general ledger kept of the postings as they were.
    db().executeScript(QStringLiteral("INSERT INTO ledger_line_blocks (accountId, date, serialNo, kind, lineRow, lines, debit, "
                                      "credit) VALUES ('a', '2025-01-06T08:00:00.000', 'JE-1', 0, 1, 1000, 2070, 0);"));
    // Dropping a table in SQLite removes only the triggers attached to it, so triggers on other
    // tables have to be dropped by name. Names containing "postings_" are passed over.
    for (const QString& object : TableDefinitions::ledgerPostings().objects)
        if (!object.contains(QStringLiteral("postings_"))) db().executeScript(QStringLiteral("DROP TRIGGER IF EXISTS ") + object + ';');
    db().executeScript(QStringLiteral("DROP TABLE ledger_postings;"));
    // Recreates the missing table and fills it from the journal and the vouchers, which is how an
    // older file gets its postings.
    SchemaMigrator::initSchema(db());
    // Rebuilt postings start without blocks, their triggers on the new table.
    EXPECT_EQ(db().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM ledger_line_blocks"))->at("n"), 0);
    // The first two objects are skipped and the rest are looked up as triggers. Each must be
    // attached to the new ledger_postings, since those on the old table went with it.
    for (const QString& trigger : TableDefinitions::ledgerLineBlocks().objects.mid(2))
        EXPECT_TRUE(db().queryOne(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = ? AND tbl_name = 'ledger_postings'"),
                                  {jText(trigger)}))
            << trigger.toStdString();
    const auto rebuilt = reader().postings({}, LedgerRange{});
    // Stops on a difference in size, because the loop below indexes both lists with the same i.
    ASSERT_EQ(rebuilt.size(), kept.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(rebuilt[i].accountId, kept[i].accountId);
        EXPECT_EQ(rebuilt[i].debitCents, kept[i].debitCents);
        EXPECT_EQ(rebuilt[i].creditCents, kept[i].creditCents);
        EXPECT_EQ(rebuilt[i].date, kept[i].date);
    }
}

// Openings read from checkpoints equal the same openings summed from every posting,
// whatever reaches the postings after the checkpoints were made.
class LedgerCheckpointsTest : public LedgerReaderTest {
protected:
    using Sums = std::map<QString, std::pair<qint64, qint64>>;
    // Keeps just the two sums, in a form that compares directly with SQL results. An account
    // present with zeros is not equal to an absent one, so the comparison also checks which
    // accounts are reported.
    static Sums sums(const QHash<QString, AccountMovement>& moves)
    {
        Sums out;
        for (auto it = moves.cbegin(); it != moves.cend(); ++it) out[it.key()] = {it->debitCents, it->creditCents};
        return out;
    }
    // From every posting, the way a careful reader would without checkpoints.
    Sums fromScratch(const QStringList& ids, const QString& to, const QString& from = {})
    {
        Sums out;
        // Dates are ISO text in one fixed format, so comparing them as text follows time. `to` is
        // exclusive and `from` inclusive; leaving one out lifts that bound.
        for (const Json& row : db().query(QStringLiteral("SELECT accountId, SUM(debit) AS d, SUM(credit) AS c FROM ledger_postings "
                                                         "WHERE (? = '' OR date < ?) AND date >= ? GROUP BY accountId"),
                                          {jText(to), jText(to), jText(from)})) {
            const QString id = qs(row["accountId"]);
            // With no ids asked for, only accounts in the chart count, as for the reader's
            // whole-chart call. This leaves out postings to accounts like 'gone', which stay in
            // the table but have no account.
            const bool asked = ids.isEmpty() ? service().ledger().accountById(id).has_value() : ids.contains(id);
            if (asked) out[id] = {row["d"].get<qint64>(), row["c"].get<qint64>()};
        }
        return out;
    }
    // Each checkpoint's stored sums against the postings before its cut-off.
    void expectCheckpointsHoldTheirPostings()
    {
        // Checks the stored rows directly, so a wrong sum is found even when no opening in the
        // test would read it.
        for (const QString& cutoff : LedgerCheckpoints(db()).cutoffs()) {
            SCOPED_TRACE(cutoff.toStdString());
            // Rows whose n has fallen to 0 are skipped: an account with no postings left has no
            // group in the fresh sum either.
            Sums stored;
            for (const Json& row : db().query(QStringLiteral("SELECT accountId, debit, credit FROM ledger_checkpoint_sums "
                                                             "WHERE cutoff = ? AND n > 0"),
                                              {jText(cutoff)}))
                stored[qs(row["accountId"])] = {row["debit"].get<qint64>(), row["credit"].get<qint64>()};
            // The cut-off itself is excluded, so a posting dated exactly then belongs after the
            // checkpoint. Accounts outside the chart are included here, unlike in fromScratch.
            Sums all;
            for (const Json& row : db().query(QStringLiteral("SELECT accountId, SUM(debit) AS d, SUM(credit) AS c "
                                                             "FROM ledger_postings WHERE date < ? GROUP BY accountId"),
                                              {jText(cutoff)}))
                all[qs(row["accountId"])] = {row["d"].get<qint64>(), row["c"].get<qint64>()};
            EXPECT_EQ(stored, all);
        }
    }
    // Openings before, at, between and after the cut-offs, for the chart, one account,
    // an account without postings and the whole history.
    void expectOpeningsAsFromScratch()
    {
        expectCheckpointsHoldTheirPostings();
        const QString cash = idOf("12101"), rent = idOf("541");
        // Against the cut-offs 2024-01-01, 2024-07-01 and 2025-01-01, the starts cover two dates
        // before the first, each cut-off itself, one between two of them and one after the last.
        for (const QDate& start : {QDate(2023, 1, 1), QDate(2023, 2, 1), QDate(2024, 1, 1), QDate(2024, 7, 1),
                                   QDate(2024, 8, 15), QDate(2025, 1, 1), QDate(2027, 1, 1)}) {
            const LedgerRange range = LedgerRange::days(start, start.addMonths(1));
            SCOPED_TRACE(range.from.toStdString());
            // before() covers everything up to the range's start, and through() below everything
            // up to its end, so each range tests two openings.
            EXPECT_EQ(sums(reader().movements(range.before())), fromScratch({}, range.from));
            EXPECT_EQ(sums(reader().movements({cash}, range.before())), fromScratch({cash}, range.from));
            // "nobody" has no postings and must be missing from both sides rather than appear with
            // zeros.
            EXPECT_EQ(sums(reader().movements({cash, rent, QStringLiteral("nobody")}, range.through())),
                      fromScratch({cash, rent, QStringLiteral("nobody")}, range.to));
            // Account 12102 must stay without postings in each test that calls this; the bulk
            // insert further down leaves it out for that reason.
            EXPECT_TRUE(reader().movements({idOf("12102")}, range.through()).isEmpty());
        }
        EXPECT_EQ(sums(reader().movements(LedgerRange{})), fromScratch({}, {}));
        const LedgerRange august = LedgerRange::days(QDate(2024, 8, 1), QDate(2024, 8, 31));
        // A range closed at both ends is a movement and not an opening: it must not take in
        // anything from before August.
        EXPECT_EQ(sums(reader().movements(august)), fromScratch({}, august.to, august.from));
    }
    void entry(const char* id, const char* date, const char* debitNo, const char* creditNo, const char* amount)
    {
        // One amount fills both lines, so the entry balances. Line ids are the entry id plus d or
        // c, which later changes use to reach a single line: 'e1d' is the debit of e1. The five
        // values are filled in with one call, so text in one value is not taken for a placeholder.
        db().executeScript(QStringLiteral(
            "INSERT INTO journal_entries (id, serialNo, date, type, user, userName, createdAt) "
            "  VALUES ('%1', '%1', '%2', 'manual', 'u1', 'Amal', '%2');"
            "INSERT INTO journal_entry_lines (id, journalEntryId, accountId, debit, credit) VALUES"
            "  ('%1d', '%1', '%3', %5, 0), ('%1c', '%1', '%4', 0, %5);")
                               .arg(QLatin1String(id), QLatin1String(date), idOf(debitNo), idOf(creditNo),
                                    QLatin1String(amount)));
    }
};

TEST_F(LedgerCheckpointsTest, OpeningsFromCheckpointsStayThoseOfEveryPostingWhateverChanges)
{
    // Together the entries put postings before, just before, exactly at and after cut-offs, so a
    // wrong comparison at the edge changes a sum by its own recognisable amount.
    entry("e1", "2023-03-01T10:00:00.000", "12101", "421", "10.01");
    entry("e2", "2024-06-30T23:59:59.999", "541", "12101", "3.33");  // the last moment before a cut-off
    entry("e3", "2024-07-01T00:00:00.000", "12101", "421", "0.07");   // exactly at one
    entry("e4", "2025-02-10T09:30:00.000", "541", "12101", "1234.56");
    db().execute(QStringLiteral("INSERT INTO journal_entry_lines (id, journalEntryId, accountId, debit, credit) "
                                "VALUES ('e1x', 'e1', 'gone', 0.01, 0)"));  // an account the chart no longer holds
    LedgerCheckpoints checkpoints(db());
    // The one-day range serves only to turn the day into its midnight in the text form that
    // postings use.
    for (const QDate& day : {QDate(2024, 1, 1), QDate(2024, 7, 1), QDate(2025, 1, 1)})
        checkpoints.make(LedgerRange::days(day, day).from);
    ASSERT_EQ(checkpoints.cutoffs().size(), 3);

    // The changes run in this order and build on each other: e5 is added, its debit line moved to
    // 423, its credit line deleted, and then the entry removed. Reordering or dropping one alters
    // what the later ones act on.
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"nothing", [] {}},
        {"an entry before every cut-off", [&] { entry("e5", "2023-05-05T08:00:00.000", "541", "12101", "0.99"); }},
        {"a line's amount edited", [&] { db().execute(QStringLiteral("UPDATE journal_entry_lines SET debit = 10.02 WHERE id = 'e1d'")); }},
        {"a line moved to another account",
         [&] { db().execute(QStringLiteral("UPDATE journal_entry_lines SET accountId = ? WHERE id = 'e5d'"), {jText(idOf("423"))}); }},
        {"an entry moved across cut-offs",
         [&] { db().execute(QStringLiteral("UPDATE journal_entries SET date = '2025-03-01T00:00:00.000' WHERE id = 'e2'")); }},
        {"an entry moved back", [&] { db().execute(QStringLiteral("UPDATE journal_entries SET date = '2023-12-31T23:00:00.000' WHERE id = 'e4'")); }},
        {"a line written again in place",
         [&] {
             // Writes over the existing e1c, so its old 10.01 must leave the checkpoints as the
             // new 10.03 enters them.
             db().execute(QStringLiteral("INSERT OR REPLACE INTO journal_entry_lines (id, journalEntryId, accountId, debit, credit) "
                                         "VALUES ('e1c', 'e1', ?, 0, 10.03)"),
                          {jText(idOf("421"))});
         }},
        {"an entry written again in place with another date",
         [&] {
             // Moves e3 from exactly at a cut-off to before all three, while its two lines stay as
             // they are.
             db().execute(QStringLiteral("INSERT OR REPLACE INTO journal_entries (id, serialNo, date, type, user, userName, createdAt) "
                                         "VALUES ('e3', 'e3', '2023-06-01T00:00:00.000', 'manual', 'u1', 'Amal', '2023-06-01T00:00:00.000')"));
         }},
        {"a voucher in a year already checkpointed",
         [&] { ASSERT_TRUE(service().bondHelper->createBond(bookkeeper, voucher(40.05, *DateTime::local(2023, 9, 9, 9, 0, 0)))); }},
        {"the voucher's price edited", [&] { db().execute(QStringLiteral("UPDATE bonds SET price = 40.06")); }},
        {"a posting corrected in place",
         [&] { db().execute(QStringLiteral("UPDATE ledger_postings SET credit = credit + 1, date = '2023-01-01T00:00:00.000' WHERE key = 'je1d'")); }},
        {"a line deleted", [&] { db().execute(QStringLiteral("DELETE FROM journal_entry_lines WHERE id = 'e5c'")); }},
        {"an entry deleted", [&] { db().execute(QStringLiteral("DELETE FROM journal_entries WHERE id = 'e5'")); }},
        {"the voucher deleted", [&] { db().execute(QStringLiteral("DELETE FROM bonds")); }},
        {"a sale today", [&] { sellTwoTeas(); }},
        // More than a hundred postings an account after a cut-off: the chart is then summed
        // account by account instead of in date order.
        {"many entries in a checkpointed August",
         [&] {
             // Adds 100 entries per account in the chart, a minute apart, each with a debit and a
             // credit of the same 0.01 to 0.97. The factors 3 and 7 spread the two sides over the
             // accounts by position. 12102 is left out because it must have no postings, and 423
             // because the check after the loop expects it to be absent.
             db().executeScript(QStringLiteral(
                 "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < 100 * (SELECT COUNT(*) FROM accounts))"
                 " INSERT INTO journal_entries (id, serialNo, date, type, user, userName, createdAt)"
                 " SELECT 'm' || i, 'm' || i, strftime('%Y-%m-%dT%H:%M:%S.000', '2024-08-01', printf('+%d minutes', i)),"
                 "  'manual', 'u1', 'Amal', '2024-08-01T00:00:00.000' FROM n;"
                 "INSERT INTO journal_entry_lines (id, journalEntryId, accountId, debit, credit)"
                 " SELECT e.id || s.side, e.id, a.id, CASE s.side WHEN 'd' THEN (e.rowid % 97) / 100.0 + 0.01 ELSE 0 END,"
                 "  CASE s.side WHEN 'c' THEN (e.rowid % 97) / 100.0 + 0.01 ELSE 0 END"
                 " FROM journal_entries e CROSS JOIN (SELECT 'd' AS side UNION ALL SELECT 'c') s"
                 " JOIN (SELECT id, row_number() OVER (ORDER BY id) - 1 AS k FROM accounts"
                 "  WHERE accountNo NOT IN ('12102', '423')) a"
                 "  ON a.k = (e.rowid * CASE s.side WHEN 'd' THEN 3 ELSE 7 END) % (SELECT COUNT(*) - 2 FROM accounts)"
                 " WHERE e.id LIKE 'm%';"));
         }},
    };
    // The full comparison runs after each change, so a failure names the change that first broke
    // the sums.
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        change();
        expectOpeningsAsFromScratch();
    }
    // Every posting of 423 went away again: absent, as summed from the postings.
    EXPECT_FALSE(reader().movements(LedgerRange::days(QDate(2025, 1, 1), QDate(2025, 1, 1)).before()).contains(idOf("423")));

    // The openings do come from the checkpoints: one spoiled on purpose shows.
    db().execute(QStringLiteral("UPDATE ledger_checkpoint_sums SET debit = debit + 1 WHERE cutoff = ? AND accountId = ?"),
                 {jText(LedgerRange::days(QDate(2024, 7, 1), QDate(2024, 7, 1)).from), jText(idOf("12101"))});
    // The opening at 1 August starts from the 1 July checkpoint, so the cent added there must show
    // up. Without this check, a reader that ignored checkpoints would pass all the comparisons
    // above.
    EXPECT_EQ(reader().movements({idOf("12101")}, LedgerRange::days(QDate(2024, 8, 1), QDate(2024, 8, 1)).before())
                  .value(idOf("12101")).debitCents,
              fromScratch({idOf("12101")}, QStringLiteral("2024-08-01T00:00:00.000"))[idOf("12101")].first + 1);

    // A ledger built again starts without checkpoints rather than with stale ones.
    db().executeScript(QStringLiteral("DROP TABLE ledger_postings;"));
    // The dropped postings are built again from the journal and vouchers, while the checkpoint
    // tables were not dropped by the test and must come out empty.
    SchemaMigrator::initSchema(db());
    EXPECT_TRUE(checkpoints.cutoffs().isEmpty());
    // With no cut-offs left, the same openings must now come from the postings alone.
    expectOpeningsAsFromScratch();
}

// The cut-offs: 1 January of every year after the first posting's and the day after
// each closed period, up to today; made once, at start and after a close.
TEST_F(LedgerCheckpointsTest, TheWritingConnectionMakesEachYearsAndEachClosedPeriodsCheckpointOnce)
{
    LedgerCheckpoints checkpoints(db());
    EXPECT_EQ(checkpoints.keepUp(QDate(2025, 8, 1)), 0);  // no postings: nothing to save
    entry("e1", "2023-03-01T10:00:00.000", "12101", "421", "10.01");
    entry("e2", "2025-03-01T10:00:00.000", "12101", "421", "20.02");
    db().executeScript(QStringLiteral(
        "INSERT INTO financial_periods (id, periodName, startDate, endDate, status, createdAt) VALUES"
        "  ('p1', 'Q1', '2025-01-01T00:00:00.000', '2025-03-31T00:00:00.000', 'closed', '2025-04-02T00:00:00.000'),"
        "  ('p2', 'Q2', '2025-04-01T00:00:00.000', '2025-06-30T00:00:00.000', 'open', '2025-04-02T00:00:00.000'),"
        "  ('p0', 'Old', '2022-01-01T00:00:00.000', '2022-12-31T00:00:00.000', 'locked', '2023-01-02T00:00:00.000'),"
        "  ('p3', 'Later', '2025-07-01T00:00:00.000', '2025-09-30T00:00:00.000', 'closed', '2025-10-02T00:00:00.000');"));
    // Three are due: 1 January 2024 and 2025, and 1 April 2025 after the closed Q1. Q2 is still
    // open, the day after 'Old' lies before the first posting of March 2023, and the day after
    // 'Later' is 1 October, past the given today.
    EXPECT_EQ(checkpoints.keepUp(QDate(2025, 8, 1)), 3);
    EXPECT_EQ(checkpoints.cutoffs(), (QStringList{QStringLiteral("2024-01-01T00:00:00.000"), QStringLiteral("2025-01-01T00:00:00.000"),
                                                  QStringLiteral("2025-04-01T00:00:00.000")}));
    // The same day again adds nothing, so calling keepUp repeatedly makes no duplicates.
    EXPECT_EQ(checkpoints.keepUp(QDate(2025, 8, 1)), 0);
    expectOpeningsAsFromScratch();

    // A read-only connection reads them and makes none.
    auto readOnly = SqliteDatabase::openReadOnly(db().path());
    // On this date further checkpoints are due, so the 0 comes from the connection being read-only
    // and not from there being nothing to do.
    EXPECT_EQ(LedgerCheckpoints(*readOnly).keepUp(QDate(2026, 8, 1)), 0);
    // Reading an opening works over the same read-only connection and matches the sum over every
    // posting.
    EXPECT_EQ(sums(LedgerReader(*readOnly).movements({idOf("12101")}, LedgerRange::days(QDate(2025, 5, 1), QDate(2025, 5, 1)).before())),
              fromScratch({idOf("12101")}, QStringLiteral("2025-05-01T00:00:00.000")));

    // The next start in a new year adds that year's.
    EXPECT_EQ(checkpoints.keepUp(QDate(2026, 1, 1)), 2);  // 2025-10-01 and 2026-01-01
    // The three made earlier are kept and the two new ones added. One of them is dated on the
    // given today itself, so today counts as reached.
    EXPECT_EQ(checkpoints.cutoffs().size(), 5);
    expectOpeningsAsFromScratch();

    // A file from before the checkpoints, opened read-only, sums its postings.
    db().executeScript(QStringLiteral(
        "DROP TRIGGER ledger_checkpoint_posting_replace; DROP TRIGGER ledger_checkpoint_posting_insert;"
        "DROP TRIGGER ledger_checkpoint_posting_update; DROP TRIGGER ledger_checkpoint_posting_delete;"
        "DROP TABLE ledger_checkpoint_sums; DROP TABLE ledger_checkpoints;"));
    // Opened after the drop and without running initSchema, so the reader meets a file that has
    // postings but no checkpoint tables. It must fall back to summing the postings.
    auto older = SqliteDatabase::openReadOnly(db().path());
    const LedgerReader olderReader(*older);
    const LedgerRange may = LedgerRange::days(QDate(2025, 5, 1), QDate(2025, 5, 31));
    // Checks both forms of the call, the whole chart and a named account, without checkpoint
    // tables.
    EXPECT_EQ(sums(olderReader.movements(may.before())), fromScratch({}, may.from));
    EXPECT_EQ(sums(olderReader.movements({idOf("12101")}, may.through())), fromScratch({idOf("12101")}, may.to));
}

}  // namespace
}  // namespace korval::test
