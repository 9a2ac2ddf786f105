/*
 * Checks that a StockMovement keeps its values as a stored row and as a cloud document. Both forms
 * start from the same two movements: toMap and fromMap make the row trip, while the document from
 * toServerUpdate is first reshaped into a row and then read by the same fromMap. The last test
 * sets out which values fall back to a default and which throw ConversionError.
 */
#include "record_test_support.h"

#include "korval_shared/models/stock_movement.h"
#include "korval_shared/utils/value_readers.h"

namespace korval {
namespace {

using test::keysOf;

// Both lists follow the order of writing. Optional values stay in the list when they are empty,
// because they are written as null and not left out.
const std::vector<std::string> kRowKeys{"id",          "itemUnit",     "type",           "quantity",
                                        "priceAtTransaction", "reference", "notes",       "user",
                                        "workOrderId", "costCenterId", "productionRunId", "createdAt",
                                        "syncStatus",  "lastModified"};
// Differs from the row in three places: "_id" for "id", "item" for "itemUnit", and no
// "syncStatus".
const std::vector<std::string> kDocKeys{"_id",         "item",         "type",            "quantity",
                                        "priceAtTransaction", "reference", "notes",        "user",
                                        "workOrderId", "costCenterId", "productionRunId", "createdAt",
                                        "lastModified"};

// The first movement fills every key of the row; the second leaves the optional texts and the
// price empty to exercise the nulls. Each needs an id, because the tests dereference it for the
// trace.
std::vector<StockMovement> movementCases()
{
    return {
        StockMovement{.id = QStringLiteral("s1"), .itemUnit = QStringLiteral("it1"), .type = QStringLiteral("OUT"),
                      .quantity = 2.5, .priceAtTransaction = 11.5, .reference = QStringLiteral("Sale 000000012"),
                      .notes = QStringLiteral("ملاحظة"), .user = QStringLiteral("usr1"),
                      .workOrderId = QStringLiteral("wo1"), .costCenterId = QStringLiteral("cc1"),
                      .productionRunId = QStringLiteral("run1"), .createdAt = test::utcStamp(), .syncStatus = 1,
                      .lastModified = test::localStamp()},
        StockMovement{.id = QStringLiteral("s2"), .itemUnit = QStringLiteral("it2"), .type = QStringLiteral("IN"),
                      .quantity = 12, .user = QString(), .createdAt = test::localStamp(),
                      .lastModified = test::localStamp()},
    };
}

TEST(StockMovementRecord, RowRoundTripKeepsEveryValueInKeyOrder)
{
    for (const StockMovement& m : movementCases()) {
        SCOPED_TRACE(m.id->toStdString());
        const Json row = m.toMap();
        EXPECT_EQ(keysOf(row), kRowKeys);
        // The second movement has the whole quantity 12, which must still be written as a
        // floating-point number.
        EXPECT_TRUE(row["quantity"].is_number_float());
        EXPECT_EQ(row["priceAtTransaction"].is_null(), !m.priceAtTransaction.has_value());
        // Comparing the maps covers each key at once, the nulls included.
        EXPECT_SAME_JSON(StockMovement::fromMap(row).toMap(), row);
    }
}

// There is no cloud reader: the recovery download copies the document with "id" from
// "_id", "itemUnit" from "item" and syncStatus 1 before reading it as a row.
TEST(StockMovementRecord, CloudDocumentCarriesTheItemUnderItemAndReadsBack)
{
    for (const StockMovement& m : movementCases()) {
        SCOPED_TRACE(m.id->toStdString());
        const Json doc = m.toServerUpdate();
        EXPECT_EQ(keysOf(doc), kDocKeys);
        EXPECT_EQ(doc["item"], m.itemUnit.toStdString());

        // The copy still holds "_id" and "item" next to the row keys, so the reader has to ignore
        // keys it does not know.
        Json copy = doc;
        copy["id"] = doc["_id"];
        copy["itemUnit"] = doc["item"];
        copy["syncStatus"] = 1;
        const StockMovement back = StockMovement::fromMap(copy);
        // Checked separately, since the document compared next has no syncStatus and would not
        // show a wrong one.
        EXPECT_EQ(back.syncStatus, 1);
        EXPECT_SAME_JSON(back.toServerUpdate(), doc);
    }
    // A movement without an id gets a null "_id"; no id is made up for the document.
    EXPECT_TRUE(StockMovement{.itemUnit = QStringLiteral("abc")}.toServerUpdate()["_id"].is_null());
}

TEST(StockMovementRecord, ReadersTakeDefaultsAndRefuseWrongKindsOnlyForTextsAndSyncStatus)
{
    // An empty map is a valid row: the quantity becomes 0, the price stays empty, and both times
    // become the current time.
    const StockMovement empty = StockMovement::fromMap(Json::object());
    EXPECT_EQ(empty.quantity, 0);
    EXPECT_FALSE(empty.priceAtTransaction.has_value());
    EXPECT_EQ(empty.user, "");
    EXPECT_TRUE(test::isNearNow(empty.createdAt));
    EXPECT_TRUE(test::isNearNow(empty.lastModified));

    // The quantity is parsed from text, giving 3.5, but price text that is no number becomes an
    // empty price and not 0, which would read as a real price.
    const StockMovement lenient = StockMovement::fromMap(
        Json{{"quantity", "3.5"}, {"priceAtTransaction", "x"}, {"createdAt", "not a date"}, {"user", 7}});
    EXPECT_EQ(lenient.quantity, 3.5);
    EXPECT_FALSE(lenient.priceAtTransaction.has_value());
    EXPECT_TRUE(test::isNearNow(lenient.createdAt));
    EXPECT_EQ(lenient.user, "7");

    // These optional texts throw on a number, while the user above turns 7 into "7".
    for (const char* key : {"id", "reference", "notes", "workOrderId", "costCenterId", "productionRunId"}) {
        SCOPED_TRACE(key);
        EXPECT_THROW(StockMovement::fromMap(Json{{key, 1}}), ConversionError);
    }
    EXPECT_THROW(StockMovement::fromMap(Json{{"syncStatus", "1"}}), ConversionError);
}

}  // namespace
}  // namespace korval
