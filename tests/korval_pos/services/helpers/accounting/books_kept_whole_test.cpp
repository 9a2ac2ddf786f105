// Every way into the books keeps them whole: vouchers and journal lines only between
// accounts of the chart that take postings, accounts that move with their balances, a
// chart that never loops or loses its children, and a general ledger that shows every
// posting. Each check compares the stored balances and the ledger's totals with the
// postings themselves, in cents.
#include "korval_pos/services/helpers/accounting/bond_helper.h"
#include "korval_pos/services/helpers/accounting/chart_writer.h"
#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/accounting/ledger_reader.h"
#include "korval_pos/services/helpers/devices/document_counters.h"
#include "korval_pos/services/helpers/posting_fixture.h"
#include "korval_pos/services/helpers/purchasing/purchase_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/helpers/statements/general_ledger_book.h"
#include "korval_pos/services/sync/sync_log_service.h"
#include "korval_shared/models/buy_cart.h"
#include "korval_shared/utils/line_money.h"
#include "korval_shared/utils/value_readers.h"
#include "test_support.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <tuple>
#include "korval_pos/services/raw_writes.h"

namespace korval::test {
namespace {

// Rounds to the nearest cent instead of truncating, because a decimal amount times 100 can fall
// just short in binary: 0.29 * 100 is 28.999999999999996, which a plain cast would turn into 28.
// Comparing integers then needs no tolerance.
qint64 wholeCents(double v) { return std::llround(v * 100); }

// Starts each test with a small capital branch in the chart and 500000 cents in the till, account
// 12101. The till figures expected in the tests are counted from that sum, so a change to the
// opening voucher shifts them all.
class BooksKeptWholeTest : public PostingFixture {
protected:
    // A failed ASSERT in here ends the set-up, and GoogleTest then skips the test body, so tests
    // can rely on the capital accounts and the opening voucher being there.
    void SetUp() override
    {
        PostingFixture::SetUp();
        // As the shop's own chart has them: salaries and petty expenses take postings.
        db().execute(QStringLiteral("UPDATE accounts SET isPrimary = 0 WHERE accountNo IN ('511', '518')"));
        // Parents come before their children in this list, since createAccount refuses an account
        // whose parent is not in the chart. The empty parent of "3" becomes nullopt, which makes
        // it a top-level account.
        for (const auto& [no, parent, primary] : {std::tuple{"3", "", true}, std::tuple{"31", "3", true},
                                                  std::tuple{"3101", "31", false}}) {
            Account a = sampleAccount(standardAccountId(QLatin1String(no)), QLatin1String(no), QStringLiteral("creditor"),
                                      *parent ? std::optional<QString>(QLatin1String(parent)) : std::nullopt);
            a.name = QStringLiteral("Capital ") + QLatin1String(no);
            a.isPrimary = primary;
            ASSERT_TRUE(service().accountHelper->createAccount(shopOwner(), a));
        }
        // The UPDATE above goes straight to the table, past the account helper. The ledger reloads
        // its accounts here, before the first voucher is posted, so that it works from the changed
        // rows.
        service().ledger().reloadAccounts();
        writer = std::make_unique<ChartWriter>(*service().accountHelper, *service().journalEntryHelper,
                                               service().counters());
        // Capital of 5,000.00 in the till.
        ASSERT_TRUE(service().bondHelper->createBond(keeper, voucher("3101", "12101", 5000)));
    }

    // Takes account ids exactly as given and looks nothing up, so tests can name accounts that do
    // not exist. Id, serial number and user stay unset; a test that builds a cloud document or
    // inserts the row itself has to fill in what it needs.
    static Bond voucher(const QString& fromId, const QString& toId, double price)
    {
        return Bond{.fromAccount = fromId, .toAccount = toId, .type = QStringLiteral("manual"), .price = price,
                    .createdAt = DateTime::now()};
    }
    // String literals select this overload and are read as account numbers, while QString
    // arguments select the one above and are read as ids. Passing an id such as "acc-541" as a
    // literal would therefore be treated as a number.
    static Bond voucher(const char* fromNo, const char* toNo, double price)
    {
        return voucher(standardAccountId(QLatin1String(fromNo)), standardAccountId(QLatin1String(toNo)), price);
    }
    // The id doubles as the account name, so a line can be built for an account that is not in the
    // chart. Callers put the amount on one side and 0 on the other.
    static JournalEntryLine line(const QString& accountId, double debit, double credit)
    {
        return JournalEntryLine{.accountId = accountId, .accountName = accountId, .debit = debit, .credit = credit};
    }
    // Does not check that the lines balance; the caller has to pass debits equal to credits if the
    // account is to be the one reason for a refusal.
    JournalEntry entry(std::vector<JournalEntryLine> lines)
    {
        return JournalEntry{.serialNo = service().counters().getCurrentJournalEntryNo(), .createdAt = DateTime::now(),
                            .date = DateTime::now(), .type = QStringLiteral("manual"),
                            .sourceType = QStringLiteral("Manual"), .lines = std::move(lines)};
    }
    // Dereferences the lookup without a check, so the number must exist in the ledger's chart. The
    // account comes back as a copy that a test can alter freely.
    Account stored(const char* accountNo) { return *service().ledger().accountByNo(QLatin1String(accountNo)); }
    // Changes the parent in a copy alone; nothing moves until the copy is handed to one of the
    // helpers. The id stays the same, which is what makes the write an update of the stored
    // account.
    Account moved(const char* accountNo, const char* parentNo)
    {
        Account a = stored(accountNo);
        a.parentNo = QLatin1String(parentNo);
        return a;
    }
    qint64 cents(const char* accountNo) { return wholeCents(balanceOf(accountNo)); }

    // Each stored balance is the postings of the account and every account below it, in
    // its nature; the cache holds the same; every posting names an account of the chart;
    // the general ledger's columns add up to all the postings.
    void expectBooksWhole()
    {
        QHash<QString, qint64> own;  // debit − credit of each account's own postings
        qint64 debits = 0;
        for (const Json& row : db().query(QStringLiteral("SELECT accountId, debit, credit FROM journal_entry_lines"))) {
            // Rows are turned into cents before they are added, so thousands of fractions cannot
            // drift in a double sum.
            const qint64 net = wholeCents(Read::strictReal(row, "debit")) - wholeCents(Read::strictReal(row, "credit"));
            own[Read::lenientText(row, "accountId")] += net;
            // Just the debit side is summed. The same figure later serves as the expected credit
            // total, so a journal that does not balance shows up there.
            debits += wholeCents(Read::strictReal(row, "debit"));
        }
        // A voucher has no lines of its own here: its price counts as a credit to fromAccount and
        // a debit to toAccount. It is added to the total once, as that one sum stands for both
        // sides.
        for (const Json& row : db().query(QStringLiteral("SELECT fromAccount, toAccount, price FROM bonds"))) {
            const qint64 price = wholeCents(Read::strictReal(row, "price"));
            own[Read::lenientText(row, "fromAccount")] -= price;
            own[Read::lenientText(row, "toAccount")] += price;
            debits += price;
        }
        std::vector<Account> chart;
        for (const Json& row : db().query(QStringLiteral("SELECT * FROM accounts"))) chart.push_back(Account::fromMap(row));
        // Holds pointers into chart, so the vector must not grow or be reordered after this point.
        QHash<QString, const Account*> byNo;
        for (const Account& a : chart) byNo.insert(a.accountNo, &a);
        QHash<QString, qint64> rolled;  // by number, up the chart
        for (const Account& a : chart) {
            const qint64 net = own.value(*a.id);
            // Adds the account's own net to itself and to each level above it: 5.00 posted to 518
            // under 51 also reaches 51 and 5. The walk ends at an account without a parent or at a
            // parent number that is not found; it relies on the chart having no loop.
            for (const Account* level = &a; level; level = level->parentNo ? byNo.value(*level->parentNo) : nullptr)
                rolled[level->accountNo] += net;
        }
        // The roll-up above starts from chart accounts, so a posting to an unknown id would drop
        // out of it unnoticed. This looks at the ids from the postings' side instead.
        for (auto it = own.cbegin(); it != own.cend(); ++it)
            EXPECT_TRUE(std::any_of(chart.begin(), chart.end(), [&](const Account& a) { return *a.id == it.key(); }))
                << "a posting names " << ss(it.key());
        for (const Account& a : chart) {
            // Net is debit minus credit, and a creditor account stores the opposite sign. The
            // opening voucher gives the till +500000 and capital 3101 -500000; both are expected
            // to store 500000, the first as debtor, the second as creditor.
            const qint64 want = a.type == QLatin1String("debtor") ? rolled.value(a.accountNo) : -rolled.value(a.accountNo);
            EXPECT_EQ(wholeCents(a.balance), want) << "stored " << ss(a.accountNo);
            EXPECT_EQ(wholeCents(cachedBalanceOf(a.accountNo.toLatin1().constData())), want) << "cached " << ss(a.accountNo);
        }
        // The book is read over a range from the year 2000 to tomorrow, wide enough for documents
        // dated now even if midnight passes during the test.
        const GeneralLedgerBook book(db(), *service().ledgerReader);
        qint64 listedDebit = 0, listedCredit = 0;
        for (const GeneralLedgerAccount& g :
             book.accounts(service().ledger().accounts(), LedgerRange::days(QDate(2000, 1, 1), QDate::currentDate().addDays(1)))) {
            listedDebit += g.debitCents;
            listedCredit += g.creditCents;
        }
        // Both columns are held against the same total: a posting the ledger omits lowers one or
        // both, and one it lists twice raises them.
        EXPECT_EQ(listedDebit, debits);
        EXPECT_EQ(listedCredit, debits);
    }

    // Carries the roles for selling, buying, vouchers and customers together, so that refusals in
    // these tests come from the books' rules and not from a missing role.
    const User keeper{.id = QStringLiteral("u1"), .name = QStringLiteral("Amal"),
                      .roles = {QStringLiteral("sell"), QStringLiteral("sellEdit"), QStringLiteral("sales"),
                                QStringLiteral("buy"), QStringLiteral("purchases"), QStringLiteral("bonds"),
                                QStringLiteral("customers")}};
    // Built in SetUp, because it needs the account helper, journal helper and counters of the
    // running fixture.
    std::unique_ptr<ChartWriter> writer;
};

TEST_F(BooksKeptWholeTest, AVoucherMovesMoneyOnlyBetweenTwoAccountsOfTheChartThatTakePostings)
{
    const QString cash = standardAccountId(QStringLiteral("12101"));
    // A missing account is reported by the id as it was given, even an empty one, while a heading
    // or a repeated account is reported by its stored name. The trailing space shows that ids are
    // matched exactly and not trimmed.
    const struct {
        const char* name;
        QString from, to;
        Refusal refusal;
    } cases[] = {
        {"an account not in the chart", cash, QStringLiteral("A-nowhere"), {RefusalCode::AccountMissing, {"A-nowhere"}}},
        {"no account", cash, QString(), {RefusalCode::AccountMissing, {QString()}}},
        {"a trailing space", cash, QStringLiteral("acc-541 "), {RefusalCode::AccountMissing, {"acc-541 "}}},
        {"no account to take from", QStringLiteral("acc-x"), cash, {RefusalCode::AccountMissing, {"acc-x"}}},
        {"the till to itself", cash, cash, {RefusalCode::AccountTwiceInEntry, {stored("12101").name}}},
        {"a heading", cash, standardAccountId(QStringLiteral("12")), {RefusalCode::AccountIsHeading, {stored("12").name}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = snapshot();
        const Outcome<Bond> refused = service().bondHelper->createBond(keeper, voucher(c.from, c.to, 10));
        EXPECT_EQ(refused.refusals(), Refusals{c.refusal});
        EXPECT_EQ(snapshot(), before);
    }
    // Checks the wording in English and Arabic as well as the code. The Arabic text wraps the name
    // in U+2068 and U+2069, the Unicode isolate marks, so that a name in another script does not
    // disturb the right-to-left order around it.
    expectRefusals(service().bondHelper->createBond(keeper, voucher("12101", "12", 10)).refusals(),
                   {{{RefusalCode::AccountIsHeading, {stored("12").name}},
                     QStringLiteral("The account ") + stored("12").name +
                         QStringLiteral(" is a heading: it holds sub-accounts and takes no postings of its own."),
                     QStringLiteral("الحساب ") + QChar(0x2068) + stored("12").name + QChar(0x2069) +
                         QStringLiteral(" حساب رئيسي: تندرج تحته حسابات فرعية ولا تُقيد عليه قيود.")}});
    // A valid voucher goes through after all the refusals: 500000 less 1000 leaves 499000, which
    // also shows that none of the refused ones took money from the till.
    ASSERT_TRUE(service().bondHelper->createBond(keeper, voucher("12101", "541", 10)));
    EXPECT_EQ(cents("12101"), 499000);
    expectBooksWhole();
}

TEST_F(BooksKeptWholeTest, AJournalLineNamesAStoredAccountThatTakesPostingsExactly)
{
    const QString cash = standardAccountId(QStringLiteral("12101"));
    const struct {
        const char* name;
        QString account;
        Refusal refusal;
    } cases[] = {
        {"an account not in the chart", QStringLiteral("no-such-account"), {RefusalCode::AccountMissing, {"no-such-account"}}},
        {"a trailing space", QStringLiteral("acc-541 "), {RefusalCode::AccountMissing, {"acc-541 "}}},
        {"no account", QString(), {RefusalCode::AccountMissing, {QString()}}},
        {"a heading", standardAccountId(QStringLiteral("54")), {RefusalCode::AccountIsHeading, {stored("54").name}}},
    };
    // A valid entry is stored first because the loop needs something to update: the same bad lines
    // are tried both as a new entry and as a change to this one.
    const Outcome<JournalEntry> kept = service().journalEntryHelper->createJournalEntry(
        keeper, entry({line(standardAccountId(QStringLiteral("541")), 25, 0), line(cash, 0, 25)}));
    ASSERT_TRUE(kept);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = snapshot();
        const std::vector<JournalEntryLine> lines{line(c.account, 25, 0), line(cash, 0, 25)};
        EXPECT_EQ(service().journalEntryHelper->createJournalEntry(keeper, entry(lines)).refusals(), Refusals{c.refusal});
        // Starting from the stored entry keeps its id and other fields, so the lines are all that
        // differs and the refusal can be traced to them.
        JournalEntry changed = *kept;
        changed.lines = lines;
        EXPECT_EQ(service().journalEntryHelper->updateJournalEntry(keeper, changed).refusals(), Refusals{c.refusal});
        EXPECT_EQ(snapshot(), before);
    }
    // "acc-541 " beside "acc-541" is no second line of one account, but no account at all.
    EXPECT_EQ(service()
                  .journalEntryHelper
                  ->createJournalEntry(keeper, entry({line(standardAccountId(QStringLiteral("541")), 25, 0),
                                                      line(QStringLiteral("acc-541 "), 0, 5), line(cash, 0, 20)}))
                  .refusals(),
              (Refusals{{RefusalCode::AccountMissing, {"acc-541 "}}}));
    expectBooksWhole();
}

TEST_F(BooksKeptWholeTest, ACloudVoucherWithoutTwoAccountsOfTheChartIsLeftOut)
{
    // Unlike a draft from a form, the document arrives with its own id and serial number. The id
    // is what the test later looks the voucher up by.
    const auto document = [&](const char* id, const QString& to) {
        Bond b = voucher(standardAccountId(QStringLiteral("12101")), to, 10);
        b.id = QLatin1String(id);
        b.serialNo = QStringLiteral("000000077");
        return asDocument(b.toMap());
    };
    const QString before = snapshot();
    // No result is read from the cloud path, so leaving a voucher out can be seen just by the
    // snapshot staying as it was.
    service().bondHelper->applyServerUpsert(document("b-nowhere", QStringLiteral("A-nowhere")));
    service().bondHelper->applyServerUpsert(document("b-self", standardAccountId(QStringLiteral("12101"))));
    EXPECT_EQ(snapshot(), before);
    service().bondHelper->applyServerUpsert(document("b-fine", standardAccountId(QStringLiteral("541"))));
    EXPECT_TRUE(service().bondHelper->findBond(QStringLiteral("b-fine")));
    // One voucher of 10.00 has been applied: 500000 - 1000.
    EXPECT_EQ(cents("12101"), 499000);
    expectBooksWhole();
}

// The cloud's journal and voucher doors keep the forms' rules: an entry of 3.00 naming
// no account, an account with a trailing space, a heading, or one account on both lines,
// and a voucher to a heading or of a price that is not a positive whole-cent amount, are
// left out, each with a line in the sync log; the trial balance still balances.
TEST_F(BooksKeptWholeTest, CloudEntriesAndVouchersThatBreakTheFormsRulesAreLeftOutAndLogged)
{
    // The directory is in place before the log service starts and lives until the end of the test,
    // because the log file is read back further down.
    ScopedAppSupportDir dir;
    SyncLogService::instance().initialize();
    const QString cash = standardAccountId(QStringLiteral("12101"));
    const QString petty = standardAccountId(QStringLiteral("518"));
    // Builds a balanced entry of 3.00 with the debit line first and the credit line second. The
    // sale further down depends on that order when it changes lines[0].
    const auto entryDocument = [&](const char* id, const QString& debited, const QString& credited) {
        Json lines = Json::array();
        for (const auto& [account, debit] : {std::pair{debited, true}, std::pair{credited, false}}) {
            Json line = Json::object();
            line["accountId"] = ss(account);
            line["accountName"] = ss(account);
            line["debit"] = debit ? 3.0 : 0.0;
            line["credit"] = debit ? 0.0 : 3.0;
            lines.push_back(line);
        }
        Json doc = Json::object();
        doc["_id"] = id;
        doc["serialNo"] = "000000077";
        doc["type"] = "manual";
        doc["createdAt"] = ss(DateTime::now().toIso());
        doc["lines"] = lines;
        return doc;
    };
    // The money leaves the till in all of these vouchers; the receiving account and the price are
    // what vary. Nothing is checked here, so negative and zero prices reach the helper as they
    // are.
    const auto voucherDocument = [&](const char* id, const QString& to, double price) {
        Bond b = voucher(cash, to, price);
        b.id = QLatin1String(id);
        b.serialNo = QStringLiteral("000000078");
        return asDocument(b.toMap());
    };
    const QString before = snapshot();
    // These ids must match the documents sent below, since the log is searched for them.
    const char* leftOut[] = {"j-nowhere", "j-space", "j-heading", "j-twice", "b-heading", "b-negative", "b-zero"};
    service().journalEntryHelper->applyServerUpsert(entryDocument("j-nowhere", QStringLiteral("A-nowhere"), cash));
    service().journalEntryHelper->applyServerUpsert(entryDocument("j-space", petty + QLatin1Char(' '), cash));
    service().journalEntryHelper->applyServerUpsert(entryDocument("j-heading", standardAccountId(QStringLiteral("12")), cash));
    service().journalEntryHelper->applyServerUpsert(entryDocument("j-twice", petty, petty));
    service().bondHelper->applyServerUpsert(voucherDocument("b-heading", standardAccountId(QStringLiteral("12")), 3));
    service().bondHelper->applyServerUpsert(voucherDocument("b-negative", petty, -1000));
    service().bondHelper->applyServerUpsert(voucherDocument("b-zero", petty, 0));
    // One comparison covers all seven documents and cannot tell which of them got in. The log
    // check that follows goes id by id and prints the one that is absent.
    EXPECT_EQ(snapshot(), before);
    const QString log = readFile(*SyncLogService::instance().logFile());
    for (const char* id : leftOut) EXPECT_TRUE(log.contains(QLatin1String(id))) << id << "\n" << log.toStdString();

    // What keeps the rules is stored and posted as before; another till's sale names the
    // VAT account once for its items and once for its fee, as a sale's entry does.
    service().journalEntryHelper->applyServerUpsert(entryDocument("j-fine", petty, cash));
    service().bondHelper->applyServerUpsert(voucherDocument("b-fine", petty, 2));
    // Starts from the 3.00 entry and raises the cash debit to 3.45, to match credits of 3.00 for
    // the sale and 0.30 + 0.15 for VAT. Changing one of these amounts means changing the debit
    // too, or the entry no longer balances.
    Json sale = entryDocument("j-sale", cash, standardAccountId(QStringLiteral("421")));
    sale["sourceType"] = "Sell";
    sale["lines"][0]["debit"] = 3.45;
    for (const double vat : {0.30, 0.15}) {
        Json line = Json::object();
        line["accountId"] = ss(standardAccountId(QStringLiteral("216")));
        line["debit"] = 0.0;
        line["credit"] = vat;
        sale["lines"].push_back(line);
    }
    service().journalEntryHelper->applyServerUpsert(sale);
    EXPECT_TRUE(service().journalEntryHelper->findJournalEntryWithLines(QStringLiteral("j-fine")));
    EXPECT_TRUE(service().bondHelper->findBond(QStringLiteral("b-fine")));
    EXPECT_TRUE(service().journalEntryHelper->findJournalEntryWithLines(QStringLiteral("j-sale")));
    // The two VAT lines give 30 + 15 = 45.
    EXPECT_EQ(cents("216"), 45);
    // 500000 - 300 for j-fine - 200 for b-fine + 345 from the sale = 499845.
    EXPECT_EQ(cents("12101"), 499845);
    // Petty expenses receive 300 from the entry and 200 from the voucher.
    EXPECT_EQ(cents("518"), 500);
    expectBooksWhole();
}

// A leaf holding postings made a heading by the cloud stays a leaf; an account that
// arrives with a balance in its document starts from this till's own postings, and its
// later postings and moves carry only those.
TEST_F(BooksKeptWholeTest, TheCloudNeitherMakesALeafWithPostingsAHeadingNorGivesAnAccountABalance)
{
    ScopedAppSupportDir dir;
    SyncLogService::instance().initialize();
    // Gives 518 a posting of its own, which is what must keep it from becoming a heading.
    ASSERT_TRUE(service().bondHelper->createBond(keeper, voucher("12101", "518", 5)));
    {
        const QString before = snapshot();
        Account heading = stored("518");
        heading.isPrimary = true;
        Json document = heading.toServerCreate();
        // Dated a minute ahead, so that the document being left out cannot be put down to its
        // being older than the stored account.
        document["lastModified"] = DateTime::now().addMs(60000).toIso().toStdString();
        service().accountHelper->applyServerUpsert(document);
        EXPECT_EQ(snapshot(), before);
        EXPECT_FALSE(stored("518").isPrimary);
        // Posting once more proves that 518 still takes postings after the cloud's attempt, beyond
        // the flag reading false.
        EXPECT_TRUE(service().bondHelper->createBond(keeper, voucher("12101", "518", 1)));
        EXPECT_TRUE(readFile(*SyncLogService::instance().logFile()).contains(*stored("518").id));
    }

    Account customer = sampleAccount(QStringLiteral("acc-12599"), QStringLiteral("12599"), QStringLiteral("debtor"),
                                     QStringLiteral("125"), 200);
    customer.name = QStringLiteral("Customer 12599");
    Json document = customer.toServerCreate();
    // Set by hand, so the document certainly claims a balance of 200.00 for the test to see
    // ignored.
    document["balance"] = 200.0;
    service().accountHelper->applyServerUpsert(document);
    service().ledger().reloadAccounts();
    EXPECT_EQ(cents("12599"), 0);
    // The first real posting: 100.00 gives 10000, where a balance taken over from the document
    // would have made it 30000.
    ASSERT_TRUE(service().bondHelper->createBond(keeper, voucher("421", "12599", 100)));
    EXPECT_EQ(cents("12599"), 10000);
    // Read after the voucher, so both figures already include the customer's 10000.
    const qint64 customers = cents("125"), assets = cents("12");
    // Moves the customer from 125 straight under 12, again claiming 200.00. Group 125 must lose
    // the 10000 really posted, not 20000, and 12 stays as it was because it stood above the
    // account before and after the move.
    Json moved = stored("12599").toServerCreate();
    moved["parentNo"] = "12";
    moved["balance"] = 200.0;
    moved["lastModified"] = DateTime::now().addMs(60000).toIso().toStdString();
    service().accountHelper->applyServerUpsert(moved);
    // Fatal, because the balances below mean nothing if the cloud's move was not applied.
    ASSERT_EQ(stored("12599").parentNo, QStringLiteral("12"));
    EXPECT_EQ(cents("12599"), 10000);
    EXPECT_EQ(cents("125"), customers - 10000);
    EXPECT_EQ(cents("12"), assets);
    expectBooksWhole();
}

// Petty expenses 5.00 and salaries 7.00 under general expenses 51, moved to 54 and back
// by each door; a till with postings never becomes their group.
TEST_F(BooksKeptWholeTest, AnAccountMovesWithItsBalanceOnEveryDoor)
{
    // These two vouchers put 500 on 518 and 700 on 511, so 51 and 5 both start the moves at 1200.
    ASSERT_TRUE(service().bondHelper->createBond(keeper, voucher("12101", "518", 5)));
    ASSERT_TRUE(service().bondHelper->createBond(keeper, voucher("12101", "511", 7)));
    {
        // The till holds postings, so it is refused as a parent by both local helpers, and the
        // cloud's version of the same move leaves the snapshot untouched.
        const QString before = snapshot();
        EXPECT_EQ(service().accountHelper->updateAccount(keeper, moved("518", "12101")).refusals(),
                  (Refusals{{RefusalCode::AccountHasPostings, {stored("12101").name}}}));
        EXPECT_EQ(writer->updateAccount(keeper, moved("518", "12101")).refusals(),
                  (Refusals{{RefusalCode::AccountHasPostings, {stored("12101").name}}}));
        Json document = moved("518", "12101").toServerCreate();
        document["lastModified"] = DateTime::now().addMs(60000).toIso().toStdString();
        service().accountHelper->applyServerUpsert(document);
        EXPECT_EQ(snapshot(), before);
    }
    // The three ways in which this test changes an account's parent: the account helper, the chart
    // writer and a document from the cloud.
    enum class Door { DataLayer, ChartWriter, Cloud };
    // The rows build on one another and must keep their order. Moving 518 out leaves 700 in 51 and
    // 500 in 54; moving it back gives 1200 and 0; moving 511 out then gives 500 and 700.
    const struct {
        Door door;
        const char* accountNo;
        const char* to;
        qint64 cents51, cents54;
    } moves[] = {
        {Door::DataLayer, "518", "54", 700, 500},
        {Door::ChartWriter, "518", "51", 1200, 0},
        {Door::Cloud, "511", "54", 500, 700},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(static_cast<int>(m.door));
        const Account account = moved(m.accountNo, m.to);
        if (m.door == Door::DataLayer) {
            ASSERT_TRUE(service().accountHelper->updateAccount(keeper, account));
        } else if (m.door == Door::ChartWriter) {
            ASSERT_TRUE(writer->updateAccount(keeper, account));
        } else {
            Json document = account.toServerCreate();
            document["lastModified"] = DateTime::now().addMs(60000).toIso().toStdString();
            service().accountHelper->applyServerUpsert(document);
            // The cloud path gives no outcome to assert on, so the stored parent shows whether the
            // move took place.
            ASSERT_EQ(stored(m.accountNo).parentNo, QLatin1String(m.to));
        }
        EXPECT_EQ(cents("51"), m.cents51);
        EXPECT_EQ(cents("54"), m.cents54);
        // Account 5 stands above both groups, so a move between them must not change it; a sum
        // added to one group but not taken from the other would show here.
        EXPECT_EQ(cents("5"), 1200);
        expectBooksWhole();
    }
}

TEST_F(BooksKeptWholeTest, TheChartNeverLoopsNorLeavesChildrenBehind)
{
    ASSERT_TRUE(service().bondHelper->createBond(keeper, voucher("12101", "518", 5)));
    // Cash 121 renumbered 129: the till and e-payment follow it, and the assets keep them.
    Account cashGroup = stored("121");
    cashGroup.accountNo = QStringLiteral("129");
    ASSERT_TRUE(service().accountHelper->updateAccount(keeper, cashGroup));
    EXPECT_EQ(stored("12101").parentNo, QStringLiteral("129"));
    EXPECT_EQ(stored("12102").parentNo, QStringLiteral("129"));
    // 5.00 went from the till to an expense, so the assets stand at 500000 - 500 = 499500. A lost
    // link between 129 and its children would break the roll-up to 12 and 1.
    EXPECT_EQ(cents("1"), 499500);
    EXPECT_EQ(cents("12"), 499500);
    expectBooksWhole();

    const auto under = [&](const char* accountNo, const char* parentNo) { return moved(accountNo, parentNo); };
    Account newOne = sampleAccount(QStringLiteral("acc-5190"), QStringLiteral("5190"), QStringLiteral("debtor"),
                                   QStringLiteral("99999"));
    // The same new account naming its own number as parent. That number is not in the chart yet
    // either, but the expected refusal is AccountUnderItself, not AccountMissing.
    Account ownParent = newOne;
    ownParent.parentNo = QStringLiteral("5190");
    // Writes are kept as functions so that they run inside the loop, after the snapshot is taken.
    // The rows use the chart as renumbered above: 129 is the child of 12, and 12101 sits below it.
    const struct {
        const char* name;
        std::function<Outcome<Account>()> write;
        Refusal refusal;
    } cases[] = {
        {"its own parent", [&] { return service().accountHelper->updateAccount(keeper, under("518", "518")); },
         {RefusalCode::AccountUnderItself, {stored("518").name}}},
        {"under its own child", [&] { return service().accountHelper->updateAccount(keeper, under("12", "129")); },
         {RefusalCode::AccountUnderItself, {stored("12").name}}},
        {"under a grandchild", [&] { return writer->updateAccount(keeper, under("1", "12101")); },
         {RefusalCode::AccountUnderItself, {stored("1").name}}},
        {"a parent not in the chart", [&] { return service().accountHelper->updateAccount(keeper, under("518", "99999")); },
         {RefusalCode::AccountMissing, {"99999"}}},
        {"a new account under no account", [&] { return service().accountHelper->createAccount(keeper, newOne); },
         {RefusalCode::AccountMissing, {"99999"}}},
        {"a new account under itself", [&] { return service().accountHelper->createAccount(keeper, ownParent); },
         {RefusalCode::AccountUnderItself, {newOne.name}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = snapshot();
        EXPECT_EQ(c.write().refusals(), Refusals{c.refusal});
        EXPECT_EQ(snapshot(), before);
    }
    // From the cloud too: a loop is left out.
    const QString before = snapshot();
    // Account 12 under 12101 closes a loop through 129, two levels down. Had it been stored, any
    // walk up the parents from there would never end.
    Json document = under("12", "12101").toServerCreate();
    document["lastModified"] = DateTime::now().addMs(60000).toIso().toStdString();
    service().accountHelper->applyServerUpsert(document);
    EXPECT_EQ(snapshot(), before);
    // The wording is checked on a refusal built by hand, so this part does not depend on the
    // writes above.
    expectRefusals({{RefusalCode::AccountUnderItself, {QStringLiteral("Cash")}}},
                   {{{RefusalCode::AccountUnderItself, {QStringLiteral("Cash")}},
                     QStringLiteral("The account Cash cannot be placed under itself or under one of its sub-accounts."),
                     QStringLiteral("لا يمكن وضع الحساب ") + isolatedValue("Cash") +
                         QStringLiteral(" تحت نفسه أو تحت أحد حساباته الفرعية.")}});
}

// Other debtors 126, a group not flagged as a heading: its first child's opening of
// 10.00 is the child's, not the group's, so a second child may join.
TEST_F(BooksKeptWholeTest, AGroupIsJudgedByItsOwnPostingsNotItsChildren)
{
    Account group = sampleAccount(QStringLiteral("acc-126"), QStringLiteral("126"), QStringLiteral("debtor"),
                                  QStringLiteral("12"));
    group.name = QStringLiteral("Other debtors");
    ASSERT_TRUE(service().accountHelper->createAccount(keeper, group));
    // Brings the new group into the ledger's accounts before the writer adds children under it and
    // stored("126") looks it up.
    service().ledger().reloadAccounts();
    // The second pass is the one that matters: by then 126 already shows the 10.00 of its first
    // child, and a check on its balance instead of its own postings would refuse 12602.
    for (const auto& [no, opening] : {std::pair{"12601", 10.0}, std::pair{"12602", 0.0}}) {
        Account child = sampleAccount(QString(), QLatin1String(no), QStringLiteral("debtor"), QStringLiteral("126"), opening);
        child.name = QStringLiteral("Debtor ") + QLatin1String(no);
        // Capital 3101 goes in with the child as the account for its opening. The 10.00 must end
        // up as a posting, since expectBooksWhole compares balances with postings alone.
        const Outcome<Account> added = writer->addAccount(keeper, child, standardAccountId(QStringLiteral("3101")));
        ASSERT_TRUE(added) << no;
    }
    Account details;
    details.name = QStringLiteral("Debtor three");
    // A third child joins through the account helper, with just a name filled in, so the rule is
    // checked on that path as well.
    EXPECT_TRUE(service().accountHelper->createChildAccount(keeper, stored("126"), details));
    // The group carries 10.00 + 0 + 0 from its children and nothing of its own.
    EXPECT_EQ(cents("126"), 1000);
    // A leaf holding its own postings still refuses children.
    EXPECT_EQ(service().accountHelper->refusedAsGroup(QStringLiteral("12601")),
              (Refusal{RefusalCode::AccountHasPostings, {QStringLiteral("Debtor 12601")}}));
    expectBooksWhole();
}

// An older file posted 4.64 to customers 125, a heading: the ledger lists it.
TEST_F(BooksKeptWholeTest, TheGeneralLedgerListsAHeadingThatHoldsPostings)
{
    Bond old = voucher("421", "125", 4.64);
    old.serialNo = QStringLiteral("000000009");
    // Inserted straight into the table, because createBond refuses a voucher to a heading. That
    // also skips the balance updates, so the next two lines make them by hand; without either of
    // them expectBooksWhole would find a stored balance that differs from the postings.
    db().insert(QStringLiteral("bonds"), old.toMap());
    LedgerRawWrites{service().ledger()}.balanceFrom(old.fromAccount, 4.64);
    LedgerRawWrites{service().ledger()}.balanceTo(old.toAccount, 4.64);
    const GeneralLedgerBook book(db(), *service().ledgerReader);
    const auto listed = book.accounts(service().ledger().accounts(),
                                      LedgerRange::days(QDate(2000, 1, 1), QDate::currentDate().addDays(1)));
    EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [](const GeneralLedgerAccount& g) {
        return g.accountNo == QLatin1String("125") && g.debitCents == 464;
    }));
    // Account 12 has a balance too, rolled up from below, but no posting of its own, so it must
    // stay off the list. Having postings is what brings a heading in.
    EXPECT_FALSE(std::any_of(listed.begin(), listed.end(),
                             [](const GeneralLedgerAccount& g) { return g.accountNo == QLatin1String("12"); }));
    expectBooksWhole();
}

// A month of a shop: cash and credit sales to a walk-in and a named customer, debit and
// credit notes on both, returns, a purchase and its return, petty expenses, and petty
// expenses moved to 54 mid-month. Every balance and the general ledger stay the postings.
TEST_F(BooksKeptWholeTest, AMonthOfDocumentsKeepsEveryBalanceAndTheLedgerOnThePostings)
{
    addTea();
    addSupplier();
    // Stock far beyond what thirty days of sales use, so no sale can fail for lack of goods.
    db().execute(QStringLiteral("UPDATE items SET qty = 100000 WHERE id = 'tea'"));
    Account details;
    details.name = QStringLiteral("Nile Traders");
    details.creditLimit = 1000000;
    const Outcome<Account> customer = service().accountHelper->createChildAccount(keeper, stored("125"), details);
    ASSERT_TRUE(customer);
    service().ledger().reloadAccounts();
    SalesHelper& sales = *service().salesHelper;
    // Splits a price that includes 15 % tax into net price and tax per unit: 1.15 becomes 1.00 and
    // 0.15. The results are left unrounded, so most days bring fractions of a cent into the
    // documents.
    const auto tea = [](double inclusive, double qty) {
        return SellItem{.item = QStringLiteral("tea"), .name = QStringLiteral("Tea"), .unit = QStringLiteral("tea-piece"),
                        .unitName = QStringLiteral("Piece"), .qty = qty, .price = inclusive * 100 / 115,
                        .tax = inclusive - inclusive / 1.15};
    };
    for (int day = 1; day <= 30; ++day) {
        SCOPED_TRACE(day);
        // Odd days sell for cash to account 125 itself, even days on credit to the named customer
        // below it, which gives fifteen sales of each kind.
        const bool named = day % 2 == 0;
        // Both prices change daily to spread the rounding cases: on day 1 they are 1.50 and 5.06,
        // on day 30 they are 34.27 and 7.09.
        const double a = 0.37 + 1.13 * day, b = 4.99 + 0.07 * day;
        Sell sale{.customer = named ? *customer->id : standardAccountId(QStringLiteral("125")),
                  .user = QStringLiteral("u1"), .userName = QStringLiteral("Amal"),
                  .type = named ? QStringLiteral("Delayed") : QStringLiteral("Cash"),
                  .items = {tea(a, 1 + day % 4), tea(b, 3)}};
        // Total and discount come from the shared money function instead of being worked out here,
        // so the sale carries the figures that belong to its own lines.
        const SaleMoney money = saleMoney(sale.items, sale.fees);
        sale.total = money.total();
        sale.discount = money.discount();
        if (!named) sale.cash = sale.total;
        const Outcome<Sell> sold = sales.createSale(keeper, sale);
        ASSERT_TRUE(sold);
        // A price correction on the second item: a seventh of its net price, with 15 % tax on top.
        // On day 1 that is 4.40 / 7, about 0.6286, again not a whole cent. Copying the sold item
        // keeps the line tied to the sale it corrects.
        SellItem dearer = sold->items[1];
        dearer.price = b / 1.15 / 7;
        dearer.tax = dearer.price * 0.15;
        dearer.discount = 0;
        ASSERT_TRUE(sales.createDebitNote(keeper, *sold->id, {dearer.copyWith(2.0)}, QStringLiteral("price")));
        // Every third day also gets a credit note for one unit, after the debit note for two, so
        // the corrections never cancel out in full.
        if (day % 3 == 0) {
            ASSERT_TRUE(sales.createCreditNote(keeper, *sold->id, {dearer.copyWith(1.0)}, QStringLiteral("price")));
        }
        // Returns one of the three units sold of the corrected item, so the return meets a line
        // that already has notes against it.
        ASSERT_TRUE(sales.processReturn(keeper, *sold->id, {sold->items[1].copyWith(1)}, QStringLiteral("part"),
                                        ReturnKind::Lines));
        // Rounded to whole cents because a voucher's price has to be one: 0.57 on day 1, 15.07 on
        // day 30.
        ASSERT_TRUE(service().bondHelper->createBond(keeper, voucher("12101", "518", roundMoney(0.5 * day + 0.07))));
        // One purchase of 13 at 3.33 including tax, then 4 of them sent back, so stock bought and
        // returned runs in between the sales.
        if (day == 10) {
            BuyCart cart;
            cart.supplier = *service().ledger().accountById(QStringLiteral("sup-1"));
            const BuyItem::PriceSplit split = BuyItem::splitTaxInclusive(3.33, 15);
            cart.items.push_back(BuyItem{.item = QStringLiteral("tea"), .name = QStringLiteral("Tea"),
                                         .unit = QStringLiteral("tea-piece"), .unitName = QStringLiteral("Piece"),
                                         .qty = 13, .price = split.price, .tax = split.tax});
            const Outcome<Buy> bought = service().purchaseHelper->createPurchase(
                keeper, cart.toPurchase(PaymentKind::all()[1], QStringLiteral("u1"), QStringLiteral("Amal")));
            ASSERT_TRUE(bought);
            BuyItem back = bought->items[0];
            back.qty = 4;
            ASSERT_TRUE(service().purchaseHelper->processReturn(keeper, *bought->id, {back}, QStringLiteral("damaged"),
                                                                ReturnKind::Lines));
        }
        // Comes after the day's voucher, so fifteen petty expenses move with the account and the
        // next fifteen are posted while it is under 54. Both parts must end up in 54, and none in
        // 51.
        if (day == 15) {
            ASSERT_TRUE(service().accountHelper->updateAccount(keeper, moved("518", "54")));
        }
    }
    // Checked once, after all thirty days, so small rounding differences have had time to add up
    // to a visible cent.
    expectBooksWhole();
}

}  // namespace
}  // namespace korval::test
