/*
 * Checks how an account is converted to and from its two JSON forms: the local database row and
 * the cloud document. Two sample accounts, one with every field set and one with the optional ones
 * left out, are converted and compared with literal rows, then read back. Single keys of a valid
 * sample are then replaced or removed to show which values a reader accepts, which it replaces
 * with a default and which it refuses with ConversionError. The two forms differ in their id key,
 * their flags and their treatment of balance and sync status.
 */
#include "korval_shared/models/account.h"
#include "korval_shared/utils/value_readers.h"

#include "record_test_support.h"

#include <gtest/gtest.h>

namespace korval {
namespace {

using namespace test;

// The order matters as well as the names: it is compared with the keys of the row as toMap writes
// them.
const std::vector<std::string> kRowKeys = {"id", "name", "accountNo", "isGeneral", "isPrimary", "type",
                                           "subType", "phone", "balance", "creditLimit", "taxNo", "parentNo",
                                           "relatedTo", "address", "archived", "syncStatus", "lastModified"};

// Each field has a value here, so a field forgotten in a conversion shows up as a difference. It
// must stay in step with kFullRow below.
Account fullAccount()
{
    return Account{.id = QStringLiteral("acc1"),
                   .name = QStringLiteral("العميل أحمد"),
                   .accountNo = QStringLiteral("12501"),
                   .isGeneral = false,
                   .isPrimary = true,
                   .type = QStringLiteral("debtor"),
                   .subType = QStringLiteral("customer"),
                   .phone = QStringLiteral("0500000000"),
                   .balance = 150.5,
                   .creditLimit = 1000,
                   .taxNo = QStringLiteral("300000000000003"),
                   .parentNo = QStringLiteral("125"),
                   .relatedTo = QStringLiteral("acc0"),
                   .address = QStringLiteral("Riyadh"),
                   .archived = true,
                   .syncStatus = 0,
                   .lastModified = localStamp()};
}

// In a row the flags are the numbers 0 and 1, not booleans, and the local time stamp carries no
// zone suffix.
const char* kFullRow = R"({"id":"acc1","name":"العميل أحمد","accountNo":"12501","isGeneral":0,"isPrimary":1,
  "type":"debtor","subType":"customer","phone":"0500000000","balance":150.5,"creditLimit":1000.0,
  "taxNo":"300000000000003","parentNo":"125","relatedTo":"acc0","address":"Riyadh","archived":1,
  "syncStatus":0,"lastModified":"2024-03-05T09:07:03.120456"})";

// The optional texts and archived are left out on purpose: the row must then hold null for the
// texts and 0 for archived. The UTC stamp ends in "Z", unlike the local one.
Account bareAccount()
{
    return Account{.id = QStringLiteral("acc2"),
                   .name = QStringLiteral("الصندوق"),
                   .accountNo = QStringLiteral("12101"),
                   .isGeneral = true,
                   .isPrimary = false,
                   .type = QStringLiteral("debtor"),
                   .subType = QStringLiteral("cash"),
                   .balance = -20.25,
                   .creditLimit = 0,
                   .syncStatus = 1,
                   .lastModified = utcStamp()};
}

const char* kBareRow = R"({"id":"acc2","name":"الصندوق","accountNo":"12101","isGeneral":1,"isPrimary":0,
  "type":"debtor","subType":"cash","phone":null,"balance":-20.25,"creditLimit":0.0,"taxNo":null,
  "parentNo":null,"relatedTo":null,"address":null,"archived":0,"syncStatus":1,
  "lastModified":"2024-03-06T10:00:00.000Z"})";

TEST(AccountRecord, RowRoundTripKeepsEveryValueInColumnOrder)
{
    const struct {
        const char* name;
        Account account;
        const char* row;
    } cases[] = {{"full", fullAccount(), kFullRow}, {"bare", bareAccount(), kBareRow}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Json expected = json(c.row);
        const Json row = c.account.toMap();
        EXPECT_EQ(keysOf(row), kRowKeys);
        EXPECT_EQ(row, expected);
        // JSON equality treats a whole number and a float of the same value as equal, so the
        // stored type needs its own check.
        EXPECT_TRUE(row["balance"].is_number_float());
        EXPECT_EQ(Account::fromMap(expected).toMap(), expected);
    }
}

// An account without an id gets a new one of 24 characters on every call, written to the map
// alone. Two calls therefore give two different ids, and a caller who needs to know the id has to
// take it from the map it stores.
TEST(AccountRecord, ToMapFillsAMissingIdInTheMapOnly)
{
    Account account = bareAccount();
    account.id.reset();
    const QString first = qs(account.toMap()["id"].get<std::string>());
    const QString second = qs(account.toMap()["id"].get<std::string>());
    EXPECT_EQ(first.size(), 24);
    EXPECT_NE(first, second);
    EXPECT_FALSE(account.id.has_value());
}

// The defaults of the flags are opposite. isGeneral is false only for a numeric zero, so null, a
// missing key and even the text "0" read as true. archived is true only for 1, "1" and true, so 2
// and "true" read as false.
TEST(AccountRecord, RowFlagsReadAsTheLedgerExpects)
{
    const Json base = json(kBareRow);
    const struct {
        const char* key;
        Json value;
        bool expected;
    } cases[] = {
        {"isGeneral", nullptr, true},  {"isGeneral", 0, false},   {"isGeneral", 0.0, false},
        {"isGeneral", 2, true},        {"isGeneral", "0", true},  {"isPrimary", nullptr, true},
        {"isPrimary", 0, false},       {"archived", 1, true},     {"archived", "1", true},
        {"archived", true, true},      {"archived", 2, false},    {"archived", "true", false},
        {"archived", nullptr, false},  {"archived", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + dumpJson(c.value));
        const Account account = Account::fromMap(with(base, c.key, c.value));
        // Picks the member that belongs to the key of the case; a key other than the first two is
        // read as archived.
        const bool actual = std::string(c.key) == "isGeneral"   ? account.isGeneral
                            : std::string(c.key) == "isPrimary" ? account.isPrimary
                                                                : account.archived;
        EXPECT_EQ(actual, c.expected);
    }
    // With the keys gone altogether the defaults apply: general, not archived, sync status 0. A
    // missing time stamp is replaced by the current time.
    const Account missing = Account::fromMap(without(without(without(base, "isGeneral"), "archived"), "syncStatus"));
    EXPECT_TRUE(missing.isGeneral);
    EXPECT_FALSE(missing.archived);
    EXPECT_EQ(missing.syncStatus, 0);
    EXPECT_TRUE(isNearNow(Account::fromMap(without(base, "lastModified")).lastModified));
}

// Apart from the flags, a value of the wrong type is refused instead of converted, and required
// fields refuse null. A missing syncStatus reads as 0, yet "1" and 1.5 both throw.
TEST(AccountRecord, StrictRowReadersRefuseWrongValues)
{
    const Json base = json(kFullRow);
    const struct {
        const char* key;
        Json value;
    } cases[] = {
        {"balance", nullptr},   {"balance", "abc"},       {"creditLimit", nullptr}, {"name", nullptr},
        {"name", 5},            {"accountNo", nullptr},   {"type", nullptr},        {"subType", true},
        {"phone", 5},           {"taxNo", 1.5},           {"parentNo", false},      {"relatedTo", 3},
        {"address", 3},         {"id", 7},                {"syncStatus", "1"},      {"syncStatus", 1.5},
        {"lastModified", "CURRENT_TIMESTAMP"},            {"lastModified", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + dumpJson(c.value));
        EXPECT_THROW(Account::fromMap(with(base, c.key, c.value)), ConversionError);
    }
    EXPECT_THROW(Account::fromMap(without(base, "balance")), ConversionError);
    // The one leniency shown for amounts: a text that is a number is accepted, while "abc" above
    // is refused.
    EXPECT_DOUBLE_EQ(Account::fromMap(with(base, "balance", "12.5")).balance, 12.5);
}

// The account holds 150.5, but the document for creating it says 0.0 and the one for updating it
// has no balance key at all. Neither contains syncStatus.
TEST(AccountRecord, CloudDocumentsNeverCarryTheLocalBalance)
{
    const Account account = fullAccount();
    const Json create = account.toServerCreate();
    EXPECT_EQ(create, json(R"({"_id":"acc1","name":"العميل أحمد","accountNo":"12501","isGeneral":false,
      "isPrimary":true,"type":"debtor","subType":"customer","phone":"0500000000","balance":0.0,
      "creditLimit":1000.0,"taxNo":"300000000000003","parentNo":"125","relatedTo":"acc0","address":"Riyadh",
      "archived":true,"lastModified":"2024-03-05T09:07:03.120456"})"));
    EXPECT_EQ(keysOf(create),
              (std::vector<std::string>{"_id", "name", "accountNo", "isGeneral", "isPrimary", "type", "subType",
                                        "phone", "balance", "creditLimit", "taxNo", "parentNo", "relatedTo",
                                        "address", "archived", "lastModified"}));
    // Cloud flags are real booleans, where the row has 0 and 1.
    EXPECT_TRUE(create["isGeneral"].is_boolean());
    EXPECT_TRUE(create["archived"].is_boolean());

    const Json update = account.toServerUpdate();
    EXPECT_EQ(update, without(create, "balance"));
    EXPECT_EQ(keysOf(update),
              (std::vector<std::string>{"_id", "name", "accountNo", "isGeneral", "isPrimary", "type", "subType",
                                        "phone", "creditLimit", "taxNo", "parentNo", "relatedTo", "address",
                                        "archived", "lastModified"}));

    // Unlike toMap, the cloud conversions make up no id: a missing one is sent as null.
    Account unsaved = bareAccount();
    unsaved.id.reset();
    EXPECT_TRUE(unsaved.toServerCreate()["_id"].is_null());
    EXPECT_TRUE(unsaved.toServerUpdate()["_id"].is_null());
}

TEST(AccountRecord, CloudRoundTripKeepsEveryValueButTheBalance)
{
    for (const Account& account : {fullAccount(), bareAccount()}) {
        SCOPED_TRACE(account.name.toStdString());
        Json document = account.toServerCreate();
        document["syncStatus"] = 0;  // whatever the cloud sends, a cloud copy is in step
        Json expected = account.toMap();
        // The samples hold 150.5 and -20.25, and both come back as zero because toServerCreate
        // does not pass the balance on. The samples also start with different sync statuses, 0 and
        // 1, and both must end at 1.
        expected["balance"] = 0.0;
        expected["syncStatus"] = 1;
        EXPECT_EQ(Account::fromServer(document).toMap(), expected);
    }
}

// The cloud reader is stricter than the row reader: only the boolean true means archived, so the
// number 1 reads as false here although a row takes it as true.
TEST(AccountRecord, CloudReaderFlagsAndRefusals)
{
    const Json base = fullAccount().toServerCreate();
    const struct {
        Json value;
        bool archived;
    } archivedCases[] = {{true, true}, {false, false}, {1, false}, {"true", false}, {nullptr, false}};
    for (const auto& c : archivedCases) {
        SCOPED_TRACE(dumpJson(c.value));
        EXPECT_EQ(Account::fromServer(with(base, "archived", c.value)).archived, c.archived);
    }
    EXPECT_FALSE(Account::fromServer(without(base, "archived")).archived);
    // A document without an id is accepted and gives an account without one; an id of the wrong
    // type is refused below.
    EXPECT_FALSE(Account::fromServer(without(base, "_id")).id.has_value());
    EXPECT_TRUE(isNearNow(Account::fromServer(without(base, "lastModified")).lastModified));

    // isGeneral and isPrimary must be booleans here. Null, which a row reads as true, throws, and
    // so do the number 1 and the text "true".
    const struct {
        const char* key;
        Json value;
    } refusals[] = {
        {"isGeneral", nullptr}, {"isGeneral", 1}, {"isPrimary", "true"}, {"isPrimary", nullptr},
        {"balance", nullptr},   {"balance", "x"}, {"creditLimit", nullptr}, {"name", nullptr},
        {"type", 1},            {"_id", 42},      {"phone", 5},             {"lastModified", "yesterday"},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(std::string(c.key) + " = " + dumpJson(c.value));
        EXPECT_THROW(Account::fromServer(with(base, c.key, c.value)), ConversionError);
    }
}

}  // namespace
}  // namespace korval
