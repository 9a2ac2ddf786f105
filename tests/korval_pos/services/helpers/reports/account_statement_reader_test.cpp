// The account statement read from the ledger: the opening as one sum over earlier
// postings, rows by date then number whatever order they were written in, running in
// the account's nature, the closing equal to the ledger's, a supplier's delayed
// purchase and payment, and the accounts offered with the side of their balance.
#include "korval_pos/services/helpers/posting_fixture.h"

#include "korval_pos/services/helpers/accounting/bond_helper.h"
#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"
#include "korval_pos/services/helpers/purchasing/purchase_helper.h"
#include "korval_pos/services/helpers/reports/account_statement_reader.h"

namespace korval::test {
namespace {

class AccountStatementReaderTest : public PostingFixture {
protected:
    AccountStatementReader& reader()
    {
        if (!m_reader) m_reader = std::make_unique<AccountStatementReader>(db(), *service().ledgerReader);
        return *m_reader;
    }
    std::unique_ptr<AccountStatementReader> m_reader;
    Account account(const char* accountNo) { return *service().ledger().accountByNo(QString::fromLatin1(accountNo)); }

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
    // An entry of `accountNo` against the other account, on the day.
    void post(const char* accountNo, const char* other, double debit, double credit, int month, int day)
    {
        const DateTime when = *DateTime::local(2024, month, day, 10);
        const JournalEntry entry{.serialNo = service().counters().getCurrentJournalEntryNo(), .createdAt = when, .date = when,
                                 .type = QStringLiteral("manual"), .user = QStringLiteral("u1"), .userName = QStringLiteral("Hala"),
                                 .lines = {line(accountNo, debit, credit), line(other, credit, debit)}};
        const auto stored = service().journalEntryHelper->createJournalEntry(keeper, entry);
        ASSERT_TRUE(stored) << refusalText(stored.refusal(), RefusalTexts::english()).toStdString();
    }
    static LedgerRange may() { return LedgerRange::days(QDate(2024, 5, 1), QDate(2024, 5, 31)); }

    const User keeper{.id = QStringLiteral("u1"), .name = QStringLiteral("Hala"),
                      .roles = {QStringLiteral("bonds"), QStringLiteral("buy"), QStringLiteral("reports")}};
};

TEST_F(AccountStatementReaderTest, TheBalanceRunsInTheAccountsNatureByDateWhateverTheOrderWritten)
{
    const struct {
        const char* accountNo;
        const char* other;
        double opening, rows[2], closing;
    } cases[] = {{"12101", "421", 70, {120, -80}, -80}, {"216", "12102", -70, {-120, 80}, 80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.accountNo);
        // The period's lines written first, the later one before the earlier.
        post(c.accountNo, c.other, 0, 200, 5, 20);
        post(c.accountNo, c.other, 50, 0, 5, 1);
        post(c.accountNo, c.other, 100, 0, 3, 1);
        post(c.accountNo, c.other, 0, 30, 4, 30);
        post(c.accountNo, c.other, 999, 0, 6, 1);  // after the period

        StatementUtils statement;
        ASSERT_TRUE(reader().read(keeper, account(c.accountNo), may(), statement));
        EXPECT_DOUBLE_EQ(statement.openingBalance, c.opening);
        ASSERT_EQ(statement.segments.size(), 2u);
        EXPECT_DOUBLE_EQ(statement.segments[0].line.debit, 50);
        EXPECT_DOUBLE_EQ(statement.segments[0].balance, c.rows[0]);
        EXPECT_DOUBLE_EQ(statement.segments[1].line.credit, 200);
        EXPECT_DOUBLE_EQ(statement.segments[1].balance, c.rows[1]);
        EXPECT_DOUBLE_EQ(statement.closingBalance, c.closing);
        EXPECT_EQ(statement.segments[1].entry.date.toQDateTime().date(), QDate(2024, 5, 20));
        // The other side names the row.
        EXPECT_EQ(ledgerNarration(statement.segments[0].entry, statement.segments[0].line),
                  QStringLiteral("من ") + account(c.other).name);

        // The closing is the ledger's own figure up to the period's end.
        const Account a = account(c.accountNo);
        EXPECT_EQ(std::llround(statement.closingBalance * 100),
                  ledger_figures::inNature(a, service().ledgerReader->movements({*a.id}, may().through()).value(*a.id)));
    }
}

TEST_F(AccountStatementReaderTest, ASuppliersDelayedPurchaseAndPaymentAppear)
{
    addTea();
    addSupplier();
    Buy buy{.supplier = QStringLiteral("sup-1"), .supplierName = QStringLiteral("Nile Traders"), .type = QStringLiteral("Delayed"),
            .total = 115, .createdAt = *DateTime::local(2024, 5, 3, 9)};
    buy.items = {BuyItem{.item = QStringLiteral("tea"), .name = QStringLiteral("شاي"), .unit = QStringLiteral("tea-piece"),
                         .qty = 10, .price = 10, .tax = 1.5}};
    const auto bought = service().purchaseHelper->createPurchase(keeper, buy);
    ASSERT_TRUE(bought) << refusalText(bought.refusal(), RefusalTexts::english()).toStdString();
    const auto paid = service().bondHelper->createBond(
        keeper, Bond{.serialNo = service().counters().getCurrentBondNo(), .fromAccount = QStringLiteral("acc-12101"),
                     .fromName = QStringLiteral("Cash"), .toAccount = QStringLiteral("sup-1"), .toName = QStringLiteral("Nile Traders"),
                     .user = QStringLiteral("u1"), .userName = QStringLiteral("Hala"), .type = QStringLiteral("supplier_payment"),
                     .price = 40, .createdAt = *DateTime::local(2024, 5, 9, 9)});
    ASSERT_TRUE(paid) << refusalText(paid.refusal(), RefusalTexts::english()).toStdString();
    // The vouchers' dates as the clock read them.
    db().execute(QStringLiteral("UPDATE bonds SET createdAt = ? WHERE type = 'purchase_delayed'"),
                 {jText(DateTime::local(2024, 5, 3, 9)->toIso())});
    db().execute(QStringLiteral("UPDATE bonds SET createdAt = ? WHERE type = 'supplier_payment'"),
                 {jText(DateTime::local(2024, 5, 9, 9)->toIso())});

    StatementUtils statement;
    ASSERT_TRUE(reader().read(keeper, *service().ledger().accountById(QStringLiteral("sup-1")), may(), statement));
    EXPECT_DOUBLE_EQ(statement.openingBalance, 0);
    ASSERT_EQ(statement.segments.size(), 2u);
    EXPECT_DOUBLE_EQ(statement.segments[0].line.credit, 115);
    EXPECT_DOUBLE_EQ(statement.segments[0].balance, 115);
    EXPECT_DOUBLE_EQ(statement.segments[1].line.debit, 40);
    EXPECT_DOUBLE_EQ(statement.closingBalance, 75);
    EXPECT_TRUE(ledgerNarration(statement.segments[1].entry, statement.segments[1].line).isEmpty() == false);
}

// A row is described by its document: the entry's note ("Sale 000001245"), never its
// line's ("AR", "Cash"), so that a customer finds each of his invoices; a voucher by its
// own note; an entry without a note by its other side.
TEST_F(AccountStatementReaderTest, EveryRowNamesItsDocumentByTheEntrysNote)
{
    const DateTime when = *DateTime::local(2024, 5, 6, 10);
    const auto entryWith = [&](const QString& note, const char* lineNote) {
        JournalEntryLine cash = line("12101", 23, 0), sales = line("421", 0, 23);
        cash.note = QString::fromLatin1(lineNote);
        sales.note = QStringLiteral("Items revenue");
        const JournalEntry entry{.serialNo = service().counters().getCurrentJournalEntryNo(), .createdAt = when,
                                 .date = when, .type = QStringLiteral("sale"), .user = QStringLiteral("u1"),
                                 .userName = QStringLiteral("Hala"), .note = note, .lines = {cash, sales}};
        const auto stored = service().journalEntryHelper->createJournalEntry(keeper, entry);
        ASSERT_TRUE(stored) << refusalText(stored.refusal(), RefusalTexts::english()).toStdString();
    };
    entryWith(QStringLiteral("Sale 000001245"), "Cash");
    entryWith(QStringLiteral("Sale 000001246"), "AR");
    entryWith(QString(), "Cash");
    const auto paid = service().bondHelper->createBond(
        keeper, Bond{.serialNo = service().counters().getCurrentBondNo(), .fromAccount = QStringLiteral("acc-421"),
                     .fromName = QStringLiteral("Sales"), .toAccount = QStringLiteral("acc-12101"), .toName = QStringLiteral("Cash"),
                     .user = QStringLiteral("u1"), .userName = QStringLiteral("Hala"), .type = QStringLiteral("receipt"),
                     .note = QStringLiteral("V1 receipt from Ahmed"), .price = 5, .createdAt = when});
    ASSERT_TRUE(paid) << refusalText(paid.refusal(), RefusalTexts::english()).toStdString();
    db().execute(QStringLiteral("UPDATE bonds SET createdAt = ?"), {jText(DateTime::local(2024, 5, 7, 9)->toIso())});

    StatementUtils statement;
    ASSERT_TRUE(reader().read(keeper, account("12101"), may(), statement));
    QStringList narrations;
    for (const Segment& s : statement.segments) narrations << ledgerNarration(s.entry, s.line);
    EXPECT_EQ(narrations, (QStringList{QStringLiteral("Sale 000001245"), QStringLiteral("Sale 000001246"),
                                       QStringLiteral("من ") + account("421").name, QStringLiteral("V1 receipt from Ahmed")}));
}

TEST_F(AccountStatementReaderTest, OnlyPostingAccountsAreOfferedWithTheSideOfTheirBalanceAndOnlyWithTheRole)
{
    post("12101", "421", 100, 0, 3, 1);  // cash on its debit side, sales on their credit side
    post("216", "12102", 30, 0, 3, 2);   // tax, a creditor, on its debit side
    const auto choices = reader().accounts(QString());
    QHash<QString, BalanceSide> sides;
    for (const StatementAccountChoice& c : choices) {
        EXPECT_FALSE(c.account.isPrimary) << c.account.accountNo.toStdString();
        sides.insert(c.account.accountNo, c.side());
    }
    EXPECT_EQ(sides.value(QStringLiteral("12101")), BalanceSide::Debit);
    EXPECT_EQ(sides.value(QStringLiteral("421")), BalanceSide::Credit);
    EXPECT_EQ(sides.value(QStringLiteral("216")), BalanceSide::Debit);
    EXPECT_EQ(sides.value(QStringLiteral("12102")), BalanceSide::Credit);
    EXPECT_EQ(sides.value(QStringLiteral("541")), BalanceSide::None);
    EXPECT_FALSE(sides.contains(QStringLiteral("125")));
    EXPECT_TRUE(reader().accounts(QStringLiteral("12%")).empty());
    EXPECT_EQ(reader().accounts(QStringLiteral("121")).size(), 2u);

    StatementUtils statement;
    const auto refused = reader().read(User{.roles = {QStringLiteral("bonds")}}, account("12101"), may(), statement);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.refusal().code, RefusalCode::MissingRole);
}

}  // namespace
}  // namespace korval::test
