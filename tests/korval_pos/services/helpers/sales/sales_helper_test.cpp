// Sales posting on a real database: payment types, stock in primary units, the journal
// entry and balances, counters and the upload queue; refusals that write nothing; a
// failure in the middle that leaves the database as it was; returns, credit and debit
// notes; open table orders and restaurant tables.
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/services/alert_stack.h"
#include "korval_pos/services/helpers/posting_fixture.h"
#include "korval_pos/services/shell_state.h"
#include "korval_pos/services/helpers/access/role_rules.h"

#include "korval_pos/l10n/refusal_texts.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"
#include "korval_pos/services/helpers/sales/restaurant_table_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/helpers/catalogue/stock_movement_helper.h"
#include "korval_pos/services/sync/action_handler.h"
#include "korval_shared/l10n/active_language.h"
#include "korval_shared/utils/log.h"
#include "test_fixtures/shop_owner.h"

#include <QRegularExpression>

#include <cstdint>
#include <functional>
#include <map>

namespace korval::test {
namespace {

// Posts sales, returns, notes and open table orders through the real helpers on a test database,
// then reads back rows, balances, counters and the upload queue. Journal entries are cut down to
// account, debit, credit and note, so a whole entry compares with a literal list in its order.
// Refusals are checked by taking a snapshot of the database before the call and comparing it
// afterwards. The tests share a fixture with one tea item, 100 pieces in stock, and a customer
// with a credit limit. Account balances live both in the database and in the ledger's memory, so
// tests that change one behind the helpers must mind the other.
struct EntryLineView {
    QString accountNo;
    double debit;
    double credit;
    QString note;
    // Amounts compare within 1e-9 because sums such as 20.7 + 2 are not exact in binary. Account
    // and note must match exactly, and a NaN amount equals nothing, so it fails the test.
    friend bool operator==(const EntryLineView& a, const EntryLineView& b)
    {
        return a.accountNo == b.accountNo && std::abs(a.debit - b.debit) < 1e-9 &&
               std::abs(a.credit - b.credit) < 1e-9 && a.note == b.note;
    }
};
// GoogleTest finds this by argument-dependent lookup, so it must keep this name and stay in the
// namespace of the struct. Without it a failed comparison would print raw bytes.
void PrintTo(const EntryLineView& l, std::ostream* os)
{
    *os << "{" << ss(l.accountNo) << ", " << l.debit << ", " << l.credit << ", " << ss(l.note) << "}";
}

class SalesHelperTest : public PostingFixture {
protected:
    // The customer is created after the base set-up, through the account helper and as the shop
    // owner, so that the ledger knows it as it knows the accounts made by the program.
    void SetUp() override
    {
        PostingFixture::SetUp();
        ActiveLanguage::set(UiLanguage::English);
        addTea();
        // Account 12501 lies under 125, so what the customer owes also shows in the balance of
        // 125.
        Account customer = sampleAccount(QStringLiteral("cust"), QStringLiteral("12501"), QStringLiteral("debtor"),
                                         QStringLiteral("125"));
        customer.name = QStringLiteral("Hala");
        // The limit is small on purpose: with 90 already owed, one piece at 11.50 goes over it.
        customer.creditLimit = 100;
        EXPECT_TRUE(service().accountHelper->createAccount(shopOwner(), customer));
        // Collects the messages shown while a test runs. Tests expect this list to stay empty,
        // since a helper hands its refusals back and leaves showing them to the caller.
        m_presenter = std::make_unique<AlertStack::PresenterScope>(
            [this](const MessageData& m, bool isError) { m_alerts.push_back({m, isError}); });
    }
    void TearDown() override
    {
        // Released first: its callback holds this fixture's pointer and writes to m_alerts, so it
        // must be gone before anything else is taken down.
        m_presenter.reset();
        ActiveLanguage::set(UiLanguage::NoView);
        PostingFixture::TearDown();
    }

    SalesHelper& sales() { return *service().salesHelper; }

    // One piece is 10 + 1.5 tax = 11.50. The discount is per unit and before tax, so with a
    // discount of 1 the unit comes to 9 + 1.35 = 10.35.
    static SellItem piece(double qty, double price = 10, double tax = 1.5, double discount = 0)
    {
        return SellItem{.item = QStringLiteral("tea"), .name = QStringLiteral("Tea"), .unit = QStringLiteral("tea-piece"),
                        .unitName = QStringLiteral("Piece"), .qty = qty, .price = price, .tax = tax, .discount = discount};
    }
    // A box holds 12 pieces and is priced as such: 120 = 12 × 10 and 18 = 12 × 1.5, together 138 a
    // box.
    static SellItem box(double qty, double price = 120, double tax = 18)
    {
        return SellItem{.item = QStringLiteral("tea"), .name = QStringLiteral("Tea"), .unit = QStringLiteral("tea-box"),
                        .unitName = QStringLiteral("Box"), .qty = qty, .price = price, .tax = tax};
    }
    // Pays the given total in cash. The total is not worked out from the lines, so a test must
    // pass the matching sum, or a wrong one on purpose. Tests that change the payment type also
    // have to reset the cash.
    static Sell cashSale(std::vector<SellItem> lines, double total)
    {
        return Sell{.user = QStringLiteral("u1"), .userName = QStringLiteral("Amal"), .type = QStringLiteral("Cash"),
                    .cash = total, .total = total, .items = std::move(lines)};
    }

    // Counted in pieces, the primary unit, whatever unit was sold. It reads the database, not an
    // object in memory.
    double stock() { return (*db().queryOne(QStringLiteral("SELECT qty FROM items WHERE id = 'tea'")))["qty"].get<double>(); }
    // Gives the entry's lines in their stored order, so a comparison also checks the order of
    // posting.
    std::vector<EntryLineView> entryOf(const QString& sourceId)
    {
        const auto entries =
            service().journalEntryHelper->findJournalEntries(Filter("sourceId = ?", {jText(sourceId)}));
        // No entry or more than one gives an empty list. That differs from the expected lines, so
        // a missing or doubled entry fails the comparison.
        if (entries.size() != 1) return {};
        std::vector<EntryLineView> out;
        // A missing note becomes an empty text, so the expected lists need no optional.
        for (const JournalEntryLine& l : service().journalEntryHelper->loadLinesFor(*entries.front().id))
            out.push_back({l.accountNo, l.debit, l.credit, l.note.value_or(QString())});
        return out;
    }
    // Counts the waiting rows for one record whatever their operation, so a record queued twice
    // shows as 2.
    int queued(const char* table, const QString& id)
    {
        int n = 0;
        for (const QueuedRow& r : queuedRows(db()))
            if (r.tableName == QLatin1String(table) && r.recordId == id) ++n;
        return n;
    }

    // May correct sales but not make them: the role "sales" is there and "sell" is not.
    const User clerk{.id = QStringLiteral("u2"), .name = QStringLiteral("Badr"), .roles = {QStringLiteral("sales")}};
    // The flag beside each message tells whether it was shown as an error.
    std::vector<std::pair<MessageData, bool>> m_alerts;
    std::unique_ptr<AlertStack::PresenterScope> m_presenter;
};

// Five sales of the same two pieces at 23.00 run one after the other on one database, so stock,
// balances and counters build up and are compared as differences from the values before each sale.
TEST_F(SalesHelperTest, EachPaymentTypePostsItsStockMovementEntryBalancesCountersAndOneQueueRow)
{
    struct Case {
        const char* type;
        double cash, ePayment;
        std::optional<QString> customer;
        std::vector<EntryLineView> debits;
    };
    // The debits show where the 23 goes. In the last case 3 is paid at once and the customer id
    // matches no account, so the remaining 20 falls to the general account 125.
    const Case cases[] = {
        {"Cash", 23, 0, std::nullopt, {{"12101", 23, 0, "Cash"}}},
        {"E-Payment", 0, 23, std::nullopt, {{"12102", 23, 0, "E-Payment"}}},
        {"Dual", 10, 13, std::nullopt, {{"12101", 10, 0, "Cash"}, {"12102", 13, 0, "E-Payment"}}},
        {"Delayed", 0, 0, QStringLiteral("cust"), {{"12501", 23, 0, "AR"}}},
        {"Delayed", 3, 0, QStringLiteral("no-such-account"), {{"12101", 3, 0, "Cash"}, {"125", 20, 0, "AR"}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ++n;
        // Nine digits filled with zeros: the third sale expects "000000003". It holds because the
        // sales here are the first ones made and each takes one number.
        const QString number = QStringLiteral("%1").arg(n, 9, 10, QLatin1Char('0'));
        const double stockBefore = stock();
        const double cashBefore = balanceOf("12101"), assetsBefore = balanceOf("1"), revenueBefore = balanceOf("421");
        Sell sale = cashSale({piece(2)}, 23);
        sale.type = QString::fromLatin1(c.type);
        // cashSale put the whole total into cash, so both payment fields are overwritten to suit
        // the case.
        sale.cash = c.cash;
        sale.ePayment = c.ePayment;
        sale.customer = c.customer;

        const auto stored = sales().createSale(seller, sale);
        ASSERT_TRUE(stored);
        // A stored sale must not raise a message on the way.
        EXPECT_TRUE(m_alerts.empty());
        EXPECT_EQ(stored->invoiceNo, number);
        EXPECT_EQ(stored->items.size(), 1u);
        EXPECT_DOUBLE_EQ(stock(), stockBefore - 2);
        // The movement is found by its reference, the word "Sale " and the invoice number.
        const auto movements = service().stockMovementHelper->findStockMovements(
            Filter("reference = ?", {jText(QStringLiteral("Sale ") + number)}), 0);
        ASSERT_EQ(movements.size(), 1u);
        EXPECT_EQ(movements[0].type, QStringLiteral("OUT"));
        EXPECT_DOUBLE_EQ(movements[0].quantity, 2);
        // The movement records the price before tax, 10 and not 11.50.
        EXPECT_DOUBLE_EQ(*movements[0].priceAtTransaction, 10);
        // The sales here carry at most a customer id and no customer name, and the note speaks of
        // a walk-in customer in all five cases.
        EXPECT_EQ(movements[0].notes, QStringLiteral("Sale to Walk-in customer (Piece)"));

        // Debits come first, then revenue 2 × 10 = 20 and tax 2 × 1.5 = 3. The credits are the
        // same for every payment type.
        std::vector<EntryLineView> expected = c.debits;
        expected.push_back({"421", 0, 20, "Items revenue"});
        expected.push_back({"216", 0, 3, "Items VAT"});
        EXPECT_EQ(entryOf(*stored->id), expected);
        EXPECT_NEAR(balanceOf("12101") - cashBefore, c.cash, 1e-9);
        EXPECT_NEAR(balanceOf("1") - assetsBefore, 23, 1e-9);  // every debit is an asset here
        EXPECT_NEAR(balanceOf("421") - revenueBefore, 20, 1e-9);
        // The ledger's balance in memory must match the stored one after posting, since later
        // checks such as the credit limit rely on it.
        EXPECT_DOUBLE_EQ(cachedBalanceOf("421"), balanceOf("421"));
        EXPECT_EQ(storedCounter("currentSell"), number);
        // One sale makes one journal entry, so both counters stand at the same number here.
        EXPECT_EQ(storedCounter("currentJournalEntry"), number);
        // The sale goes up as a single row although lines, movement and entry were written with
        // it.
        EXPECT_EQ(queued("sales", *stored->id), 1);
    }
    // The balance of the customer's own account comes from the fourth case alone.
    EXPECT_NEAR(balanceOf("12501"), 23, 1e-9);
    EXPECT_NEAR(balanceOf("125"), 43, 1e-9);  // the customer's 23 and the walk-in 20
}

TEST_F(SalesHelperTest, BoxesLowerTheStockInPrimaryUnitsAndDiscountedSalesBalance)
{
    // A service (no primary unit) is stored but neither checked against nor taken from stock.
    db().execute(QStringLiteral("INSERT INTO items (id, name, unit, qty) VALUES ('wrap', 'Wrap', '', 0)"));
    // Five are sold with 0 in stock and no unit given. It must pass without a shortage, because
    // the item has no primary unit to count in.
    SellItem wrapping{.item = QStringLiteral("wrap"), .name = QStringLiteral("Wrap"), .qty = 5, .price = 2};
    // 286 = 2 × 138 for the boxes + 5 × 2 for the untaxed wrapping.
    const auto boxes = sales().createSale(seller, cashSale({box(2), wrapping}, 286));
    ASSERT_TRUE(boxes);
    EXPECT_EQ(boxes->items.size(), 2u);
    // Two boxes take 2 × 12 = 24 pieces from the 100.
    EXPECT_DOUBLE_EQ(stock(), 76);
    EXPECT_EQ((*db().queryOne(QStringLiteral("SELECT qty FROM items WHERE id = 'wrap'")))["qty"], 0);
    const auto movements = service().stockMovementHelper->findStockMovements(Filter::all(), 0);
    // Just the tea has a movement; the service leaves none.
    ASSERT_EQ(movements.size(), 1u);
    EXPECT_DOUBLE_EQ(movements[0].quantity, 24);
    // The price is carried over to the primary unit as well: 120 a box is 10 a piece.
    EXPECT_DOUBLE_EQ(*movements[0].priceAtTransaction, 10);

    // 2 × (10 − 1) × 1.15 = 20.70: revenue before the line discount, which is debited.
    Sell discountedSale = cashSale({piece(2, 10, 1.5, 1)}, 20.7);
    // The sale's discount field holds the discount with its tax, 2 × 1 × 1.15 = 2.30, whereas the
    // line's discount of 1 is before tax.
    discountedSale.discount = 2.3;
    const auto discounted = sales().createSale(seller, discountedSale);
    ASSERT_TRUE(discounted);
    // Both sides come to 22.70: 20.70 + 2 in debit, 20 + 2.70 in credit. The tax is that of the
    // discounted price, 2 × 1.35.
    EXPECT_EQ(entryOf(*discounted->id), (std::vector<EntryLineView>{{"12101", 20.7, 0, "Cash"},
                                                                    {"423", 2, 0, "Cart discount"},
                                                                    {"421", 0, 20, "Items revenue"},
                                                                    {"216", 0, 2.7, "Items VAT"}}));
}

// Covers the fullest entry: two payment methods, a line discount, a fee that lowers the sale and
// one that raises it.
TEST_F(SalesHelperTest, CartDiscountFeesAndLineDiscountsPostInTheirOrder)
{
    // Lines 20.70 (2.70 tax, 2.00 line discount, 2.30 with its tax: the sale's discount),
    // a discount fee of 2.00 + 0.30 tax and a service fee of 10.00 + 1.50 tax:
    // 20.70 − 2.30 + 11.50.
    Sell sale = cashSale({piece(2, 10, 1.5, 1)}, 29.9);
    sale.type = QStringLiteral("Dual");
    // The two payments make up the total, 20 + 9.90 = 29.90.
    sale.cash = 20;
    sale.ePayment = 9.9;
    sale.discount = 2.3;
    // The flag isDiscount turns the first fee round: its amount and tax are debited and lower the
    // total, while the service fee is credited.
    sale.fees = {SellFee{.name = QStringLiteral("Promo"), .amount = 2, .tax = 0.3,
                         .accountId = standardAccountId(QStringLiteral("423")), .isDiscount = true},
                 SellFee{.name = QStringLiteral("Service"), .amount = 10, .tax = 1.5,
                         .accountId = standardAccountId(QStringLiteral("421"))}};
    const auto stored = sales().createSale(editor, sale);
    ASSERT_TRUE(stored);
    // Checked before the first fee is read by index.
    ASSERT_EQ(stored->fees.size(), 2u);  // the sale comes back with its fees
    EXPECT_EQ(stored->fees[0].name, QStringLiteral("Promo"));
    EXPECT_EQ(rowCount("sell_fees"), 2);
    // Debits and credits both come to 34.20. Payments lead, then the cart discount and the
    // discount fee with its tax, then item revenue and tax, and last the service fee with its tax.
    // A change in the order of posting fails here even if the entry balances.
    const std::vector<EntryLineView> expected = {
        {"12101", 20, 0, "Cash"},          {"12102", 9.9, 0, "E-Payment"},    {"423", 2, 0, "Cart discount"},
        {"423", 2, 0, "Promo"},            {"216", 0.3, 0, "Promo VAT"},
        {"421", 0, 20, "Items revenue"},   {"216", 0, 2.7, "Items VAT"},      {"421", 0, 10, "Service"},
        {"216", 0, 1.5, "Service VAT"},
    };
    EXPECT_EQ(entryOf(*stored->id), expected);
    // The tax account is credited for items and service and debited for the discount fee: 2.70 +
    // 1.50 − 0.30 = 3.90.
    EXPECT_NEAR(balanceOf("216"), 2.7 + 1.5 - 0.3, 1e-9);
    EXPECT_NEAR(balanceOf("421"), 30, 1e-9);
}

// Guards against counting a discount twice. The lines already hold it, and the sale's discount
// field repeats their sum with tax, so just one debit may come of the two.
TEST_F(SalesHelperTest, TheSaleDiscountIsItsLinesDiscountsPostedOnceBeforeTax)
{
    // 2 × 10.00, tax 1.50 and discount 1.00 a unit: 2 × (9.00 + 1.35) = 20.70, and the
    // checkout stores the discount with its tax, 2 × 1.15 = 2.30.
    Sell sale = cashSale({piece(2, 10, 1.5, 1)}, 20.7);
    sale.discount = 2.3;
    const auto stored = sales().createSale(seller, sale);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(m_alerts.empty());
    EXPECT_EQ(entryOf(*stored->id), (std::vector<EntryLineView>{{"12101", 20.7, 0, "Cash"},
                                                                {"423", 2, 0, "Cart discount"},
                                                                {"421", 0, 20, "Items revenue"},
                                                                {"216", 0, 2.7, "Items VAT"}}));
    // The discount account gets 2.00, the amount before tax. The 0.30 of tax is already missing
    // from the 2.70 on the tax account.
    EXPECT_NEAR(balanceOf("423"), 2, 1e-9);
    EXPECT_NEAR(balanceOf("216"), 2.7, 1e-9);

    // A discount that is not the lines' (with their tax, within a cent) is refused.
    const struct {
        const char* name;
        std::vector<SellItem> lines;
        // Both figures are what the caller claims. For the two lines the discount is 1 × 1 × 1.15
        // + 3 × 0.5 × 1.15 = 2.875. A claim of 2.305 against 2.30 is half a cent off and passes; a
        // claim of 2 is 0.30 off and does not.
        double total, discount;
        bool accepted;
    } cases[] = {
        {"discounted lines, no sale discount", {piece(2, 10, 1.5, 1)}, 20.7, 0, false},
        {"discount before tax", {piece(2, 10, 1.5, 1)}, 20.7, 2, false},
        {"a cart discount on undiscounted lines", {piece(2)}, 20.7, 2.3, false},
        {"rounded within a cent", {piece(2, 10, 1.5, 1)}, 20.7, 2.305, true},
        {"two lines", {piece(1, 10, 1.5, 1), piece(3, 10, 1.5, 0.5)}, 10.35 + 3 * 10.925, 1.15 + 3 * 0.575, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sell attempt = cashSale(c.lines, c.total);
        attempt.discount = c.discount;
        // Taken anew for every case, because the accepted ones in between change the database.
        const QString before = snapshot();
        const Outcome<Sell> outcome = sales().createSale(seller, attempt);
        EXPECT_EQ(outcome.has_value(), c.accepted);
        // An accepted sale has no refusal to read and is meant to change the database, so the rest
        // applies to the refused ones.
        if (c.accepted) continue;
        EXPECT_EQ(outcome.refusals(), Refusals{{RefusalCode::SaleDiscountMismatch}});
        // The refusal carries a code; title and wording are looked up here, in English whatever
        // language is active.
        const MessageData card = refusalCard(outcome.refusal(), RefusalTexts::english());
        EXPECT_EQ(card.title, QStringLiteral("Sales"));
        EXPECT_EQ(card.message, QStringLiteral("Sale discount does not match its lines"));
        EXPECT_EQ(snapshot(), before);
    }
}

// Puts a ceiling on the database work of one sale, so that a query slipped into the loop over the
// lines shows up as a failing test and not as a slow till.
TEST_F(SalesHelperTest, ATenLineCashSaleWritesItsRowsWithAtMost110Statements)
{
    // The items are written inside one transaction and committed before counting starts, so none
    // of this is part of the measured sale.
    SqliteDatabase::Transaction setup(db());
    // 230 is ten lines of 23.00, although the lines are added afterwards.
    Sell sale = cashSale({}, 230);
    // Ten different items, each with its own primary unit. Repeating one item would let lookups be
    // shared and hide the cost per line.
    for (int i = 0; i < 10; ++i) {
        const QString id = QStringLiteral("item-%1").arg(i);
        db().execute(QStringLiteral("INSERT INTO items (id, name, unit, qty, lowStockThreshold, qtyReminderEnabled)"
                                    " VALUES (?, ?, ?, 50, 0, 0)"),
                     {jText(id), jText(id), jText(id + QStringLiteral("-u"))});
        db().execute(QStringLiteral("INSERT INTO item_units (id, item, name, qty) VALUES (?, ?, 'Piece', 1)"),
                     {jText(id + QStringLiteral("-u")), jText(id)});
        SellItem line = piece(2);
        line.item = id;
        line.unit = id + QStringLiteral("-u");
        sale.items.push_back(line);
    }
    setup.commit();
    // The preparations may have queued rows of their own; emptying the queue leaves just those of
    // the sale for the count at the end.
    db().execute(QStringLiteral("DELETE FROM sync_queue"));
    // Kept for the accounts checked below and compared as changes, so the test does not assume
    // they start at zero.
    const std::map<QString, double> before{{"1", balanceOf("1")}, {"12101", balanceOf("12101")},
                                           {"216", balanceOf("216")}, {"421", balanceOf("421")}};

    // The counter runs on for the whole connection, so the cost is the difference taken right
    // around the call, before any check runs a query.
    const std::uint64_t mark = db().statementsRun();
    const auto stored = sales().createSale(seller, sale);
    const std::uint64_t statements = db().statementsRun() - mark;
    ASSERT_TRUE(stored);
    // An upper bound: fewer statements pass. One more statement per line adds ten at once and
    // would use up the room quickly.
    EXPECT_LE(statements, 110u);

    EXPECT_EQ(stored->items.size(), 10u);
    EXPECT_EQ(rowCount("sales_items"), 10);
    // 10 × 50 in stock less 10 × 2 sold leaves 480.
    EXPECT_EQ((*db().queryOne(QStringLiteral("SELECT SUM(qty) AS s FROM items WHERE id LIKE 'item-%'")))["s"], 480.0);
    // The ten lines are summed into one revenue and one tax line; the entry does not grow with the
    // number of items.
    EXPECT_EQ(entryOf(*stored->id), (std::vector<EntryLineView>{{"12101", 230, 0, "Cash"},
                                                                {"421", 0, 200, "Items revenue"},
                                                                {"216", 0, 30, "Items VAT"}}));
    for (const auto& [accountNo, change] :
         std::map<QString, double>{{"1", 230}, {"12101", 230}, {"216", 30}, {"421", 200}}) {
        // balanceOf takes a C string. The converted text is a temporary that lives to the end of
        // the whole expression, which is long enough here but would not be if the pointer were
        // stored first.
        EXPECT_NEAR(balanceOf(ss(accountNo).c_str()) - before.at(accountNo), change, 1e-9) << ss(accountNo);
        EXPECT_DOUBLE_EQ(cachedBalanceOf(ss(accountNo).c_str()), balanceOf(ss(accountNo).c_str())) << ss(accountNo);
    }
    EXPECT_EQ(storedCounter("currentSell"), QStringLiteral("000000001"));
    EXPECT_EQ(storedCounter("currentJournalEntry"), QStringLiteral("000000001"));
    // One row per record written, the accounts up the chart included.
    std::map<QString, int> queuedByTable;
    for (const QueuedRow& r : queuedRows(db())) ++queuedByTable[r.tableName];
    // Sale lines and journal entries have no rows of their own. Accounts are queued once each,
    // however many lines touched them, so the three posted accounts and those above them make ten.
    EXPECT_EQ(queuedByTable, (std::map<QString, int>{{"accounts", 10}, {"items", 10}, {"sales", 1}, {"stock_movements", 10}}));
}

// Each case states every refusal of the attempt in order, with the card shown in English and in
// Arabic, so one mistake does not hide another.
TEST_F(SalesHelperTest, RefusedSalesGiveTheirReasonsInBothLanguagesAndWriteNothing)
{
    // Written straight into the table, past the ledger. Without the reload on the next line the
    // ledger would go on with its old balance and the limit would not be reached.
    db().execute(QStringLiteral("UPDATE accounts SET balance = 90 WHERE id = 'cust'"));
    service().ledger().reloadAccounts();

    Sell noLines = cashSale({}, -1);
    // cashSale also set the cash to -1. It is put back to 0, or the case would earn a third
    // refusal for a negative payment.
    noLines.cash = 0;
    // Quantity and price are both 0 to get both refusals. A price of exactly 0 is refused too,
    // although the wording speaks of negative prices.
    Sell badLine = cashSale({piece(0, 0)}, 0);
    // With an English name on the line, the refusal carries that name in both languages, not
    // "Tea".
    badLine.items[0].nameEn = QStringLiteral("Green tea");
    Sell negativePay = cashSale({piece(1)}, 11.5);
    // The cash still covers the whole 11.50, so the negative second payment is the thing refused.
    negativePay.ePayment = -1;
    // 90 owed and 11.50 more make 101.50, above the limit of 100. Nothing is paid now, so the
    // whole total counts.
    Sell onAccount = cashSale({piece(1)}, 11.5);
    onAccount.type = QStringLiteral("Delayed");
    onAccount.cash = 0;
    onAccount.customer = QStringLiteral("cust");
    // The Unicode marks that open and close an isolated run of text. They keep Latin names and
    // numbers from being reordered inside an Arabic sentence, and being invisible they must be
    // written out here for the texts to match.
    const QChar fsi(0x2068), pdi(0x2069);
    const auto iso = [&](const char* v) { return fsi + QString::fromUtf8(v) + pdi; };
    // One refusal with its title and message in each language.
    struct Card {
        Refusal refusal;
        QString englishTitle, english, arabicTitle, arabic;
    };
    struct Case {
        const char* name;
        Sell sale;
        std::vector<Card> cards;
    };
    // The last case shows that lines are added up per item: 60 and 50 each fit into the 100 in
    // stock, 110 together do not. Its total 1265 = 110 × 11.50 is correct, so the stock is the one
    // thing wrong.
    const Case cases[] = {
        {"no lines, negative total", noLines,
         {{{RefusalCode::SaleWithoutLines}, "Sales", "Sale must have at least one item", "مبيعات",
           "يجب أن تحتوي عملية البيع على عنصر واحد على الأقل"},
          {{RefusalCode::SaleTotalNegative}, "Sales", "Sale total cannot be negative", "مبيعات",
           "إجمالي عملية البيع لا يمكن أن يكون سالبًا"}}},
        {"zero quantity and price", badLine,
         {{{RefusalCode::LineQuantityNotPositive, {"Green tea"}}, "Sales", "Green tea quantity must be greater than zero",
           "مبيعات", "يجب أن تكون كمية " + iso("Green tea") + " أكبر من الصفر"},
          {{RefusalCode::LinePriceNotPositive, {"Green tea"}}, "Sales", "Green tea price cannot be negative", "مبيعات",
           "سعر " + iso("Green tea") + " لا يمكن أن يكون سالبًا"}}},
        {"negative payment", negativePay,
         {{{RefusalCode::PaymentNegative}, "Sales", "Payment amounts cannot be negative", "مبيعات",
           "مبالغ الدفع لا يمكن أن تكون سالبة"}}},
        {"credit limit: 90 owed + 11.50 > 100", onAccount,
         {{{RefusalCode::CreditLimitExceeded, {"Hala", "90.00", "100.00", "11.50"}}, "Customer credit limit exceeded",
           "Customer \"Hala\" has reached their credit limit.\nCurrent balance: 90.00\nCredit limit: 100.00\n"
           "New sale total: 11.50",
           "تجاوز حد الائتمان للعميل",
           "العميل \"" + iso("Hala") + "\" قد وصل إلى حد الائتمان.\nالرصيد الحالي: " + iso("90.00") +
               "\nحد الائتمان: " + iso("100.00") + "\nإجمالي الفاتورة الجديدة: " + iso("11.50")}}},
        {"two lines of one item together", cashSale({piece(60), piece(50)}, 1265),
         {{{RefusalCode::InsufficientStock, {"Tea", "100.00", "110.00", "Piece"}}, "Sales",
           "Insufficient stock for Tea.\nAvailable: 100.00 Piece\nRequired: 110.00 Piece", "مبيعات",
           "المخزون غير كافٍ لـ " + iso("Tea") + ".\nالمتوفر: " + iso("100.00") + " " + iso("Piece") +
               "\nالمطلوب: " + iso("110.00") + " " + iso("Piece")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = snapshot();
        const Outcome<Sell> outcome = sales().createSale(seller, c.sale);
        ASSERT_FALSE(outcome);
        // An assertion that stops the test, because the loop below reads the refusals by the index
        // of the expected cards.
        ASSERT_EQ(outcome.refusals().size(), c.cards.size());
        for (std::size_t i = 0; i < c.cards.size(); ++i) {
            const Card& want = c.cards[i];
            EXPECT_EQ(outcome.refusals()[i], want.refusal);
            // Both cards come from the same refusal, so the code and its values must be enough for
            // either language.
            const MessageData english = refusalCard(outcome.refusals()[i], RefusalTexts::english());
            const MessageData arabic = refusalCard(outcome.refusals()[i], RefusalTexts::arabic());
            EXPECT_EQ(english.title, want.englishTitle);
            EXPECT_EQ(english.message, want.english);
            EXPECT_EQ(arabic.title, want.arabicTitle);
            EXPECT_EQ(arabic.message, want.arabic);
        }
        EXPECT_TRUE(m_alerts.empty());  // the caller shows them
        EXPECT_EQ(snapshot(), before);
    }

    // Stock 30: three boxes need 36; available is given in boxes.
    db().execute(QStringLiteral("UPDATE items SET qty = 30"));
    // The shortage is told in the unit being sold: 30 pieces are 30 / 12 = 2.5 boxes. The total of
    // 414 is 3 × 138.
    EXPECT_EQ(sales().createSale(seller, cashSale({box(3)}, 414)).refusals(),
              (Refusals{{RefusalCode::InsufficientStock, {"Tea", "2.50", "3.00", "Box"}}}));

    // A user who may sell into minus is not stopped.
    User mayGoNegative = seller;
    mayGoNegative.roles << QStringLiteral("sellIntoMinus");
    // The same sale passes with the extra role and takes the stock to 30 − 36 = -6, so below zero
    // is a valid stored value.
    EXPECT_TRUE(sales().createSale(mayGoNegative, cashSale({box(3)}, 414)));
    EXPECT_DOUBLE_EQ(stock(), -6);
}

// A sale written for a terminal or a waiter is theirs, not the signed-in user's: its
// row, movements and entry name the acting user, and the acting user's rights decide
// whether it may sell beyond the stock.
TEST_F(SalesHelperTest, TheActingUserOwnsTheSaleAndDecidesWhetherItMaySellIntoMinus)
{
    db().execute(QStringLiteral("UPDATE items SET qty = 30"));  // three boxes need 36
    // May sell, but not beyond the stock; the copy below differs in that one role.
    const User waiter = actingUser(QStringLiteral("u-a"), QStringLiteral("Amal"), {QStringLiteral("sell")});
    User waiterIntoMinus = waiter;
    waiterIntoMinus.roles << QStringLiteral("sellIntoMinus");
    // The sale as the caller built it names the signed-in user.
    Sell sale = cashSale({box(3)}, 414);
    // The user named in the sale is a decoy: the stored record must show the user passed to the
    // call.
    sale.user = QStringLiteral("u-b");
    sale.userName = QStringLiteral("Badr");

    // Badr is signed in at the primary, first with the right to sell into minus, then without.
    ShellState primary(service(), m_dir.filePath(QStringLiteral("store.tw")));
    // The signed-in user has the right and the acting waiter lacks it. The sale must still be
    // refused, so rights are not borrowed from the session.
    primary.app().setUser(actingUser(QStringLiteral("u-b"), QStringLiteral("Badr"),
                                     {QStringLiteral("sell"), QStringLiteral("sellIntoMinus")}));
    EXPECT_EQ(sales().createSale(waiter, sale).refusals(),
              (Refusals{{RefusalCode::InsufficientStock, {"Tea", "2.50", "3.00", "Box"}}}));
    EXPECT_DOUBLE_EQ(stock(), 30);

    // Now the other way round: the session lacks the right and the acting user has it, so the sale
    // goes through.
    primary.app().setUser(actingUser(QStringLiteral("u-b"), QStringLiteral("Badr"), {QStringLiteral("sell")}));
    const Outcome<Sell> stored = sales().createSale(waiterIntoMinus, sale);
    ASSERT_TRUE(stored);
    EXPECT_DOUBLE_EQ(stock(), -6);
    // Read again from the database, to see what was stored and not just what the call returned.
    const std::optional<Sell> reread = sales().findSale(*stored->id);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->user, QStringLiteral("u-a"));
    EXPECT_EQ(reread->userName, QStringLiteral("Amal"));
    const auto entries =
        service().journalEntryHelper->findJournalEntries(Filter("sourceId = ?", {jText(*stored->id)}));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].user, QStringLiteral("u-a"));
    EXPECT_EQ(entries[0].userName, QStringLiteral("Amal"));
    // The movement is written apart from the sale and the entry, so its user is checked
    // separately.
    const auto movements = service().stockMovementHelper->findStockMovements(
        Filter("reference = ?", {jText(QStringLiteral("Sale ") + stored->invoiceNo)}), 0);
    ASSERT_EQ(movements.size(), 1u);
    EXPECT_EQ(movements[0].user, QStringLiteral("u-a"));
}

// The two checks a screen may run before a sale answer with refusals and never throw.
TEST_F(SalesHelperTest, TheStockCheckAndTheSaleEntryAnswerWithRefusals)
{
    db().execute(QStringLiteral("UPDATE items SET qty = 30"));  // three boxes need 36
    const User waiter = actingUser(QStringLiteral("u-a"), QStringLiteral("Amal"), {QStringLiteral("sell")});
    User waiterIntoMinus = waiter;
    waiterIntoMinus.roles << QStringLiteral("sellIntoMinus");
    // The check alone gives the same refusal as a full sale of these lines, so a screen can warn
    // early with the same words.
    EXPECT_EQ(sales().checkStockAvailability(waiter, {box(3)}).refusals(),
              (Refusals{{RefusalCode::InsufficientStock, {"Tea", "2.50", "3.00", "Box"}}}));
    EXPECT_TRUE(sales().checkStockAvailability(waiterIntoMinus, {box(3)}));
    // Two boxes need 24 of the 30 pieces.
    EXPECT_TRUE(sales().checkStockAvailability(waiter, {box(2)}));
    // A box of zero pieces makes the conversion between boxes and pieces impossible. The answer
    // must be a refusal with a code here, not an exception.
    db().execute(QStringLiteral("UPDATE item_units SET qty = 0 WHERE id = 'tea-box'"));
    EXPECT_EQ(sales().checkStockAvailability(waiter, {box(1)}).refusal().code, RefusalCode::DocumentNotPosted);

    const Sell sale = cashSale({piece(2)}, 23);
    // Builds the entry from a sale that was not stored, with no fees and a made-up number; success
    // here is the counterpart to the refusal below.
    ASSERT_TRUE(sales().buildSaleJournalEntry(sale, {}, QStringLiteral("000000009")));
    // Takes the revenue account out of the ledger's list in memory; no statement is run against
    // the database.
    std::erase_if(service().ledger().accounts(), [](const Account& a) { return a.accountNo == QLatin1String("421"); });
    EXPECT_EQ(sales().buildSaleJournalEntry(sale, {}, QStringLiteral("000000009")).refusals(),
              (Refusals{{RefusalCode::AccountMissing, {"421"}}}));
}

// Three kinds of failure, from an account missing in memory to a statement failing in the
// database, and after each one the snapshot must be the same as before.
TEST_F(SalesHelperTest, AFailureInTheMiddleLeavesTheDatabaseExactlyAsBefore)
{
    // Revenue account missing: the entry cannot be made, so the sale is not stored.
    {
        const QString before = snapshot();
        // A copy of the account list, put back at the end of the block because the blocks after it
        // need the revenue account again.
        const auto saved = service().ledger().accounts();
        std::erase_if(service().ledger().accounts(), [](const Account& a) { return a.accountNo == QLatin1String("421"); });
        LogCapture log;
        const Outcome<Sell> refused = sales().createSale(seller, cashSale({piece(2)}, 23));
        EXPECT_EQ(refused.refusals(), (Refusals{{RefusalCode::AccountMissing, {"421"}}}));
        // The same refusal is worded in both languages; the Arabic text sets the account number
        // between isolating marks.
        EXPECT_EQ(refusalText(refused.refusal(), RefusalTexts::english()),
                  QStringLiteral("Account 421 is missing from the chart of accounts"));
        EXPECT_EQ(refusalText(refused.refusal(), RefusalTexts::arabic()),
                  QStringLiteral("الحساب \u2068421\u2069 غير موجود في دليل الحسابات"));
        // A refusal of this kind also leaves a line in the log, which is the trace for support
        // when the cashier has closed the message.
        EXPECT_TRUE(log.containsPrefix(QStringLiteral("Business Logic Error: Account 421 is missing")));
        EXPECT_EQ(snapshot(), before);
        service().ledger().accounts() = saved;
    }
    // A total above the lines is refused as such, never as an unbalanced entry; a sale
    // by an acting user without an id has its stock movement refused.
    {
        const QString before = snapshot();
        LogCapture log;
        // Two pieces come to 23 and not 30. The mismatch has to be found before an entry is built,
        // which is why the log must not speak of an unbalanced one.
        EXPECT_EQ(sales().createSale(seller, cashSale({piece(2)}, 30)).refusals(),
                  (Refusals{{RefusalCode::SaleTotalMismatch}}));
        EXPECT_FALSE(log.contains(QStringLiteral("unbalanced")));
        const Sell anonymous = cashSale({piece(1), piece(2)}, 34.5);
        User withoutId = seller;
        // The copy keeps the seller's roles, so the attempt gets past the role check and fails
        // later, when the stock movement is to be written.
        withoutId.id.reset();
        EXPECT_FALSE(sales().createSale(withoutId, anonymous));
        EXPECT_TRUE(log.contains(QStringLiteral("Business Logic Error: The stock movement of Tea was refused")));
        // Covers both attempts of this block.
        EXPECT_EQ(snapshot(), before);
    }
    // A statement failing after the stock and the first movement were written.
    {
        const QString before = snapshot();
        // The trigger fires after each new movement and fails once the table holds more than one.
        // The table is empty at this point, so the first line's movement succeeds and the second,
        // for the box, breaks the sale halfway.
        db().executeScript(QStringLiteral("CREATE TRIGGER fail_second AFTER INSERT ON stock_movements "
                                          "WHEN (SELECT COUNT(*) FROM stock_movements) > 1 "
                                          "BEGIN SELECT RAISE(ABORT, 'disk trouble'); END;"));
        // Taken again with the trigger in place, so that the comparison holds whether or not a
        // snapshot covers triggers. The earlier one is compared after the trigger is dropped.
        const QString withTrigger = snapshot();
        // A fault of the database leaves as an exception and not as a refusal. The total fits the
        // lines, 11.50 + 138 = 149.50, so nothing is refused before the writing starts.
        EXPECT_THROW(sales().createSale(seller, cashSale({piece(1), box(1)}, 149.5)), SqliteError);
        EXPECT_EQ(snapshot(), withTrigger);
        db().executeScript(QStringLiteral("DROP TRIGGER fail_second;"));
        EXPECT_EQ(snapshot(), before);
        // None of the failed attempts used up an invoice number.
        EXPECT_FALSE(service().deviceHelper->getDevice()->currentSell != QStringLiteral("000000000"));
    }
}

// Follows one sale of five pieces: two come back, four more are too many, the whole return takes
// the last three, and after that nothing is left to return.
TEST_F(SalesHelperTest, PartialThenFullReturnsAreBoundedByWhatIsLeft)
{
    const auto sale = sales().createSale(seller, cashSale({piece(5)}, 57.5));
    ASSERT_TRUE(sale);
    const QString id = *sale->id;
    LogCapture log;

    // The reason given for the return ends up among the extras of its lines, as checked below.
    const auto first = sales().processReturn(clerk, id, {piece(2)}, QStringLiteral("broken"), ReturnKind::Lines);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->type, QStringLiteral("Return"));
    EXPECT_DOUBLE_EQ(first->total, -23);
    // Returns are stored with negative quantities and amounts, while the caller gives a positive
    // quantity.
    EXPECT_DOUBLE_EQ(first->items[0].qty, -2);
    EXPECT_EQ(first->items[0].extras, QStringList{QStringLiteral("broken")});
    // 100 − 5 sold + 2 returned.
    EXPECT_DOUBLE_EQ(stock(), 97);
    // The key is item id, underscore, unit id, and the quantity comes back positive. Pieces and
    // boxes of one item are thus counted apart.
    EXPECT_EQ(sales().getReturnedQuantitiesForSale(id).value(QStringLiteral("tea_tea-piece")), 2);
    // The return has its own account, 422, and does not lower revenue. The tax is taken back, and
    // the till pays out the sum, 20 + 3 = 23.
    EXPECT_EQ(entryOf(*first->id), (std::vector<EntryLineView>{{"422", 20, 0, "Sales returns"},
                                                              {"216", 3, 0, "Sales returns VAT"},
                                                              {"12101", 0, 23, "Cash refund"}}));
    EXPECT_EQ(queued("sales", *first->id), 1);

    const QString before = snapshot();
    // Three are left, so four are refused as a whole and not cut down to three.
    EXPECT_FALSE(sales().processReturn(clerk, id, {piece(4)}, QString(), ReturnKind::Lines));
    EXPECT_TRUE(log.lines().join('\n').contains(
        QStringLiteral("Return quantity for Tea exceeds remaining returnable quantity (3.0)")));
    EXPECT_EQ(snapshot(), before);

    // The full return takes back the 3 left, not the 5 sold.
    const auto full = sales().processReturn(clerk, id, {}, QString(), ReturnKind::WholeDocument);
    ASSERT_TRUE(full);
    ASSERT_EQ(full->items.size(), 1u);
    EXPECT_DOUBLE_EQ(full->items[0].qty, -3);
    // 3 × 11.50 = 34.50, which together with the 23 already paid back makes the 57.50 of the sale.
    EXPECT_DOUBLE_EQ(full->total, -34.5);
    EXPECT_DOUBLE_EQ(stock(), 100);

    EXPECT_FALSE(sales().processReturn(clerk, id, {piece(1)}, QString(), ReturnKind::Lines));
    EXPECT_TRUE(log.contains(QStringLiteral("Validation Error - sales[new]: This invoice has already been fully returned")));

    // Returning a return, and an old sale.
    EXPECT_FALSE(sales().processReturn(clerk, *first->id, {}, QString(), ReturnKind::WholeDocument));
    EXPECT_TRUE(log.containsPrefix(QStringLiteral("Validation Error - sales[new]: Cannot return a return transaction")));
    // The window counts whole days: 30 days and 23 hours is still inside.
    const QDateTime now = QDateTime::currentDateTime();
    // The pairs sit on either side of the limit: one an hour short of 31 days, the other at 31
    // days.
    for (const auto& [age, accepted] : {std::pair{now.addDays(-30).addSecs(-23 * 3600), true},
                                        std::pair{now.addDays(-31), false}}) {
        Sell old = cashSale({piece(1)}, 11.5);
        // The sale keeps the time it is given, which is how an old one can be made for the test.
        old.createdAt = DateTime::fromQDateTime(age);
        const auto oldSale = sales().createSale(seller, old);
        ASSERT_TRUE(oldSale);
        EXPECT_EQ(sales().processReturn(clerk, *oldSale->id, {}, QString(), ReturnKind::WholeDocument).has_value(),
            accepted);
    }
    EXPECT_TRUE(log.contains(QStringLiteral("Validation Error - sales[new]: Return period expired (30 days limit)")));
}

// The refund must be what the customer paid for the unit, not its list price, and the tax must
// shrink with it.
TEST_F(SalesHelperTest, AReturnedDiscountedUnitRefundsItsDiscountedPriceAndTax)
{
    // 2 × 10.00 with tax 1.50 and a 1.00 discount a unit: one unit comes to 9.00 + 1.35.
    Sell discounted = cashSale({piece(2, 10, 1.5, 1)}, 20.7);
    discounted.discount = 2.3;
    const auto sale = sales().createSale(seller, discounted);
    ASSERT_TRUE(sale);
    // The discount comes off before tax: 10 − 1 = 9, and the tax falls in the same proportion,
    // 1.50 × 9 / 10 = 1.35.
    const SellItem::UnitAmounts unit = sale->items[0].unitAmounts();
    EXPECT_NEAR(unit.total(), 10.35, 1e-9);
    EXPECT_NEAR(unit.tax, 1.35, 1e-9);

    // The two units come back in two separate returns, so a wrong amount per unit would leave a
    // remainder on the accounts checked after the loop.
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        const auto back = sales().processReturn(clerk, *sale->id, {piece(1, 10, 1.5, 1)}, QString(), ReturnKind::Lines);
        ASSERT_TRUE(back);
        EXPECT_NEAR(back->total, -10.35, 1e-9);
        EXPECT_NEAR(back->cash, -10.35, 1e-9);
        EXPECT_NEAR(back->tax, -1.35, 1e-9);
        // The discount field of a return holds the unit's discount with its tax, 1 × 1.15, and is
        // negative like the other amounts.
        EXPECT_NEAR(back->discount, -1.15, 1e-9);
        // The returns account is debited with the discounted 9.00, so the entry needs no line for
        // the discount itself.
        EXPECT_EQ(entryOf(*back->id), (std::vector<EntryLineView>{{"422", 9, 0, "Sales returns"},
                                                                 {"216", 1.35, 0, "Sales returns VAT"},
                                                                 {"12101", 0, 10.35, "Cash refund"}}));
    }
    // Tax and till are both back at zero: 2.70 and 20.70 were booked by the sale, and half of each
    // went out with either return.
    EXPECT_NEAR(balanceOf("216"), 0, 1e-9);
    EXPECT_NEAR(balanceOf("12101"), 0, 1e-9);
    EXPECT_DOUBLE_EQ(stock(), 100);

    // Notes price their units by the same rule: 1 × (4.00 − 1.00) × 1.15; on goods the
    // customer still holds, and from a walk-in customer into the till at once.
    const auto held = sales().createSale(seller, discounted);
    ASSERT_TRUE(held);
    // A unit of 4.00 less 1.00 is 3.00, its tax 0.60 × 3 / 4 = 0.45, so the note comes to 3.45.
    const auto debit = sales().createDebitNote(clerk, *held->id, {piece(1, 4, 0.6, 1)}, QString());
    ASSERT_TRUE(debit);
    EXPECT_NEAR(debit->total, 3.45, 1e-9);
    EXPECT_EQ(entryOf(*debit->id), (std::vector<EntryLineView>{{"12101", 3.45, 0, "Cash"},
                                                              {"421", 0, 3, "Additional revenue"},
                                                              {"216", 0, 0.45, "Additional revenue VAT"}}));
}

// Two lines can share item and unit, so counting what came back by item and unit is not enough to
// tell which line it belongs to. The link from a returned line to its sale line settles that.
TEST_F(SalesHelperTest, AFullReturnTakesBackWhatEachLineHasLeft)
{
    // Two lines of one item and unit: a partial return of the first line must not be
    // counted against the second.
    for (const bool linked : {true, false}) {
        SCOPED_TRACE(linked ? "return naming its sale line" : "return stored before lines were named");
        // Taken anew in each round; both rounds end with everything returned, so the stock must be
        // back at this value.
        const double stockBefore = stock();
        const auto sale = sales().createSale(seller, cashSale({piece(2), piece(3)}, 57.5));
        ASSERT_TRUE(sale);
        SellItem firstLine = piece(2);
        // Naming the line is optional for the caller; the second round leaves it out.
        if (linked) firstLine.sourceLineId = sale->items[0].id;
        const auto partial = sales().processReturn(clerk, *sale->id, {firstLine}, QString(), ReturnKind::Lines);
        ASSERT_TRUE(partial);
        // Also holds without a name from the caller: the two pieces are matched to the first line,
        // and the link is stored.
        EXPECT_EQ(partial->items[0].sourceLineId, sale->items[0].id);
        // Clears the link on all stored lines, to stand for rows that have none. The full return
        // must then work out from quantities alone that the first line is used up.
        if (!linked) db().execute(QStringLiteral("UPDATE sales_items SET sourceLineId = NULL"));
        EXPECT_EQ(sales().getReturnedQuantitiesForSale(*sale->id).value(QStringLiteral("tea_tea-piece")), 2);

        const auto full = sales().processReturn(clerk, *sale->id, {}, QString(), ReturnKind::WholeDocument);
        ASSERT_TRUE(full);
        // The first line has nothing left and must not appear in the full return as a line of
        // zero.
        ASSERT_EQ(full->items.size(), 1u);
        EXPECT_DOUBLE_EQ(full->items[0].qty, -3);
        EXPECT_EQ(full->items[0].sourceLineId, sale->items[1].id);
        // 23 and 34.50 together undo the 57.50 exactly, with nothing lost or paid twice between
        // the two returns.
        EXPECT_NEAR(partial->total + full->total, -sale->total, 1e-9);
        EXPECT_DOUBLE_EQ(stock(), stockBefore);
        EXPECT_FALSE(sales().processReturn(clerk, *sale->id, {}, QString(), ReturnKind::WholeDocument));
    }
    // A return naming a line takes from that line only.
    LogCapture log;
    const auto sale = sales().createSale(seller, cashSale({piece(2), piece(3)}, 57.5));
    ASSERT_TRUE(sale);
    SellItem ofSecond = piece(3);
    ofSecond.sourceLineId = sale->items[1].id;
    ASSERT_TRUE(sales().processReturn(clerk, *sale->id, {ofSecond}, QString(), ReturnKind::Lines));
    // Refused although the first line still has two pieces: a named line does not spill over to
    // another line of the same item.
    EXPECT_FALSE(sales().processReturn(clerk, *sale->id, {ofSecond}, QString(), ReturnKind::Lines));
    EXPECT_TRUE(log.contains(QStringLiteral("Validation Error - sales[new]: Item Tea has already been fully returned")));
    // Without a name the return looks for a line that still has something left, which is the first
    // one here.
    const auto rest = sales().processReturn(clerk, *sale->id, {piece(2)}, QString(), ReturnKind::Lines);
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->items[0].sourceLineId, sale->items[0].id);
}

// Notes change what is owed for goods that stay with the customer, so accounts move and stock does
// not. The test ends with a full return, which has to take both notes into account.
TEST_F(SalesHelperTest, CreditAndDebitNotesAdjustPricesWithoutMovingStock)
{
    Sell onAccount = cashSale({piece(5)}, 57.5);
    onAccount.type = QStringLiteral("Delayed");
    onAccount.cash = 0;
    onAccount.customer = QStringLiteral("cust");
    const auto sale = sales().createSale(seller, onAccount);
    ASSERT_TRUE(sale);
    const double stockAfterSale = stock();
    const long long movements = rowCount("stock_movements");
    LogCapture log;

    // The price on a note is the change per unit: 5 × (2 + 0.3) = 11.50 less to pay.
    const auto credit = sales().createCreditNote(clerk, *sale->id, {piece(5, 2, 0.3)}, "late");
    ASSERT_TRUE(credit);
    EXPECT_EQ(credit->type, QStringLiteral("CreditNote"));
    // A credit note is stored with a positive total, unlike a return.
    EXPECT_DOUBLE_EQ(credit->total, 11.5);
    // Sold on account, so the credit lowers the customer's debt and the till is not touched.
    EXPECT_EQ(entryOf(*credit->id), (std::vector<EntryLineView>{{"422", 10, 0, "Sales returns"},
                                                               {"216", 1.5, 0, "Sales returns VAT"},
                                                               {"12501", 0, 11.5, "AR reduction"}}));
    const auto debit = sales().createDebitNote(clerk, *sale->id, {piece(1, 4, 0.6)}, "fix");
    ASSERT_TRUE(debit);
    // One unit at 4 + 0.6 is 4.60 more to pay, booked as extra revenue with its tax.
    EXPECT_EQ(entryOf(*debit->id), (std::vector<EntryLineView>{{"12501", 4.6, 0, "AR raise"},
                                                              {"421", 0, 4, "Additional revenue"},
                                                              {"216", 0, 0.6, "Additional revenue VAT"}}));
    EXPECT_DOUBLE_EQ(stock(), stockAfterSale);
    EXPECT_EQ(rowCount("stock_movements"), movements);
    EXPECT_NEAR(balanceOf("12501"), 57.5 - 11.5 + 4.6, 1e-9);

    const QString before = snapshot();
    // 5 × 10 = 50 would fit under the 57.50 of the sale, but 11.50 has been credited already and
    // the two make 61.50. Earlier credits count towards the limit.
    EXPECT_FALSE(sales().createCreditNote(clerk, *sale->id, {piece(5, 10, 0)}, QString()));
    EXPECT_TRUE(log.contains(QStringLiteral("Validation Error - sales[new]: Credit amount cannot exceed original sale total")));
    // A change of price by nothing is refused as well.
    EXPECT_FALSE(sales().createDebitNote(clerk, *sale->id, {piece(1, 0, 0)}, QString()));
    EXPECT_TRUE(log.contains(QStringLiteral("Validation Error - sales[new]: Price adjustment for Tea must be positive")));
    // A credit note cannot itself be credited, even for a small amount.
    EXPECT_FALSE(sales().createCreditNote(clerk, *credit->id, {piece(1)}, QString()));
    EXPECT_TRUE(log.contains(QStringLiteral("Validation Error - sales[new]: Cannot create credit note for this transaction type")));
    // One comparison covers the three refused notes above.
    EXPECT_EQ(snapshot(), before);

    // The whole sale still comes back, at what is owed for it after the notes: 57.50 −
    // 11.50 + 4.60; then the customer owes nothing.
    const auto back = sales().processReturn(clerk, *sale->id, {}, QString(), ReturnKind::WholeDocument);
    ASSERT_TRUE(back);
    EXPECT_DOUBLE_EQ(back->total, -50.6);
    EXPECT_NEAR(balanceOf("12501"), 0, 1e-9);
    // All five pieces come back, because neither note counted as a return of goods.
    EXPECT_NEAR(stock(), stockAfterSale + 5, 1e-9);
}

// The right to sell and the right to correct are separate. Each kind of correction is tried by a
// user with just the selling roles, then by one who has the role for it.
TEST_F(SalesHelperTest, OnlyAUserWithTheSalesRoleCorrectsASale)
{
    const auto sale = sales().createSale(seller, cashSale({piece(5)}, 57.5));
    ASSERT_TRUE(sale);
    using Correction = Outcome<Sell> (*)(SalesHelper&, const User&, const QString&);
    // The lambdas capture nothing, so they convert to the plain function pointer and get the
    // helper, the user and the sale as arguments.
    const struct {
        const char* name;
        Correction make;
    } corrections[] = {
        {"return", [](SalesHelper& h, const User& u, const QString& id) {
             return h.processReturn(u, id, {piece(1)}, QString(), ReturnKind::Lines);
         }},
        {"credit note", [](SalesHelper& h, const User& u, const QString& id) {
             return h.createCreditNote(u, id, {piece(1, 2, 0.3)}, QString());
         }},
        {"debit note", [](SalesHelper& h, const User& u, const QString& id) {
             return h.createDebitNote(u, id, {piece(1, 4, 0.6)}, QString());
         }},
    };
    // Has the same id as the clerk and differs in the roles, so the refusal can come from those
    // alone.
    const User cashier{.id = QStringLiteral("u2"), .roles = {QStringLiteral("sell"), QStringLiteral("sellEdit")}};
    for (const auto& c : corrections) {
        SCOPED_TRACE(c.name);
        const QString before = snapshot();
        const Outcome<Sell> refused = c.make(sales(), cashier, *sale->id);
        EXPECT_EQ(refused.refusals(), (Refusals{{RefusalCode::MissingRole, {QStringLiteral("sales")}}}));
        EXPECT_EQ(snapshot(), before);
        // The same correction by the clerk passes, so the refusal was not about the sale or the
        // lines. The three made here add up on one sale and stay within its limits.
        const Outcome<Sell> made = c.make(sales(), clerk, *sale->id);
        ASSERT_TRUE(made);
        // The correction goes up to the cloud as one row, as a sale does.
        EXPECT_EQ(queued("sales", *made->id), 1);
    }
}

TEST_F(SalesHelperTest, OnlyASellerSellsAndACorrectionIsTheActingUsers)
{
    // Every role but the one that sells.
    User outsider{.id = QStringLiteral("u9"), .name = QStringLiteral("Nour"), .roles = roles::allRoles()};
    // With every other role present, the refusal shows that no other role stands in for "sell".
    outsider.roles.removeAll(QStringLiteral("sell"));
    const QString before = snapshot();
    const Outcome<Sell> refused = sales().createSale(outsider, cashSale({piece(2)}, 23));
    EXPECT_EQ(refused.refusals(), (Refusals{{RefusalCode::MissingRole, {QStringLiteral("sell")}}}));
    EXPECT_EQ(refusalText(refused.refusal(), RefusalTexts::english()), QStringLiteral("You do not have the permission \"Sell\"."));
    EXPECT_EQ(snapshot(), before);

    const auto sale = sales().createSale(seller, cashSale({piece(2)}, 23));
    ASSERT_TRUE(sale);
    EXPECT_EQ(queued("sales", *sale->id), 1);

    // The return carries its maker, not the sale's cashier.
    const auto back = sales().processReturn(clerk, *sale->id, {piece(1)}, QString(), ReturnKind::Lines);
    ASSERT_TRUE(back);
    // The sale was made by the seller and the return by the clerk. Stored row, movement and entry
    // must all name the clerk, or the refund would be put down to the wrong person.
    EXPECT_EQ(back->user, QStringLiteral("u2"));
    EXPECT_EQ(back->userName, QStringLiteral("Badr"));
    // A return's movement carries the word "Return " and the return's own number, not that of the
    // sale.
    const auto moves = service().stockMovementHelper->findStockMovements(
        Filter("reference = ?", {jText(QStringLiteral("Return ") + back->invoiceNo)}), 0);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].user, QStringLiteral("u2"));
    const auto entries = service().journalEntryHelper->findJournalEntries(Filter("sourceId = ?", {jText(*back->id)}));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].user, QStringLiteral("u2"));
    EXPECT_EQ(entries[0].userName, QStringLiteral("Badr"));
}

// Prepares one sale for each state a correction can be refused in, then runs the cases against
// them. A case lists its refusals in full, in order and with both wordings.
TEST_F(SalesHelperTest, EachRefusedCorrectionGivesItsReasonInBothLanguagesAndWritesNothing)
{
    const auto sale = sales().createSale(seller, cashSale({piece(5)}, 57.5));
    ASSERT_TRUE(sale);
    const QString id = *sale->id;
    // One of the five pieces is returned beforehand. That leaves four, which is the "4.0" expected
    // below, and gives a return whose id can be used where a sale is wanted.
    const auto aReturn = sales().processReturn(clerk, id, {piece(1)}, QString(), ReturnKind::Lines);
    ASSERT_TRUE(aReturn);
    Sell old = cashSale({piece(1)}, 11.5);
    // One day past the limit of 30.
    old.createdAt = DateTime::fromQDateTime(QDateTime::currentDateTime().addDays(-31));
    const auto oldSale = sales().createSale(seller, old);
    const auto returned = sales().createSale(seller, cashSale({piece(1)}, 11.5));
    // Two lines, of which just the piece is returned below. The sale is then still open while one
    // of its lines is not, so the refusal about the line can be told from that about the sale.
    const auto twoLines = sales().createSale(seller, cashSale({piece(1), box(1)}, 149.5));
    const auto credited = sales().createSale(seller, cashSale({piece(5)}, 57.5));
    // The ids of all four are read next, so the test stops here if one of them was refused.
    ASSERT_TRUE(oldSale && returned && twoLines && credited);
    ASSERT_TRUE(sales().processReturn(clerk, *returned->id, {}, QString(), ReturnKind::WholeDocument));
    ASSERT_TRUE(sales().processReturn(clerk, *twoLines->id, {piece(1)}, QString(), ReturnKind::Lines));
    // Credits the whole 57.50 of that sale, 5 × 11.50; it is used after the loop.
    ASSERT_TRUE(sales().createCreditNote(clerk, *credited->id, {piece(5, 10, 1.5)}, QString()));

    // The main sale has pieces and no box. The changed name shows that the refusal names the line
    // as the caller gave it.
    SellItem notSold = box(1);
    notSold.name = QStringLiteral("Tea box");
    const auto iso = isolatedValue;
    // Return and FullReturn call the same method; they differ in the ReturnKind passed along.
    enum Kind { Return, FullReturn, Credit, Debit };
    using Reason = WordedRefusal;
    struct Case {
        const char* name;
        Kind kind;
        QString saleId;
        std::vector<SellItem> lines;
        std::vector<Reason> reasons;
    };
    const Reason fullyReturned{{RefusalCode::SaleFullyReturned}, "This invoice has already been fully returned",
                               "تم إرجاع هذه الفاتورة بالكامل مسبقًا"};
    // Two cases give two reasons. A return is itself fully returned, and as its total is negative
    // any credit on it is too high. In "credit above the sale" 4 × 13.80 = 55.20 is below 57.50
    // but above the 46 left after the returned piece.
    const Case cases[] = {
        {"unknown sale", FullReturn, QStringLiteral("nope"), {},
         {{{RefusalCode::RecordMissing}, "The record no longer exists", "السجل لم يعد موجودًا"}}},
        {"a return returned", FullReturn, *aReturn->id, {},
         {{{RefusalCode::ReturnOfReturn}, "Cannot return a return transaction", "لا يمكن إرجاع عملية إرجاع"},
          fullyReturned}},
        {"partial without lines", Return, id, {},
         {{{RefusalCode::SaleReturnWithoutLines}, "Return must have items for partial return",
           "يجب أن يحتوي الإرجاع الجزئي على أصناف"}}},
        {"31 days old", FullReturn, *oldSale->id, {},
         {{{RefusalCode::ReturnPeriodExpired, {"30"}}, "Return period expired (30 days limit)",
           "انتهت مدة الإرجاع (الحد " + iso("30") + " يومًا)"}}},
        {"all returned", FullReturn, *returned->id, {}, {fullyReturned}},
        {"a unit not sold", Return, id, {notSold},
         {{{RefusalCode::LineNotInSale, {"Tea box"}}, "Item Tea box not found in original sale",
           "الصنف " + iso("Tea box") + " غير موجود في عملية البيع الأصلية"}}},
        {"its line all returned", Return, *twoLines->id, {piece(1)},
         {{{RefusalCode::LineFullyReturned, {"Tea"}}, "Item Tea has already been fully returned",
           "تم إرجاع الصنف " + iso("Tea") + " بالكامل مسبقًا"}}},
        {"more than is left", Return, id, {piece(5)},
         {{{RefusalCode::ReturnQuantityAboveRemaining, {"Tea", "4.0"}},
           "Return quantity for Tea exceeds remaining returnable quantity (4.0)",
           "كمية الإرجاع لـ " + iso("Tea") + " تتجاوز الكمية المتبقية القابلة للإرجاع (" + iso("4.0") + ")"}}},
        {"a negative quantity", Return, id, {piece(-1)},
         {{{RefusalCode::CorrectionQuantityNotPositive, {"Tea"}}, "Item Tea quantity must be positive",
           "يجب أن تكون كمية الصنف " + iso("Tea") + " موجبة"}}},
        {"credit of a return", Credit, *aReturn->id, {piece(1, 1, 0)},
         {{{RefusalCode::CreditNoteNotAllowed}, "Cannot create credit note for this transaction type",
           "لا يمكن إنشاء إشعار دائن لهذا النوع من العمليات"},
          {{RefusalCode::CreditAboveSaleTotal}, "Credit amount cannot exceed original sale total",
           "لا يمكن أن يتجاوز المبلغ الدائن إجمالي عملية البيع الأصلية"}}},
        {"credit without lines", Credit, id, {},
         {{{RefusalCode::CreditNoteWithoutLines}, "Credit note must have price adjustments",
           "يجب أن يحتوي الإشعار الدائن على تعديلات أسعار"}}},
        {"credit above the sale", Credit, id, {piece(4, 12, 1.8)},
         {{{RefusalCode::CreditAboveSaleTotal}, "Credit amount cannot exceed original sale total",
           "لا يمكن أن يتجاوز المبلغ الدائن إجمالي عملية البيع الأصلية"}}},
        {"credit at no price", Credit, id, {piece(1, 0, 0)},
         {{{RefusalCode::PriceAdjustmentNotPositive, {"Tea"}}, "Price adjustment for Tea must be positive",
           "يجب أن يكون تعديل سعر " + iso("Tea") + " موجبًا"}}},
        {"debit of a return", Debit, *aReturn->id, {piece(1, 1, 0)},
         {{{RefusalCode::DebitNoteOfReturn}, "Cannot create debit note for return transaction",
           "لا يمكن إنشاء إشعار مدين لعملية إرجاع"}}},
        {"debit without lines", Debit, id, {},
         {{{RefusalCode::DebitNoteWithoutLines}, "Debit note must have price adjustments",
           "يجب أن يحتوي الإشعار المدين على تعديلات أسعار"}}},
        {"debit of no quantity", Debit, id, {piece(0, 1, 0)},
         {{{RefusalCode::CorrectionQuantityNotPositive, {"Tea"}}, "Item Tea quantity must be positive",
           "يجب أن تكون كمية الصنف " + iso("Tea") + " موجبة"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = snapshot();
        // An empty list of lines is an error for a return by lines and the normal form for a
        // return of the whole document, so the kind has to be passed and cannot be guessed from
        // the lines.
        const Outcome<Sell> outcome =
            c.kind == Credit  ? sales().createCreditNote(clerk, c.saleId, c.lines, QString())
            : c.kind == Debit ? sales().createDebitNote(clerk, c.saleId, c.lines, QString())
                              : sales().processReturn(clerk, c.saleId, c.lines, QString(),
                                  c.kind == FullReturn ? ReturnKind::WholeDocument : ReturnKind::Lines);
        ASSERT_FALSE(outcome);
        // Compares codes, values and both wordings with the expected reasons.
        expectRefusals(outcome.refusals(), c.reasons);
        EXPECT_EQ(snapshot(), before);
    }
    // A sale credited in full still takes its goods back, giving nothing more.
    const auto creditedBack = sales().processReturn(clerk, *credited->id, {}, QString(), ReturnKind::WholeDocument);
    ASSERT_TRUE(creditedBack);
    // 57.50 sold less 57.50 credited leaves nothing to refund, yet the return is accepted so that
    // the goods can go back into stock.
    EXPECT_DOUBLE_EQ(creditedBack->total, 0);
}

// An open order lies in the sales table like a sale but was not posted. Correcting it would book a
// refund for something that brought in no money.
TEST_F(SalesHelperTest, AnOpenTableOrderCannotBeReturnedOrCredited)
{
    // Made to look like a sale, with a payment type and the right total of 5 × 11.50, so that its
    // being open is the one difference.
    Sell order{.user = QStringLiteral("u1"), .userName = QStringLiteral("Amal"), .type = QStringLiteral("Cash"),
               .total = 57.5, .tableId = QStringLiteral("t1"), .items = {piece(5)}};
    const auto open = sales().saveOpenOrder(seller, order);
    ASSERT_TRUE(open);
    const QString id = *open->id;
    const QString before = snapshot();
    // The answer is the same as for an id that does not exist.
    const Refusals notASale{{RefusalCode::RecordMissing}};
    EXPECT_EQ(sales().processReturn(clerk, id, {piece(1)}, QString(), ReturnKind::Lines).refusals(), notASale);
    EXPECT_EQ(sales().processReturn(clerk, id, {}, QString(), ReturnKind::WholeDocument).refusals(), notASale);
    EXPECT_EQ(sales().createCreditNote(clerk, id, {piece(5, 1, 0.15)}, QString()).refusals(), notASale);
    EXPECT_EQ(sales().createDebitNote(clerk, id, {piece(5, 1, 0.15)}, QString()).refusals(), notASale);
    EXPECT_EQ(snapshot(), before);
}

// Goes through the life of a table's order: saved, changed in place, guarded against a second one,
// paid as a new sale and then deleted. Until it is paid, stock, journal, counters and queue stay
// untouched.
TEST_F(SalesHelperTest, OpenTableOrdersAreSavedInPlaceAndNeverPosted)
{
    const QString before = storedCounter("currentSell");
    // Compared as a count before and after, because creating the fixture's item and customer may
    // have left rows in the queue.
    const long long queue = rowCount("sync_queue");
    Sell order{.user = QStringLiteral("u1"), .userName = QStringLiteral("Amal"), .type = QStringLiteral("sell"),
               .tableId = QStringLiteral("t1"), .items = {piece(1)}};
    const auto first = sales().saveOpenOrder(seller, order);
    ASSERT_TRUE(first);
    // The id turns the second save into a change of the same order. Without it the save would be a
    // second order at the table and be refused, as tested further down.
    order.id = first->id;
    order.items = {piece(2), box(1)};
    const auto second = sales().saveOpenOrder(seller, order);
    ASSERT_TRUE(second);

    EXPECT_EQ(rowCount("sales"), 1);
    const auto row = *db().queryOne(QStringLiteral("SELECT status, syncStatus, invoiceNo FROM sales"));
    EXPECT_EQ(row["status"], "open");
    // The status that goes with an order that is not sent up; the queue count below confirms that
    // no row was added.
    EXPECT_EQ(row["syncStatus"], -2);
    // No number is given to an open order, so an abandoned one leaves no gap in the invoices.
    EXPECT_EQ(row["invoiceNo"], "");
    ASSERT_EQ(second->items.size(), 2u);
    EXPECT_DOUBLE_EQ(second->items[0].qty, 2);
    // Two lines and not three: the line of the first save is no longer there beside the new ones.
    EXPECT_EQ(rowCount("sales_items"), 2);
    EXPECT_DOUBLE_EQ(stock(), 100);
    EXPECT_EQ(rowCount("stock_movements"), 0);
    EXPECT_EQ(rowCount("journal_entries"), 0);
    EXPECT_EQ(rowCount("sync_queue"), queue);
    EXPECT_EQ(storedCounter("currentSell"), before);
    EXPECT_EQ(sales().findOpenSaleForTable(QStringLiteral("t1"))->id, first->id);

    // One open order per table; no table, no order.
    Sell other = order;
    // The same table without an id means a new order, and the table already has one.
    other.id.reset();
    EXPECT_FALSE(sales().saveOpenOrder(seller, other));
    other.tableId.reset();
    EXPECT_FALSE(sales().saveOpenOrder(seller, other));

    // Paying it: a numbered sale, then the open order goes.
    const auto paid = sales().createSale(seller, cashSale(second->items, 161));
    ASSERT_TRUE(paid);
    EXPECT_NE(paid->id, first->id);
    // A posted sale is neither overwritten nor deleted through the open-order calls.
    Sell overwrite = order;
    // An order that carries the id of a posted sale would overwrite booked figures, so the save
    // must look at the stored row and refuse.
    overwrite.id = paid->id;
    EXPECT_FALSE(sales().saveOpenOrder(seller, overwrite));
    EXPECT_EQ(sales().deleteOpenOrder(seller, *paid->id).refusals(), Refusals{{RefusalCode::NotAnOpenOrder}});
    EXPECT_TRUE(sales().findSale(*paid->id));
    // The result is the number of orders deleted.
    EXPECT_EQ(*sales().deleteOpenOrder(seller, *first->id), 1);
    EXPECT_FALSE(sales().findSale(*first->id));
    // The lines go with the order; left behind, they would belong to nothing.
    EXPECT_EQ(db().query(QStringLiteral("SELECT 1 FROM sales_items WHERE invoiceId = ?"), {jText(*first->id)}).size(), 0u);
}

// A table's order is read and compared column by column without the general record
// reads: what the save returns and what the table's read gives must be what the
// general sale read gives, through new, kept, changed, dropped and reordered lines.
TEST_F(SalesHelperTest, AnOpenOrderReadsAndSavesAsTheGeneralSaleReadGivesIt)
{
    // Amounts with more than two decimals and texts with commas, quotes and Arabic letters:
    // whatever is rounded, cut or wrongly quoted on the way shows up in the comparison.
    SellItem odd = box(0.125, 120.004, 18.0006);
    odd.name = QStringLiteral("شاي, \"كبير\"");
    // Empty and not missing: the two must stay apart when stored and read.
    odd.nameEn = QStringLiteral("");
    // A backslash and the letter n, two characters, which must not come back as a line break.
    odd.unitNameEn = QStringLiteral("Box\\n");
    odd.category = QStringLiteral("drinks");
    // The empty and the blank entry are dropped on the way; the check at the end of the loop
    // expects "mint" and "sugar".
    odd.extras = {QStringLiteral("mint"), QStringLiteral(""), QStringLiteral(" "), QStringLiteral("sugar")};
    odd.sourceLineId = QStringLiteral("line-0");
    odd.syncStatus = 3;
    odd.discount = 1.005;
    odd.itemTaxPerc = 15;  // memory only: not stored, not read back
    // Turns lines into texts so that whole lists compare at once and a difference can be read. The
    // invoice id and a mark for the tax percentage are added by hand, so they take part in the
    // comparison too.
    const auto lines = [](const std::vector<SellItem>& items) {
        std::vector<std::string> out;
        for (const SellItem& line : items)
            out.push_back(dumpJson(line.toMap(line.invoiceId)) + " " + line.invoiceId.toStdString() +
                          (line.itemTaxPerc ? " taxPerc" : ""));
        return out;
    };
    Sell order{.user = QStringLiteral("u1"), .userName = QStringLiteral("Amal"), .type = QStringLiteral("cash"),
               .tableId = QStringLiteral("t1"), .items = {piece(1), odd}};
    // A step changes the lines it is given; the one that fills the header reaches the order itself
    // through its capture.
    struct Step {
        const char* name;
        std::function<void(std::vector<SellItem>&)> change;
    };
    // The steps build on each other, as every step starts from the order the step before saved.
    // Moving one changes the lines the later ones see: the swap needs two lines, and the step with
    // repeated texts reads the second by index.
    const std::vector<Step> steps{
        {"new order", [](std::vector<SellItem>&) {}},
        {"a kept line changed", [](std::vector<SellItem>& items) { items[0].qty = 2.5; items[0].unitNameEn = QStringLiteral("Piece"); }},
        {"a line added", [](std::vector<SellItem>& items) { items.push_back(piece(3, 9.99, 1.4985, 0.5)); }},
        {"a line dropped", [](std::vector<SellItem>& items) { items.erase(items.begin()); }},
        {"lines reordered", [](std::vector<SellItem>& items) { std::swap(items[0], items[1]); }},
        {"a new line first", [](std::vector<SellItem>& items) { items.insert(items.begin(), box(1)); }},
        {"the header filled in", [&order](std::vector<SellItem>&) {
             order.customer = QStringLiteral("c-7");
             order.customerName = QStringLiteral("مطعم \"النخيل\", فرع 2");
             order.customerTaxNo = QStringLiteral("300000000000003");
             order.customerPhone = QStringLiteral("");
             order.cash = 10.005;
             order.ePayment = 0.125;
             order.tax = 1.4985;
             order.discount = 0.5;
             order.total = 11.49;
             order.paid = 0;
             order.address = QStringLiteral("Street 5\nFloor 2");
             order.tableName = QStringLiteral("T-1 نافذة");
             order.waiter = QStringLiteral("w1");
             order.waiterName = QStringLiteral("Sami");
             order.orderType = QStringLiteral("takeaway");
             order.invoiceId = QStringLiteral("");
             // The time has microseconds, so a read that keeps just milliseconds or seconds is
             // caught.
             order.createdAt = *DateTime::parse(QStringLiteral("2026-03-01T23:59:58.123456"));
         }},
        // Lines read one after the other share the texts that repeat; a NULL between
        // two equal texts is still a NULL.
        {"texts repeated across lines, NULL between", [](std::vector<SellItem>& items) {
             // The English names now run "Tea", missing, "Tea", "Tea", with the remaining line
             // after the second. A read that reuses the text of an earlier line must not give it
             // to the one that has none.
             items[0].nameEn = QStringLiteral("Tea");
             items[1].nameEn.reset();
             items[1].sourceLineId = QStringLiteral("line-0");
             SellItem third = box(2);
             third.nameEn = QStringLiteral("Tea");
             third.sourceLineId.reset();
             items.push_back(third);
             SellItem fourth = piece(1);
             fourth.nameEn = QStringLiteral("Tea");
             fourth.sourceLineId = QStringLiteral("line-0");
             items.push_back(fourth);
         }},
        {"unchanged", [](std::vector<SellItem>&) {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(order.items);
        const auto saved = sales().saveOpenOrder(seller, order);
        ASSERT_TRUE(saved);
        // The general read is the yardstick; the table's read and the answer of the save are both
        // held against it.
        const std::optional<Sell> general = sales().findSale(*saved->id);
        const std::optional<Sell> atTable = sales().findOpenSaleForTable(QStringLiteral("t1"));
        ASSERT_TRUE(general && atTable);
        EXPECT_EQ(lines(saved->items), lines(general->items));
        EXPECT_EQ(lines(atTable->items), lines(general->items));
        EXPECT_EQ(dumpJson(atTable->toMap()), dumpJson(general->toMap()));
        EXPECT_EQ(atTable->fees.size(), general->fees.size());
        EXPECT_EQ(dumpJson(saved->toMap()), dumpJson(general->toMap()));
        // Times are compared as values too, apart from the form they take in the texts above.
        EXPECT_EQ(atTable->createdAt, general->createdAt);
        EXPECT_EQ(atTable->lastModified, general->lastModified);
        ASSERT_EQ(general->items.size(), order.items.size());
        // The filter keeps entries with at least one character that is not a blank, which is what
        // the stored extras should have been reduced to.
        EXPECT_EQ(general->items.back().extras, order.items.back().extras.filter(QRegularExpression(QStringLiteral("\\S"))));
        // Goes on with the saved order, whose lines now have ids, so the next step is a change and
        // not a new order.
        order = *saved;
    }
}

// A waiter's request hands the lines it read back to the save, and the save writes only
// the header's changed columns: the rows stored must be those the plain save stores, and
// every change of the header must reach the file.
TEST_F(SalesHelperTest, SavingAnOpenOrderWithItsLinesAsReadStoresWhatThePlainSaveStores)
{
    // Reads the raw rows with all their columns and not through the helper, so a fault shared by
    // saving and reading cannot hide. Lines come by row id, so their stored order is compared as
    // well.
    const auto rows = [&](const QString& id) {
        std::vector<std::string> out;
        Json header = *db().queryOne(QStringLiteral("SELECT * FROM sales WHERE id = ?"), {jText(id)});
        header.erase("lastModified");  // the time of the save
        out.push_back(dumpJson(header));
        for (const Json& line : db().query(QStringLiteral("SELECT * FROM sales_items WHERE invoiceId = ? ORDER BY rowid"),
                                            {jText(id)}))
            out.push_back(dumpJson(line));
        for (Json fee : db().query(QStringLiteral("SELECT * FROM sell_fees WHERE saleId = ? ORDER BY rowid"), {jText(id)})) {
            fee.erase("id");  // new on every save
            out.push_back(dumpJson(fee));
        }
        return out;
    };
    Sell first{.type = QStringLiteral("cash"), .tableId = QStringLiteral("t1"), .tableName = QStringLiteral("One"),
               .items = {piece(1), box(2)}};
    const auto opened = sales().saveOpenOrder(seller, first);
    ASSERT_TRUE(opened);
    const QString id = *opened->id;
    // A step changes the order as a caller would, and may first alter the stored row behind the
    // helper's back.
    struct Step {
        const char* name;
        std::function<void(Sell&)> change;
        const char* storedBefore = nullptr;  // SQL run on the stored order before the step, its id bound
    };
    // The steps run on one order and build on each other. The total of 45.50 does not match the
    // lines and is saved all the same, since an open order's sums are not compared with its lines.
    const std::vector<Step> steps{
        {"unchanged", [](Sell&) {}},
        {"a line's quantity and the totals", [](Sell& o) { o.items[0].qty = 3; o.total = 45.5; o.tax = 4.5; }},
        {"a line added", [](Sell& o) { o.items.push_back(piece(2, 9.99, 1.4985, 0.5)); o.discount = 1; }},
        {"a line dropped and the table renamed", [](Sell& o) { o.items.erase(o.items.begin()); o.tableName = QStringLiteral("Two"); }},
        {"lines reordered", [](Sell& o) { std::swap(o.items[0], o.items[1]); o.customerName = QStringLiteral("Sami"); }},
        {"a customer name cleared", [](Sell& o) { o.customerName.reset(); }},
        {"a fee added", [](Sell& o) {
             o.fees.push_back(SellFee{.name = QStringLiteral("Service"), .amount = 5,
                                      .lastModified = *DateTime::local(2026, 3, 1, 12)});
         }},
        {"a line added to an order with a fee", [](Sell& o) { o.items.push_back(box(1)); }},
        {"the fee dropped", [](Sell& o) { o.fees.clear(); }},
        // A time stored in another form than the one written is written again in it;
        // one in that form stays as it is.
        {"a line's time stored in another form", [](Sell&) {},
         "UPDATE sales_items SET lastModified = '2026-03-01 12:00:00' WHERE rowid = "
         "(SELECT min(rowid) FROM sales_items WHERE invoiceId = ?)"},
        {"a line's time stored with micros and in UTC", [](Sell& o) { o.items.back().qty = 4; },
         "UPDATE sales_items SET lastModified = '2026-03-01T09:00:00.000250Z' WHERE rowid = "
         "(SELECT max(rowid) FROM sales_items WHERE invoiceId = ?)"},
    };
    for (std::size_t at = 0; at < steps.size(); ++at) {
        const Step& step = steps[at];
        SCOPED_TRACE(step.name);
        // Run before both rounds and outside their transactions, so the rollback of the first
        // round does not undo it for the second.
        if (step.storedBefore) db().execute(QString::fromLatin1(step.storedBefore), {jText(id)});
        std::vector<std::string> handed, plain;
        Sell wanted;
        // The first round saves with the lines as read, the second without them. Both apply the
        // same step to the same stored order, so their rows can be compared.
        for (const bool withRead : {true, false}) {
            SqliteDatabase::Transaction tx(db());
            std::shared_ptr<const SalesHelper::OpenOrderRead> asRead;
            // Passing a pointer makes the read hand out what it found for later use; passing null
            // leaves asRead empty, and the save below then takes the plain way.
            std::optional<Sell> order = sales().findOpenSaleForTable(QStringLiteral("t1"), withRead ? &asRead : nullptr);
            ASSERT_TRUE(order);
            ASSERT_EQ(asRead != nullptr, withRead);
            // Applied once in each round to a freshly read order, so the change is not doubled.
            step.change(*order);
            // New lines take the same ids and times either way.
            for (std::size_t i = 0; i < order->items.size(); ++i)
                if (!order->items[i].id) {
                    // Made from step and position, so it is the same in both rounds and differs
                    // between steps. Ids made up by the save would differ and spoil the
                    // comparison.
                    order->items[i].id = QStringLiteral("new-line-%1-%2").arg(at).arg(i);
                    order->items[i].lastModified = *DateTime::local(2026, 3, 1, 12);
                }
            // In the second round the pointer is null, which is the plain save.
            const auto saved = sales().saveOpenOrder(seller, *order, asRead.get());
            ASSERT_TRUE(saved);
            // The order given back is the order as the general read gives it.
            EXPECT_EQ(dumpJson(saved->toMap()), dumpJson(sales().findSale(id)->toMap()));
            (withRead ? handed : plain) = rows(id);
            // After the loop this holds the order of the plain round, the one that is committed.
            wanted = *order;
            if (!withRead) tx.commit();  // the first is rolled back: both start from the same rows
        }
        EXPECT_EQ(handed, plain);
        // Equal rows would not be enough, as both ways could miss the same change; so the stored
        // header is also held against what the step asked for.
        const std::optional<Sell> stored = sales().findSale(id);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->total, wanted.total);
        EXPECT_EQ(stored->tax, wanted.tax);
        EXPECT_EQ(stored->discount, wanted.discount);
        EXPECT_EQ(stored->tableName, wanted.tableName);
        EXPECT_EQ(stored->customerName, wanted.customerName);
        EXPECT_EQ(stored->items.size(), wanted.items.size());
        // Fees have a read of their own, which must show the one added and then its removal.
        EXPECT_EQ(sales().findOpenSaleFees(id).size(), wanted.fees.size());
    }

    // Lines read for another order are not used.
    std::shared_ptr<const SalesHelper::OpenOrderRead> otherRead;
    ASSERT_TRUE(sales().saveOpenOrder(seller, Sell{.type = QStringLiteral("cash"), .tableId = QStringLiteral("t2"),
                                                   .items = {box(1)}}));
    // Fills the read from table t2, to be handed to the save of the order at t1.
    ASSERT_TRUE(sales().findOpenSaleForTable(QStringLiteral("t2"), &otherRead));
    std::optional<Sell> order = sales().findOpenSaleForTable(QStringLiteral("t1"));
    order->items.front().qty = 7;
    ASSERT_TRUE(sales().saveOpenOrder(seller, *order, otherRead.get()));
    // The change arrives although the read belongs to another order, so the save must notice the
    // mismatch and not compare against foreign lines.
    EXPECT_EQ(sales().findSale(id)->items.front().qty, 7);
}

// Each open-order write names why it refused, writes nothing then, and stores the order
// as the acting user's.
TEST_F(SalesHelperTest, OpenOrderWritesGiveTheirRefusalCodesAndKeepTheActingUser)
{
    const User waiter = actingUser(QStringLiteral("u-w"), QStringLiteral("Waiter"), {QStringLiteral("sell")});
    // Has the role for corrections but not the one for selling, and may therefore not write
    // orders.
    const User viewer = actingUser(QStringLiteral("u-v"), QStringLiteral("Viewer"), {QStringLiteral("sales")});
    const RestaurantTable t1{.id = QStringLiteral("t1"), .name = QStringLiteral("One")};
    const RestaurantTable t2{.id = QStringLiteral("t2"), .name = QStringLiteral("Two")};
    // Names another user and has no id: each save of this order is a new one, which matters for
    // the case at the taken table.
    Sell order{.user = QStringLiteral("someone-else"), .type = QStringLiteral("sell"), .total = 11.5,
               .tableId = t1.id, .items = {piece(1)}};
    const auto atOne = sales().saveOpenOrder(waiter, order);
    ASSERT_TRUE(atOne);
    // The name given in the order is replaced by the acting user's id.
    EXPECT_EQ(sales().findSale(*atOne->id)->user, QStringLiteral("u-w"));
    Sell second = order;
    second.tableId = t2.id;
    // Takes the second table, so that moving the first order there must fail.
    const auto atTwo = sales().saveOpenOrder(waiter, second);
    ASSERT_TRUE(atTwo);
    const auto paid = sales().createSale(seller, cashSale({piece(1)}, 11.5));
    ASSERT_TRUE(paid);
    Sell withoutTable = order;
    withoutTable.tableId.reset();
    Sell overPaid = order;
    // The id of a posted sale on an otherwise sound order.
    overPaid.id = paid->id;

    const Refusals noRole{{RefusalCode::MissingRole, {QStringLiteral("sell")}}};
    struct Case {
        const char* name;
        // Gives back the refusals and not the outcome, because saving, deleting and moving answer
        // with different result types.
        std::function<Refusals()> write;
        Refusals expected;
    };
    // The role is tried on sound requests, so that it is the one reason to refuse. The other cases
    // are made by the waiter, who has the role.
    const Case cases[] = {
        {"save without the role", [&] { return sales().saveOpenOrder(viewer, order).refusals(); }, noRole},
        {"save without a table", [&] { return sales().saveOpenOrder(waiter, withoutTable).refusals(); },
         {{RefusalCode::OpenOrderWithoutTable}}},
        {"save over a sale", [&] { return sales().saveOpenOrder(waiter, overPaid).refusals(); },
         {{RefusalCode::NotAnOpenOrder}}},
        {"save at a taken table", [&] { return sales().saveOpenOrder(waiter, order).refusals(); },
         {{RefusalCode::TableHasOpenOrder}}},
        {"delete without the role", [&] { return sales().deleteOpenOrder(viewer, *atOne->id).refusals(); }, noRole},
        {"delete a sale", [&] { return sales().deleteOpenOrder(waiter, *paid->id).refusals(); },
         {{RefusalCode::NotAnOpenOrder}}},
        {"move without the role", [&] { return sales().moveOpenOrder(viewer, *atOne->id, t2).refusals(); }, noRole},
        {"move a sale", [&] { return sales().moveOpenOrder(waiter, *paid->id, t2).refusals(); },
         {{RefusalCode::NotAnOpenOrder}}},
        {"move to a taken table", [&] { return sales().moveOpenOrder(waiter, *atOne->id, t2).refusals(); },
         {{RefusalCode::TableHasOpenOrder}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = snapshot();
        EXPECT_EQ(c.write(), c.expected);
        EXPECT_EQ(snapshot(), before);
    }

    // Frees the second table, after which the very move refused above has to succeed.
    ASSERT_EQ(*sales().deleteOpenOrder(waiter, *atTwo->id), 1);
    const auto moved = sales().moveOpenOrder(waiter, *atOne->id, t2);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->tableId, t2.id);
    // The order carries the table's name beside its id, and both must change with the move.
    EXPECT_EQ(moved->tableName, QStringLiteral("Two"));
}


// A saved-again order comes back exactly as given, line for line in its order, whatever
// was edited; lines left as they were keep their rows (not deleted and written again)
// when the kept ones still lead in their stored order.
TEST_F(SalesHelperTest, AnOpenOrderSavedAgainComesBackAsGivenRewritingOnlyWhatChanged)
{
    using Lines = std::vector<SellItem>;
    // Takes the line by value, so the stored lines in the caller's list stay as they are.
    const auto withExtras = [](SellItem line, QStringList extras) {
        line.extras = std::move(extras);
        return line;
    };
    struct Case {
        const char* name;
        // Builds the new list from the stored lines. Those taken over keep their ids, by which the
        // save knows them; piece() and box() have none and are new.
        std::function<Lines(const Lines&)> edit;
        bool rowsKept;  // the untouched lines' rows stay
    };
    // Rows can stay as long as the kept lines come first and in their old order. After a swap, or
    // with a new line in front, the stored order no longer fits and the three lines are written
    // again. An order may also be saved with no lines.
    const Case cases[] = {
        {"lines added at the end", [&](const Lines& s) { return Lines{s[0], s[1], s[2], piece(4), box(2)}; }, true},
        {"a line's quantity and discount changed, one added",
         [&](const Lines& s) {
             Lines out = s;
             out[1].qty = 5;
             out[1].discount = 0.5;
             out.push_back(piece(1, 10, 1.5, 1));
             return out;
         },
         true},
        {"a line's add-ons taken away", [&](const Lines& s) { return Lines{s[0], withExtras(s[1], {}), s[2]}; }, true},
        {"the middle line removed", [&](const Lines& s) { return Lines{s[0], s[2]}; }, true},
        {"nothing changed", [&](const Lines& s) { return s; }, true},
        {"two lines swapped", [&](const Lines& s) { return Lines{s[1], s[0], s[2]}; }, false},
        {"a new line first", [&](const Lines& s) { return Lines{piece(7), s[0], s[1], s[2]}; }, false},
        {"every line new", [&](const Lines&) { return Lines{box(3), piece(2)}; }, false},
        {"all lines gone", [&](const Lines&) { return Lines{}; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs the table free, and the lines are removed before the orders they belong
        // to.
        db().executeScript(QStringLiteral("DELETE FROM sales_items; DELETE FROM sales;"));
        Sell order{.type = QStringLiteral("sell"), .tableId = QStringLiteral("t1"),
                   .items = {piece(1), withExtras(box(1), {QStringLiteral("x2"), QStringLiteral("x1")}), piece(3, 9)}};
        const auto first = sales().saveOpenOrder(seller, order);
        ASSERT_TRUE(first);
        // The triggers note every line inserted or deleted from here on. They are temporary and
        // stay for the later cases, where they also see the first save; the log is therefore
        // emptied here, after that save and before the one under test. Updates are not noted.
        db().executeScript(QStringLiteral(
            "CREATE TEMP TABLE IF NOT EXISTS line_writes (op TEXT); DELETE FROM line_writes;"
            "CREATE TEMP TRIGGER IF NOT EXISTS line_inserted AFTER INSERT ON main.sales_items "
            "BEGIN INSERT INTO line_writes VALUES ('insert'); END;"
            "CREATE TEMP TRIGGER IF NOT EXISTS line_deleted AFTER DELETE ON main.sales_items "
            "BEGIN INSERT INTO line_writes VALUES ('delete'); END;"));
        order.id = first->id;
        order.items = c.edit(first->items);
        const auto saved = sales().saveOpenOrder(seller, order);
        ASSERT_TRUE(saved);
        const auto back = sales().findSale(*first->id);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->items.size(), order.items.size());
        EXPECT_EQ(rowCount("sales_items"), static_cast<long long>(order.items.size()));
        // What the save answers is what a read finds.
        EXPECT_EQ(dumpJson(saved->toMap()), dumpJson(back->toMap()));
        ASSERT_EQ(saved->items.size(), back->items.size());
        for (std::size_t i = 0; i < back->items.size(); ++i)
            EXPECT_EQ(dumpJson(saved->items[i].toMap(*first->id)), dumpJson(back->items[i].toMap(*first->id)));
        for (std::size_t i = 0; i < order.items.size(); ++i) {
            const SellItem& want = order.items[i];
            const SellItem& got = back->items[i];
            SCOPED_TRACE(i);
            // New lines had no id to compare; for lines taken over, the id must be the same as
            // before.
            if (want.id) {
                EXPECT_EQ(got.id, want.id);
            }
            EXPECT_EQ(got.unit, want.unit);
            EXPECT_DOUBLE_EQ(got.qty, want.qty);
            EXPECT_DOUBLE_EQ(got.price, want.price);
            EXPECT_DOUBLE_EQ(got.tax, want.tax);
            EXPECT_DOUBLE_EQ(got.discount, want.discount);
            EXPECT_EQ(got.extras, want.extras);
            EXPECT_EQ(got.invoiceId, *first->id);
        }
        // Counts the noted operations of one kind since the log was emptied.
        const auto writes = [&](const char* op) {
            return (*db().queryOne(QStringLiteral("SELECT count(*) AS n FROM line_writes WHERE op = ?"),
                                   {Json(op)}))["n"].get<long long>();
        };
        // Lines are told apart by id. A new one has none and matches no stored line, so it counts
        // as added; a stored one missing from the new list counts as dropped.
        long long added = 0, dropped = 0;
        for (const SellItem& line : order.items)
            added += std::none_of(first->items.begin(), first->items.end(), [&](const SellItem& was) { return was.id == line.id; });
        for (const SellItem& was : first->items)
            dropped += std::none_of(order.items.begin(), order.items.end(), [&](const SellItem& line) { return was.id == line.id; });
        // With the middle line removed this means no insert and one delete. With a quantity
        // changed and a line added it is one insert and no delete, as the changed line is updated
        // in its row.
        if (c.rowsKept) {
            EXPECT_EQ(writes("insert"), added);
            EXPECT_EQ(writes("delete"), dropped);
        } else {
            EXPECT_EQ(writes("insert"), static_cast<long long>(order.items.size()));
            // The three lines of the first save.
            EXPECT_EQ(writes("delete"), 3);
        }
    }
}
TEST_F(SalesHelperTest, RestaurantTablesListActiveOnesInOrderAndQueueThemselves)
{
    RestaurantTableHelper& tables = *service().restaurantTableHelper;
    // B is created before A with the same index, so the order expected below cannot come from the
    // order of creation.
    const auto b = tables.createRestaurantTable(shopOwner(), {.name = QStringLiteral("B"), .reorderIndex = 1});
    const auto a = tables.createRestaurantTable(shopOwner(), {.name = QStringLiteral("A"), .reorderIndex = 1});
    const auto first = tables.createRestaurantTable(shopOwner(), {.name = QStringLiteral("Z"), .reorderIndex = 0});
    const auto hidden = tables.createRestaurantTable(shopOwner(), {.name = QStringLiteral("C"), .reorderIndex = 0, .active = false});
    ASSERT_TRUE(a && b && first && hidden);
    QStringList names;
    for (const RestaurantTable& t : tables.findRestaurantTables()) names.append(t.name);
    // The index decides first, then the name: Z at 0, then A and B at 1. The inactive table is
    // left out although its index is 0.
    EXPECT_EQ(names, (QStringList{"Z", "A", "B"}));
    // Looked up by its id, an inactive table is still found; just the list hides it.
    EXPECT_TRUE(tables.findRestaurantTable(*hidden->id));

    // Tables have no cloud document for creates and updates; only the deletion goes up.
    RestaurantTable renamed = *a;
    renamed.name = QStringLiteral("AA");
    EXPECT_EQ(tables.updateRestaurantTable(shopOwner(), renamed)->name, QStringLiteral("AA"));
    EXPECT_EQ(queued("restaurant_tables", *a->id), 0);
    // The one role needed to delete a table, without those of the shop owner.
    const User manager{.id = QStringLiteral("u-pos"), .roles = {QStringLiteral("posManage")}};
    EXPECT_EQ(*tables.deleteRestaurantTable(manager, *a->id), 1);
    EXPECT_FALSE(tables.findRestaurantTable(*a->id));
    EXPECT_EQ(queuedRows(db()).back(), (QueuedRow{"restaurant_tables", *a->id, "DELETE"}));
    // Deleting an unknown table is not an error; it answers with 0 deleted.
    EXPECT_EQ(*tables.deleteRestaurantTable(manager, QStringLiteral("nope")), 0);
}

// What comes from the cloud is stored and not posted again, and what the cloud deletes is undone
// if it was posted here. Neither may queue anything, or the change would be sent back to where it
// came from.
TEST_F(SalesHelperTest, CloudSalesAreStoredAsSentAndDeletesTakeBackWhatTheyPosted)
{
    db().execute(QStringLiteral("DELETE FROM sync_queue"));
    // All balances as one text in a fixed order, so the end of the test can compare the whole
    // chart at once.
    const QString ledgerBefore = qs(dumpJson(db().query(QStringLiteral("SELECT id, balance FROM accounts ORDER BY id"))));

    // Another till's sale: stored with its lines and fees; no stock, entry or queue row.
    Sell remote = cashSale({piece(2)}, 23);
    remote.id = QStringLiteral("cloud-sale");
    remote.invoiceNo = QStringLiteral("000000077");
    remote.fees = {SellFee{.name = QStringLiteral("Service"), .amount = 1, .accountId = QStringLiteral("acc-421")}};
    // The document that would be sent for a new sale doubles as the one received.
    sales().applyServerUpsert(remote.toServerCreate());
    auto stored = sales().findSale(QStringLiteral("cloud-sale"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->invoiceNo, QStringLiteral("000000077"));
    // Marked differently from an open order, which has -2.
    EXPECT_EQ(stored->syncStatus, 1);
    ASSERT_EQ(stored->items.size(), 1u);
    EXPECT_DOUBLE_EQ(stored->items[0].qty, 2);
    EXPECT_EQ(rowCount("sell_fees"), 1);
    // An update takes the header and keeps the lines.
    remote.customerName = QStringLiteral("Hala");
    // Changed lines in the update are ignored, and the stored quantity stays at 2.
    remote.items = {piece(7)};
    sales().applyServerUpsert(remote.toServerCreate());
    stored = sales().findSale(QStringLiteral("cloud-sale"));
    EXPECT_EQ(stored->customerName, QStringLiteral("Hala"));
    ASSERT_EQ(stored->items.size(), 1u);
    EXPECT_DOUBLE_EQ(stored->items[0].qty, 2);
    EXPECT_DOUBLE_EQ(stock(), 100);
    EXPECT_EQ(rowCount("journal_entries"), 0);
    sales().applyServerDelete(QStringLiteral("cloud-sale"));
    EXPECT_FALSE(sales().findSale(QStringLiteral("cloud-sale")));
    EXPECT_EQ(rowCount("sales_items") + rowCount("sell_fees"), 0);
    // The stock stays where it was: this sale took nothing from it here, so deleting it must not
    // give anything back.
    EXPECT_DOUBLE_EQ(stock(), 100);

    // A sale and a return posted here, then removed by the cloud: stock, balances and
    // entries come back to where they were; counters stay advanced.
    const auto local = sales().createSale(seller, cashSale({piece(5), box(1)}, 195.5));
    ASSERT_TRUE(local);
    const auto returned = sales().processReturn(clerk, *local->id, {piece(2)}, QString(), ReturnKind::Lines);
    ASSERT_TRUE(returned);
    EXPECT_DOUBLE_EQ(stock(), 100 - 5 - 12 + 2);
    db().execute(QStringLiteral("DELETE FROM sync_queue"));
    sales().applyServerDelete(*returned->id);
    // Undoing the return takes its two pieces out again, 85 − 2 = 83.
    EXPECT_DOUBLE_EQ(stock(), 83);
    // The 23 refunded are back in the till account, which again shows the full amount of the sale.
    EXPECT_NEAR(balanceOf("12101"), 195.5, 1e-9);
    sales().applyServerDelete(*local->id);
    // Undoing the sale gives back its 5 pieces and the box of 12: 83 + 17 = 100.
    EXPECT_DOUBLE_EQ(stock(), 100);
    for (const char* no : {"1", "12101", "421", "216", "422"}) {
        EXPECT_NEAR(balanceOf(no), 0, 1e-9) << no;
        // The ledger in memory has to follow the undoing as well, or the next sale would be posted
        // on old balances.
        EXPECT_NEAR(cachedBalanceOf(no), 0, 1e-9) << no;
    }
    EXPECT_EQ(qs(dumpJson(db().query(QStringLiteral("SELECT id, balance FROM accounts ORDER BY id")))), ledgerBefore);
    for (const char* table : {"sales", "sales_items", "journal_entries", "journal_entry_lines", "stock_movements"})
        EXPECT_EQ(rowCount(table), 0) << table;
    EXPECT_TRUE(queuedRows(db()).empty());
    // The depth must be back at 0 once the deletes are done.
    EXPECT_EQ(service().syncService->recoveryDepth(), 0);

    // An unknown id changes nothing.
    const QString before = snapshot();
    sales().applyServerDelete(QStringLiteral("nobody"));
    EXPECT_EQ(snapshot(), before);
}

// The same rule for tables, this time through the handler that takes the cloud's actions by record
// kind and verb.
TEST_F(SalesHelperTest, CloudRestaurantTablesAreInsertedUpdatedAndDeletedWithNothingQueuedBack)
{
    ActionHandler handler(service().syncService->stores());
    RestaurantTableHelper& tables = *service().restaurantTableHelper;
    db().execute(QStringLiteral("DELETE FROM sync_queue"));
    Json doc = Json::object();
    // The document carries its id as "_id", and the stored table must be found under that id.
    doc["_id"] = "cloud-t";
    doc["name"] = "Terrace";
    doc["nameEn"] = "Terrace";
    doc["reorderIndex"] = 3;
    doc["active"] = true;
    // The action names the kind in the singular, "restaurant_table", while the database table and
    // the queue use the plural.
    handler.apply(QStringLiteral("restaurant_table"), QStringLiteral("create"), doc);
    auto stored = tables.findRestaurantTable(QStringLiteral("cloud-t"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->syncStatus, 1);
    EXPECT_TRUE(stored->active);

    // The update reuses the whole document with two values changed, and the table is looked up
    // again under its old id.
    doc["name"] = "Garden";
    doc["active"] = false;
    handler.apply(QStringLiteral("restaurant_table"), QStringLiteral("update"), doc);
    stored = tables.findRestaurantTable(QStringLiteral("cloud-t"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, QStringLiteral("Garden"));
    EXPECT_FALSE(stored->active);
    // It is the only table in the database, so switching it off leaves the list empty while the
    // lookup by id still finds it.
    EXPECT_TRUE(tables.findRestaurantTables().empty());

    // For a deletion the payload is the bare id and not a document.
    handler.apply(QStringLiteral("restaurant_table"), QStringLiteral("delete"), jText(QStringLiteral("cloud-t")));
    EXPECT_FALSE(tables.findRestaurantTable(QStringLiteral("cloud-t")));
    EXPECT_TRUE(queuedRows(db()).empty());
    EXPECT_EQ(service().syncService->recoveryDepth(), 0);
}

}  // namespace
}  // namespace korval::test
