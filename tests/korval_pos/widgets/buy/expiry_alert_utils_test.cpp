// The purchase-time expiry warning: the rule by calendar days, and the dialog's figures.
#include "korval_pos/widgets/buy/expiry_alert_utils.h"

#include "korval_shared/l10n/active_language.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace korval;

namespace {

// Runs the expiry rule over a table of cases, then builds the dialog and checks its texts and the
// result of its buttons. Both tests pass in a fixed today, 10 March 2026, so the outcome does not
// hang on the clock. day() supplies the expiry times in local time; it dereferences what
// DateTime::local returns, so it is only for dates and hours that exist.
DateTime day(int y, int m, int d, int h = 0) { return *DateTime::local(y, m, d, h); }

}  // namespace

TEST(ExpiryAlertUtilsTest, TheRuleComparesWhatIsAddedWithTheStockByCalendarDaysLeft)
{
    const QDate today(2026, 3, 10);
    struct Case {
        const char* what;
        // Counted in primary units, like the product of unitFactor and quantity that it is
        // compared with.
        double stock;
        double unitFactor;
        double quantity;
        DateTime expiry;
        bool reminder;
        bool fires;
    };
    // Six on a stock of 10 is over half but not over the whole, so it fires on 9 April (21 days
    // left in March + 9 = 30) and not on 10 April (31). One unit of factor 12 adds 12, more than
    // the 10 in stock, and fires on 1 May, 52 days ahead.
    const std::vector<Case> cases = {
        {"reminder off", 0, 1, 100, day(2026, 3, 11), false, false},
        {"half the stock within 30 days", 10, 1, 6, day(2026, 4, 9), true, true},
        {"31 days: only above the stock counts", 10, 1, 6, day(2026, 4, 10), true, false},
        {"more than 1 within 7 days", 0, 1, 2, day(2026, 3, 15), true, true},
        {"any amount over an empty stock within 60 days", 0, 1, 0.5, day(2026, 4, 24), true, true},
        {"above the stock at 60 days", 100, 1, 150, day(2026, 5, 9), true, true},
        {"61 days", 100, 1, 150, day(2026, 5, 10), true, false},
        {"units count in primary units", 10, 12, 1, day(2026, 5, 1), true, true},
        {"a stock that is not a number", std::nan(""), 1, 1, day(2026, 5, 1), true, false},
        // Counted by day: midnight 30 days ahead is 30 days whatever the hour now.
        {"midnight 30 days ahead", 10, 1, 5.5, day(2026, 4, 9, 0), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Item item;
        item.qty = c.stock;
        item.expiryReminderEnabled = c.reminder;
        ItemUnit unit;
        unit.qty = c.unitFactor;
        EXPECT_EQ(ExpiryAlertUtils::shouldShowExpiryInventoryAlert(item, unit, c.expiry, c.quantity, today), c.fires);
    }
    EXPECT_EQ(ExpiryAlertUtils::daysUntil(day(2026, 3, 11, 0), QDate(2026, 3, 10)), 1);
    // An hour before today begins already counts as −1: the hours are dropped before the days are
    // subtracted.
    EXPECT_EQ(ExpiryAlertUtils::daysUntil(day(2026, 3, 9, 23), QDate(2026, 3, 10)), -1);
}

TEST(ExpiryAlertUtilsTest, TheDialogShowsTheFiguresAndAnswersByItsButtons)
{
    ActiveLanguage::set(UiLanguage::English);
    const QDate today(2026, 3, 10);
    // Eight and seven days lie on either side of the "very soon" note. The same flag picks the
    // button, so one pass continues and the other cancels.
    for (const auto& [expiry, soon] : {std::pair{day(2026, 3, 18), false}, std::pair{day(2026, 3, 17), true}}) {
        // Built without a parent, so the unique_ptr is its only owner. The 36 is passed in already
        // converted to pieces: 4 + 36 = 40.
        std::unique_ptr<QDialog> dialog(ExpiryAlertUtils::buildExpiryInventoryAlert(
            nullptr, expiry, QStringLiteral("Piece"), QStringLiteral("Milk"), QStringLiteral("Box"), 4, 36, 3, today));
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("expiryFigures"))->text(),
                  QStringLiteral("Purchase Quantity: 3.0 Box\nInventory Impact: +36.0 Piece\nCurrent Stock: 4.0 Piece\n"
                                 "New Total: 40.0 Piece"));
        const QString date = dialog->findChild<QLabel*>(QStringLiteral("expiryDate"))->text();
        EXPECT_TRUE(date.endsWith(soon ? QStringLiteral("17/3/2026") : QStringLiteral("18/3/2026"))) << date.toStdString();
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("expiryDays"))->text(),
                  soon ? QStringLiteral("(7 days remaining)") : QStringLiteral("(8 days remaining)"));
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("expiryNote"))->text().contains(QStringLiteral("very soon")), soon);
        // show() returns at once, so the test can click; exec() would block here until the dialog
        // closed.
        dialog->show();
        QTest::mouseClick(dialog->findChild<QPushButton*>(soon ? QStringLiteral("cancel") : QStringLiteral("continue")),
                          Qt::LeftButton);
        EXPECT_EQ(dialog->result(), soon ? QDialog::Rejected : QDialog::Accepted);
    }
    // There is no fixture to put the language back, so the test does it at its end.
    ActiveLanguage::set(UiLanguage::NoView);
}
