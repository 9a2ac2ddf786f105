/*
 * Checks how ItemUnit travels between memory, a row (toMap and fromMap) and a cloud document
 * (toServerUpdate and fromServer). The round-trip tests write a unit, check its keys and value
 * types, read it back and write it again, so a loss in either direction shows up as a difference.
 * Other tests feed hand-made JSON to the readers to pin down which values are converted, defaulted
 * or refused with ConversionError. The display name test changes the shared ActiveLanguage and has
 * to put it back.
 */
#include "record_test_support.h"

#include "korval_shared/l10n/active_language.h"
#include "korval_shared/models/item_unit.h"
#include "korval_shared/utils/value_readers.h"

namespace korval {
namespace {

using test::keysOf;

// Compared with keysOf as a whole vector, so the order counts as well as the names. A row carries
// id and syncStatus, while the document list below has _id and no syncStatus.
const std::vector<std::string> kRowKeys{"id",    "unitId",        "item",         "name",        "nameEn",
                                        "serialNo", "qty",        "price",        "purchasePrice", "minSellPrice",
                                        "isScaleItem", "pluCode", "scaleUnit",    "syncStatus",  "lastModified"};
const std::vector<std::string> kDocKeys{"_id",   "unitId",        "item",        "name",         "nameEn",
                                        "serialNo", "qty",        "price",       "purchasePrice", "minSellPrice",
                                        "isScaleItem", "pluCode", "scaleUnit",   "lastModified"};

struct UnitCase {
    const char* name;
    ItemUnit unit;
};

// The first unit gives its numbers distinct values, so two swapped keys would show. The second
// leaves nameEn, pluCode and scaleUnit unset and starts with syncStatus -1, which lets the cloud
// test see it replaced.
std::vector<UnitCase> unitCases()
{
    return {
        {"every field set",
         ItemUnit{.id = QStringLiteral("u1"), .item = QStringLiteral("i1"), .unitId = QStringLiteral("m1"),
                  .name = QStringLiteral("كيلو"), .nameEn = QStringLiteral("Kilo"),
                  .serialNo = QStringLiteral("6281000000017"), .qty = 2.5, .price = 11.5, .minSellPrice = 9.25,
                  .purchasePrice = 7.75, .isScaleItem = true, .pluCode = QStringLiteral("0042"),
                  .scaleUnit = QStringLiteral("kg"), .syncStatus = 1, .lastModified = test::localStamp()}},
        {"optionals absent, UTC time",
         ItemUnit{.id = QStringLiteral("u2"), .item = QStringLiteral("i1"), .unitId = QStringLiteral("m2"),
                  .name = QStringLiteral("حبة"), .serialNo = QString(), .qty = 1, .price = 0, .minSellPrice = 0,
                  .purchasePrice = 0, .syncStatus = -1, .lastModified = test::utcStamp()}},
    };
}

TEST(ItemUnitRecord, RowRoundTripKeepsEveryValueInKeyOrder)
{
    for (const auto& c : unitCases()) {
        SCOPED_TRACE(c.name);
        const Json row = c.unit.toMap();
        EXPECT_EQ(keysOf(row), kRowKeys);
        // The flag is an integer in a row but a boolean in the cloud document, so each writer gets
        // its own type check.
        EXPECT_TRUE(row["isScaleItem"].is_number_integer());
        EXPECT_TRUE(row["qty"].is_number_float());
        EXPECT_EQ(row["lastModified"], c.unit.lastModified.toIso().toStdString());

        const ItemUnit back = ItemUnit::fromMap(row);
        EXPECT_SAME_JSON(back.toMap(), row);
        EXPECT_EQ(back.nameEn, c.unit.nameEn);
        EXPECT_EQ(back.pluCode, c.unit.pluCode);
        EXPECT_EQ(back.lastModified, c.unit.lastModified);
    }
}

TEST(ItemUnitRecord, CloudRoundTripKeepsEveryValueAndSetsSyncStatus)
{
    for (const auto& c : unitCases()) {
        SCOPED_TRACE(c.name);
        const Json doc = c.unit.toServerUpdate();
        EXPECT_EQ(keysOf(doc), kDocKeys);
        EXPECT_TRUE(doc["isScaleItem"].is_boolean());

        const ItemUnit back = ItemUnit::fromServer(doc);
        // The document holds no syncStatus, so the reader supplies 1 itself, even for the case
        // that started at -1.
        EXPECT_EQ(back.syncStatus, 1);
        EXPECT_SAME_JSON(back.toServerUpdate(), doc);
    }
}

TEST(ItemUnitRecord, MissingIdIsFilledInTheRowOnlyAndSentAsNull)
{
    const ItemUnit unit{.name = QStringLiteral("x")};
    // Two calls on the same unit must produce two different 24-character ids and leave unit.id
    // unset. Code that needs the generated id has to take it from the row.
    const Json a = unit.toMap();
    const Json b = unit.toMap();
    EXPECT_EQ(a["id"].get<std::string>().size(), 24u);
    EXPECT_NE(a["id"], b["id"]);
    EXPECT_FALSE(unit.id.has_value());
    EXPECT_TRUE(unit.toServerUpdate()["_id"].is_null());
}

TEST(ItemUnitRecord, ReadersAcceptLenientValuesAndRefuseWrongKinds)
{
    struct Case {
        const char* name;
        Json row;
        bool fails;
        // Left empty for rows that must throw. The loop tests fails first, because calling an
        // empty std::function throws std::bad_function_call.
        std::function<void(const ItemUnit&)> check;
    };
    // Leniency depends on the field: qty "12.5" reads as 12.5, price "abc" as 0 and serialNo 123
    // as "123", yet pluCode 42 throws. The scale flag must be an integer, and 2 counts as false
    // because it is not 1.
    const std::vector<Case> cases{
        {"empty row takes defaults", Json::object(), false,
         [](const ItemUnit& u) {
             EXPECT_EQ(u.item, "");
             EXPECT_EQ(u.qty, 0);
             EXPECT_FALSE(u.isScaleItem);
             EXPECT_EQ(u.syncStatus, 0);
             EXPECT_TRUE(test::isNearNow(u.lastModified));
         }},
        {"numbers as text", Json{{"qty", "12.5"}, {"price", "abc"}, {"serialNo", 123}}, false,
         [](const ItemUnit& u) {
             EXPECT_EQ(u.qty, 12.5);
             EXPECT_EQ(u.price, 0);
             EXPECT_EQ(u.serialNo, "123");
         }},
        {"flag 2 is false", Json{{"isScaleItem", 2}}, false, [](const ItemUnit& u) { EXPECT_FALSE(u.isScaleItem); }},
        {"schema default time reads as now", Json{{"lastModified", "CURRENT_TIMESTAMP"}}, false,
         [](const ItemUnit& u) { EXPECT_TRUE(test::isNearNow(u.lastModified)); }},
        {"flag as text", Json{{"isScaleItem", "1"}}, true, {}},
        {"flag as boolean", Json{{"isScaleItem", true}}, true, {}},
        {"time not text", Json{{"lastModified", 1700000000}}, true, {}},
        {"optional text as number", Json{{"pluCode", 42}}, true, {}},
        {"syncStatus as text", Json{{"syncStatus", "1"}}, true, {}},
        {"syncStatus as real", Json{{"syncStatus", 1.0}}, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fails) {
            EXPECT_THROW(ItemUnit::fromMap(c.row), ConversionError);
        } else {
            c.check(ItemUnit::fromMap(c.row));
        }
    }
}

TEST(ItemUnitRecord, CloudScaleFlagIsOnOnlyForBooleanTrue)
{
    const std::vector<std::pair<Json, bool>> cases{
        {true, true}, {false, false}, {1, false}, {"true", false}, {nullptr, false}};
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value.dump());
        Json doc{{"_id", "u9"}, {"syncStatus", 0}};
        // The null case leaves the key out altogether, so it tests an absent flag and not an
        // explicit null.
        if (!value.is_null()) doc["isScaleItem"] = value;
        const ItemUnit u = ItemUnit::fromServer(doc);
        EXPECT_EQ(u.isScaleItem, expected);
        EXPECT_EQ(u.id, QStringLiteral("u9"));
        EXPECT_EQ(u.syncStatus, 1);
    }
}

TEST(ItemUnitRecord, DisplayNameIsEnglishOnlyUnderEnglish)
{
    const ItemUnit named{.name = QStringLiteral("علبة"), .nameEn = QStringLiteral("Box")};
    const ItemUnit blankEn{.name = QStringLiteral("علبة"), .nameEn = QString()};
    const UiLanguage before = ActiveLanguage::current();
    const std::vector<std::tuple<UiLanguage, QString, QString>> cases{
        {UiLanguage::NoView, "علبة", "علبة"},
        {UiLanguage::NoLocalisation, "علبة", "علبة"},
        {UiLanguage::Arabic, "علبة", "علبة"},
        {UiLanguage::English, "Box", "علبة"},
    };
    for (const auto& [lang, expectNamed, expectBlank] : cases) {
        ActiveLanguage::set(lang);
        EXPECT_EQ(named.displayName(), expectNamed);
        EXPECT_EQ(blankEn.displayName(), expectBlank);
    }
    // The language outlives this test, so it is restored for later ones. The checks above use
    // EXPECT, which carries on after a failure; an ASSERT would return early and skip this line.
    ActiveLanguage::set(before);
}

}  // namespace
}  // namespace korval
