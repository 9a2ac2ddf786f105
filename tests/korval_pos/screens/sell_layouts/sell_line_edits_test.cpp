// Editing cart lines on the sell screen in a real window: taps on the cart table open the
// real editors, which are answered by keys and clicks; the edited lines then sell.
#include "sell_fixture.h"

#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/sell_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/screens/sell_layouts/sell_checkout.h"
#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/widgets/checkout/add_on_card.h"
#include "korval_pos/widgets/checkout/add_on_picker.h"
#include "korval_pos/widgets/checkout/add_service_dialog.h"
#include "korval_pos/widgets/checkout/change_quantity.h"
#include "korval_pos/widgets/checkout/line_discount_dialog.h"
#include "korval_pos/widgets/checkout/service_search_dialog.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/list/list_table_view.h"
#include "korval_pos/widgets/sell/cart_table.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/utils/extensions.h"
#include "korval_shared/utils/json.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>

namespace korval::test {
namespace {

// Burger: tax 15 %, 115.00 a piece (100.00 before tax), barcode 3001, at least 100.00.
const QString burger = QStringLiteral("item-burger");
const QString fries = QStringLiteral("item-fries");  // an add-on of 23.00
const QString wrapping = QStringLiteral("item-wrapping");  // a service taxed at 15 %

// Answers "Cash" at once with the total, as a cashier who tenders it exactly.
class PayingDialogs final : public PaymentDialogs {
public:
    // Calls back before returning, so a checkout using these dialogs gets its result within the
    // same call and no payment card ever opens. With cash equal to total, 598.00 due is 598.00 in
    // cash and leaves no change.
    void askCashOrSplit(SellScreen&, PaymentKind, double total, Answer answer) override
    {
        answer(TransactionResult{.total = total, .cash = total});
    }
    void askSaveOrPrint(SellScreen&, PaymentKind, double, Answer answer) override { answer(std::nullopt); }
};

// Holds the payment dialog open until told.
class WaitingDialogs final : public PaymentDialogs {
public:
    // Holds the checkout's callback, which the test must call itself. Until then the screen stays
    // busy. It is empty before a payment has been requested, so it may be called only after that.
    Answer pending;
    void askCashOrSplit(SellScreen&, PaymentKind, double, Answer answer) override { pending = std::move(answer); }
    void askSaveOrPrint(SellScreen&, PaymentKind, double, Answer answer) override { pending = std::move(answer); }
};

// Adds a burger, an add-on and a service to the fixture's shop, plus a user who may edit prices
// and discounts. Tests open the screen through open(), so that refusals land in shown, then drive
// one dialog at a time and wait for it to close before reading the cart.
class SellLineEditsTest : public SellScreenFixture {
protected:
    void SetUp() override
    {
        SellScreenFixture::SetUp();
        // Differs from the fixture's cashier by "sellEdit", the role that price and discount edits
        // ask for.
        editor = addUser(QStringLiteral("Editor"), QStringLiteral("editor"), QStringLiteral("pass1"),
                         {QStringLiteral("sell"), QStringLiteral("sellEdit")});
        ItemUnit piece = shopUnit(QStringLiteral("u-burger"), burger, QStringLiteral("piece"), 1, 115, QStringLiteral("3001"));
        // The tests' discount of 11.50 leaves 103.50 of the 115.00, still above this minimum, so
        // it is accepted.
        piece.minSellPrice = 100;
        addShopItem(service(), burger, QStringLiteral("Burger"), shop::food, 15, {piece});
        CategoryHelper& categories = *service().categoryHelper;
        // Being in the Adds category is what makes fries an add-on. They carry no tax rate of
        // their own: folded into a burger, the 23.00 is split at the burger's 15 %, giving 20.00
        // and 3.00 of tax.
        addShopItem(service(), fries, QStringLiteral("Fries"),
                    *categories.ensureSpecialCategory(stocker, SpecialCategory::Adds)->id, 0,
                    {shopUnit(QStringLiteral("u-fries"), fries, QStringLiteral("portion"), 1, 23)}, QStringLiteral("add"),
                    23.0);
        // The unit price is 0, so the price of a wrapping line is the one typed in the service
        // dialog.
        addShopItem(service(), wrapping, QStringLiteral("Wrapping"),
                    *categories.ensureSpecialCategory(stocker, SpecialCategory::Services)->id,
                    15, {shopUnit(QStringLiteral("u-wrapping"), wrapping, QStringLiteral("service"), 1, 0)},
                    QStringLiteral("service"));
    }

    SellScreen& open(const User& user)
    {
        SellScreen& opened = openSell(user);
        // Refusals given outside an editor arrive here, in order. An editor's own complaint goes
        // to its errorText() instead and does not reach this list.
        opened.itemInput().setErrorSink([this](const QString& message) { shown.push_back(message); });
        return opened;
    }
    ModalHost& modals() { return window().modals(); }
    // Gives false after three seconds, so callers assert on it rather than go on with a card still
    // covering the cart.
    bool waitNoModal() { return QTest::qWaitFor([&] { return !modals().isOpen(); }, 3000); }
    // Types the number over the editor's selected start text and confirms with Enter.
    void typeAndEnter(ChangeQuantity* editor, const QString& text)
    {
        // The parameter hides the User member of the same name; here editor is the dialog.
        QTest::keyClicks(editor->field(), text);
        QTest::keyClick(editor->field(), Qt::Key_Return);
    }
    // A newly added item takes row 0, so this is the latest line, not the oldest. It is a copy:
    // call it again after an edit to see the change.
    SellItem first() { return lines().at(0); }

    User editor;
    std::vector<QString> shown;
};

// Each edit through its dialog, with the line it leaves and the total the cart shows.
TEST_F(SellLineEditsTest, EditsThroughTheirDialogsGiveTheLinesTotalsAndTax)
{
    enum class Edit { Number, Discount, AddOns };
    struct Case {
        const char* name;
        QString code;
        CartTable::Column column;
        Edit edit;
        std::vector<QString> inputs;  // one editor per number; add-on ids tapped in one sheet
        // Price, tax and discount are per piece, and price and discount are before tax, while the
        // dialogs take amounts with tax. Typing 230 at 15 % thus expects 230 / 1.15 = 200 and a
        // tax of 30.
        double qty, price, tax, discount;
        QString startText;  // the number editor's first text, when checked
        QString refusal;    // what the editor says instead of closing
    };
    const SellTexts& s = SellTexts::of();
    // Where the input is refused or ignored, the expected numbers are those of the freshly scanned
    // line. The price row that goes through 0 matters because a tax of 0 on a price of 0 no longer
    // tells the rate: 1150 must still split into 1000 and 150.
    const std::vector<Case> cases = {
        {"price shown with its tax, typed 230", "1001", CartTable::PriceColumn, Edit::Number, {"230"}, 1, 200, 30, 0,
         "115.00"},
        {"price to 0 and back keeps the rate", "1012", CartTable::PriceColumn, Edit::Number, {"0", "1150"}, 1, 1000, 150, 0},
        {"price under the minimum refused", "1001", CartTable::PriceColumn, Edit::Number, {"100"}, 1, 100, 15, 0, {},
         s.editorBelowMinimumPrice(QStringLiteral("109.25"))},
        {"quantity 2.5 of a piece", "1001", CartTable::QuantityColumn, Edit::Number, {"2.5"}, 2.5, 100, 15, 0, "1.0"},
        {"a piece's third decimal is cut", "1001", CartTable::QuantityColumn, Edit::Number, {"2.125"}, 2.12, 100, 15, 0},
        // A price keeps the decimals typed; the cart rounds only its amounts.
        {"price typed with three decimals", "1001", CartTable::PriceColumn, Edit::Number, {"230.005"}, 1,
         230.005 * 100 / 115, 230.005 - 230.005 / 1.15, 0},
        {"ten to the fifteenth is no quantity", "1001", CartTable::QuantityColumn, Edit::Number, {"1000000000000000"}, 1,
         100, 15, 0, {}, QStringLiteral("At most 1,000,000")},
        {"a comma is no decimal point", "1001", CartTable::QuantityColumn, Edit::Number, {"1,5"}, 1, 100, 15, 0, {},
         QStringLiteral("Use . for decimals")},
        {"a weighed unit takes three", "2000123004569", CartTable::QuantityColumn, Edit::Number, {"2.125"}, 2.125, 40, 0, 0,
         "0.456"},
        {"quantity 0 leaves the line", "1001", CartTable::QuantityColumn, Edit::Number, {"0"}, 1, 100, 15, 0},
        {"discount 11.50 with tax", "3001", CartTable::DiscountColumn, Edit::Discount, {"11.50"}, 1, 100, 15, 10},
        {"an add-on of 23 folds in", "3001", CartTable::ProductColumn, Edit::AddOns, {fries}, 1, 120, 18, 0},
        {"and out again", "3001", CartTable::ProductColumn, Edit::AddOns, {fries, fries}, 1, 100, 15, 0},
    };
    open(editor);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One window serves all the cases, so the tab is emptied first; a line left from the last
        // case would keep its edits and break the count of one below.
        tabs().clearActiveTab();
        scan(c.code);
        ASSERT_EQ(lines().size(), 1u);
        if (c.edit == Edit::Number) {
            // Each input opens an editor of its own, so a later one starts from what the former
            // left, as with 0 and then 1150.
            for (const QString& input : c.inputs) {
                tapCart(0, c.column);
                auto* dialog = waitForCard<ChangeQuantity>();
                ASSERT_NE(dialog, nullptr);
                if (!c.startText.isEmpty()) {
                    EXPECT_EQ(dialog->field()->text(), c.startText);
                }
                typeAndEnter(dialog, input);
                // A refused number keeps the editor open with its message, so it takes Escape to
                // close it. An accepted one, and the quantity 0, close on Enter alone.
                if (!c.refusal.isEmpty()) {
                    EXPECT_EQ(dialog->errorText(), c.refusal);
                    QTest::keyClick(dialog->field(), Qt::Key_Escape);
                }
                ASSERT_TRUE(waitNoModal());
            }
        } else if (c.edit == Edit::Discount) {
            tapCart(0, c.column);
            auto* dialog = waitForCard<ItemDiscountDialog>();
            ASSERT_NE(dialog, nullptr);
            // Selected by hand so that the typed amount replaces whatever the field holds.
            dialog->amountField()->selectAll();
            QTest::keyClicks(dialog->amountField(), c.inputs.front());
            QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
            ASSERT_TRUE(waitNoModal());
        } else {
            tapCart(0, c.column);
            auto* sheet = waitForCard<SelectItemAdds>();
            ASSERT_NE(sheet, nullptr);
            // Each tap switches the add-on, so tapping fries twice in one sheet puts them in and
            // takes them out again, back to 100 and 15.
            for (const QString& id : c.inputs) QTest::mouseClick(sheet->card(id), Qt::LeftButton);
            // A switch redraws the cart behind the sheet, which keeps the keyboard.
            EXPECT_TRUE(sheet->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == sheet);
            QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
            ASSERT_TRUE(waitNoModal());
        }
        const SellItem line = first();
        EXPECT_NEAR(line.qty, c.qty, 1e-9);
        EXPECT_NEAR(line.price, c.price, 1e-9);
        EXPECT_NEAR(line.tax, c.tax, 1e-9);
        EXPECT_NEAR(line.discount, c.discount, 1e-9);
        // Tax is charged on the discounted price at the line's own rate. For the discount of 11.50
        // that is 1 × (100 − 10) × 1.15 = 103.50. The test on the price keeps a line at 0 from
        // dividing by zero.
        const double total = c.qty * (c.price - c.discount) * (1 + (c.price > 0 ? c.tax / c.price : 0));
        EXPECT_EQ(screen().cartTable()->cellText(0, CartTable::TotalColumn), DoubleActions::formatCurrency(total));
        EXPECT_FALSE(modals().isOpen());
    }
    // Covers all the cases together, since shown is not cleared between them.
    EXPECT_TRUE(shown.empty());
}

TEST_F(SellLineEditsTest, PriceAndDiscountNeedTheEditRoleWhenAskedAndWhenAnswered)
{
    const SellTexts& s = SellTexts::of();
    open(cashier);  // "sell" alone
    scan(QStringLiteral("3001"));
    tapCart(0, CartTable::PriceColumn);
    tapCart(0, CartTable::DiscountColumn);
    // The role is checked on the tap itself, so a refusal is given instead of an editor, not after
    // one.
    EXPECT_FALSE(modals().isOpen());
    EXPECT_EQ(shown, (std::vector<QString>{s.lineEditPriceDenied(), s.lineEditDiscountDenied()}));
    // The quantity needs no role.
    tapCart(0, CartTable::QuantityColumn);
    // Quantity and price share this editor type; only the tapped column tells which of them is
    // being changed.
    auto* quantity = waitForCard<ChangeQuantity>();
    ASSERT_NE(quantity, nullptr);
    typeAndEnter(quantity, QStringLiteral("3"));
    ASSERT_TRUE(waitNoModal());
    EXPECT_DOUBLE_EQ(first().qty, 3);

    // Opened by an editor, answered after the user changed: refused then.
    app().setUser(editor);
    // Drops the two earlier refusals, so that the comparison at the end sees only the late one.
    shown.clear();
    tapCart(0, CartTable::PriceColumn);
    auto* price = waitForCard<ChangeQuantity>();
    ASSERT_NE(price, nullptr);
    // The role must be checked again when the answer comes, not just when the editor opens. 200 is
    // well above the burger's minimum, so the role is the only reason left to refuse it.
    app().setUser(cashier);
    typeAndEnter(price, QStringLiteral("200"));
    ASSERT_TRUE(waitNoModal());
    EXPECT_DOUBLE_EQ(first().price, 100);
    EXPECT_EQ(shown, std::vector<QString>{s.lineEditPriceDenied()});
}

TEST_F(SellLineEditsTest, NothingIsEditedWhileACheckoutRuns)
{
    // Shared with the factory, so the test can reach the very callback the checkout left in
    // pending.
    auto dialogs = std::make_shared<WaitingDialogs>();
    SellCheckout::dialogFactory() = [dialogs](AppContext&) { return dialogs; };
    open(editor);
    scan(QStringLiteral("3001"));

    // An editor open when the checkout starts: its answer is refused.
    tapCart(0, CartTable::QuantityColumn);
    auto* quantity = waitForCard<ChangeQuantity>();
    ASSERT_NE(quantity, nullptr);
    // Started directly on the checkout, because the open quantity editor is in front of the
    // screen. From here the payment stays unanswered and the screen busy.
    screen().findChild<SellCheckout*>()->request(QStringLiteral("Cash"));
    ASSERT_TRUE(screen().isBusy());
    typeAndEnter(quantity, QStringLiteral("4"));
    ASSERT_TRUE(waitNoModal());

    // Taps and Shift+S open nothing.
    for (const CartTable::Column column :
         {CartTable::QuantityColumn, CartTable::PriceColumn, CartTable::DiscountColumn, CartTable::ProductColumn})
        tapCart(0, column);
    QTest::keyClick(window().windowHandle(), Qt::Key_S, Qt::ShiftModifier);
    EXPECT_FALSE(modals().isOpen());
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_DOUBLE_EQ(first().qty, 1);
    EXPECT_DOUBLE_EQ(first().price, 100);
    EXPECT_TRUE(first().extras.isEmpty());
    // One for the late answer of 4, four for the tapped columns and one for Shift+S. A silent
    // refusal would fail here as surely as an edit let through.
    ASSERT_EQ(shown.size(), 6u);
    for (const QString& message : shown) EXPECT_EQ(message, refusalText(Refusal{RefusalCode::CheckoutRunning}));

    // Once the payment dialog is closed, the quantity opens again.
    dialogs->pending(std::nullopt);
    tapCart(0, CartTable::QuantityColumn);
    EXPECT_NE(waitForCard<ChangeQuantity>(), nullptr);
}

TEST_F(SellLineEditsTest, ShiftSAddsOneServiceLineThroughTheTwoDialogs)
{
    // The plain cashier is used on purpose: adding a service needs no edit role, even though its
    // price is typed.
    open(cashier);
    scan(QStringLiteral("1001"));
    QTest::keyClick(window().windowHandle(), Qt::Key_S, Qt::ShiftModifier);
    auto* search = waitForCard<SearchServiceDialog>();
    ASSERT_NE(search, nullptr);
    // The dialog is up before its results are, so wait for the first cards.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !search->cards().empty(); }, 3000));
    // Cards and shownItems() run in the same order, so the position found in one picks the card in
    // the other. Without a match the index ends past the last item, which the assertion catches
    // before it is used.
    std::size_t at = 0;
    while (at < search->shownItems().size() && search->shownItems()[at].id != wrapping) ++at;
    ASSERT_LT(at, search->cards().size());
    QTest::mouseClick(search->cards()[at], Qt::LeftButton);

    auto* add = waitForCard<AddServiceDialog>();
    ASSERT_NE(add, nullptr);
    QTest::keyClicks(add->priceField(), QStringLiteral("11.50"));
    // Raises the quantity from 1 to 2. At 11.50 each with tax, the line holds 10 and 1.50 a piece
    // and totals 23.00.
    QTest::mouseClick(add->increaseButton(), Qt::LeftButton);
    QTest::mouseClick(add->addButton(), Qt::LeftButton);
    ASSERT_TRUE(waitNoModal());

    ASSERT_EQ(lines().size(), 2u);
    const SellItem service = first();
    EXPECT_EQ(service.item, wrapping);
    EXPECT_EQ(service.name, QStringLiteral("Wrapping"));
    EXPECT_DOUBLE_EQ(service.qty, 2);
    EXPECT_NEAR(service.price, 10, 1e-9);
    EXPECT_NEAR(service.tax, 1.5, 1e-9);
    EXPECT_EQ(screen().cartTable()->cellText(0, CartTable::TotalColumn), DoubleActions::formatCurrency(23));
    EXPECT_EQ(lines()[1].item, shop::rice);
    // Closing the search adds nothing, and the shortcuts answer again.
    QTest::keyClick(window().windowHandle(), Qt::Key_S, Qt::ShiftModifier);
    ASSERT_NE(waitForCard<SearchServiceDialog>(), nullptr);
    QTest::keyClick(window().windowHandle(), Qt::Key_Escape);
    ASSERT_TRUE(waitNoModal());
    EXPECT_EQ(lines().size(), 2u);
    // Opening once more shows that closing with Escape does not leave the shortcut dead.
    QTest::keyClick(window().windowHandle(), Qt::Key_S, Qt::ShiftModifier);
    EXPECT_NE(waitForCard<SearchServiceDialog>(), nullptr);
    EXPECT_TRUE(shown.empty());
}

// Two burgers at 11.50 off with fries (126.50 each), rice at 230.00 a piece for 1.5:
// the stored sale, its lines and its journal come to the cart's 598.00.
TEST_F(SellLineEditsTest, EditedLinesSellAtTheCartsTotals)
{
    SellCheckout::dialogFactory() = [](AppContext&) { return std::make_shared<PayingDialogs>(); };
    db().execute(QStringLiteral("UPDATE items SET qty = 100 WHERE id IN (?, ?, ?)"),
                 {jText(burger), jText(shop::rice), jText(fries)});
    open(editor);
    scan(QStringLiteral("3001"));
    // The second scan raises the same line to 2, so the discount and the add-on below apply to
    // both burgers.
    scan(QStringLiteral("3001"));
    tapCart(0, CartTable::DiscountColumn);
    auto* discount = waitForCard<ItemDiscountDialog>();
    ASSERT_NE(discount, nullptr);
    // The percentage is taken of the 115.00 before fries are added, and stays that amount: 10 off
    // before tax, though the price then rises to 120.
    QTest::mouseClick(discount->quickButton(1), Qt::LeftButton);  // 10 %: 11.50
    QTest::mouseClick(discount->applyButton(), Qt::LeftButton);
    ASSERT_TRUE(waitNoModal());
    tapCart(0, CartTable::ProductColumn);
    auto* sheet = waitForCard<SelectItemAdds>();
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(sheet->card(fries), Qt::LeftButton);
    // Closing with Escape instead of the done button must keep the fries, as the tap has already
    // changed the line.
    QTest::keyClick(window().windowHandle(), Qt::Key_Escape);
    ASSERT_TRUE(waitNoModal());

    scan(QStringLiteral("1001"));
    // Rice was scanned last and so is row 0. Its price of 230 becomes 200 before tax, and 1.5 ×
    // 230 = 345.00 joins the burgers' 2 × 126.50 = 253.00.
    for (const auto& [column, typed] : {std::pair{CartTable::PriceColumn, "230"}, std::pair{CartTable::QuantityColumn, "1.5"}}) {
        tapCart(0, column);
        auto* editorCard = waitForCard<ChangeQuantity>();
        ASSERT_NE(editorCard, nullptr);
        typeAndEnter(editorCard, QString::fromLatin1(typed));
        ASSERT_TRUE(waitNoModal());
    }
    // Taken before the payment, because a finished sale empties the cart.
    const TabTotals cart = tabs().totals(*tabs().activeTab());
    EXPECT_NEAR(cart.totalDue, 598, 1e-9);

    QTest::keyClick(window().windowHandle(), Qt::Key_F7);
    // An emptied cart is the sign that the sale went through; if it never empties, the failure
    // prints the first refusal shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines().empty(); }, 3000)) << (shown.empty() ? "" : shown.front().toStdString());
    const std::vector<Sell> sales = service().salesHelper->findSales({});
    ASSERT_EQ(sales.size(), 1u);
    const Sell& sale = sales.front();
    EXPECT_NEAR(sale.total, cart.totalDue, 1e-9);
    // Of 598.00, 598 / 1.15 = 520 is before tax and 78 is tax: 2 × 16.50 on the discounted burgers
    // and 1.5 × 30 on the rice.
    EXPECT_NEAR(sale.tax, 78, 1e-9);
    const std::optional<Sell> read = service().salesHelper->findSale(*sale.id);
    ASSERT_TRUE(read);
    std::map<QString, SellItem> stored;
    for (const SellItem& line : read->items) stored[line.item] = line;
    // Fries get no stored line of their own: they live in the burger's extras, and their 20 is
    // part of its price of 120.
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_NEAR(stored[burger].qty, 2, 1e-9);
    EXPECT_NEAR(stored[burger].price, 120, 1e-9);
    EXPECT_NEAR(stored[burger].tax, 18, 1e-9);
    EXPECT_NEAR(stored[burger].discount, 10, 1e-9);
    EXPECT_EQ(stored[burger].extras, QStringList{fries});
    EXPECT_NEAR(stored[shop::rice].qty, 1.5, 1e-9);
    EXPECT_NEAR(stored[shop::rice].price, 200, 1e-9);
    EXPECT_NEAR(stored[shop::rice].tax, 30, 1e-9);

    // Cash 598.00 in; VAT 78.00 and revenue 540.00 out, less the 20.00 of discounts.
    std::map<QString, double> journal;
    // Sums debit less credit per account, so money in is positive and several lines on one account
    // count as one amount.
    for (const Json& row : db().query(QStringLiteral("SELECT l.accountNo, l.debit, l.credit FROM journal_entry_lines l "
                                                     "JOIN journal_entries e ON e.id = l.journalEntryId WHERE e.sourceId = ?"),
                                      {jText(*sale.id)}))
        journal[qs(row["accountNo"].get<std::string>())] += row["debit"].get<double>() - row["credit"].get<double>();
    // Revenue is booked before discounts: 2 × 120 + 1.5 × 200 = 540, with 2 × 10 set against it.
    // The four amounts add up to zero, as a balanced journal must.
    const std::map<QString, double> expected{{"12101", 598}, {"216", -78}, {"421", -540}, {"423", 20}};
    // Equal sizes rule out a posting to any further account, which the loop over the expected ones
    // would not notice.
    ASSERT_EQ(journal.size(), expected.size());
    for (const auto& [account, amount] : expected) EXPECT_NEAR(journal.at(account), amount, 1e-9) << account.toStdString();
}

}  // namespace
}  // namespace korval::test
