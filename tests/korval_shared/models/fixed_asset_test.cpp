/*
 * Checks how FixedAsset and DepreciationRun turn a cloud document into a stored row. Each record
 * is read with fromServer and, where the row matters, written back with toMap, so the tests cover
 * key order, renamed keys and number kinds along the whole path. Further tests swap one value at a
 * time in a good base document to fix what happens on odd input: convert, fall back to a default,
 * become empty, or throw ConversionError. The two records differ here, as an asset refuses
 * optional texts of the wrong kind while a run turns them into text.
 */
#include "korval_shared/models/depreciation_run.h"
#include "korval_shared/models/fixed_asset.h"
#include "korval_shared/utils/value_readers.h"

#include "record_test_support.h"

#include <gtest/gtest.h>

namespace korval {
namespace {

using namespace test;

// Mixes a date without a zone, one ending in Z and one with microseconds, so the row comparison
// shows that each keeps its exact text.
const char* kAssetDocument = R"({"_id":"fa1","name":"سيارة","nameEn":"Van","category":"vehicles",
  "acquisitionDate":"2024-01-15T00:00:00.000","acquisitionCost":90000.5,"salvageValue":10000,
  "usefulLifeMonths":60,"assetAccountId":"acc-a","accumDeprAccountId":"acc-b","deprExpenseAccountId":"acc-c",
  "status":"disposed","disposalDate":"2024-03-06T10:00:00.000Z","disposalProceeds":45000,
  "disposalJournalEntryId":"je7","disposalNotes":"بيع","accumulatedDepreciation":12000.75,"notes":"n",
  "syncStatus":0,"lastModified":"2024-03-05T09:07:03.120456"})";

// Same values as the document, with two differences: "_id" becomes "id", and syncStatus 0 becomes
// 1 because the reader ignores the incoming status.
const char* kAssetRow = R"({"id":"fa1","name":"سيارة","nameEn":"Van","category":"vehicles",
  "acquisitionDate":"2024-01-15T00:00:00.000","acquisitionCost":90000.5,"salvageValue":10000.0,
  "usefulLifeMonths":60,"assetAccountId":"acc-a","accumDeprAccountId":"acc-b","deprExpenseAccountId":"acc-c",
  "status":"disposed","disposalDate":"2024-03-06T10:00:00.000Z","disposalProceeds":45000.0,
  "disposalJournalEntryId":"je7","disposalNotes":"بيع","accumulatedDepreciation":12000.75,"notes":"n",
  "syncStatus":1,"lastModified":"2024-03-05T09:07:03.120456"})";

TEST(FixedAssetRecord, CloudDocumentBecomesARowInColumnOrder)
{
    // The row is built straight from the parsed record, so a field lost in either direction shows
    // up in the comparisons below.
    const Json row = FixedAsset::fromServer(json(kAssetDocument)).toMap();
    EXPECT_EQ(keysOf(row), (std::vector<std::string>{
                               "id", "name", "nameEn", "category", "acquisitionDate", "acquisitionCost",
                               "salvageValue", "usefulLifeMonths", "assetAccountId", "accumDeprAccountId",
                               "deprExpenseAccountId", "status", "disposalDate", "disposalProceeds",
                               "disposalJournalEntryId", "disposalNotes", "accumulatedDepreciation", "notes",
                               "syncStatus", "lastModified"}));
    EXPECT_EQ(row, json(kAssetRow));
    // Json equality treats 60 and 60.0 as equal, so the whole-row comparison can't catch a month
    // count stored as a real; the number kind needs its own check.
    EXPECT_TRUE(row["usefulLifeMonths"].is_number_integer());

    // With only a name present, each other field shows its fallback.
    const FixedAsset sparse = FixedAsset::fromServer(json(R"({"name":"مكتب"})"));
    EXPECT_FALSE(sparse.id.has_value());
    const Json sparseRow = sparse.toMap();
    // The record itself stays without an id; toMap fills in a generated one of 24 characters when
    // the row is written.
    EXPECT_EQ(sparseRow["id"].get<std::string>().size(), 24u);
    // Absent optional fields are written as null instead of being left out, which keeps the set of
    // columns the same for sparse and full assets.
    for (const char* key : {"nameEn", "disposalDate", "disposalProceeds", "disposalJournalEntryId", "disposalNotes",
                            "notes"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(sparseRow[key].is_null());
    }
    EXPECT_EQ(sparseRow["status"], "active");
    // The life falls back to 1 month, not 0.
    EXPECT_EQ(sparseRow["usefulLifeMonths"], 1);
    EXPECT_EQ(sparseRow["category"], "");
    EXPECT_EQ(sparseRow["acquisitionCost"], 0.0);
    // Missing required dates take the current time on reading, unlike disposalDate, which stays
    // empty.
    EXPECT_TRUE(isNearNow(sparse.acquisitionDate));
    EXPECT_TRUE(isNearNow(sparse.lastModified));
}

TEST(FixedAssetRecord, LenientCloudValues)
{
    const Json base = json(kAssetDocument);
    // A real number is cut to its whole part, so 36.9 gives 36, but text must be a whole number:
    // "36" gives 36, while "36.9" and "x" fall back to 1.
    const struct {
        Json value;
        int months;
    } lives[] = {{36, 36}, {36.9, 36}, {"36", 36}, {"36.9", 1}, {"x", 1}, {nullptr, 1}};
    for (const auto& c : lives) {
        SCOPED_TRACE(dumpJson(c.value));
        EXPECT_EQ(FixedAsset::fromServer(with(base, "usefulLifeMonths", c.value)).usefulLifeMonths, c.months);
    }
    EXPECT_EQ(FixedAsset::fromServer(without(base, "usefulLifeMonths")).usefulLifeMonths, 1);
    EXPECT_EQ(FixedAsset::fromServer(without(base, "status")).status, QStringLiteral("active"));
    // A numeric id is accepted and becomes its text, in contrast to the optional texts refused at
    // the end of this test.
    EXPECT_EQ(FixedAsset::fromServer(with(base, "_id", 42)).id, QStringLiteral("42"));

    // Numeric text is read, but unreadable text leaves the proceeds empty instead of 0, so an
    // unknown amount stays distinct from a sale for nothing.
    const struct {
        Json value;
        std::optional<double> proceeds;
    } proceeds[] = {{45000, 45000.0}, {"12.5", 12.5}, {"x", std::nullopt}, {nullptr, std::nullopt}};
    for (const auto& c : proceeds) {
        SCOPED_TRACE(dumpJson(c.value));
        EXPECT_EQ(FixedAsset::fromServer(with(base, "disposalProceeds", c.value)).disposalProceeds, c.proceeds);
    }
    // A bad disposal date also becomes empty; it neither throws nor takes the current time.
    for (const Json& value : {Json("xyz"), Json(nullptr), Json(5)}) {
        SCOPED_TRACE(dumpJson(value));
        EXPECT_FALSE(FixedAsset::fromServer(with(base, "disposalDate", value)).disposalDate.has_value());
    }
    // The required cost has no empty state, so unreadable text becomes 0.
    EXPECT_EQ(FixedAsset::fromServer(with(base, "acquisitionCost", "abc")).acquisitionCost, 0);

    // Optional texts accept a string or nothing. A number or boolean throws, so one such value
    // makes the whole document unreadable.
    const struct {
        const char* key;
        Json value;
    } refusals[] = {{"nameEn", 5}, {"disposalJournalEntryId", 5}, {"disposalNotes", true}, {"notes", 1}};
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.key);
        EXPECT_THROW(FixedAsset::fromServer(with(base, c.key, c.value)), ConversionError);
    }
}

TEST(DepreciationRunRecord, CloudDocumentBecomesARowInColumnOrder)
{
    const Json document = json(R"({"_id":"dr1","year":2025,"month":3,"runAt":"2025-03-31T23:00:00.000Z",
      "runByUser":"u1","journalEntryId":"je8","assetCount":4,"totalAmount":1250.5,"syncStatus":0,
      "lastModified":"2024-03-05T09:07:03.120456"})");
    // As with assets, "_id" turns into "id" and the incoming syncStatus 0 comes out as 1.
    const Json row = DepreciationRun::fromServer(document).toMap();
    EXPECT_EQ(keysOf(row), (std::vector<std::string>{"id", "year", "month", "runAt", "runByUser", "journalEntryId",
                                                     "assetCount", "totalAmount", "syncStatus", "lastModified"}));
    EXPECT_EQ(row, json(R"({"id":"dr1","year":2025,"month":3,"runAt":"2025-03-31T23:00:00.000Z","runByUser":"u1",
      "journalEntryId":"je8","assetCount":4,"totalAmount":1250.5,"syncStatus":1,
      "lastModified":"2024-03-05T09:07:03.120456"})"));
    // Checked apart from the row comparison, which would also accept 2025.0 for the year.
    EXPECT_TRUE(row["year"].is_number_integer());
    EXPECT_TRUE(row["totalAmount"].is_number_float());
}

TEST(DepreciationRunRecord, EveryCloudValueIsReadLeniently)
{
    const Json base = json(R"({"_id":"dr1","year":2025,"month":3})");
    // Each case changes one key of the base. Reals are cut, so 2025.7 gives 2025 and 3.9 gives 3;
    // null and unreadable text give 0.
    const struct {
        const char* key;
        Json value;
        int expected;
    } cases[] = {
        {"year", "2025", 2025}, {"year", 2025.7, 2025}, {"year", nullptr, 0}, {"year", "x", 0},
        {"month", "12", 12},    {"assetCount", 3.9, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + dumpJson(c.value));
        const DepreciationRun run = DepreciationRun::fromServer(with(base, c.key, c.value));
        // A key other than "year" or "month" is compared with assetCount, so a case for a further
        // field needs its own branch here.
        const int actual = std::string(c.key) == "year" ? run.year : std::string(c.key) == "month" ? run.month
                                                                                                     : run.assetCount;
        EXPECT_EQ(actual, c.expected);
    }
    EXPECT_EQ(DepreciationRun::fromServer(without(base, "year")).year, 0);

    // Wrong kinds in all the fields given, yet nothing throws: texts take the printed value (false
    // gives "false", 9 gives "9"), the amount becomes 0 and both dates take the current time.
    const DepreciationRun garbage = DepreciationRun::fromServer(json(
        R"({"_id":7,"runAt":5,"runByUser":false,"journalEntryId":9,"totalAmount":"abc","lastModified":[]})"));
    EXPECT_EQ(garbage.id, QStringLiteral("7"));
    EXPECT_EQ(garbage.runByUser, QStringLiteral("false"));
    EXPECT_EQ(garbage.journalEntryId, QStringLiteral("9"));
    EXPECT_EQ(garbage.totalAmount, 0);
    EXPECT_TRUE(isNearNow(garbage.runAt));
    EXPECT_TRUE(isNearNow(garbage.lastModified));
    // A missing id stays empty after reading instead of being generated at this stage.
    EXPECT_FALSE(DepreciationRun::fromServer(Json::object()).id.has_value());
}

}  // namespace
}  // namespace korval
