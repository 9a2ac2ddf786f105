// The buy screen's keys as a buyer meets them through the window: F7 to F10 answer after
// the expiry warning and every other dialog; a field keeps what is typed into it; a code
// finds the unit whose barcode it is, never one whose barcode merely holds it; the
// expiry warning counts stock in the unit it is held in.
#include "buy_screen_fixture.h"

#include "korval_pos/screens/buy/buy_screen_expiry_picker.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/widgets/buy/buy_cart_pane.h"
#include "korval_pos/widgets/buy/buy_cart_summary.h"
#include "korval_pos/widgets/buy/buy_cart_table.h"
#include "korval_pos/widgets/buy/expiry_inventory_alert.h"
#include "korval_pos/widgets/fields/dynamic_searchable_dropdown.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/list/list_table_view.h"
#include "korval_pos/widgets/sell/cart_search_bar.h"
#include "korval_pos/widgets/sell/product_pane.h"
#include "korval_pos/widgets/sell/product_search_bar.h"
#include "korval_pos/widgets/sell/unit_selection_dialog.h"
#include "korval_pos/providers/app_provider.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QWindow>

#include <functional>

namespace korval::test {
namespace {

// Drives the buy screen through its real window with clicks, key presses and scanned codes, and
// reads the outcome from the cart, the open dialogs and the floating messages. The fixture opens
// the window and supplies the data, to which SetUp adds a second unit for one item. Tests that try
// several ways or languages drop the window and open a new one each time, so no cart, focus or
// dialog carries over. Dialogs appear and close in the event loop, so each step waits for its
// result before the next.
const QString kYogurtCup = QStringLiteral("6281000000099");
const QString kYogurtCarton = QStringLiteral("6299100000030");

class BuyKeysTest : public BuyScreenFixture {
protected:
    void SetUp() override
    {
        // The base class goes first, because the statements below need its database and its yogurt
        // item.
        BuyScreenFixture::SetUp();
        // Yogurt also by the carton of twelve; 28 cups in stock.
        db().executeScript(QStringLiteral(
            "INSERT INTO item_units (id, item, name, nameEn, serialNo, price, purchasePrice, qty)"
            "  VALUES ('yogurt-carton', 'yogurt', 'كرتونة', 'Carton', '6299100000030', 280, 220, 12);"
            "UPDATE items SET qty = 28 WHERE id = 'yogurt';"));
    }
    ModalHost& modals() { return window().modals(); }
    // Refers to the live cart of the current screen, so the result must not be kept across
    // m_window.reset().
    const std::vector<BuyItem>& lines() { return screen().cart().items; }
    void click(QWidget* widget, QPoint at)
    {
        // Sent to the native window at the mapped position and not to the widget itself, so
        // whatever lies on top there, such as an open dialog, receives the click as it would from
        // a real mouse.
        QTest::mouseClick(window().windowHandle(), Qt::LeftButton, {}, widget->mapTo(&window(), at));
    }
    void click(QWidget* widget) { click(widget, widget->rect().center()); }
    void tapExpiry(int row)
    {
        ListTableView* view = screen().cartPane()->table()->table()->view();
        // visualRect() is given in the coordinates of the viewport, so the click has to start from
        // the viewport and not from the view.
        click(view->viewport(), view->visualRect(view->model()->index(row, BuyCartTable::ExpiryColumn)).center());
    }
    // Picks the day in the expiry calendar of the line; the warning, when it comes, is
    // left open.
    void pickExpiry(int row, const QDate& day)
    {
        tapExpiry(row);
        BuyExpiryPicker* picker = waitForCard<BuyExpiryPicker>();
        // A failed assertion leaves only this helper and the calling test runs on, so callers
        // check for the next dialog themselves.
        ASSERT_NE(picker, nullptr);
        picker->calendar()->setSelectedDate(day);
        click(picker->confirmButton());
    }
    bool waitNoModal() { return QTest::qWaitFor([&] { return !modals().isOpen(); }, 3000); }
};

TEST_F(BuyKeysTest, PaymentKeysAnswerAfterTheExpiryWarningAndEveryOtherDialog)
{
    struct Case {
        const char* after;
        std::function<void()> move;
    };
    // Builds the step for either answer. The inner lambda copies `answer`, since it runs long
    // after this call has returned.
    const auto warned = [this](const char* answer) {
        return [this, answer] {
            // Three days ahead is a day the calendar accepts, yet near enough to bring up the
            // warning.
            pickExpiry(0, QDate::currentDate().addDays(3));
            ExpiryInventoryAlert* warning = waitForCard<ExpiryInventoryAlert>();
            ASSERT_NE(warning, nullptr);
            click(QLatin1String(answer) == QLatin1String("continue") ? warning->continueButton() : warning->cancelButton());
            ASSERT_TRUE(waitNoModal());
        };
    };
    const std::vector<Case> cases = {
        {"the expiry warning was continued", warned("continue")},
        {"the expiry warning was cancelled", warned("cancel")},
        {"the expiry calendar was closed by a click beside it",
         [this] {
             tapExpiry(0);
             ASSERT_NE(waitForCard<BuyExpiryPicker>(), nullptr);
             // Three pixels in from the bottom left corner of the window, beside the card and not
             // on it.
             click(&window(), QPoint(3, window().height() - 3));
             ASSERT_TRUE(waitNoModal());
         }},
        {"the unit choice was cancelled",
         [this] {
             // Yogurt has both a cup and a carton, so adding it without a barcode has to ask for
             // the unit.
             screen().addItem(*service().itemHelper->findItemById(QStringLiteral("yogurt")));
             UnitSelectionDialog* units = waitForCard<UnitSelectionDialog>();
             ASSERT_NE(units, nullptr);
             click(units->cancelButton());
             ASSERT_TRUE(waitNoModal());
         }},
        {"the supplier was picked with the mouse",
         [this] {
             DynamicSearchableDropdown* picker = screen().cartPane()->summary()->supplierPicker();
             click(picker->field());
             ASSERT_TRUE(QTest::qWaitFor([&] { return picker->isOpen(); }, 2000));
             // Takes the first supplier listed; which one it is does not matter, only that the
             // choice was made with the mouse.
             QWidget* row = picker->listView()->findChildren<QWidget*>(QStringLiteral("dropdownRow")).at(0);
             click(row);
             ASSERT_TRUE(QTest::qWaitFor([&] { return screen().cart().supplier.has_value(); }, 2000));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        // Each case needs its own window, or focus left behind by one dialog could hide or cause a
        // failure in the next.
        m_window.reset();
        ASSERT_NE(openBuy(fullBuyer), nullptr);
        window().setGeometry(QRect(QPoint(0, 0), kScreen));
        scan(kYogurtCup);
        screen().cart().setQuantity(0, 12);
        ASSERT_EQ(lines().size(), 1u);
        c.move();
        // The key answers: a save, or the refusal of a cart without its supplier.
        QSignalSpy saved(&screen(), &BuyScreen::purchaseSaved);
        // Goes out with no click in between, so the key meets the focus exactly as the closed
        // dialog or list left it.
        press(Qt::Key_F7);
        // Either outcome shows that F7 reached the screen. If neither comes within two seconds,
        // the key was lost.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !saved.isEmpty() || !floating(FloatingMessage::Kind::Error).isEmpty(); }, 2000));
    }
}

TEST_F(BuyKeysTest, TheDiscountFieldKeepsWhatIsTypedIntoItQuickly)
{
    ASSERT_NE(openBuy(fullBuyer), nullptr);
    scan(kYogurtCup);
    QLineEdit* discount = screen().cartPane()->summary()->discountField();
    click(discount);
    ASSERT_TRUE(QTest::qWaitFor([&] { return discount->hasFocus(); }, 2000));
    // Selects the old text, so that the digits replace it instead of being added to it.
    discount->selectAll();
    scan(QStringLiteral("100"));  // fast keys ended by Enter, as a scanner types them
    QTest::qWait(50);
    EXPECT_TRUE(floating(FloatingMessage::Kind::Error).isEmpty()) << floating(FloatingMessage::Kind::Error).join('|').toStdString();
    // Keys taken for a barcode would have raised an error message or changed the cart, so one line
    // and no error mean that the field kept them.
    EXPECT_EQ(lines().size(), 1u);
    const QString fast = screen().cart().discountText;
    // The field took the keys as it takes them typed slowly.
    click(discount);
    discount->selectAll();
    // At 250 ms between keys the typing is far too slow to pass for a scanner.
    for (const char key : {'1', '0', '0'}) QTest::keyClick(window().windowHandle(), key, {}, 250);
    press(Qt::Key_Return);
    // Two empty texts would also be equal, so the comparison below proves something only if the
    // quick keys left a text.
    EXPECT_FALSE(fast.isEmpty());
    EXPECT_EQ(screen().cart().discountText, fast);
}

TEST_F(BuyKeysTest, ACodeFindsTheUnitWhoseBarcodeItIsNeverOneThatMerelyHoldsIt)
{
    // Twelve of the carton's thirteen digits: a search by part of a barcode would find the carton,
    // a search for the whole one must not.
    const QString part = kYogurtCarton.left(12);  // "629910000003"
    // One way of entering a code, with the layout it needs: the product pane's bar is tried with
    // categories on, the other two ways with them off.
    struct Way {
        const char* name;
        bool categorized;
        std::function<void(const QString&)> type;
    };
    const std::vector<Way> ways = {
        {"the cart search bar", false,
         [this](const QString& text) {
             QLineEdit* field = screen().cartPane()->findChild<CartSearchBar*>()->field();
             click(field);
             field->clear();
             QTest::keyClicks(field, text);
             QTest::keyClick(field, Qt::Key_Return);
         }},
        {"the product pane's bar", true,
         [this](const QString& text) {
             ProductSearchBar* bar = screen().productPane()->searchBar();
             click(bar->field());
             bar->field()->clear();
             QTest::keyClicks(bar->field(), text);
             // Waits until the delayed search has run, so that Enter acts on the results for the
             // full text.
             QTest::qWait(ProductSearchBar::kDebounceMs + 100);
             QTest::keyClick(bar->field(), Qt::Key_Return);
         }},
        {"the scanner", false, [this](const QString& text) { scan(text); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        m_window.reset();
        ASSERT_NE(openBuy(fullBuyer), nullptr);
        // Set on each round's new window before anything is typed, with a moment for the screen to
        // change its layout.
        app().setIsBuyCategorized(way.categorized);
        QTest::qWait(30);
        way.type(part);
        QTest::qWait(100);
        EXPECT_TRUE(lines().empty());
        // Names the exact mistake when a line did appear; the check for an empty cart comes first
        // because front() needs a line.
        if (!lines().empty()) { EXPECT_NE(lines().front().unit, QStringLiteral("yogurt-carton")); }
        // Empties the cart, so that the single line awaited below can only come from the full
        // barcode.
        screen().reset();
        way.type(kYogurtCarton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return lines().size() == 1; }, 2000));
        EXPECT_EQ(lines().front().unit, QStringLiteral("yogurt-carton"));
    }
}

// Three cartons of twelve cups, 28 cups in stock: the purchase in cartons, the rest in
// cups, the unit the stock is counted in, though the carton was scanned alone.
TEST_F(BuyKeysTest, TheExpiryWarningCountsStockInTheUnitItIsHeldIn)
{
    ASSERT_NE(openBuy(fullBuyer), nullptr);
    scan(kYogurtCarton);
    ASSERT_EQ(lines().size(), 1u);
    // Three cartons of twelve are 36 cups, and with the 28 in stock the new total is 64.
    screen().cart().setQuantity(0, 3);
    pickExpiry(0, QDate::currentDate().addDays(5));
    ExpiryInventoryAlert* warning = waitForCard<ExpiryInventoryAlert>();
    ASSERT_NE(warning, nullptr);
    // The whole text is compared, so a figure shown with the wrong unit fails as surely as a wrong
    // number.
    EXPECT_EQ(warning->findChild<QLabel*>(QStringLiteral("expiryFigures"))->text(),
              QStringLiteral("Purchase Quantity: 3.0 Carton\nInventory Impact: +36.0 Cup\nCurrent Stock: 28.0 Cup\n"
                             "New Total: 64.0 Cup"));
    click(warning->continueButton());
    ASSERT_TRUE(waitNoModal());
    // Continuing past the warning must leave the chosen day on the line.
    ASSERT_TRUE(lines().front().expiryDate.has_value());
    EXPECT_EQ(lines().front().expiryDate->date(), QDate::currentDate().addDays(5));
}

// Pictures of the expiry calendar refusing a past day and of the warning over the cart.
TEST_F(BuyKeysTest, ExpiryDialogsInBothLanguages)
{
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        // Written before the new window is opened, so that everything in it is built in that
        // language.
        settings().setString(QStringLiteral("locale"), QString::fromLatin1(code));
        m_window.reset();
        ASSERT_NE(openBuy(fullBuyer), nullptr);
        window().setGeometry(QRect(QPoint(0, 0), kScreen));
        scan(kYogurtCarton);
        ASSERT_EQ(lines().size(), 1u);
        tapExpiry(0);
        BuyExpiryPicker* picker = waitForCard<BuyExpiryPicker>();
        ASSERT_NE(picker, nullptr);
        picker->calendar()->setCurrentPage(QDate::currentDate().year(), QDate::currentDate().month());
        QTest::qWait(400);
        auto* view = picker->calendar()->findChild<QTableView*>();
        ASSERT_NE(view, nullptr);
        // Row 0 holds the names of the days, so this is the first day cell. Qt fills it from the
        // month before, which makes it a past day whatever today's date is.
        click(view->viewport(), view->visualRect(view->model()->index(1, 0)).center());
        // Checked before the picture is taken, so that the picture is known to show the refusal.
        EXPECT_FALSE(picker->refusal().isEmpty());
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("buy-expiry-past-day"), QString::fromLatin1(code)));
        // The same calendar must still accept a valid day after it has refused one.
        picker->calendar()->setSelectedDate(QDate::currentDate().addDays(5));
        click(picker->confirmButton());
        ExpiryInventoryAlert* warning = waitForCard<ExpiryInventoryAlert>();
        ASSERT_NE(warning, nullptr);
        QTest::qWait(400);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("buy-expiry-warning"), QString::fromLatin1(code)));
        click(warning->cancelButton());
        ASSERT_TRUE(waitNoModal());
    }
}

}  // namespace
}  // namespace korval::test
