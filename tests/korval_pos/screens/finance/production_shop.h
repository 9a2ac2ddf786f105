/*
 * Fills the tables the production code reads by inserting rows directly, and reads stock and row
 * counts back for the checks. SetUp seeds the chart, the account and the device first, then the
 * items, and the bread bill last because it is built from the stored item. stockItem() and bill()
 * each write the parent row and then its children, and return the model with the children in it.
 * Tests use the same two for rows of their own, which a screen sees on its next read.
 */
#pragma once
// A small bakery for the production screens: a window over a real database with the
// standard chart and the inventory account 124, a device whose labour costs 8.00 an hour, a
// stock keeper signed in, flour (1.50 a kilo) and sugar (0.50 a gram, 6.00 a box of 12)
// in stock, and bread made of 2 kilos of flour and half a box of sugar with a quarter
// hour of labour and 0.50 of overhead: 8.50 a loaf.
#include "../catalogue/catalogue_lists_fixture.h"
#include "korval_pos/services/helpers/production/bom_helper.h"
#include "korval_pos/services/helpers/production/production_helper.h"
#include "korval_pos/services/helpers/production/work_order_helper.h"
#include "korval_shared/models/bom.h"
#include "test_fixtures/standard_chart.h"

namespace korval::test {

class ProductionShop : public CatalogueListsFixture {
protected:
    void SetUp() override
    {
        CatalogueListsFixture::SetUp();
        seedStandardChart(service());
        insertAccounts({sampleAccount(QStringLiteral("acc-124"), QStringLiteral("124"), QStringLiteral("debtor"),
                                      QStringLiteral("12"))});
        Json device = sampleDevice().toMap();
        device["syncStatus"] = 1;
        device["defaultLaborRate"] = 8.0;
        db().insert(QStringLiteral("device"), device);
        flour = stockItem("flour", "دقيق", "Flour", 100, {{"flour-kg", "كيلو", 1, 1.5}});
        // The box counts 12 grams and is priced as a whole, so half a box is 6 grams and costs
        // 3.00.
        sugar = stockItem("sugar", "سكر", "Sugar", 100, {{"sugar-g", "جرام", 1, 0.5}, {"sugar-box", "كرتونة", 12, 6.0}});
        bread = stockItem("bread", "خبز", "Bread", 4, {{"bread-pc", "رغيف", 1, 10.0}}, true);
        // 2 × 1.50 of flour, 0.5 × 6.00 of sugar, 0.25 hours × 8.00 of labour and 0.50 make 3.00 +
        // 3.00 + 2.00 + 0.50 = 8.50.
        bill(bread, "manual", {{"flour", "flour-kg", 2}, {"sugar", "sugar-box", 0.5}}, 0.25, 0.5);
    }

    // factor is how many of the item's base unit this one holds; purchasePrice is for the whole
    // unit.
    struct UnitRow {
        const char* id;
        const char* name;
        double factor;
        double purchasePrice;
    };
    // The first unit in the list becomes the item's own; with no units that id is an empty string.
    // The selling price is set to twice the purchase price.
    Item stockItem(const char* id, const char* name, const char* nameEn, double qty, const std::vector<UnitRow>& units,
                   bool production = false)
    {
        Item item{.id = QString::fromLatin1(id), .name = QString::fromUtf8(name), .nameEn = QString::fromUtf8(nameEn),
                  .unit = QString::fromLatin1(units.empty() ? "" : units.front().id), .qty = qty,
                  .isProductionItem = production};
        db().insert(QStringLiteral("items"), item.toMap());
        for (const UnitRow& u : units) {
            ItemUnit unit{.id = QString::fromLatin1(u.id), .item = *item.id, .name = QString::fromUtf8(u.name),
                          .serialNo = QString::fromLatin1(u.id), .qty = u.factor, .price = u.purchasePrice * 2,
                          .purchasePrice = u.purchasePrice};
            db().insert(QStringLiteral("item_units"), unit.toMap());
            item.units.push_back(unit);
        }
        return item;
    }
    struct LineRow {
        const char* itemId;
        const char* unitId;  // none: nullptr
        double qty;
    };
    // The ids come from the item's, such as bom-bread and bom-bread-line-1, so this allows for one
    // bill per item.
    BOM bill(const Item& item, const char* mode, const std::vector<LineRow>& lines, std::optional<double> laborHours = {},
             std::optional<double> overhead = {})
    {
        BOM bom{.id = QStringLiteral("bom-") + *item.id, .itemId = *item.id, .estimatedLaborHours = laborHours,
                .overheadPerUnit = overhead, .productionMode = QString::fromLatin1(mode)};
        db().insert(QStringLiteral("boms"), bom.toMap());
        int n = 0;
        for (const LineRow& l : lines) {
            BOMItem line{.id = QStringLiteral("%1-line-%2").arg(*bom.id).arg(++n), .bomId = *bom.id,
                         .itemId = QString::fromLatin1(l.itemId), .qty = l.qty,
                         .unitId = l.unitId ? std::optional(QString::fromLatin1(l.unitId)) : std::nullopt};
            db().insert(QStringLiteral("bom_items"), line.toMap());
            bom.items.push_back(line);
        }
        return bom;
    }
    // The item has to exist: the row is used without a check.
    double stockOf(const char* id)
    {
        return db().queryOne(QStringLiteral("SELECT qty FROM items WHERE id = ?"), {jText(QString::fromLatin1(id))})
            ->at("qty")
            .get<double>();
    }
    // The table name goes into the SQL text, as a name can't be bound like a value, so pass fixed
    // names.
    long long count(const char* table)
    {
        return db().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(QString::fromLatin1(table)))->at("n").get<long long>();
    }

    BomHelper& boms() { return *service().bomHelper; }
    ProductionHelper& production() { return *service().productionHelper; }

    Item flour, sugar, bread;
};

}  // namespace korval::test
