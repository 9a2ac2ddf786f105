// The sell screen's keys as a cashier meets them through the window: Escape closes the
// innermost open thing only and a cart with lines is emptied after a question; F7 to
// F10 answer after every change of focus; a text field keeps the keys typed into it;
// a suggestion is picked with the mouse; the unit choice is drawn on the display.
#include "sell_fixture.h"

#include "../screen_pixels.h"
#include "korval_pos/screens/sell_layouts/sell_checkout.h"
#include "korval_pos/services/alert_stack.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/widgets/checkout/change_quantity.h"
#include "korval_pos/widgets/checkout/sell_print_action_dialog.h"
#include "korval_pos/widgets/dialogs/confirm_dialog.h"
#include "korval_pos/widgets/fields/dynamic_searchable_dropdown.h"
#include "korval_pos/widgets/sell/cart_summary.h"
#include "korval_pos/widgets/sell/hotkey_legend.h"
#include "korval_pos/widgets/sell/product_pane.h"
#include "korval_pos/widgets/sell/product_search_bar.h"
#include "korval_pos/widgets/sell/restaurant_bar.h"
#include "korval_pos/widgets/sell/sell_tab_bar.h"
#include "korval_pos/widgets/sell/unit_selection_dialog.h"
#include "korval_pos/widgets/tables/tables_grid_dialog.h"
#include "test_fixtures/shop_owner.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QWindow>

#include <functional>

namespace korval::test {
namespace {

class SellKeysTest : public SellScreenFixture {
protected:
    void SetUp() override
    {
        SellScreenFixture::SetUp();
        // The cart discount field is the sale editors'; this cashier may give it.
        cashier = addUser(QStringLiteral("Rana"), QStringLiteral("rana"), QStringLiteral("pass3"),
                          {QStringLiteral("sell"), QStringLiteral("sellEdit")});
        for (const auto& [id, no, name] : {std::tuple{"cust-1", "12501", "Huda Salem"}, std::tuple{"cust-2", "12502", "Omar Ali"}}) {
            Account a = sampleAccount(QString::fromLatin1(id), QString::fromLatin1(no), QStringLiteral("debtor"),
                                      QStringLiteral("125"));
            a.name = QString::fromLatin1(name);
            ASSERT_TRUE(service().accountHelper->createAccount(shopOwner(), a));
        }
    }
    ModalHost& modals() { return window().modals(); }
    void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(window().windowHandle(), key, mods);
    }
    // A click where the widget is, as the display delivers it to the window.
    void click(QWidget* widget, QPoint at)
    {
        QTest::mouseClick(window().windowHandle(), Qt::LeftButton, {}, widget->mapTo(&window(), at));
    }
    void click(QWidget* widget) { click(widget, widget->rect().center()); }
    bool waitNoModal() { return QTest::qWaitFor([&] { return !modals().isOpen(); }, 3000); }
    CartSummary* summary() { return screen().cartSummarySlot()->findChild<CartSummary*>(); }
    DynamicSearchableDropdown* picker() { return summary()->customerPicker(); }
    // The sell screen at 1366 × 768 with two lines in the cart.
    void openWithLines(bool categorized = false)
    {
        openSell(cashier);
        app().setIsCategorized(categorized);
        window().setGeometry(QRect(QPoint(0, 0), kScreen));
        scan(QStringLiteral("1001"));
        scan(QStringLiteral("2001"));
        ASSERT_EQ(lines().size(), 2u);
    }
    void openCustomerList()
    {
        click(picker()->field());
        ASSERT_TRUE(QTest::qWaitFor([&] { return picker()->isOpen(); }, 2000));
    }
};

TEST_F(SellKeysTest, EscapeClosesTheInnermostOpenThingAndAsksBeforeEmptyingTheCart)
{
    struct Case {
        const char* where;
        bool categorized;
        std::function<void()> open;
        std::function<bool()> isOpen;
    };
    const std::vector<Case> cases = {
        {"the customer list", false, [this] { openCustomerList(); },
         [this] { return picker()->isOpen(); }},
        {"the product suggestions", true,
         [this] {
             ProductSearchBar* bar = screen().productPaneSlot()->findChild<ProductPane*>()->searchBar();
             click(bar->field());
             QTest::keyClicks(bar->field(), QStringLiteral("Ri"));
             ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isListShown(); }, 2000));
         },
         [this] {
             return screen().productPaneSlot()->findChild<ProductPane*>()->searchBar()->isListShown();
         }},
        {"the quantity editor", false,
         [this] {
             tapCart(0, CartTable::QuantityColumn);
             ASSERT_NE(waitForCard<ChangeQuantity>(), nullptr);
         },
         [this] { return modals().isOpen(); }},
        {"the shortcut legend", false,
         [this] {
             QTest::keyClick(window().windowHandle(), '?', Qt::ShiftModifier);
             ASSERT_NE(waitForCard<HotkeyLegend>(), nullptr);
         },
         [this] { return modals().isOpen(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        m_window.reset();
        openWithLines(c.categorized);
        c.open();
        ASSERT_TRUE(c.isOpen());
        press(Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !c.isOpen(); }, 2000));
        QTest::qWait(50);
        EXPECT_EQ(lines().size(), 2u);
        EXPECT_FALSE(modals().isOpen());  // no question either: only the open thing closed
    }

    // Nothing open: Escape asks. Escape again closes the question alone; the cart stays.
    press(Qt::Key_Escape);
    ASSERT_NE(waitForCard<ConfirmDialog>(), nullptr);
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitNoModal());
    EXPECT_EQ(lines().size(), 2u);
    // Shift+R and the Reset link ask alike; the answer empties the cart.
    press(Qt::Key_R, Qt::ShiftModifier);
    ConfirmDialog* question = waitForCard<ConfirmDialog>();
    ASSERT_NE(question, nullptr);
    click(question->confirmButton());
    ASSERT_TRUE(waitNoModal());
    EXPECT_TRUE(lines().empty());
    // An empty cart has nothing to lose: no question.
    press(Qt::Key_Escape);
    QTest::qWait(50);
    EXPECT_FALSE(modals().isOpen());
}

TEST_F(SellKeysTest, PaymentKeysAnswerAfterEveryChangeOfFocus)
{
    struct Case {
        const char* after;
        std::function<void()> move;
    };
    const std::vector<Case> cases = {
        {"the customer field took the focus", [this] { openCustomerList(); }},
        {"a customer was picked with the mouse",
         [this] {
             openCustomerList();
             QWidget* row = picker()->listView()->findChildren<QWidget*>(QStringLiteral("dropdownRow")).at(0);
             click(row);
             ASSERT_TRUE(QTest::qWaitFor([&] { return tabs().activeTab()->customer().has_value(); }, 2000));
             QCoreApplication::processEvents();  // a key comes a moment after the click
         }},
        {"the tables dialog was closed with Escape",
         [this] {
             RestaurantBar* bar = screen().restaurantBarSlot()->findChild<RestaurantBar*>();
             ASSERT_TRUE(QTest::qWaitFor([&] { return bar->hasTables() && bar->selectButton()->isVisible(); }, 2000));
             click(bar->selectButton());
             ASSERT_NE(waitForCard<TablesGridDialog>(), nullptr);
             press(Qt::Key_Escape);
             ASSERT_TRUE(waitNoModal());
         }},
        {"the unit choice was cancelled",
         [this] {
             screen().addItemToActiveTab(item(shop::juice));
             UnitSelectionDialog* units = waitForCard<UnitSelectionDialog>();
             ASSERT_NE(units, nullptr);
             click(units->cancelButton());
             ASSERT_TRUE(waitNoModal());
         }},
        {"the legend was closed by its cross",
         [this] {
             QTest::keyClick(window().windowHandle(), '?', Qt::ShiftModifier);
             HotkeyLegend* legend = waitForCard<HotkeyLegend>();
             ASSERT_NE(legend, nullptr);
             click(legend->findChild<QToolButton*>());
             ASSERT_TRUE(waitNoModal());
         }},
        {"the active tab's chip was clicked",
         [this] { click(screen().tabBar()->chips().front(), QPoint(12, 12)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        m_window.reset();
        openWithLines();
        QSignalSpy checkouts(&screen(), &SellScreen::checkoutRequested);
        c.move();
        for (const auto& [key, kind] : {std::pair{Qt::Key_F7, "Cash"}, std::pair{Qt::Key_F10, "Delayed"}}) {
            checkouts.clear();
            press(key);
            ASSERT_EQ(checkouts.size(), 1) << kind;
            EXPECT_EQ(checkouts.front().front().toString(), QString::fromLatin1(kind));
            waitNoModal();
        }
    }
}

TEST_F(SellKeysTest, AFieldThatTakesTextKeepsFastKeysAndOnlyKeysOutsideFieldsAreScans)
{
    openWithLines();
    // Heard here rather than by the window's cards (the newest presenter hears them).
    QStringList alerts;
    AlertStack::PresenterScope capture([&](const MessageData& m, bool) { alerts << m.message; });
    struct Case {
        const char* field;
        std::function<QLineEdit*()> of;
    };
    const std::vector<Case> cases = {
        {"discount", [this] { return summary()->discountField(); }},
        {"customer", [this] { return picker()->field(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        QLineEdit* field = c.of();
        click(field);
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 2000));
        field->clear();
        scan(QStringLiteral("100"));  // typed fast and ended by Enter, as a scanner would
        QTest::qWait(50);
        EXPECT_TRUE(alerts.isEmpty()) << alerts.join('|').toStdString();
        EXPECT_EQ(lines().size(), 2u);
    }
    // A code that reaches no field is a scan.
    screen().mainContent()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen().mainContent()->hasFocus(); }, 2000));
    scan(QStringLiteral("1012"));
    EXPECT_EQ(lines().size(), 3u);
    scan(QStringLiteral("100"));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.front().endsWith(QStringLiteral(": 100"))) << alerts.front().toStdString();
}

// The unit choice as the display shows it, without a compositor: the cards, their
// captions and Cancel are on the screen as the dialog draws them, not the cart behind.
// A sale on account as a cashier makes it: the customer chosen, the field clicked again
// to see who it is, F10, Save Only. The next customer's scans add lines: the focus left the customer field.
TEST_F(SellKeysTest, AfterASaleTheScansAddLinesInsteadOfTypingIntoTheCustomerField)
{
    SellCheckout::dialogFactory() = nullptr;  // the route's own dialogs
    // The shelf is not counted yet: this cashier may sell beyond it.
    cashier = addUser(QStringLiteral("Nadia"), QStringLiteral("nadia"), QStringLiteral("pass4"),
                      {QStringLiteral("sell"), QStringLiteral("sellIntoMinus")});
    openWithLines();
    openCustomerList();
    click(picker()->listView()->findChildren<QWidget*>(QStringLiteral("dropdownRow")).at(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabs().activeTab()->customer().has_value(); }, 2000));
    // A look at who was chosen leaves the focus in the field; the list is closed again.
    openCustomerList();
    press(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !picker()->isOpen(); }, 2000));
    ASSERT_EQ(QApplication::focusWidget(), picker()->field());
    press(Qt::Key_F10);
    auto* dialog = waitForCard<SellPrintActionDialog>();
    ASSERT_NE(dialog, nullptr);
    QTest::qWait(SellPrintActionDialog::kButtonsMs + 100);  // the buttons have come in
    click(dialog->optionCard(SellPrintActionDialog::ActionOption::saveOnly));
    click(dialog->confirmButton());
    ASSERT_TRUE(waitNoModal());
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines().empty() && !screen().isBusy(); }, 3000));
    EXPECT_EQ(service().salesHelper->countSales({}), 1);

    for (const char* code : {"1001", "2001", "1001"}) scan(QString::fromLatin1(code));
    double scanned = 0;
    for (const SellItem& line : lines()) scanned += line.qty;
    EXPECT_DOUBLE_EQ(scanned, 3);
    EXPECT_FALSE(picker()->field()->text().contains(QStringLiteral("1001"))) << picker()->field()->text().toStdString();
}

TEST_F(SellKeysTest, TheUnitChoiceIsOnTheDisplayAsItIsDrawn)
{
    openWithLines();
    screen().addItemToActiveTab(item(shop::juice));
    UnitSelectionDialog* units = waitForCard<UnitSelectionDialog>();
    ASSERT_NE(units, nullptr);
    QTest::qWait(UnitSelectionDialog::kOpenMs + 200);
    for (QWidget* part : std::vector<QWidget*>{units->cards()[0], units->cards()[1], units->cards()[2],
                                               units->cancelButton(), units->confirmButton()}) {
        SCOPED_TRACE(qobject_cast<QPushButton*>(part)->text().toStdString());
        expectOnDisplayAsDrawn(part);
    }
    // And a click on a card chooses it.
    click(units->cards()[2]);
    EXPECT_EQ(units->selectedIndex(), 2);
    click(units->confirmButton());
    ASSERT_TRUE(waitNoModal());
    EXPECT_EQ(lines().front().unit, QStringLiteral("u-juice-12"));
}

}  // namespace
}  // namespace korval::test
