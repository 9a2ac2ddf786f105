#pragma once
// The inventory report's figures, from items and a period's trade, in memory: per-item
// quantities and values in primary units, unit cost, turnover, margin and stock days,
// their ratings and advice, category summaries, totals, ranked lists, alerts and the
// health score. Each line is summed into its item's figures as it comes (a tally), so
// the time grows with lines plus items and the memory with the items only. Ratings,
// alerts and advice are English only.
//
// What counts: sale documents "Cash", "E-Payment", "Dual", "Delayed" and "Return" (a
// return's negative lines lower the figures), every purchase document (a purchase return
// lowers them), within [start, endExclusive). A line belongs to an item by its item id;
// only lines without one are placed by name, on the first item so named.
#include "korval_pos/services/helpers/reports/inventory_movements.h"
#include "korval_shared/models/inventory_report_data.h"

#include <memory>
#include <optional>
#include <string_view>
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

// The one pass over a period's trade, fed a document at a time, each followed by its
// lines: what it keeps grows with the items and their units, not with the lines.
class InventoryTally {
public:
    InventoryTally(const std::vector<Item>& items, const DateTime& start, const DateTime& endExclusive);
    ~InventoryTally();
    InventoryTally(const InventoryTally&) = delete;
    InventoryTally& operator=(const InventoryTally&) = delete;

    // The item a line belongs to (by its id; a line without one by name) and the line's
    // unit among that item's units; -1 for none. The same ids give the same owner, so a
    // reader may keep the answer for each pair of ids it meets.
    struct Owner {
        int item = -1;
        int unit = -1;
    };
    Owner ownerOf(const QString& itemId, const QString& unitId, const QString& name, const QString& nameEn) const;

    // Texts as stored (UTF-8); the lines that follow belong to this document.
    void saleDocument(std::string_view createdAt, std::string_view type, double total);
    void saleLine(Owner owner, double qty, double price, double tax);
    void purchaseDocument(std::string_view createdAt, std::string_view type);
    void purchaseLine(Owner owner, double qty, double price, double tax);

private:
    friend class InventoryReportEngine;
    struct State;
    std::unique_ptr<State> m;
};

class InventoryReportEngine {
public:
    static constexpr double kNoSales = 999999;
    static constexpr std::size_t kListSize = 10;

    // The request's movements fed to a tally of its items, then the report.
    InventoryReportData generate(const InventoryReportRequest& request) const;
    // The report of a tally of the request's items that was fed the period's trade (the
    // request's movements are not read).
    InventoryReportData generate(const InventoryReportRequest& request, InventoryTally& tally) const;

    // The period's days: its span rounded up to whole days, at least 1.
    static int periodDays(const DateTime& start, const DateTime& endExclusive);
    static QString itemRating(double turnover, double marginPercent, double stockDays);
    static QStringList itemRecommendations(double turnover, double marginPercent, double stockDays, double currentQty);
    static QString categoryRating(double turnover, double marginPercent, double marketShare);
    static InventoryHealthScore healthScore(const std::vector<InventoryItemRef>& items, const InventoryTotals& totals);
};

}  // namespace korval
