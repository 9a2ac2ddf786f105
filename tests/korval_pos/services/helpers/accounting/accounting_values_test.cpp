// Vouchers, journal entries and accounts refuse every number and name they may not
// store, each with its code, and leave every table (balances up the chart included) as
// it was. A journal entry's own balance check still speaks first: a line that is not a
// finite number never balances.
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/helpers/accounting/bond_helper.h"
#include "korval_pos/services/helpers/accounting/chart_writer.h"
#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"
#include "korval_pos/services/helpers/devices/document_counters.h"
#include "korval_pos/services/helpers/posting_fixture.h"
#include "korval_pos/services/helpers/value_rules.h"
#include "korval_pos/services/helpers/value_cases.h"
#include "test_fixtures/shop_owner.h"

namespace korval::test {
namespace {

// Adds one acting user to PostingFixture. GoogleTest builds a new fixture object for each test, so
// what one test keeps in members does not reach the next.
class AccountingValuesTest : public PostingFixture {
protected:
    // Holds the "bonds" role, the one the chart test below sees named when a cashier's write is
    // refused, so the cases here expect only refusals about values.
    const User keeper{.roles = {QStringLiteral("bonds")}};
};


// Runs the refused amounts first, each against its one exact refusal, then stores the two amounts
// at the edges of the range.
TEST_F(AccountingValuesTest, AVoucherMovesNoImpossibleAmount)
{
    // Fills in a voucher in which only the price varies, so a refusal can be put down to the
    // price. The serial number is read at each call, so the second accepted voucher at the end
    // does not carry a number read before the first was stored.
    const auto voucher = [this](double price) {
        return Bond{.serialNo = service().counters().getCurrentBondNo(), .fromAccount = QStringLiteral("acc-12101"),
                    .fromName = QStringLiteral("Cash"), .toAccount = QStringLiteral("acc-541"),
                    .toName = QStringLiteral("Purchases"), .user = QStringLiteral("u1"), .userName = QStringLiteral("Amal"),
                    .type = QStringLiteral("payment"), .price = price, .createdAt = DateTime::now()};
    };
    // The expected text comes from ValueRules::valueText, while the amountRefusal rows spell
    // theirs out by hand.
    const auto cents = [](double price) {
        return ruleRefusal(RefusalCode::AmountNotWholeCents, "amount", ValueRules::valueText(price));
    };
    // Two refusals share the table. Not finite, negative or too large gives amountRefusal, even
    // for -40, which is whole cents. Zero and fractions of a cent give AmountNotWholeCents: 12.345
    // is 1234.5 cents.
    const struct {
        double price;
        const char* shown;
        Refusal refusal;
    } cases[] = {
        {kInf, "inf", amountRefusal("amount", "inf")},
        {-kInf, "-inf", amountRefusal("amount", "-inf")},
        {kNaN, "nan", amountRefusal("amount", "nan")},
        {-40, "-40", amountRefusal("amount", "-40")},
        {1e9, "1000000000", amountRefusal("amount", "1000000000")},
        // Nothing moved, or less than a cent moved.
        {0, "0", cents(0)},
        {0.004, "0.004", cents(0.004)},
        {1e-300, "1e-300", cents(1e-300)},
        {12.345, "12.345", cents(12.345)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // The write is passed as a lambda so that it runs inside expectRefused, not before the
        // call, which lets the helper look at db() on both sides of it.
        expectRefused<Bond>(db(), [&] { return service().bondHelper->createBond(keeper, voucher(c.price)); },
                            {c.refusal});
    }
    // The bounds themselves are amounts.
    EXPECT_TRUE(service().bondHelper->createBond(keeper, voucher(0.01)));
    // One cent below the 1e9 refused above, so the two together pin the upper bound to the cent.
    EXPECT_TRUE(service().bondHelper->createBond(keeper, voucher(999999999.99)));
}

// Tries each bad amount both as a new entry and as a change to a stored one, since either path
// could let it in.
TEST_F(AccountingValuesTest, AJournalEntryPostsNoImpossibleAmount)
{
    JournalEntryHelper& journal = *service().journalEntryHelper;
    // Builds a two-line entry, a debit on 12101 and a credit on 421. The cases pass the same
    // amount for both, so a finite pair such as 1e12 against 1e12 balances and reaches the check
    // on the single amounts.
    const auto entry = [this](double debit, double credit) {
        const auto line = [](const char* no, double d, double c) {
            return JournalEntryLine{.accountId = standardAccountId(QString::fromLatin1(no)),
                                    .accountNo = QString::fromLatin1(no),
                                    .accountName = QStringLiteral("Account ") + QString::fromLatin1(no),
                                    .debit = d,
                                    .credit = c};
        };
        return JournalEntry{.serialNo = service().counters().getCurrentJournalEntryNo(),
                            .createdAt = DateTime::now(),
                            .type = QStringLiteral("manual"),
                            .user = QStringLiteral("u1"),
                            .userName = QStringLiteral("Salma"),
                            .lines = {line("12101", debit, 0), line("421", 0, credit)}};
    };
    // This entry of 10 against 10 gives the update runs an id to aim at. Without it stored->id
    // could not be read, hence the ASSERT.
    const Outcome<JournalEntry> stored = journal.createJournalEntry(keeper, entry(10, 10));
    ASSERT_TRUE(stored);
    // Without exact refusals: the balance check's DocumentNotPosted, whose text is for the log.
    const struct {
        const char* name;
        double amount;
        // Empty means that only the refusal code is compared. Otherwise the whole list must match,
        // in the order of the lines: the debit on Account 12101, then the credit on Account 421.
        Refusals exact;
    } cases[] = {
        {"+inf", kInf, {}},
        {"-inf", -kInf, {}},
        {"NaN", kNaN, {}},
        {"-50", -50, {}},
        {"above the maximum", 1e12,
         {amountRefusal("debit", "1000000000000", QStringLiteral("Account 12101")),
          amountRefusal("credit", "1000000000000", QStringLiteral("Account 421"))}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool update : {false, true}) {
            // Built anew for each attempt, so the id set for an update never carries over into a
            // create.
            JournalEntry e = entry(c.amount, c.amount);
            if (update) e.id = stored->id;
            // Taken after the entry is built, so that only the write itself lies between the two
            // digests.
            const auto before = digestTables(db());
            const Outcome<JournalEntry> outcome =
                update ? journal.updateJournalEntry(keeper, e) : journal.createJournalEntry(keeper, e);
            // Stops the test if the write went through, because the checks below read the refusal
            // of a failed outcome.
            ASSERT_FALSE(outcome);
            if (c.exact.empty())
                EXPECT_EQ(outcome.refusal().code, RefusalCode::DocumentNotPosted);
            else
                EXPECT_EQ(outcome.refusals(), c.exact);
            EXPECT_EQ(digestTables(db()), before);
        }
    }
}

// Applies each bad value to a new account and to an edit of a stored one, and expects the same
// single refusal from both.
TEST_F(AccountingValuesTest, AnAccountKeepsNoImpossibleLimitBalanceOrName)
{
    AccountHelper& accounts = *service().accountHelper;
    Account valid = sampleAccount(QStringLiteral("cust-1"), QStringLiteral("12501"), QStringLiteral("debtor"),
                                  QStringLiteral("125"));
    valid.creditLimit = 500;
    const Outcome<Account> stored = accounts.createAccount(shopOwner(), valid);
    ASSERT_TRUE(stored);
    // Lives in the test body because its case captures it by reference and the loop calls that
    // lambda later.
    const QString longName(100000, QLatin1Char('n'));
    struct Case {
        const char* name;
        // Spoils one field of an otherwise valid account, so the same case serves for the create
        // and the update.
        std::function<void(Account&)> change;
        Refusal refusal;
    };
    // The two money fields follow different rules: a credit limit of -1 is refused as an amount,
    // while a balance is refused with BalanceOutOfRange and only for being not finite or too far
    // from zero.
    const Case cases[] = {
        {"empty name", [](Account& a) { a.name.clear(); }, ruleRefusal(RefusalCode::NameMissing, "name", QString())},
        {"100,000-character name", [&](Account& a) { a.name = longName; },
         ruleRefusal(RefusalCode::NameTooLong, "name", longName)},
        {"credit limit +inf", [](Account& a) { a.creditLimit = kInf; }, amountRefusal("creditLimit", "inf")},
        {"credit limit NaN", [](Account& a) { a.creditLimit = kNaN; }, amountRefusal("creditLimit", "nan")},
        {"credit limit -1", [](Account& a) { a.creditLimit = -1; }, amountRefusal("creditLimit", "-1")},
        {"credit limit 1e15", [](Account& a) { a.creditLimit = 1e15; }, amountRefusal("creditLimit", "1000000000000000")},
        {"opening balance +inf", [](Account& a) { a.balance = kInf; },
         ruleRefusal(RefusalCode::BalanceOutOfRange, "balance", QStringLiteral("inf"))},
        {"opening balance NaN", [](Account& a) { a.balance = kNaN; },
         ruleRefusal(RefusalCode::BalanceOutOfRange, "balance", QStringLiteral("nan"))},
        {"opening balance -1e12", [](Account& a) { a.balance = -1e12; },
         ruleRefusal(RefusalCode::BalanceOutOfRange, "balance", QStringLiteral("-1000000000000"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Account fresh = valid;
        // A separate id and number keep the draft from clashing with the stored cust-1 and 12501,
        // which could bring a refusal other than the one under test.
        fresh.id = QStringLiteral("cust-2");
        fresh.accountNo = QStringLiteral("12502");
        c.change(fresh);
        expectRefused<Account>(db(), [&] { return accounts.createAccount(shopOwner(), fresh); }, {c.refusal});
        // Starts from the stored copy each time, so changes from earlier cases do not pile up.
        Account edited = *stored;
        c.change(edited);
        expectRefused<Account>(db(), [&] { return accounts.updateAccount(bookkeeper, edited); }, {c.refusal});
    }
    // A balance may stand below zero (a customer paid ahead), within the bound.
    Account ahead = *stored;
    // Sits well inside the bound that -1e12 breaks, and shows that the sign alone is no ground for
    // refusal.
    ahead.balance = -250.5;
    EXPECT_TRUE(accounts.updateAccount(bookkeeper, ahead));
}

// Each door of the chart keeps what the forms keep: an account is written by whoever
// keeps its list, a leaf with postings (rent, 15.00 posted) never becomes a group nor
// takes children, and an entry names an account on one line only. Each refusal leaves
// every table as it was.
TEST_F(AccountingValuesTest, TheChartsDoorsRefuseWhatItsFormsRefuse)
{
    AccountHelper& accounts = *service().accountHelper;
    // Shares the fixture's helpers and counters, so the chart's addAccount works on the same
    // accounts as the direct calls.
    ChartWriter chart(accounts, *service().journalEntryHelper, service().counters());
    const User cashier = actingUser(QStringLiteral("u-c"), QStringLiteral("Cashier"), {QStringLiteral("sell")});
    Account rentDraft = sampleAccount(QStringLiteral("acc-512"), QStringLiteral("512"), QStringLiteral("debtor"),
                                      QStringLiteral("51"));
    rentDraft.name = QStringLiteral("Rent");
    const Outcome<Account> rent = accounts.createAccount(bookkeeper, rentDraft);
    ASSERT_TRUE(rent);
    // Stays without postings throughout. The cashier's deletion therefore has only the role
    // against it, and the last step can turn this account into a group.
    const Account idle = *accounts.createAccount(
        bookkeeper, sampleAccount(QStringLiteral("acc-513"), QStringLiteral("513"), QStringLiteral("debtor"),
                                  QStringLiteral("51")));
    // Moves 15 from cash to rent, which is the posting that the "posted" cases rest on. It has to
    // be stored before they run.
    Bond paid{.serialNo = service().counters().getCurrentBondNo(), .fromAccount = standardAccountId(QStringLiteral("12101")),
              .fromName = QStringLiteral("Cash"), .toAccount = *rent->id, .toName = QStringLiteral("Rent"),
              .type = QStringLiteral("expense"), .price = 15, .createdAt = DateTime::now()};
    ASSERT_TRUE(service().bondHelper->createBond(bookkeeper, paid));

    // Read back after the voucher instead of copied from rent, so the update differs from the
    // stored row only in isPrimary.
    Account asGroup = *accounts.findAccount(*rent->id);
    asGroup.isPrimary = true;
    Account child = sampleAccount(QString(), QStringLiteral("512001"), QStringLiteral("debtor"), QStringLiteral("512"));
    // Leaves the draft with no id, unlike the other sample accounts, which bring their own.
    child.id.reset();
    child.name = QStringLiteral("Office rent");
    const auto line = [](const Account& a, double debit, double credit) {
        return JournalEntryLine{.accountId = *a.id, .accountNo = a.accountNo, .accountName = a.name,
                                .debit = debit, .credit = credit};
    };
    const Account cash = *service().ledger().accountByNo(QStringLiteral("12101"));
    // Debits of 10 and 5 meet a credit of 15, so the entry balances and the repeated cash account
    // is its only fault. The two cash lines are not neighbours, so comparing adjacent lines would
    // miss them.
    const JournalEntry twice{.serialNo = service().counters().getCurrentJournalEntryNo(), .createdAt = DateTime::now(),
                             .type = QStringLiteral("manual"),
                             .lines = {line(cash, 10, 0), line(*rent, 5, 0), line(cash, 0, 15)}};
    // Carries the name of the account that has the postings. In the child cases that is the
    // parent, Rent, and not the refused Office rent.
    const Refusal posted{RefusalCode::AccountHasPostings, {QStringLiteral("Rent")}};
    struct Case {
        const char* name;
        // Returns bare refusals because the calls give outcomes of different types, which the
        // generic lambda below reduces to one.
        std::function<Refusals()> write;
        Refusals expected;
    };
    const auto refusals = [](const auto& outcome) { return outcome.refusals(); };
    // The cashier's child would also break the rule on postings, yet only MissingRole is expected,
    // so the role has to be settled before the chart is looked at.
    const Case cases[] = {
        {"an account by a cashier", [&] { return refusals(accounts.createAccount(cashier, child)); },
         {{RefusalCode::MissingRole, {QStringLiteral("bonds")}}}},
        {"a deletion by a cashier", [&] { return refusals(accounts.deleteAccount(cashier, idle)); },
         {{RefusalCode::MissingRole, {QStringLiteral("bonds")}}}},
        {"the leaf made a group", [&] { return refusals(accounts.updateAccount(bookkeeper, asGroup)); }, {posted}},
        {"a child stored under the leaf", [&] { return refusals(accounts.createAccount(bookkeeper, child)); }, {posted}},
        {"a child added on the chart", [&] { return refusals(chart.addAccount(bookkeeper, child, std::nullopt)); },
         {posted}},
        {"a child numbered under the leaf",
         [&] { return refusals(accounts.createChildAccount(bookkeeper, *rent, child)); }, {posted}},
        {"a compound entry naming cash twice",
         [&] { return refusals(service().journalEntryHelper->createJournalEntry(bookkeeper, twice)); },
         {{RefusalCode::AccountTwiceInEntry, {cash.name}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = digestTables(db());
        // The write runs here, between the two digests, and the whole list is compared, so an
        // extra refusal fails the case too.
        EXPECT_EQ(c.write(), c.expected);
        EXPECT_EQ(digestTables(db()), before);
    }
    // A leaf nothing was posted to may still become a group.
    Account idleGroup = idle;
    idleGroup.isPrimary = true;
    EXPECT_TRUE(accounts.updateAccount(bookkeeper, idleGroup));
    // The draft refused under 512 is accepted under 513 once that is a group, which shows that the
    // parent's postings were the obstacle and not the draft. The update above has to come first.
    child.parentNo = idle.accountNo;
    EXPECT_TRUE(accounts.createAccount(bookkeeper, child));
}

}  // namespace
}  // namespace korval::test
