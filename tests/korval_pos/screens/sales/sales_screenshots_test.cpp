// Pictures of the sales list and the shifts list in both languages at 1366 × 768, for a
// person to look at (see screenshot_support.h for where they go).
#include "../screenshot_support.h"
#include "sales_shop.h"

#include "korval_pos/screens/sales/sales_screen.h"
#include "korval_pos/screens/sales/sessions_screen.h"
#include "korval_pos/services/shift_closing.h"
#include "korval_pos/services/raw_writes.h"

namespace korval::test {
namespace {

// Fills one shop with shifts and documents, then saves four pictures from it, one for each pair of
// language and route. The data is posted once and shared, while the window is built anew for each
// picture so that the language set just before applies to the whole of it. The totals checked on
// the way make sure that a picture shows the full list.
class SalesScreenshotsTest : public SalesShop {};

TEST_F(SalesScreenshotsTest, SalesAndShiftsInBothLanguages)
{
    // Recent enough to be returned.
    const QDate today = QDate::currentDate();
    // Dates are counted back from today, so the sales stay recent whenever the test runs.
    const auto at = [&](int daysAgo, int hour, int minute = 0) {
        const QDate d = today.addDays(-daysAgo);
        return *DateTime::local(d.year(), d.month(), d.day(), hour, minute);
    };
    // The administrator the system named, named in each screen's language.
    const User admin = addUser(QStringLiteral("مدير النظام"), QStringLiteral("admin"), QStringLiteral("pw"), {QStringLiteral("sell")});
    // The clerk's first shift starts four days ago; the loop below closes it and opens the next
    // three times, leaving three closed shifts and one open.
    Session shift = *SessionRawWrites{*service().sessionHelper}.createSession(
        Session{.user = *clerk.id, .userName = clerk.name, .started = at(4, 8)});
    for (int day = 3; day >= 1; --day) shift = closeAndOpen(shift, at(day, 16), clerk);
    // Started 2 hours 5 minutes ago, 7,500,000 ms, in the administrator's name. With the clerk's
    // four this makes the five shifts expected below.
    SessionRawWrites{*service().sessionHelper}.createSession(
        Session{.user = *admin.id, .userName = admin.name, .started = DateTime::now().addMs(-(2 * 3600 + 5 * 60) * 1000)});

    const Sell first = sell(2, "Cash", QStringLiteral("مطعم النيل"), at(1, 10, 5));
    sell(4, "E-Payment", QStringLiteral("Hala Trading"), at(1, 11, 40));
    sell(1, "Dual", std::nullopt, at(1, 12, 15), admin);
    const Sell big = sell(12, "Cash", std::nullopt, at(1, 13));
    // One of the two teas comes back. With the credit note of 12 × 1.15 = 13.80 and the debit note
    // of 4 × 0.575 = 2.30, the four sales become seven documents.
    ASSERT_TRUE(service().salesHelper->processReturn(clerk, *first.id, {tea(1)}, QStringLiteral("Damaged"),
                                                     ReturnKind::Lines));
    ASSERT_TRUE(service().salesHelper->createCreditNote(clerk, *big.id, {tea(12, 1, 0.15)},
                                                        QStringLiteral("Price match")));
    ASSERT_TRUE(service().salesHelper->createDebitNote(clerk, *big.id, {tea(4, 0.5, 0.075)},
                                                       QStringLiteral("Delivery")));

    for (const char* code : {"en", "ar"}) {
        // Set before the window is built, since the screens take their language from this setting.
        settings().setString(QStringLiteral("locale"), QString::fromLatin1(code));
        for (const char* route : {"/sales", "/reports"}) {
            openWindow(QStringLiteral("/device-mode"));
            window().resize(kScreen);
            app().setUser(clerk);
            ASSERT_TRUE(navigator().push(QString::fromLatin1(route)));
            QTest::qWait(900);  // loaded, and the entrance has played
            if (auto* sales = topAs<SalesScreen>()) {
                EXPECT_EQ(sales->total(), 7);
            }
            // Searched for beneath the top screen, unlike the sales list, which is itself the top
            // one. On the other route the search finds nothing and the check is skipped.
            if (auto* shifts = navigator().top()->findChild<SessionsScreen*>()) {
                EXPECT_EQ(shifts->total(), 5);
            }
            // Adding 1 to the route steps over its leading slash.
            const QString name = QString::fromLatin1(route + 1) == QLatin1String("sales") ? QStringLiteral("sales-list")
                                                                                        : QStringLiteral("shifts-list");
            EXPECT_TRUE(saveScreenshot(window(), name, QString::fromLatin1(code)));
            // The window goes before the next one is opened, so no screen or language carries over
            // into the following picture.
            m_window.reset();
        }
    }
}

}  // namespace
}  // namespace korval::test
