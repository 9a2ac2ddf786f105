#pragma once
// A small shop for the sell screen's tests, in a real database: the standard chart of
// accounts, three categories (Food with the global discount on), items with units of
// factor 1 and 12, a weighed item, an item of three units, a service, two add-ons, a fee
// and two tables; a cashier (role "sell") and a clerk without it. SellScreenFixture
// opens "/sell" in a real window for one of them.
#include "../screenshot_support.h"
#include "../shell_fixture.h"
#include "korval_pos/providers/sell_tabs_provider.h"
#include "korval_pos/screens/sell_layouts/sell_screen.h"
#include "korval_pos/widgets/sell/cart_table.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/models/account.h"

#include <QTest>

#include <QString>

#include <memory>

namespace korval::test {

// Ids of the shop's records.
namespace shop {
inline const QString food = QStringLiteral("cat-food");
inline const QString drinks = QStringLiteral("cat-drinks");
inline const QString bakery = QStringLiteral("cat-bakery");
// Rice: tax 15 %, "piece" (barcode 1001, 115.00, minimum 109.25, 95.00 before tax) and "carton" of 12
// (barcode 1012, 1,300.00).
inline const QString rice = QStringLiteral("item-rice");
inline const QString ricePiece = QStringLiteral("u-rice-1");
inline const QString riceCarton = QStringLiteral("u-rice-12");
// Water: tax 0 %, one unit (barcode 2001, 115.00), a drink (no global discount).
inline const QString water = QStringLiteral("item-water");
// Cheese, weighed: PLU 00123, 40.00 a kilogram. Olives, weighed: PLU 02345.
inline const QString cheese = QStringLiteral("item-cheese");
inline const QString olives = QStringLiteral("item-olives");
// Juice: three units ("bottle", "pack of 6", "crate of 12"), no barcodes.
inline const QString juice = QStringLiteral("item-juice");
inline const QString delivery = QStringLiteral("item-delivery");  // a service
inline const QString table1 = QStringLiteral("table-1");
}  // namespace shop

// Seeds the shop into the open service (with its device).
void seedSellShop(DatabaseService& service);
// A unit of the given factor to the item's primary unit, named alike in both languages.
ItemUnit shopUnit(const QString& id, const QString& item, const QString& name, double factor, double price,
                  const QString& serial = QString());
// An item named alike in both languages; the first unit is its primary one. `price`: an
// add-on's price, tax included.
void addShopItem(DatabaseService& service, const QString& id, const QString& name, const QString& category, double tax,
                 std::vector<ItemUnit> units, const QString& type = QStringLiteral("item"),
                 std::optional<double> price = std::nullopt);
// An untaxed bakery item "item-<id>" sold by the piece "u-<id>" under the barcode `code`.
void addPieceItem(DatabaseService& service, const char* id, const char* code, double price);
// The customer Sara Adam (12501, under 125), not stored yet.
Account customerSara();

class SellScreenFixture : public ShellFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    // Opens "/sell" as the user; the screen has made its first tab when it returns.
    SellScreen& openSell(const User& user);
    SellScreen& screen() { return *m_screen; }
    SellTabsProvider& tabs();
    Item item(const QString& id);
    // Types the code into the window as a scanner does (fast keys, then Enter).
    void scan(const QString& code);
    // The active tab's lines, newest first.
    std::vector<SellItem> lines();
    // A click on a cell of the cart table, as the cashier taps it.
    void tapCart(int row, CartTable::Column column);
    // The dialog of that class once it is the top one; null after 3 s without it.
    template <class Card>
    Card* waitForCard()
    {
        Card* card = nullptr;
        const auto shown = [&] { return (card = qobject_cast<Card*>(window().modals().topCard())) != nullptr; };
        return QTest::qWaitFor(shown, 3000) ? card : nullptr;
    }

    User cashier;
    User clerk;
    SellScreen* m_screen = nullptr;
    std::unique_ptr<SellScreen> m_outsideRoute;  // for a user the route refuses
};

}  // namespace korval::test
