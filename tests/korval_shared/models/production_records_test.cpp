/*
 * Checks the BOM, BOMItem and WorkOrder records against their row form, and the exception that
 * carries a code with parameters. BOM and BOMItem are written by toMap, passed through JSON text
 * and read by fromMap, each with a full and a sparse sample. WorkOrder is only read here: it keeps
 * six columns but still refuses wrong types in others. The refusal tests take a full row and
 * change one column at a time, so a throw points at that column.
 */
#include "korval_shared/exceptions/production_exception.h"
#include "korval_shared/models/bom.h"
#include "korval_shared/models/bom_item.h"
#include "korval_shared/models/work_order.h"
#include "korval_shared/utils/value_readers.h"
#include "record_test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace korval {
namespace {

using test::keysOf;
using test::localAt;
using test::with;
using test::without;

// Order counts: keysOf lists the keys as the row holds them, and the vectors are compared position
// by position.
const std::vector<std::string> kBomKeys = {"id",
                                           "itemId",
                                           "revision",
                                           "isActive",
                                           "notes",
                                           "estimatedLaborHours",
                                           "estimatedMachineHours",
                                           "overheadPerUnit",
                                           "productionMode",
                                           "syncStatus",
                                           "lastModified"};
const std::vector<std::string> kBomItemKeys = {"id",        "bomId", "itemId", "qty",
                                               "unitId",    "scrapPerc", "notes", "lastModified"};

// A material with its optional fields present. The time has 9 microseconds beyond its 120
// milliseconds, which a text with three decimals would lose.
BOMItem fullMaterial()
{
    return {.id = QStringLiteral("bi-1"),
            .bomId = QStringLiteral("bom-1"),
            .itemId = QStringLiteral("flour"),
            .qty = 0.25,
            .unitId = QStringLiteral("kg"),
            .scrapPerc = 2.5,
            .notes = QStringLiteral("sifted"),
            .lastModified = localAt(2024, 3, 5, 9, 7, 3, 120, 9)};
}

// The opposite sample: no id, no optional values and a zero quantity. bomId is a null QString, yet
// it has to be written as text, because the reader refuses a null in that column.
BOMItem sparseMaterial()
{
    return {.bomId = QString(), .itemId = QStringLiteral("salt"), .qty = 0, .unitId = std::nullopt, .scrapPerc = std::nullopt};
}

// revision 3 and isActive false differ from the reader's defaults of 1 and true, so a column that
// was skipped would show. estimatedMachineHours is a present zero and must not come back as
// absent.
BOM fullBom()
{
    return {.id = QStringLiteral("bom-1"),
            .itemId = QStringLiteral("bread"),
            .revision = 3,
            .isActive = false,
            .notes = QStringLiteral("winter recipe"),
            .estimatedLaborHours = 0.5,
            .estimatedMachineHours = 0.0,
            .overheadPerUnit = 1.75,
            .productionMode = QStringLiteral("manual"),
            .syncStatus = 1,
            .lastModified = *DateTime::parse(QStringLiteral("2024-03-05T06:07:03.120Z")),
            .items = {fullMaterial(), sparseMaterial()}};
}

BOM sparseBom() { return {.itemId = QStringLiteral("cake"), .productionMode = QStringLiteral("auto")}; }

TEST(BOMRecord, RowRoundTripKeepsEveryValueInKeyOrder)
{
    for (const BOM& b : {fullBom(), sparseBom()}) {
        SCOPED_TRACE(ss(b.itemId));
        const Json row = b.toMap();
        EXPECT_EQ(keysOf(row), kBomKeys);
        // The flag has to be a number, because fromMap refuses a JSON true in this column.
        EXPECT_TRUE(row["isActive"].is_number_integer());
        BOM expected = b;
        expected.items.clear();  // materials are rows of their own table
        // A record made without an id has one by the time its row is written, so the expected copy
        // takes over the id found in the row.
        expected.id = qs(row["id"].get<std::string>());
        // The row goes through text and back before it is read, so a value that JSON text cannot
        // carry unchanged is caught as well.
        EXPECT_EQ(BOM::fromMap(*parseJson(dumpJson(row))), expected);
    }
    const Json sparse = sparseBom().toMap();
    for (const char* key : {"notes", "estimatedLaborHours", "estimatedMachineHours", "overheadPerUnit"})
        EXPECT_TRUE(sparse[key].is_null()) << key;
    EXPECT_EQ(sparse["isActive"], 1);
    EXPECT_EQ(fullBom().toMap()["isActive"], 0);
    // Two records made without an id must not end up with the same one.
    EXPECT_NE(sparseBom().toMap()["id"], sparse["id"]);
}

TEST(BOMRecord, ReaderDefaultsAndFlagValues)
{
    const Json minimal = {{"id", "bom-2"}, {"itemId", "cake"}};
    // The row has no lastModified, so the reader takes the current time. Reading the clock before
    // and after brackets that value without needing a tolerance.
    const DateTime before = DateTime::now();
    const BOM b = BOM::fromMap(minimal);
    EXPECT_EQ(b.revision, 1);
    EXPECT_TRUE(b.isActive);
    EXPECT_EQ(b.productionMode, "auto");
    EXPECT_EQ(b.syncStatus, 0);
    EXPECT_TRUE(b.lastModified >= before && b.lastModified <= DateTime::now());
    EXPECT_FALSE(b.estimatedLaborHours.has_value());

    // Null counts as active, like a missing key. Of the numbers tried only 1 does: 2 and -1 read
    // as inactive and are not refused.
    const std::vector<std::pair<Json, bool>> flags = {{nullptr, true}, {1, true}, {0, false}, {2, false}, {-1, false}};
    for (const auto& [value, active] : flags) EXPECT_EQ(BOM::fromMap(with(minimal, "isActive", value)).isActive, active) << value;

    // A list of materials inside the row is ignored: the record comes back with none, although the
    // row carries one.
    Json withMaterials = fullBom().toMap();
    withMaterials["items"] = Json::array({fullMaterial().toMap()});
    EXPECT_TRUE(BOM::fromMap(withMaterials).items.empty());
    // A whole number is accepted in a real column, so 2 gives 2.0. The reverse does not hold: the
    // next test has 2.0 refused for revision.
    EXPECT_EQ(BOM::fromMap(with(minimal, "overheadPerUnit", 2)).overheadPerUnit, 2.0);
}

TEST(BOMRecord, ReaderRefusesWrongKinds)
{
    const Json row = fullBom().toMap();
    // Numbers given as text are not parsed, a real is refused in an integer column even when it is
    // whole, and the word CURRENT_TIMESTAMP is not turned into a time.
    const std::vector<std::pair<const char*, Json>> cases = {
        {"itemId", nullptr},
        {"itemId", 5},
        {"id", 5},
        {"revision", "2"},
        {"revision", 2.0},
        {"isActive", "1"},
        {"isActive", true},
        {"notes", 3},
        {"estimatedLaborHours", "0.5"},
        {"estimatedMachineHours", "1"},
        {"overheadPerUnit", "x"},
        {"productionMode", 1},
        {"syncStatus", "0"},
        {"lastModified", "CURRENT_TIMESTAMP"},
        {"lastModified", "yesterday"},
    };
    for (const auto& [key, value] : cases)
        EXPECT_THROW(BOM::fromMap(with(row, key, value)), ConversionError) << key << " = " << dumpJson(value);
    // A missing itemId must fail just as a null one does, since there is no default for it.
    EXPECT_THROW(BOM::fromMap(without(row, "itemId")), ConversionError);
}

TEST(BOMItemRecord, RowRoundTripKeepsEveryValueInKeyOrder)
{
    for (const BOMItem& m : {fullMaterial(), sparseMaterial()}) {
        SCOPED_TRACE(ss(m.itemId));
        const Json row = m.toMap();
        EXPECT_EQ(keysOf(row), kBomItemKeys);
        BOMItem expected = m;
        expected.id = qs(row["id"].get<std::string>());
        EXPECT_EQ(BOMItem::fromMap(*parseJson(dumpJson(row))), expected);
    }
    const Json sparse = sparseMaterial().toMap();
    for (const char* key : {"unitId", "scrapPerc", "notes"}) EXPECT_TRUE(sparse[key].is_null()) << key;
}

TEST(BOMItemRecord, ReaderDefaultsAndRefusals)
{
    const Json row = fullMaterial().toMap();
    // A null qty reads as 0, while a null scrapPerc stays absent. After reading, an unset quantity
    // can therefore not be told from a zero one.
    EXPECT_EQ(BOMItem::fromMap(with(row, "qty", nullptr)).qty, 0.0);
    EXPECT_EQ(BOMItem::fromMap(with(row, "qty", 3)).qty, 3.0);
    EXPECT_EQ(BOMItem::fromMap(with(row, "scrapPerc", nullptr)).scrapPerc, std::nullopt);
    const DateTime before = DateTime::now();
    const DateTime read = BOMItem::fromMap(without(row, "lastModified")).lastModified;
    EXPECT_TRUE(read >= before && read <= DateTime::now());

    const std::vector<std::pair<const char*, Json>> cases = {
        {"qty", "2"},      {"scrapPerc", "1.5"}, {"bomId", nullptr}, {"itemId", nullptr},
        {"unitId", 5},     {"notes", false},     {"id", 1},          {"lastModified", "CURRENT_TIMESTAMP"},
    };
    for (const auto& [key, value] : cases)
        EXPECT_THROW(BOMItem::fromMap(with(row, key, value)), ConversionError) << key << " = " << dumpJson(value);
}

// A row with all fifteen columns filled. The quantities mix reals with an integer, and the dates
// mix a form with T and no zone with a spaced form ending in Z, so reading it also shows that
// these spellings are accepted.
Json workOrderRow()
{
    return {{"id", "wo-1"},
            {"serialNo", "WO-0001"},
            {"itemId", "bread"},
            {"qtyOrdered", 100.0},
            {"qtyCompleted", 40},
            {"qtyScrap", 2.5},
            {"status", "in_progress"},
            {"costCenterId", "cc-1"},
            {"bomId", "bom-1"},
            {"productionUnitId", "unit-1"},
            {"startDate", "2024-03-05T08:00:00.000"},
            {"endDate", "2024-03-06 17:30:00Z"},
            {"notes", "rush"},
            {"syncStatus", 0},
            {"lastModified", "2024-03-05T09:07:03.120"}};
}

TEST(WorkOrderRecord, ReadsTheSixKeptFields)
{
    const WorkOrder expected{.id = QStringLiteral("wo-1"),
                             .serialNo = QStringLiteral("WO-0001"),
                             .itemId = QStringLiteral("bread"),
                             .qtyOrdered = 100,
                             .qtyCompleted = 40,
                             .status = QStringLiteral("in_progress")};
    EXPECT_EQ(WorkOrder::fromMap(workOrderRow()), expected);

    // Nulls every column but itemId, the one column the reader insists on. The quantities then
    // fall back to 0 and the status to "open", while id and serialNo stay unset.
    Json nulls = workOrderRow();
    for (auto it = nulls.begin(); it != nulls.end(); ++it)
        if (it.key() != "itemId") it.value() = nullptr;
    EXPECT_EQ(WorkOrder::fromMap(nulls),
              (WorkOrder{.itemId = QStringLiteral("bread"), .qtyOrdered = 0, .qtyCompleted = 0, .status = QStringLiteral("open")}));
    EXPECT_EQ(WorkOrder::fromMap(Json{{"itemId", "bread"}}).status, "open");
}

TEST(WorkOrderRecord, ReaderRefusesWrongKindsInKeptAndUnkeptColumns)
{
    // Columns such as qtyScrap, costCenterId and startDate are not kept in the record, yet a wrong
    // type in them must still throw. Dropping those checks because the values go unused would
    // break this test.
    const Json row = workOrderRow();
    const std::vector<std::pair<const char*, Json>> cases = {
        {"itemId", nullptr},   {"serialNo", 7},         {"qtyOrdered", "5"},  {"qtyCompleted", true},
        {"status", 1},         {"qtyScrap", "1"},       {"costCenterId", 1},  {"bomId", 1},
        {"productionUnitId", 1.5}, {"notes", false},    {"startDate", "abc"}, {"endDate", 20240306},
        {"lastModified", "CURRENT_TIMESTAMP"},          {"syncStatus", "0"},
    };
    for (const auto& [key, value] : cases)
        EXPECT_THROW(WorkOrder::fromMap(with(row, key, value)), ConversionError) << key << " = " << dumpJson(value);
}

TEST(ProductionExceptionType, CarriesItsCodeAndParameters)
{
    // Caught as std::exception to show that a handler for the base class receives this type too.
    // what() gives the code but not the parameters, which need the cast.
    try {
        throw ProductionException(QStringLiteral("productionMaterialNotFound"), Json{{"materialId", "flour"}});
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "ProductionException(productionMaterialNotFound)");
        const auto* pe = dynamic_cast<const ProductionException*>(&e);
        ASSERT_NE(pe, nullptr);
        EXPECT_EQ(pe->code(), "productionMaterialNotFound");
        EXPECT_EQ(pe->params()["materialId"], "flour");
    }
    const ProductionException bare(QStringLiteral("productionQtyInvalid"));
    // Without parameters, params() must be an empty object and not null. The check for emptiness
    // alone would not tell them apart, because a null Json counts as empty too.
    EXPECT_TRUE(bare.params().is_object());
    EXPECT_TRUE(bare.params().empty());
}

}  // namespace
}  // namespace korval
