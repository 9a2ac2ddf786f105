/*
 * Drives the settings screen with simulated clicks and key presses, then checks what the widgets
 * show and what lands in the stored settings. The fixture opens the service once per test, opens a
 * window, signs a user in and only then pushes the settings route, because entry depends on who is
 * signed in. From there the tests move between pages through the sidebar entries or by calling
 * selectPage() directly. Tests that look at pixels first let animations or pending events finish,
 * then grab the widget. The last test needs no window and checks the parsing of typed amounts
 * alone.
 */
#include "../shell_fixture.h"

#include "korval_pos/screens/route_table.h"
#include "korval_pos/screens/settings/device_info_settings.h"
#include "korval_pos/services/cloud_status.h"
#include "korval_pos/screens/settings/settings_panels.h"
#include "korval_pos/screens/settings/cost_accounting_settings.h"
#include "korval_pos/screens/settings/settings_screen.h"
#include "korval_pos/widgets/shell/alert_cards.h"
#include "korval_pos/widgets/dialogs/delete_alert.h"
#include "korval_pos/widgets/list/sidebar_shell.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/users/user_roles.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace korval::test {
namespace {

// Every role key makes the administrator; "settingsManage" opens the settings pages.
QStringList administratorRoles() { return roles::allRoles(); }

// Holds what the tests share: the path to a signed-in settings screen and two lookups into the
// open window. GoogleTest builds a new fixture object for each test, so the two fields start
// afresh every time.
class SettingsScreenTest : public ShellFixture {
protected:
    // A paired primary with the user signed in, at the settings screen.
    SettingsScreen* openSettings(const QStringList& roles)
    {
        // A test may call this more than once, as the screenshot loop does; later calls keep the
        // service and its device and open just a new window.
        if (!serviceOpen) openServiceWithDevice();
        serviceOpen = true;
        openWindow(QStringLiteral("/login"));
        // The counter is raised first, so the login names run amal1, amal2 and so on, and a second
        // call with the same service does not add the same login name twice.
        app().setUser(addUser(QStringLiteral("Amal"), QStringLiteral("amal%1").arg(++users), QStringLiteral("Pass-1"),
                              roles));
        // The push comes after setUser because the route is checked against the signed-in user;
        // with nobody signed in it would be refused.
        EXPECT_TRUE(navigator().push(QStringLiteral("/settings")));
        return topAs<SettingsScreen>();
    }

    // Gives null when no card is open or when the top card is of another type, so callers assert
    // the result before using it. T must be a QObject class with Q_OBJECT for the cast to work.
    template <class T>
    T* topDialog()
    {
        return qobject_cast<T*>(window().modals().topCard());
    }

    // Searches the whole widget tree under the window, so a message is found wherever it is
    // parented.
    QStringList floatingTexts()
    {
        QStringList texts;
        for (auto* m : window().findChildren<FloatingMessage*>()) texts << m->text();
        return texts;
    }

    // Set by openSettings() after the first opening; it guards against opening the service twice
    // in one test.
    bool serviceOpen = false;
    int users = 0;
};

// Walks the sidebar as an administrator by mouse and keyboard, then changes the language with the
// screen still open.
TEST_F(SettingsScreenTest, EntriesSwitchPagesAndKeepTheirState)
{
    SettingsScreen* screen = openSettings(administratorRoles());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->selectedIndex(), 0);
    EXPECT_TRUE(screen->entry(0)->isSelected());
    EXPECT_TRUE(qobject_cast<DeviceInfoSettings*>(screen->currentPage()));
    // The position in this list is the page index used throughout the tests: 0 is Device Info, 4
    // Quick Actions, 5 Screen Layout, 10 Sync status, 11 Cost Accounting. It has twelve names, so
    // a new page needs a name here too, or english[i] runs past the end.
    const QStringList english = {"Device Info",  "Invoice Details", "Invoice Settings",    "Printer Settings",
                                 "Quick Actions", "Screen Layout",  "Data Management",     "Fees and surcharges",
                                 "Global discount", "POS Server",   "Sync status",         "Cost Accounting"};
    for (int i = 0; i < SettingsScreen::kPageCount; ++i) {
        EXPECT_EQ(screen->entry(i)->labelText(), english[i]) << i;
        EXPECT_TRUE(screen->entry(i)->isEnabled()) << i;
    }

    // Kept so that its address can be compared after other pages were visited; a page rebuilt on
    // return would lose its state and fail that comparison.
    QWidget* deviceInfo = screen->page(0);
    QTest::mouseClick(screen->entry(11), Qt::LeftButton);
    EXPECT_EQ(screen->selectedIndex(), 11);
    EXPECT_TRUE(qobject_cast<CostAccountingSettings*>(screen->currentPage()));
    // Every entry has its own page now.
    for (int i = 0; i < SettingsScreen::kPageCount; ++i) EXPECT_FALSE(qobject_cast<SettingsPlaceholderPage*>(screen->page(i))) << i;
    EXPECT_FALSE(screen->entry(0)->isSelected());

    // The keyboard reaches the entries too.
    screen->entry(4)->setFocus();
    QTest::keyClick(screen->entry(4), Qt::Key_Space);
    EXPECT_TRUE(qobject_cast<QuickActionsPanel*>(screen->currentPage()));

    QTest::mouseClick(screen->entry(0), Qt::LeftButton);
    EXPECT_EQ(screen->currentPage(), deviceInfo);  // the same page, not a new one

    // Arabic: entries and the placeholder notice follow the language.
    app().setLocale(QStringLiteral("ar"));
    // The screen was not reopened after setLocale(), so these texts show that the live widgets
    // were translated. The header equals the first entry because page 0 is still selected.
    EXPECT_EQ(screen->entry(0)->labelText(), QStringLiteral("معلومات الجهاز"));
    EXPECT_EQ(screen->shell()->headerText(), QStringLiteral("معلومات الجهاز"));
    EXPECT_EQ(screen->entry(11)->labelText(), QStringLiteral("محاسبة التكاليف"));
    EXPECT_EQ(screen->selectedIndex(), 0);
}

// Device information is open to anyone signed in; every other page needs
// "settingsManage" where it is entered, whatever the control shows.
TEST_F(SettingsScreenTest, PagesOtherThanDeviceInfoNeedTheSettingsRole)
{
    SettingsScreen* screen = openSettings({QStringLiteral("sell")});
    ASSERT_TRUE(screen);
    EXPECT_TRUE(qobject_cast<DeviceInfoSettings*>(screen->currentPage()));
    EXPECT_TRUE(screen->entry(0)->isEnabled());
    for (int i = 1; i < SettingsScreen::kPageCount; ++i) EXPECT_FALSE(screen->entry(i)->isEnabled()) << i;

    // A disabled entry ignores the click, so this covers the control; the loop below calls
    // selectPage() and so covers the check behind it.
    QTest::mouseClick(screen->entry(4), Qt::LeftButton);
    EXPECT_EQ(screen->selectedIndex(), 0);
    for (int index : {4, 5, 10}) {
        // A refusal must return false and also leave the selection where it was, in the index as
        // well as in the entry's mark.
        EXPECT_FALSE(screen->selectPage(index)) << index;
        EXPECT_EQ(screen->selectedIndex(), 0);
        EXPECT_FALSE(screen->entry(index)->isSelected());
    }
    const auto cards = window().alerts().cards();
    ASSERT_FALSE(cards.empty());
    EXPECT_EQ(cards.back()->title(), QStringLiteral("Access denied"));
    EXPECT_TRUE(cards.back()->isError());
    EXPECT_FALSE(navigator().push(QStringLiteral("/settings/sync")));

    // Signing out while a page is open takes the page away; nobody signed in cannot enter.
    app().setUser(addUser(QStringLiteral("Sara"), QStringLiteral("sara"), QStringLiteral("Pass-1"),
                          {QStringLiteral("settingsManage")}));
    // The same screen object now lets page 5 open, so the role is looked up from the current user
    // at the time of the call, not remembered from when the screen was built.
    EXPECT_TRUE(screen->selectPage(5));
    app().setUser(std::nullopt);
    EXPECT_EQ(screen->selectedIndex(), 0);
    // A value from checkRouteAccess() stands for a refusal; an empty result would mean the route
    // may be entered.
    EXPECT_TRUE(checkRouteAccess(app(), QStringLiteral("/settings")).has_value());
}

TEST_F(SettingsScreenTest, DeviceInfoShowsTheRecordAndCopiesValues)
{
    struct Case {
        double value;
        const char* text;
    };
    // At least one decimal is kept and no padding is added beyond that: 15 becomes 15.0, while
    // 7.25 stays as it is. The tax row below shows the same form with a percent sign.
    for (const Case c : {Case{15, "15.0"}, Case{12.5, "12.5"}, Case{0, "0.0"}, Case{7.25, "7.25"}})
        EXPECT_EQ(defaultDecimalText(c.value), QString::fromLatin1(c.text)) << c.value;

    SettingsScreen* screen = openSettings({QStringLiteral("sell")});
    ASSERT_TRUE(screen);
    auto* info = qobject_cast<DeviceInfoSettings*>(screen->page(0));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->valueOf(QStringLiteral("Tax"))->text(), QStringLiteral("15.0%"));
    // Empty fields are treated in two ways: the address row stays with a notice, while the English
    // address and tax number rows are left out and valueOf() gives null for them.
    EXPECT_EQ(info->valueOf(QStringLiteral("Address"))->text(), QStringLiteral("Not specified"));
    EXPECT_EQ(info->valueOf(QStringLiteral("Last Closing"))->text(), QStringLiteral("1/1/2025"));
    EXPECT_EQ(info->valueOf(QStringLiteral("Close Every"))->text(), QStringLiteral("3 Months"));
    EXPECT_EQ(info->valueOf(QStringLiteral("Syncing Status"))->text(), QStringLiteral("Disconnected"));
    EXPECT_FALSE(info->valueOf(QStringLiteral("English Address")));  // empty: left out
    EXPECT_FALSE(info->valueOf(QStringLiteral("Tax No")));

    // The record changes and the app state notifies: the page draws it again.
    Device shop = *app().device();
    shop.taxNo = QStringLiteral("3001234567890120000012345");  // 25 characters
    shop.contacts.clear();
    app().setDevice(shop);
    CloudStatus::setConnectedProbe([] { return true; });
    // The value is written back as it was; the call is here for the notification that makes the
    // page redraw. Rows are looked up again afterwards instead of reusing earlier pointers, since
    // a redraw may replace them.
    app().setIsCategorized(app().isCategorized());
    EXPECT_EQ(info->valueOf(QStringLiteral("Syncing Status"))->text(), QStringLiteral("Online"));
    EXPECT_TRUE(info->findChild<QLabel*>(QStringLiteral("noContacts")));
    auto* copy = info->findChild<QToolButton*>(QStringLiteral("copy:Tax No"));
    ASSERT_TRUE(copy);
    QTest::mouseClick(copy, Qt::LeftButton);
    // The clipboard gets all 25 characters; just the message is shortened, to the first 20 and
    // three dots.
    EXPECT_EQ(QApplication::clipboard()->text(), *app().device()->taxNo);
    EXPECT_TRUE(floatingTexts().contains(QStringLiteral("✓  Copied to clipboard: 30012345678901200000...")));
    // The probe is set on the class, not on this window, so it would stay in force for later tests
    // in the same process.
    CloudStatus::setConnectedProbe({});

    app().setDevice(std::nullopt);
    app().setIsCategorized(app().isCategorized());
    EXPECT_TRUE(info->findChild<QLabel*>(QStringLiteral("noDeviceInfo")));
}

// Follows quick amounts from the dialog to the stored text, through removal, and back in through a
// second provider.
TEST_F(SettingsScreenTest, QuickAmountsAreAddedSortedStoredAndRemoved)
{
    SettingsScreen* screen = openSettings(administratorRoles());
    ASSERT_TRUE(screen);
    QTest::mouseClick(screen->entry(SettingsScreen::kQuickActionsIndex), Qt::LeftButton);
    auto* panel = qobject_cast<QuickActionsPanel*>(screen->currentPage());
    ASSERT_TRUE(panel);
    ASSERT_TRUE(panel->emptyNotice());
    ASSERT_TRUE(panel->addButton());

    // An ASSERT inside this lambda leaves the lambda, not the test. selectAll() makes the typed
    // text replace whatever the field already holds.
    const auto add = [&](const QString& typed) {
        QTest::mouseClick(panel->addButton(), Qt::LeftButton);
        auto* dialog = topDialog<QuickAmountDialog>();
        ASSERT_TRUE(dialog);
        dialog->field()->selectAll();
        QTest::keyClicks(dialog->field(), typed);
        QTest::keyClick(dialog->field(), Qt::Key_Return);
    };
    add(QStringLiteral("99.5"));  // halves away from zero
    add(QStringLiteral("5"));
    add(QStringLiteral("20.4"));
    add(QStringLiteral("100"));  // already held: nothing changes
    // Storage keeps the order of entry: 99.5 was rounded to 100 and came first, then 5, then 20.4
    // as 20. The cards are sorted by number instead, giving 5, 20, 100; sorting as text would give
    // 100, 20, 5.
    EXPECT_EQ(settings().getString(QStringLiteral("quicks")), QStringLiteral("100,5,20"));
    QStringList shown;
    for (QPushButton* card : panel->amountCards()) shown << card->property("amount").toString();
    EXPECT_EQ(shown, (QStringList{"5", "20", "100"}));

    // An empty amount is refused in the dialog, which stays open.
    QTest::mouseClick(panel->addButton(), Qt::LeftButton);
    auto* dialog = topDialog<QuickAmountDialog>();
    ASSERT_TRUE(dialog);
    dialog->field()->clear();
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    // Comparing the pointer shows that it is the same dialog still on top, not a new one.
    EXPECT_EQ(window().modals().topCard(), dialog);
    EXPECT_EQ(dialog->error()->text(), QStringLiteral("Enter an amount of 0 or more"));
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_EQ(settings().getString(QStringLiteral("quicks")), QStringLiteral("100,5,20"));

    // A cashier without the administrator's roles removes amounts but cannot add.
    app().setUser(addUser(QStringLiteral("Cashier"), QStringLiteral("cashier"), QStringLiteral("Pass-1"),
                          // Seventeen entries, one repeated: not every key, so not the administrator.
                          administratorRoles().mid(1) << administratorRoles().at(1)));
    // This user's role list is as long as the full one but lacks the first key, so a test by
    // length alone would take the user for the administrator. The open panel must drop its button
    // when the user changes.
    EXPECT_FALSE(panel->addButton());
    // The first card is 5, because the cards are sorted, although 100 comes first in storage.
    QTest::mouseClick(panel->amountCards().first(), Qt::LeftButton);
    auto* confirm = topDialog<DeleteAlert>();
    ASSERT_TRUE(confirm);
    EXPECT_TRUE(confirm->contentText().contains(QStringLiteral("5"))) << confirm->contentText().toStdString();
    QTest::mouseClick(confirm->deleteButton(), Qt::LeftButton);
    // The alert may finish after the click has returned, so the test waits up to two seconds for
    // success before reading the stored text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return confirm->state() == DeleteAlert::State::Succeeded; }, 2000));
    EXPECT_EQ(settings().getString(QStringLiteral("quicks")), QStringLiteral("100,20"));

    // What was stored is what the next start reads.
    AppProvider again;
    // A second provider on the same service and settings has nothing in memory from the first, so
    // its list must come from storage. It reads 100,20 and holds 20, 100.
    again.init(service(), settings());
    EXPECT_EQ(again.quicks(), (QStringList{"20", "100"}));
}

// The cards form two pairs: 0 and 1 set isCategorized, 2 and 3 set isBuyCategorized. The even card
// of a pair stores true and the odd one false.
TEST_F(SettingsScreenTest, LayoutCardsStoreTheChosenLayout)
{
    SettingsScreen* screen = openSettings(administratorRoles());
    ASSERT_TRUE(screen);
    QTest::mouseClick(screen->entry(SettingsScreen::kScreenLayoutIndex), Qt::LeftButton);
    auto* panel = qobject_cast<ScreenLayoutPanel*>(screen->currentPage());
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->card(1)->property("active").toBool());  // normal layout by default
    QTest::mouseClick(panel->card(0), Qt::LeftButton);
    QTest::mouseClick(panel->card(3), Qt::LeftButton);
    EXPECT_EQ(settings().getBool(QStringLiteral("isCategorized")), true);
    EXPECT_EQ(settings().getBool(QStringLiteral("isBuyCategorized")), false);
    EXPECT_TRUE(panel->card(0)->property("active").toBool());
    EXPECT_FALSE(panel->card(1)->property("active").toBool());
    EXPECT_TRUE(panel->card(0)->text().endsWith(QStringLiteral("Active")));
}

// The colour that fills most of the widget as drawn, text and border aside.
QColor fillOf(QWidget* widget)
{
    // Counts exact pixel colours and returns the most frequent, so the result means the fill only
    // while the background covers more pixels than any other single colour.
    const QImage image = widget->grab().toImage();
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
    // Starts from a key that normally has no pixels; value() then gives 0 without inserting it, so
    // the first colour met wins. On a tie the earlier one in hash order stays, and an empty image
    // gives black.
    QRgb most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(most)) most = it.key();
    // This constructor ignores alpha and gives an opaque colour, which can be compared directly
    // with the expected ones.
    return QColor(most);
}

TEST_F(SettingsScreenTest, QuickAmountCardsShowTheirAmounts)
{
    SettingsScreen* screen = openSettings(administratorRoles());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(app().addQuick(QStringLiteral("50")));
    ASSERT_TRUE(app().addQuick(QStringLiteral("1250")));
    ASSERT_TRUE(screen->selectPage(SettingsScreen::kQuickActionsIndex));
    auto* panel = qobject_cast<QuickActionsPanel*>(screen->currentPage());
    ASSERT_TRUE(panel);
    // Lets pending layout work run first; the sizes and positions below could otherwise be read
    // before they are settled.
    QCoreApplication::processEvents();
    ASSERT_EQ(panel->amountCards().size(), 2);
    for (QPushButton* card : panel->amountCards()) {
        const QString amount = card->property("amount").toString();
        QLabel* figure = nullptr;
        for (QLabel* label : card->findChildren<QLabel*>())
            if (label->text() == amount) figure = label;
        ASSERT_TRUE(figure) << amount.toStdString();
        // The label's place is turned into card coordinates, because the label may be nested and
        // the image below is taken of the card.
        const QRect area(figure->mapTo(card, QPoint(0, 0)), figure->size());
        EXPECT_TRUE(card->rect().contains(area)) << amount.toStdString();
        EXPECT_GE(figure->height(), figure->sizeHint().height()) << amount.toStdString();  // not cut
        // Its digits stand out dark on the white card.
        const QImage image = card->grab().toImage();
        // Counts pixels darker than 100 on the 0 to 255 grey scale; the white card gives 255 and
        // adds nothing. QRect's bottom() and right() are the last pixels inside, hence the <= in
        // the loops.
        int dark = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
        EXPECT_GT(dark, 20) << amount.toStdString();
    }
}

TEST_F(SettingsScreenTest, TheChosenLayoutCardIsMarkedAtOnce)
{
    SettingsScreen* screen = openSettings(administratorRoles());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->selectPage(SettingsScreen::kScreenLayoutIndex));
    auto* panel = qobject_cast<ScreenLayoutPanel*>(screen->currentPage());
    ASSERT_TRUE(panel);
    // Waits past the entrance animation, as a grab during it could catch blended colours that
    // match neither expected fill.
    QTest::qWait(SidebarShell::kEntranceMs + 100);
    const QColor active(0xE3, 0xF2, 0xFD);
    EXPECT_EQ(fillOf(panel->card(1)), active);  // normal layout, the default
    EXPECT_EQ(fillOf(panel->card(0)), QColor(Qt::white));
    // Card 0 replaces the default card 1; then 3 and 2 are chosen in turn, so the second pair is
    // switched as well.
    for (int index : {0, 3, 2}) {
        QPushButton* card = panel->card(index);
        QTest::mouseClick(card, Qt::LeftButton);
        QTest::qWait(ScreenLayoutPanel::kChangeMs + 100);
        EXPECT_EQ(fillOf(card), active) << index;
        // Flipping the lowest bit gives the other card of the pair: 0 and 1, or 3 and 2. Choosing
        // one must clear its partner.
        EXPECT_EQ(fillOf(panel->card(index ^ 1)), QColor(Qt::white)) << index;
        // Its badge, the last of its lines, is drawn whole.
        ASSERT_TRUE(card->text().endsWith(QStringLiteral("✓ Active"))) << index;
        // Without a wrap flag only the line breaks in the text make new lines, so the height is
        // that of its own lines. The 1000 is spare room and does not affect the result.
        const QRect needed = card->fontMetrics().boundingRect(QRect(0, 0, card->width(), 1000), Qt::AlignCenter, card->text());
        EXPECT_LE(needed.height(), card->contentsRect().height()) << index;
    }
}

// Pictures for a person to look at: <test binary folder>/screenshots, or the folder
// named by KORVAL_SCREENSHOT_DIR.
TEST_F(SettingsScreenTest, Screenshots)
{
    // An unset and an empty variable both fall back to the default folder.
    const QString chosen = qEnvironmentVariable("KORVAL_SCREENSHOT_DIR");
    const QString dir = chosen.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots") : chosen;
    QDir().mkpath(dir);
    for (const char* code : {"en", "ar"}) {
        // Stored before openSettings(), since nothing later in the pass sets the language.
        settings().setString(QStringLiteral("locale"), QString::fromLatin1(code));
        SettingsScreen* screen = openSettings(administratorRoles());
        ASSERT_TRUE(screen);
        window().resize(1366, 768);
        ASSERT_TRUE(app().addQuick(QStringLiteral("50")));
        ASSERT_TRUE(app().addQuick(QStringLiteral("100")));
        for (int index : {0, 4, 5, 10}) {
            screen->selectPage(index);
            // Page 0 is shown first, while its own fade and the sidebar entrance may both be
            // running, so it waits for the longer of the two.
            QTest::qWait(index == 0 ? std::max(DeviceInfoSettings::kFadeMs, SidebarShell::kEntranceMs) + 100 : 300);
            // Gives names such as settings-4-ar.png; a later run into the same folder writes over
            // them.
            const QString name = QStringLiteral("%1/settings-%2-%3.png").arg(dir).arg(index).arg(QString::fromLatin1(code));
            EXPECT_TRUE(window().grab().save(name)) << name.toStdString();
        }
        // Drops this pass's window so that the next openSettings() builds one in the other
        // language.
        m_window.reset();
    }
}

// Covers rounding and refusal without the dialog: 12.5 goes up to 13 and 99.4 down to 99, outer
// spaces are dropped and zero is allowed. Negative, exponent and thirteen-digit input is refused,
// even though it could be read as a number.
TEST(QuickAmountText, TypedValuesBecomeWholeAmounts)
{
    struct Case {
        const char* typed;
        const char* amount;  // nullptr: refused
    };
    for (const Case c : {Case{"12.5", "13"}, Case{"7", "7"}, Case{"99.4", "99"}, Case{"0", "0"}, Case{" 42 ", "42"},
                         Case{"", nullptr}, Case{"-3", nullptr}, Case{"1e5", nullptr}, Case{"abc", nullptr},
                         Case{"1234567890123", nullptr}}) {
        const std::optional<QString> got = quickAmountText(QString::fromLatin1(c.typed));
        // The optional is compared whole with the text, so a value wrongly refused fails the check
        // and is never dereferenced.
        if (c.amount)
            EXPECT_EQ(got, QString::fromLatin1(c.amount)) << c.typed;
        else
            EXPECT_FALSE(got) << c.typed;
    }
}

}  // namespace
}  // namespace korval::test
