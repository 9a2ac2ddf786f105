// The purchase-time expiry rule, by calendar days.
#include "korval_shared/utils/expiry_alert_utils.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace korval;

namespace {

// Dereferences the result directly, so it may only be given dates that exist.
DateTime day(int y, int m, int d, int h = 0) { return *DateTime::local(y, m, d, h); }

}  // namespace

TEST(ExpiryAlertUtilsTest, TheRuleComparesWhatIsAddedWithTheStockByCalendarDaysLeft)
{
    // The day is passed in rather than read from the clock, so the day counts below stay fixed.
    const QDate today(2026, 3, 10);
    struct Case {
        const char* what;
        double stock;
        double unitFactor;
        double quantity;
        DateTime expiry;
        bool reminder;
        bool fires;
    };
    // From 10 March, 9 April is 30 days away and 9 May is 60. Up to 30 days, more than half the
    // stock fires: 6 against 10 does, but a day later it does not. Up to 60 days the quantity must
    // exceed the stock, and at 61 nothing fires. One unit of factor 12 counts as 12, which exceeds
    // 10. A NaN stock never fires.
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
    // 23:00 on the day before is only an hour from midnight but still counts as -1, because dates
    // are subtracted, not hours.
    EXPECT_EQ(ExpiryAlertUtils::daysUntil(day(2026, 3, 9, 23), QDate(2026, 3, 10)), -1);
}
