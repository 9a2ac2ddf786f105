/*
 * Builds a small shop in a real database and starts the application's services over it, for tests
 * of the sell tabs and their orders. SetUp writes the catalogue with plain SQL, which fixes the
 * ids tests refer to, and makes tables, fee and customers through the service's helpers, keeping
 * the records they return. Starting the services is a separate step that SetUp leaves to the test,
 * so that fees can be added beforehand; the tabs and the saver can be used only after it. Cart
 * lines come from an in-memory price list, without reading the database.
 */
#include "sell_shop_fixture.h"

#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/helpers/sales/fee_definition_helper.h"
#include "korval_pos/services/helpers/sales/restaurant_table_helper.h"
#include "korval_pos/services/lan/primary_server_service.h"
#include "korval_pos/widgets/shell/shell_notices.h"
#include "test_fixtures/shop_owner.h"
#include "test_fixtures/standard_chart.h"

#include <map>

namespace korval::test {

namespace {

// What a cart line needs to know about a unit. The entries repeat rows that SetUp inserts, so a
// changed id or price has to be changed in both places.
struct ShopUnit {
    const char* item;
    const char* category;
    const char* name;
    const char* unitName;
    double price;  // tax included
};

const std::map<QString, ShopUnit>& shopUnits()
{
    // Built on the first call and shared by later ones. Delivery and milk are in the database but
    // not here, so no line can be made for them.
    static const std::map<QString, ShopUnit> units{
        {QStringLiteral("tea-piece"), {"tea", "cat-drinks", "شاي", "Piece", 11.50}},
        {QStringLiteral("tea-box"), {"tea", "cat-drinks", "شاي", "Box", 138.00}},
        {QStringLiteral("coffee-cup"), {"coffee", "cat-drinks", "قهوة", "Cup", 23.00}},
        {QStringLiteral("cake-piece"), {"cake", "cat-sweets", "كيك", "Piece", 5.75}},
    };
    return units;
}

}  // namespace

void SellShopFixture::SetUp()
{
    ShellFixture::SetUp();
    openServiceWithDevice();
    // Must come before the fee and the customers, which refer to accounts 421 and 125 of this
    // chart.
    seedStandardChart(service());
    // An item's stock is counted in its base unit, and a unit's qty says how many of those it
    // holds: a tea box is 12 pieces, priced 12 × 11.50 = 138. Delivery and milk start with no
    // stock.
    db().executeScript(QStringLiteral(
        "INSERT INTO categories (id, name, nameEn, type) VALUES ('cat-drinks', 'مشروبات', 'Drinks', 'goods');"
        "INSERT INTO categories (id, name, nameEn, type) VALUES ('cat-sweets', 'حلويات', 'Sweets', 'goods');"
        "INSERT INTO categories (id, name, nameEn, type) VALUES ('cat-services', 'خدمات', 'Services', 'services');"
        "INSERT INTO items (id, name, nameEn, taxPerc, type, unit, category, qty, lowStockThreshold, qtyReminderEnabled)"
        "  VALUES ('tea', 'شاي', 'Tea', 15, 'goods', 'tea-piece', 'cat-drinks', 500, 0, 0);"
        "INSERT INTO item_units (id, item, name, nameEn, serialNo, price, qty) VALUES"
        "  ('tea-piece', 'tea', 'حبة', 'Piece', '6281000000011', 11.5, 1),"
        "  ('tea-box', 'tea', 'كرتون', 'Box', '6281000000012', 138, 12);"
        "INSERT INTO items (id, name, nameEn, taxPerc, type, unit, category, qty, lowStockThreshold, qtyReminderEnabled)"
        "  VALUES ('coffee', 'قهوة', 'Coffee', 15, 'goods', 'coffee-cup', 'cat-drinks', 200, 0, 0);"
        "INSERT INTO item_units (id, item, name, nameEn, price, qty) VALUES ('coffee-cup', 'coffee', 'كوب', 'Cup', 23, 1);"
        "INSERT INTO items (id, name, nameEn, taxPerc, type, unit, category, qty, lowStockThreshold, qtyReminderEnabled)"
        "  VALUES ('cake', 'كيك', 'Cake', 15, 'goods', 'cake-piece', 'cat-sweets', 100, 0, 0);"
        "INSERT INTO item_units (id, item, name, nameEn, price, qty) VALUES ('cake-piece', 'cake', 'قطعة', 'Piece', 5.75, 1);"
        "INSERT INTO items (id, name, nameEn, taxPerc, type, unit, category, qty, lowStockThreshold, qtyReminderEnabled)"
        "  VALUES ('delivery', 'توصيل', 'Delivery', 15, 'services', 'delivery-trip', 'cat-services', 0, 0, 0);"
        "INSERT INTO item_units (id, item, name, nameEn, price, qty) VALUES ('delivery-trip', 'delivery', 'مشوار', 'Trip', 10, 1);"
        "INSERT INTO items (id, name, nameEn, taxPerc, type, unit, category, qty, lowStockThreshold, qtyReminderEnabled)"
        "  VALUES ('milk', 'حليب', 'Milk', 15, 'add', 'milk-shot', 'cat-drinks', 0, 0, 0);"
        "INSERT INTO item_units (id, item, name, nameEn, price, qty) VALUES ('milk-shot', 'milk', 'إضافة', 'Shot', 2.3, 1);"));

    // Keeps the stored record rather than the one passed in, because tests need the id that the
    // store gave it.
    const auto table = [this](const char* name, int index) {
        return *service().restaurantTableHelper->createRestaurantTable(shopOwner(),
            {.name = QString::fromUtf8(name), .reorderIndex = index});
    };
    table1 = table("T1", 0);
    table2 = table("T2", 1);
    // On a net of 100.00 this fee comes to 10.00, plus 1.50 tax at the shop's 15 %.
    serviceFee = addFee({.name = QStringLiteral("خدمة"), .nameEn = QStringLiteral("Service"),
                         .calcMode = QStringLiteral("percentOfNet"), .percent = 10, .taxable = true,
                         .accountId = standardAccountId(QStringLiteral("421")), .accountNo = QStringLiteral("421"),
                         .accountName = QStringLiteral("Sales"), .sortOrder = 1});

    // Unlike the tables, customers get their ids from here. Name and phone replace whatever the
    // sample account came with.
    const auto customer = [this](const char* id, const char* no, const char* name, const char* phone) {
        Account a = sampleAccount(QString::fromLatin1(id), QString::fromLatin1(no), QStringLiteral("debtor"),
                                  QStringLiteral("125"));
        a.name = QString::fromUtf8(name);
        a.phone = QString::fromLatin1(phone);
        return *service().accountHelper->createAccount(shopOwner(), a);
    };
    customerHuda = customer("cust-huda", "12501", "Huda Salem", "0501234567");
    customerOmar = customer("cust-omar", "12502", "Omar Ali", "0912000111");
}

void SellShopFixture::startServices()
{
    // The result is kept in the fixture because tabs() and saver() reach through it.
    m_services = startApplication({}, *m_settings, service(), PrimaryServerService::instance(), shellNotices());
    // Start-up's notices as the window shows them. A cashier at the till, without a shift
    // of their own: open orders are saved as the signed-in user's.
    m_services.app->setUser(
        User{.id = QStringLiteral("u-till"), .name = QStringLiteral("Amal"), .roles = {QStringLiteral("sell")}});
}

SellItem SellShopFixture::line(const QString& unitId, double qty, double ownDiscount)
{
    // An unknown unit id throws std::out_of_range here instead of giving an empty line.
    const ShopUnit& u = shopUnits().at(unitId);
    const double p = u.price;
    // Splits the tax-inclusive price into net and tax for one unit; qty is not multiplied in. A
    // coffee at 23.00 gives 2300 / 115 = 20 net and 3 tax. The 15 % is fixed here, so lines stay
    // the same when a test changes the device's rate. The discount is per unit and before tax: 10
    // off a tea box lowers its total by 11.50.
    return SellItem{.item = QString::fromLatin1(u.item), .category = QString::fromLatin1(u.category),
                    .name = QString::fromUtf8(u.name), .unit = unitId, .unitName = QString::fromLatin1(u.unitName),
                    .qty = qty, .price = p * 100 / 115, .tax = p - p / 1.15, .discount = ownDiscount};
}

// Takes a copy, so clearing the id leaves the caller's definition alone. Use the returned fee
// afterwards, since that one carries the stored id.
FeeDefinition SellShopFixture::addFee(FeeDefinition fee)
{
    // Made as the settings make one: the store gives it its id.
    fee.id.reset();
    return *service().feeDefinitionHelper->saveFee(shopOwner(), fee);
}

double SellShopFixture::stockOf(const QString& itemId)
{
    // Stock belongs to the item, so ask for "tea" and not "tea-box"; straight after SetUp that
    // gives 500. Each call reads the database again, so it sees what a sale has just changed
    // there.
    return (*db().queryOne(QStringLiteral("SELECT qty FROM items WHERE id = ?"), {jText(itemId)}))["qty"].get<double>();
}

}  // namespace korval::test
