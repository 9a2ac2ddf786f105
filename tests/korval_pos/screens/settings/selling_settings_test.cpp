// The selling settings pages inside the settings screen, over a real database and
// settings store: invoice options, fees and the global discount.
#include "../shell_fixture.h"
#include "../../widgets/checkout/typed_text.h"
#include "korval_pos/widgets/settings/settings_switch.h"
#include "korval_shared/l10n/bidi_isolate.h"
#include "korval_pos/providers/sell_tabs_provider.h"
#include "korval_pos/screens/settings/fee_form.h"
#include "korval_pos/screens/settings/fees_settings.h"
#include "korval_pos/screens/settings/global_discount_settings.h"
#include "korval_pos/screens/settings/invoice_options_page.h"
#include "korval_pos/screens/settings/settings_screen.h"
#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/helpers/sales/fee_definition_helper.h"
#include "korval_pos/widgets/dialogs/delete_alert.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/list/sidebar_shell.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "test_fixtures/shop_owner.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace korval::test {
namespace {

// Shared base for the settings pages. Each test starts with a device, an open window and a
// signed-in user whose only listed permission is settingsManage. Derived fixtures run this SetUp
// first, then seed their own rows, then open their page.
class SellingSettingsTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        openServiceWithDevice();
        openWindow(QStringLiteral("/login"));
        app().setUser(addUser(QStringLiteral("Amal"), QStringLiteral("amal"), QStringLiteral("Pass-1"),
                              {QStringLiteral("settingsManage")}));
    }
    // Goes the way a user would: push the settings route, then click the sidebar entry at index.
    // Returns null when the top screen is not the settings screen or the page shown is not a Page,
    // so callers assert the result before using it.
    template <class Page>
    Page* openPage(int index)
    {
        // EXPECT rather than ASSERT, because a fatal gtest assertion can only be used in a
        // function returning void, and this one returns a pointer.
        EXPECT_TRUE(navigator().push(QStringLiteral("/settings")));
        settingsScreen = topAs<SettingsScreen>();
        if (!settingsScreen) return nullptr;
        QTest::mouseClick(settingsScreen->entry(index), Qt::LeftButton);
        EXPECT_EQ(settingsScreen->selectedIndex(), index);
        return qobject_cast<Page*>(settingsScreen->currentPage());
    }
    // Collects the texts of the messages of one kind still alive under the window. Older messages
    // count too, so tests that check several saves in a row delete the messages between them.
    QStringList floating(FloatingMessage::Kind kind)
    {
        QStringList texts;
        for (auto* m : window().findChildren<FloatingMessage*>())
            if (m->kind() == kind) texts << m->text();
        return texts;
    }
    // Empties the field through the keyboard instead of setText, so the page sees the clearing as
    // user input. With an empty text the field is simply left cleared.
    static void retype(QLineEdit* field, const QString& text)
    {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        typeText(field, text);
    }
    // Null when the top card is of another type, so a test asserting the result also proves which
    // dialog was opened.
    template <class Card>
    Card* top()
    {
        return qobject_cast<Card*>(window().modals().topCard());
    }
    // Runs the event loop until no modal is open, for at most four seconds, and returns false on
    // timeout. Closing need not be finished when the click returns.
    bool closed() { return QTest::qWaitFor([&] { return !window().modals().isOpen(); }, 4000); }
    // Reads the settings store itself, not the app's copy, so a test can tell a value that was
    // written from one held only in memory. A missing key gives an empty object, and a comparison
    // with an expected value then fails instead of the parse.
    Json storedOptions()
    {
        const std::optional<QString> text = settings().getString(QStringLiteral("invoiceOptions"));
        return text ? Json::parse(text->toStdString()) : Json::object();
    }

    // Set by openPage and null until then. The fixture does not delete it.
    SettingsScreen* settingsScreen = nullptr;
};

TEST_F(SellingSettingsTest, InvoiceOptionsSwitchAtOnceAndTheCounterSavesOnlyWhenAsked)
{
    auto* page = openPage<InvoiceOptionsPage>(SettingsScreen::kInvoiceOptionsIndex);
    ASSERT_TRUE(page);
    // Nothing stored: both off, the counter at 1 and locked.
    EXPECT_FALSE(page->fastSellSwitch()->isChecked());
    EXPECT_FALSE(page->orderNoSwitch()->isChecked());
    EXPECT_EQ(page->counterField()->text(), QStringLiteral("1"));
    EXPECT_FALSE(page->counterField()->isEnabled());
    EXPECT_FALSE(page->counterSaveButton()->isEnabled());
    // Off: the lightning is crossed out, the heading's words are not.
    page->fastSellHeading()->ensurePolished();
    EXPECT_FALSE(page->fastSellHeading()->font().strikeOut());
    EXPECT_TRUE(page->fastSellIcon()->property("crossed").toBool());

    QTest::mouseClick(page->fastSellSwitch(), Qt::LeftButton);
    EXPECT_TRUE(app().invoiceOptions().fastSellMode);
    // Checked in the app and again in the store: the switch has to write at once, with no save
    // button involved.
    EXPECT_EQ(storedOptions()["fastSellMode"], true);
    EXPECT_FALSE(page->fastSellHeading()->font().strikeOut());
    EXPECT_FALSE(page->fastSellIcon()->property("crossed").toBool());
    QTest::mouseClick(page->orderNoSwitch(), Qt::LeftButton);
    EXPECT_TRUE(app().invoiceOptions().orderNoEnabled);
    EXPECT_TRUE(page->counterField()->isEnabled());

    struct Case {
        const char* typed;
        bool byButton;  // else Enter
        int stored;
    };
    // An empty field is stored as 1, while a typed 0 stays 0, so the two must not be treated
    // alike. 123456789 has nine digits, the longest length accepted.
    for (const Case& c : {Case{"42", false, 42}, Case{"", true, 1}, Case{"0", false, 0}, Case{"123456789", true, 123456789}}) {
        SCOPED_TRACE(c.typed);
        retype(page->counterField(), QString::fromLatin1(c.typed));
        if (c.byButton) QTest::mouseClick(page->counterSaveButton(), Qt::LeftButton);
        else QTest::keyClick(page->counterField(), Qt::Key_Return);
        // The typed value has to agree in three places: the app's options, the store and the
        // field. For the empty case this means the field is rewritten to show 1.
        EXPECT_EQ(app().invoiceOptions().orderNoCounter, c.stored);
        EXPECT_EQ(storedOptions()["orderNoCounter"], c.stored);
        EXPECT_EQ(page->counterField()->text(), QString::number(c.stored));
        // Both ways save, but only the button announces it. Enter stores the value without a
        // success message.
        EXPECT_EQ(floating(FloatingMessage::Kind::Success).size(), c.byButton ? 1 : 0);
        // Clears the count for the next case. Without it, the message from the empty case, saved
        // by button, would still be there when 0 is saved with Enter and no message is expected.
        for (auto* m : window().findChildren<FloatingMessage*>()) delete m;
    }

    // Ten digits are refused with the field's word, never cut to nine; nothing is stored.
    retype(page->counterField(), QStringLiteral("1234567890"));
    QTest::mouseClick(page->counterSaveButton(), Qt::LeftButton);
    EXPECT_EQ(page->counterFault(), QStringLiteral("At most 999,999,999"));
    EXPECT_EQ(page->counterField()->text(), QStringLiteral("1234567890"));
    // Still the value left by the last case of the loop.
    EXPECT_EQ(app().invoiceOptions().orderNoCounter, 123456789);
    EXPECT_TRUE(floating(FloatingMessage::Kind::Success).isEmpty());

    // A counter typed but not saved gives way to the stored one when a switch turns;
    // each switch leaves the other values as they were.
    retype(page->counterField(), QStringLiteral("77"));
    QTest::mouseClick(page->fastSellSwitch(), Qt::LeftButton);
    EXPECT_EQ(page->counterField()->text(), QStringLiteral("123456789"));
    const InvoiceOptionsDetails& options = app().invoiceOptions();
    // This was the second click on the switch, so fast sell is off again, while the order number
    // switch keeps its earlier on state.
    EXPECT_FALSE(options.fastSellMode);
    EXPECT_TRUE(options.orderNoEnabled);
    EXPECT_EQ(options.orderNoCounter, 123456789);
    // Switching order numbers off locks the field but keeps the counter, so it is not restarted at
    // 1.
    QTest::mouseClick(page->orderNoSwitch(), Qt::LeftButton);
    EXPECT_FALSE(page->counterField()->isEnabled());
    EXPECT_EQ(app().invoiceOptions().orderNoCounter, 123456789);
}

class FeesSettingsTest : public SellingSettingsTest {
protected:
    void SetUp() override
    {
        SellingSettingsTest::SetUp();
        // The one account a fee can be booked to here. fill picks it by its id, and its number
        // 4211 comes back in the fee descriptions.
        insertAccounts({sampleAccount(QStringLiteral("acc-svc"), QStringLiteral("4211"), QStringLiteral("creditor"),
                                      QStringLiteral("42"))});
        page = openPage<FeesSettings>(SettingsScreen::kFeesIndex);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use page
        // without checking it again.
        ASSERT_TRUE(page);
    }
    FeeForm* openAdd()
    {
        QTest::mouseClick(page->addButton(), Qt::LeftButton);
        return top<FeeForm>();
    }
    // Fills the form as typed; an empty account leaves none chosen.
    static void fill(FeeForm* form, const char* name, const char* mode, const char* value, bool account)
    {
        retype(form->nameField(), QString::fromUtf8(name));
        // Looks the mode up by its data key, not its visible label, so the choice does not depend
        // on the language. An unknown key gives -1, which selects nothing.
        form->modeBox()->setCurrentIndex(form->modeBox()->findData(QString::fromLatin1(mode)));
        retype(form->valueField(), QString::fromUtf8(value));
        form->accountBox()->setCurrentIndex(account ? form->accountBox()->findData(QStringLiteral("acc-svc")) : -1);
    }
    // Asks the helper, not the page, so a refused form can be shown to have written nothing.
    std::vector<FeeDefinition> stored() { return service().feeDefinitionHelper->findFees(false); }

    FeesSettings* page = nullptr;
};

TEST_F(FeesSettingsTest, ThePageSaysItsFeesAreThisDevicesOwn)
{
    // Fee definitions never leave the device: the other tills keep their own.
    const auto says = [&](const QString& text) {
        // Searches the labels afresh on each call, so the check holds whether a change of language
        // rewrites the labels or replaces them. The text must match in full.
        for (const QLabel* label : page->findChildren<QLabel*>())
            if (label->text() == text) return true;
        return false;
    };
    EXPECT_TRUE(says(QStringLiteral("Configurable per-invoice fees of this device. The shop's other devices keep their own.")));
    app().setLocale(QStringLiteral("ar"));
    EXPECT_TRUE(says(QStringLiteral("رسوم قابلة للتهيئة على مستوى الفاتورة لهذا الجهاز. تحتفظ أجهزة المتجر الأخرى برسومها الخاصة.")));
    app().setLocale(QStringLiteral("en"));
}

TEST_F(FeesSettingsTest, EachRefusalNamesItsFieldAndNothingIsStored)
{
    EXPECT_TRUE(page->showsEmptyBox());
    // The three error texts are compared in every case. An empty one means that field must show no
    // error, so a refusal cannot spill over to a valid field.
    struct Case {
        const char* name;
        const char* mode;
        const char* value;
        bool account;
        const char* nameError;
        const char* valueError;
        const char* accountError;
    };
    // A name of spaces counts as empty, and "1,5" is refused rather than read as 15 or 1.5. The
    // same range rule covers both percent modes, while a fixed amount only has a lower bound. The
    // last row breaks all three fields and expects all three errors at once, not just the first.
    const std::vector<Case> cases{
        {"  ", "fixed", "5", true, "Field is required", "", ""},
        {"Service", "percentOfNet", "abc", true, "", "Percent (%): enter a number", ""},
        {"Service", "percentOfNet", "100.5", true, "", "Percent (%) must be between 0 and 100", ""},
        {"Service", "percentOfGross", "-1", true, "", "Percent (%) must be between 0 and 100", ""},
        {"Service", "fixed", "-3", true, "", "Amount must be 0 or more", ""},
        {"Service", "fixed", "1,5", true, "", "Amount: enter a number", ""},
        {"Service", "fixed", "", true, "", "Amount: enter a number", ""},
        {"Service", "fixed", "5", false, "", "", "Account is required"},
        {"", "percentOfNet", "x", false, "Field is required", "Percent (%): enter a number", "Account is required"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.value);
        FeeForm* form = openAdd();
        ASSERT_TRUE(form);
        fill(form, c.name, c.mode, c.value, c.account);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        EXPECT_EQ(form->nameError(), QString::fromUtf8(c.nameError));
        EXPECT_EQ(form->valueError(), QString::fromUtf8(c.valueError));
        EXPECT_EQ(form->accountError(), QString::fromUtf8(c.accountError));
        EXPECT_TRUE(window().modals().isOpen());
        EXPECT_TRUE(stored().empty());
        QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
        // Waits for the old form to go before the next case opens one, otherwise top could still
        // find the refused form.
        ASSERT_TRUE(closed());
    }
    EXPECT_FALSE(app().hasFees());
}

TEST_F(FeesSettingsTest, SavedFeesAreListedAndAnAutomaticOneReachesEveryNewTab)
{
    FeeForm* form = openAdd();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->title(), QStringLiteral("Add fee"));
    // The spaces around the name are typed on purpose: the stored name is expected to be
    // "Service".
    fill(form, " Service ", "percentOfNet", "10", true);
    QTest::mouseClick(form->toggle(FeeForm::Taxable), Qt::LeftButton);
    QTest::mouseClick(form->toggle(FeeForm::AutoApply), Qt::LeftButton);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(closed());
    EXPECT_TRUE(app().hasFees());

    form = openAdd();
    fill(form, "Delivery", "fixed", "15", true);
    QTest::mouseClick(form->toggle(FeeForm::ActsAsDiscount), Qt::LeftButton);
    // Active starts switched on, so this click turns the fee off, which is why its row is labelled
    // "Off" below.
    QTest::mouseClick(form->toggle(FeeForm::Active), Qt::LeftButton);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(closed());

    ASSERT_EQ(page->fees().size(), 2u);
    // Copies, so that the values from before the edit are still at hand when the id is compared
    // later.
    const FeeDefinition delivery = page->fees()[0];  // by name, both at the end of the order
    const FeeDefinition service = page->fees()[1];
    EXPECT_EQ(service.name, QStringLiteral("Service"));
    EXPECT_DOUBLE_EQ(service.percent, 10);
    EXPECT_EQ(service.sortOrder, 9999);
    EXPECT_EQ(service.accountNo, QStringLiteral("4211"));
    const QString account = isolated(QStringLiteral("4211 ") + service.accountName, true);
    EXPECT_EQ(FeesSettings::describe(service), QStringLiteral("10.00% × Sales (net) · Taxable · ") + account);
    EXPECT_EQ(page->rowLabels(1), QStringList{"Apply to every invoice"});
    // The middle part belongs to the taxable mark. Without it the part stays empty but both
    // separators remain, hence the two dots in a row.
    EXPECT_EQ(FeesSettings::describe(delivery), QStringLiteral("15.00 ·  · ") + account);
    EXPECT_EQ(page->rowLabels(0), (QStringList{"Off", "Discount"}));

    // A new tab carries the automatic fee, which follows the lines as a percent.
    SellTabsProvider& tabs = app().sellTabs();
    ASSERT_TRUE(tabs.createTab());
    const auto fees = tabs.activeTab()->appliedFees();
    // Only Service is applied: Delivery was saved without the automatic toggle and is switched off
    // as well.
    ASSERT_EQ(fees.size(), 1u);
    EXPECT_EQ(fees.front()->feeDefinitionId, *service.id);
    tabs.updateActiveTabItems({SellItem{.item = QStringLiteral("i"), .name = QStringLiteral("Tea"), .unit = QStringLiteral("u"),
                                        .qty = 2, .price = 50}});
    // The net is 2 × 50 = 100. The fee is reported apart and does not raise it.
    EXPECT_DOUBLE_EQ(tabs.totals(*tabs.activeTab()).net, 100);
    EXPECT_NEAR(tabs.totals(*tabs.activeTab()).fees, 11.5, 1e-9);  // 10 % of 100, and the shop's 15 % tax on it

    // An edit keeps the id and the order; a delete takes the row away.
    QTest::mouseClick(page->editButton(1), Qt::LeftButton);
    form = top<FeeForm>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->title(), QStringLiteral("Edit fee"));
    EXPECT_EQ(form->valueField()->text(), QStringLiteral("10.00"));
    retype(form->valueField(), QStringLiteral("12.5"));
    // Enter in the value field saves and closes the form just as the button does.
    QTest::keyClick(form->valueField(), Qt::Key_Return);
    ASSERT_TRUE(closed());
    EXPECT_EQ(page->fees()[1].id, service.id);
    EXPECT_DOUBLE_EQ(page->fees()[1].percent, 12.5);

    // Row 0 is Delivery. The click only opens a confirmation, and the row goes once that is
    // accepted.
    QTest::mouseClick(page->deleteButton(0), Qt::LeftButton);
    auto* alert = top<DeleteAlert>();
    ASSERT_TRUE(alert);
    QTest::mouseClick(alert->deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(closed());
    ASSERT_EQ(page->fees().size(), 1u);
    EXPECT_EQ(page->fees()[0].name, QStringLiteral("Service"));
}

class GlobalDiscountTest : public SellingSettingsTest {
protected:
    void SetUp() override
    {
        SellingSettingsTest::SetUp();
        for (const char* name : {"مشروبات", "حلويات", "مخبوزات", "فواكه", "ألبان"})
            ASSERT_TRUE(categories().saveCategoryDetails(stocker, Category{.name = QString::fromUtf8(name)}));
        // Two system categories are added beside the five ordinary ones, so a page listing every
        // category would show seven.
        ASSERT_TRUE(categories().ensureSpecialCategory(stocker, SpecialCategory::Services));
        ASSERT_TRUE(categories().ensureSpecialCategory(stocker, SpecialCategory::Adds));
        // Changes a copy of the stored device and writes it back whole, which leaves its other
        // values alone. This happens before the page opens, so the field can be expected to start
        // at 12.5.
        Device device = *service().deviceHelper->getDevice();
        device.globalDiscountPerc = 12.5;
        ASSERT_TRUE(service().deviceHelper->updateDevice(shopOwner(), device));
        page = openPage<GlobalDiscountSettings>(SettingsScreen::kGlobalDiscountIndex);
        ASSERT_TRUE(page);
    }
    CategoryHelper& categories() { return *service().categoryHelper; }
    // Turns each category into its full map, so comparing two snapshots catches a change in any
    // mapped value, not only in the discount switch.
    std::vector<Json> allCategories()
    {
        std::vector<Json> rows;
        for (const Category& c : categories().findCategories({})) rows.push_back(c.toMap());
        return rows;
    }
    // Reads the device anew through the helper on each call, apart from the copy held by the app.
    double storedPercent() { return service().deviceHelper->getDevice()->globalDiscountPerc; }
    std::vector<QString> switchedOn()
    {
        std::vector<QString> names;
        for (const Category& c : categories().findDiscountCategories())
            if (c.globalDiscountEnabled) names.push_back(c.name);
        return names;
    }

    GlobalDiscountSettings* page = nullptr;
};

TEST_F(GlobalDiscountTest, SaveStoresThePercentWithItsDecimalsAndEverySwitch)
{
    EXPECT_EQ(page->percentField()->text(), QStringLiteral("12.5"));
    ASSERT_EQ(page->categories().size(), 5u);  // the system's own two are not offered
    EXPECT_EQ(page->counter()->text(), QStringLiteral("0 / 5"));

    struct Case {
        const char* typed;
        bool accepted;
    };
    // Six refused inputs come first, then the upper bound 100, which is allowed, and 7.25. The
    // order matters: the last accepted value is the one checked after the loop.
    for (const Case& c : {Case{"100.5", false}, Case{"", false}, Case{".", false}, Case{"1.2.3", false}, Case{"abc", false},
                          Case{"1,5", false}, Case{"100", true}, Case{"7.25", true}}) {
        SCOPED_TRACE(c.typed);
        const double before = storedPercent();
        retype(page->percentField(), QString::fromLatin1(c.typed));
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        // Works in both directions: the error must appear for a refused input and must be absent
        // for an accepted one.
        EXPECT_EQ(floating(FloatingMessage::Kind::Error).contains(QStringLiteral("The percentage must be between 0 and 100")),
                  !c.accepted);
        EXPECT_DOUBLE_EQ(storedPercent(), c.accepted ? page->percentField()->text().toDouble() : before);
        // Typed, "1,5" stays as it is with its word, never read as 15.
        if (qstrcmp(c.typed, "1,5") == 0) {
            EXPECT_EQ(page->percentField()->text(), QStringLiteral("1,5"));
            EXPECT_EQ(page->percentFault(), QStringLiteral("Use . for decimals"));
        }
        // Otherwise the error from "1,5" would still be found when 100 is accepted.
        for (auto* m : window().findChildren<FloatingMessage*>()) delete m;
    }
    EXPECT_DOUBLE_EQ(storedPercent(), 7.25);

    QTest::mouseClick(page->categorySwitch(0), Qt::LeftButton);
    QTest::mouseClick(page->categorySwitch(2), Qt::LeftButton);
    EXPECT_EQ(page->counter()->text(), QStringLiteral("2 / 5"));
    EXPECT_TRUE(switchedOn().empty());  // nothing written before Save
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(floating(FloatingMessage::Kind::Success).contains(QStringLiteral("✓  Global discount settings saved")))
        << floating(FloatingMessage::Kind::Success).join(QLatin1Char('|')).toStdString();
    // Also relies on the page and the helper listing categories in the same order, as the names
    // are compared in sequence.
    EXPECT_EQ(switchedOn(), (std::vector<QString>{page->categories()[0].name, page->categories()[2].name}));

    // The counter follows the language while the page is open, digits included: "2 / 5" becomes
    // the same count in Arabic-Indic digits.
    app().setLocale(QStringLiteral("ar"));
    EXPECT_EQ(page->counter()->text(), QStringLiteral("٢ / ٥"));
}

TEST_F(GlobalDiscountTest, AFailureOnTheThirdCategoryLeavesEverythingAsItWas)
{
    const QString third = *page->categories()[2].id;
    // Only the update of this one category fails. In SQLite, ABORT undoes the failing statement
    // but keeps earlier ones of the same transaction, so the save itself has to roll back whatever
    // it wrote before.
    db().execute(QStringLiteral("CREATE TRIGGER refuse_third BEFORE UPDATE ON categories WHEN NEW.id = '%1'"
                                " BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
                     .arg(third));
    const std::vector<Json> before = allCategories();
    // Taken before the save, so entries left by the setup are part of the expected content. A
    // rolled back save must not leave changes queued for syncing.
    const auto queued = db().query(QStringLiteral("SELECT * FROM sync_queue"));
    // All five are switched, so the save has categories to write besides the one that fails.
    for (int i = 0; i < 5; ++i) QTest::mouseClick(page->categorySwitch(i), Qt::LeftButton);
    retype(page->percentField(), QStringLiteral("30"));
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);

    // Compares the whole list, so exactly one error may be shown for the failed save.
    EXPECT_EQ(floating(FloatingMessage::Kind::Error), QStringList{"The settings could not be saved"});
    EXPECT_DOUBLE_EQ(storedPercent(), 12.5);
    // The app's copy of the device must not run ahead of the database: 30 may appear in neither.
    EXPECT_DOUBLE_EQ(app().device()->globalDiscountPerc, 12.5);
    EXPECT_EQ(allCategories(), before);
    EXPECT_EQ(db().query(QStringLiteral("SELECT * FROM sync_queue")), queued);
    // The page leaves its saving state after a failure, so the user can try again.
    EXPECT_FALSE(page->isSaving());
    EXPECT_TRUE(page->saveButton()->isEnabled());

    // Cancel drops the switches and leaves the settings screen.
    QTest::mouseClick(page->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(topAs<SettingsScreen>());
    EXPECT_EQ(allCategories(), before);
}

}  // namespace
}  // namespace korval::test
