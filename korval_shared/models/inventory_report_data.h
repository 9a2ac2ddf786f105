#pragma once
// The inventory report as one value: per-item figures with their unit breakdowns,
// category summaries, report-wide totals and the analytics (ranked lists, alerts, health
// score). Built once by the inventory engine and only read afterwards; money fields are
// whole cents. Each record writes itself as JSON with its keys in a fixed order.
#include "korval_shared/models/category.h"
#include "korval_shared/models/item.h"
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/json_fwd.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace korval {

struct InventoryUnitBreakdown {
    QString unitId;
    QString unitName;
    QString unitNameEn;
    QString bilingualUnitName;
    double conversionFactor = 1;
    double currentQty = 0;  // in this unit
    int salesCount = 0;
    double totalSalesQty = 0;
    double totalSalesTax = 0;
    double totalSalesPrice = 0;
    double averageSalePrice = 0;
    double maxSalePrice = 0;
    double minSalePrice = 0;
    int purchasesCount = 0;
    double totalPurchaseQty = 0;
    double totalPurchasePrice = 0;
    double averagePurchasePrice = 0;
    double maxPurchasePrice = 0;
    double minPurchasePrice = 0;

    Json toJson() const;
};

struct InventoryItemReport {
    QString itemId;
    QString itemName;
    QString itemNameEn;
    QString bilingualItemName;
    QString categoryId;
    QString categoryName;
    QString categoryNameEn;
    QString bilingualCategoryName;
    QString primaryUnit;
    QString primaryUnitEn;
    QString bilingualPrimaryUnit;
    double currentQty = 0;  // primary units
    double currentValue = 0;
    double unitCost = 0;  // per primary unit
    int salesCount = 0;
    double totalSalesQty = 0;  // primary units
    double totalSalesPrice = 0;
    double averageSalePrice = 0;  // per primary unit
    double maxSalePrice = 0;      // per primary unit
    double minSalePrice = 0;
    int purchasesCount = 0;
    double totalPurchaseQty = 0;
    double totalPurchasePrice = 0;
    double averagePurchasePrice = 0;
    double maxPurchasePrice = 0;
    double minPurchasePrice = 0;
    double turnoverRate = 0;
    double grossMargin = 0;  // percent
    double grossMarginAmount = 0;
    double stockValue = 0;
    double stockDays = 0;
    QString performanceRating;
    QStringList recommendations;
    std::vector<InventoryUnitBreakdown> unitBreakdowns;

    Json toJson() const;
};

struct CategorySummary {
    QString categoryId;
    QString categoryName;
    QString categoryNameEn;
    QString bilingualCategoryName;
    int itemCount = 0;
    double totalCurrentQty = 0;
    double totalCurrentValue = 0;
    double totalSalesAmount = 0;
    double totalPurchaseAmount = 0;
    double categoryTurnover = 0;
    double categoryMargin = 0;
    double marketShare = 0;
    QString performanceRating;

    Json toJson() const;
};

struct InventoryTotals {
    int totalItems = 0;
    int totalCategories = 0;
    double totalCurrentValue = 0;
    double totalSalesAmount = 0;  // every counted sale document's total
    double totalItemLineRevenue = 0;
    double totalPurchaseAmount = 0;
    double totalGrossMargin = 0;  // percent of totalSalesAmount
    double totalGrossMarginAmount = 0;
    double overallTurnoverRate = 0;
    double averageStockDays = 0;  // over the items that sold
    double inventoryToSalesRatio = 0;

    Json toJson() const;
};

struct InventoryAlert {
    QString type;
    QString severity;
    QString itemId;
    QString itemName;
    QString message;
    QString recommendation;
    double value = 0;
    DateTime createdAt;

    Json toJson() const;
};

struct CategoryPerformance {
    QString categoryId;
    QString categoryName;
    double growthRate = 0;
    double profitability = 0;
    double turnoverEfficiency = 0;
    int rank = 1;
    QString trend;

    Json toJson() const;
};

struct InventoryHealthScore {
    double overallScore = 0;
    double turnoverScore = 0;
    double marginScore = 0;
    double stockLevelScore = 0;
    double diversificationScore = 0;
    QString healthRating;
    QStringList strengths;
    QStringList weaknesses;
    QStringList recommendations;

    Json toJson() const;
};

// The ranked lists point into the report's own item reports.
using InventoryItemRef = std::shared_ptr<const InventoryItemReport>;

struct InventoryAnalytics {
    std::vector<InventoryItemRef> topSellingItems;
    std::vector<InventoryItemRef> slowMovingItems;
    std::vector<InventoryItemRef> highMarginItems;
    std::vector<InventoryItemRef> lowStockItems;
    std::vector<InventoryItemRef> overstockedItems;
    std::vector<CategoryPerformance> categoryPerformance;
    std::vector<InventoryAlert> alerts;
    InventoryHealthScore healthScore;

    Json toJson() const;
};

struct InventoryReportData {
    DateTime startDate;
    DateTime endDate;
    std::optional<Category> selectedCategory;
    std::optional<Item> selectedItem;
    std::vector<InventoryItemRef> itemReports;
    std::vector<CategorySummary> categorySummaries;
    InventoryTotals totals;
    DateTime generatedAt;
    InventoryAnalytics analytics;

    Json toJson() const;
};

}  // namespace korval
