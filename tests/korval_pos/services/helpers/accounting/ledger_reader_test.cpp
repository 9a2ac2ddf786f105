// The ledger as the statements read it: the postings kept beside the journal and the
// vouchers, whatever wrote them, agree with the balances the posting engine keeps.
#include "korval_pos/services/helpers/accounting/ledger_reader.h"

#include "korval_pos/services/helpers/accounting/bond_helper.h"
#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"
#include "korval_pos/services/helpers/devices/document_counters.h"
#include "korval_pos/services/helpers/posting_fixture.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/models/schema_migrator.h"
#include "korval_pos/services/table_definitions.h"
#include "korval_shared/utils/line_money.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korval::test {
namespace {

class LedgerReaderTest : public PostingFixture {
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        addTea();
    }

    LedgerReader& reader() { return *service().ledgerReader; }
    QString idOf(const char* accountNo) { return service().ledger().accountByNo(QString::fromLatin1(accountNo))->id.value(); }

    // The worked sale: 2 × 10.00, VAT 1.50 and 1.00 off a unit, VAT on what is paid.
    void sellTwoTeas()
    {
        Sell sale{.user = QStringLiteral("u1"), .userName = QStringLiteral("Amal"), .type = QStringLiteral("Cash")};
        sale.items.push_back(SellItem{.item = QStringLiteral("tea"), .name = QStringLiteral("Tea"),
                                      .unit = QStringLiteral("tea-piece"), .unitName = QStringLiteral("Piece"), .qty = 2,
                                      .price = 10, .tax = 1.5, .discount = 1});
        const SaleMoney money = saleMoney(sale.items, sale.fees);
        sale.total = money.total();
        sale.discount = money.discount();
        sale.tax = 2.70;
        sale.cash = sale.total;
        const auto sold = service().salesHelper->createSale(seller, sale);
        ASSERT_TRUE(sold) << refusalText(sold.refusal(), RefusalTexts::english()).toStdString();
    }
    Bond voucher(double price, const DateTime& at)
    {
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
        service().ledger().reloadAccounts();
        const auto& chart = service().ledger().accounts();
        const QHash<QString, qint64> figures = ledger_figures::byAccount(chart, reader().movements(LedgerRange{}));
        for (const Account& a : chart) {
            SCOPED_TRACE(a.accountNo.toStdString());
            EXPECT_EQ(figures.value(*a.id), std::llround(a.balance * 100));
        }
    }
};

TEST_F(LedgerReaderTest, TheWorkedSalePostsBalancedFiguresAndGroupsSumTheirChildrenInTheirNature)
{
    sellTwoTeas();
    const auto moves = reader().movements(LedgerRange{});
    EXPECT_EQ(moves.value(idOf("12101")).debitCents, 2070);
    EXPECT_EQ(moves.value(idOf("423")).debitCents, 200);
    EXPECT_EQ(moves.value(idOf("421")).creditCents, 2000);
    EXPECT_EQ(moves.value(idOf("216")).creditCents, 270);
    qint64 debit = 0, credit = 0;
    for (const AccountMovement& m : moves) debit += m.debitCents, credit += m.creditCents;
    EXPECT_EQ(debit, credit);

    const auto figures = ledger_figures::byAccount(service().ledger().accounts(), moves);
    EXPECT_EQ(figures.value(idOf("421")), 2000);
    EXPECT_EQ(figures.value(idOf("423")), 200);
    EXPECT_EQ(figures.value(idOf("42")), 1800);  // 421 − 422 − 423
    expectFiguresAreStoredBalances();
}

TEST_F(LedgerReaderTest, VouchersAndEntriesFollowEveryWriteAndRangesCutByTheirOwnDates)
{
    const DateTime march = *DateTime::local(2025, 3, 10, 9, 0, 0);
    const DateTime april = *DateTime::local(2025, 4, 1, 0, 0, 0);
    ASSERT_TRUE(service().bondHelper->createBond(bookkeeper, voucher(40, march)));
    const auto late = service().bondHelper->createBond(bookkeeper, voucher(15.5, april));
    ASSERT_TRUE(late);
    sellTwoTeas();
    expectFiguresAreStoredBalances();

    const LedgerRange q1 = LedgerRange::days(QDate(2025, 1, 1), QDate(2025, 3, 31));
    EXPECT_EQ(reader().movements({idOf("541")}, q1).value(idOf("541")).debitCents, 4000);
    EXPECT_EQ(reader().movements({idOf("541")}, q1.through()).value(idOf("541")).debitCents, 4000);
    EXPECT_EQ(reader().movements({idOf("541")}, LedgerRange{q1.to, {}}).value(idOf("541")).debitCents, 1550);
    // Nothing comes before a range that starts with the first posting.
    EXPECT_TRUE(reader().movements(LedgerRange{}.before()).isEmpty());
    EXPECT_EQ(reader().countPostings({}, LedgerRange{}.before()), 0);
    EXPECT_EQ(reader().movements(q1.before()).value(idOf("541")).debitCents, 0);

    const auto cashLines = reader().postings({idOf("12101")}, LedgerRange{});
    ASSERT_EQ(cashLines.size(), 3u);  // by date: March, April, today's sale
    EXPECT_EQ(cashLines[0].creditCents, 4000);
    EXPECT_EQ(cashLines[0].source, PostingSource::Voucher);
    EXPECT_EQ(cashLines[0].otherAccountId, idOf("541"));
    EXPECT_EQ(cashLines[0].note, QStringLiteral("rent"));
    EXPECT_EQ(cashLines[1].creditCents, 1550);
    EXPECT_EQ(cashLines[2].debitCents, 2070);
    EXPECT_EQ(reader().countPostings({idOf("12101")}, LedgerRange{}), 3);
    EXPECT_EQ(reader().sumOfFirst({idOf("12101")}, LedgerRange{}, 2).creditCents, 5550);
    const auto page = reader().postings({idOf("12101")}, LedgerRange{}, 1, 1);
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page[0].creditCents, 1550);

    // The cloud rewrites a voucher and deletes another; an entry's date moves.
    db().execute(QStringLiteral("UPDATE bonds SET price = 12.25 WHERE id = ?"), {jText(*late->id)});
    EXPECT_EQ(reader().movements({idOf("541")}, LedgerRange{}).value(idOf("541")).debitCents, 5225);
    db().execute(QStringLiteral("DELETE FROM bonds WHERE id = ?"), {jText(*late->id)});
    EXPECT_EQ(reader().movements({idOf("541")}, LedgerRange{}).value(idOf("541")).debitCents, 4000);
    db().execute(QStringLiteral("UPDATE journal_entries SET date = '2025-02-01T10:00:00.000'"));
    EXPECT_EQ(reader().movements({idOf("12101")}, q1).value(idOf("12101")).debitCents, 2070);
    const auto touching = reader().documentsTouching({idOf("12101")}, q1);
    ASSERT_FALSE(touching.empty());
    qint64 debit = 0, credit = 0;  // every side of each document, not only the cash lines
    for (const LedgerPosting& p : touching) debit += p.debitCents, credit += p.creditCents;
    EXPECT_EQ(debit, credit);
    EXPECT_GT(touching.size(), 3u);
}

// Documents stored at the same moment are told apart and come by number, then id, each
// with its accounts summed in the order of their first lines; a voucher and an entry
// under one id are two documents; one without a posting to the accounts is left out.
TEST_F(LedgerReaderTest, DocumentsTouchingComeOneAtATimeEvenWhenStoredAtTheSameMoment)
{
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
    reader().eachDocumentTouching({QStringLiteral("till")}, LedgerRange::days(QDate(2025, 3, 1), QDate(2025, 3, 1)),
                                  [&](const DocumentMoves& d) {
                                      std::vector<std::pair<std::string, qint64>> moves;
                                      for (const DocumentMoves::Move& m : d.moves) moves.emplace_back(m.accountId, m.cents);
                                      seen.emplace_back(QString::fromUtf8(d.date.data(), qsizetype(d.date.size())), moves);
                                  });
    const QString date = QStringLiteral("2025-03-01T09:00:00.000");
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
    const auto kept = reader().postings({}, LedgerRange{});
    EXPECT_EQ(reader().movements({QStringLiteral("b")}, LedgerRange{}).value(QStringLiteral("b")).creditCents, 2069);
    EXPECT_EQ(reader().postings({QStringLiteral("a")}, LedgerRange{})[0].date, QStringLiteral("2025-01-06T08:00:00.000"));

    // A block the general ledger kept of the postings as they were.
    db().executeScript(QStringLiteral("INSERT INTO ledger_line_blocks (accountId, date, serialNo, kind, lineRow, lines, debit, "
                                      "credit) VALUES ('a', '2025-01-06T08:00:00.000', 'JE-1', 0, 1, 1000, 2070, 0);"));
    for (const QString& object : TableDefinitions::ledgerPostings().objects)
        if (!object.contains(QStringLiteral("postings_"))) db().executeScript(QStringLiteral("DROP TRIGGER IF EXISTS ") + object + ';');
    db().executeScript(QStringLiteral("DROP TABLE ledger_postings;"));
    SchemaMigrator::initSchema(db());
    // Rebuilt postings start without blocks, their triggers on the new table.
    EXPECT_EQ(db().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM ledger_line_blocks"))->at("n"), 0);
    for (const QString& trigger : TableDefinitions::ledgerLineBlocks().objects.mid(2))
        EXPECT_TRUE(db().queryOne(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = ? AND tbl_name = 'ledger_postings'"),
                                  {jText(trigger)}))
            << trigger.toStdString();
    const auto rebuilt = reader().postings({}, LedgerRange{});
    ASSERT_EQ(rebuilt.size(), kept.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(rebuilt[i].accountId, kept[i].accountId);
        EXPECT_EQ(rebuilt[i].debitCents, kept[i].debitCents);
        EXPECT_EQ(rebuilt[i].creditCents, kept[i].creditCents);
        EXPECT_EQ(rebuilt[i].date, kept[i].date);
    }
}

}  // namespace
}  // namespace korval::test
