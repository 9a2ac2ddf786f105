/*
 * Checks the four written forms of Item (row, cloud create, cloud update and export) and the two
 * readers, fromMap and fromServer. The sample items from itemCases are written, compared with the
 * expected key lists, read back and written again, so a value lost on either path shows up. Other
 * tests feed hand-made JSON to the readers to settle the choice of primary unit, the detection of
 * nested unit forms, and which odd values are converted or refused. The display name test changes
 * the active language, which is shared state, and puts it back at the end.
 */
#include "record_test_support.h"

#include "korval_shared/l10n/active_language.h"
#include "korval_shared/models/item.h"
#include "korval_shared/utils/value_readers.h"

namespace korval {
namespace {

using test::keysOf;

// The row form holds stock and the production flag but no "units" key, so an item read from a
// plain row has no units.
const std::vector<std::string> kRowKeys{
    "id",       "name",         "nameEn",            "image",              "type",
    "unit",     "taxPerc",      "qty",               "price",              "category",
    "categoryName", "lowStockThreshold", "qtyReminderEnabled", "expiryReminderEnabled", "isProductionItem",
    "reorderIndex", "syncStatus", "lastModified"};
// The cloud form uses "_id", adds "units" and leaves out qty, isProductionItem and syncStatus.
const std::vector<std::string> kCreateKeys{
    "_id",  "name",  "nameEn",   "image", "type",         "unit",              "taxPerc",            "price",
    "category", "units", "categoryName", "lowStockThreshold", "qtyReminderEnabled", "expiryReminderEnabled",
    "reorderIndex", "lastModified"};
// Same keys as for create, but "units" comes before "category" here. The order is compared, so the
// two lists can't be merged.
const std::vector<std::string> kUpdateKeys{
    "_id",  "name",  "nameEn",   "image", "type",         "unit",              "taxPerc",            "price",
    "units", "category", "categoryName", "lowStockThreshold", "qtyReminderEnabled", "expiryReminderEnabled",
    "reorderIndex", "lastModified"};
// The row keys plus "units", placed just before syncStatus.
const std::vector<std::string> kExportKeys{
    "id",       "name",         "nameEn",            "image",              "type",
    "unit",     "taxPerc",      "qty",               "price",              "category",
    "categoryName", "lowStockThreshold", "qtyReminderEnabled", "expiryReminderEnabled", "isProductionItem",
    "reorderIndex", "units", "syncStatus", "lastModified"};

// Builds a filled unit whose prices scale with the factor, so units stay distinguishable: factor
// 12 gives price 120, minimum price 108 and purchase price 78. syncStatus is not set, which later
// tests rely on to tell a row unit from a cloud one.
ItemUnit unitOf(const QString& id, const QString& measure, double factor)
{
    return ItemUnit{.id = id, .item = QStringLiteral("it1"), .unitId = measure, .name = QStringLiteral("وحدة ") + id,
                    .nameEn = QStringLiteral("Unit ") + id, .serialNo = QStringLiteral("SN-") + id, .qty = factor,
                    .price = 10 * factor, .minSellPrice = 9 * factor, .purchasePrice = 6.5 * factor,
                    .lastModified = test::localStamp()};
}

struct ItemCase {
    const char* name;
    Item item;
};

// The samples cover the edges: a price of 0.0 that must not turn into null, no price at all, a
// null unit text, no units, local and UTC stamps, and a syncStatus of 1, unset and -1.
std::vector<ItemCase> itemCases()
{
    return {
        {"goods with two units, every field set",
         Item{.id = QStringLiteral("it1"), .name = QStringLiteral("أرز"), .nameEn = QStringLiteral("Rice"),
              .image = QStringLiteral("img/rice.png"), .type = QStringLiteral("item"), .unit = QStringLiteral("u2"),
              .taxPerc = 15, .qty = 42.75, .price = 0.0, .category = QStringLiteral("c1"),
              .categoryName = QStringLiteral("حبوب"), .lowStockThreshold = 5, .qtyReminderEnabled = true,
              .expiryReminderEnabled = true, .isProductionItem = true, .reorderIndex = 3,
              .units = {unitOf(QStringLiteral("u1"), QStringLiteral("m1"), 1),
                        unitOf(QStringLiteral("u2"), QStringLiteral("m2"), 12)},
              .syncStatus = 1, .lastModified = test::localStamp()}},
        {"service without units or optionals",
         Item{.id = QStringLiteral("it2"), .name = QStringLiteral("توصيل"), .type = QStringLiteral("service"),
              .unit = QString(), .taxPerc = 0, .lastModified = test::utcStamp()}},
        {"add-on with a price",
         Item{.id = QStringLiteral("it3"), .name = QStringLiteral("جبن"), .type = QStringLiteral("add"),
              .taxPerc = 5, .price = 2.5, .reorderIndex = 9999, .syncStatus = -1, .lastModified = test::localStamp()}},
    };
}

TEST(ItemRecord, RowRoundTripKeepsEveryValueInKeyOrder)
{
    for (const auto& c : itemCases()) {
        SCOPED_TRACE(c.name);
        const Json row = c.item.toMap();
        EXPECT_EQ(keysOf(row), kRowKeys);
        // The rate is stored as a real even when it is whole, as with 15, 0 and 5 in the samples.
        EXPECT_TRUE(row["taxPerc"].is_number_float());
        EXPECT_EQ(row["qtyReminderEnabled"], c.item.qtyReminderEnabled ? 1 : 0);
        // Zero and absent are different prices: the first sample stores 0.0, the second null.
        EXPECT_EQ(row["price"].is_null(), !c.item.price.has_value());

        const Item back = Item::fromMap(row);
        EXPECT_SAME_JSON(back.toMap(), row);
        EXPECT_TRUE(back.units.empty());  // rows never hold the units
        // With no units to choose from, the reader keeps the stored unit text as it is, so "u2"
        // survives although the unit itself is not in the row.
        EXPECT_EQ(back.unit, c.item.unit);
        EXPECT_EQ(back.price, c.item.price);
    }
}

TEST(ItemRecord, CloudDocumentsCarryTheSameKeysWithoutStockOrProductionFlag)
{
    for (const auto& c : itemCases()) {
        SCOPED_TRACE(c.name);
        const Json create = c.item.toServerCreate();
        const Json update = c.item.toServerUpdate();
        EXPECT_EQ(keysOf(create), kCreateKeys);
        EXPECT_EQ(keysOf(update), kUpdateKeys);
        // Cloud documents carry real booleans where the row has 0 or 1.
        EXPECT_TRUE(create["qtyReminderEnabled"].is_boolean());
        // Stops the test on a size mismatch before the loop indexes the list.
        ASSERT_EQ(create["units"].size(), c.item.units.size());
        for (size_t i = 0; i < c.item.units.size(); ++i) {
            // Nested units use their update form in both documents, also when the item itself is
            // being created.
            EXPECT_SAME_JSON(create["units"][i], c.item.units[i].toServerUpdate());
            EXPECT_SAME_JSON(update["units"][i], c.item.units[i].toServerUpdate());
        }

        // Both documents are read and written again in the create form. Matching the same text
        // shows that they carry equal values despite their different key order.
        for (const Json& doc : {create, update}) {
            const Item back = Item::fromServer(doc);
            // Anything read from the cloud gets status 1, even the sample whose own status is -1.
            EXPECT_EQ(back.syncStatus, 1);
            // Stock is not part of the document, so the 42.75 of the first sample reads back as 0;
            // the production flag is lost in the same way.
            EXPECT_EQ(back.qty, 0);
            EXPECT_FALSE(back.isProductionItem);
            EXPECT_SAME_JSON(back.toServerCreate(), create);
            for (const ItemUnit& u : back.units) EXPECT_EQ(u.syncStatus, 1);
        }
    }
}

TEST(ItemRecord, ExportFormNestsUnitRowsAndReadsBackWhole)
{
    for (const auto& c : itemCases()) {
        SCOPED_TRACE(c.name);
        // Export nests each unit as a row, not in the cloud form, and fromMap can read the whole
        // item back, including the stock and units that a cloud document or a plain row would
        // lose.
        const Json out = c.item.toExport();
        EXPECT_EQ(keysOf(out), kExportKeys);
        ASSERT_EQ(out["units"].size(), c.item.units.size());
        for (size_t i = 0; i < c.item.units.size(); ++i)
            EXPECT_SAME_JSON(out["units"][i], c.item.units[i].toMap());

        const Item back = Item::fromMap(out);
        EXPECT_SAME_JSON(back.toExport(), out);
    }
}

TEST(ItemRecord, ExportFillsMissingIdsOfItemAndUnits)
{
    // Neither the item nor its unit has an id, so generation is checked on both levels.
    Item item{.name = QStringLiteral("x"), .units = {ItemUnit{.name = QStringLiteral("y")}}};
    const Json out = item.toExport();
    EXPECT_EQ(out["id"].get<std::string>().size(), 24u);
    EXPECT_EQ(out["units"][0]["id"].get<std::string>().size(), 24u);
    // The generated id goes into the output only. The item stays without one, and the cloud form
    // below writes null instead of generating an id.
    EXPECT_FALSE(item.id.has_value());
    EXPECT_TRUE(item.toServerCreate()["_id"].is_null());
    EXPECT_TRUE(item.toServerCreate()["units"][0]["_id"].is_null());
}

// The stored "unit" settles on one of the item's own units whenever it has any.
TEST(ItemRecord, PrimaryUnitChoice)
{
    // Cloud forms of two units whose ids (U1, U2) and measures (M1, M2) differ, so the result
    // shows which of the two was matched.
    const Json u1 = unitOf(QStringLiteral("U1"), QStringLiteral("M1"), 1).toServerUpdate();
    const Json u2 = unitOf(QStringLiteral("U2"), QStringLiteral("M2"), 6).toServerUpdate();
    Json u3NoMeasure = unitOf(QStringLiteral("U3"), QString(), 3).toServerUpdate();
    // A row-form unit with a null id: it can be picked by its measure but has no id to store.
    Json rowUnitNoId = unitOf(QStringLiteral("x"), QStringLiteral("M1"), 1).toMap();
    rowUnitNoId["id"] = nullptr;

    struct Case {
        const char* name;
        Json unit;  // null: no "unit" key
        Json units;  // null: no "units" key
        QString expected;
    };
    // With units present, the text is matched against unit ids and measures: "M2" matches the
    // measure of U2 and becomes "U2", while "nope" matches nothing and takes the first, "U1". An
    // empty text prefers a unit without a measure. If the picked unit has no id, the first unit's
    // id is used, as "M1" gives "U2" in the last case; if that is missing too, the text stays
    // "M1".
    const std::vector<Case> cases{
        {"row keeps an item-unit id", "U2", nullptr, "U2"},
        {"row keeps any other text", "whatever", nullptr, "whatever"},
        {"row without unit", nullptr, nullptr, ""},
        {"number in a row reads as its text", 7, nullptr, "7"},
        {"names one of its units", "U2", Json::array({u1, u2}), "U2"},
        {"names a unit of measure", "M2", Json::array({u1, u2}), "U2"},
        {"matches nothing", "nope", Json::array({u1, u2}), "U1"},
        {"empty takes the unit without a measure", "", Json::array({u1, u3NoMeasure}), "U3"},
        {"empty without such a unit takes the first", "", Json::array({u1, u2}), "U1"},
        {"missing behaves as empty", nullptr, Json::array({u2, u1}), "U2"},
        {"document without units keeps its text", "M2", nullptr, "M2"},
        {"empty unit list keeps the text", "M2", Json::array(), "M2"},
        {"picked unit without id keeps the text", "M1", Json::array({rowUnitNoId}), "M1"},
        {"picked unit without id falls to the first unit's id", "M1", Json::array({u2, rowUnitNoId}), "U2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json doc{{"_id", "it1"}, {"name", "n"}};
        // A null in the table means that the key is left out, so these cases test an absent key
        // and not a stored null.
        if (!c.unit.is_null()) doc["unit"] = c.unit;
        if (!c.units.is_null()) doc["units"] = c.units;
        EXPECT_EQ(Item::fromServer(doc).unit, c.expected);
        // The same content is read again as a row. Both readers must settle on the same unit, or
        // an item would change its primary unit depending on where it was loaded from.
        doc.erase("_id");
        EXPECT_EQ(Item::fromMap(doc).unit, c.expected);
    }
}

TEST(ItemRecord, NestedUnitsReadAsRowsOrDocumentsInOrder)
{
    Json rowUnit = unitOf(QStringLiteral("R1"), QStringLiteral("M1"), 1).toMap();
    // Row units store the flag as 1 and cloud units as true. Each reader accepts its own form, so
    // the flags below also show that the right reader was chosen.
    rowUnit["isScaleItem"] = 1;
    Json docUnit = unitOf(QStringLiteral("D1"), QStringLiteral("M2"), 2).toServerUpdate();
    docUnit["isScaleItem"] = true;
    // Carries both id keys to show which one decides the form.
    Json bothIds = rowUnit;
    bothIds["id"] = "B1";
    bothIds["_id"] = "other";

    // The form is decided for each unit separately, so one list can mix rows and cloud documents,
    // even inside an item that is itself read as a row.
    const Item item = Item::fromMap(Json{{"units", Json::array({rowUnit, docUnit, bothIds})}});
    ASSERT_EQ(item.units.size(), 3u);
    EXPECT_EQ(item.units[0].id, QStringLiteral("R1"));
    EXPECT_TRUE(item.units[0].isScaleItem);
    // Status 0 against 1 below tells the two readers apart, since only the cloud reader sets 1.
    EXPECT_EQ(item.units[0].syncStatus, 0);
    EXPECT_EQ(item.units[1].id, QStringLiteral("D1"));  // read as a cloud unit
    EXPECT_TRUE(item.units[1].isScaleItem);
    EXPECT_EQ(item.units[1].syncStatus, 1);
    EXPECT_EQ(item.units[2].id, QStringLiteral("B1"));  // "id" wins over "_id"
}

TEST(ItemRecord, ReadersAcceptLenientValuesAndRefuseWrongKinds)
{
    struct Case {
        const char* name;
        Json row;
        // When true, the read must throw and check stays empty; otherwise check must be set,
        // because it is called on the result.
        bool fails;
        std::function<void(const Item&)> check;
    };
    // Leniency depends on the field. The ordering cuts 3.7 to 3 but rejects the text "3.7" and
    // falls back to 9999. Unreadable text gives 0 for stock but no price. The production flag
    // takes true or "1" but not "true", while a reminder flag reads 2 as off and throws on a
    // boolean. The threshold refuses even 5.0, and a fault in a nested unit fails the whole item.
    const std::vector<Case> cases{
        {"empty row", Json::object(), false,
         [](const Item& i) {
             EXPECT_EQ(i.type, "item");
             EXPECT_EQ(i.name, "");
             EXPECT_EQ(i.reorderIndex, 9999);
             EXPECT_EQ(i.syncStatus, 0);
             EXPECT_FALSE(i.price.has_value());
             EXPECT_TRUE(test::isNearNow(i.lastModified));
         }},
        {"ordering as text", Json{{"reorderIndex", "12"}}, false, [](const Item& i) { EXPECT_EQ(i.reorderIndex, 12); }},
        {"ordering as real", Json{{"reorderIndex", 3.7}}, false, [](const Item& i) { EXPECT_EQ(i.reorderIndex, 3); }},
        {"ordering unreadable", Json{{"reorderIndex", "3.7"}}, false,
         [](const Item& i) { EXPECT_EQ(i.reorderIndex, 9999); }},
        {"reals as text", Json{{"taxPerc", "15"}, {"qty", "abc"}, {"price", "abc"}}, false,
         [](const Item& i) {
             EXPECT_EQ(i.taxPerc, 15);
             EXPECT_EQ(i.qty, 0);
             EXPECT_FALSE(i.price.has_value());
         }},
        {"production flag as text one", Json{{"isProductionItem", "1"}}, false,
         [](const Item& i) { EXPECT_TRUE(i.isProductionItem); }},
        {"production flag as boolean", Json{{"isProductionItem", true}}, false,
         [](const Item& i) { EXPECT_TRUE(i.isProductionItem); }},
        {"production flag as text true", Json{{"isProductionItem", "true"}}, false,
         [](const Item& i) { EXPECT_FALSE(i.isProductionItem); }},
        {"reminder flag 2", Json{{"qtyReminderEnabled", 2}}, false,
         [](const Item& i) { EXPECT_FALSE(i.qtyReminderEnabled); }},
        {"units null", Json{{"units", nullptr}}, false, [](const Item& i) { EXPECT_TRUE(i.units.empty()); }},
        {"units not a list", Json{{"units", "u1"}}, true, {}},
        {"unit element not a map", Json{{"units", Json::array({1})}}, true, {}},
        {"reminder flag as boolean in a row", Json{{"qtyReminderEnabled", true}}, true, {}},
        {"threshold as text", Json{{"lowStockThreshold", "5"}}, true, {}},
        {"threshold as real", Json{{"lowStockThreshold", 5.0}}, true, {}},
        {"optional text as number", Json{{"category", 3}}, true, {}},
        {"nested unit with a bad flag", Json{{"units", Json::array({Json{{"id", "u"}, {"isScaleItem", "1"}}})}}, true,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fails) {
            EXPECT_THROW(Item::fromMap(c.row), ConversionError);
        } else {
            c.check(Item::fromMap(c.row));
        }
    }
}

TEST(ItemRecord, CloudReminderFlagsAreOnOnlyForBooleanTrue)
{
    // The cloud reader is the reverse of the row reader: 1 counts as off here, although it means
    // on in a row, and no wrong kind throws.
    const std::vector<std::pair<Json, bool>> cases{{true, true}, {1, false}, {false, false}, {"true", false}};
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value.dump());
        // The document also sends syncStatus 0, which must be overridden by 1.
        const Item i = Item::fromServer(Json{{"_id", "a"}, {"qtyReminderEnabled", value}, {"expiryReminderEnabled", value},
                                             {"syncStatus", 0}, {"qty", 5}});
        EXPECT_EQ(i.qtyReminderEnabled, expected);
        EXPECT_EQ(i.expiryReminderEnabled, expected);
        EXPECT_EQ(i.syncStatus, 1);
        EXPECT_EQ(i.id, QStringLiteral("a"));
    }
}

TEST(ItemRecord, DisplayNamePrefersEnglishUnlessArabicOrNoView)
{
    const Item named{.name = QStringLiteral("أرز"), .nameEn = QStringLiteral("Rice")};
    const Item blankEn{.name = QStringLiteral("أرز"), .nameEn = QString()};
    // The language is shared by all code in the process, so it is saved here and restored after
    // the loop; otherwise later tests would run in the last language set.
    const UiLanguage before = ActiveLanguage::current();
    // Each entry gives the result for an item with both names, then for one with a blank English
    // name. The blank case falls back to the Arabic name in all four settings, so English never
    // yields an empty label when a main name exists.
    const std::vector<std::tuple<UiLanguage, QString, QString>> cases{
        {UiLanguage::NoView, "أرز", "أرز"},
        {UiLanguage::NoLocalisation, "Rice", "أرز"},
        {UiLanguage::Arabic, "أرز", "أرز"},
        {UiLanguage::English, "Rice", "أرز"},
    };
    for (const auto& [lang, expectNamed, expectBlank] : cases) {
        ActiveLanguage::set(lang);
        EXPECT_EQ(named.displayName(), expectNamed);
        EXPECT_EQ(blankEn.displayName(), expectBlank);
    }
    ActiveLanguage::set(before);
}

}  // namespace
}  // namespace korval
