/*
 * Writes the finished inventory report as nested JSON. InventoryReportData::toJson is the root: it
 * calls toJson on the totals and the analytics and, through the array helpers, on the records in
 * its lists, down to the unit breakdowns inside each item. The methods are const and calculate
 * nothing, so the figures come out exactly as the report holds them. Integer counts are assigned
 * directly, other numbers go through real, and dates become ISO text.
 */
#include "korval_shared/models/inventory_report_data.h"

#include "korval_shared/utils/json.h"

namespace korval {

namespace {

// Starts from an explicit array, so an empty list is written as [] and not as null.
Json texts(const QStringList& list)
{
    Json out = Json::array();
    for (const QString& t : list) out.push_back(ss(t));
    return out;
}

// Serves the lists that hold their records by value; the element type only needs a toJson method.
// Order is kept as it stands in the list.
template <class Records>
Json arrayOf(const Records& records)
{
    Json out = Json::array();
    for (const auto& r : records) out.push_back(r.toJson());
    return out;
}

// The counterpart of arrayOf for shared pointers. Each pointer is dereferenced without a check, so
// a list must never hold a null one.
Json itemArray(const std::vector<InventoryItemRef>& items)
{
    Json out = Json::array();
    for (const InventoryItemRef& r : items) out.push_back(r->toJson());
    return out;
}

// Reals stay reals in the JSON even when whole (999999 stock days is a number, not text).
Json real(double v) { return Json(v); }

}  // namespace

// currentQty is counted in this unit, while the enclosing item counts in its primary unit, so
// quantities from the two levels can't be compared without conversion.
Json InventoryUnitBreakdown::toJson() const
{
    Json j = Json::object();
    j["unitId"] = ss(unitId);
    j["unitName"] = ss(unitName);
    j["unitNameEn"] = ss(unitNameEn);
    j["bilingualUnitName"] = ss(bilingualUnitName);
    j["conversionFactor"] = real(conversionFactor);
    j["currentQty"] = real(currentQty);
    j["salesCount"] = salesCount;
    j["totalSalesQty"] = real(totalSalesQty);
    j["totalSalesTax"] = real(totalSalesTax);
    j["totalSalesPrice"] = real(totalSalesPrice);
    j["averageSalePrice"] = real(averageSalePrice);
    j["maxSalePrice"] = real(maxSalePrice);
    j["minSalePrice"] = real(minSalePrice);
    j["purchasesCount"] = purchasesCount;
    j["totalPurchaseQty"] = real(totalPurchaseQty);
    j["totalPurchasePrice"] = real(totalPurchasePrice);
    j["averagePurchasePrice"] = real(averagePurchasePrice);
    j["maxPurchasePrice"] = real(maxPurchasePrice);
    j["minPurchasePrice"] = real(minPurchasePrice);
    return j;
}

// Writes the whole item, breakdowns included, wherever it is referenced. An item that stands in
// itemReports and in two ranked lists therefore appears three times in the report's JSON, though
// memory holds one shared record.
Json InventoryItemReport::toJson() const
{
    Json j = Json::object();
    j["itemId"] = ss(itemId);
    j["itemName"] = ss(itemName);
    j["itemNameEn"] = ss(itemNameEn);
    j["bilingualItemName"] = ss(bilingualItemName);
    j["categoryId"] = ss(categoryId);
    j["categoryName"] = ss(categoryName);
    j["categoryNameEn"] = ss(categoryNameEn);
    j["bilingualCategoryName"] = ss(bilingualCategoryName);
    j["primaryUnit"] = ss(primaryUnit);
    j["primaryUnitEn"] = ss(primaryUnitEn);
    j["bilingualPrimaryUnit"] = ss(bilingualPrimaryUnit);
    j["currentQty"] = real(currentQty);
    j["currentValue"] = real(currentValue);
    j["unitCost"] = real(unitCost);
    j["salesCount"] = salesCount;
    j["totalSalesQty"] = real(totalSalesQty);
    j["totalSalesPrice"] = real(totalSalesPrice);
    j["averageSalePrice"] = real(averageSalePrice);
    j["maxSalePrice"] = real(maxSalePrice);
    j["minSalePrice"] = real(minSalePrice);
    j["purchasesCount"] = purchasesCount;
    j["totalPurchaseQty"] = real(totalPurchaseQty);
    j["totalPurchasePrice"] = real(totalPurchasePrice);
    j["averagePurchasePrice"] = real(averagePurchasePrice);
    j["maxPurchasePrice"] = real(maxPurchasePrice);
    j["minPurchasePrice"] = real(minPurchasePrice);
    j["turnoverRate"] = real(turnoverRate);
    // A percentage, whereas grossMarginAmount on the next key is money in whole cents.
    j["grossMargin"] = real(grossMargin);
    j["grossMarginAmount"] = real(grossMarginAmount);
    j["stockValue"] = real(stockValue);
    j["stockDays"] = real(stockDays);
    j["performanceRating"] = ss(performanceRating);
    j["recommendations"] = texts(recommendations);
    j["unitBreakdowns"] = arrayOf(unitBreakdowns);
    return j;
}

// Holds the category's figures only. The items behind them are not nested here; a reader finds
// them in itemReports by matching categoryId.
Json CategorySummary::toJson() const
{
    Json j = Json::object();
    j["categoryId"] = ss(categoryId);
    j["categoryName"] = ss(categoryName);
    j["categoryNameEn"] = ss(categoryNameEn);
    j["bilingualCategoryName"] = ss(bilingualCategoryName);
    j["itemCount"] = itemCount;
    j["totalCurrentQty"] = real(totalCurrentQty);
    j["totalCurrentValue"] = real(totalCurrentValue);
    j["totalSalesAmount"] = real(totalSalesAmount);
    j["totalPurchaseAmount"] = real(totalPurchaseAmount);
    j["categoryTurnover"] = real(categoryTurnover);
    j["categoryMargin"] = real(categoryMargin);
    j["marketShare"] = real(marketShare);
    j["performanceRating"] = ss(performanceRating);
    return j;
}

// Two revenue figures go out side by side. totalGrossMargin refers to totalSalesAmount and not to
// totalItemLineRevenue: a margin of 25 beside sales of 20000 cents stands for 5000 cents.
Json InventoryTotals::toJson() const
{
    Json j = Json::object();
    j["totalItems"] = totalItems;
    j["totalCategories"] = totalCategories;
    j["totalCurrentValue"] = real(totalCurrentValue);
    j["totalSalesAmount"] = real(totalSalesAmount);
    j["totalItemLineRevenue"] = real(totalItemLineRevenue);
    j["totalPurchaseAmount"] = real(totalPurchaseAmount);
    j["totalGrossMargin"] = real(totalGrossMargin);
    j["totalGrossMarginAmount"] = real(totalGrossMarginAmount);
    j["overallTurnoverRate"] = real(overallTurnoverRate);
    j["averageStockDays"] = real(averageStockDays);
    j["inventoryToSalesRatio"] = real(inventoryToSalesRatio);
    return j;
}

// The item is given by id and name as plain text and not as a nested report, which keeps an alert
// readable by itself.
Json InventoryAlert::toJson() const
{
    Json j = Json::object();
    j["type"] = ss(type);
    j["severity"] = ss(severity);
    j["itemId"] = ss(itemId);
    j["itemName"] = ss(itemName);
    j["message"] = ss(message);
    j["recommendation"] = ss(recommendation);
    j["value"] = real(value);
    j["createdAt"] = ss(createdAt.toIso());
    return j;
}

// rank is a stored value and is not derived from the position in the array. Nothing sorts here, so
// records held with ranks 2 and 1 are written in that order.
Json CategoryPerformance::toJson() const
{
    Json j = Json::object();
    j["categoryId"] = ss(categoryId);
    j["categoryName"] = ss(categoryName);
    j["growthRate"] = real(growthRate);
    j["profitability"] = real(profitability);
    j["turnoverEfficiency"] = real(turnoverEfficiency);
    j["rank"] = rank;
    j["trend"] = ss(trend);
    return j;
}

// The overall score and the rating are written as stored. Code that changes one of the part scores
// must update them as well, or the JSON will contradict itself.
Json InventoryHealthScore::toJson() const
{
    Json j = Json::object();
    j["overallScore"] = real(overallScore);
    j["turnoverScore"] = real(turnoverScore);
    j["marginScore"] = real(marginScore);
    j["stockLevelScore"] = real(stockLevelScore);
    j["diversificationScore"] = real(diversificationScore);
    j["healthRating"] = ss(healthRating);
    j["strengths"] = texts(strengths);
    j["weaknesses"] = texts(weaknesses);
    j["recommendations"] = texts(recommendations);
    return j;
}

// The five ranked lists hold shared pointers and need itemArray; categoryPerformance and alerts
// hold plain records and go through arrayOf.
Json InventoryAnalytics::toJson() const
{
    Json j = Json::object();
    j["topSellingItems"] = itemArray(topSellingItems);
    j["slowMovingItems"] = itemArray(slowMovingItems);
    j["highMarginItems"] = itemArray(highMarginItems);
    j["lowStockItems"] = itemArray(lowStockItems);
    j["overstockedItems"] = itemArray(overstockedItems);
    j["categoryPerformance"] = arrayOf(categoryPerformance);
    j["alerts"] = arrayOf(alerts);
    j["healthScore"] = healthScore.toJson();
    return j;
}

Json InventoryReportData::toJson() const
{
    Json j = Json::object();
    j["startDate"] = ss(startDate.toIso());
    j["endDate"] = ss(endDate.toIso());
    // A report without a chosen category or item keeps both keys, with null as the value. These
    // two use the models' toMap, so a change to that row format also changes the report's JSON.
    j["selectedCategory"] = selectedCategory ? selectedCategory->toMap() : Json(nullptr);
    j["selectedItem"] = selectedItem ? selectedItem->toMap() : Json(nullptr);
    j["itemReports"] = itemArray(itemReports);
    j["categorySummaries"] = arrayOf(categorySummaries);
    j["totals"] = totals.toJson();
    j["generatedAt"] = ss(generatedAt.toIso());
    j["analytics"] = analytics.toJson();
    return j;
}

}  // namespace korval
