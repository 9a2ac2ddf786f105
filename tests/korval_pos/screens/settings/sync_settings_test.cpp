// The sync status page: what it shows of the upload queue, "sync now" against the
// stand-in cloud, a failed drain, and who may open it.
#include "../shell_fixture.h"

#include "../../services/sync/cloud_stand_in.h"
#include "korval_pos/screens/settings/settings_screen.h"
#include "korval_pos/screens/settings/sync_settings.h"
#include "korval_pos/services/alert_stack.h"
#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/sync/sync_service.h"
#include "korval_pos/widgets/list/sidebar_shell.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_shared/l10n/active_language.h"
#include "korval_shared/models/category.h"

#include <QLabel>
#include <QPushButton>

namespace korval::test {
namespace {

// Checks the sync status page in three ways: its text functions without a window, taps on its
// button while the queue drains, fails or is refused, and the role needed to reach it. The window
// tests open a service first, because the user and the window are built over it, then compare the
// page's labels with the rows really left in sync_queue. Where a cloud is connected, the socket is
// then marked down, so that the queue stays still until the button is tapped.
class SyncSettingsTest : public ShellFixture {
protected:
    // Needs an open service. The roles given here are the user's only ones, so they decide which
    // entries can be used; the result is null when another page is on top.
    SettingsScreen* openSettings(const QStringList& roles)
    {
        openWindow(QStringLiteral("/login"));
        app().setUser(addUser(QStringLiteral("Amal"), QStringLiteral("amal"), QStringLiteral("Pass-1"), roles));
        EXPECT_TRUE(navigator().push(QStringLiteral("/settings")));
        return topAs<SettingsScreen>();
    }

    // The settings screen at the sync page, entered with the mouse.
    SyncSettingsScreen* openSyncPage()
    {
        SettingsScreen* screen = openSettings({QStringLiteral("settingsManage")});
        if (!screen) return nullptr;
        // Entry 10 leads to the sync page. If the click opens something else, the cast below gives
        // null, so callers assert the result.
        QTest::mouseClick(screen->entry(10), Qt::LeftButton);
        return qobject_cast<SyncSettingsScreen*>(screen->currentPage());
    }

    SyncService& sync() { return *service().syncService; }
    // Counted from the table itself, to have a figure that does not come from the page or the
    // service under test.
    size_t queueSize() { return db().query(QStringLiteral("SELECT id FROM sync_queue")).size(); }

    void createCategory(const QString& name)
    {
        // Saved through the helper and not by plain SQL, because the tests rely on the save also
        // queueing a row for upload.
        EXPECT_TRUE(service().categoryHelper->saveCategoryDetails(stocker, Category{.name = name, .nameEn = name}));
    }

    QStringList floatingTexts()
    {
        // Finds only messages that still exist as children of the window; one already deleted is
        // not listed.
        QStringList texts;
        for (auto* m : window().findChildren<FloatingMessage*>()) texts << m->text();
        return texts;
    }
};

TEST(SyncSettingsTexts, RelativeTimeStaleNoteAndDigits)
{
    // A fixed time, so that no expectation depends on the clock.
    const DateTime now = *DateTime::local(2026, 5, 10, 12, 0, 0);
    // Steps back in microseconds: ago(59) is now minus 59,000,000.
    const auto ago = [&](long long seconds) { return std::optional<DateTime>(now.addMicros(-seconds * 1000000)); };
    struct Case {
        std::optional<DateTime> time;
        QString text;
        bool stale;
    };
    // The rows sit on the edges of the units. 999,999 µs is under a second and reads as now; 59 s
    // stays in seconds, 60 s becomes one minute; 23 h 59 min is still 23 hours, 24 h is one day.
    // 300 s and 301 s both read as five minutes, since the division rounds down, but only 301 s is
    // stale: the limit must be passed, not just reached. No sync at all has its own text and is
    // not stale.
    const Case cases[] = {
        {std::nullopt, QStringLiteral("لم تتم المزامنة بعد"), false},
        {now.addMicros(-999999), QStringLiteral("الآن"), false},
        {ago(59), QStringLiteral("منذ ٥٩ ثانية"), false},
        {ago(60), QStringLiteral("منذ ١ دقيقة"), false},
        {ago(300), QStringLiteral("منذ ٥ دقيقة"), false},
        {ago(301), QStringLiteral("منذ ٥ دقيقة"), true},
        {ago(23 * 3600 + 59 * 60), QStringLiteral("منذ ٢٣ ساعة"), true},
        {ago(24 * 3600), QStringLiteral("منذ ١ يوم"), true},
    };
    for (const Case& c : cases) {
        const QString label = c.time ? c.time->toIso() : QStringLiteral("none");
        EXPECT_EQ(SyncSettingsScreen::relativeText(c.time, now), c.text) << label.toStdString();
        EXPECT_EQ(SyncSettingsScreen::isStale(c.time, now), c.stale) << label.toStdString();
    }
    // Only the digits change; the letter, the dash and the order stay.
    EXPECT_EQ(SyncSettingsScreen::arabicDigits(QStringLiteral("a0123456789-12")), QStringLiteral("a٠١٢٣٤٥٦٧٨٩-١٢"));
}

// The count and socket state show; "sync now" drains the queue with the socket down,
// once however often it is tapped, and the count drops to zero with a fresh last sync.
TEST_F(SyncSettingsTest, SyncNowDrainsTheQueueIntoTheCloud)
{
    KORVAL_REQUIRE_CLOUD_STAND_IN();
    CloudStandIn cloud;
    ASSERT_TRUE(cloud.start()) << cloud.error().toStdString();
    openServiceFor(cloud.baseUrl().toString(), cloud.firstDeviceUuid());
    // Connected first, so that a late connection does not undo the forced "down" below.
    ASSERT_TRUE(waitUntil([&] { return sync().deviceSocketConnected(); }, 15000));

    SyncSettingsScreen* page = openSyncPage();
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitUntil([&] { return page->connectionLabel()->text() == QStringLiteral("متصل بالخادم"); }, 3000));

    sync().setDeviceSocketConnected(false);  // the timer stops draining; the button must not
    createCategory(QStringLiteral("مشروبات"));
    createCategory(QStringLiteral("حلويات"));
    // A drain begun before the socket was marked down may still be running; the counts below would
    // shift under it.
    ASSERT_TRUE(waitUntil([&] { return !sync().isSyncing(); }, 10000));
    const auto restCalls = [&] { return cloud.countLines([](const Json& l) { return l.value("event", "") == "rest"; }); };
    const size_t sentBefore = restCalls();
    const size_t queued = queueSize();  // the two categories, and the user if not sent yet
    ASSERT_GE(queued, 2u);
    // Has the service count again, since the page shows the service's figure and not the table's.
    sync().refreshPendingSyncCount();
    const QString shown = SyncSettingsScreen::arabicDigits(QString::number(queued));
    ASSERT_TRUE(waitUntil([&] { return page->pendingValue()->text() == shown; }, 3000));
    EXPECT_EQ(page->pendingCaption()->text(), QStringLiteral("صفوف لم تُرحَّل"));
    EXPECT_EQ(page->connectionLabel()->text(), QStringLiteral("غير متصل بالخادم"));

    QTest::mouseClick(page->syncButton(), Qt::LeftButton);
    // Checked at once, without waiting: the click itself must set the busy state, or the second
    // tap could start another drain.
    EXPECT_TRUE(page->isSyncing());
    EXPECT_FALSE(page->syncButton()->isEnabled());
    EXPECT_TRUE(page->syncButton()->text().endsWith(QStringLiteral("جارٍ المزامنة")));
    QTest::mouseClick(page->syncButton(), Qt::LeftButton);  // a second tap meanwhile does nothing

    ASSERT_TRUE(waitUntil([&] { return !page->isSyncing(); }, 20000));
    EXPECT_EQ(queueSize(), 0u);
    // Read without waiting again: when the page leaves its busy state it must already show the
    // result.
    EXPECT_EQ(page->pendingValue()->text(), QStringLiteral("٠"));
    EXPECT_EQ(page->pendingCaption()->text(), QStringLiteral("كل شيء مرحَّل"));
    EXPECT_EQ(page->relativeLabel()->text(), QStringLiteral("الآن"));
    EXPECT_FALSE(page->staleNote()->isVisibleTo(page));
    EXPECT_TRUE(page->syncButton()->isEnabled());
    EXPECT_TRUE(floatingTexts().isEmpty()) << floatingTexts().join(u'|').toStdString();
    // One call for each row: with 3 calls before and 2 rows queued, the log must now hold 5. A row
    // sent twice would give more.
    EXPECT_EQ(restCalls(), sentBefore + queued);
}

// A drain that leaves rows unsent is reported as a failure, never as done.
TEST_F(SyncSettingsTest, RowsLeftUnsentAreReportedAsAFailure)
{
    // Port 1 on the loopback network, where normally nothing listens, so the upload fails without
    // leaving the machine.
    openServiceFor(QStringLiteral("http://127.0.0.1:1"), QStringLiteral("no-such-device"));
    createCategory(QStringLiteral("مشروبات"));
    SyncSettingsScreen* page = openSyncPage();
    ASSERT_TRUE(page);

    // Counted after the page is open, because adding its user can queue a row as well.
    const size_t queued = queueSize();
    ASSERT_GE(queued, 1u);
    QTest::mouseClick(page->syncButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !page->isSyncing(); }, 20000));
    // Unsent rows must stay queued, or a failed upload would lose them.
    EXPECT_EQ(queueSize(), queued);
    EXPECT_EQ(page->pendingValue()->text(), SyncSettingsScreen::arabicDigits(QString::number(queued)));
    EXPECT_EQ(page->pendingCaption()->text(), QStringLiteral("صفوف لم تُرحَّل"));
    const QStringList messages = floatingTexts();
    // One message for the whole drain, however many rows failed.
    ASSERT_EQ(messages.size(), 1);
    // Only the beginning is compared; the rest is the reason for the failure.
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("فشلت المزامنة: "))) << messages[0].toStdString();
    EXPECT_TRUE(page->syncButton()->isEnabled());
}

// The cloud refuses this version: the upload stops, an alert card tells it in the active
// language and the page in its own.
TEST_F(SyncSettingsTest, ARefusalAsTooOldIsToldInAnAlertCardAndOnThePage)
{
    KORVAL_REQUIRE_CLOUD_STAND_IN();
    CloudStandIn cloud;
    // The 9.0.0 given here must come back in both messages below, so neither can be a fixed text.
    ASSERT_TRUE(cloud.start({QStringLiteral("--min-version"), QStringLiteral("9.0.0")})) << cloud.error().toStdString();
    openServiceFor(cloud.baseUrl().toString(), cloud.firstDeviceUuid());
    ASSERT_TRUE(waitUntil([&] { return sync().deviceSocketConnected(); }, 15000));
    sync().setDeviceSocketConnected(false);  // only the taps drain
    // openWindow() does not go through startApplication(), so the test itself ties the service's
    // refusal to the alert card.
    SyncSettingsScreen::announceClientTooOld(sync());
    SyncSettingsScreen* page = openSyncPage();
    ASSERT_TRUE(page);
    std::vector<MessageData> cards;
    // Collects the cards instead of showing them, for as long as the scope lives; cards is
    // declared first so that it outlives the presenter.
    AlertStack::PresenterScope presenter([&](const MessageData& m, bool) { cards.push_back(m); });
    // Differs from the page's Arabic on purpose, to tell the card's language from the page's.
    ActiveLanguage::set(UiLanguage::English);
    EXPECT_FALSE(page->clientTooOldLabel()->isVisibleTo(page));
    createCategory(QStringLiteral("مشروبات"));
    const size_t queued = queueSize();

    const QString arabic = QStringLiteral("هذا الإصدار أقدم من أن يقبله السحاب؛ حدّث إلى 9.0.0");
    // The second tap must fail like the first, but from what is already known. The cards are not
    // cleared in between, so a size of 1 after it means that no second card came.
    for (int tap = 1; tap <= 2; ++tap) {
        SCOPED_TRACE(tap);
        QTest::mouseClick(page->syncButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !page->isSyncing(); }, 20000));
        EXPECT_EQ(queueSize(), queued);
        ASSERT_EQ(cards.size(), 1u);  // told once
        EXPECT_EQ(cards[0].message, QStringLiteral("This version is too old for the cloud; update to 9.0.0"));
        EXPECT_TRUE(page->clientTooOldLabel()->isVisibleTo(page));
        EXPECT_EQ(page->clientTooOldLabel()->text(), arabic);
        // Looks for the text among the messages, as the first tap's may still be there after the
        // second.
        EXPECT_TRUE(floatingTexts().contains(QStringLiteral("فشلت المزامنة: ") + arabic))
            << floatingTexts().join(u'|').toStdString();
    }
    // Only the first tap reached the cloud, with one call.
    EXPECT_EQ(readFile(m_dir.filePath(QStringLiteral("logs/sync_errors.log"))).count(QStringLiteral("] Network error during ")),
              1);
}

// Tries the side entry, selectPage() and the route, since each is a way in of its own and has to
// refuse by itself.
TEST_F(SyncSettingsTest, NeedsTheSettingsRole)
{
    openServiceWithDevice();
    SettingsScreen* screen = openSettings({QStringLiteral("sell")});
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->entry(10)->isEnabled());
    QTest::mouseClick(screen->entry(10), Qt::LeftButton);
    EXPECT_FALSE(screen->selectPage(10));
    EXPECT_FALSE(qobject_cast<SyncSettingsScreen*>(screen->currentPage()));
    EXPECT_FALSE(navigator().push(QStringLiteral("/settings/sync")));

    // With the role, the route opens the page on its own.
    app().setUser(addUser(QStringLiteral("Huda"), QStringLiteral("huda"), QStringLiteral("Pass-1"),
                          {QStringLiteral("settingsManage")}));
    // Same window and navigator as for the refused push: the check must go by the user signed in
    // now, not by the one the window was opened for.
    ASSERT_TRUE(navigator().push(QStringLiteral("/settings/sync")));
    auto* route = topAs<SyncSettingsRoutePage>();
    ASSERT_TRUE(route);
    EXPECT_TRUE(route->body());
}

}  // namespace
}  // namespace korval::test
