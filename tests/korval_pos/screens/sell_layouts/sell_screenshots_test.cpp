// Pictures of the sell screen at 1366 × 768 in both languages: plain and categorized
// with lines (the categorized one with a customer and a fee), the shortcut legend, and
// the line editors, service dialogs and the unit choice over the cart.
#include "sell_fixture.h"

#include "../screenshot_support.h"
#include "../../services/service_fixture.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/helpers/sales/fee_definition_helper.h"
#include "korval_pos/widgets/checkout/add_on_card.h"
#include "korval_pos/widgets/checkout/add_on_picker.h"
#include "korval_pos/widgets/checkout/add_service_dialog.h"
#include "korval_pos/widgets/checkout/change_quantity.h"
#include "korval_pos/widgets/checkout/service_search_dialog.h"
#include "korval_pos/widgets/sell/action_buttons_bar.h"
#include "korval_pos/widgets/sell/cart_table.h"
#include "korval_pos/widgets/sell/unit_selection_dialog.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "test_fixtures/shop_owner.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <functional>

namespace korval::test {
namespace {

// Each picture is made the same way: a test stores the language, opens the sell screen, sizes the
// window to kScreen and fills a cart by scanning. Dialog pictures then go through shoot(), which
// waits for the card to settle, checks that it fits and that its buttons can be read, and saves
// the window. closeTop() has to follow before the next dialog is opened, since shoot() takes
// whatever card is on top.
class SellScreenshotsTest : public SellScreenFixture {
protected:
    // The widget's whole rectangle, in window coordinates, must lie inside the window, so one cut
    // off at an edge fails. In a window 1366 wide, a widget at x 1300 that is 100 wide would end
    // at 1399 and be refused.
    bool inPicture(QWidget* widget)
    {
        const QRect shown(widget->mapTo(&window(), QPoint(0, 0)), widget->size());
        return widget->isVisible() && window().rect().contains(shown);
    }
    // The window once the top dialog's entrance has played.
    bool shoot(const QString& name, const char* code)
    {
        DialogCard* card = window().modals().topCard();
        EXPECT_NE(card, nullptr) << name.toStdString();
        // The card counts as settled once it carries no graphics effect. EXPECT_NE does not stop
        // the function, so null is tested again here; a missing card or a timeout returns false
        // and saves no picture.
        if (!card || !QTest::qWaitFor([card] { return card->graphicsEffect() == nullptr; }, 3000)) return false;
        EXPECT_TRUE(inPicture(card)) << name.toStdString();
        expectButtonsReadable(*card, name);
        return saveScreenshot(window(), name, QString::fromLatin1(code));
    }
    // Under the application's style every button with a text draws it (a style of its own
    // that names no colour leaves white on white) and sits inside its dialog, clear of
    // the buttons beside it.
    static void expectButtonsReadable(QWidget& card, const QString& name)
    {
        const QList<QAbstractButton*> buttons = card.findChildren<QAbstractButton*>();
        for (QAbstractButton* button : buttons) {
            // Hidden buttons have no place in the picture, and a button without text has no
            // strokes to measure.
            if (!button->isVisible() || button->text().isEmpty()) continue;
            SCOPED_TRACE((name + QStringLiteral(": ") + button->text()).toStdString());
            EXPECT_TRUE(card.rect().contains(QRect(button->mapTo(&card, QPoint(0, 0)), button->size())));
            for (QAbstractButton* other : buttons)
                if (other != button && other->isVisible() && other->parentWidget() == button->parentWidget()) {
                    // geometry() is relative to the parent, so only siblings can be compared.
                    // Buttons that merely touch pass: one covering x 0 to 99 does not intersect
                    // one starting at 100.
                    EXPECT_FALSE(button->geometry().intersects(other->geometry())) << other->text().toStdString();
                }
            // The middle of the button, away from its border: the text's strokes against its fill.
            const QImage image = button->grab().toImage();
            // The extremes start reversed, so the first pixel sampled sets both.
            int darkest = 255;
            int lightest = 0;
            // The middle half each way: a 120 × 40 image is sampled in columns 30 to 89 and rows
            // 10 to 29. The bounds come from the image, whose pixel size can differ from the
            // widget's on a scaled display.
            for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y)
                for (int x = image.width() / 4; x < image.width() * 3 / 4; ++x) {
                    darkest = std::min(darkest, qGray(image.pixel(x, y)));
                    lightest = std::max(lightest, qGray(image.pixel(x, y)));
                }
            // Greys run from 0 to 255. White text on white gives 0 and fails; white on a fill of
            // grey 200 gives 55 and passes; a difference of exactly 40 still fails.
            EXPECT_GT(lightest - darkest, 40);
        }
    }
    // Changes a copy of the current device and hands it back through setDevice(); a device must
    // already be set.
    void setShopDiscount(double percent)
    {
        Device shop = *app().device();
        shop.globalDiscountPerc = percent;
        app().setDevice(shop);
    }
    void closeTop()
    {
        QTest::keyClick(window().windowHandle(), Qt::Key_Escape);
        // Waits until no dialog is open at all, so a second one left underneath would fail here
        // after the single Escape.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window().modals().isOpen(); }, 3000));
    }
};

TEST_F(SellScreenshotsTest, PlainCategorizedAndLegendInBothLanguages)
{
    // Created on the first categorized pass and reused for the second language, so the same
    // account id is not created twice.
    std::optional<Account> customer;
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        for (const bool categorized : {false, true}) {
            settings().setString(QStringLiteral("locale"), QString::fromLatin1(code));
            // The old window goes after the locale is stored and before openSell(), so the new
            // screen is built with the language already set.
            m_window.reset();
            openSell(cashier);
            app().setIsCategorized(categorized);
            window().resize(kScreen);
            for (const char* barcode : {"1001", "1001", "1012", "2001", "2000123004569"}) scan(QString::fromLatin1(barcode));
            // Raised only after the first five scans, so the discount is in force just for the
            // olives.
            setShopDiscount(5);
            scan(QStringLiteral("2012345001005"));  // olives, with the shop's discount
            if (categorized) {
                if (!customer) {
                    Account a = sampleAccount(QStringLiteral("cust-salma"), QStringLiteral("12501"),
                                              QStringLiteral("debtor"), QStringLiteral("125"));
                    a.name = QStringLiteral("سلمى Salma");
                    const auto created = service().accountHelper->createAccount(shopOwner(), a);
                    ASSERT_TRUE(created);
                    customer = *created;
                }
                tabs().updateActiveTabCustomer(customer);
                tabs().applyFeeToActiveTab(*service().feeDefinitionHelper->findFee(QStringLiteral("fee-service")));
            }
            // Lets pending layout and paint events run before positions and sizes are measured.
            QTest::qWait(50);
            // Six scans make five lines, because the second 1001 joins the first.
            ASSERT_EQ(lines().size(), 5u);
            EXPECT_TRUE(inPicture(screen().actionBar()));
            EXPECT_TRUE(inPicture(screen().cartSummarySlot()));
            EXPECT_TRUE(inPicture(screen().cartTable()));
            // Fitting in the window is not enough: a table squeezed to a few pixels would pass
            // that check too.
            EXPECT_GE(screen().cartTable()->height(), 200);
            if (categorized) { EXPECT_TRUE(inPicture(screen().productPaneSlot())); }
            const QString name = categorized ? QStringLiteral("sell-categorized") : QStringLiteral("sell-plain");
            EXPECT_TRUE(saveScreenshot(window(), name, QString::fromLatin1(code)));
            if (!categorized) {
                QTest::keyClick(window().windowHandle(), '?', Qt::ShiftModifier);
                ASSERT_TRUE(window().modals().isOpen());
                // This picture does not go through shoot(), so a fixed wait gives the legend time
                // to appear.
                QTest::qWait(350);
                EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("sell-legend"), QString::fromLatin1(code)));
                QTest::keyClick(window().windowHandle(), Qt::Key_Escape);
            }
            // Without this the next pass would scan its first five barcodes with the discount
            // already on.
            setShopDiscount(0);
        }
    }
}

TEST_F(SellScreenshotsTest, LineEditorsAndServiceDialogsOverTheCartInBothLanguages)
{
    const User editor = addUser(QStringLiteral("Editor"), QStringLiteral("editor"), QStringLiteral("pass1"),
                                {QStringLiteral("sell"), QStringLiteral("sellEdit")});
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        settings().setString(QStringLiteral("locale"), QString::fromLatin1(code));
        m_window.reset();
        openSell(editor);
        window().resize(kScreen);
        // The editors below all open on row 0, whose product must offer the extra cheese add-on,
        // so the scans cannot be reordered freely.
        for (const char* barcode : {"2000123004569", "1012", "1001"}) scan(QString::fromLatin1(barcode));

        // Each editor of the first line, with what the cashier has done in it.
        struct Shot {
            const char* name;
            CartTable::Column column;
            // Left empty when the editor is pictured just as it opens.
            std::function<void(DialogCard*)> act;
        };
        const std::vector<Shot> shots = {
            {"sell-edit-quantity", CartTable::QuantityColumn, {}},
            {"sell-edit-price", CartTable::PriceColumn,  // a price under the minimum, refused
             [](DialogCard* card) {
                 auto* price = qobject_cast<ChangeQuantity*>(card);
                 QTest::keyClicks(price->field(), QStringLiteral("100"));
                 // The refusal has to keep the dialog open: had Enter closed it, shoot() would
                 // find no card to picture.
                 QTest::keyClick(price->field(), Qt::Key_Return);
             }},
            {"sell-edit-discount", CartTable::DiscountColumn, {}},
            {"sell-edit-addons", CartTable::ProductColumn,
             [](DialogCard* card) {
                 QTest::mouseClick(qobject_cast<SelectItemAdds*>(card)->card(QStringLiteral("item-extra-cheese")),
                                   Qt::LeftButton);
             }},
        };
        for (const Shot& shot : shots) {
            tapCart(0, shot.column);
            DialogCard* card = waitForCard<DialogCard>();
            ASSERT_NE(card, nullptr) << shot.name;
            // Calling an empty std::function throws, hence the test.
            if (shot.act) shot.act(card);
            EXPECT_TRUE(shoot(QString::fromLatin1(shot.name), code));
            closeTop();
        }

        QTest::keyClick(window().windowHandle(), Qt::Key_S, Qt::ShiftModifier);
        auto* search = waitForCard<SearchServiceDialog>();
        ASSERT_NE(search, nullptr);
        // The services may arrive after the dialog itself, and front() below needs at least one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !search->cards().empty(); }, 3000));
        EXPECT_TRUE(shoot(QStringLiteral("sell-service-search"), code));
        QTest::mouseClick(search->cards().front(), Qt::LeftButton);
        auto* add = waitForCard<AddServiceDialog>();
        ASSERT_NE(add, nullptr);
        // The price is typed but not confirmed; closeTop() then leaves the dialog with Escape.
        QTest::keyClicks(add->priceField(), QStringLiteral("25"));
        EXPECT_TRUE(shoot(QStringLiteral("sell-add-service"), code));
        closeTop();

        // The unit choice, its second unit picked.
        screen().addItemToActiveTab(item(shop::juice));
        auto* units = waitForCard<UnitSelectionDialog>();
        ASSERT_NE(units, nullptr);
        // Index 1 is the second card, so the juice must have at least two units.
        QTest::mouseClick(units->cards().at(1), Qt::LeftButton);
        EXPECT_TRUE(shoot(QStringLiteral("sell-unit-choice"), code));
        closeTop();
    }
}

}  // namespace
}  // namespace korval::test
