// The finance centre and the fixed-assets pages: who opens them, pages that keep their
// state while the centre is open, a fresh closing page for each period chosen, and the
// placeholders in both languages.
#include "../shell_fixture.h"

#include "korval_pos/screens/finance/finance_centre_screen.h"
#include "korval_pos/screens/finance/fixed_assets_screen.h"
#include "korval_pos/screens/route_table.h"
#include "korval_pos/widgets/list/sidebar_shell.h"

#include <QLabel>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>

namespace korval::test {
namespace {

// The route tests go through the navigator with users of different roles, while the page tests
// build a FinanceScreen directly and hand it their own page factories. Those factories record each
// call, so a test can tell when a page was made, how often and for which period. Pages can be made
// in two ways, in turn after the first frame or at once when their row is clicked, and the tests
// follow both. Every test opens a window first, because the screens need its context.
class FinanceCentreTest : public ShellFixture {
protected:
    // The counter gives each user a login name of its own, hana1, hana2 and so on, so one test can
    // sign in several times against the same database.
    void signInWith(const QStringList& roles)
    {
        app().setUser(addUser(QStringLiteral("Hana"), QStringLiteral("hana%1").arg(++m_users), QStringLiteral("pw"), roles));
    }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

private:
    int m_users = 0;
};

TEST_F(FinanceCentreTest, FinanceAndFixedAssetsOpenWithSuppliersOrBondsAndTheTilesFollowSuppliers)
{
    openWindow(QStringLiteral("/device-mode"));
    struct Case {
        QStringList roles;
        bool opens;
    };
    // Either role opens both routes by itself. The last case holds three other roles and must
    // still be turned away.
    const Case cases[] = {{{"suppliers"}, true}, {{"bonds"}, true}, {{"customers", "sell", "catch_receipt"}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roles.join(u',').toStdString());
        signInWith(c.roles);
        for (const char* route : {"/finance", "/fixed-assets"}) {
            // push itself reports whether the route was opened, so a refusal can be checked
            // without waiting for a screen.
            EXPECT_EQ(navigator().push(QString::fromLatin1(route)), c.opens) << route;
            if (c.opens) {
                EXPECT_TRUE(waitForTop(QString::fromLatin1(route)));
                // Back to where it started, so the next route and the next user begin from the
                // same screen.
                navigator().pop();
            }
        }
    }
    // The home tiles stay with "suppliers".
    EXPECT_EQ(routeRoles(QStringLiteral("/finance")), QStringList{"suppliers"});
    EXPECT_EQ(routeRoles(QStringLiteral("/fixed-assets")), QStringList{"suppliers"});
}

TEST_F(FinanceCentreTest, PagesLiveWhileTheCentreIsOpenAndEachPeriodGetsAFreshClosingPage)
{
    openWindow(QStringLiteral("/device-mode"));
    signInWith({QStringLiteral("suppliers")});
    int employeesMade = 0;
    // Filled when the previous-periods page is made: the screen hands its factory the callback
    // that asks for a period to be closed, and the test keeps it to call later.
    std::function<void(const FinancialPeriod&)> askToClose;
    // One entry for each closing page made, in order, with no value when the page was made without
    // a period.
    std::vector<std::optional<QString>> closingStarts;
    FinancePages pages;
    pages.employees = [&] {
        ++employeesMade;
        // A line edit stands in for the page because its text is a state that would be lost if the
        // page were made a second time.
        return new QLineEdit();
    };
    pages.previousPeriods = [&](std::function<void(const FinancialPeriod&)> closePeriod) {
        askToClose = std::move(closePeriod);
        return new QWidget();
    };
    pages.closePeriod = [&](const std::optional<FinancialPeriod>& period) {
        closingStarts.push_back(period ? period->id : std::nullopt);
        return new QWidget();
    };
    FinanceScreen screen(window().context(), std::move(pages));
    screen.resize(1366, 700);
    screen.show();
    // The other pages follow the first frame, each made once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return employeesMade == 1 && closingStarts.size() == 1; }, 3000));
    // Leaves time for a second, unwanted making to show up before the count is checked.
    QTest::qWait(50);
    EXPECT_EQ(employeesMade, 1);
    EXPECT_EQ(screen.selected(), FinanceScreen::AccountsTree);
    // The key names what the page was made for: the period for the closing page, or "none", and
    // the item's index for the others.
    EXPECT_EQ(FinanceScreen::pageKey(screen.page(FinanceScreen::ClosePeriod)), QStringLiteral("close:none"));
    EXPECT_EQ(FinanceScreen::pageKey(screen.page(FinanceScreen::Production)), QStringLiteral("page:4"));
    // A page not built yet says so.
    EXPECT_EQ(screen.page(FinanceScreen::AccountsTree)->findChild<QLabel*>()->text(),
              QStringLiteral("This screen is not available yet"));

    // Typed into the employees page, away and back: still there, nothing made again.
    click(screen.shell()->row(FinanceScreen::Employees));
    auto* employees = qobject_cast<QLineEdit*>(screen.page(FinanceScreen::Employees));
    ASSERT_NE(employees, nullptr);
    employees->setText(QStringLiteral("Ali"));
    click(screen.shell()->row(FinanceScreen::AccountsTree));
    EXPECT_EQ(screen.shell()->pages()->currentIndex(), FinanceScreen::AccountsTree);
    click(screen.shell()->row(FinanceScreen::Employees));
    // The same pointer proves the page was kept, and the text below proves its state was kept with
    // it.
    EXPECT_EQ(screen.page(FinanceScreen::Employees), employees);
    EXPECT_EQ(employees->text(), QStringLiteral("Ali"));
    EXPECT_EQ(employeesMade, 1);

    // Calling an empty std::function throws, so the callback is checked to have arrived first.
    ASSERT_TRUE(askToClose);
    // Asking for a period does two things at once: it selects the closing item and makes a new
    // page for that period.
    askToClose(FinancialPeriod{.id = QStringLiteral("p1")});
    EXPECT_EQ(screen.selected(), FinanceScreen::ClosePeriod);
    EXPECT_EQ(screen.shell()->headerText(), QStringLiteral("Close Financial Period"));
    QWidget* first = screen.page(FinanceScreen::ClosePeriod);
    EXPECT_EQ(screen.shell()->pages()->currentWidget(), first);
    EXPECT_EQ(FinanceScreen::pageKey(first), QStringLiteral("close:p1"));
    // Away, then straight to the item: the same period's page.
    click(screen.shell()->row(FinanceScreen::PreviousPeriods));
    click(screen.shell()->row(FinanceScreen::ClosePeriod));
    // Coming back through the sidebar carries no new period, so the page for p1 stays.
    EXPECT_EQ(screen.page(FinanceScreen::ClosePeriod), first);
    askToClose(FinancialPeriod{.id = QStringLiteral("p2")});
    EXPECT_EQ(FinanceScreen::pageKey(screen.page(FinanceScreen::ClosePeriod)), QStringLiteral("close:p2"));
    // A new closing page takes the place of the old one. If it were added beside it, the stack
    // would grow with each period.
    EXPECT_EQ(screen.shell()->pages()->count(), FinanceScreen::ItemCount);
    // Three makings in all: none at the start, then p1, then p2. The return to p1's page in
    // between added no entry.
    EXPECT_EQ(closingStarts, (std::vector<std::optional<QString>>{std::nullopt, QStringLiteral("p1"), QStringLiteral("p2")}));
}

// Opening draws the chart's frame at once: the other pages, slow to make here, follow it
// one a turn, and the screen answers between them. A page asked for before its turn is
// made then.
TEST_F(FinanceCentreTest, TheFirstFrameComesAtOnceAndTheOtherPagesFollowIt)
{
    openWindow(QStringLiteral("/device-mode"));
    signInWith({QStringLiteral("suppliers")});
    constexpr int kSlowMs = 150;
    std::vector<int> made;
    // How many beats of the UI thread's timer came before each page was made: the order
    // of frame, beats and pages holds on a loaded machine, where times do not.
    std::vector<qint64> beats;
    std::vector<std::size_t> beatsAtMade;
    // Returns a factory for one item. The sleep holds up the UI thread, so the heartbeat cannot
    // fire while a page is being made. The item is captured by value because the factory is called
    // after slow has returned.
    const auto slow = [&](int item) {
        return [&made, &beats, &beatsAtMade, item] {
            QThread::msleep(kSlowMs);
            made.push_back(item);
            // Noted after the sleep, but no beat can be counted during it, so this is the number
            // of beats before the making began.
            beatsAtMade.push_back(beats.size());
            return new QLabel(QStringLiteral("page %1").arg(item));
        };
    };
    FinancePages pages;
    pages.accountsTree = [] { return new QLabel(QStringLiteral("chart")); };
    pages.employees = slow(FinanceScreen::Employees);
    // This factory and the next take arguments that slow's do not, so they build the maker and
    // call it on the spot.
    pages.previousPeriods = [&](std::function<void(const FinancialPeriod&)>) { return slow(FinanceScreen::PreviousPeriods)(); };
    pages.closePeriod = [&](const std::optional<FinancialPeriod>&) { return slow(FinanceScreen::ClosePeriod)(); };
    pages.production = slow(FinanceScreen::Production);
    pages.productionLines = slow(FinanceScreen::ProductionLines);

    QElapsedTimer clock;
    clock.start();
    FinanceScreen screen(window().context(), std::move(pages));
    std::optional<std::size_t> madeAtFirstFrame;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { beats.push_back(clock.elapsed()); });
    struct FirstPaint : QObject {
        std::function<void()> seen;
        bool eventFilter(QObject*, QEvent* e) override
        {
            // exchange empties seen before the callback runs, so later paints are not recorded.
            // Returning false lets the paint event go on to the widget.
            if (e->type() == QEvent::Paint && seen) std::exchange(seen, nullptr)();
            return false;
        }
    } firstPaint;
    firstPaint.seen = [&] { madeAtFirstFrame = made.size(); };
    // The filter has to be in place before show, or the first paint could pass unnoticed.
    screen.page(FinanceScreen::AccountsTree)->installEventFilter(&firstPaint);
    // Started before the screen is shown, so that beats can be counted from the first page on.
    heartbeat.start(5);
    screen.resize(1366, 700);
    screen.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return made.size() == 5; }, 5000));
    heartbeat.stop();
    // The chart is drawn before any slow page is made,
    ASSERT_TRUE(madeAtFirstFrame.has_value());
    // No slow page had been made when the chart was first painted.
    EXPECT_EQ(*madeAtFirstFrame, 0u);
    // The five pages after the chart come in the order of the sidebar's items, each once.
    EXPECT_EQ(made, (std::vector<int>{1, 2, 3, 4, 5}));
    // and the UI thread's timer runs between any two of them.
    for (std::size_t i = 1; i < beatsAtMade.size(); ++i) EXPECT_GT(beatsAtMade[i], beatsAtMade[i - 1]) << i;
    EXPECT_EQ(screen.shell()->pages()->count(), FinanceScreen::ItemCount);
    EXPECT_EQ(qobject_cast<QLabel*>(screen.page(FinanceScreen::Production))->text(), QStringLiteral("page 4"));

    // Asked for before its turn: made on the spot, and only once.
    made.clear();
    FinancePages again;
    again.production = slow(FinanceScreen::Production);
    FinanceScreen other(window().context(), std::move(again));
    // This screen is not shown before the click, so the request for the row is what makes the
    // page.
    click(other.shell()->row(FinanceScreen::Production));
    // A single entry: production was made once, although the click and the selection both concern
    // it.
    EXPECT_EQ(made, std::vector<int>{FinanceScreen::Production});
    EXPECT_EQ(other.shell()->pages()->currentWidget(), other.page(FinanceScreen::Production));
    EXPECT_EQ(FinanceScreen::pageKey(other.page(FinanceScreen::Production)), QStringLiteral("page:4"));

    // Under another screen nothing is made; shown again, the rest follows.
    made.clear();
    FinancePages third;
    third.employees = slow(FinanceScreen::Employees);
    third.production = slow(FinanceScreen::Production);
    // Only employees and production have slow factories here, so made follows these two and no
    // others.
    FinanceScreen hidden(window().context(), std::move(third));
    hidden.resize(1366, 700);
    hidden.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return made.size() == 1; }, 3000));
    // Hidden as soon as employees is made, with production still to come.
    hidden.hide();
    // Three times what one page takes, long enough for production to be made if the work went on
    // while hidden.
    QTest::qWait(3 * kSlowMs);
    EXPECT_EQ(made, std::vector<int>{FinanceScreen::Employees});
    // The pages left over are still counted as waiting, not dropped.
    EXPECT_GT(hidden.shell()->pagesToMake(), 0);
    hidden.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hidden.shell()->pagesToMake() == 0; }, 3000));
    // Showing the screen again takes up where it stopped: production is added and employees is not
    // made twice.
    EXPECT_EQ(made, (std::vector<int>{FinanceScreen::Employees, FinanceScreen::Production}));
}

TEST_F(FinanceCentreTest, EveryFixedAssetsItemShowsItsTitleComingSoonInEitherLanguage)
{
    struct Case {
        const char* locale;
        // Indexed by item, so the order must be that of the sidebar. The first title also serves
        // as the title of the whole screen.
        QStringList titles;
        const char* soon;
    };
    const Case cases[] = {
        {"en", {"Fixed Assets", "Depreciation preview", "Depreciation runs", "Disposals"}, "Coming soon"},
        {"ar", {"الأصول الثابتة", "معاينة الإهلاك", "سجل تشغيلات الإهلاك", "التصرفات"}, "قريباً"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        // The locale is set before the window opens, so each pass builds its texts in its own
        // language.
        settings().setString(QStringLiteral("locale"), QString::fromLatin1(c.locale));
        openWindow(QStringLiteral("/device-mode"));
        signInWith({QStringLiteral("bonds")});
        ASSERT_TRUE(navigator().push(QStringLiteral("/fixed-assets")));
        auto* screen = topAs<FixedAssetsScreen>();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->shell()->titleText(), c.titles[0]);
        for (int item = 0; item < FixedAssetsScreen::ItemCount; ++item) {
            click(screen->shell()->row(item));
            EXPECT_EQ(screen->shell()->pages()->currentIndex(), item);
            EXPECT_EQ(screen->shell()->headerText(), c.titles[item]);
            // A page holds exactly two texts, its own title and the notice, so any extra or
            // missing label fails the comparison.
            EXPECT_EQ(screen->pageTexts(item), (QStringList{c.titles[item], QString::fromUtf8(c.soon)}));
        }
        navigator().pop();
    }
}

}  // namespace
}  // namespace korval::test
