// The alert centre over a real database: expiry alerts by calendar day, only for stock
// on hand; dismissals that last while the alert does; cards flashed for new alerts.
#include "korval_pos/services/alert_flash.h"
#include "korval_pos/services/isolate_marks.h"
#include "korval_pos/services/service_fixture.h"

#include "korval_pos/l10n/alert_text.h"
#include "korval_pos/services/alert_center.h"
#include "korval_pos/services/alert_stack.h"
#include "korval_shared/l10n/active_language.h"
#include "korval_shared/utils/log.h"

namespace korval::test {
namespace {

// Fixture for the tests below. A test writes rows with SQL, then has the centre read them through
// `recompute` or `incrementalUpdate`; a new alert goes to the flash, which makes a card of it, and
// the presenter scope records that card in `shown`. Time stands still at `now` until a test moves
// it.
class AlertCenterTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        ActiveLanguage::set(UiLanguage::English);
        // The centre is handed a helper that belongs to the service, so it can only be built once
        // the base set-up has made the service.
        center = std::make_unique<AlertCenter>(*service().stockAlertHelper);
        flashAsCards(*center);
        // The lambda reads the member when the centre asks for the time, so a test moves the date
        // by assigning `now` and calling the centre again.
        center->setClock([this] { return now; });
    }
    void TearDown() override
    {
        // Reverse order of the set-up: the centre goes first, since the helper it was given
        // belongs to the service that the base tears down.
        center.reset();
        ActiveLanguage::set(UiLanguage::NoView);
        ServiceFixture::TearDown();
    }

    // The quantity reminder is switched on for these items, so `threshold` alone decides about low
    // stock. With the default of 0 no low-stock alert mixes into the expiry tests, not even for an
    // item whose quantity is 0.
    void insertItem(const QString& id, double qty, bool expiryReminder = true, int threshold = 0)
    {
        db().execute(QStringLiteral("INSERT INTO items (id, name, nameEn, unit, qty, lowStockThreshold, "
                                    "qtyReminderEnabled, expiryReminderEnabled) VALUES (?, ?, ?, 'p', ?, ?, 1, ?)"),
                     {ss(id), ss(QStringLiteral("حليب")), ss(QStringLiteral("Milk")), qty, threshold, expiryReminder ? 1 : 0});
    }
    // The line has no unit and names no purchase, which is enough for a plain expiry alert. The
    // test about returns needs both and writes its own rows.
    void insertLine(const QString& id, const QString& item, const DateTime& expiry)
    {
        db().execute(QStringLiteral("INSERT INTO purchases_items (id, item, name, qty, expiryDate) VALUES (?, ?, 'x', 3, ?)"),
                     {ss(id), ss(item), ss(expiry.toIso())});
    }
    // The result is dereferenced unchecked, so the arguments have to be a date and time that
    // exist.
    static DateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0) { return *DateTime::local(y, m, d, h, min, s); }
    // Keys read type:item:line, with "-" in place of the line for low stock. They come in the
    // centre's order, so comparing with a list checks the order too.
    QStringList activeKeys() const
    {
        QStringList out;
        for (const AlertEntry& e : center->activeAlerts()) out.append(e.key);
        return out;
    }

    // The last second of 10 March sets calendar days apart from elapsed time: midnight is one
    // second off and yet counts as a full day.
    DateTime now = at(2026, 3, 10, 23, 59, 59);
    std::unique_ptr<AlertCenter> center;
    // The flag beside the card is its error state, which the flash sets for critical alerts only.
    std::vector<std::pair<MessageData, bool>> shown;
    // Declared after `shown`, so it is destroyed before it, and no card can be pushed into a
    // vector that is already gone.
    AlertStack::PresenterScope sink{[this](const MessageData& m, bool isError) { shown.push_back({m, isError}); }};
};

// The cases sit on the edges of the ranges: a past day is critical, 0 to 7 days ahead a warning, 8
// to 30 days information, and 31 raises nothing. From 10 March, 21 days are left in the month, so
// 9 April is day 30 and 10 April day 31, whatever the hour.
TEST_F(AlertCenterTest, ExpiryIsCountedInCalendarDaysWithItsSeverityAndMessage)
{
    struct Case {
        const char* line;
        DateTime expiry;
        std::optional<AlertSeverity> severity;  // none: no alert
        const char* message;
    };
    // One second before midnight: tomorrow is already one day away, this morning 0.
    const std::vector<Case> cases = {
        {"yesterday", at(2026, 3, 9, 23, 0), AlertSeverity::critical, "حليب / Milk expired (1 day since 2026-03-09)"},
        {"thismorning", at(2026, 3, 10, 0, 0), AlertSeverity::warning, "حليب / Milk expires in 0 days (2026-03-10)"},
        {"tomorrow", at(2026, 3, 11, 0, 0), AlertSeverity::warning, "حليب / Milk expires in 1 day (2026-03-11)"},
        {"in7", at(2026, 3, 17), AlertSeverity::warning, "حليب / Milk expires in 7 days (2026-03-17)"},
        {"in8", at(2026, 3, 18), AlertSeverity::info, "حليب / Milk expires in 8 days (2026-03-18)"},
        {"in30", at(2026, 4, 9, 23, 59), AlertSeverity::info, "حليب / Milk expires in 30 days (2026-04-09)"},
        {"in31", at(2026, 4, 10), std::nullopt, ""},
    };
    insertItem(QStringLiteral("milk"), 4);
    // The case's name becomes the purchase line's id, so the alert can be found again below by the
    // end of its key.
    for (const Case& c : cases) insertLine(QString::fromLatin1(c.line), QStringLiteral("milk"), c.expiry);
    center->recompute();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto& entries = center->entries();
        // The colon is part of the suffix, so the whole line id has to match and not merely the
        // tail of a longer one.
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [&](const AlertEntry& e) { return e.key.endsWith(QLatin1Char(':') + QString::fromLatin1(c.line)); });
        if (!c.severity) {
            EXPECT_EQ(it, entries.end());
            continue;
        }
        ASSERT_NE(it, entries.end());
        EXPECT_EQ(it->severity, *c.severity);
        EXPECT_EQ(alertCard(*it).message, QString::fromUtf8(c.message));
        // The first part of the key is the alert's type. The expired line changes type as well as
        // severity, while the warning and information cases share "expiring".
        EXPECT_EQ(it->key.section(QLatin1Char(':'), 0, 0),
                  *c.severity == AlertSeverity::critical ? QStringLiteral("expired") : QStringLiteral("expiring"));
    }
    // Three cards at most; the expired one is red.
    ASSERT_EQ(shown.size(), 3u);
    // Six alerts are new in this one rebuild, so the cards that did appear also show the order:
    // the expired one takes the first place although only three of the six are flashed.
    EXPECT_EQ(shown[0].first.title, QStringLiteral("Expired"));
    EXPECT_TRUE(shown[0].second);
    EXPECT_FALSE(shown[1].second);

    // The bell's order and sections: gravest first.
    const auto groups = center->grouped();
    // Sections keep their place when empty: expired at 0, an empty one at 1, expiring at 2. The
    // five expiring lines are those at 0, 1, 7, 8 and 30 days, which with the expired one make the
    // count of 6.
    EXPECT_EQ(groups[0].first, AlertType::expired);
    EXPECT_EQ(groups[0].second.size(), 1u);
    EXPECT_TRUE(groups[1].second.empty());
    EXPECT_EQ(groups[2].second.size(), 5u);
    EXPECT_EQ(center->count(), 6);
}

TEST_F(AlertCenterTest, OnlyStockOnHandCanExpireAndAnExpiringLotComesBackAsExpired)
{
    // Three items whose lines expire on the same day, two days ahead. The first has no stock, the
    // second has its expiry reminder off, and only the third meets both conditions.
    insertItem(QStringLiteral("empty"), 0);
    insertItem(QStringLiteral("off"), 5, false);
    insertItem(QStringLiteral("milk"), 2);
    insertLine(QStringLiteral("l1"), QStringLiteral("empty"), at(2026, 3, 12));
    insertLine(QStringLiteral("l2"), QStringLiteral("off"), at(2026, 3, 12));
    insertLine(QStringLiteral("l3"), QStringLiteral("milk"), at(2026, 3, 12));
    center->recompute();
    EXPECT_EQ(activeKeys(), QStringList{QStringLiteral("expiring:milk:l3")});

    // Sold out: the per-item update drops it without a card.
    db().execute(QStringLiteral("UPDATE items SET qty = 0 WHERE id = 'milk'"));
    // The rebuild above already flashed the milk's first card; clearing it lets the next check see
    // only what the item update does.
    shown.clear();
    center->incrementalUpdate(QStringLiteral("milk"));
    EXPECT_TRUE(activeKeys().isEmpty());
    EXPECT_TRUE(shown.empty());

    // Restocked, and the date passes: a new key, flashed once.
    db().execute(QStringLiteral("UPDATE items SET qty = 9 WHERE id = 'milk'"));
    // The line expired on the 12th, so on the 13th it is one day past. The type in the key changes
    // from "expiring" to "expired", which makes it a new alert with a card of its own.
    now = at(2026, 3, 13, 8, 0);
    center->incrementalUpdate(QStringLiteral("milk"));
    EXPECT_EQ(activeKeys(), QStringList{QStringLiteral("expired:milk:l3")});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].second);
}

// Goods that went back to their supplier expire nowhere: a purchase line's alert goes
// once the purchase's returns of its unit take up all it bought, though the item still
// holds stock of other purchases.
TEST_F(AlertCenterTest, ALotSentBackToItsSupplierHasNothingLeftToExpire)
{
    struct Return {
        const char* of;  // the purchase returned
        const char* unit;
        double qty;
    };
    struct Case {
        const char* what;
        std::vector<Return> returns;
        bool alert;
    };
    // Five were bought in unit "p". A return of 2 leaves 3 that can still expire, while 2 and 3
    // together make 5 and end the alert. The last two cases return 5 as well, but of another unit
    // or another purchase, so the line keeps its alert.
    const std::vector<Case> cases = {
        {"nothing returned", {}, true},
        {"part of it", {{"p1", "p", 2}}, true},
        {"all of it at once", {{"p1", "p", 5}}, false},
        {"all of it in two returns", {{"p1", "p", 2}, {"p1", "p", 3}}, false},
        {"another unit of it", {{"p1", "box", 5}}, true},
        {"another purchase", {{"p2", "p", 5}}, true},
    };
    // Runs on across the cases, so a return's id is not used twice in the test.
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db().executeScript(QStringLiteral("DELETE FROM purchases; DELETE FROM purchases_items; DELETE FROM items;"));
        insertItem(QStringLiteral("milk"), 40);  // stock of earlier purchases too
        // The second purchase's line has no expiry date, so it can raise no alert itself; it is
        // there to be the purchase returned in the last case.
        db().executeScript(QStringLiteral(
            "INSERT INTO purchases (id, type, invoiceNo) VALUES ('p1', 'Cash', '1'), ('p2', 'Cash', '2');"
            "INSERT INTO purchases_items (id, item, unit, name, qty, invoiceId, expiryDate) VALUES "
            "  ('l1', 'milk', 'p', 'x', 5, 'p1', '2026-03-12T00:00:00.000'),"
            "  ('l2', 'milk', 'p', 'x', 5, 'p2', NULL);"));
        for (const Return& r : c.returns) {
            const QString id = QStringLiteral("r%1").arg(++made);
            // A return is a purchase row of type "Return" whose `invoiceId` names the purchase it
            // sends back. Its own line points at the return, so reaching the returned quantity
            // from the original line takes two steps.
            db().execute(QStringLiteral("INSERT INTO purchases (id, type, invoiceId) VALUES (?, 'Return', ?)"),
                         {ss(id), ss(QString::fromLatin1(r.of))});
            db().execute(QStringLiteral("INSERT INTO purchases_items (id, item, unit, name, qty, invoiceId) "
                                        "VALUES (?, 'milk', ?, 'x', ?, ?)"),
                         {ss(id + QStringLiteral("-line")), ss(QString::fromLatin1(r.unit)), r.qty, ss(id)});
        }
        const QStringList expected = c.alert ? QStringList{QStringLiteral("expiring:milk:l1")} : QStringList{};
        center->recompute();
        EXPECT_EQ(activeKeys(), expected);
        // The update of one item has to reach the same answer as the full rebuild above; a
        // difference would make alerts depend on which of the two ran last.
        center->incrementalUpdate(QStringLiteral("milk"));
        EXPECT_EQ(activeKeys(), expected);
    }
}

TEST_F(AlertCenterTest, ADismissedAlertStaysHiddenWhileItLastsAndShowsAgainWhenItReturns)
{
    insertItem(QStringLiteral("milk"), 2, true, 5);  // low stock too
    insertLine(QStringLiteral("l1"), QStringLiteral("milk"), at(2026, 3, 20));
    center->recompute();
    int notified = 0;
    // Added after the first rebuild, so the count below holds the notices of the dismissals alone.
    const int listener = center->addListener([&] { ++notified; });
    const QString low = QStringLiteral("lowStock:milk:-");
    EXPECT_EQ(activeKeys(), (QStringList{low, QStringLiteral("expiring:milk:l1")}));

    center->dismiss(low);
    center->dismiss(low);                            // twice: one notice
    center->dismiss(QStringLiteral("lowStock:x:-"));  // unknown: none
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(center->count(), 1);

    // Rebuilds and item updates keep it hidden while the stock stays low.
    center->recompute();
    // Both ways of refreshing are tried, since either one could bring a dismissed alert back.
    center->incrementalUpdate(QStringLiteral("milk"));
    EXPECT_EQ(activeKeys(), QStringList{QStringLiteral("expiring:milk:l1")});

    // Restocked, then low again: a new occurrence that shows.
    db().execute(QStringLiteral("UPDATE items SET qty = 50 WHERE id = 'milk'"));
    // Lets the centre see the stock at 50, above the threshold of 5, which ends the alert and its
    // dismissal with it. The later drop to 1 then gives the same key, but shows.
    center->incrementalUpdate(QStringLiteral("milk"));
    db().execute(QStringLiteral("UPDATE items SET qty = 1 WHERE id = 'milk'"));
    center->recompute();
    EXPECT_TRUE(activeKeys().contains(low));

    center->removeListener(listener);
    // The rebuilds since the dismissals may have sent notices too, so the count is taken afresh
    // instead of being compared with 1.
    const int before = notified;
    center->recompute();
    EXPECT_EQ(notified, before);
}

TEST_F(AlertCenterTest, StopAndStartAndTheTextsOfEachLanguage)
{
    center->stop();  // never started: nothing to undo
    EXPECT_FALSE(center->isStarted());
    center->start();
    // Starting twice does not nest: the single `stop` below is enough to end it.
    center->start();
    EXPECT_TRUE(center->isStarted());
    center->stop();
    EXPECT_FALSE(center->isStarted());

    insertItem(QStringLiteral("milk"), 2);
    insertLine(QStringLiteral("l1"), QStringLiteral("milk"), at(2026, 3, 8));
    insertLine(QStringLiteral("l2"), QStringLiteral("milk"), at(2026, 3, 13));
    ActiveLanguage::set(UiLanguage::Arabic);
    center->recompute();
    // Seen from 10 March, the first line expired 2 days ago and the second has 3 days left. The
    // expired one comes first.
    const auto active = center->activeAlerts();
    ASSERT_EQ(active.size(), 2u);
    EXPECT_EQ(withoutIsolates(alertCard(active[0]).message), QStringLiteral("انتهت صلاحية حليب / Milk (2 أيام منذ 2026-03-08)"));
    EXPECT_EQ(withoutIsolates(alertCard(active[1]).message), QStringLiteral("صلاحية حليب / Milk تنتهي خلال 3 أيام (2026-03-13)"));
    EXPECT_EQ(alertCard(active[1]).title, QStringLiteral("تنبيه صلاحية"));
    ActiveLanguage::set(UiLanguage::NoView);
    // The card takes its words from the language active when `alertCard` is called. With no
    // language set it is worded in English, and an entry holding just a type is enough for its
    // title.
    EXPECT_EQ(alertCard(AlertEntry{.type = AlertType::lowStock}).title, QStringLiteral("Low stock"));
}

// The centre words nothing itself: it hands each new alert to the flash as a value, and
// without one it only lists them.
TEST_F(AlertCenterTest, NewAlertsReachTheFlashAsValuesAndWithoutOneAreOnlyListed)
{
    insertItem(QStringLiteral("milk"), 2, true, 5);
    insertLine(QStringLiteral("l1"), QStringLiteral("milk"), at(2026, 3, 9));
    std::vector<AlertEntry> raised;
    // Replaces the flash installed by the set-up, which is why `shown` stays empty although two
    // alerts are new.
    center->setFlash([&](const AlertEntry& e) { raised.push_back(e); });
    center->recompute();
    ASSERT_EQ(raised.size(), 2u);
    const auto expired =
        std::find_if(raised.begin(), raised.end(), [](const AlertEntry& e) { return e.type == AlertType::expired; });
    ASSERT_NE(expired, raised.end());
    EXPECT_EQ(expired->key, QStringLiteral("expired:milk:l1"));
    EXPECT_EQ(expired->severity, AlertSeverity::critical);
    EXPECT_EQ(expired->itemId, QStringLiteral("milk"));
    EXPECT_TRUE(shown.empty());

    // An empty function takes the flash away. The stock then rises to 50 and falls to 1, so a
    // low-stock alert is new once more and has nowhere to be sent.
    center->setFlash({});
    db().execute(QStringLiteral("UPDATE items SET qty = 50 WHERE id = 'milk'"));
    center->incrementalUpdate(QStringLiteral("milk"));
    db().execute(QStringLiteral("UPDATE items SET qty = 1 WHERE id = 'milk'"));
    // Capturing starts just before the update that raises the alert, so an empty log shows that a
    // centre without a flash does not complain of it.
    LogCapture log;
    center->incrementalUpdate(QStringLiteral("milk"));
    // The returned low-stock alert and the expired line are both listed, while `raised` keeps its
    // two earlier entries: the removed flash was not called again.
    EXPECT_EQ(center->activeAlerts().size(), 2u);
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(raised.size(), 2u);
    EXPECT_TRUE(shown.empty());
}

}  // namespace
}  // namespace korval::test
