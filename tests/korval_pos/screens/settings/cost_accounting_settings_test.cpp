// The cost-accounting page over a real shop, driven by clicks on its switch: what
// turning it on seeds and says in both languages, that off keeps every account, the
// warnings a balance causes, and a flip without a device record or the right.
#include "../screenshot_support.h"
#include "../shell_fixture.h"
#include "test_fixtures/standard_chart.h"

#include "korval_pos/screens/settings/cost_accounting_settings.h"
#include "korval_pos/screens/settings/settings_screen.h"
#include "korval_pos/services/helpers/access/role_rules.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/list/sidebar_shell.h"
#include "korval_pos/widgets/settings/settings_switch.h"

#include <QLabel>

namespace korval::test {
namespace {

// Turns the module on and off through the switch and compares three places after a flip: the flag
// in the device table, the accounts in the ledger, and the texts on the page. SetUp prepares the
// shop, the chart, account 124 and an admin, and openPage then builds a window for that admin in
// the wanted language. The database outlives a window, so a test that runs once per language has
// to put the stored state back and reset m_window itself.
class CostAccountingSettingsTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        openServiceWithDevice();
        seedStandardChart(service());
        insertAccounts({sampleAccount(QStringLiteral("acc-124"), QStringLiteral("124"), QStringLiteral("debtor"),
                                      QStringLiteral("12"))});
        admin = addUser(QStringLiteral("Mona"), QStringLiteral("mona"), QStringLiteral("pw"), roles::allRoles());
    }

    // The language is stored before the window opens, and the user is set before "/settings" is
    // pushed. The checks are EXPECT rather than ASSERT because ASSERT returns without a value and
    // would not compile in a function that returns a pointer.
    CostAccountingSettings* openPage(const QString& language = QStringLiteral("en"))
    {
        settings().setString(QStringLiteral("locale"), language);
        openWindow(QStringLiteral("/login"));
        window().resize(kScreen);
        app().setUser(admin);
        EXPECT_TRUE(navigator().push(QStringLiteral("/settings")));
        auto* screen = topAs<SettingsScreen>();
        // The page is the last entry in the sidebar, hence kPageCount - 1. Checking its label
        // first shows at once when another page has been added after it.
        EXPECT_EQ(screen->entry(SettingsScreen::kPageCount - 1)->labelText(), language == QLatin1String("en") ? QStringLiteral("Cost Accounting")
                                                                               : QStringLiteral("محاسبة التكاليف"));
        EXPECT_TRUE(screen->selectPage(SettingsScreen::kPageCount - 1));
        auto* page = qobject_cast<CostAccountingSettings*>(screen->currentPage());
        EXPECT_TRUE(page);
        return page;
    }
    void flip(CostAccountingSettings* page) { QTest::mouseClick(page->switchButton(), Qt::LeftButton); }
    // findChildren searches the whole window, so messages left by an earlier flip are still in the
    // list for as long as their widgets exist.
    QStringList successes()
    {
        QStringList texts;
        for (auto* m : window().findChildren<FloatingMessage*>())
            if (m->kind() == FloatingMessage::Kind::Success) texts << m->text();
        return texts;
    }
    User admin;
    // Reads the column straight from the table, past the page and the app state. A device row has
    // to exist, because the result is dereferenced unchecked.
    bool storedOn() { return (*db().queryOne(QStringLiteral("SELECT costAccountingEnabled AS c FROM device")))["c"] == 1; }
};

TEST_F(CostAccountingSettingsTest, OnSeedsTheAccountsOffKeepsThemAndOnAgainFindsThemReady)
{
    struct Case {
        const char* language;
        const char* created;
        const char* ready;
        const char* on;
    };
    for (const Case& c : {Case{"en", "✓  Created 4 accounts (1241 / 1242 / 547 / 548)",
                               "✓  The reserved accounts are already in place", "The module is on"},
                          Case{"ar", "✓  تم إنشاء 4 حساب (1241 / 1242 / 547 / 548)", "✓  الحسابات المحجوزة جاهزة بالفعل",
                               "الوحدة مفعّلة"}}) {
        SCOPED_TRACE(c.language);
        // Without this the Arabic round would find the four accounts of the English one and report
        // them as already in place. The rows are deleted by plain SQL, so the ledger has to reload
        // before it notices.
        db().execute(QStringLiteral("DELETE FROM accounts WHERE accountNo IN ('1241', '1242', '547', '548')"));
        db().execute(QStringLiteral("UPDATE device SET costAccountingEnabled = 0"));
        service().ledger().reloadAccounts();
        CostAccountingSettings* page = openPage(QString::fromLatin1(c.language));
        EXPECT_FALSE(page->switchButton()->isChecked());

        flip(page);
        EXPECT_TRUE(storedOn());
        EXPECT_TRUE(page->switchButton()->isChecked());
        EXPECT_EQ(page->statusLabel()->text(), QString::fromUtf8(c.on));
        // Comparing with a list of one also proves that a single flip gives a single success
        // message.
        EXPECT_EQ(successes(), QStringList{QString::fromUtf8(c.created)});
        EXPECT_TRUE(service().ledger().accountByNo(QStringLiteral("548")));

        flip(page);
        EXPECT_FALSE(storedOn());
        EXPECT_FALSE(page->switchButton()->isChecked());
        EXPECT_TRUE(service().ledger().accountByNo(QStringLiteral("1242")));

        // The third flip takes the other path: the accounts were kept, so none is created. It uses
        // contains because the message of the first flip may still be in the window.
        flip(page);
        EXPECT_TRUE(successes().contains(QString::fromUtf8(c.ready)));
        EXPECT_TRUE(page->errorLabel()->isHidden());
        // Destroys the window with its messages, so the next round's successes() starts from an
        // empty list.
        m_window.reset();
    }
}

TEST_F(CostAccountingSettingsTest, ABalanceOnAnOldAccountIsKeptAsAWarningOnThePage)
{
    // The account has to carry its balance before the flip, since the warning arises while the
    // reserved accounts are being created.
    insertAccounts({sampleAccount(QStringLiteral("acc-132"), QStringLiteral("132"), QStringLiteral("debtor"),
                                  QStringLiteral("1"), -25)});
    CostAccountingSettings* page = openPage();
    flip(page);
    // A warning does not stop the module: the flag is stored although account 132 was skipped.
    EXPECT_TRUE(storedOn());
    EXPECT_FALSE(page->warningsLabel()->isHidden());
    EXPECT_EQ(page->warningsLabel()->text(),
              QStringLiteral("Warnings while creating the accounts:\n• Account 132 was skipped because it carries a "
                             "balance (-25.00) — it must be reassigned by hand."));
    // The warning takes the place of the success message, and the balance stays at -25.
    EXPECT_TRUE(successes().isEmpty());
    EXPECT_DOUBLE_EQ(service().ledger().accountByNo(QStringLiteral("132"))->balance, -25);
}

TEST_F(CostAccountingSettingsTest, AFlipWithoutDeviceRecordOrRightChangesNothing)
{
    CostAccountingSettings* page = openPage();
    // Clears the device in the app state while its table row stays, which is why storedOn() can
    // still be asked.
    app().setDevice(std::nullopt);
    flip(page);
    EXPECT_FALSE(page->switchButton()->isChecked());
    EXPECT_FALSE(storedOn());

    // The device is put back first, so the refusal below can come from nothing but the missing
    // right.
    app().setDevice(service().deviceHelper->getDevice());
    app().setUser(addUser(QStringLiteral("Sami"), QStringLiteral("sami"), QStringLiteral("pw"), {QStringLiteral("sell")}));
    page->toggle();  // the page checks the right again when it acts
    EXPECT_FALSE(storedOn());
    EXPECT_FALSE(page->switchButton()->isChecked());
    EXPECT_EQ(page->errorLabel()->text(), QStringLiteral("You do not have the permission \"Settings Management\"."));
}

TEST_F(CostAccountingSettingsTest, PicturesOnAndOffInBothLanguages)
{
    for (const char* language : {"en", "ar"}) {
        const QString code = QString::fromLatin1(language);
        // The English round ends with the module on. Without this reset the second "off" picture
        // would show it on, and the flip would turn it off.
        db().execute(QStringLiteral("UPDATE device SET costAccountingEnabled = 0"));
        CostAccountingSettings* page = openPage(code);
        // qWait keeps the event loop running, so the page can finish drawing before the picture is
        // taken.
        QTest::qWait(600);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("cost-accounting-off"), code));
        flip(page);
        QTest::qWait(600);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("cost-accounting-on"), code));
        m_window.reset();
    }
}

}  // namespace
}  // namespace korval::test
