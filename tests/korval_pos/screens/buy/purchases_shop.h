#pragma once
// The sale-document shop with purchasing added: tea also in boxes of 12, the supplier
// account "sup-1" (21101), a buyer who buys and manages purchases, and purchases posted
// by the data layer as the buy screen posts them.
#include "../sales/sales_shop.h"

#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/helpers/purchasing/purchase_helper.h"
#include "korval_shared/models/buy.h"
#include "test_fixtures/shop_owner.h"

namespace korval::test {

class PurchasesShop : public SalesShop {
protected:
    void SetUp() override
    {
        SalesShop::SetUp();
        db().executeScript(QStringLiteral("INSERT INTO item_units (id, item, name, qty) VALUES ('tea-box', 'tea', 'Box', 12);"));
        ASSERT_TRUE(service().accountHelper->createAccount(shopOwner(),
            sampleAccount(QStringLiteral("sup-1"), QStringLiteral("21101"), QStringLiteral("creditor"), QStringLiteral("211"))));
        buyer = addUser(QStringLiteral("Salma Idris"), QStringLiteral("salma"), QStringLiteral("pw"),
                        {QStringLiteral("buy"), QStringLiteral("purchases")});
    }

    // Tea by the unit ("tea-piece" or "tea-box") at a price before tax, tax per unit.
    static BuyItem teaLine(const char* unit, double qty, double price, double tax)
    {
        const bool box = QLatin1String(unit) == QLatin1String("tea-box");
        return BuyItem{.item = QStringLiteral("tea"), .name = QStringLiteral("شاي"), .nameEn = QStringLiteral("Tea"),
                       .unit = QString::fromLatin1(unit), .unitName = box ? QStringLiteral("كرتونة") : QStringLiteral("حبة"),
                       .unitNameEn = box ? QStringLiteral("Box") : QStringLiteral("Piece"), .qty = qty, .price = price,
                       .tax = tax};
    }
    // A purchase of the lines from the supplier (named as given), paid as `type` says,
    // with a discount off its total.
    Buy buy(std::vector<BuyItem> lines, const char* type = "Cash", const QString& supplierName = QStringLiteral("Nile Traders"),
            std::optional<DateTime> at = std::nullopt, double discount = 0)
    {
        double subtotal = 0, tax = 0;
        for (const BuyItem& l : lines) subtotal += l.qty * l.price, tax += l.qty * l.tax;
        Buy purchase{.supplier = QStringLiteral("sup-1"), .supplierName = supplierName, .user = *buyer.id,
                     .userName = buyer.name, .type = QString::fromLatin1(type), .tax = tax, .discount = discount,
                     .total = subtotal + tax - discount, .items = std::move(lines),
                     .createdAt = at.value_or(DateTime::now())};
        if (purchase.type == QLatin1String("Cash")) purchase.cash = purchase.total;
        else if (purchase.type == QLatin1String("E-Payment")) purchase.ePayment = purchase.total;
        else if (purchase.type == QLatin1String("Dual")) purchase.cash = purchase.total - 5, purchase.ePayment = 5;
        const Outcome<Buy> stored = service().purchaseHelper->createPurchase(buyer, purchase);
        EXPECT_TRUE(stored);
        return stored ? *stored : Buy{};
    }
    void stampPurchase(const Buy& purchase, const DateTime& at)
    {
        db().execute(QStringLiteral("UPDATE purchases SET createdAt = ? WHERE id = ?"), {ss(at.toIso()), ss(*purchase.id)});
    }
    long long count(const char* sql) { return (*db().queryOne(QString::fromLatin1(sql)))["n"].get<long long>(); }
    double teaStock() { return (*db().queryOne(QStringLiteral("SELECT qty FROM items WHERE id = 'tea'")))["qty"].get<double>(); }

    User buyer;
};

}  // namespace korval::test
