// The chart tree with some accounts open, and its account dialog, at 1366 × 768 in both
// languages, for docs/screenshots. The tree stands where the finance centre puts it,
// under the window's title bar.
#include "../screenshot_support.h"
#include "../shell_fixture.h"

#include "korval_pos/screens/finance/chart_tree_model.h"
#include "korval_pos/screens/finance/chart_tree_page.h"
#include "korval_pos/screens/finance/chart_tree_view.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/stores.h"
#include "korval_pos/widgets/accounts/add_account_dialog.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "test_fixtures/shop_owner.h"
#include "test_fixtures/standard_chart.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace korval::test {
namespace {

// One test goes through the whole flow twice, once for "en" and once for "ar". The service, the
// chart and the customers are seeded once and shared, while the window, the page and the dialog
// are built anew for each language. The tree is grabbed first as a child of the window, then moved
// in beneath the open dialog for the second grab.
class ChartTreeScreenshotsTest : public ShellFixture {};

TEST_F(ChartTreeScreenshotsTest, TheTreeAndItsDialogInBothLanguages)
{
    openServiceWithDevice();
    // The chart has to stand before the customers are created, since each of them names "125" as
    // its parent.
    seedStandardChart(service());
    const User keeper = addUser(QStringLiteral("Sara Adam"), QStringLiteral("sara"), QStringLiteral("pw"),
                                {QStringLiteral("bonds"), QStringLiteral("suppliers")});
    // A few customers with balances, one owing nothing.
    const std::pair<const char*, double> customers[] = {{"Nile Traders", 1250.5}, {"Omar Stores", -80}, {"Huda Ali", 0}};
    int n = 1;
    for (const auto& [name, balance] : customers) {
        // The counter gives each customer its own id and number: cust-1 is 12501, cust-2 is 12502,
        // cust-3 is 12503.
        Account a = sampleAccount(QStringLiteral("cust-%1").arg(n), QStringLiteral("1250%1").arg(n), QStringLiteral("debtor"),
                                  QStringLiteral("125"), balance);
        a.name = QString::fromLatin1(name);
        a.subType = QStringLiteral("customer");
        ASSERT_TRUE(service().accountHelper->createAccount(shopOwner(), a));
        ++n;
    }
    for (const char* code : {"en", "ar"}) {
        // The locale is stored before the window opens, so the window is built in that language.
        settings().setString(QStringLiteral("locale"), QString::fromLatin1(code));
        openWindow(QStringLiteral("/device-mode"));
        window().resize(kScreen);
        app().setUser(keeper);
        auto* page = new AccountsTreePage(window().context(), storesOf(service()), &window());
        page->setGeometry(0, 40, kScreen.width(), kScreen.height() - 40);
        page->setLayoutDirection(QString::fromLatin1(code) == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        page->show();
        page->raise();
        // Parents come before children: "1" is opened before "12", and "12" before "121" and
        // "125", because rowOf is asked again for each number after the rows have changed.
        for (const char* number : {"1", "12", "121", "125"}) page->model()->toggle(page->model()->rowOf(QString::fromLatin1(number)));
        QTest::qWait(300);
        const QString code16 = QString::fromLatin1(code);
        EXPECT_TRUE(window().grab().save(QStringLiteral("%1/chart-tree-%2.png").arg(screenshotDir(), code16)));
        page->showAddSubAccountDialog(*service().ledger().accountByNo(QStringLiteral("125")));
        auto* dialog = qobject_cast<AddAccountDialog*>(window().modals().topCard());
        ASSERT_TRUE(dialog);
        // The tree moves under the dialog's barrier, as a page of the window would stand.
        QWidget* barrier = dialog->parentWidget();
        QWidget* root = barrier->parentWidget();
        // Once the page is a child of root its geometry counts from root's corner, so the window's
        // point (0, 40) is translated into root's coordinates first.
        const QPoint topLeft = root->mapFrom(&window(), QPoint(0, 40));
        page->setParent(root);
        page->setGeometry(QRect(topLeft, QSize(kScreen.width(), kScreen.height() - 40)));
        // setParent hides a widget, so the page has to be shown again.
        page->show();
        // A newly added child lies above its siblings, so without this the tree would cover the
        // barrier and the dialog.
        barrier->raise();
        dialog->nameField()->setText(QStringLiteral("Blue Nile Bakery"));
        dialog->openingField()->setText(QStringLiteral("500"));
        QTest::qWait(700);
        EXPECT_TRUE(window().grab().save(QStringLiteral("%1/chart-account-dialog-%2.png").arg(screenshotDir(), code16)));
        dialog->done();
        QTest::qWait(300);
        // The page now belongs to the window's widget tree and goes with it, so the next language
        // starts with no page left over.
        m_window.reset();
    }
}

}  // namespace
}  // namespace korval::test
