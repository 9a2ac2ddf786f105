// Pictures of the restaurant tables screen with its form, the table picker and the
// selling settings pages (invoice options, fees with the fee form, global discount) in
// both languages at 1366 × 768, for a person to look at.
#include "../screenshot_support.h"
#include "korval_pos/services/catalogue_seed.h"
#include "../shell_fixture.h"
#include "../../services/helpers/sales/restaurant_shop.h"
#include "korval_pos/screens/settings/fees_settings.h"
#include "korval_pos/screens/settings/global_discount_settings.h"
#include "korval_pos/screens/settings/settings_screen.h"
#include "korval_pos/screens/tables/tables_screen.h"
#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/helpers/sales/fee_definition_helper.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/list/sidebar_shell.h"
#include "korval_pos/widgets/sell/fee_picker_dialog.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/tables/tables_grid_dialog.h"
#include "korval_pos/widgets/users/user_roles.h"
#include "test_fixtures/shop_owner.h"

#include <QPushButton>

namespace korval::test {
namespace {

// Saves pictures of a filled shop, one round for each language. Accounts, tables, fees, categories
// and the device's discount are seeded once, and both rounds draw the same data. Each round opens
// its own window, walks through the screens and dialogs, and drops the window at the end. Waits
// come before the pictures so that fades and entrances are over when shoot() grabs the window. The
// checks cover that pages open, that files are saved and that a bad discount is refused; how it
// all looks is left to the viewer.
class TablesScreenshotsTest : public ShellFixture {
protected:
    // False when the file cannot be written. The name and language make the file name, as in
    // "tables-en.png", so a name must be used once per round or the later picture replaces the
    // earlier. All three parts are filled in one pass, so a percent sign in the directory is not
    // taken for a placeholder.
    bool shoot(const QString& name, const QString& code)
    {
        return window().grab().save(QStringLiteral("%1/%2-%3.png").arg(screenshotDir(), name, code));
    }
};

TEST_F(TablesScreenshotsTest, TablesAndSellingSettingsInBothLanguages)
{
    // Must come first: the device read further down is dereferenced without a check.
    openServiceWithDevice();
    // The three fees below name this account by its id and number.
    insertAccounts({sampleAccount(QStringLiteral("acc-svc"), QStringLiteral("4211"), QStringLiteral("creditor"),
                                  QStringLiteral("42"))});
    const User admin = addUser(QStringLiteral("Amal Hassan"), QStringLiteral("amal"), QStringLiteral("pw"), roles::allRoles());
    seedRestaurantShop(service());
    // A long Arabic name with a short English one, to show how a card copes with both lengths.
    ASSERT_TRUE(service().restaurantTableHelper->createRestaurantTable(shopOwner(),
        RestaurantTable{.name = QStringLiteral("الحديقة — طاولة العائلات الكبيرة"), .nameEn = QStringLiteral("Garden")}));
    // The three fees differ on purpose: a taxed percentage applied by itself, a fixed amount, and
    // an inactive discount, so the list shows each kind.
    FeeDefinitionHelper& fees = *service().feeDefinitionHelper;
    ASSERT_TRUE(fees.saveFee(shopOwner(), FeeDefinition{.name = QStringLiteral("خدمة"), .nameEn = QStringLiteral("Service charge"),
                                 .calcMode = QStringLiteral("percentOfNet"), .percent = 10, .taxable = true, .autoApply = true,
                                 .accountId = QStringLiteral("acc-svc"), .accountNo = QStringLiteral("4211"),
                                 .accountName = QStringLiteral("إيرادات الخدمة")}));
    // Has no English name and leaves the calculation mode at its default, so the English pictures
    // also show a fee with only an Arabic name.
    ASSERT_TRUE(fees.saveFee(shopOwner(), FeeDefinition{.name = QStringLiteral("توصيل"), .fixedAmount = 15, .accountId = QStringLiteral("acc-svc"),
                                 .accountNo = QStringLiteral("4211"), .accountName = QStringLiteral("إيرادات الخدمة")}));
    ASSERT_TRUE(fees.saveFee(shopOwner(), FeeDefinition{.name = QStringLiteral("خصم الموظفين"), .nameEn = QStringLiteral("Staff discount"),
                                 .calcMode = QStringLiteral("percentOfGross"), .percent = 12.5, .isDiscount = true,
                                 .accountId = QStringLiteral("acc-svc"), .accountNo = QStringLiteral("4211"),
                                 .accountName = QStringLiteral("إيرادات الخدمة"), .isActive = false}));
    // Two categories take part in the global discount and two do not, so the page is drawn with
    // both states.
    for (const auto& [name, english, on] : {std::tuple{"مشروبات", "Drinks", true}, std::tuple{"حلويات", "Desserts", false},
                                            std::tuple{"مخبوزات", "Bakery", true}, std::tuple{"ألبان", "Dairy", false}}) {
        Category c{.name = QString::fromUtf8(name), .nameEn = QString::fromUtf8(english)};
        c.globalDiscountEnabled = on;
        seedCategory(db(), c);
    }
    // The stored device is read, changed in one field and written back, which keeps its other
    // settings.
    Device device = *service().deviceHelper->getDevice();
    device.globalDiscountPerc = 12.5;
    ASSERT_TRUE(service().deviceHelper->updateDevice(shopOwner(), device));

    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        const QString lang = QString::fromLatin1(code);
        // The language is stored before the window is opened, so the window is built with it and
        // not switched over while running.
        settings().setString(QStringLiteral("locale"), lang);
        openWindow(QStringLiteral("/device-mode"));
        // Resized before the screens are pushed, so they are laid out at the size of the picture.
        window().resize(kScreen);
        // The form opens on a click only for a user who may manage tables; this one holds all
        // roles.
        app().setUser(admin);
        ASSERT_TRUE(navigator().push(QStringLiteral("/tables")));
        auto* tables = topAs<TablesScreen>();
        ASSERT_TRUE(tables);
        // The fade's own length plus 200 ms, so the cards are not caught half transparent.
        QTest::qWait(TablesScreen::kFadeMs + 200);
        EXPECT_TRUE(shoot(QStringLiteral("tables"), lang));
        QTest::mouseClick(tables->card(2), Qt::LeftButton);
        QTest::qWait(600);
        EXPECT_TRUE(shoot(QStringLiteral("table-form"), lang));
        // Closed from code, without saving. The pause after it lets the form go before the next
        // dialog opens, or it could show in that picture.
        window().modals().topCard()->done();
        QTest::qWait(300);

        // The answer is thrown away, since only the look matters; the dialog itself is fetched
        // from the modal host.
        TablesGridDialog::ask(window().modals(), *service().restaurantTableHelper, *service().salesHelper, [](std::optional<TablePickResult>) {});
        QTest::qWait(300);
        EXPECT_TRUE(shoot(QStringLiteral("tables-dialog"), lang));
        auto* dialog = qobject_cast<TablesGridDialog*>(window().modals().topCard());
        ASSERT_TRUE(dialog);
        // The seeded shop has a table with an open order, so this tab has something to show.
        QTest::mouseClick(dialog->filterTab(TablesGridDialog::StateFilter::Busy), Qt::LeftButton);
        QTest::qWait(100);
        EXPECT_TRUE(shoot(QStringLiteral("tables-dialog-occupied"), lang));
        dialog->done();
        QTest::qWait(300);
        // The cart's fee picker: names on every tile, the close mark drawn.
        window().modals().open(new FeePickerDialog(*service().feeDefinitionHelper));
        QTest::qWait(300);
        EXPECT_TRUE(shoot(QStringLiteral("fee-picker"), lang));
        window().modals().topCard()->done();
        QTest::qWait(300);

        ASSERT_TRUE(navigator().push(QStringLiteral("/settings")));
        auto* settingsScreen = topAs<SettingsScreen>();
        ASSERT_TRUE(settingsScreen);
        // The index becomes part of the file name, so moving a settings page renames its picture.
        for (int index : {SettingsScreen::kInvoiceOptionsIndex, SettingsScreen::kFeesIndex, SettingsScreen::kGlobalDiscountIndex}) {
            ASSERT_TRUE(settingsScreen->selectPage(index));
            // Waits for the longer of the sidebar's entrance and 600 ms, then 200 ms more: an
            // entrance of 500 gives 800 in all, one of 900 gives 1100.
            QTest::qWait(std::max(SidebarShell::kEntranceMs, 600) + 200);
            EXPECT_TRUE(shoot(QStringLiteral("settings-%1").arg(index), lang));
        }
        // The global discount refusing "1,5" with its word under the field.
        auto* discountPage = qobject_cast<GlobalDiscountSettings*>(settingsScreen->page(SettingsScreen::kGlobalDiscountIndex));
        ASSERT_TRUE(discountPage);
        // The loop ended on this page, so it is already on show. Changing the order of the loop
        // would put another page in the picture.
        discountPage->percentField()->setText(QStringLiteral("1,5"));
        QTest::qWait(100);
        EXPECT_FALSE(discountPage->percentFault().isEmpty());
        EXPECT_TRUE(shoot(QStringLiteral("settings-8-refused"), lang));
        auto* feesPage = qobject_cast<FeesSettings*>(settingsScreen->page(SettingsScreen::kFeesIndex));
        ASSERT_TRUE(feesPage);
        // The page has to be the selected one before its edit button can be clicked.
        ASSERT_TRUE(settingsScreen->selectPage(SettingsScreen::kFeesIndex));
        QTest::mouseClick(feesPage->editButton(1), Qt::LeftButton);
        QTest::qWait(600);
        EXPECT_TRUE(shoot(QStringLiteral("fee-form"), lang));
        window().modals().topCard()->done();
        QTest::qWait(300);
        // Ends the round with a clean start for the next: the window goes with its open settings
        // screen and refused text, and openWindow builds another in the next language. The screen
        // pointers above belong to this window and end with the round.
        m_window.reset();
    }
}

}  // namespace
}  // namespace korval::test
