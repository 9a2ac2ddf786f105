// Taking payment for a tab on the fixture shop: every kind stored once with its journal
// (2 tea at 11.50 and a coffee at 23.00: 46.00, of which 6.00 tax), the refusals that keep
// the tab, a table's order gone in the sale's own commit, "Print Only" storing nothing,
// a printing failure after the commit, and the receipt of each kind read back.
#include "sell_shop_fixture.h"
#include "test_fixtures/shop_owner.h"

#include "../../korval_shared/documents/printed_amounts.h"
#include "korval_pos/l10n/printing_text.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/refusal_texts.h"
#include "korval_pos/providers/checkout.h"
#include "korval_pos/services/helpers/sales/fee_definition_helper.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/listeners/database_listener.h"
#include "korval_pos/services/printing/print_service.h"
#include "korval_pos/services/stores.h"
#include "korval_shared/documents/document_totals.h"
#include "test_fixtures/standard_chart.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <mutex>
#include <stdexcept>

namespace korval::test {
namespace {

using namespace printed;

// Stands in for the printing program (it runs on the print queue's thread): keeps what
// each file held when it was handed over.
class RecordingProgram final : public PrinterProgram {
public:
    // The bytes are kept rather than the path, so a test can examine the receipt whatever becomes
    // of the file afterwards.
    struct Job {
        QString address;
        QByteArray pdf;
    };
    // Called on the print queue's thread while the test thread polls jobs(). A run that throws
    // leaves no job behind, while a run whose result is a failure is still recorded.
    PrintRun print(const QString& path, const QString& address) override
    {
        // The wait comes before the lock is taken. Were it the other way round, jobs() would block
        // on the mutex for as long as the printer is held. A default-made shared_future is not
        // valid and must not be waited on, hence the check.
        if (held.valid()) held.wait();
        std::lock_guard lock(m_mutex);
        if (throws) throw std::runtime_error("the printing program vanished");
        QFile file(path);
        // A file that can't be opened is recorded with empty bytes, so the number of jobs still
        // matches the number of runs and the fault shows up when the PDF is read.
        m_jobs.push_back({address, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray()});
        return result;
    }
    // Returns a copy made under the lock, so the caller can go on reading it while the print
    // thread adds more jobs.
    std::vector<Job> jobs() const
    {
        std::lock_guard lock(m_mutex);
        return m_jobs;
    }
    PrintRun result;
    bool throws = false;
    // When set, each job waits for it: a printer still busy.
    std::shared_future<void> held;

private:
    // Mutable because jobs() is const and still has to lock.
    mutable std::mutex m_mutex;
    std::vector<Job> m_jobs;
};

// The receipt's failure as the cashier read it.
QString errorOf(const CheckoutPrint& print)
{
    // Gives an empty string when there was no failure, so assertions can stream it whether or not
    // the print succeeded.
    return print.failure ? printFailureCard(*print.failure).message : QString();
}

// Runs a real Checkout and a real PrintService over the shop fixture; only the printing program is
// replaced. What the two report is gathered in prints and alerts, which the tests read after
// waitForPrints().
class CheckoutTest : public SellShopFixture {
protected:
    // The order matters: the services must exist before their printer cache is filled, and
    // Checkout is handed the print service, so that one is built first.
    void SetUp() override
    {
        SellShopFixture::SetUp();
        startServices();
        // A single primary printer, so receipts have one place to go. Tests look for its address
        // in the recorded job and for its name in the failure message.
        service().printersCache = {
            PosPrinter{.id = QStringLiteral("p1"), .name = QStringLiteral("Till"), .address = QStringLiteral("till-1"),
                       .type = QStringLiteral("80mm"), .isPrimary = true}};
        printing = std::make_unique<PrintService>(program);
        // Alerts are kept as the finished card text, so they can be compared directly with
        // errorOf() of the same print.
        QObject::connect(printing.get(), &PrintService::failed,
                         [this](const PrintFailure& f) { alerts.push_back(printFailureCard(f).message); });
        checkout = std::make_unique<Checkout>(app(), tabs(), storesOf(service()), *printing);
        QObject::connect(checkout.get(), &Checkout::printFinished, [this](const CheckoutPrint& p) { prints.push_back(p); });
    }
    // Taken down in the reverse order of SetUp: Checkout refers to the print service, and both go
    // before the fixture they were built on. Resetting an empty pointer does nothing, so a test
    // may have dropped the checkout already.
    void TearDown() override
    {
        checkout.reset();
        printing.reset();
        SellShopFixture::TearDown();
    }

    SalesHelper& sales() { return *service().salesHelper; }
    // A new active tab: 2 tea at 11.50 and a coffee at 23.00.
    QString openTab(std::optional<Account> customer = std::nullopt)
    {
        // Creating the tab also makes it the active one, which is why the calls below need no id.
        // The tabs of earlier calls stay open, so a test that opens two is left with the second
        // one active.
        tabs().createTab();
        tabs().updateActiveTabItems({line(QStringLiteral("tea-piece"), 2), line(QStringLiteral("coffee-cup"), 1)});
        if (customer) tabs().updateActiveTabCustomer(customer);
        return tabs().activeTab()->id();
    }
    // Goes through start and complete in one step, with no dialog between. The start is checked
    // with EXPECT because ASSERT can't be used in a function that returns a value; after a refused
    // start the caller therefore gets whatever complete() answers.
    Outcome<Sell> pay(const QString& tabId, PaymentKind kind, const TransactionResult& answer)
    {
        const Outcome<Done> started = checkout->start(cashier, tabId, kind);
        EXPECT_TRUE(started) << (started ? "" : refusalText(started.refusal(), RefusalTexts::english()).toStdString());
        return checkout->complete(answer);
    }
    // Keeps the event loop running until enough results have come in, for at most ten seconds. The
    // count covers everything in prints so far, so a test that prints repeatedly either clears the
    // list or asks for a rising number.
    bool waitForPrints(std::size_t count) { return QTest::qWaitFor([&] { return prints.size() >= count; }, 10000); }
    long long rows(const char* table)
    {
        // A table name can't be a bound parameter in SQL, so it is joined into the text; the
        // callers pass literals.
        return (*db().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM ") + QString::fromLatin1(table)))["n"].get<long long>();
    }
    // Account number -> debit minus credit of the sale's journal entry.
    std::map<QString, double> journalOf(const Sell& sale)
    {
        // The entry is found through the sale's id, so the sale must be a stored one. Lines on the
        // same account are added up, and a credit comes out negative: 40.00 credited to 421 reads
        // as -40.
        std::map<QString, double> out;
        for (const Json& row : db().query(
                 QStringLiteral("SELECT l.accountNo, l.debit, l.credit FROM journal_entry_lines l "
                                "JOIN journal_entries e ON e.id = l.journalEntryId WHERE e.sourceId = ?"),
                 {jText(*sale.id)}))
            out[qs(row["accountNo"].get<std::string>())] += row["debit"].get<double>() - row["credit"].get<double>();
        return out;
    }
    // The id must belong to an open tab, since the result is dereferenced unchecked. Tests call
    // this again after each step instead of keeping the reference.
    const SellTab& tab(const QString& id) { return *tabs().tabById(id); }

    // Holds the plain selling right only. Tests that need more add "sellEdit" to a copy or to this
    // member; each test gets its own fixture, so the change does not carry over.
    User cashier{.id = QStringLiteral("u-cash"), .name = QStringLiteral("Amal"), .roles = {QStringLiteral("sell")}};
    // Declared before the print service that uses it, so it is destroyed after it.
    RecordingProgram program;
    std::unique_ptr<PrintService> printing;
    std::unique_ptr<Checkout> checkout;
    // One entry for each finished receipt, successful or not, in the order they were reported.
    std::vector<CheckoutPrint> prints;
    std::vector<QString> alerts;
};

// All four kinds sell the same 46.00 tab, so the credits are alike (40.00 to 421 and 6.00 to 216)
// and only the debit side tells them apart.
TEST_F(CheckoutTest, EachKindIsStoredOnceWithItsPaymentsAndJournal)
{
    struct Case {
        const char* name;
        PaymentKind kind;
        TransactionResult answer;
        bool withCustomer;
        double cash, ePayment;
        // Set for cash and dual, and expected to stay empty for e-payment and on account.
        std::optional<double> paid;
        std::map<QString, double> journal;  // debit positive
    };
    // Each journal adds up to zero. Dual shows the split: 40.00 in cash goes to 12101 and the
    // remaining 46.00 - 40.00 = 6.00 to 12102. On account takes no money, so the whole 46.00 is
    // debited to 12501, and that row needs a customer.
    const std::vector<Case> cases = {
        // 50.00 tendered: the sale takes 46.00, the 4.00 change goes back.
        {"cash with change", PaymentKind::Cash, {.total = 46, .cash = 50}, false, 46, 0, 46,
         {{"12101", 46}, {"421", -40}, {"216", -6}}},
        {"dual", PaymentKind::Dual, {.total = 46, .cash = 40}, false, 40, 6, 46,
         {{"12101", 40}, {"12102", 6}, {"421", -40}, {"216", -6}}},
        {"e-payment", PaymentKind::EPayment, {}, false, 0, 46, std::nullopt, {{"12102", 46}, {"421", -40}, {"216", -6}}},
        {"on account", PaymentKind::Delayed, {}, true, 0, 0, std::nullopt, {{"12501", 46}, {"421", -40}, {"216", -6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted anew for each case, because the cases share one database and the earlier sales
        // and stock movements remain in it.
        const long long salesBefore = rows("sales");
        const double teaBefore = stockOf(QStringLiteral("tea"));
        const QString tabId = openTab(c.withCustomer ? std::optional(customerHuda) : std::nullopt);
        // An open tab alone gives no total here; the checkout reports one only once it has been
        // started.
        EXPECT_DOUBLE_EQ(checkout->grandTotal(), 0);
        const Outcome<Sell> sale = pay(tabId, c.kind, c.answer);
        ASSERT_TRUE(sale) << refusalText(sale.refusal(), RefusalTexts::english()).toStdString();
        EXPECT_FALSE(checkout->isRunning());

        EXPECT_EQ(rows("sales"), salesBefore + 1);
        // Read back from the store, so the checks below cover what was written and not only what
        // complete() returned.
        const std::optional<Sell> stored = sales().findSale(*sale->id);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->type, c.kind.stored());
        EXPECT_FALSE(stored->invoiceNo.isEmpty());
        EXPECT_DOUBLE_EQ(stored->total, 46);
        EXPECT_DOUBLE_EQ(stored->tax, 6);
        EXPECT_DOUBLE_EQ(stored->cash, c.cash);
        EXPECT_DOUBLE_EQ(stored->ePayment, c.ePayment);
        EXPECT_EQ(stored->paid, c.paid);
        EXPECT_EQ(stored->user, QStringLiteral("u-cash"));
        EXPECT_EQ(stored->customer, c.withCustomer ? customerHuda.id : std::nullopt);
        EXPECT_EQ(stored->items.size(), 2u);
        const std::map<QString, double> journal = journalOf(*stored);
        // Comparing the sizes first catches an account that should not be there. One that is
        // missing makes at() throw in the loop below, which fails the test as well.
        ASSERT_EQ(journal.size(), c.journal.size());
        for (const auto& [account, amount] : c.journal) EXPECT_NEAR(journal.at(account), amount, 1e-9) << account.toStdString();
        // Two single pieces of tea take two units from stock; the coffee leaves the tea count
        // alone.
        EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("tea")), teaBefore - 2);
        // The tab is emptied for the next sale; nothing was printed.
        EXPECT_TRUE(tab(tabId).sellItems().empty());
        EXPECT_FALSE(tab(tabId).customer());
    }
    // None of the answers asks for a receipt, so the program must not have been called for any
    // kind.
    EXPECT_TRUE(program.jobs().empty());
}

// Refusals come at two points: start() checks the user, the tab and the customer, and complete()
// checks what depends on the answer or the customer's credit. Either way the cart, the customer
// and the sales table must be as before.
TEST_F(CheckoutTest, RefusalsKeepTheTabAndStoreNothing)
{
    Account limited = customerHuda;
    // Below the tab's 46.00, so selling it on account must go over the limit. The account is saved
    // as well as put on the tab, so both hold the same limit.
    limited.creditLimit = 30;
    ASSERT_TRUE(service().accountHelper->updateAccount(bookkeeper, limited));
    const QString tabId = openTab(limited);
    // Opened between the two filled tabs, it keeps no lines: the openTab() call further down
    // creates a tab of its own and fills that one.
    const QString emptyTab = *tabs().createTab();
    User outsider = cashier;
    outsider.roles = {QStringLiteral("reports")};
    const QString plainTab = openTab();

    struct Case {
        const char* name;
        QString tab;
        PaymentKind kind;
        User actor;
        // The whole list is compared, in order: the empty tab is refused both for having no lines
        // and for its total.
        std::vector<RefusalCode> atStart;  // empty: the start passes
        TransactionResult answer;
        RefusalCode atEnd;
        // Part of the expected message. It may be null in the rows refused at the start, because
        // the loop moves on before reading it.
        const char* englishText;
    };
    // The cash row is a single cent short, 45.99 against 46.00, which pins the boundary. The
    // credit row asks for a receipt, so the check on the program's jobs after the loop also covers
    // a refused sale that wanted printing.
    const std::vector<Case> cases = {
        {"no role", tabId, PaymentKind::Cash, outsider, {RefusalCode::MissingRole}, {}, {}, nullptr},
        {"no user", tabId, PaymentKind::Cash, User{}, {RefusalCode::MissingRole}, {}, {}, nullptr},
        {"no such tab", QStringLiteral("gone"), PaymentKind::Cash, cashier, {RefusalCode::NoActiveTab}, {}, {}, nullptr},
        {"empty tab", emptyTab, PaymentKind::Cash, cashier,
         {RefusalCode::CartEmpty, RefusalCode::CartTotalNotPositive}, {}, {}, nullptr},
        {"on account without customer", plainTab, PaymentKind::Delayed, cashier,
         {RefusalCode::DelayedWithoutCustomer}, {}, {}, nullptr},
        {"cash below the total", tabId, PaymentKind::Cash, cashier, {}, {.total = 46, .cash = 45.99},
         RefusalCode::CashBelowTotal, "Amount is less than the total"},
        {"over the credit limit", tabId, PaymentKind::Delayed, cashier, {}, {.print = true},
         RefusalCode::CreditLimitExceeded, "Huda Salem"},
    };
    const long long salesBefore = rows("sales");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome<Done> started = checkout->start(c.actor, c.tab, c.kind);
        // These cases end here: with nothing started there is no answer to give, and the next case
        // needs a checkout that is free.
        if (!c.atStart.empty()) {
            std::vector<RefusalCode> codes;
            for (const Refusal& r : started.refusals()) codes.push_back(r.code);
            EXPECT_EQ(codes, c.atStart);
            EXPECT_FALSE(checkout->isRunning());
            continue;
        }
        ASSERT_TRUE(started);
        const Outcome<Sell> sale = checkout->complete(c.answer);
        ASSERT_FALSE(sale);
        EXPECT_EQ(sale.refusal().code, c.atEnd);
        EXPECT_TRUE(refusalText(sale.refusal(), RefusalTexts::english()).contains(QString::fromUtf8(c.englishText)))
            << refusalText(sale.refusal(), RefusalTexts::english()).toStdString();
        // A refused answer ends the checkout too. The cashier starts again from the tab, as the
        // next case does with this same one.
        EXPECT_FALSE(checkout->isRunning());
        EXPECT_EQ(tab(tabId).sellItems().size(), 2u);
        EXPECT_EQ(tab(tabId).customer()->id, customerHuda.id);
    }
    EXPECT_EQ(rows("sales"), salesBefore);
    EXPECT_TRUE(program.jobs().empty());
    // The Arabic card of the on-account refusal names the customer too.
    EXPECT_TRUE(refusalText(Refusal{RefusalCode::DelayedWithoutCustomer}, RefusalTexts::arabic()).contains(QStringLiteral("العميل")));
}

// The right is checked in two places, by the checkout at its start and by the sales helper when
// storing, so neither a different screen nor a change of user in between gets round it.
TEST_F(CheckoutTest, ADiscountFeeIsTheSaleEditorsAtTheStartAtTheEndAndInTheStore)
{
    // A 12.5 % "acts as discount" fee chosen by a cashier who holds only "sell".
    const FeeDefinition promo = addFee({.name = QStringLiteral("عرض"), .nameEn = QStringLiteral("Promo"),
                                        .calcMode = QStringLiteral("percentOfGross"), .percent = 12.5, .isDiscount = true,
                                        .accountId = standardAccountId(QStringLiteral("423")), .accountNo = QStringLiteral("423"),
                                        .sortOrder = 4});
    const QString tabId = openTab();
    tabs().applyFeeToActiveTab(promo);
    const long long salesBefore = rows("sales");
    const Outcome<Done> started = checkout->start(cashier, tabId, PaymentKind::Cash);
    ASSERT_FALSE(started);
    EXPECT_EQ(started.refusal(), (Refusal{RefusalCode::MissingRole, {QStringLiteral("sellEdit")}}));
    // The right taken between the start and the answer: refused at the end too.
    User editor = cashier;
    editor.roles.append(QStringLiteral("sellEdit"));
    ASSERT_TRUE(checkout->start(editor, tabId, PaymentKind::Cash));
    // Built from the tab while the editor's checkout is running, then offered to the store
    // directly under the cashier's name. That attempt must leave the running checkout able to
    // finish.
    const Sell sale = tabs().saleFromTab(tab(tabId));
    EXPECT_EQ(service().salesHelper->createSale(cashier, sale).refusal(),
              (Refusal{RefusalCode::MissingRole, {QStringLiteral("sellEdit")}}));
    EXPECT_EQ(rows("sales"), salesBefore);
    // The editor's sale is stored with its discount.
    const Outcome<Sell> stored = checkout->complete({.total = sale.total, .cash = sale.total});
    ASSERT_TRUE(stored);
    // The lines alone add up to more than the sale, which shows that the fee was taken off and not
    // added.
    EXPECT_LT(stored->total, linesMoney(stored->items).total());

    // A discount fee the shop applies to every invoice is not the cashier's choice.
    FeeDefinition everyInvoice = promo;
    // Without its id the copy is saved as a second definition instead of overwriting the first.
    everyInvoice.id.reset();
    everyInvoice.name = QStringLiteral("عرض دائم");
    everyInvoice.autoApply = true;
    const FeeDefinition automatic = addFee(everyInvoice);
    // Differs from the refused sale only in the definition its fee points to. The two answers
    // below therefore show that the definition decides, not the amounts on the fee.
    Sell withAutomatic = sale;
    withAutomatic.fees[0].feeDefinitionId = *automatic.id;
    EXPECT_FALSE(service().salesHelper->choosesDiscountFee(withAutomatic.fees));
    EXPECT_TRUE(service().salesHelper->choosesDiscountFee(sale.fees));
}

// The counterpart of the discount case: here it is the absence of a fee that needs the editing
// right. The charge must be defined before the tab is opened, because the tab picks it up when it
// is created.
TEST_F(CheckoutTest, AFeeOnEveryInvoiceIsLeftOutOnlyByTheSaleEditors)
{
    // The shop's service charge on every invoice: a new tab carries it.
    const FeeDefinition charge = addFee({.name = QStringLiteral("خدمة دائمة"), .nameEn = QStringLiteral("Service charge"),
                                         .calcMode = QStringLiteral("percentOfNet"), .percent = 10, .taxable = true,
                                         .autoApply = true, .accountId = standardAccountId(QStringLiteral("421")),
                                         .accountNo = QStringLiteral("421"), .sortOrder = 2});
    const QString tabId = openTab();
    ASSERT_EQ(tab(tabId).appliedFees().size(), 1u);
    // Taken before the fee is removed, so the test has the same cart both with and without its
    // charge.
    const Sell withCharge = tabs().saleFromTab(tab(tabId));
    EXPECT_FALSE(sales().feesNeedEditRight(withCharge.fees));
    ASSERT_TRUE(tabs().removeFeeFromActiveTab(tab(tabId).appliedFees()[0]));
    const Sell without = tabs().saleFromTab(tab(tabId));
    EXPECT_TRUE(sales().feesNeedEditRight(without.fees));

    // Left out by a cashier: refused at the start and in the store; nothing is stored.
    const long long salesBefore = rows("sales");
    const Outcome<Done> started = checkout->start(cashier, tabId, PaymentKind::Cash);
    ASSERT_FALSE(started);
    EXPECT_EQ(started.refusal(), (Refusal{RefusalCode::MissingRole, {QStringLiteral("sellEdit")}}));
    // The cash covers the total, so the missing charge is what separates the cashier's refused
    // attempt from the editor's accepted one.
    Sell paid = without;
    paid.cash = paid.total;
    EXPECT_EQ(sales().createSale(cashier, paid).refusal(), (Refusal{RefusalCode::MissingRole, {QStringLiteral("sellEdit")}}));
    EXPECT_EQ(rows("sales"), salesBefore);

    // A sale editor may; the cashier's sale with the charge is stored as ever.
    User editor = cashier;
    editor.roles.append(QStringLiteral("sellEdit"));
    EXPECT_TRUE(sales().createSale(editor, paid));
    Sell charged = withCharge;
    charged.cash = charged.total;
    EXPECT_TRUE(sales().createSale(cashier, charged));
    // A charge no longer active binds no one.
    FeeDefinition retired = charge;
    // Saved under the same id, so this retires the existing charge. The very fees that needed the
    // right above then no longer do.
    retired.isActive = false;
    ASSERT_TRUE(service().feeDefinitionHelper->saveFee(shopOwner(), retired));
    EXPECT_FALSE(sales().feesNeedEditRight(without.fees));
}

// One Checkout handles one sale at a time, whichever tab it is for. Refused calls in between must
// not disturb the sale in progress, which is completed normally afterwards.
TEST_F(CheckoutTest, OneSaleOnceASecondStartOrAnswerIsRefused)
{
    const QString first = openTab();
    const QString second = openTab();
    ASSERT_TRUE(checkout->start(cashier, first, PaymentKind::Cash));
    EXPECT_TRUE(checkout->isRunning());
    EXPECT_EQ(checkout->tabId(), first);
    EXPECT_DOUBLE_EQ(checkout->grandTotal(), 46);
    // What the screen asks before switching tabs, scanning or editing a line.
    ASSERT_TRUE(checkout->refusalWhileRunning());
    EXPECT_EQ(checkout->refusalWhileRunning()->code, RefusalCode::CheckoutRunning);
    // Both the tab being paid and another one are tried, since the refusal concerns the running
    // checkout and not the tab.
    for (const QString& tabId : {first, second}) {
        const Outcome<Done> again = checkout->start(cashier, tabId, PaymentKind::EPayment);
        ASSERT_FALSE(again);
        EXPECT_EQ(again.refusal().code, RefusalCode::CheckoutRunning);
    }

    ASSERT_TRUE(checkout->complete({.total = 46, .cash = 46}));
    // The first answer ended the checkout, so a double click on the dialog's button can't store
    // the sale twice.
    const Outcome<Sell> twice = checkout->complete({.total = 46, .cash = 46});
    ASSERT_FALSE(twice);
    EXPECT_EQ(twice.refusal().code, RefusalCode::CheckoutNotRunning);
    EXPECT_FALSE(checkout->refusalWhileRunning());
    EXPECT_EQ(rows("sales"), 1);
    // The other tab was not touched; a closed dialog changes nothing.
    EXPECT_EQ(tab(second).sellItems().size(), 2u);
    ASSERT_TRUE(checkout->start(cashier, second, PaymentKind::Dual));
    checkout->cancel();
    EXPECT_FALSE(checkout->isRunning());
    EXPECT_EQ(tab(second).sellItems().size(), 2u);
    EXPECT_EQ(rows("sales"), 1);
}

TEST_F(CheckoutTest, TheSoldTabIsResetByIdWhicheverTabIsActive)
{
    const QString sold = openTab();
    const QString other = openTab();
    // Opening the second tab made it the active one, so the tab to be sold is brought back first.
    tabs().switchToTab(tabs().indexOfTab(sold));
    ASSERT_TRUE(checkout->start(cashier, sold, PaymentKind::Cash));
    // Were the screen to let another tab become active meanwhile, that one is kept.
    tabs().switchToTab(tabs().indexOfTab(other));
    // No cash amount is given here, which counts as the exact total being paid.
    ASSERT_TRUE(checkout->complete({.total = 46}));
    EXPECT_TRUE(tab(sold).sellItems().empty());
    EXPECT_EQ(tab(other).sellItems().size(), 2u);
    EXPECT_EQ(tabs().activeTab()->id(), other);
}

TEST_F(CheckoutTest, FastSellTakesNoDialogAndPrintsTheWholeTotal)
{
    InvoiceOptionsDetails options = app().invoiceOptions();
    options.fastSellMode = true;
    ASSERT_TRUE(app().setInvoiceOptions(options));
    // Lines of 100.00 and an untaxed fee of 10.00.
    tabs().createTab();
    // The price is stored before tax: 100 / 1.15 = 86.9565 and 13.0435 tax make a line of exactly
    // 100.00. With the untaxed 10.00 fee the sale must come to 110.00, so a total taken from the
    // lines alone would be noticed.
    SellItem big = line(QStringLiteral("coffee-cup"), 1);
    big.price = 100 * 100.0 / 115;
    big.tax = 100 - 100 / 1.15;
    tabs().updateActiveTabItems({big});
    tabs().applyFeeToActiveTab(addFee({.name = QStringLiteral("تغليف"), .nameEn = QStringLiteral("Packing"),
                                       .calcMode = QStringLiteral("fixed"), .fixedAmount = 10, .taxable = false,
                                       .accountId = standardAccountId(QStringLiteral("421")),
                                       .accountNo = QStringLiteral("421"), .accountName = QStringLiteral("Sales")}));
    const QString tabId = tabs().activeTab()->id();

    ASSERT_TRUE(checkout->start(cashier, tabId, PaymentKind::Dual));
    EXPECT_FALSE(checkout->fastSellResult());  // a split always asks
    // The dual checkout is still running at this point, and the cash one could not start before it
    // is closed.
    checkout->cancel();
    ASSERT_TRUE(checkout->start(cashier, tabId, PaymentKind::Cash));
    // Asked only after start(), since the answer is filled in from the running checkout's total.
    const std::optional<TransactionResult> answer = checkout->fastSellResult();
    ASSERT_TRUE(answer);
    EXPECT_DOUBLE_EQ(answer->total, 110);
    // The cash is left unset, and the stored sale below shows that it was then taken as the full
    // 110.00.
    EXPECT_FALSE(answer->cash);
    EXPECT_TRUE(answer->print);
    const Outcome<Sell> sale = checkout->complete(*answer);
    ASSERT_TRUE(sale) << refusalText(sale.refusal(), RefusalTexts::english()).toStdString();
    EXPECT_DOUBLE_EQ(sale->total, 110);
    EXPECT_DOUBLE_EQ(sale->cash, 110);
    EXPECT_EQ(sale->paid, 110.0);

    ASSERT_TRUE(waitForPrints(1));
    EXPECT_TRUE(prints[0].printed) << errorOf(prints[0]).toStdString();
    EXPECT_EQ(prints[0].saleId, sale->id);
    ASSERT_EQ(program.jobs().size(), 1u);
    EXPECT_EQ(program.jobs()[0].address, QStringLiteral("till-1"));
    EXPECT_TRUE(PdfProbe(program.jobs()[0].pdf).text().contains(sale->invoiceNo));
}

TEST_F(CheckoutTest, PrintOnlyStoresNothingAndItsReceiptSaysNotSaved)
{
    const QString tabId = openTab();
    // The tables that storing a sale could touch, down to the upload queue. Each is counted before
    // and after.
    const char* tables[] = {"sales", "sales_items", "sell_fees", "stock_movements", "journal_entries", "sync_queue"};
    std::map<std::string, long long> before;
    for (const char* t : tables) before[t] = rows(t);
    const double teaBefore = stockOf(QStringLiteral("tea"));

    const Outcome<Sell> printedOnly = pay(tabId, PaymentKind::EPayment, {.print = true, .save = false});
    ASSERT_TRUE(printedOnly);
    // With no id and no number, nothing in the result can be mistaken for a stored sale.
    EXPECT_FALSE(printedOnly->id);
    EXPECT_TRUE(printedOnly->invoiceNo.isEmpty());
    EXPECT_FALSE(checkout->isRunning());
    for (const char* t : tables) EXPECT_EQ(rows(t), before[t]) << t;
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("tea")), teaBefore);
    EXPECT_EQ(tab(tabId).sellItems().size(), 2u);

    ASSERT_TRUE(waitForPrints(1));
    EXPECT_TRUE(prints[0].printed) << errorOf(prints[0]).toStdString();
    EXPECT_FALSE(prints[0].saved);
    EXPECT_FALSE(prints[0].saleId);
    ASSERT_EQ(program.jobs().size(), 1u);
    const QString text = PdfProbe(program.jobs()[0].pdf).text();
    EXPECT_TRUE(text.contains(QStringLiteral("Not saved"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Invoice No"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("46.00"))) << text.toStdString();
    // The same tab is then sold for real.
    EXPECT_TRUE(pay(tabId, PaymentKind::EPayment, {}));
    EXPECT_EQ(rows("sales"), before["sales"] + 1);
}

// Storing the sale and deleting the table's order have to succeed or fail together. The test first
// breaks the commit partway, then lets the same tab go through.
TEST_F(CheckoutTest, ATablesOrderGoesInTheSalesOwnCommit)
{
    tabs().createTab();
    tabs().bindActiveTabToTable(table1, std::nullopt);
    tabs().updateActiveTabItems({line(QStringLiteral("tea-piece"), 2), line(QStringLiteral("coffee-cup"), 1)});
    const QString tabId = tabs().activeTab()->id();
    // Starting saves the order the tab has just made.
    ASSERT_TRUE(checkout->start(cashier, tabId, PaymentKind::Cash));
    ASSERT_TRUE(sales().findOpenSaleForTable(*table1.id));

    // A failure inside the commit (the upload queue refusing the sale) keeps the order.
    DatabaseListener& listener = *service().databaseListener;
    // A copy of the original callback, used both to pass the other changes on and to put it back.
    // The replacement captures this copy; calling the listener's own member from inside would call
    // itself.
    const auto queueing = listener.onRecordChanged;
    listener.onRecordChanged = [queueing](const RecordChange& c) {
        if (c.table == QLatin1String("sales") && c.operation == RecordOp::Create) throw std::runtime_error("disk full");
        queueing(c);
    };
    const Outcome<Sell> failed = checkout->complete({.total = 46});
    // Restored before the assertions, because a failed ASSERT leaves the test at once.
    listener.onRecordChanged = queueing;
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.refusal().code, RefusalCode::CheckoutFailed);
    EXPECT_EQ(refusalText(failed.refusal(), RefusalTexts::english()), QStringLiteral("Transaction failed"));
    EXPECT_EQ(rows("sales"), 1);  // the order alone
    EXPECT_TRUE(sales().findOpenSaleForTable(*table1.id));
    EXPECT_EQ(tab(tabId).selectedTable()->id, table1.id);
    EXPECT_EQ(tab(tabId).sellItems().size(), 2u);

    // Stored: the order is gone with it and the tab leaves the table, emptied.
    ASSERT_TRUE(checkout->start(cashier, tabId, PaymentKind::Cash));
    const Outcome<Sell> sale = checkout->complete({.total = 46});
    ASSERT_TRUE(sale);
    EXPECT_FALSE(sales().findOpenSaleForTable(*table1.id));
    // Still one row, but a different one: the order counted 1, the sale added 1 and the order's
    // removal took 1 away.
    EXPECT_EQ(rows("sales"), 1);
    EXPECT_EQ(sale->tableName, table1.name);
    EXPECT_FALSE(tab(tabId).selectedTable());
    EXPECT_FALSE(tab(tabId).openSaleId());
    EXPECT_TRUE(tab(tabId).sellItems().empty());
    // Nothing brings the order back.
    tabs().flushOpenOrders();
    // Waits past the saver's delay, so a save left on its timer would have run by now and
    // recreated the order.
    QTest::qWait(OpenOrderSaver::saveDelayMs + 100);
    EXPECT_TRUE(sales().findOpenSales().empty());
}

// Covers both ways a print can fail, a returned failure and an exception from the program. The
// sale is already committed in either case, so complete() still succeeds and the failure is
// reported separately.
TEST_F(CheckoutTest, APrintingFailureAfterTheCommitLeavesOneSaleAndAnEmptyTab)
{
    struct Case {
        const char* name;
        bool throws;
        PrintRun run;
        const char* error;  // part of what the cashier is told
    };
    const std::vector<Case> cases = {
        {"printer refused", false, PrintRun{.outcome = PrintRun::Outcome::Failed, .exitCode = 3}, "Till"},
        {"program gone mid-run", true, {}, "Till"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        program.throws = c.throws;
        program.result = c.run;
        // Emptied so that waiting for one print means this case's print and alerts.back() belongs
        // to it.
        prints.clear();
        alerts.clear();
        const long long salesBefore = rows("sales");
        const QString tabId = openTab();
        const Outcome<Sell> sale = pay(tabId, PaymentKind::Cash, {.total = 46, .cash = 46, .print = true});
        ASSERT_TRUE(sale);
        ASSERT_TRUE(waitForPrints(1));
        EXPECT_FALSE(prints[0].printed);
        EXPECT_TRUE(errorOf(prints[0]).contains(QString::fromUtf8(c.error))) << errorOf(prints[0]).toStdString();
        EXPECT_EQ(prints[0].saleId, sale->id);
        ASSERT_FALSE(alerts.empty());
        // The alert and the print result describe the same failure in the same words.
        EXPECT_EQ(alerts.back(), errorOf(prints[0]));
        EXPECT_EQ(rows("sales"), salesBefore + 1);
        EXPECT_TRUE(tab(tabId).sellItems().empty());
        // The emptied tab cannot be sold again.
        const Outcome<Done> again = checkout->start(cashier, tabId, PaymentKind::Cash);
        ASSERT_FALSE(again);
        EXPECT_EQ(again.refusal().code, RefusalCode::CartEmpty);
    }
}

// Reads the printed page back and checks that its figures agree with each other and with the
// stored sale. Amounts are compared in whole cents, so binary fractions play no part.
TEST_F(CheckoutTest, TheReceiptOfEachKindAddsUp)
{
    InvoiceOptionsDetails options = app().invoiceOptions();
    options.orderNoEnabled = true;
    options.orderNoCounter = 7;
    ASSERT_TRUE(app().setInvoiceOptions(options));
    // A cart discount is given by a cashier who may edit sales.
    cashier.roles.append(QStringLiteral("sellEdit"));
    struct Case {
        PaymentKind kind;
        TransactionResult answer;
    };
    const std::vector<Case> cases = {
        {PaymentKind::Cash, {.total = 46, .cash = 50, .print = true}},
        {PaymentKind::EPayment, {.print = true}},
        {PaymentKind::Dual, {.total = 46, .cash = 40, .print = true}},
        {PaymentKind::Delayed, {.print = true}},
    };
    // The index is needed because prints and jobs grow through the loop: case i waits for i + 1
    // results and reads entry i.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.kind.stored().toStdString());
        // A cart discount of 4.60 spread over the lines: 41.40, of which 5.40 tax.
        const QString tabId = openTab(c.kind == PaymentKind::Delayed ? std::optional(customerOmar) : std::nullopt);
        tabs().updateActiveTabDiscount(QStringLiteral("4.60"));
        const Outcome<Sell> sale = pay(tabId, c.kind, c.answer);
        ASSERT_TRUE(sale) << refusalText(sale.refusal(), RefusalTexts::english()).toStdString();
        ASSERT_TRUE(waitForPrints(i + 1));
        ASSERT_TRUE(prints[i].printed) << errorOf(prints[i]).toStdString();
        const std::vector<RecordingProgram::Job> jobs = program.jobs();
        ASSERT_GE(jobs.size(), i + 1);

        const PdfProbe probe(jobs[i].pdf);
        ASSERT_TRUE(probe.ok());
        const std::vector<QString> lines = visualLines(probe);
        QString all;
        for (const QString& l : lines) all += l + QLatin1Char('\n');
        EXPECT_TRUE(all.contains(sale->invoiceNo)) << all.toStdString();
        EXPECT_TRUE(all.contains(QStringLiteral("Order No"))) << all.toStdString();

        // Item rows: line total and unit price after discount, both with their tax, and the
        // quantity.
        const std::vector<ItemRow> items = itemRows(lines, 2);
        ASSERT_EQ(items.size(), 2u) << all.toStdString();
        long long lineTotals = 0;
        for (const ItemRow& r : items) lineTotals += cents(r.amounts[0]);
        const std::optional<double> net = amountBeside(lines, QStringLiteral("before"));  // "Total before VAT", wrapped
        const std::optional<double> tax = amountBeside(lines, QStringLiteral("Tax"));
        const std::optional<double> total = amountBeside(lines, QStringLiteral("Total"));
        // All three must have been found before they are dereferenced. Here 36.00 before tax and
        // 5.40 tax make 41.40.
        ASSERT_TRUE(net && tax && total) << all.toStdString();
        EXPECT_EQ(cents(*net) + cents(*tax), cents(*total)) << all.toStdString();
        EXPECT_EQ(lineTotals, cents(*total)) << all.toStdString();
        // The printed unit price is rounded to the cent, so multiplying it back may miss the line
        // total by half a cent per unit, plus one for the line's own rounding. For two teas that
        // allows 1 + 1 = 2 cents.
        for (const ItemRow& r : items)
            EXPECT_LE(std::llabs(workedOut(r.amounts[1], r.qty) - cents(r.amounts[0])), std::llround(0.5 * std::abs(r.qty)) + 1)
                << all.toStdString();
        EXPECT_EQ(cents(*total), cents(sale->total)) << all.toStdString();
        EXPECT_EQ(cents(sale->total), 4140);
        if (c.kind == PaymentKind::Dual) {
            const std::optional<double> ePayment = amountBeside(lines, QStringLiteral("E-Payment"));
            const std::optional<double> cash = amountBeside(lines, QStringLiteral("Cash"));
            ASSERT_TRUE(ePayment && cash) << all.toStdString();
            // The 40.00 in cash is printed as given, which leaves 41.40 - 40.00 = 1.40 for the
            // e-payment line.
            EXPECT_EQ(cents(*cash), 4000);
            EXPECT_EQ(cents(*ePayment) + cents(*cash), cents(*total)) << all.toStdString();
        }
    }
    // The counter moved once per printed receipt.
    EXPECT_EQ(app().invoiceOptions().orderNoCounter, 7 + static_cast<int>(cases.size()));
}

// The counter has to move even though the checkout that sent the receipt is gone before the
// printer finishes. Otherwise the next screen would print number 7 a second time.
TEST_F(CheckoutTest, AnOrderNumberStillPrintingWhenTheScreenClosesIsNotHandedOutAgain)
{
    InvoiceOptionsDetails options = app().invoiceOptions();
    options.orderNoEnabled = true;
    options.orderNoCounter = 7;
    ASSERT_TRUE(app().setInvoiceOptions(options));
    std::promise<void> printerBusy;
    // Set before the sale, so the print job is certain to stop at the printer until the promise is
    // fulfilled.
    program.held = printerBusy.get_future().share();

    ASSERT_TRUE(pay(openTab(), PaymentKind::Cash, {.total = 46, .cash = 50, .print = true}));
    ASSERT_EQ(checkout->pendingPrints(), 1);
    checkout.reset();  // the sell screen closes with number 7 at the printer
    printerBusy.set_value();
    // Waits on the program and not on prints, because the checkout whose signal fills that list
    // has been destroyed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.jobs().size() == 1; }, 10000));
    EXPECT_EQ(app().invoiceOptions().orderNoCounter, 8);

    // The next screen's first receipt carries 8.
    program.held = {};
    checkout = std::make_unique<Checkout>(app(), tabs(), storesOf(service()), *printing);
    // The earlier connection ended with the old checkout, so the new one has to be connected
    // again.
    QObject::connect(checkout.get(), &Checkout::printFinished, [this](const CheckoutPrint& p) { prints.push_back(p); });
    ASSERT_TRUE(pay(openTab(), PaymentKind::Cash, {.total = 46, .cash = 50, .print = true}));
    ASSERT_TRUE(waitForPrints(1));
    EXPECT_EQ(app().invoiceOptions().orderNoCounter, 9);
}

}  // namespace
}  // namespace korval::test
