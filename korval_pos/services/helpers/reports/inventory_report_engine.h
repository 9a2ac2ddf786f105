#pragma once
// The inventory report's figures, from items and a period's trade, in memory: per-item
// quantities and values in primary units, unit cost, turnover, margin and stock days,
// their ratings and advice, category summaries, totals, ranked lists, alerts and the
// health score. The period's lines are indexed by item once, so the cost grows with
// lines plus items. Ratings, alerts and advice are English only.
//
// What counts: sale documents "Cash", "E-Payment", "Dual", "Delayed" and "Return" (a
// return's negative lines lower the figures), every purchase document (a purchase return
// lowers them), within [start, endExclusive). A line belongs to an item by its item id;
// only lines without one are placed by name, on the first item so named.
#include "korval_pos/services/helpers/reports/inventory_movements.h"
#include "korval_shared/models/inventory_report_data.h"

#include <optional>
#include <vector>

namespace korval {

struct InventoryReportRequest {
    DateTime start;
    DateTime endExclusive;
    std::vector<Item> items;  // with their units; already narrowed by the caller
    const InventoryMovements* movements = nullptr;
    std::optional<Category> selectedCategory;
    std::optional<Item> selectedItem;
};

class InventoryReportEngine {
public:
    static constexpr double kNoSales = 999999;
    static constexpr std::size_t kListSize = 10;

    InventoryReportData generate(const InventoryReportRequest& request) const;

    // The period's days: its span rounded up to whole days, at least 1.
    static int periodDays(const DateTime& start, const DateTime& endExclusive);
    static QString itemRating(double turnover, double marginPercent, double stockDays);
    static QStringList itemRecommendations(double turnover, double marginPercent, double stockDays, double currentQty);
    static QString categoryRating(double turnover, double marginPercent, double marketShare);
    static InventoryHealthScore healthScore(const std::vector<InventoryItemRef>& items, const InventoryTotals& totals);
};

}  // namespace korval
