// Restaurant tables over a real database: what the tables dialog reads in one statement,
// and the writes of the tables screen with their refusals.
#include "../../service_fixture.h"
#include "restaurant_shop.h"
#include "korval_pos/services/helpers/sales/restaurant_table_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "test_fixtures/shop_owner.h"

namespace korval::test {
namespace {

// Starts each test with the seeded restaurant and two users: a manager who holds only "posManage"
// and a cashier who has selling roles but not that one.
class RestaurantTableHelperTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        openServiceWithDevice();
        // Comes last, because seeding stores its tables and orders through the opened service.
        shop = seedRestaurantShop(service());
    }
    RestaurantTableHelper& tables() { return *service().restaurantTableHelper; }
    // The statement must name its result column n and return a row, since neither is checked.
    long long count(const char* sql) { return (*db().queryOne(QString::fromLatin1(sql)))["n"].get<long long>(); }

    RestaurantShop shop;
    const User manager{.id = QStringLiteral("u-pos"), .roles = {QStringLiteral("posManage")}};
    const User cashier{.id = QStringLiteral("u-sell"), .roles = {QStringLiteral("sell"), QStringLiteral("sales")}};
};

TEST_F(RestaurantTableHelperTest, OccupancyIsReadInOneStatementWithEachTablesNewestOrder)
{
    // An older second order at table 5, left by data from before one order per table,
    // and an order at a table that is no longer active.
    ASSERT_TRUE(service().salesHelper->saveOpenOrder(
        cashier, Sell{.total = 999, .tableId = QStringLiteral("elsewhere"), .status = QStringLiteral("open"),
                      .items = {SellItem{.item = QStringLiteral("x"), .name = QStringLiteral("x"), .qty = 1, .price = 999}}}));
    // The extra order was saved at a made-up table and is now moved to table 5, index 4. Its 2020
    // date makes it older than the seeded order, so table 5 must still show 120 and not 999.
    db().execute(QStringLiteral("UPDATE sales SET tableId = ?, lastModified = '2020-01-01T00:00:00.000' WHERE tableId = 'elsewhere'"),
                 {jText(shop.tables[4].id)});
    // Inactive yet occupied: its order must not bring a thirteenth table into the result.
    const auto terrace = tables().createRestaurantTable(shopOwner(), RestaurantTable{.name = QStringLiteral("Terrace"), .active = false});
    ASSERT_TRUE(service().salesHelper->saveOpenOrder(
        cashier, Sell{.total = 5, .tableId = terrace->id, .status = QStringLiteral("open")}));

    // Created after the setup, so that only the statements of the read below are counted.
    StatementCounter statements(db());
    const std::vector<TableOccupancy> read = tables().findTableOccupancy();
    EXPECT_EQ(statements.count(QStringLiteral("SELECT")), 1);

    ASSERT_EQ(read.size(), 12u);
    struct Expected {
        int table;  // 1-based
        double total;
        int lines;
    };
    // Listed in the same order as shop.orders, because the position of a match also selects the
    // expected order: table 5 is at index 1 and so is compared with orders[1].
    const std::vector<Expected> occupied{{2, 57.5, 2}, {5, 120, 3}, {9, 0, 0}};
    for (std::size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(read[i].table.name.toStdString());
        EXPECT_EQ(read[i].table.id, shop.tables[i].id);  // display order
        const auto hit = std::find_if(occupied.begin(), occupied.end(), [&](const Expected& e) { return e.table == int(i) + 1; });
        ASSERT_EQ(read[i].occupied(), hit != occupied.end());
        // Tables without an expected order have nothing more to compare, and hit must not be
        // dereferenced for them.
        if (hit == occupied.end()) continue;
        EXPECT_EQ(read[i].openSaleId, shop.orders[std::size_t(hit - occupied.begin())].id);
        EXPECT_DOUBLE_EQ(read[i].total, hit->total);
        EXPECT_EQ(read[i].lineCount, hit->lines);
    }
}

TEST_F(RestaurantTableHelperTest, DeletingNeedsTheRoleAndAFreeTable)
{
    // Index 1 is table 2, which holds the first seeded order; index 0 is table 1, which is free.
    const QString busy = *shop.tables[1].id;
    const QString free = *shop.tables[0].id;
    // Taken as a baseline, so the later check holds whatever the seeding has already put in the
    // queue.
    const long long queuedBefore = count("SELECT COUNT(*) AS n FROM sync_queue");

    const Outcome<int> notAllowed = tables().deleteRestaurantTable(cashier, free);
    ASSERT_FALSE(notAllowed);
    EXPECT_EQ(notAllowed.refusal(), (Refusal{RefusalCode::MissingRole, {QStringLiteral("posManage")}}));
    // The manager has the role, so this refusal can only come from the open order.
    const Outcome<int> occupied = tables().deleteRestaurantTable(manager, busy);
    ASSERT_FALSE(occupied);
    EXPECT_EQ(occupied.refusal().code, RefusalCode::TableHasOpenOrder);
    // Nothing written: the table, its order and lines, and the upload queue.
    EXPECT_TRUE(tables().findRestaurantTable(busy));
    EXPECT_EQ(tables().findRestaurantTable(busy)->syncStatus, 0);
    EXPECT_TRUE(service().salesHelper->findOpenSaleForTable(busy));
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM sync_queue"), queuedBefore);

    EXPECT_EQ(*tables().deleteRestaurantTable(manager, free), 1);
    EXPECT_FALSE(tables().findRestaurantTable(free));
    // Once its order is paid and gone, the table may go too.
    ASSERT_TRUE(service().salesHelper->deleteOpenOrder(cashier, *shop.orders[0].id));
    EXPECT_EQ(*tables().deleteRestaurantTable(manager, busy), 1);
}

TEST_F(RestaurantTableHelperTest, TheFormsSaveNeedsTheRoleAndKeepsAnEditedTablesPlace)
{
    EXPECT_EQ(tables().saveTableDetails(cashier, RestaurantTable{.name = QStringLiteral("New")}).refusal(),
              (Refusal{RefusalCode::MissingRole, {QStringLiteral("posManage")}}));
    EXPECT_EQ(tables().findRestaurantTables().size(), 12u);

    const Outcome<RestaurantTable> added = tables().saveTableDetails(manager, RestaurantTable{.name = QStringLiteral("Bar")});
    ASSERT_TRUE(added);
    // A new table receives position 9999 and therefore sorts behind the twelve seeded ones, which
    // is why it is read from the back of the list.
    EXPECT_EQ(added->reorderIndex, 9999);
    EXPECT_EQ(tables().findRestaurantTables().back().name, QStringLiteral("Bar"));

    // An edit changes the names only; an inactive table comes back as active.
    RestaurantTable third = shop.tables[2];
    third.active = false;
    ASSERT_TRUE(tables().updateRestaurantTable(manager, third));
    // The form passes position 9999 and inactive, but the result keeps the stored position 3 and
    // becomes active. The English name is left out here and is cleared, not kept.
    const Outcome<RestaurantTable> edited = tables().saveTableDetails(
        manager, RestaurantTable{.id = third.id, .name = QStringLiteral("Window"), .reorderIndex = 9999, .active = false});
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->name, QStringLiteral("Window"));
    EXPECT_EQ(edited->nameEn, std::nullopt);
    EXPECT_EQ(edited->reorderIndex, 3);
    EXPECT_TRUE(edited->active);
    EXPECT_EQ(tables().findRestaurantTables()[2].name, QStringLiteral("Window"));

    // An id that matches no table is refused as missing; only a record without an id is added as
    // new.
    EXPECT_EQ(tables().saveTableDetails(manager, RestaurantTable{.id = QStringLiteral("gone"), .name = QStringLiteral("X")})
                  .refusal()
                  .code,
              RefusalCode::RecordMissing);
}

}  // namespace
}  // namespace korval::test
