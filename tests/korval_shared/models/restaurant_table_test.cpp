/*
 * Checks the two readers of a table record, fromMap for rows and fromServer for cloud documents.
 * fullTable supplies the sample, toMap turns it into a row, and expectSame compares what a reader
 * gives back. The readers differ on the key of the id, the sync status and the active flag, so the
 * flag test feeds the same JSON to both. Numbers and the name are read leniently, while id and
 * nameEn refuse a wrong type in a row.
 */
#include "korval_shared/models/restaurant_table.h"
#include "korval_shared/utils/value_readers.h"

#include <gtest/gtest.h>

namespace korval {
namespace {

std::vector<std::string> keysOf(const Json& j)
{
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    return keys;
}

// lastModified has 5 microseconds and createdAt has none, so the expected row shows both time
// forms: six decimals (.120005) and three (.000).
RestaurantTable fullTable()
{
    return RestaurantTable{
        .id = "tbl1",
        .name = "طاولة ١",
        .nameEn = "Table 1",
        .reorderIndex = 4,
        .active = false,
        .syncStatus = -1,
        .lastModified = *DateTime::local(2024, 3, 5, 9, 7, 3, 120, 5),
        .createdAt = *DateTime::local(2024, 1, 2, 8, 0, 0, 0),
    };
}

// syncStatus is left to the caller, because the readers disagree on it: for the sample's -1,
// fromMap keeps -1 and fromServer gives 1.
void expectSame(const RestaurantTable& got, const RestaurantTable& want)
{
    EXPECT_EQ(got.id, want.id);
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.nameEn, want.nameEn);
    EXPECT_EQ(got.reorderIndex, want.reorderIndex);
    EXPECT_EQ(got.active, want.active);
    EXPECT_EQ(got.lastModified, want.lastModified);
    EXPECT_EQ(got.createdAt, want.createdAt);
}

TEST(RestaurantTableTest, RowFormHasEightColumnsAndReadsBack)
{
    const RestaurantTable t = fullTable();
    const Json row = t.toMap();
    EXPECT_EQ(row, Json::parse(R"({"id":"tbl1","name":"طاولة ١","nameEn":"Table 1","reorderIndex":4,"active":0,
        "syncStatus":-1,"lastModified":"2024-03-05T09:07:03.120005","createdAt":"2024-01-02T08:00:00.000"})"));
    EXPECT_EQ(keysOf(row), (std::vector<std::string>{"id", "name", "nameEn", "reorderIndex", "active", "syncStatus",
                                                     "lastModified", "createdAt"}));
    const RestaurantTable back = RestaurantTable::fromMap(row);
    expectSame(back, t);
    EXPECT_EQ(back.syncStatus, -1);

    RestaurantTable bare = t;
    bare.id.reset();
    bare.nameEn.reset();
    bare.active = true;
    const Json bareRow = bare.toMap();
    EXPECT_TRUE(bareRow["nameEn"].is_null());
    EXPECT_EQ(bareRow["active"], 1);
    // Each call to toMap makes a new id when the record has none, and the record itself stays
    // without one. Code that needs the id later has to take it from the row it wrote.
    EXPECT_NE(bareRow["id"], bare.toMap()["id"]);
    EXPECT_FALSE(bare.id.has_value());
}

TEST(RestaurantTableTest, CloudReaderHasItsOwnIdSyncAndActiveRules)
{
    // Reshapes the row into a cloud document: the id moves to _id, and active becomes true because
    // the cloud reader does not accept the number 1.
    Json doc = fullTable().toMap();
    doc.erase("id");
    doc["_id"] = "tbl1";
    doc["active"] = true;
    RestaurantTable want = fullTable();
    want.active = true;
    const RestaurantTable back = RestaurantTable::fromServer(doc);
    expectSame(back, want);
    EXPECT_EQ(back.syncStatus, 1);
    // A numeric _id is turned into text here, whereas a numeric id in a row is refused.
    EXPECT_EQ(RestaurantTable::fromServer(Json::parse(R"({"_id":7})")).id, "7");
    EXPECT_FALSE(RestaurantTable::fromServer(Json::parse(R"({})")).id.has_value());
}

TEST(RestaurantTableTest, ActiveFlagInRowsAndInCloudDocuments)
{
    struct Case {
        const char* value;
        bool inRow, inCloud;
    };
    // Each value is pasted into the JSON as it stands, so 1 is a number and "1" with quotes is a
    // text. Rows accept 1 and true in both forms, cloud documents only true in both forms, and
    // "TRUE" fails in either because case matters.
    const Case cases[] = {
        {"1", true, false},    {R"("1")", true, false}, {"true", true, true},   {R"("true")", true, true},
        {"2", false, false},   {"0", false, false},     {"null", false, false}, {R"("TRUE")", false, false},
        {"false", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const Json m = Json::parse(std::string(R"({"active":)") + c.value + "}");
        EXPECT_EQ(RestaurantTable::fromMap(m).active, c.inRow);
        EXPECT_EQ(RestaurantTable::fromServer(m).active, c.inCloud);
    }
}

TEST(RestaurantTableTest, LenientNumbersAndTheOnlyRefusals)
{
    const RestaurantTable t =
        RestaurantTable::fromMap(Json::parse(R"({"reorderIndex":"3","syncStatus":2.7,"name":5})"));
    // The text "3" is parsed to 3, the number 2.7 is cut to 2, and the number 5 becomes the name
    // "5".
    EXPECT_EQ(t.reorderIndex, 3);
    EXPECT_EQ(t.syncStatus, 2);
    EXPECT_EQ(t.name, "5");
    // As text, "3.7" is not cut like the number 2.7 above: it falls back to 9999. The unreadable
    // syncStatus beside it must not throw either.
    EXPECT_EQ(RestaurantTable::fromMap(Json::parse(R"({"reorderIndex":"3.7","syncStatus":"x"})")).reorderIndex, 9999);

    for (const char* text : {R"({"id":5})", R"({"nameEn":1.5})"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(RestaurantTable::fromMap(Json::parse(text)), ConversionError);
    }
    EXPECT_THROW(RestaurantTable::fromServer(Json::parse(R"({"nameEn":false})")), ConversionError);
}

}  // namespace
}  // namespace korval
