// The buy screen through the router in a real window over the buy shop: scans, the
// price split, the discount, the four ways to pay with what each stores, the refusals,
// the line editors, the new supplier and printing after a save.
#include "buy_screen_fixture.h"

#include "../../widgets/list_table_probe.h"

#include "korval_pos/providers/app_provider.h"
#include "korval_pos/screens/buy/buy_screen_expiry_picker.h"
#include "korval_pos/services/alert_stack.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/widgets/accounts/account_form.h"
#include "korval_pos/widgets/buy/buy_action_bar.h"
#include "korval_pos/widgets/buy/buy_cart_pane.h"
#include "korval_pos/widgets/buy/buy_cart_summary.h"
#include "korval_pos/widgets/buy/buy_cart_table.h"
#include "korval_pos/widgets/buy/expiry_inventory_alert.h"
#include "korval_pos/widgets/checkout/change_quantity.h"
#include "korval_pos/widgets/checkout/item_search_dialog.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/list/list_table_view.h"
#include "korval_pos/widgets/sell/action_buttons_bar.h"
#include "korval_pos/widgets/sell/cart_search_bar.h"
#include "korval_pos/widgets/sell/product_pane.h"
#include "korval_pos/widgets/sell/unit_selection_dialog.h"
#include "korval_pos/widgets/shell/navigator.h"
#include "test_fixtures/shop_owner.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <map>
#include <set>

namespace korval::test {
namespace {

// A piece of tea is bought at 115.00 with tax; the box holds twelve pieces and is bought at
// 1380.00.
const QString kTeaPiece = QStringLiteral("6281000000011");
const QString kTeaBox = QStringLiteral("6281000000012");
const QString kYogurt = QStringLiteral("6281000000099");

// Adds to the fixture what the assertions need: the live cart lines, clicks on table cells and
// before-and-after comparison of tables, so a test can pick out the rows its own step wrote.
class BuyScreenTest : public BuyScreenFixture {
protected:
    ModalHost& modals() { return window().modals(); }
    // A reference into the live cart, so each call sees the present lines; copy it to keep an
    // earlier state.
    const std::vector<BuyItem>& lines() { return screen().cart().items; }
    // Row and column are turned into a cell rectangle in the viewport's coordinates, which is why
    // the click goes to the viewport and not to the view. Row 0 is the newest line.
    void tapCart(int row, int column)
    {
        ListTableView* view = screen().cartPane()->table()->table()->view();
        const QRect cell = view->visualRect(view->model()->index(row, column));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // A snapshot of the ids to hand to since(); the table must have a text id column.
    std::set<QString> ids(const char* table)
    {
        std::set<QString> out;
        for (const Json& row : db().query(QStringLiteral("SELECT id FROM ") + QString::fromLatin1(table)))
            out.insert(QString::fromStdString(row["id"].get<std::string>()));
        return out;
    }
    // The rows of the table written since `before` was taken.
    std::vector<Json> since(const char* table, const std::set<QString>& before)
    {
        // Rows are told apart by id alone, so they come out in the query's order and a row changed
        // in place is not reported.
        std::vector<Json> out;
        for (const Json& row : db().query(QStringLiteral("SELECT * FROM ") + QString::fromLatin1(table)))
            if (!before.count(QString::fromStdString(row["id"].get<std::string>()))) out.push_back(row);
        return out;
    }
    // True as soon as an error with exactly this text is up, false after 2 s without it. It looks
    // among all the errors shown, not just the newest.
    bool errorShown(const QString& text)
    {
        return QTest::qWaitFor([&] { return floating(FloatingMessage::Kind::Error).contains(text); }, 2000);
    }
};

// The two scans of one code share a line with quantity 2; only a different unit opens another
// line.
TEST_F(BuyScreenTest, ScansGrowOneLinePerUnitAndSplitThePurchasePrice)
{
    ASSERT_NE(openBuy(fullBuyer), nullptr);
    scan(kTeaPiece);
    scan(kTeaPiece);
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_DOUBLE_EQ(lines()[0].qty, 2);
    // 115.00 with 15 % in it: 100.00 before tax and 15.00 of tax a piece.
    EXPECT_NEAR(lines()[0].price, 100.0, 1e-9);
    EXPECT_NEAR(lines()[0].tax, 15.0, 1e-9);
    EXPECT_TRUE(screen().cartPane()->summary()->netText().contains(QStringLiteral("200.00")));
    EXPECT_TRUE(screen().cartPane()->summary()->totalText().contains(QStringLiteral("230.00")));

    // Another unit of the same item is a line of its own, on top.
    scan(kTeaBox);
    ASSERT_EQ(lines().size(), 2u);
    EXPECT_EQ(lines()[0].unit, QStringLiteral("tea-box"));
    EXPECT_EQ(screen().cartPane()->table()->rowCount(), 2);

    // Away from the search field the scanner hears the code.
    screen().mainContent()->setFocus();
    scan(QStringLiteral("999"));
    EXPECT_TRUE(errorShown(QStringLiteral("Item not found for barcode: 999")));
    EXPECT_EQ(lines().size(), 2u);
}

TEST_F(BuyScreenTest, FindItemAsksTheUnitOfAnItemWithTwoAndAddsNothingWhenDismissed)
{
    // Goods the search offers: rice by the bag (46.00) and by the sack of ten (460.00), at 15 %.
    db().executeScript(QStringLiteral(
        "INSERT INTO items (id, name, nameEn, taxPerc, type, unit, category, qty, lowStockThreshold, qtyReminderEnabled)"
        "  VALUES ('rice', 'أرز', 'Rice', 15, 'item', 'rice-bag', 'cat-sweets', 40, 0, 0);"
        "INSERT INTO item_units (id, item, name, nameEn, price, purchasePrice, qty) VALUES"
        "  ('rice-bag', 'rice', 'كيس', 'Bag', 50, 46, 1), ('rice-sack', 'rice', 'شوال', 'Sack', 500, 460, 10);"));
    ASSERT_NE(openBuy(fullBuyer), nullptr);
    // Runs the search as a buyer would, up to the unit question, and returns null when a step
    // times out, so both passes below start alike.
    const auto pickRice = [&]() -> UnitSelectionDialog* {
        QTest::mouseClick(screen().actionBar()->findItemLink(), Qt::LeftButton);
        auto* search = waitForCard<SearchItemDialog>();
        if (!search) return nullptr;
        QTest::keyClicks(search->searchField(), QStringLiteral("Rice"));
        if (!QTest::qWaitFor([&] { return search->isSearched() && !search->cards().empty(); }, 3000)) return nullptr;
        QTest::mouseClick(search->cards().front(), Qt::LeftButton);
        return waitForCard<UnitSelectionDialog>();
    };
    UnitSelectionDialog* units = pickRice();
    ASSERT_NE(units, nullptr);
    QTest::mouseClick(units->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !modals().isOpen(); }, 3000));
    EXPECT_TRUE(lines().empty());

    units = pickRice();
    ASSERT_NE(units, nullptr);
    // Index 1 is the sack: 460.00 with 15 % in it gives 460 / 1.15 = 400.00 and 60.00 of tax.
    units->selectUnit(1);
    QTest::mouseClick(units->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines().size() == 1; }, 3000));
    EXPECT_EQ(lines()[0].unit, QStringLiteral("rice-sack"));
    EXPECT_NEAR(lines()[0].price, 400.0, 1e-9);
    EXPECT_NEAR(lines()[0].tax, 60.0, 1e-9);
}

// 100.00 net less 10 leaves 90.00; taxed at 15 % that is 13.50, and the total 103.50. The net
// shown stays at 100.00, before the discount.
TEST_F(BuyScreenTest, DiscountTakesTheCartsTaxRateOffTheDiscountedNet)
{
    ASSERT_NE(openBuy(fullBuyer), nullptr);
    scan(kTeaPiece);
    typeDiscount(QStringLiteral("10"));
    // The typed "10" is stored as "10.00" once the field is left with Enter.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen().cart().discountText == QStringLiteral("10.00"); }, 2000));
    BuyCartSummary* summary = screen().cartPane()->summary();
    EXPECT_TRUE(summary->netText().contains(QStringLiteral("100.00")));
    EXPECT_TRUE(summary->taxText().contains(QStringLiteral("13.50")));
    EXPECT_TRUE(summary->totalText().contains(QStringLiteral("103.50")));
}

// Four purchases on one screen, each starting from the cart the previous save cleared, so a case
// also fails when the one before left something behind.
TEST_F(BuyScreenTest, EachPaymentKeyStoresThePurchaseWithItsStockAndVouchers)
{
    // The amounts are what the purchases row must hold; vouchers maps a bond's type to its price.
    struct Case {
        Qt::Key key;
        const char* type;
        QString code;
        const char* discount;  // the amount typed, none when empty
        bool enter;            // the discount left with Enter; else still being typed at the key
        double total, cash, ePayment;
        double stockGain;  // pieces of tea
        std::map<std::string, double> vouchers;
    };
    // A box is 12 × 115.00 = 1380.00. One piece less a discount of 10 is 103.50, which Dual splits
    // into two halves of 51.75. Delayed pays nothing now, so cash and ePayment are both 0 while a
    // voucher still carries the 115.00.
    const Case cases[] = {
        {Qt::Key_F7, "Cash", kTeaBox, "", true, 1380, 1380, 0, 12, {{"purchase_cash", 1380}}},
        {Qt::Key_F8, "E-Payment", kTeaPiece, "10", false, 103.5, 0, 103.5, 1, {{"purchase_epayment", 103.5}}},
        {Qt::Key_F9, "Dual", kTeaPiece, "10", true, 103.5, 51.75, 51.75, 1,
         {{"purchase_dual_cash", 51.75}, {"purchase_dual_epayment", 51.75}}},
        {Qt::Key_F10, "Delayed", kTeaPiece, "", true, 115, 0, 0, 1, {{"purchase_delayed", 115}}},
    };
    ASSERT_NE(openBuy(fullBuyer), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const auto purchasesBefore = ids("purchases");
        const auto movementsBefore = ids("stock_movements");
        const auto bondsBefore = ids("bonds");
        const double stockBefore = stockOf(QStringLiteral("tea"));
        scan(c.code);
        pickSupplier(QStringLiteral("Gulf"));
        // The F8 case leaves the cursor in the field: the payment key itself must take over the 10
        // still being typed, or the total would be 115.00.
        if (*c.discount) typeDiscount(QString::fromLatin1(c.discount), c.enter);
        ASSERT_TRUE(screen().actionBar()->paymentButton(QString::fromLatin1(c.type))->isEnabled());
        // The next lines read the tables without waiting, so the purchase has to be stored by the
        // time the key event returns.
        press(c.key);

        const std::vector<Json> stored = since("purchases", purchasesBefore);
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0]["type"].get<std::string>(), c.type);
        EXPECT_NEAR(stored[0]["total"].get<double>(), c.total, 1e-9);
        EXPECT_NEAR(stored[0]["cash"].get<double>(), c.cash, 1e-9);
        EXPECT_NEAR(stored[0]["ePayment"].get<double>(), c.ePayment, 1e-9);
        EXPECT_EQ(stored[0]["supplier"].get<std::string>(), "sup-gulf");
        EXPECT_EQ(stored[0]["user"].get<std::string>(), fullBuyer.id->toStdString());

        // Stock in primary units, with its "IN" movement.
        EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("tea")), stockBefore + c.stockGain);
        const std::vector<Json> movements = since("stock_movements", movementsBefore);
        ASSERT_EQ(movements.size(), 1u);
        EXPECT_EQ(movements[0]["type"].get<std::string>(), "IN");
        EXPECT_DOUBLE_EQ(movements[0]["quantity"].get<double>(), c.stockGain);
        std::map<std::string, double> vouchers;
        for (const Json& bond : since("bonds", bondsBefore)) vouchers[bond["type"].get<std::string>()] = bond["price"].get<double>();
        // The sizes are compared first, since vouchers[type] would add a missing type at 0; that 0
        // then fails against the expected amount.
        ASSERT_EQ(vouchers.size(), c.vouchers.size());
        for (const auto& [type, price] : c.vouchers) EXPECT_NEAR(vouchers[type], price, 1e-9) << type;

        // Saved, then cleared for the next purchase.
        EXPECT_TRUE(floating(FloatingMessage::Kind::Success).contains(QStringLiteral("✓  Saved successfully")));
        EXPECT_TRUE(lines().empty());
        EXPECT_FALSE(screen().cart().supplier);
        // The cart's text and the field must both return to 0.00; otherwise the next case would
        // start with the old discount.
        EXPECT_EQ(screen().cart().discountText, QStringLiteral("0.00"));
        EXPECT_EQ(screen().cartPane()->summary()->discountField()->text(), QStringLiteral("0.00"));
    }
}

// Each case breaks one condition and keeps the others in order, so the message can be tied to its
// cause. A discount of 200 is over the 100.00 net of one piece.
TEST_F(BuyScreenTest, RefusedSavesShowTheirReasonAndWriteNothing)
{
    struct Case {
        const char* name;
        std::vector<QString> codes;
        bool supplier;
        const char* discount;
        QString shown;
    };
    const Case cases[] = {
        {"empty cart", {}, true, "", QStringLiteral("No items in cart")},
        {"no supplier", {kTeaPiece}, false, "", QStringLiteral("Please select a supplier")},
        {"discount over the net", {kTeaPiece}, true, "200", QStringLiteral("Discount cannot exceed the net total")},
    };
    ASSERT_NE(openBuy(fullBuyer), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The refused cart is still there from the case before, as a refusal clears nothing.
        screen().reset();
        for (const QString& code : c.codes) scan(code);
        if (c.supplier) screen().setSupplier(supplierGulf);
        if (*c.discount) typeDiscount(QString::fromLatin1(c.discount));
        const BuyCart before = screen().cart();
        press(Qt::Key_F7);
        EXPECT_TRUE(errorShown(c.shown));
        EXPECT_EQ(lines(), before.items);
        EXPECT_EQ(screen().cart().discountText, before.discountText);
        // The whole table can be counted, as no case in this test saves anything.
        for (const char* table : {"purchases", "purchases_items", "stock_movements", "bonds"}) EXPECT_EQ(count(table), 0) << table;
    }
}

// The right to buy opens the screen and fills the cart, but changing a price takes the purchases
// role as well. It is checked twice, when the cell is tapped and when the editor answers.
TEST_F(BuyScreenTest, APriceEditNeedsPurchasesAndTakesTheTaxAtTheItemsRate)
{
    const User buyOnly = addBuyer({QStringLiteral("buy")});
    ASSERT_NE(openBuy(buyOnly), nullptr);
    scan(kTeaPiece);
    tapCart(0, BuyCartTable::PriceColumn);
    EXPECT_TRUE(errorShown(QStringLiteral("Insufficient permissions to edit prices")));
    EXPECT_FALSE(modals().isOpen());
    EXPECT_NEAR(lines()[0].price, 100.0, 1e-9);
    EXPECT_EQ(count("purchases"), 0);

    app().setUser(fullBuyer);
    tapCart(0, BuyCartTable::PriceColumn);
    auto* price = waitForCard<ChangeQuantity>();
    ASSERT_NE(price, nullptr);
    price->field()->selectAll();
    QTest::keyClicks(price->field(), QStringLiteral("50"));
    QTest::keyClick(price->field(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines()[0].price == 50.0; }, 3000));
    // The entered price is before tax: 50 × 0.15 = 7.50.
    EXPECT_NEAR(lines()[0].tax, 7.5, 1e-9);

    // The right is asked again when the editor answers.
    tapCart(0, BuyCartTable::PriceColumn);
    price = waitForCard<ChangeQuantity>();
    ASSERT_NE(price, nullptr);
    // The editor was opened with the right and answers without it, so 70 must not reach the line.
    app().setUser(buyOnly);
    price->field()->selectAll();
    QTest::keyClicks(price->field(), QStringLiteral("70"));
    QTest::keyClick(price->field(), Qt::Key_Return);
    EXPECT_TRUE(errorShown(QStringLiteral("Insufficient permissions to edit prices")));
    EXPECT_DOUBLE_EQ(lines()[0].price, 50.0);
}

// The box was scanned last and so is row 0; the edits and the delete act on it, and the piece
// remains.
TEST_F(BuyScreenTest, QuantityEditIgnoresZeroAndRemoveTakesTheLineAway)
{
    ASSERT_NE(openBuy(fullBuyer), nullptr);
    scan(kTeaPiece);
    scan(QStringLiteral("6281000000012"));
    // Zero closes the editor and leaves the quantity at 1, while 3 replaces it.
    for (const auto& [typed, expected] : std::vector<std::pair<QString, double>>{{QStringLiteral("0"), 1}, {QStringLiteral("3"), 3}}) {
        tapCart(0, BuyCartTable::QuantityColumn);
        auto* quantity = waitForCard<ChangeQuantity>();
        ASSERT_NE(quantity, nullptr);
        quantity->field()->selectAll();
        QTest::keyClicks(quantity->field(), typed);
        QTest::keyClick(quantity->field(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !modals().isOpen(); }, 3000));
        EXPECT_DOUBLE_EQ(lines()[0].qty, expected) << typed.toStdString();
    }
    ASSERT_TRUE(clickAction(screen().cartPane()->table()->table(), 0, QStringLiteral("delete")));
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0].unit, QStringLiteral("tea-piece"));
}

TEST_F(BuyScreenTest, ExpiryDateIsPickedAndTheWarningMayKeepTheOldOne)
{
    ASSERT_NE(openBuy(fullBuyer), nullptr);
    scan(kYogurt);
    const QDate inTen = QDate::currentDate().addDays(10);
    tapCart(0, BuyCartTable::ExpiryColumn);
    auto* picker = waitForCard<BuyExpiryPicker>();
    ASSERT_NE(picker, nullptr);
    // A line without a date opens 30 days ahead; the second time the picker opens on the date
    // already chosen.
    EXPECT_EQ(picker->calendar()->selectedDate(), QDate::currentDate().addDays(30));
    EXPECT_EQ(picker->calendar()->maximumDate(), QDate::currentDate().addDays(1825));
    picker->calendar()->setSelectedDate(inTen);
    QTest::mouseClick(picker->confirmButton(), Qt::LeftButton);
    // One cup of a stock of ten is no warning.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines()[0].expiryDate.has_value(); }, 3000));
    EXPECT_EQ(lines()[0].expiryDate->date(), inTen);

    // Twelve cups expiring within a week: the warning, and Cancel keeps the old date.
    screen().cart().setQuantity(0, 12);
    tapCart(0, BuyCartTable::ExpiryColumn);
    picker = waitForCard<BuyExpiryPicker>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->calendar()->selectedDate(), inTen);
    picker->calendar()->setSelectedDate(QDate::currentDate().addDays(3));
    QTest::mouseClick(picker->confirmButton(), Qt::LeftButton);
    auto* warning = waitForCard<ExpiryInventoryAlert>();
    ASSERT_NE(warning, nullptr);
    // Cancel answers the warning, not the picker, whose new date of three days ahead is then
    // dropped.
    QTest::mouseClick(warning->findChild<QPushButton*>(QStringLiteral("cancel")), Qt::LeftButton);
    // There is no change to wait for, so this leaves time for a wrong one to show.
    QTest::qWait(50);
    EXPECT_EQ(lines()[0].expiryDate->date(), inTen);
}

// The cases share one database and run in this order: the second removes the suppliers the first
// found and made, and the third then removes account 211 itself.
TEST_F(BuyScreenTest, AddCreatesTheNextSupplierUnder211AndChoosesIt)
{
    struct Case {
        const char* name;
        int suppliersLeft;  // 0: every supplier deleted first
        bool parent;
        const char* accountNo;  // none: nothing opens
    };
    const Case cases[] = {
        {"beside two suppliers", 2, true, "21103"},
        {"first supplier", 0, true, "21101"},
        {"no suppliers account", 0, false, nullptr},
    };
    // Adding a supplier's account takes the suppliers' right besides buying.
    const User keeper = addBuyer({QStringLiteral("buy"), QStringLiteral("purchases"), QStringLiteral("suppliers")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.suppliersLeft == 0) {
            // A copy of the list, so the deletes below cannot disturb the loop.
            const std::vector<Account> accounts = service().ledger().accounts();
            for (const Account& a : accounts)
                if (a.parentNo == QLatin1String("211")) { ASSERT_EQ(*service().accountHelper->deleteAccount(shopOwner(), a), 1); }
        }
        // Comes after the suppliers are gone, so 211 is deleted with no supplier left under it.
        if (!c.parent)
            (void)service().accountHelper->deleteAccount(shopOwner(), *service().ledger().accountByNo(QStringLiteral("211")));
        // A new window makes the screen read the suppliers again after they were changed directly
        // through the helper.
        m_window.reset();
        ASSERT_NE(openBuy(keeper), nullptr);
        QTest::mouseClick(screen().cartPane()->summary()->addSupplierButton(), Qt::LeftButton);
        if (!c.accountNo) {
            EXPECT_TRUE(errorShown(QStringLiteral("Suppliers account 211 is missing")));
            EXPECT_FALSE(modals().isOpen());
            continue;
        }
        auto* form = waitForCard<AccountForm>();
        ASSERT_NE(form, nullptr);
        QTest::keyClicks(form->nameField(), QStringLiteral("Red Sea Supply"));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen().cart().supplier.has_value(); }, 3000));
        // With two suppliers present the next number is 21103; with none left it starts at 21101.
        EXPECT_EQ(screen().cart().supplier->accountNo, QString::fromLatin1(c.accountNo));
        EXPECT_EQ(screen().cart().supplier->parentNo, QStringLiteral("211"));
        // The new supplier joins the screen's own list too: 2 + 1 = 3 in the first case, 0 + 1 = 1
        // in the second.
        EXPECT_EQ(screen().suppliers().size(), static_cast<std::size_t>(c.suppliersLeft + 1));
    }
}

// Purchases and sell do not stand in for the buy role: the push is refused and no buy screen is on
// top.
TEST_F(BuyScreenTest, TheRouteNeedsBuy)
{
    const User clerk = addBuyer({QStringLiteral("purchases"), QStringLiteral("sell")});
    EXPECT_EQ(openBuy(clerk), nullptr);
    EXPECT_EQ(topAs<BuyScreen>(), nullptr);
}

// The purchase is stored whatever becomes of its print, so a printer that fails raises an alert
// and neither undoes nor repeats the save.
TEST_F(BuyScreenTest, APrintFailureAfterASaveKeepsThePurchaseOnce)
{
    // A primary printer must be there for the print to be attempted at all.
    service().printersCache = {PosPrinter{.id = QStringLiteral("p1"), .name = QStringLiteral("Office"),
                                          .address = QStringLiteral("office-1"), .type = QStringLiteral("80mm"),
                                          .isPrimary = true}};
    printer.fails = true;
    ASSERT_NE(openBuy(fullBuyer), nullptr);
    // Read after the window has put up its own presenter.
    std::vector<QString> alerts;
    AlertStack::PresenterScope capture([&](const MessageData& m, bool isError) {
        if (isError) alerts.push_back(m.message);
    });
    scan(kTeaPiece);
    pickSupplier(QStringLiteral("Najd"));
    // Two presses in a row: the first stores and clears, the second must not store again.
    press(Qt::Key_F7);
    press(Qt::Key_F7);
    // The print runs on its own thread; both its end and its alert have to be in before the counts
    // are read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen().pendingPrints() == 0 && !alerts.empty(); }, 10000));
    EXPECT_TRUE(alerts.front().contains(QStringLiteral("paper out"))) << alerts.front().toStdString();
    EXPECT_EQ(printer.calls(), 1);
    EXPECT_EQ(count("purchases"), 1);
    EXPECT_EQ(count("purchases_items"), 1);
    EXPECT_TRUE(floating(FloatingMessage::Kind::Success).contains(QStringLiteral("✓  Saved successfully")));
    // The second F7 found the cart already cleared.
    EXPECT_TRUE(floating(FloatingMessage::Kind::Error).contains(QStringLiteral("No items in cart")));
    EXPECT_TRUE(lines().empty());
}

// One of the two is visible at a time: the product pane when categorized, the cart's search bar
// when not.
TEST_F(BuyScreenTest, TheLayoutSettingSwapsTheProductPaneAndTheCartSearchAtOnce)
{
    ASSERT_NE(openBuy(fullBuyer), nullptr);
    // False comes last, as the search below needs the bar to be visible.
    for (const bool categorized : {true, false}) {
        SCOPED_TRACE(categorized);
        app().setIsBuyCategorized(categorized);
        // Read right after the setting with no wait, so the swap has to happen within the call.
        EXPECT_EQ(screen().productPane()->isVisible(), categorized);
        EXPECT_EQ(screen().cartPane()->searchBar()->isVisible(), !categorized);
    }
    // The cart search bar finds by name and hands the item to the cart.
    QLineEdit* field = screen().cartPane()->searchBar()->field();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Coffee"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines().size() == 1; }, 3000));
    EXPECT_EQ(lines()[0].item, QStringLiteral("coffee"));
    // Price and tax together give back the 23.00 the coffee is bought at, tax included.
    EXPECT_NEAR(lines()[0].price + lines()[0].tax, 23.0, 1e-9);
}

}  // namespace
}  // namespace korval::test
