/*
 * Checks how a Bond passes through its two JSON forms: the row map of toMap and fromMap, and the
 * cloud document of toServerUpdate and fromServer. A sample voucher and a literal row describe the
 * same record, and expected maps are derived from that row by changing or dropping keys. The tests
 * cover key order, values, refusal of wrong kinds with ConversionError, and the ways the cloud
 * form differs from the row.
 */
#include "korval_shared/models/bond.h"
#include "korval_shared/utils/value_readers.h"

#include "record_test_support.h"

#include <gtest/gtest.h>

namespace korval {
namespace {

using namespace test;

// Must agree with kRow field for field; a value changed in only one of them breaks the round-trip
// and cloud tests. localStamp has to print as the zoneless createdAt text there, and utcStamp as
// the lastModified text ending in Z.
Bond voucher()
{
    return Bond{.id = QStringLiteral("b1"),
                .serialNo = QStringLiteral("000000012"),
                .fromAccount = QStringLiteral("acc-cash"),
                .fromName = QStringLiteral("الصندوق"),
                .toAccount = QStringLiteral("acc-supplier"),
                .toName = QStringLiteral("المورد"),
                .user = QStringLiteral("u1"),
                .userName = QStringLiteral("Sara"),
                .type = QStringLiteral("purchase_cash"),
                .note = QStringLiteral("فاتورة 7"),
                .price = 230.75,
                .createdAt = localStamp(),
                .syncStatus = 0,
                .lastModified = utcStamp()};
}

const char* kRow = R"({"id":"b1","serialNo":"000000012","fromAccount":"acc-cash","fromName":"الصندوق",
  "toAccount":"acc-supplier","toName":"المورد","user":"u1","userName":"Sara","type":"purchase_cash",
  "note":"فاتورة 7","price":230.75,"createdAt":"2024-03-05T09:07:03.120456","syncStatus":0,
  "lastModified":"2024-03-06T10:00:00.000Z"})";

TEST(BondRecord, RowRoundTripKeepsEveryValueInColumnOrder)
{
    // A note that is not set must appear in the row as an explicit null, and a status of -1 must
    // pass through unchanged.
    Bond noNote = voucher();
    noNote.note.reset();
    noNote.syncStatus = -1;
    const struct {
        const char* name;
        Bond bond;
        Json row;
    } cases[] = {
        {"with note", voucher(), json(kRow)},
        {"without note", noNote, with(with(json(kRow), "note", nullptr), "syncStatus", -1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Json row = c.bond.toMap();
        EXPECT_EQ(keysOf(row), (std::vector<std::string>{"id", "serialNo", "fromAccount", "fromName", "toAccount",
                                                         "toName", "user", "userName", "type", "note", "price",
                                                         "createdAt", "syncStatus", "lastModified"}));
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(Bond::fromMap(c.row).toMap(), c.row);
    }
}

TEST(BondRecord, StrictReadersRefuseWrongValues)
{
    const Json row = json(kRow);
    const struct {
        const char* key;
        Json value;
    } cases[] = {
        {"price", nullptr},      {"price", "abc"},      {"createdAt", nullptr}, {"createdAt", "CURRENT_TIMESTAMP"},
        {"serialNo", nullptr},   {"fromAccount", 5},    {"fromName", nullptr},  {"toAccount", nullptr},
        {"toName", 1},           {"user", nullptr},     {"userName", false},    {"type", nullptr},
        {"note", 5},             {"syncStatus", "0"},   {"lastModified", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + dumpJson(c.value));
        EXPECT_THROW(Bond::fromMap(with(row, c.key, c.value)), ConversionError);
        Json document = with(voucher().toServerUpdate(), c.key, c.value);
        // The cloud reader sets the status to 1 by itself, so a wrong value under this key is not
        // expected to throw there.
        if (std::string(c.key) != "syncStatus") {
            EXPECT_THROW(Bond::fromServer(document), ConversionError);
        }
    }
    // A missing createdAt or price is refused just like a null one. A missing lastModified becomes
    // the current time, but an unreadable one still throws, as the table above shows.
    EXPECT_THROW(Bond::fromMap(without(row, "createdAt")), ConversionError);
    EXPECT_THROW(Bond::fromMap(without(row, "price")), ConversionError);
    EXPECT_TRUE(isNearNow(Bond::fromMap(without(row, "lastModified")).lastModified));
    EXPECT_EQ(Bond::fromMap(without(row, "syncStatus")).syncStatus, 0);
}

TEST(BondRecord, CloudDocumentServesCreateAndUpdateAndReadsBack)
{
    const Json document = voucher().toServerUpdate();
    EXPECT_EQ(keysOf(document), (std::vector<std::string>{"_id", "serialNo", "fromAccount", "fromName", "toAccount",
                                                          "toName", "user", "userName", "type", "note", "price",
                                                          "createdAt", "lastModified"}));
    // The expected document is the row less two keys, with "_id" inserted before the rest so that
    // both sides list their keys in the same order.
    Json expected = without(without(json(kRow), "id"), "syncStatus");
    Json withId = Json::object();
    withId["_id"] = "b1";
    withId.update(expected);
    EXPECT_EQ(document, withId);

    // The cloud's own "id" and "syncStatus" do not count: "_id" is the id, and a cloud copy is in step.
    Json received = document;
    received["id"] = "other";
    received["syncStatus"] = 0;
    EXPECT_EQ(Bond::fromServer(received).toMap(), with(json(kRow), "syncStatus", 1));

    // An unset id is sent as a null "_id", and reading that null gives no id again rather than an
    // empty text.
    Bond unsaved = voucher();
    unsaved.id.reset();
    EXPECT_TRUE(unsaved.toServerUpdate()["_id"].is_null());
    EXPECT_FALSE(Bond::fromServer(unsaved.toServerUpdate()).id.has_value());
}

}  // namespace
}  // namespace korval
