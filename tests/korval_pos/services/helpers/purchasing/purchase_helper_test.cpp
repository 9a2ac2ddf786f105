// Purchases and purchase returns: the payment vouchers of each payment type with their
// postings, stock and movements in primary units, the exact refusals that write
// nothing, the bounds of returns, and that a failure part-way leaves nothing behind.
#include "korval_pos/services/helpers/posting_fixture.h"

#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/services/helpers/access/role_rules.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/helpers/accounting/bond_helper.h"
#include "korval_pos/services/helpers/purchasing/purchase_helper.h"
#include "korval_pos/services/helpers/catalogue/stock_movement_helper.h"
#include "korval_shared/models/stock_movement.h"
#include "korval_shared/utils/log.h"

#include <functional>

namespace korval::test {
namespace {

constexpr std::int64_t kDay = std::int64_t(24) * 3600 * 1000 * 1000;

class PurchaseHelperTest : public PostingFixture {
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        addTea();
        addSupplier();
    }

    PurchaseHelper& helper() { return *service().purchaseHelper; }

    static BuyItem line(const char* unit, double qty, double price, double tax = 0)
    {
        return BuyItem{.item = QStringLiteral("tea"),
                       .name = QStringLiteral("شاي"),
                       .unit = QString::fromLatin1(unit),
                       .unitName = QString::fromLatin1(unit),
                       .qty = qty,
                       .price = price,
                       .tax = tax};
    }
    static Buy purchase(const char* type, double total, std::vector<BuyItem> lines, double cash = 0,
                        double ePayment = 0)
    {
        return Buy{.supplier = QStringLiteral("sup-1"),
                   .supplierName = QStringLiteral("Nile Traders"),
                   .user = QStringLiteral("u1"),
                   .userName = QStringLiteral("Salma"),
                   .type = QString::fromLatin1(type),
                   .cash = cash,
                   .ePayment = ePayment,
                   .total = total,
                   .items = std::move(lines),
                   .createdAt = DateTime::now()};
    }
    double stock()
    {
        return (*db().queryOne(QStringLiteral("SELECT qty FROM items WHERE id = 'tea'")))["qty"].get<double>();
    }
    std::vector<Bond> vouchers() { return service().bondHelper->findBonds(); }

    const User buyer{.id = QStringLiteral("u1"), .name = QStringLiteral("Salma"), .roles = {QStringLiteral("buy")}};
    const User returner{.id = QStringLiteral("u2"), .name = QStringLiteral("Omar"), .roles = {QStringLiteral("purchases")}};
    // A cash purchase of ten pieces at 10 with 15 tax: total 115.
    Buy storedCashPurchase()
    {
        auto stored = helper().createPurchase(buyer, purchase("Cash", 115, {line("tea-piece", 10, 10, 1.5)}, 115));
        EXPECT_TRUE(stored);
        Buy b = *stored;
        b.tax = 15;
        db().execute(QStringLiteral("UPDATE purchases SET tax = 15 WHERE id = ?"), {jText(*b.id)});
        return b;
    }
    Outcome<Buy> returnLines(const Buy& p, std::vector<BuyItem> lines, bool full = false)
    {
        return helper().processReturn(returner, *p.id, lines, QStringLiteral("damaged"),
                                      full ? ReturnKind::WholeDocument : ReturnKind::Lines);
    }
};

TEST_F(PurchaseHelperTest, EachPaymentTypeStoresThePurchaseStockMovementsAndItsVouchers)
{
    struct Expected {
        const char* from;  // account number, or the supplier
        double price;
        const char* type;
        const char* noteSuffix;
    };
    struct Case {
        const char* type;
        double total, cash, ePayment;
        std::vector<Expected> vouchers;
    };
    const std::vector<Case> cases = {
        {"Cash", 115, 115, 0, {{"12101", 115, "purchase_cash", " - Cash"}}},
        {"E-Payment", 115, 0, 115, {{"12102", 115, "purchase_epayment", " - E-Payment"}}},
        {"Delayed", 80, 0, 0, {{"21101", 80, "purchase_delayed", " - Delayed Payment"}}},
        {"Dual", 100, 50, 50,
         {{"12101", 50, "purchase_dual_cash", " - Cash Portion"},
          {"12102", 50, "purchase_dual_epayment", " - E-Payment Portion"}}},
    };
    int n = 0;
    std::vector<Buy> announced;
    service().databaseListener->onRecordChanged.subscribe([&](const RecordChange& c) {
        if (c.table == QLatin1String("purchases") && c.operation == RecordOp::Create)
            announced.push_back(*service().purchaseHelper->findPurchase(c.id));
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ++n;
        announced.clear();
        const double stockBefore = stock();
        const double purchasesBefore = balanceOf("541");
        const std::size_t vouchersBefore = vouchers().size();
        std::map<QString, double> fromBefore;
        for (const Expected& v : c.vouchers) fromBefore[QString::fromLatin1(v.from)] = balanceOf(v.from);
        const QString bondNo = service().counters().getCurrentBondNo();

        Buy b = purchase(c.type, c.total, {line("tea-box", 2, 60), line("tea-piece", 5, 2)}, c.cash, c.ePayment);
        b.invoiceNo = QStringLiteral("ignored");
        const auto stored = helper().createPurchase(buyer, b);
        ASSERT_TRUE(stored);
        const QString number = QStringLiteral("%1").arg(n, 9, 10, QLatin1Char('0'));
        EXPECT_EQ(stored->invoiceNo, number);
        ASSERT_EQ(stored->items.size(), 2u);
        EXPECT_EQ(storedCounter("currentBuy"), number);
        // 2 boxes of 12 and 5 pieces, in pieces; prices per piece.
        EXPECT_DOUBLE_EQ(stock(), stockBefore + 29);
        const auto moves = service().stockMovementHelper->findStockMovements(
            Filter(SqlText("reference = ?"), {ss(QStringLiteral("Purchase ") + number)}), 0);
        ASSERT_EQ(moves.size(), 2u);
        for (const StockMovement& m : moves) {
            EXPECT_EQ(m.type, QStringLiteral("IN"));
            EXPECT_EQ(m.notes, QStringLiteral("Purchase from Nile Traders"));
            EXPECT_DOUBLE_EQ(*m.priceAtTransaction, m.quantity == 24 ? 5.0 : 2.0);
        }
        // The vouchers, numbered one after the other, into the purchases account.
        const auto all = vouchers();
        ASSERT_EQ(all.size(), vouchersBefore + c.vouchers.size());
        QString serial = bondNo;
        for (std::size_t i = 0; i < c.vouchers.size(); ++i) {
            const Bond& v = all[vouchersBefore + i];
            const Expected& e = c.vouchers[i];
            const QString fromId = e.from == std::string("21101") ? QStringLiteral("sup-1")
                                                                  : standardAccountId(QString::fromLatin1(e.from));
            EXPECT_EQ(v.fromAccount, fromId);
            EXPECT_EQ(v.toAccount, standardAccountId(QStringLiteral("541")));
            EXPECT_EQ(v.toName, QStringLiteral("المشتريات"));
            EXPECT_DOUBLE_EQ(v.price, e.price);
            EXPECT_EQ(v.type, QString::fromLatin1(e.type));
            EXPECT_EQ(v.note, QStringLiteral("Purchase ") + number + QString::fromLatin1(e.noteSuffix));
            EXPECT_EQ(v.serialNo, serial);
            serial = QStringLiteral("%1").arg(serial.toInt() + 1, 9, 10, QLatin1Char('0'));
            // A credit lowers a debtor account and raises a creditor one.
            const double sign = e.from == std::string("21101") ? 1 : -1;
            EXPECT_DOUBLE_EQ(balanceOf(e.from), fromBefore[QString::fromLatin1(e.from)] + sign * e.price);
        }
        EXPECT_DOUBLE_EQ(balanceOf("541"), purchasesBefore + c.total);
        EXPECT_DOUBLE_EQ(cachedBalanceOf("541"), purchasesBefore + c.total);
        EXPECT_EQ(storedCounter("currentBond").toInt(), serial.toInt() - 1);
        ASSERT_EQ(announced.size(), 1u);
        EXPECT_EQ(announced[0].id, stored->id);
    }
    // Up the chart: purchases are expenses (debtor), so "5" carries every total.
    EXPECT_DOUBLE_EQ(balanceOf("5"), 115 + 115 + 80 + 100);
    EXPECT_DOUBLE_EQ(balanceOf("121"), -(115 + 115 + 100));
    EXPECT_DOUBLE_EQ(balanceOf("211"), 80);
}

TEST_F(PurchaseHelperTest, RefusedPurchasesReportEveryProblemAndWriteNothing)
{
    const auto withoutAccount = [&](const char* accountNo) {
        db().execute(QStringLiteral("DELETE FROM accounts WHERE accountNo = ?"), {accountNo});
        service().ledger().reloadAccounts();
    };
    Buy unknownSupplier = purchase("Delayed", 10, {line("tea-piece", 1, 10)});
    unknownSupplier.supplier = QStringLiteral("nobody");
    Buy withId = purchase("Cash", -1, {line("tea-piece", 0, -2), line("tea-box", 0, 1)}, 0);
    withId.id = QStringLiteral("p-9");
    struct Case {
        const char* name;
        Buy buy;
        const char* expected;
        const char* removeAccount;
    };
    const std::vector<Case> cases = {
        {"no lines", purchase("Cash", 10, {}), "Validation Error - purchases[new]: Purchase must have at least one item",
         nullptr},
        {"every line problem", withId,
         "Validation Error - purchases[p-9]: Purchase total cannot be negative, Item quantity must be greater than "
         "zero, Item price cannot be negative, Item quantity must be greater than zero",
         nullptr},
        {"unknown supplier", unknownSupplier, "Validation Error - purchases[new]: Supplier account not found", nullptr},
        {"no e-payment account", purchase("Dual", 20, {line("tea-piece", 2, 10)}, 10, 10),
         "Validation Error - purchases[new]: Account 12102 not found", "12102"},
        {"no cash account", purchase("Cash", 20, {line("tea-piece", 2, 10)}, 20),
         "Validation Error - purchases[new]: Account 12101 not found", "12101"},
        {"no purchases account", purchase("Delayed", 20, {line("tea-piece", 2, 10)}),
         "Validation Error - purchases[new]: Account 541 not found", "541"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.removeAccount) withoutAccount(c.removeAccount);
        const QString before = snapshot();
        LogCapture log;
        EXPECT_FALSE(helper().createPurchase(buyer, c.buy));
        EXPECT_EQ(log.lines(), QStringList{QString::fromUtf8(c.expected)});
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(PurchaseHelperTest, ALineOfAnItemNoLongerInTheCatalogueRefusesThePurchaseWhole)
{
    // Its stock movement is refused, so the purchase is, as a sale is: no row, no
    // voucher, no stock, no number taken.
    Buy b = purchase("Cash", 10, {line("tea-piece", 1, 10)}, 10);
    b.items[0].item = QStringLiteral("gone");
    const QString before = snapshot();
    LogCapture log;
    const auto refused = helper().createPurchase(buyer, b);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.refusal().code, RefusalCode::DocumentNotPosted);
    EXPECT_TRUE(log.contains(QStringLiteral("Validation Error - stock_movements[new]: Item unit not found")));
    EXPECT_EQ(rowCount("stock_movements"), 0);
    EXPECT_DOUBLE_EQ(stock(), 100);
    EXPECT_EQ(vouchers().size(), 0u);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(PurchaseHelperTest, AFailureInTheMiddleOfAPurchaseLeavesTheDatabaseAsItWas)
{
    // Purchase row, lines, stock and the first voucher are written before the second
    // voucher fails.
    db().executeScript(QStringLiteral(
        "CREATE TRIGGER boom BEFORE INSERT ON bonds WHEN NEW.type = 'purchase_dual_epayment' "
        "BEGIN SELECT RAISE(ABORT, 'injected failure'); END;"));
    const QString before = snapshot();
    EXPECT_THROW(helper().createPurchase(buyer, purchase("Dual", 100, {line("tea-box", 1, 100)}, 50, 50)), SqliteError);
    EXPECT_EQ(snapshot(), before);
    EXPECT_DOUBLE_EQ(cachedBalanceOf("12101"), 0);
    EXPECT_EQ(service().deviceHelper->getDevice()->currentBuy, QStringLiteral("000000000"));
}

TEST_F(PurchaseHelperTest, AFullReturnTakesEverythingBackOnceWithItsVoucher)
{
    const Buy p = storedCashPurchase();
    ASSERT_DOUBLE_EQ(stock(), 110);
    const auto r = returnLines(p, {}, true);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->type, QStringLiteral("Return"));
    EXPECT_EQ(r->invoiceId, p.id);
    EXPECT_EQ(r->invoiceNo, QStringLiteral("000000002"));
    EXPECT_DOUBLE_EQ(r->total, -115);
    EXPECT_DOUBLE_EQ(r->cash, -115);
    EXPECT_DOUBLE_EQ(r->tax, -15);
    EXPECT_DOUBLE_EQ(r->ePayment, 0);
    EXPECT_EQ(r->user, QStringLiteral("u2"));
    ASSERT_EQ(r->items.size(), 1u);
    EXPECT_NE(r->items[0].id, p.items[0].id);
    EXPECT_DOUBLE_EQ(r->items[0].qty, 10);
    EXPECT_DOUBLE_EQ(stock(), 100);
    const auto moves = service().stockMovementHelper->findStockMovements(
        Filter(SqlText("reference = ?"), {"Purchase Return 000000002"}), 0);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].type, QStringLiteral("OUT"));
    EXPECT_EQ(moves[0].notes, QStringLiteral("damaged"));
    const auto all = vouchers();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].fromAccount, standardAccountId(QStringLiteral("521")));
    EXPECT_EQ(all[1].toAccount, standardAccountId(QStringLiteral("12101")));
    EXPECT_EQ(all[1].type, QStringLiteral("purchase_return"));
    EXPECT_EQ(all[1].note, QStringLiteral("Purchase Return 000000002"));
    EXPECT_DOUBLE_EQ(all[1].price, 115);
    EXPECT_DOUBLE_EQ(balanceOf("12101"), 0);   // paid 115, refunded 115
    EXPECT_DOUBLE_EQ(balanceOf("521"), 115);  // credited: the refund side
    EXPECT_EQ(helper().getTransactionsByOriginalPurchase(*p.id).size(), 1u);

    const QString before = snapshot();
    LogCapture log;
    EXPECT_FALSE(returnLines(p, {}, true));
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral(
                               "Validation Error - purchases[new]: Total returns would exceed original purchase amount")});
    EXPECT_EQ(snapshot(), before);
}

TEST_F(PurchaseHelperTest, PartialReturnsShareTaxByRatioAndAreBoundedByWhatIsLeft)
{
    const Buy p = storedCashPurchase();
    const auto first = returnLines(p, {line("tea-piece", 4, 10)});
    ASSERT_TRUE(first);
    EXPECT_DOUBLE_EQ(first->tax, -6);  // 40 of a base of 100
    EXPECT_DOUBLE_EQ(first->total, -46);
    EXPECT_DOUBLE_EQ(stock(), 106);

    {
        const QString before = snapshot();
        LogCapture log;
        EXPECT_FALSE(returnLines(p, {line("tea-piece", 7, 10)}));  // only 6 are left
        EXPECT_EQ(log.lines(), QStringList{QStringLiteral(
                                   "Validation Error - purchases[new]: Return quantity for شاي exceeds original quantity, "
                                   "Total returns would exceed original purchase amount")});
        EXPECT_EQ(snapshot(), before);
    }
    // What is left, tax included, exactly fills the purchase's total.
    const auto second = returnLines(p, {line("tea-piece", 6, 10)});
    ASSERT_TRUE(second);
    EXPECT_DOUBLE_EQ(second->total, -69);
    EXPECT_DOUBLE_EQ(stock(), 100);
    EXPECT_DOUBLE_EQ(balanceOf("12101"), -115 + 46 + 69);
    EXPECT_EQ(helper().getTransactionsByOriginalPurchase(*p.id).size(), 2u);
}

// Gum boxes bought on two lines, 2 and 4: all six may go back, in any parts, and no more.
TEST_F(PurchaseHelperTest, AUnitBoughtOnTwoLinesGoesBackUpToBothTogether)
{
    const auto bought = helper().createPurchase(
        buyer, purchase("Cash", 60, {line("tea-box", 2, 10), line("tea-box", 4, 10)}, 60));
    ASSERT_TRUE(bought);
    ASSERT_TRUE(returnLines(*bought, {line("tea-box", 2, 10)}));
    ASSERT_TRUE(returnLines(*bought, {line("tea-box", 1, 10)}));
    const QString before = snapshot();
    EXPECT_EQ(returnLines(*bought, {line("tea-box", 4, 10)}).refusals(),
              (Refusals{{RefusalCode::ReturnQuantityAboveOriginal, {QStringLiteral("شاي")}},
                        {RefusalCode::ReturnsAbovePurchaseTotal}}));
    EXPECT_EQ(snapshot(), before);
    ASSERT_TRUE(returnLines(*bought, {line("tea-box", 3, 10)}));
    EXPECT_DOUBLE_EQ(stock(), 100);
    EXPECT_DOUBLE_EQ(balanceOf("12101"), 0);
}

TEST_F(PurchaseHelperTest, TheCumulativeCapComparesTaxInclusiveAmounts)
{
    // Ten pieces at 10 with 15 tax: 115. An earlier return recorded as 105 leaves 10;
    // one more piece is 10 before tax but 11.5 with it, which is too much.
    const Buy p = storedCashPurchase();
    ASSERT_TRUE(returnLines(p, {line("tea-piece", 9, 10)}));
    db().execute(QStringLiteral("UPDATE purchases SET total = -105 WHERE invoiceId = ?"), {jText(*p.id)});
    LogCapture log;
    EXPECT_FALSE(returnLines(p, {line("tea-piece", 1, 10)}));
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral(
                               "Validation Error - purchases[new]: Total returns would exceed original purchase amount")});
}

TEST_F(PurchaseHelperTest, AReturnBeyondTheStockOnHandIsRefusedUnlessTheUserMaySellIntoMinus)
{
    // 30 bought, 11 sold since: 19 on hand.
    const auto bought = helper().createPurchase(buyer, purchase("Cash", 60, {line("tea-piece", 30, 2)}, 60));
    ASSERT_TRUE(bought);
    db().execute(QStringLiteral("UPDATE items SET qty = 19 WHERE id = 'tea'"));
    EXPECT_EQ(helper().stockOnHand(bought->items), (std::vector<std::optional<double>>{19.0}));

    const QString before = snapshot();
    const Outcome<Buy> refused = returnLines(*bought, {line("tea-piece", 25, 2)});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.refusals(), (Refusals{{RefusalCode::InsufficientStock, {"شاي", "19.00", "25.00", "tea-piece"}}}));
    EXPECT_EQ(snapshot(), before);
    // Two lines of the item count together; the whole purchase too.
    EXPECT_FALSE(returnLines(*bought, {line("tea-piece", 10, 2), line("tea-piece", 10, 2)}));
    EXPECT_FALSE(returnLines(*bought, {}, true));
    EXPECT_EQ(snapshot(), before);

    ASSERT_TRUE(returnLines(*bought, {line("tea-piece", 19, 2)}));
    EXPECT_DOUBLE_EQ(stock(), 0);
    // Only a user who may sell into minus sends back goods that are no longer here.
    const User minus{.id = QStringLiteral("u3"), .name = QStringLiteral("Rami"),
                     .roles = {QStringLiteral("purchases"), QStringLiteral("sellIntoMinus")}};
    ASSERT_TRUE(helper().processReturn(minus, *bought->id, {line("tea-piece", 11, 2)}, QString(), ReturnKind::Lines));
    EXPECT_DOUBLE_EQ(stock(), -11);
}

TEST_F(PurchaseHelperTest, ReturnRefusalsWriteNothing)
{
    const Buy p = storedCashPurchase();
    Buy old = purchase("Cash", 10, {line("tea-piece", 1, 10)}, 10);
    old.createdAt = DateTime::now().addMicros(-91 * kDay);
    const auto tooOld = helper().createPurchase(buyer, old);
    old.createdAt = DateTime::now().addMicros(-90 * kDay - 3600LL * 1000 * 1000);
    const auto ninetyDays = helper().createPurchase(buyer, old);
    ASSERT_TRUE(tooOld && ninetyDays);
    const auto aReturn = returnLines(*ninetyDays, {line("tea-piece", 1, 5)});
    ASSERT_TRUE(aReturn);  // 90 whole days is still in time

    BuyItem otherUnit = line("tea-box", 1, 10);
    otherUnit.name = QStringLiteral("Tea box");
    struct Case {
        const char* name;
        QString id;
        bool full;
        std::vector<BuyItem> lines;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"missing", QStringLiteral("nope"), true, {}, "Original purchase not found"},
        {"a return", *aReturn->id, true, {}, "Cannot return a return transaction"},
        {"too old", *tooOld->id, true, {}, "Return period expired (90 days limit)"},
        {"no lines", *p.id, false, {}, "Return must have at least one item"},
        {"unit not bought", *p.id, false, {otherUnit}, "Return item Tea box not found in original purchase"},
        {"zero", *p.id, false, {line("tea-piece", 0, 10)}, "Return quantity must be greater than zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = snapshot();
        LogCapture log;
        EXPECT_FALSE(helper().processReturn(returner, c.id, c.lines, QString(),
                                            c.full ? ReturnKind::WholeDocument : ReturnKind::Lines));
        EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Validation Error - purchases[new]: ") +
                                           QString::fromUtf8(c.expected)});
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(PurchaseHelperTest, OnlyTheRoleOfItsScreenBuysOrSendsBack)
{
    const Buy p = storedCashPurchase();
    struct Case {
        const char* name;
        QString role;
        std::function<Outcome<Buy>(const User&)> write;
    };
    const Case cases[] = {
        {"purchase", QStringLiteral("buy"),
         [&](const User& u) { return helper().createPurchase(u, purchase("Cash", 20, {line("tea-piece", 2, 10)}, 20)); }},
        {"return", QStringLiteral("purchases"),
         [&](const User& u) {
             return helper().processReturn(u, *p.id, {line("tea-piece", 1, 10)}, QString(), ReturnKind::Lines);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        User outsider{.id = QStringLiteral("u9"), .roles = roles::allRoles()};
        outsider.roles.removeAll(c.role);
        const QString before = snapshot();
        EXPECT_EQ(c.write(outsider).refusals(), (Refusals{{RefusalCode::MissingRole, {c.role}}}));
        EXPECT_EQ(snapshot(), before);
        const Outcome<Buy> made =
            c.write(User{.id = QStringLiteral("u9"), .name = QStringLiteral("Huda"), .roles = {c.role}});
        ASSERT_TRUE(made);
        // The document is the acting user's, not the one the given purchase names.
        EXPECT_EQ(made->user, QStringLiteral("u9"));
        EXPECT_EQ(made->userName, QStringLiteral("Huda"));
    }
    EXPECT_EQ(rowCount("purchases"), 3);
}

TEST_F(PurchaseHelperTest, EachRefusalNamesItsReasonInBothLanguagesAndWritesNothing)
{
    const Buy p = storedCashPurchase();
    Buy old = purchase("Cash", 10, {line("tea-piece", 1, 10)}, 10);
    old.createdAt = DateTime::now().addMicros(-91 * kDay);
    const auto tooOld = helper().createPurchase(buyer, old);
    const auto aReturn = returnLines(p, {line("tea-piece", 1, 10)});
    ASSERT_TRUE(tooOld && aReturn);
    db().executeScript(QStringLiteral("INSERT INTO item_units (id, item, name, qty) VALUES ('tea-bag', 'tea', 'Bag', 0);"));
    Buy unknownSupplier = purchase("Delayed", 10, {line("tea-piece", 1, 10)});
    unknownSupplier.supplier = QStringLiteral("nobody");
    BuyItem otherUnit = line("tea-box", 1, 10);
    otherUnit.name = QStringLiteral("Tea box");

    const auto iso = isolatedValue;
    using Reason = WordedRefusal;
    struct Case {
        const char* name;
        std::function<Outcome<Buy>()> write;
        std::vector<Reason> reasons;
    };
    const auto buy = [&](Buy b) { return [this, b] { return helper().createPurchase(buyer, b); }; };
    const auto sendBack = [&](QString id, bool full, std::vector<BuyItem> lines) {
        return [this, id, full, lines] { return helper().processReturn(returner, id, lines, QString(),
            full ? ReturnKind::WholeDocument : ReturnKind::Lines); };
    };
    const Case cases[] = {
        {"no lines", buy(purchase("Cash", 10, {})),
         {{{RefusalCode::PurchaseWithoutLines}, "Purchase must have at least one item",
           "يجب أن تحتوي عملية الشراء على صنف واحد على الأقل"}}},
        {"every line problem", buy(purchase("Cash", -1, {line("tea-piece", 0, -2)})),
         {{{RefusalCode::PurchaseTotalNegative}, "Purchase total cannot be negative",
           "إجمالي عملية الشراء لا يمكن أن يكون سالبًا"},
          {{RefusalCode::LineQuantityNotPositive, {"شاي"}}, "شاي quantity must be greater than zero",
           "يجب أن تكون كمية " + iso("شاي") + " أكبر من الصفر"},
          {{RefusalCode::LinePriceNotPositive, {"شاي"}}, "شاي price cannot be negative",
           "سعر " + iso("شاي") + " لا يمكن أن يكون سالبًا"}}},
        {"a unit of factor 0", buy(purchase("Cash", 10, {line("tea-bag", 1, 10)}, 10)),
         {{{RefusalCode::UnitFactorUnusable, {"شاي", "tea-bag"}}, "The unit tea-bag of شاي has no usable conversion factor",
           "الوحدة " + iso("tea-bag") + " للصنف " + iso("شاي") + " ليس لها معامل تحويل صالح"}}},
        {"unknown supplier", buy(unknownSupplier),
         {{{RefusalCode::SupplierAccountMissing, {"Nile Traders"}}, "Supplier account not found: Nile Traders",
           "حساب المورد غير موجود: " + iso("Nile Traders")}}},
        {"unknown purchase", sendBack(QStringLiteral("nope"), true, {}),
         {{{RefusalCode::RecordMissing}, "The record no longer exists", "السجل لم يعد موجودًا"}}},
        {"a return sent back", sendBack(*aReturn->id, true, {}),
         {{{RefusalCode::ReturnOfReturn}, "Cannot return a return transaction", "لا يمكن إرجاع عملية إرجاع"}}},
        {"91 days old", sendBack(*tooOld->id, true, {}),
         {{{RefusalCode::ReturnPeriodExpired, {"90"}}, "Return period expired (90 days limit)",
           "انتهت مدة الإرجاع (الحد " + iso("90") + " يومًا)"}}},
        {"partial without lines", sendBack(*p.id, false, {}),
         {{{RefusalCode::PurchaseReturnWithoutLines}, "Return must have at least one item",
           "يجب أن يحتوي الإرجاع على صنف واحد على الأقل"}}},
        {"a unit not bought", sendBack(*p.id, false, {otherUnit}),
         {{{RefusalCode::LineNotInPurchase, {"Tea box"}}, "Return item Tea box not found in original purchase",
           "صنف الإرجاع " + iso("Tea box") + " غير موجود في عملية الشراء الأصلية"}}},
        {"more than is left", sendBack(*p.id, false, {line("tea-piece", 10, 10)}),
         {{{RefusalCode::ReturnQuantityAboveOriginal, {"شاي"}}, "Return quantity for شاي exceeds original quantity",
           "كمية الإرجاع لـ " + iso("شاي") + " تتجاوز الكمية الأصلية"},
          {{RefusalCode::ReturnsAbovePurchaseTotal}, "Total returns would exceed original purchase amount",
           "إجمالي المرتجعات سيتجاوز مبلغ عملية الشراء الأصلية"}}},
        {"a zero quantity", sendBack(*p.id, false, {line("tea-piece", 0, 10)}),
         {{{RefusalCode::ReturnQuantityNotPositive, {"شاي"}}, "Return quantity of شاي must be greater than zero",
           "يجب أن تكون كمية إرجاع " + iso("شاي") + " أكبر من الصفر"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = snapshot();
        const Outcome<Buy> outcome = c.write();
        ASSERT_FALSE(outcome);
        expectRefusals(outcome.refusals(), c.reasons);
        EXPECT_EQ(snapshot(), before);
    }
    // A missing account is named by its number.
    db().execute(QStringLiteral("DELETE FROM accounts WHERE accountNo = '12101'"));
    service().ledger().reloadAccounts();
    const Outcome<Buy> noCash = helper().createPurchase(buyer, purchase("Cash", 20, {line("tea-piece", 2, 10)}, 20));
    EXPECT_EQ(noCash.refusals(), (Refusals{{RefusalCode::AccountMissing, {"12101"}}}));
}

// The vouchers name their accounts as the chart does: with the standard chart the stored
// bytes are the fixed Arabic names they always were; a renamed account is named anew.
TEST_F(PurchaseHelperTest, VouchersCarryTheChartsNamesOfTheirAccounts)
{
    const auto storedNames = [&] {
        std::vector<std::pair<QByteArray, QByteArray>> out;
        for (const Json& row : db().query(QStringLiteral("SELECT fromName, toName FROM bonds ORDER BY rowid")))
            out.emplace_back(QByteArray::fromStdString(row["fromName"].get<std::string>()),
                             QByteArray::fromStdString(row["toName"].get<std::string>()));
        return out;
    };
    const QByteArray cash("\xd8\xa7\xd9\x84\xd8\xae\xd8\xb2\xd9\x8a\xd9\x86\xd8\xa9 \xd8\xa7\xd9\x84\xd8\xb1\xd8\xa6\xd9\x8a\xd8\xb3\xd9\x8a\xd8\xa9");
    const QByteArray ePayment("\xd8\xa7\xd9\x84\xd8\xaf\xd9\x81\xd8\xb9 \xd8\xa7\xd9\x84\xd8\xa5\xd9\x84\xd9\x83\xd8\xaa\xd8\xb1\xd9\x88\xd9\x86\xd9\x8a");
    const QByteArray purchases("\xd8\xa7\xd9\x84\xd9\x85\xd8\xb4\xd8\xaa\xd8\xb1\xd9\x8a\xd8\xa7\xd8\xaa");
    const QByteArray returns("\xd9\x85\xd8\xb1\xd8\xaf\xd9\x88\xd8\xaf\xd8\xa7\xd8\xaa \xd8\xa7\xd9\x84\xd9\x85\xd8\xb4\xd8\xaa\xd8\xb1\xd9\x8a\xd8\xa7\xd8\xaa");
    ASSERT_TRUE(helper().createPurchase(buyer, purchase("Dual", 100, {line("tea-piece", 10, 10)}, 50, 50)));
    ASSERT_TRUE(returnLines(storedCashPurchase(), {line("tea-piece", 1, 10)}));
    using Names = std::vector<std::pair<QByteArray, QByteArray>>;
    EXPECT_EQ(storedNames(), (Names{{cash, purchases}, {ePayment, purchases}, {cash, purchases}, {returns, cash}}));

    Account renamed = *service().ledger().accountByNo(QString::fromLatin1(FixedAccountNo::cash));
    renamed.name = QStringLiteral("Cash box");
    ASSERT_TRUE(service().accountHelper->updateAccount(bookkeeper, renamed));
    ASSERT_TRUE(helper().createPurchase(buyer, purchase("Cash", 20, {line("tea-piece", 2, 10)}, 20)));
    EXPECT_EQ(storedNames().back(), std::make_pair(QByteArray("Cash box"), purchases));
}

TEST_F(PurchaseHelperTest, ADelayedPurchaseIsRefundedToTheSupplier)
{
    const auto p = helper().createPurchase(buyer, purchase("Delayed", 80, {line("tea-piece", 8, 10)}));
    ASSERT_TRUE(p);
    ASSERT_DOUBLE_EQ(balanceOf("21101"), 80);
    ASSERT_TRUE(returnLines(*p, {line("tea-piece", 2, 10)}));
    const auto all = vouchers();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].toAccount, QStringLiteral("sup-1"));
    EXPECT_EQ(all[1].toName, QStringLiteral("Nile Traders"));
    EXPECT_DOUBLE_EQ(balanceOf("21101"), 60);  // the debt shrinks
}

TEST_F(PurchaseHelperTest, AFailureInTheMiddleOfAReturnLeavesTheDatabaseAsItWas)
{
    const Buy p = storedCashPurchase();
    db().executeScript(QStringLiteral("CREATE TRIGGER boom BEFORE INSERT ON bonds WHEN NEW.type = 'purchase_return' "
                                      "BEGIN SELECT RAISE(ABORT, 'injected failure'); END;"));
    const QString before = snapshot();
    LogCapture log;
    EXPECT_FALSE(returnLines(p, {}, true));
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral(
                               "Validation Error - purchases[new]: Failed to process return: injected failure")});
    EXPECT_EQ(snapshot(), before);
}

}  // namespace
}  // namespace korval::test
