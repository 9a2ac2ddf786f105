/*
 * Stocks the sell shop for buying and turns short lists of units into carts and stored purchases.
 * SetUp writes purchase prices, an extra item and two supplier accounts; cartOf then reads items
 * back through the item helper to fill a BuyCart, and purchase adds the supplier and discount to
 * such a cart and has the purchase helper store it as the buyer. An unknown item or a refused
 * purchase ends in an exception.
 */
#include "buy_shop_fixture.h"

#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/helpers/purchasing/purchase_helper.h"
#include "test_fixtures/shop_owner.h"

#include <stdexcept>

namespace korval::test {

void BuyShopFixture::SetUp()
{
    // The base shop comes first: an UPDATE that matches no row raises no error, so the prices
    // would silently stay unset.
    SellShopFixture::SetUp();
    db().executeScript(QStringLiteral(
        "UPDATE item_units SET purchasePrice = 115 WHERE id = 'tea-piece';"
        "UPDATE item_units SET purchasePrice = 1380 WHERE id = 'tea-box';"
        "UPDATE item_units SET purchasePrice = 23 WHERE id = 'coffee-cup';"
        "UPDATE item_units SET purchasePrice = 5.75 WHERE id = 'cake-piece';"
        "INSERT INTO items (id, name, nameEn, taxPerc, type, unit, category, qty, lowStockThreshold,"
        "  qtyReminderEnabled, expiryReminderEnabled)"
        "  VALUES ('yogurt', 'زبادي', 'Yogurt', 0, 'goods', 'yogurt-cup', 'cat-sweets', 10, 0, 0, 1);"
        "INSERT INTO item_units (id, item, name, nameEn, serialNo, price, purchasePrice, qty)"
        "  VALUES ('yogurt-cup', 'yogurt', 'علبة', 'Cup', '6281000000099', 25, 20, 1);"));

    const auto supplier = [this](const char* id, const char* no, const char* name, const char* phone) {
        Account a = sampleAccount(QString::fromLatin1(id), QString::fromLatin1(no), QStringLiteral("creditor"),
                                  QStringLiteral("211"));
        a.name = QString::fromUtf8(name);
        a.phone = QString::fromLatin1(phone);
        return *service().accountHelper->createAccount(shopOwner(), a);
    };
    supplierGulf = supplier("sup-gulf", "21101", "Gulf Foods", "0555100200");
    supplierNajd = supplier("sup-najd", "21102", "Najd Trading", "0114000300");
}

BuyCart BuyShopFixture::cartOf(std::initializer_list<Bought> lines)
{
    BuyCart cart;
    for (const Bought& bought : lines) {
        const QString unitId = QString::fromLatin1(bought.unit);
        // The item id is the part of the unit id before the first dash: "tea-box" looks up "tea".
        const std::optional<Item> item = service().itemHelper->findItemById(unitId.section(QLatin1Char('-'), 0, 0));
        if (!item) throw std::runtime_error("no such item");
        for (const ItemUnit& unit : item->units) {
            if (unit.id != unitId) continue;
            const int index = cart.addUnit(*item, unit);
            // addUnit has already counted one unit, so that one is taken off before the wanted
            // quantity is added: for 3 on a new line, 1 - 1 + 3 = 3. Working from the line's
            // current quantity lets a unit listed twice add up.
            cart.setQuantity(index, cart.items[static_cast<std::size_t>(index)].qty - 1 + bought.qty);
        }
    }
    return cart;
}

Buy BuyShopFixture::purchase(const QString& type, std::initializer_list<Bought> lines, const Account& from,
                             const QString& discount)
{
    BuyCart cart = cartOf(lines);
    cart.supplier = from;
    cart.discountText = discount;
    Outcome<Buy> stored = service().purchaseHelper->createPurchase(buyer, cart.toPurchase(*PaymentKind::fromStored(type), buyer.id.value_or(QString()), buyer.name));
    // An exception, because the ASSERT_ macros cannot be used in a function that returns a value.
    if (!stored) throw std::runtime_error("purchase refused");
    return *stored;
}

}  // namespace korval::test
