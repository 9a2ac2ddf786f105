// Stock movements, the item form's save and services and add-ons refuse every number and
// name they may not store, each with its code, and leave every table as it was: no stock
// of infinity, no unit worth nothing or less, no nameless or endless item. A movement's
// older checks (a quantity not above 0, once in primary units) keep their code.
#include "korval_pos/services/helpers/catalogue/item_catalogue_writer.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/helpers/catalogue/stock_ledger.h"
#include "korval_pos/services/helpers/posting_fixture.h"
#include "korval_pos/services/helpers/value_cases.h"
#include "korval_pos/services/helpers/value_rules.h"
#include "test_fixtures/shop_owner.h"

namespace korval::test {
namespace {

// Feeds out-of-range numbers and names to three ways of writing the catalogue: stock movements,
// the item form, and services and add-ons. Each test starts from a valid value, spoils one field
// per case and expects exactly one refusal, naming the field and the value as text. The form and
// service tests first store a good record, so that each case can run both as an add and as an edit
// of that record. Valid writes at the limits, such as a movement of 1,000,000, show that the rules
// do not refuse too much.
class CatalogueValuesTest : public PostingFixture {
protected:
    void SetUp() override
    {
        // The base fixture is prepared first, then tea is added for the movements to act on.
        PostingFixture::SetUp();
        addTea();
    }
};

TEST_F(CatalogueValuesTest, AStockMovementMovesNoImpossibleQuantity)
{
    struct Case {
        const char* name;
        double quantity;
        double factor;
        std::optional<double> price;
        Refusal refusal;
    };
    // The older check's refusal carries a fixed message, not the field and value that the range
    // refusals carry.
    const Refusal notPositive{RefusalCode::StockMovementInvalid, {QStringLiteral("Quantity must be greater than zero")}};
    // The code depends on which rule the value breaks. -inf is not above 0, so it gets the older
    // refusal, while +inf passes that check and falls to the range rule. NaN must be caught on its
    // own account, since every ordered comparison with it is false. A bad factor counts through
    // the product: 2 at factor 0 is 0 primary units, and 2 at factor -12 is -24.
    const Case cases[] = {
        {"quantity +inf", kInf, 1, 5, ruleRefusal(RefusalCode::QuantityOutOfRange, "quantity", "inf")},
        {"quantity -inf", -kInf, 1, 5, notPositive},
        {"quantity NaN", kNaN, 1, 5, ruleRefusal(RefusalCode::QuantityOutOfRange, "quantity", "nan")},
        {"quantity 0", 0, 1, 5, notPositive},
        {"quantity -2", -2, 1, 5, notPositive},
        {"quantity above 1,000,000", 1000001, 1, 5, ruleRefusal(RefusalCode::QuantityOutOfRange, "quantity", "1000001")},
        {"factor NaN", 2, kNaN, 5, ruleRefusal(RefusalCode::QuantityOutOfRange, "conversionFactor", "nan")},
        {"factor 0", 2, 0, 5, notPositive},
        {"factor -12", 2, -12, 5, notPositive},
        {"factor above 1,000,000", 2, 2e6, 5, ruleRefusal(RefusalCode::QuantityOutOfRange, "conversionFactor", "2000000")},
        {"price +inf", 2, 1, kInf, ruleRefusal(RefusalCode::AmountOutOfRange, "price", "inf")},
        {"price -1", 2, 1, -1, ruleRefusal(RefusalCode::AmountOutOfRange, "price", "-1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The factor is not part of the movement; it goes to moveStock beside it.
        const StockMovement movement{.itemUnit = QStringLiteral("tea"), .type = QStringLiteral("IN"),
                                     .quantity = c.quantity, .priceAtTransaction = c.price,
                                     .reference = QStringLiteral("Count"), .user = QStringLiteral("u1")};
        expectRefused<StockMovement>(db(), [&] { return service().stockLedger().moveStock(shopOwner(), movement, c.factor); },
                                     {c.refusal});
    }
    // The upper limit itself is allowed: 1,000,000 passes where 1,000,001 was refused. The price
    // and the factor are left out here, so neither is required.
    EXPECT_TRUE(service().stockLedger().moveStock(shopOwner(),
        StockMovement{.itemUnit = QStringLiteral("tea"), .type = QStringLiteral("IN"), .quantity = 1000000,
                      .reference = QStringLiteral("Count"), .user = QStringLiteral("u1")}));
}

TEST_F(CatalogueValuesTest, TheItemFormStoresNoImpossibleFactorPriceStockOrName)
{
    const QString piece = QStringLiteral("حبة");
    // Builds a fresh valid save at each call, so a field spoiled by one case cannot leak into the
    // next.
    const auto tea = [&] {
        ItemSave save;
        save.item = Item{.name = QStringLiteral("شاي أخضر"), .nameEn = QStringLiteral("Green tea"), .taxPerc = 15,
                         .price = 0, .category = QStringLiteral("cat-drinks")};
        save.units = {ItemUnit{.id = QStringLiteral("green-piece"), .unitId = QStringLiteral("unit-piece"), .name = piece,
                               .serialNo = QStringLiteral("6281000000057"), .qty = 1, .price = 11.5, .minSellPrice = 10,
                               .purchasePrice = 8}};
        save.primaryUnitId = QStringLiteral("green-piece");
        save.stock = 5;
        return save;
    };
    const User stocker{.id = QStringLiteral("u-stock"), .roles = {QStringLiteral("inventoryManage")}};
    // Stored once, as the record the edit runs refer to by id and as proof that the unspoiled form
    // is accepted.
    const Outcome<Item> stored = itemWriter().save(stocker, tea());
    ASSERT_TRUE(stored);
    const QString longName(100000, QChar(0x0634));
    const QString tooLong(201, QLatin1Char('e'));
    struct Case {
        const char* name;
        // Spoils one field of an otherwise valid save, so the single expected refusal can be
        // traced to it.
        std::function<void(ItemSave&)> change;
        Refusal refusal;
    };
    // The return type is spelled out because a deduced one would return a copy, and the cases
    // would then spoil that copy instead of the save.
    const auto unit = [](ItemSave& s) -> ItemUnit& { return s.units.front(); };
    // Refusals about a unit also carry the unit's name, here piece, to tell which unit is wrong;
    // those about the item, its tax or its stock do not. A factor of 1e-300 is refused although it
    // is above 0, so being positive is not enough. Numbers are reported in plain digits where the
    // cases spell them out, as with 1e15.
    const Case cases[] = {
        {"empty name", [](ItemSave& s) { s.item.name.clear(); }, ruleRefusal(RefusalCode::NameMissing, "name", QString())},
        {"blank name", [](ItemSave& s) { s.item.name = QStringLiteral(" \t "); },
         ruleRefusal(RefusalCode::NameMissing, "name", QStringLiteral(" \t "))},
        {"100,000-character name", [&](ItemSave& s) { s.item.name = longName; },
         ruleRefusal(RefusalCode::NameTooLong, "name", longName)},
        {"201-character English name", [&](ItemSave& s) { s.item.nameEn = tooLong; },
         ruleRefusal(RefusalCode::NameTooLong, "englishName", tooLong)},
        {"tax +inf", [](ItemSave& s) { s.item.taxPerc = kInf; }, ruleRefusal(RefusalCode::PercentOutOfRange, "taxPercent", "inf")},
        {"tax NaN", [](ItemSave& s) { s.item.taxPerc = kNaN; }, ruleRefusal(RefusalCode::PercentOutOfRange, "taxPercent", "nan")},
        {"tax -1", [](ItemSave& s) { s.item.taxPerc = -1; }, ruleRefusal(RefusalCode::PercentOutOfRange, "taxPercent", "-1")},
        {"tax 101", [](ItemSave& s) { s.item.taxPerc = 101; }, ruleRefusal(RefusalCode::PercentOutOfRange, "taxPercent", "101")},
        {"factor NaN", [&](ItemSave& s) { unit(s).qty = kNaN; },
         ruleRefusal(RefusalCode::FactorOutOfRange, "conversionFactor", "nan", piece)},
        {"factor 0", [&](ItemSave& s) { unit(s).qty = 0; }, ruleRefusal(RefusalCode::FactorOutOfRange, "conversionFactor", "0", piece)},
        {"factor -12", [&](ItemSave& s) { unit(s).qty = -12; },
         ruleRefusal(RefusalCode::FactorOutOfRange, "conversionFactor", "-12", piece)},
        {"factor +inf", [&](ItemSave& s) { unit(s).qty = kInf; },
         ruleRefusal(RefusalCode::FactorOutOfRange, "conversionFactor", "inf", piece)},
        {"factor 1e-300", [&](ItemSave& s) { unit(s).qty = 1e-300; },
         ruleRefusal(RefusalCode::FactorOutOfRange, "conversionFactor", ValueRules::valueText(1e-300), piece)},
        {"sell price +inf", [&](ItemSave& s) { unit(s).price = kInf; }, ruleRefusal(RefusalCode::AmountOutOfRange, "price", "inf", piece)},
        {"sell price 1e15", [&](ItemSave& s) { unit(s).price = 1e15; },
         ruleRefusal(RefusalCode::AmountOutOfRange, "price", "1000000000000000", piece)},
        {"minimum price NaN", [&](ItemSave& s) { unit(s).minSellPrice = kNaN; },
         ruleRefusal(RefusalCode::AmountOutOfRange, "minSellPrice", "nan", piece)},
        {"purchase price -1", [&](ItemSave& s) { unit(s).purchasePrice = -1; },
         ruleRefusal(RefusalCode::AmountOutOfRange, "purchasePrice", "-1", piece)},
        {"stock +inf", [](ItemSave& s) { s.stock = kInf; }, ruleRefusal(RefusalCode::StockOutOfRange, "stock", "inf")},
        {"stock -inf", [](ItemSave& s) { s.stock = -kInf; }, ruleRefusal(RefusalCode::StockOutOfRange, "stock", "-inf")},
        {"stock NaN", [](ItemSave& s) { s.stock = kNaN; }, ruleRefusal(RefusalCode::StockOutOfRange, "stock", "nan")},
        {"stock above 1,000,000", [](ItemSave& s) { s.stock = 1000000.5; },
         ruleRefusal(RefusalCode::StockOutOfRange, "stock", "1000000.5")},
        {"opened stock NaN", [](ItemSave& s) { s.openedStock = kNaN; },
         ruleRefusal(RefusalCode::StockOutOfRange, "openedStock", "nan")},
    };
    // Both paths must refuse alike, so a rule applied just to new items would fail in the second
    // round.
    for (const bool editing : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (editing ? " (edit)" : " (add)"));
            ItemSave save = tea();
            if (editing) {
                save.item.id = stored->id;
                // Agrees with the stock of 5 already saved, so the edit itself is valid until the
                // case changes it.
                save.openedStock = 5;
            } else {
                // Name, unit id and serial are replaced to keep clear of the green tea already
                // stored; a clash could otherwise bring a refusal of its own. The unit's name
                // stays, because the expected refusals quote it.
                save.item.name = QStringLiteral("ماء");
                unit(save).id = QStringLiteral("water-piece");
                unit(save).serialNo = QStringLiteral("6281000000064");
                save.primaryUnitId = QStringLiteral("water-piece");
            }
            // Applied last on purpose. Done earlier, the name for the add run would overwrite an
            // empty name, and the opened stock of 5 would overwrite the NaN.
            c.change(save);
            expectRefused<Item>(db(), [&] { return itemWriter().save(stocker, save); }, {c.refusal});
        }
    }
    // An item sold into minus keeps its figure when edited: a stock may stand below 0.
    ItemSave minus = tea();
    minus.item.id = stored->id;
    // Opened and new stock are both -3, so the form asks for no change of count. The stock rule
    // thus refuses -inf but not a finite figure below 0.
    minus.openedStock = -3;
    minus.stock = -3;
    EXPECT_TRUE(itemWriter().save(stocker, minus));
}

TEST_F(CatalogueValuesTest, AServiceOrAnAddOnStoresNoImpossibleTaxPriceOrName)
{
    ItemHelper& items = *service().itemHelper;
    const User stocker{.id = QStringLiteral("u-stock"), .roles = {QStringLiteral("inventoryManage")}};
    // The service carries a tax and no price, the add-on a price and no tax; the cases below spoil
    // the number its kind carries.
    const Item service{.name = QStringLiteral("توصيل"), .nameEn = QStringLiteral("Delivery"),
                       .type = QStringLiteral("service"), .taxPerc = 15, .category = QStringLiteral("cat-services")};
    const Item addOn{.name = QStringLiteral("جبنة"), .nameEn = QStringLiteral("Cheese"), .type = QStringLiteral("add"),
                     .price = 3, .category = QStringLiteral("cat-adds")};
    const Outcome<Item> storedService = items.saveServiceOrAddOn(stocker, service);
    const Outcome<Item> storedAddOn = items.saveServiceOrAddOn(stocker, addOn);
    // Both must be stored, since the edit runs take their ids from these outcomes.
    ASSERT_TRUE(storedService && storedAddOn);
    const QString longName(100000, QLatin1Char('z'));
    struct Case {
        const char* name;
        // Chooses which of the two valid items the case starts from, and which stored id an edit
        // uses.
        bool isService;
        std::function<void(Item&)> change;
        Refusal refusal;
    };
    // Tax is tried on both sides of its range, -50 and 150, as well as with values that are not
    // finite. The blank name is reported as typed, with its two spaces, and the overlong one in
    // full.
    const Case cases[] = {
        {"service tax +inf", true, [](Item& i) { i.taxPerc = kInf; }, ruleRefusal(RefusalCode::PercentOutOfRange, "taxPercent", "inf")},
        {"service tax NaN", true, [](Item& i) { i.taxPerc = kNaN; }, ruleRefusal(RefusalCode::PercentOutOfRange, "taxPercent", "nan")},
        {"service tax -50", true, [](Item& i) { i.taxPerc = -50; }, ruleRefusal(RefusalCode::PercentOutOfRange, "taxPercent", "-50")},
        {"service tax 150", true, [](Item& i) { i.taxPerc = 150; }, ruleRefusal(RefusalCode::PercentOutOfRange, "taxPercent", "150")},
        {"service without a name", true, [](Item& i) { i.name = QStringLiteral("  "); },
         ruleRefusal(RefusalCode::NameMissing, "name", QStringLiteral("  "))},
        {"add-on price +inf", false, [](Item& i) { i.price = kInf; }, ruleRefusal(RefusalCode::AmountOutOfRange, "price", "inf")},
        {"add-on price NaN", false, [](Item& i) { i.price = kNaN; }, ruleRefusal(RefusalCode::AmountOutOfRange, "price", "nan")},
        {"add-on price -5", false, [](Item& i) { i.price = -5; }, ruleRefusal(RefusalCode::AmountOutOfRange, "price", "-5")},
        {"add-on price 1e15", false, [](Item& i) { i.price = 1e15; },
         ruleRefusal(RefusalCode::AmountOutOfRange, "price", "1000000000000000")},
        {"add-on with a 100,000-character name", false, [&](Item& i) { i.name = longName; },
         ruleRefusal(RefusalCode::NameTooLong, "name", longName)},
    };
    for (const Case& c : cases) {
        for (const bool editing : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (editing ? " (edit)" : " (add)"));
            // A copy, so the valid service and add-on stay unspoiled for the later cases.
            Item item = c.isService ? service : addOn;
            // Gives the item a name different from the stored one, for the add and the edit alike.
            // It comes before the change; appended afterwards, it would turn the blank name into a
            // valid one.
            item.name += QStringLiteral(" 2");
            // Without an id the save is an add; with the stored id it is an edit of that record.
            if (editing) item.id = c.isService ? storedService->id : storedAddOn->id;
            c.change(item);
            expectRefused<Item>(db(), [&] { return items.saveServiceOrAddOn(stocker, item); }, {c.refusal});
        }
    }
}

}  // namespace
}  // namespace korval::test
