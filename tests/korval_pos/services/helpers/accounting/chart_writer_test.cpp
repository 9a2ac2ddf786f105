// The chart tree's writes: a new account with its opening balance posted as an entry,
// the edit that keeps the balance, and who may write.
#include "korval_pos/services/helpers/accounting/chart_writer.h"

#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/devices/document_counters.h"
#include "korval_pos/services/service_fixture.h"
#include "test_fixtures/shop_owner.h"
#include "test_fixtures/standard_chart.h"

#include <QSet>

#include <map>

namespace korval::test {
namespace {

// Opens accounts through ChartWriter and checks what that does to the journal, the balances and
// the tables. Set-up opens the service with a device, seeds the standard chart, adds an equity
// branch and builds the writer over the service's own helpers, so what it writes can be read back
// through the ledger, the account helper and the journal. A test takes an account from
// newCustomer, passes it with the balancing account `capital` and an acting user, then compares
// the result with balanceOf, leafSum or a digest of the tables. Refusals are expected as exact
// lists, with the tables unchanged.
class ChartWriterTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        openServiceWithDevice();
        // The standard chart goes in before the equity accounts, and those follow parent first: 3,
        // then 31, then 3101, each naming the one before it as its parent.
        seedStandardChart(service());
        // Equity, for the capital an opening balance is set against.
        for (const Account& a : {chartAccount("3", "حقوق الملكية", "creditor", std::nullopt, true, true),
                                 chartAccount("31", "رأس المال", "creditor", QStringLiteral("3"), true),
                                 chartAccount("3101", "رأس المال المدفوع", "creditor", QStringLiteral("31"))})
            ASSERT_TRUE(accounts().createAccount(shopOwner(), a));
        // Built last, because its arguments come from the service opened above.
        writer = std::make_unique<ChartWriter>(accounts(), *service().journalEntryHelper, service().counters());
    }
    static Account chartAccount(const char* number, const char* name, const char* type,
                                std::optional<QString> parentNo, bool primary = false, bool general = false)
    {
        Account a;
        // The id is derived from the number, which is what lets `capital` name account 3101
        // without looking it up.
        a.id = standardAccountId(QString::fromLatin1(number));
        a.name = QString::fromUtf8(name);
        a.accountNo = QString::fromLatin1(number);
        a.type = QString::fromLatin1(type);
        a.subType = QStringLiteral("equity");
        a.parentNo = std::move(parentNo);
        a.isPrimary = primary;
        a.isGeneral = general;
        return a;
    }
    AccountHelper& accounts() { return *service().accountHelper; }
    // Reads the ledger's accounts, not the table, and dereferences the lookup: the number must be
    // one the chart holds.
    double balanceOf(const char* number) { return service().ledger().accountByNo(QString::fromLatin1(number))->balance; }
    // A new customer under "125", numbered as the dialog numbers it.
    Account newCustomer(double opening)
    {
        Account a;
        a.name = QStringLiteral("Nile Traders");
        // Worked out from the children 125 has at the time of the call: 12501 for the first
        // customer, 12502 once that one is stored.
        a.accountNo = accounts().nextChildAccountNo(QStringLiteral("125"));
        a.type = QStringLiteral("debtor");
        a.subType = QStringLiteral("customer");
        a.parentNo = QStringLiteral("125");
        // The opening amount travels in the balance field, signed from the debtor side: 500 is
        // owed by the customer, -120 is owed to them.
        a.balance = opening;
        return a;
    }
    // Each leaf's balance as it counts in the trial: debtor +, creditor −.
    double leafSum()
    {
        // Groups carry the sum of their children, so counting them would count an amount several
        // times. The parents are collected in a pass of their own, which makes the order of the
        // accounts irrelevant. With an opening of 500, 12501 gives +500 and 3101 gives -500, so
        // the sum is 0.
        QSet<QString> parents;
        for (const Account& a : service().ledger().accounts())
            if (a.parentNo) parents.insert(*a.parentNo);
        double sum = 0;
        for (const Account& a : service().ledger().accounts())
            if (!parents.contains(a.accountNo)) sum += a.type == QLatin1String("debtor") ? a.balance : -a.balance;
        return sum;
    }

    std::unique_ptr<ChartWriter> writer;
    const QString capital = standardAccountId(QStringLiteral("3101"));
};

TEST_F(ChartWriterTest, AnOpeningBalanceIsPostedAgainstTheBalancingAccountInOneEntry)
{
    // Read before the add, because posting the entry moves the counter on; the entry must carry
    // this number.
    const QString serial = service().counters().getCurrentJournalEntryNo();
    const Outcome<Account> opened = writer->addAccount(bookkeeper, newCustomer(500), capital);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->accountNo, QStringLiteral("12501"));
    EXPECT_DOUBLE_EQ(opened->balance, 500);

    const auto entries = service().journalEntryHelper->findJournalEntries();
    ASSERT_EQ(entries.size(), 1u);
    // The list serves for the count and the id; the lines come from this second lookup.
    const JournalEntry entry = *service().journalEntryHelper->findJournalEntryWithLines(*entries[0].id);
    EXPECT_EQ(entry.type, QStringLiteral("opening"));
    EXPECT_EQ(entry.serialNo, serial);
    EXPECT_EQ(entry.sourceId, opened->id);
    EXPECT_EQ(entry.user, QStringLiteral("u-books"));
    ASSERT_EQ(entry.lines.size(), 2u);
    EXPECT_EQ(entry.lines[0].accountNo, QStringLiteral("12501"));
    EXPECT_DOUBLE_EQ(entry.lines[0].debit, 500);
    EXPECT_EQ(entry.lines[1].accountNo, QStringLiteral("3101"));
    EXPECT_DOUBLE_EQ(entry.lines[1].credit, 500);

    // Both branches rise by 500 up to their roots. The keys are pointers, so this map is for
    // iterating; a lookup by text would compare addresses.
    const std::map<const char*, double> risen{{"12501", 500}, {"125", 500}, {"12", 500}, {"1", 500},
                                              {"3101", 500}, {"31", 500},  {"3", 500}};
    for (const auto& [number, balance] : risen) EXPECT_DOUBLE_EQ(balanceOf(number), balance) << number;
    // A sibling of 125 under 12 stays at 0 although their shared parent rose.
    EXPECT_DOUBLE_EQ(balanceOf("121"), 0);
    EXPECT_NEAR(leafSum(), 0, 1e-9);
    // The table says the same as the cache, and the counter moved on.
    EXPECT_DOUBLE_EQ(accounts().findAccount(*opened->id)->balance, 500);
    EXPECT_NE(service().counters().getCurrentJournalEntryNo(), serial);
}

TEST_F(ChartWriterTest, ALeadingMinusPostsOnTheOtherSideAndZeroPostsNothing)
{
    // The customer is credited and the capital debited, so both show -120 in their own nature, and
    // the leaf sum is -120 + 120 = 0.
    const Outcome<Account> ahead = writer->addAccount(bookkeeper, newCustomer(-120), capital);
    ASSERT_TRUE(ahead);
    EXPECT_DOUBLE_EQ(ahead->balance, -120);
    EXPECT_DOUBLE_EQ(balanceOf("125"), -120);
    EXPECT_DOUBLE_EQ(balanceOf("3101"), -120);
    EXPECT_NEAR(leafSum(), 0, 1e-9);

    // With nothing to post, no balancing account is needed; the entry count stays at the 1 left by
    // the first add.
    const Outcome<Account> plain = writer->addAccount(bookkeeper, newCustomer(0), std::nullopt);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->accountNo, QStringLiteral("12502"));
    EXPECT_EQ(service().journalEntryHelper->findJournalEntries().size(), 1u);
}

// A refused add stores no account, no entry and moves no balance.
TEST_F(ChartWriterTest, ARefusedAddLeavesEveryTableAsItWas)
{
    const User seller = actingUser(QStringLiteral("u-c"), QStringLiteral("Rana"), {QStringLiteral("customers")});
    // These two open at zero, so the missing balancing account is no second reason for a refusal.
    Account orphan = newCustomer(0);
    orphan.parentNo = QStringLiteral("999");
    Account taken = newCustomer(0);
    taken.accountNo = QStringLiteral("12101");
    // Each case breaks one rule. Account 31 exists but is a main account, and it is refused with
    // the same code as an id that is not stored.
    const struct {
        const char* name;
        User actor;
        Account account;
        std::optional<QString> balancing;
        Refusal refusal;
    } cases[] = {
        {"without bonds", seller, newCustomer(500), capital, {RefusalCode::MissingRole, {QStringLiteral("bonds")}}},
        {"no balancing account", bookkeeper, newCustomer(500), std::nullopt, {RefusalCode::AccountMissing, {QString()}}},
        {"an unknown balancing account", bookkeeper, newCustomer(500), QStringLiteral("nope"),
         {RefusalCode::AccountMissing, {QStringLiteral("nope")}}},
        {"a main account to balance", bookkeeper, newCustomer(500), standardAccountId(QStringLiteral("31")),
         {RefusalCode::AccountMissing, {standardAccountId(QStringLiteral("31"))}}},
        {"a parent not stored", bookkeeper, orphan, std::nullopt, {RefusalCode::RecordMissing}},
        {"a number in use", bookkeeper, taken, std::nullopt, {RefusalCode::AccountNumberTaken, {QStringLiteral("12101")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = digestTables(db());
        EXPECT_EQ(writer->addAccount(c.actor, c.account, c.balancing).refusals(), Refusals{c.refusal});
        EXPECT_EQ(digestTables(db()), before);
    }
    // An amount beyond the bounds fails in the entry and takes the account back with it.
    const auto before = digestTables(db());
    // Checks just that it fails, not with which refusal.
    EXPECT_FALSE(writer->addAccount(bookkeeper, newCustomer(1e15), capital));
    EXPECT_EQ(digestTables(db()), before);
    // The digest covers the tables, so the ledger's cache is asked separately whether the undone
    // account is gone from it too.
    EXPECT_FALSE(service().ledger().accountByNo(QStringLiteral("12501")));
}

TEST_F(ChartWriterTest, TheTreesEditNeedsBondsAndKeepsTheBalance)
{
    const Account opened = *writer->addAccount(bookkeeper, newCustomer(500), capital);
    Account edited = opened;
    edited.name = QStringLiteral("Nile Traders Ltd");
    // A changed balance is sent along on purpose: the edit must store the new name and still keep
    // 500.
    edited.balance = 0;
    const User customers = actingUser(QStringLiteral("u-c"), QStringLiteral("Rana"), {QStringLiteral("customers")});
    EXPECT_EQ(writer->updateAccount(customers, edited).refusals(),
              (Refusals{{RefusalCode::MissingRole, {QStringLiteral("bonds")}}}));
    Account ownParent = edited;
    // An account under itself would make the tree a loop.
    ownParent.parentNo = ownParent.accountNo;
    EXPECT_FALSE(writer->updateAccount(bookkeeper, ownParent));
    const Outcome<Account> stored = writer->updateAccount(bookkeeper, edited);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, QStringLiteral("Nile Traders Ltd"));
    EXPECT_EQ(stored->parentNo, QStringLiteral("125"));
    EXPECT_DOUBLE_EQ(stored->balance, 500);
    EXPECT_DOUBLE_EQ(balanceOf("125"), 500);
}

}  // namespace
}  // namespace korval::test
