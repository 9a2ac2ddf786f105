// The sell screen in a real window over the shop's database, driven by keys and clicks.
#include "sell_fixture.h"

#include "korval_pos/providers/app_provider.h"
#include "korval_pos/providers/sell_tabs_provider.h"
#include "korval_pos/screens/sell_layouts/barcode_scanner_listener.h"
#include "korval_pos/services/alert_stack.h"
#include "korval_pos/widgets/dialogs/confirm_dialog.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/sell/action_buttons_bar.h"
#include "korval_pos/widgets/sell/cart_search_bar.h"
#include "korval_pos/widgets/sell/cart_table.h"
#include "korval_pos/widgets/sell/hotkey_legend.h"
#include "korval_pos/widgets/sell/product_grid.h"
#include "korval_pos/widgets/sell/product_pane.h"
#include "korval_pos/widgets/sell/product_search_bar.h"
#include "korval_pos/widgets/sell/restaurant_bar.h"
#include "korval_pos/widgets/sell/search_bar_parts.h"
#include "korval_pos/widgets/sell/sell_tab_bar.h"
#include "korval_pos/widgets/sell/unit_selection_dialog.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/shell/navigator.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

namespace korval::test {
namespace {

// Runs the sell screen as a cashier would, with key presses sent to the window and clicks on its
// widgets, and reads the results from the cart lines, signals and cards on the modal host. Scans,
// shortcuts and search fields compete for the same keys, so many tests settle who gets them: an
// open dialog, a focused field or the scanner. Others cover units, payment buttons, language,
// layout and tabs. Dialogs are closed and awaited before the next step, since an open one keeps
// scans from the cart.
class SellScreenTest : public SellScreenFixture {
protected:
    ModalHost& modals() { return window().modals(); }
    void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(window().windowHandle(), key, mods);
    }
    void pressQuestion() { QTest::keyClick(window().windowHandle(), '?', Qt::ShiftModifier); }
    bool waitNoModal()
    {
        return QTest::qWaitFor([&] { return !modals().isOpen(); }, 3000);
    }
};

TEST_F(SellScreenTest, ScannedCodesReachTheCartOnceThroughTheScanner)
{
    openSell(cashier);
    EXPECT_EQ(screen().content(), SellScreen::Content::Main);
    scan(QStringLiteral("1001"));
    scan(QStringLiteral("1001"));
    ASSERT_EQ(lines().size(), 1u);
    // The second scan raises the quantity of the existing line and does not add another.
    EXPECT_DOUBLE_EQ(lines()[0].qty, 2);
    EXPECT_EQ(screen().cartTable()->cellText(0, CartTable::QuantityColumn), QStringLiteral("٢"));

    scan(QStringLiteral("2000123004569"));
    scan(QStringLiteral("2000123004569"));
    ASSERT_EQ(lines().size(), 2u);
    // This label carries its own quantity, 0.456 a scan, so two scans make 0.912. The newest line
    // stands first, which is why index 0 is now this item and no longer the rice.
    EXPECT_DOUBLE_EQ(lines()[0].qty, 0.912);
    EXPECT_EQ(screen().cartTable()->cellText(0, CartTable::QuantityColumn), QStringLiteral("٠.٩١٢"));

    // Slow typing is not a scan.
    qint64 now = 0;
    // A hand-driven clock replaces real time, so the pause between keys is exact and the test does
    // not have to sleep.
    screen().scanner()->setClock([&now] { return now; });
    for (const char ch : std::string("2001")) {
        QTest::keyClick(window().windowHandle(), ch);
        // One millisecond over the allowed gap is enough to break the scan. The code 2001 is a
        // known item, so had it counted as a scan, a third line would appear.
        now += BarcodeScannerListener::kGapMs + 1;
    }
    press(Qt::Key_Return);
    EXPECT_EQ(lines().size(), 2u);
}

TEST_F(SellScreenTest, ScansAreIgnoredWhileADialogIsOpen)
{
    openSell(cashier);
    pressQuestion();
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<HotkeyLegend*>(modals().topCard()) != nullptr; }, 2000));
    scan(QStringLiteral("1001"));
    EXPECT_TRUE(lines().empty());

    press(Qt::Key_Escape);
    ASSERT_TRUE(waitNoModal());
    // Juice is sold in more than one unit, so adding it opens the unit dialog at once and puts no
    // line in the cart. This gives a second kind of dialog to scan against.
    screen().addItemToActiveTab(item(shop::juice));
    ASSERT_NE(qobject_cast<UnitSelectionDialog*>(modals().topCard()), nullptr);
    scan(QStringLiteral("1001"));
    EXPECT_TRUE(lines().empty());
}

TEST_F(SellScreenTest, AFieldThatTakesTextKeepsTheScan)
{
    openSell(cashier);
    auto* field = new QLineEdit();
    // A bare line edit stands in for any text field, without the search bars' own handling of
    // codes. Adding it to the layout hands its ownership to the slot.
    screen().cartSearchBarSlot()->layout()->addWidget(field);
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 2000));

    scan(QStringLiteral("2001"));  // any field's own: left to it
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(field->text(), QStringLiteral("2001"));
    // Focus moves to a widget that takes no text, so the same kind of key presses now goes to the
    // scanner.
    screen().mainContent()->setFocus();
    scan(QStringLiteral("1001"));  // keys that reach no field: a scan
    EXPECT_EQ(lines().size(), 1u);
}

// Each way an item comes in, through the route's own bars, pane and scanner listener.
TEST_F(SellScreenTest, EveryWayInAddsExactlyOneLine)
{
    enum class Way { CartBar, PaneBar, PaneBarPick, GridClick };
    struct Case {
        const char* name;
        bool categorized;
        Way way;
        // Holds the keys to type or scan, except for the grid click, where it is the id of the
        // category to open.
        QString text;
        QString item;
        double qty;
    };
    const std::vector<Case> cases{
        {"barcode in the cart bar", false, Way::CartBar, QStringLiteral("1001"), shop::rice, 1},
        {"name in the cart bar", false, Way::CartBar, QStringLiteral("Water"), shop::water, 1},
        {"label in the cart bar", false, Way::CartBar, QStringLiteral("2000123004569"), shop::cheese, 0.456},
        {"barcode in the pane's bar", true, Way::PaneBar, QStringLiteral("2001"), shop::water, 1},
        {"label in the pane's bar", true, Way::PaneBar, QStringLiteral("2000123004569"), shop::cheese, 0.456},
        {"pick from the pane's list", true, Way::PaneBarPick, QStringLiteral("Wat"), shop::water, 1},
        {"click on a grid card", true, Way::GridClick, shop::drinks, shop::water, 1},
    };
    int alerts = 0;
    // Captures alerts for the whole loop. The counter is not reset between cases, so an alert in
    // one case also fails the checks of those after it.
    AlertStack::PresenterScope capture([&](const MessageData&, bool) { ++alerts; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new window, and the check for exactly one line relies on no cart being
        // carried over from the case before.
        m_window.reset();
        openSell(cashier);
        // The layout is switched before the field is looked up and focused, because a hidden field
        // cannot take the focus.
        app().setIsCategorized(c.categorized);
        window().resize(kScreen);
        auto* pane = screen().productPaneSlot()->findChild<ProductPane*>();
        ASSERT_NE(pane, nullptr);
        QLineEdit* field = c.categorized ? pane->searchBar()->field()
                                         : screen().cartSearchBarSlot()->findChild<CartSearchBar*>()->field();
        field->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 2000));
        switch (c.way) {
        case Way::CartBar:
        case Way::PaneBar:
            scan(c.text);
            break;
        case Way::PaneBarPick:
            for (const QChar ch : c.text) QTest::keyClick(window().windowHandle(), ch.toLatin1());
            // Return picks from the list, so it must wait until the list for the partial name
            // "Wat" is shown.
            ASSERT_TRUE(QTest::qWaitFor([&] { return pane->searchBar()->isListShown(); }, 2000));
            press(Qt::Key_Return);
            break;
        case Way::GridClick: {
            const auto categories = screen().categories();
            const auto drinks = std::find_if(categories.begin(), categories.end(),
                                             [&](const Category& category) { return category.id == c.text; });
            ASSERT_NE(drinks, categories.end());
            pane->setSelectedCategory(*drinks);
            const auto& shown = pane->grid()->items();
            const auto water = std::find_if(shown.begin(), shown.end(), [&](const Item& i) { return i.id == c.item; });
            ASSERT_NE(water, shown.end());
            // The item's position in the grid's own list gives the tile to click, so the test does
            // not depend on a fixed order.
            const QRect card = pane->grid()->tileRect(int(water - shown.begin()));
            // Item views receive mouse events on their viewport, so the click goes there and not
            // to the view itself.
            QTest::mouseClick(pane->grid()->view()->viewport(), Qt::LeftButton, {}, card.center());
            break;
        }
        }
        // Leaves time for a second, unwanted add to arrive, for instance from both the field and
        // the scanner, before the lines are counted.
        QTest::qWait(50);
        ASSERT_EQ(lines().size(), 1u);
        EXPECT_EQ(lines()[0].item, c.item);
        EXPECT_DOUBLE_EQ(lines()[0].qty, c.qty);
        EXPECT_EQ(alerts, 0);
    }
}

TEST_F(SellScreenTest, TheUnitDialogAddsTheChosenUnitOrNothing)
{
    openSell(cashier);
    int alerts = 0;
    AlertStack::PresenterScope capture([&](const MessageData&, bool) { ++alerts; });
    // Returns null after a recorded failure if the dialog is not on top. The first use checks for
    // that before touching the pointer.
    const auto open = [&] {
        screen().addItemToActiveTab(item(shop::juice));
        auto* dialog = qobject_cast<UnitSelectionDialog*>(modals().topCard());
        EXPECT_NE(dialog, nullptr);
        return dialog;
    };
    UnitSelectionDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->selectedIndex(), 0);
    // Esc and the cancel button are tried in turn, and the cart must be empty after both.
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitNoModal());
    dialog = open();
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(waitNoModal());
    EXPECT_TRUE(lines().empty());

    for (int i = 0; i < 2; ++i) {
        dialog = open();
        // The first card is selected on opening, so choosing the second proves that the click
        // changes the unit.
        QTest::mouseClick(dialog->cards()[1], Qt::LeftButton);
        EXPECT_EQ(dialog->summaryUnit(), QStringLiteral("pack of 6"));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        ASSERT_TRUE(waitNoModal());
    }
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0].unit, QStringLiteral("u-juice-6"));
    // Two rounds share one line with a quantity of 2. The line counts packs, not the 12 pieces in
    // them.
    EXPECT_DOUBLE_EQ(lines()[0].qty, 2);
    EXPECT_EQ(alerts, 0);
}

TEST_F(SellScreenTest, PaymentButtonsNeedLinesAndTheSellRole)
{
    openSell(cashier);
    // The spy records the requests with their payment kind in order, so the button and the keys
    // can be checked together.
    QSignalSpy checkouts(&screen(), &SellScreen::checkoutRequested);
    ActionButtonsBar* bar = screen().actionBar();
    for (const QString& kind : ActionButtonsBar::checkoutKinds()) EXPECT_FALSE(bar->paymentButton(kind)->isEnabled());
    EXPECT_TRUE(bar->resetLink()->isEnabled());
    scan(QStringLiteral("1001"));
    for (const QString& kind : ActionButtonsBar::checkoutKinds()) EXPECT_TRUE(bar->paymentButton(kind)->isEnabled());
    QTest::mouseClick(bar->paymentButton(QStringLiteral("Dual")), Qt::LeftButton);
    press(Qt::Key_F7);
    press(Qt::Key_F10);
    ASSERT_EQ(checkouts.size(), 3);
    EXPECT_EQ(checkouts[0][0].toString(), QStringLiteral("Dual"));
    EXPECT_EQ(checkouts[1][0].toString(), QStringLiteral("Cash"));
    EXPECT_EQ(checkouts[2][0].toString(), QStringLiteral("Delayed"));

    // The cart still has its line, so the disabled button comes from the busy state alone. The F8
    // pressed meanwhile must not send a request; the final count of three would reveal it.
    screen().setBusy(true);
    EXPECT_FALSE(bar->paymentButton(QStringLiteral("Cash"))->isEnabled());
    press(Qt::Key_F8);
    screen().setBusy(false);
    EXPECT_TRUE(bar->paymentButton(QStringLiteral("Cash"))->isEnabled());

    // The user changes while the line stays in the cart, so here the missing role alone disables
    // the buttons, and F7 must respect it as well.
    app().setUser(clerk);
    for (const QString& kind : ActionButtonsBar::checkoutKinds()) EXPECT_FALSE(bar->paymentButton(kind)->isEnabled());
    press(Qt::Key_F7);
    EXPECT_EQ(checkouts.size(), 3);
}

TEST_F(SellScreenTest, ShortcutsResetShowTheLegendAndCallTheServiceHook)
{
    int services = 0;
    int previews = 0;
    openSell(cashier);
    // The hooks are replaced after the screen is open, so the shortcuts raise counters here and F6
    // opens no dialog.
    screen().hooks.searchAndAddService = [&](SellScreen&) { ++services; };
    screen().hooks.pricePreview = [&](SellScreen&) { ++previews; };

    for (const auto& reset : std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>{{Qt::Key_Escape, Qt::NoModifier},
                                                                                {Qt::Key_R, Qt::ShiftModifier}}) {
        // Scans again in each pass, because the reset before it emptied the cart and an empty one
        // would not show the question.
        scan(QStringLiteral("1001"));
        ASSERT_FALSE(lines().empty());
        press(reset.first, reset.second);
        // A cart with lines asks first.
        auto* question = waitForCard<ConfirmDialog>();
        ASSERT_NE(question, nullptr);
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        ASSERT_TRUE(waitNoModal());
        EXPECT_TRUE(lines().empty());
    }
    press(Qt::Key_S, Qt::ShiftModifier);
    QTest::mouseClick(screen().actionBar()->searchServicesLink(), Qt::LeftButton);
    press(Qt::Key_F6);
    // One call comes from Shift+S and one from the link, so both ways reach the same hook exactly
    // once.
    EXPECT_EQ(services, 2);
    EXPECT_EQ(previews, 1);

    pressQuestion();
    auto* legend = qobject_cast<HotkeyLegend*>(modals().topCard());
    ASSERT_NE(legend, nullptr);
    EXPECT_EQ(legend->keys(), (QStringList{"F7", "F8", "F9", "F10", "F6", "S", "R", "Esc", "?", "Enter"}));
    // Esc closes the legend and leaves the cart alone.
    scan(QStringLiteral("1001"));
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitNoModal());
    EXPECT_TRUE(lines().empty());  // the scan went nowhere while the legend was open
}

// A language switch reaches the restaurant bar at once, without the sell screen being
// opened again; the legend's English footer is mirrored with the rest of it in Arabic.
TEST_F(SellScreenTest, TheRestaurantBarAndTheLegendFollowTheLanguage)
{
    openSell(cashier);
    auto* bar = screen().restaurantBarSlot()->findChild<RestaurantBar*>();
    ASSERT_NE(bar, nullptr);
    // The tables have to be loaded before the label is read, so this waits for them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->hasTables(); }, 2000));
    EXPECT_TRUE(bar->orderTypePill(QStringLiteral("dineIn"))->text().contains(QStringLiteral("Dine-in")));
    EXPECT_EQ(bar->tableLabelText(), QStringLiteral("Select table"));
    ASSERT_EQ(screen().tabBar()->chips().size(), 1u);
    EXPECT_EQ(screen().tabBar()->chips().front()->name(), QStringLiteral("Sell"));
    // The checks follow without a wait, so the texts must have changed by the time this call
    // returns.
    app().setLocale(QStringLiteral("ar"));
    EXPECT_TRUE(bar->orderTypePill(QStringLiteral("dineIn"))->text().contains(QStringLiteral("تناول داخلي")));
    EXPECT_EQ(bar->tableLabelText(), QStringLiteral("اختر طاولة"));
    // The first tab, made under English, goes by the Arabic word.
    ASSERT_EQ(screen().tabBar()->chips().size(), 1u);
    EXPECT_EQ(screen().tabBar()->chips().front()->name(), QStringLiteral("بيع"));

    pressQuestion();
    auto* legend = qobject_cast<HotkeyLegend*>(modals().topCard());
    ASSERT_NE(legend, nullptr);
    QLabel* footer = legend->footer();
    EXPECT_TRUE(footer->text().startsWith(QChar(0x200F)));  // a right-to-left line
    // Lets pending layout and paint events run before the footer is drawn into an image.
    QApplication::processEvents();
    // Drawn at the right, where the Arabic lines start: its ink stands in the right half.
    const QImage drawn = footer->grab().toImage();
    // Starts at the full width and moves left to the leftmost pixel with a grey value below 200,
    // which skips light background. In an image 300 wide, the result must be above 150. Both
    // numbers come from the same image, so screen scaling does not matter.
    int inkLeft = drawn.width();
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (qGray(drawn.pixel(x, y)) < 200) inkLeft = std::min(inkLeft, x);
    EXPECT_GT(inkLeft, drawn.width() / 2);
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitNoModal());
    // Switching back shows that the bar follows the language in both directions, not just away
    // from the one it was built in.
    app().setLocale(QStringLiteral("en"));
    EXPECT_TRUE(bar->orderTypePill(QStringLiteral("dineIn"))->text().contains(QStringLiteral("Dine-in")));
}

TEST_F(SellScreenTest, TheLegendKeyInAFocusedSearchBarOpensTheLegend)
{
    // Runs once for the cart's search bar and once for the product pane's, as each layout puts a
    // different field in focus.
    for (const bool categorized : {false, true}) {
        SCOPED_TRACE(categorized);
        m_window.reset();
        openSell(cashier);
        app().setIsCategorized(categorized);
        QLineEdit* field = categorized
                               ? screen().productPaneSlot()->findChild<ProductPane*>()->searchBar()->field()
                               : screen().cartSearchBarSlot()->findChild<CartSearchBar*>()->field();
        field->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 2000));
        pressQuestion();
        EXPECT_NE(qobject_cast<HotkeyLegend*>(modals().topCard()), nullptr);
        // The field and the window could both react to the key. One legend and an empty field show
        // that it was handled once and not typed as well.
        EXPECT_EQ(window().findChildren<HotkeyLegend*>().size(), 1);  // opened once
        EXPECT_TRUE(field->text().isEmpty());
        press(Qt::Key_Escape);
        ASSERT_TRUE(waitNoModal());
    }
}

TEST_F(SellScreenTest, LayoutFollowsTheCategorizedSetting)
{
    openSell(cashier);
    window().resize(kScreen);
    // Going back to the first value checks that the switch also undoes itself, and that the
    // summary stays visible throughout.
    for (const bool categorized : {false, true, false}) {
        SCOPED_TRACE(categorized);
        app().setIsCategorized(categorized);
        EXPECT_EQ(screen().productSide()->isVisible(), categorized);
        EXPECT_EQ(screen().cartSearchBarSlot()->isVisible(), !categorized);
        EXPECT_TRUE(screen().cartSummarySlot()->isVisible());
    }
    EXPECT_EQ(screen().categories().size(), 3u);  // not "services" nor "adds"
    EXPECT_EQ(screen().selectedCategory()->id, shop::food);
    EXPECT_EQ(screen().addOnItems().size(), 2u);
}

TEST_F(SellScreenTest, ClosingTheLastTabShowsTheNoTabMessageAndLeavingFlushes)
{
    openSell(cashier);
    QSignalSpy flushes(&tabs(), &SellTabsProvider::flushRequested);
    // Index 0 is the single tab of a newly opened screen, so closing it leaves none.
    screen().tabBar()->requestClose(0);
    EXPECT_EQ(screen().content(), SellScreen::Content::NoTab);
    EXPECT_TRUE(screen().tabBar()->isVisible());
    scan(QStringLiteral("1001"));  // no cart, no scanner
    QTest::mouseClick(screen().tabBar()->addButton(), Qt::LeftButton);
    EXPECT_EQ(screen().content(), SellScreen::Content::Main);
    // The new tab must start empty, which shows that the scan made without a tab was dropped and
    // not held back for it.
    EXPECT_TRUE(lines().empty());

    // Closing and adding tabs has sent no request so far, so what the spy sees next comes from
    // leaving the screen. More than one request is accepted there.
    EXPECT_EQ(flushes.count(), 0);
    navigator().pop();
    EXPECT_GE(flushes.count(), 1);
}

}  // namespace
}  // namespace korval::test
