#pragma once
// Stock and expiry alerts: the cards flashed for new alerts and the rows of the bell.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).
// %1 the item's name, then the figures in the order the sentence quotes them.

#define KORVAL_ALERT_TEXTS(X) \
    X(alertLowStockTitle, "Low Stock Alert", "تنبيه انخفاض المخزون") \
    X(alertExpiringTitle, "Expiry alert", "تنبيه صلاحية") \
    X(alertExpiredTitle, "Expired", "صلاحية منتهية") \
    /* %2 the quantity, %3 the threshold */ \
    X(alertLowStockFormat, "Low stock alert for %1.\nCurrent quantity: %2\nThreshold: %3", \
      "تنبيه انخفاض المخزون لـ %1.\nالكمية الحالية: %2\nحد التنبيه: %3") \
    /* %2 the days (alertOneDay or alertDaysFormat), %3 the date */ \
    X(alertExpiringFormat, "%1 expires in %2 (%3)", "صلاحية %1 تنتهي خلال %2 (%3)") \
    X(alertExpiredFormat, "%1 expired (%2 since %3)", "انتهت صلاحية %1 (%2 منذ %3)") \
    X(alertOneDay, "1 day", "يوم واحد") \
    X(alertDaysFormat, "%1 days", "%1 أيام") \
    /* The short form, in English, stands in while no screen speaks a language yet */ \
    X(alertLowStockTitleShort, "Low stock", "مخزون منخفض") \
    X(alertLowStockShortFormat, "Low stock: %1 (%2 ≤ %3)", "مخزون منخفض: %1 (%2 ≤ %3)")
