// The demo shop of the stand-in cloud as a newcomer meets it: paired through the first-run
// screens, signed in with the sign-in the stand-in says, and its financial year closed
// through the finance screen. The stand-in seeds the shop as of a day a year ago, so that
// its open year has ended and may be closed.
#include "../shell_fixture.h"

#include "../../services/sync/cloud_stand_in.h"
#include "korval_pos/screens/finance/finance_centre_screen.h"
#include "korval_pos/screens/start/device_mode_selector_screen.h"
#include "korval_pos/screens/start/login_screen.h"
#include "korval_pos/screens/statements/close_financial_period_page.h"
#include "korval_pos/services/helpers/accounting/financial_period_helper.h"
#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"
#include "korval_pos/services/sync/sync_service.h"
#include "korval_pos/widgets/dialogs/confirm_dialog.h"
#include "korval_pos/widgets/list/sidebar_shell.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/start/mode_tile.h"
#include "korval_shared/models/journal_entry.h"
#include "korval_shared/models/journal_entry_line.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcessEnvironment>
#include <QPushButton>

namespace korval {
namespace {

using test::CloudStandIn;
using test::waitUntil;

void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

class DemoShopTest : public test::ShellFixture {
protected:
    void SetUp() override
    {
        KORVAL_REQUIRE_CLOUD_STAND_IN();
        // No password given: the stand-in generates one and says it, as for `./dev run`.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("KORVAL_CLOUD_ADMIN_PASSWORD"));
        const QString yearAgo = QDate::currentDate().addYears(-1).toString(Qt::ISODate);
        ASSERT_TRUE(cloud.start({QStringLiteral("--seed-date"), yearAgo}, 0, env)) << cloud.error().toStdString();
        qputenv("KORVAL_CLOUD_URL", cloud.baseUrl().toString().toUtf8());
        ShellFixture::SetUp();
        service().syncService->retryDelayMs = [](int) { return 50; };
    }

    void TearDown() override
    {
        ShellFixture::TearDown();
        qputenv("KORVAL_CLOUD_URL", "off");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString accountId(const char* number)
    {
        const auto row = db().queryOne(QStringLiteral("SELECT id FROM accounts WHERE accountNo = ?"), {Json(number)});
        return row ? qs((*row)["id"].get<std::string>()) : QString();
    }

    CloudStandIn cloud;
};

TEST_F(DemoShopTest, ANewcomerPairsSignsInAndClosesTheDemoShopsYear)
{
    const int year = QDate::currentDate().year() - 1;
    const Json signIn = cloud.lastLine("sign-in");
    ASSERT_EQ(signIn.value("username", ""), "admin");
    const QString password = qs(signIn.value("password", ""));
    ASSERT_FALSE(password.isEmpty());

    // The first run: primary device, paired and restored, then the sign-in.
    startWindow();
    ASSERT_TRUE(waitForTop(QStringLiteral("/device-mode")));
    click(topAs<DeviceModeSelectorScreen>()->primaryTile());
    ASSERT_TRUE(waitForTop(QStringLiteral("/login"), 60000)) << navigator().topName().toStdString();
    auto* login = topAs<LoginScreen>();
    ASSERT_TRUE(login);
    EXPECT_EQ(login->userBox()->currentText(), QStringLiteral("S   System Administrator"));
    login->passwordField()->setFocus();
    QTest::keyClicks(login->passwordField(), password);
    QTest::keyClick(login->passwordField(), Qt::Key_Return);
    ASSERT_TRUE(waitForTop(QStringLiteral("/home"), 5000)) << navigator().topName().toStdString();
    ASSERT_TRUE(app().user());

    // The shop's years came from the cloud: last year's open, the one before closed.
    const std::vector<FinancialPeriod> periods = service().financialPeriodHelper->getAllFinancialPeriods();
    ASSERT_EQ(periods.size(), 2u);
    EXPECT_EQ(periods[0].periodName, QStringLiteral("السنة المالية %1").arg(year));
    EXPECT_TRUE(periods[0].isOpen());
    EXPECT_EQ(periods[0].startDate.date(), QDate(year, 1, 1));
    EXPECT_EQ(periods[0].endDate.date(), QDate(year, 12, 31));
    EXPECT_TRUE(periods[1].isClosed());
    EXPECT_EQ(periods[1].endDate.date(), QDate(year - 1, 12, 31));
    EXPECT_EQ(app().device()->lastClosing.date(), QDate(year - 1, 12, 31));

    // The owner paid in capital during that year.
    const DateTime paidIn = *DateTime::local(year, 3, 1, 10);
    JournalEntry capital{.createdAt = paidIn, .date = paidIn, .type = QStringLiteral("manual")};
    capital.lines = {JournalEntryLine{.accountId = accountId("12101"), .accountNo = QStringLiteral("12101"), .debit = 5000},
                     JournalEntryLine{.accountId = accountId("31"), .accountNo = QStringLiteral("31"), .credit = 5000}};
    ASSERT_TRUE(service().journalEntryHelper->createJournalEntry(*app().user(), capital));

    // Finance, "Close period": the open year, its review, the close confirmed.
    ASSERT_TRUE(navigator().push(QStringLiteral("/finance")));
    auto* finance = topAs<FinanceScreen>();
    ASSERT_TRUE(finance);
    click(finance->shell()->row(FinanceScreen::ClosePeriod));
    auto* page = qobject_cast<CloseFinancialPeriodPage*>(finance->page(FinanceScreen::ClosePeriod));
    ASSERT_TRUE(page);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->shown() == CloseFinancialPeriodPage::Shown::Periods; }, 3000));
    ASSERT_EQ(page->openPeriods().size(), 1u);
    click(page->periodCard(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->shown() == CloseFinancialPeriodPage::Shown::Review; }, 3000));
    EXPECT_TRUE(page->reasons().isEmpty()) << page->reasons().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(page->yearEndBox()->isChecked());
    ASSERT_TRUE(page->closeButton()->isEnabled());
    click(page->closeButton());
    auto* dialog = qobject_cast<ConfirmDialog*>(window().modals().topCard());
    ASSERT_TRUE(dialog);
    click(dialog->confirmButton());
    QTRY_VERIFY_WITH_TIMEOUT(!topAs<FinanceScreen>(), 3000);

    const auto closed = service().financialPeriodHelper->getFinancialPeriodById(*periods[0].id);
    ASSERT_TRUE(closed);
    EXPECT_TRUE(closed->isClosed());
    EXPECT_EQ(closed->closedBy, app().user()->id);
    EXPECT_DOUBLE_EQ(closed->totalAssets, 5000);
    EXPECT_DOUBLE_EQ(closed->totalEquity, 5000);
    // The next year opens from its closing balances.
    const std::vector<FinancialPeriod> open = service().financialPeriodHelper->findOpenPeriods();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].startDate.date(), QDate(year + 1, 1, 1));
    EXPECT_EQ(open[0].endDate.date(), QDate(year + 1, 12, 31));
    EXPECT_EQ(open[0].openingBalances, closed->closingBalances);
}

}  // namespace
}  // namespace korval
