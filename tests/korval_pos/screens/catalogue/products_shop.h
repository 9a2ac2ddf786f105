#pragma once
// A small shop for the products list and the item form: a paired device (15 % tax),
// two categories of goods and the services' own, two units of measure, 25 goods (one
// with three units, one with none), a service and an add-on, and a stock manager and a
// cashier. Written through the same data access the screens use.
#include "../../widgets/checkout/typed_text.h"
#include "../shell_fixture.h"
#include "korval_pos/services/catalogue_seed.h"
#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/helpers/catalogue/item_catalogue_writer.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/helpers/catalogue/unit_helper.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_shared/utils/bson_id.h"

namespace korval::test {

class ProductsShop : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        openServiceWithDevice();
        drinks = *service().categoryHelper->saveCategoryDetails(
            stocker, Category{.name = QStringLiteral("مشروبات"), .nameEn = QStringLiteral("Drinks")});
        snacks = *service().categoryHelper->saveCategoryDetails(
            stocker, Category{.name = QStringLiteral("وجبات خفيفة"), .nameEn = QStringLiteral("Snacks")});
        services = *service().categoryHelper->ensureSpecialCategory(stocker, SpecialCategory::Services);
        piece = *service().unitHelper->saveUnit(stocker, Unit{.name = QStringLiteral("حبة"), .nameEn = QStringLiteral("Piece")});
        carton = *service().unitHelper->saveUnit(stocker, Unit{.name = QStringLiteral("كرتون"), .nameEn = QStringLiteral("Carton")});
        manager = addUser(QStringLiteral("Samir"), QStringLiteral("samir"), QStringLiteral("pass"),
                          {QStringLiteral("inventoryManage")});
        cashier = addUser(QStringLiteral("Huda"), QStringLiteral("huda"), QStringLiteral("pass"), {QStringLiteral("sell")});
    }

    ItemUnit unitOf(const Unit& unit, const QString& serial, double factor, double price, double purchase = 0)
    {
        return ItemUnit{.id = BsonId::generate(), .unitId = unit.id.value_or(QString()), .name = unit.name, .nameEn = unit.nameEn,
                        .serialNo = serial, .qty = factor, .price = price, .purchasePrice = purchase};
    }
    // A goods item stored as the item form stores it; the first unit is the primary one.
    Item addGoods(const QString& name, const std::optional<QString>& nameEn, const Category& category,
                  std::vector<ItemUnit> units, double stock = 0, double tax = 15)
    {
        ItemSave save;
        save.item = Item{.name = name, .nameEn = nameEn, .taxPerc = tax, .price = 0, .category = category.id,
                         .categoryName = category.name, .lowStockThreshold = 10};
        save.primaryUnitId = units.empty() ? QString() : units.front().id.value_or(QString());
        save.units = std::move(units);
        save.stock = stock;
        const Outcome<Item> stored = service().itemWriter().save(manager, save);
        EXPECT_TRUE(stored) << ss(name);
        return stored ? *stored : Item{};
    }
    // 25 goods: "صنف 01" .. "صنف 23" (English "Goods 01" ...), one unit each, barcodes
    // 4000000000001 ..; "عصير برتقال" with three units; "ملح" with none. Then a service
    // and an add-on whose names would match the goods' searches.
    void stockTheShop()
    {
        for (int i = 1; i <= 23; ++i) {
            const QString n = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
            addGoods(QStringLiteral("صنف ") + n, QStringLiteral("Goods ") + n, i % 2 ? drinks : snacks,
                     {unitOf(piece, QStringLiteral("40000000000%1").arg(n), 1, 10 + i)}, i == 1 ? 2.5 : 0);
        }
        juice = addGoods(QStringLiteral("عصير برتقال"), QStringLiteral("Orange juice"), drinks,
                         {unitOf(piece, QStringLiteral("6281007000011"), 1, 5, 3.45),
                          unitOf(carton, QStringLiteral("6281007000028"), 12, 55, 40),
                          unitOf(carton, QStringLiteral("6281007000035"), 24, 100, 75)},
                         12);
        addGoods(QStringLiteral("ملح"), std::nullopt, snacks, {});
        Item delivery{.name = QStringLiteral("صنف توصيل"), .nameEn = QStringLiteral("Goods delivery"),
                      .type = QStringLiteral("service"), .taxPerc = 15, .category = services.id,
                      .categoryName = services.name};
        seedItem(db(), delivery);
        Item extra{.name = QStringLiteral("صنف إضافة"), .nameEn = QStringLiteral("Goods extra"), .type = QStringLiteral("add"),
                   .price = 2};
        seedItem(db(), extra);
    }

    // The floating messages shown over the window, newest last.
    QStringList messages() const
    {
        QStringList out;
        for (const FloatingMessage* m : m_window->findChildren<FloatingMessage*>()) out.append(m->text());
        return out;
    }
    long long rows(const char* table)
    {
        return (*db().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(QLatin1String(table))))["n"].get<long long>();
    }

    Category drinks, snacks, services;
    Unit piece, carton;
    User manager, cashier;
    Item juice;
};

}  // namespace korval::test
