// Pictures at 1366 × 768 in both languages, inside the finance centre: a period under
// review before closing, with its balances open, the question before closing it, and the
// earlier periods.
#include "period_shop.h"
#include "../screenshot_support.h"

#include "korval_pos/screens/statements/close_financial_period_page.h"
#include "korval_pos/screens/statements/previous_financial_periods_page.h"
#include "korval_pos/widgets/dialogs/confirm_dialog.h"
#include "korval_pos/widgets/shell/modal_host.h"

#include <QPushButton>
#include <QScrollArea>

namespace korval::test {
namespace {

// Builds three months of books, closes the two older ones, then walks the finance centre by mouse
// in English and again in Arabic, saving five pictures a pass. The books are written once, before
// the loop, and the closing question is cancelled, so the newest month is still open when the
// second pass needs it. A pass ends by popping the finance screen it pushed.
class PeriodScreenshotsTest : public PeriodShop {};

TEST_F(PeriodScreenshotsTest, ClosingAndEarlierPeriodsInBothLanguages)
{
    // month() counts back from today: run in May, these are April, March and February, so the
    // third pair is the oldest and is filled first.
    const auto [f1, l1] = month(1);
    const auto [f2, l2] = month(2);
    const auto [f3, l3] = month(3);
    const QString oldest = addPeriod(f3, l3);
    entry("12101", "421", 4250.75, midnight(f3.addDays(3)));
    entry("541", "12101", 1830.40, midnight(f3.addDays(9)));
    // The following months are added by hand below, so closing must not create one itself.
    ASSERT_TRUE(periods().closeFinancialPeriod(bookkeeper, oldest, {.notes = QStringLiteral("Stock counted"), .createNext = false}));
    const QString older = addPeriod(f2, l2);
    entry("12101", "421", 3100, midnight(f2.addDays(4)));
    // 3100 credited to 421 against 3600 debited to 511 leaves this month 500 short, unlike the one
    // before it.
    entry("511", "12101", 3600, midnight(f2.addDays(20)));
    ASSERT_TRUE(periods().closeFinancialPeriod(bookkeeper, older, {.createNext = false}));
    addPeriod(f1, l1);
    entry("12101", "421", 5120.50, midnight(f1.addDays(2)));
    entry("12102", "421", 2210, midnight(f1.addDays(6)));
    entry("541", "12101", 2405.25, midnight(f1.addDays(12)));
    // With this, the open month moves 12101 by 5120.50 − 2405.25 + 640 = 3355.25.
    entry("12101", "216", 640, midnight(f1.addDays(14)));

    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        app().setLocale(QString::fromLatin1(code));
        window().resize(kScreen);
        window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        FinanceScreen* screen = openFinance(FinanceScreen::PreviousPeriods);
        ASSERT_NE(screen, nullptr);
        auto* earlier = qobject_cast<PreviousFinancialPeriodsPage*>(screen->page(FinanceScreen::PreviousPeriods));
        QTRY_COMPARE_WITH_TIMEOUT(earlier->shown(), PreviousFinancialPeriodsPage::Shown::Periods, 3000);
        // The state is reached by now; the pause keeps the event loop running so that waiting
        // paints are handled before the picture.
        QTest::qWait(400);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("finance_previous_periods"), QString::fromLatin1(code)));

        QTest::mouseClick(screen->shell()->row(FinanceScreen::ClosePeriod), Qt::LeftButton);
        auto* closing = qobject_cast<CloseFinancialPeriodPage*>(screen->page(FinanceScreen::ClosePeriod));
        QTRY_COMPARE_WITH_TIMEOUT(closing->shown(), CloseFinancialPeriodPage::Shown::Periods, 3000);
        QTest::qWait(300);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("finance_close_period_choose"), QString::fromLatin1(code)));
        QTest::mouseClick(closing->periodCard(0), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(closing->shown(), CloseFinancialPeriodPage::Shown::Review, 3000);
        QTest::mouseClick(closing->balancesToggle(), Qt::LeftButton);
        QTest::qWait(300);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("finance_close_period"), QString::fromLatin1(code)));
        // The question before closing, on its own card over the page.
        QTest::mouseClick(closing->closeButton(), Qt::LeftButton);
        // Read straight after the click, so the dialog must be on the modal host by the time
        // mouseClick returns.
        auto* confirm = qobject_cast<ConfirmDialog*>(window().modals().topCard());
        ASSERT_NE(confirm, nullptr);
        QTest::qWait(400);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("close-period-confirm"), QString::fromLatin1(code)));
        QTest::mouseClick(confirm->cancelButton(), Qt::LeftButton);
        QTest::qWait(300);
        // Down to the balances, one drawn line each.
        auto* list = closing->findChild<QWidget*>(QStringLiteral("balancesList"));
        ASSERT_NE(list, nullptr);
        // Scroll areas may be nested. Just those whose content holds the list are moved, as
        // ensureWidgetVisible expects a descendant of the area's own widget.
        for (QScrollArea* area : closing->findChildren<QScrollArea*>())
            if (area->widget() && area->widget()->isAncestorOf(list)) area->ensureWidgetVisible(list, 0, 0);
        QTest::qWait(300);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("finance_close_period_balances"), QString::fromLatin1(code)));
        navigator().pop();
    }
}

}  // namespace
}  // namespace korval::test
