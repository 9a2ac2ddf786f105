/*
 * Fills a test database with twelve tables and three open orders through the helpers' own save
 * methods, and returns the records as stored. Tables come first, because an order takes the id and
 * name of its stored table. The shop owner creates the tables and a waiter with the "sell" role
 * saves the orders. A refused save throws, so no test starts on a half-filled shop.
 */
#include "restaurant_shop.h"

#include "korval_pos/services/helpers/sales/restaurant_table_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "test_fixtures/shop_owner.h"

#include <stdexcept>

namespace korval::test {

namespace {

SellItem line(const QString& name, double qty, double price)
{
    return SellItem{.item = QStringLiteral("item-") + name, .name = name, .unit = QStringLiteral("u"),
                    .unitName = QStringLiteral("Piece"), .qty = qty, .price = price};
}

}  // namespace

RestaurantShop seedRestaurantShop(DatabaseService& service)
{
    const User waiter{.id = QStringLiteral("u-waiter"), .name = QStringLiteral("Sami"), .roles = {QStringLiteral("sell")}};
    RestaurantShop shop;
    for (int i = 1; i <= 12; ++i) {
        const auto table = service.restaurantTableHelper->createRestaurantTable(shopOwner(),
            RestaurantTable{.name = QStringLiteral("طاولة %1").arg(i), .nameEn = QStringLiteral("Table %1").arg(i),
                            .reorderIndex = i});
        if (!table) throw std::runtime_error("a table was not stored");
        shop.tables.push_back(*table);
    }
    const struct {
        // Counted from 1, like the table names; the loop below subtracts 1 to index the vector.
        int table;
        // Written by hand and not summed from the lines, so both must change together: 3 × 2.5 +
        // 50 = 57.5 and 2 × 40 + 2 × 10 + 4 × 5 = 120.
        double total;
        std::vector<SellItem> lines;
    } orders[] = {
        {2, 57.5, {line(QStringLiteral("Tea"), 3, 2.5), line(QStringLiteral("Kofta"), 1, 50)}},
        {5, 120, {line(QStringLiteral("Fish"), 2, 40), line(QStringLiteral("Rice"), 2, 10), line(QStringLiteral("Juice"), 4, 5)}},
        {9, 0, {}},
    };
    for (const auto& o : orders) {
        const RestaurantTable& table = shop.tables[static_cast<std::size_t>(o.table - 1)];
        const auto stored = service.salesHelper->saveOpenOrder(waiter, Sell{.type = QStringLiteral("sell"), .total = o.total,
                                                                            .tableId = table.id, .tableName = table.name,
                                                                            .status = QStringLiteral("open"), .items = o.lines});
        if (!stored) throw std::runtime_error("an open order was not stored");
        shop.orders.push_back(*stored);
    }
    return shop;
}

}  // namespace korval::test
