/*
 * Fixes how Device is read from and written to a row, how it is read from a cloud document, and
 * how the nine-digit document counters advance. Most device tests take a sample's JSON from toMap,
 * change some keys and hand the result to fromMap or fromServer. The two readers follow different
 * rules for flags and contacts, so a change to one must not simply be carried over to the other.
 * The counter tests stand apart and call two free functions on text.
 */
#include "korval_shared/models/device.h"

#include "korval_shared/utils/value_readers.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace korval {
namespace {

// kRowKeys is not alphabetical, so comparing it with this result holds only because Json iterates
// in insertion order.
std::vector<std::string> keysOf(const Json& map)
{
    std::vector<std::string> keys;
    for (auto it = map.begin(); it != map.end(); ++it) keys.push_back(it.key());
    return keys;
}

std::vector<std::string> list(const QStringList& l)
{
    std::vector<std::string> out;
    for (const QString& s : l) out.push_back(s.toStdString());
    return out;
}

// Accepts a difference of less than five seconds either way, counted in microseconds. It serves
// defaults taken from the clock during a test, where no exact value can be expected.
bool nearNow(const DateTime& t) { return std::llabs(t.microsSinceEpoch() - DateTime::now().microsSinceEpoch()) < 5'000'000; }

// The full and the minimal device must both produce exactly these keys in this order. An absent
// optional therefore still has its key, as shopNameEn does with null, and a new column has to be
// entered here at its place.
const std::vector<std::string> kRowKeys{
    "id",          "uuid",        "companyName", "shopName",   "currentSell", "currentBuy",
    "currentBond", "currentJournalEntry",        "shopNameEn", "regNo",       "taxNo",
    "address",     "addressEn",   "note",        "logo",       "taxPerc",     "contacts",
    "lastClosing", "closeEvery",  "createdAt",   "syncStatus", "lastModified",
    "gainOnDisposalAccountId",    "lossOnDisposalAccountId",   "globalDiscountPerc",
    "costAccountingEnabled",      "defaultLaborRate",          "defaultMachineRate",
    "posTerminalMode",            "primaryHost", "primaryDeviceId",           "primaryDeviceName"};

// Leaves the optional fields unset and relies on the defaults of the members not named here. The
// results of DateTime::local are dereferenced without a check, so the dates must be valid ones.
Device minimalDevice()
{
    return Device{.id = QStringLiteral("d1"),
                  .uuid = QStringLiteral("uuid-1"),
                  .companyName = QStringLiteral("شركة كورفال"),
                  .shopName = QStringLiteral("المتجر"),
                  .currentSell = QStringLiteral("000000000"),
                  .currentBuy = QStringLiteral("000000000"),
                  .currentBond = QStringLiteral("000000000"),
                  .taxPerc = 15,
                  .contacts = {QStringLiteral("0500000000")},
                  .lastClosing = *DateTime::local(2025, 5, 12),
                  .closeEvery = 3,
                  .createdAt = *DateTime::local(2024, 1, 2, 3, 4, 5, 6),
                  .lastModified = *DateTime::local(2024, 3, 5, 9, 7, 3, 120)};
}

// Builds on the minimal device and gives the remaining fields values other than their defaults, so
// a field dropped by toMap or fromMap shows up in the round trip. The id, uuid, names and dates
// stay as the minimal device has them.
Device fullDevice()
{
    Device d = minimalDevice();
    d.currentSell = QStringLiteral("000000041");
    d.currentBuy = QStringLiteral("000000007");
    d.currentBond = QStringLiteral("000000120");
    d.currentJournalEntry = QStringLiteral("000000019");
    d.shopNameEn = QStringLiteral("The Shop");
    d.regNo = QStringLiteral("1010");
    d.taxNo = QStringLiteral("300000000000003");
    d.address = QStringLiteral("الرياض");
    d.addressEn = QStringLiteral("Riyadh");
    d.note = QStringLiteral("Thanks");
    d.logo = QStringLiteral("/home/shop/logo.png");
    d.taxPerc = 12.5;
    d.contacts = {QStringLiteral("0500000000"), QStringLiteral("shop@example.com")};
    d.syncStatus = 1;
    d.gainOnDisposalAccountId = QStringLiteral("acc-gain");
    d.lossOnDisposalAccountId = QStringLiteral("acc-loss");
    d.globalDiscountPerc = 2.5;
    d.costAccountingEnabled = true;
    d.defaultLaborRate = 30.25;
    d.defaultMachineRate = 11;
    d.posTerminalMode = true;
    d.primaryHost = QStringLiteral("192.168.1.10");
    d.primaryDeviceId = QStringLiteral("primary-1");
    d.primaryDeviceName = QStringLiteral("Counter PC");
    return d;
}

TEST(DeviceRecord, RoundTripsThroughRow)
{
    const struct {
        const char* label;
        Device device;
    } cases[] = {{"every field set", fullDevice()}, {"optional fields absent", minimalDevice()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Json row = c.device.toMap();
        EXPECT_EQ(keysOf(row), kRowKeys);
        // The minimal device holds a whole 15 here, and it must still be written as a real number,
        // while closeEvery stays an integer.
        EXPECT_TRUE(row["taxPerc"].is_number_float());
        EXPECT_TRUE(row["closeEvery"].is_number_integer());
        EXPECT_EQ(row["costAccountingEnabled"], c.device.costAccountingEnabled ? 1 : 0);
        EXPECT_EQ(row["posTerminalMode"], c.device.posTerminalMode ? 1 : 0);
        EXPECT_EQ(row["shopNameEn"].is_null(), !c.device.shopNameEn.has_value());
        const Device back = Device::fromMap(row);
        EXPECT_TRUE(back == c.device);
        // Comparing the text is stricter than comparing the JSON values, since 11 and 11.0 are
        // equal as numbers but differ in kind, and the text shows key order too.
        EXPECT_EQ(dumpJson(back.toMap()), dumpJson(row));
    }
    // The row keeps the contacts in one text value, joined by commas without blanks.
    EXPECT_EQ(fullDevice().toMap()["contacts"], "0500000000,shop@example.com");
}

TEST(DeviceRecord, CloudDocumentReadsCompanyContactsAndFlags)
{
    // The cloud's form of the full device: company nested, contacts as a list,
    // flags as booleans, the id under "_id".
    const Device full = fullDevice();
    Json doc = full.toMap();
    // The row's own id and companyName are removed so that the values can come only from "_id" and
    // the nested company.
    doc.erase("id");
    doc.erase("companyName");
    doc["_id"] = "d1";
    // Nested braces build a JSON object, whereas the flat list of two strings given to contacts
    // builds an array. The extra "vat" key must be ignored by the reader.
    doc["company"] = {{"name", ss(full.companyName)}, {"vat", "x"}};
    doc["contacts"] = {"0500000000", "shop@example.com"};
    doc["costAccountingEnabled"] = true;
    doc["posTerminalMode"] = true;
    // The full device has 1 here, and the two must compare equal although the document says 0.
    doc["syncStatus"] = 0;
    EXPECT_TRUE(Device::fromServer(doc) == full);

    const struct {
        Json value;
        bool on;
    } flags[] = {{true, true}, {false, false}, {1, false}, {"true", false}, {nullptr, false}};
    for (const auto& f : flags) {
        Json d = doc;
        d["costAccountingEnabled"] = f.value;
        d["posTerminalMode"] = f.value;
        const Device device = Device::fromServer(d);
        EXPECT_EQ(device.costAccountingEnabled, f.on) << dumpJson(f.value);
        EXPECT_EQ(device.posTerminalMode, f.on) << dumpJson(f.value);
    }

    Json numbers = doc;
    // A number inside the list is turned into text, so 5 becomes "5" instead of being refused.
    numbers["contacts"] = {"a", 5};
    EXPECT_EQ(list(Device::fromServer(numbers).contacts), (std::vector<std::string>{"a", "5"}));
}

// Follows a missing contact list through both forms. A document without the key gives an empty
// list, which is written to the row as empty text. That text reads back as one empty entry, not as
// an empty list, whereas a null column does give an empty list. Code that counts contacts after
// reading a row has to allow for this difference.
TEST(DeviceRecord, ContactsWithoutEntries)
{
    Json doc = minimalDevice().toMap();
    doc["_id"] = doc["id"];
    doc["company"] = {{"name", "Co"}};
    doc.erase("contacts");
    const Device fromCloud = Device::fromServer(doc);
    EXPECT_TRUE(fromCloud.contacts.isEmpty());

    const Json row = fromCloud.toMap();
    EXPECT_EQ(row["contacts"], "");
    EXPECT_EQ(list(Device::fromMap(row).contacts), (std::vector<std::string>{""}));

    Json nullContacts = row;
    nullContacts["contacts"] = nullptr;
    EXPECT_TRUE(Device::fromMap(nullContacts).contacts.isEmpty());
}

// A row flag is on for 1 as a number, as text or as a boolean. Anything else in the table is off
// without an error, including 2 and the text "true".
TEST(DeviceRecord, RowFlagsAcceptOneInAnyForm)
{
    const struct {
        Json value;
        bool on;
    } cases[] = {{1, true}, {"1", true}, {true, true}, {0, false}, {2, false}, {"true", false}, {nullptr, false}};
    for (const auto& c : cases) {
        Json row = minimalDevice().toMap();
        row["costAccountingEnabled"] = c.value;
        row["posTerminalMode"] = c.value;
        const Device device = Device::fromMap(row);
        EXPECT_EQ(device.costAccountingEnabled, c.on) << dumpJson(c.value);
        EXPECT_EQ(device.posTerminalMode, c.on) << dumpJson(c.value);
    }
}

TEST(DeviceRecord, OptionalKeysTakeTheirDefaults)
{
    Json row = minimalDevice().toMap();
    // These keys may be missing from a row. Each one then takes a default: the id stays unset, the
    // uuid becomes empty text, the journal counter becomes nine zeros and lastModified becomes the
    // current time.
    for (const char* key : {"id", "uuid", "currentJournalEntry", "syncStatus", "lastModified", "globalDiscountPerc",
                            "defaultLaborRate", "defaultMachineRate", "costAccountingEnabled", "posTerminalMode"})
        row.erase(key);
    row["taxPerc"] = "15";         // text that parses
    row["closeEvery"] = "6";       // likewise
    row["lastClosing"] = "2025-05-12 00:00:00";  // the column default, blank separated
    const Device device = Device::fromMap(row);
    EXPECT_FALSE(device.id.has_value());
    EXPECT_EQ(device.uuid.toStdString(), "");
    EXPECT_EQ(device.currentJournalEntry.toStdString(), "000000000");
    EXPECT_EQ(device.syncStatus, 0);
    EXPECT_TRUE(nearNow(device.lastModified));
    EXPECT_EQ(device.globalDiscountPerc, 0);
    EXPECT_EQ(device.defaultLaborRate, 0);
    EXPECT_FALSE(device.costAccountingEnabled);
    EXPECT_EQ(device.taxPerc, 15);
    EXPECT_EQ(device.closeEvery, 6);
    EXPECT_TRUE(device.lastClosing == *DateTime::local(2025, 5, 12));

    // An unreadable labour rate gives 0, but the same text in globalDiscountPerc throws, as the
    // strict cases show. The numeric columns do not share one rule.
    row["defaultLaborRate"] = "abc";
    EXPECT_EQ(Device::fromMap(row).defaultLaborRate, 0);
}

// Lists what the two readers refuse. Each case spoils one key of an otherwise valid input, so the
// exception can be traced to that key. Leniency differs by column: taxPerc and closeEvery take
// numeric text but not null, syncStatus may be missing but must not be text, and shopNameEn may be
// null but must not be a number.
TEST(DeviceRecord, StrictReadersRefuse)
{
    const Json good = minimalDevice().toMap();
    const struct {
        const char* key;
        Json value;
    } cases[] = {
        {"companyName", nullptr}, {"shopName", nullptr},     {"shopName", 4},
        {"currentSell", nullptr}, {"currentBuy", nullptr},   {"currentBond", nullptr},
        {"taxPerc", nullptr},     {"taxPerc", "abc"},        {"contacts", 5},
        {"lastClosing", nullptr}, {"lastClosing", "later"},  {"closeEvery", nullptr},
        {"closeEvery", "x"},      {"createdAt", nullptr},    {"createdAt", "CURRENT_TIMESTAMP"},
        {"globalDiscountPerc", "abc"}, {"syncStatus", "1"},  {"shopNameEn", 1},
    };
    for (const auto& c : cases) {
        Json row = good;
        row[c.key] = c.value;
        EXPECT_THROW(Device::fromMap(row), ConversionError) << c.key << " = " << dumpJson(c.value);
    }

    // The document keeps the row's flat companyName. The "no company" case must fail all the same,
    // which shows that fromServer does not fall back to that key.
    Json doc = good;
    doc["_id"] = "d1";
    doc["company"] = {{"name", "Co"}};
    doc["contacts"] = Json::array();
    // Proves that the base document is readable. Without this, the refusals below could pass
    // because of some other defect in it.
    ASSERT_NO_THROW(Device::fromServer(doc));
    const struct {
        const char* label;
        // Every lambda below is called on the spot and returns an edited copy, so the shared
        // document stays valid for the next case.
        Json doc;
    } docs[] = {
        {"no company", [&] { Json d = doc; d.erase("company"); return d; }()},
        {"company without name", [&] { Json d = doc; d["company"] = Json::object(); return d; }()},
        {"company as text", [&] { Json d = doc; d["company"] = "Co"; return d; }()},
        {"contacts as text", [&] { Json d = doc; d["contacts"] = "a,b"; return d; }()},
        {"no shopName", [&] { Json d = doc; d.erase("shopName"); return d; }()},
    };
    for (const auto& c : docs) EXPECT_THROW(Device::fromServer(c.doc), ConversionError) << c.label;
}

// The counter text is read as a number, raised by one and padded to nine digits: "41" gives
// "000000042". After "999999999" the count restarts at 1, not at 0, and a ten-digit counter
// restarts in the same way.
TEST(DeviceCounter, NextDocumentNumber)
{
    const struct {
        const char* counter;
        const char* next;
    } cases[] = {
        {"000000000", "000000001"}, {"000000001", "000000002"}, {"000000041", "000000042"},
        {"41", "000000042"},        {"000000099", "000000100"}, {"999999998", "999999999"},
        {"999999999", "000000001"}, {"1234567890", "000000001"},
    };
    for (const auto& c : cases) EXPECT_EQ(nextDocumentNumber(QString::fromLatin1(c.counter)).toStdString(), c.next) << c.counter;

    // Only plain digits are accepted. Empty text, a sign, a leading blank or a decimal point
    // throws, so a spoiled counter does not quietly restart the numbering.
    for (const char* bad : {"", "abc", "12a", "-1", "+5", " 5", "1.0"})
        EXPECT_THROW(nextDocumentNumber(QString::fromLatin1(bad)), std::invalid_argument) << '"' << bad << '"';
}

// The journal counter is raised when it has text. When it is empty the bond counter is the
// starting point, so "" with "120" gives "000000121". Text that is not a number counts as zero
// here and gives "000000001", even if the bond counter is readable, as with "abc" and "000000500".
// Unlike nextDocumentNumber, none of these inputs throws.
TEST(DeviceCounter, NextJournalEntryNumber)
{
    const struct {
        const char* journal;
        const char* bond;
        const char* next;
    } cases[] = {
        {"000000009", "000000500", "000000010"},
        {"", "120", "000000121"},
        {"", "000000120", "000000121"},
        {"abc", "000000500", "000000001"},
        {"", "x", "000000001"},
        {"999999999", "5", "000000001"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nextJournalEntryNumber(QString::fromLatin1(c.journal), QString::fromLatin1(c.bond)).toStdString(), c.next)
            << c.journal << " / " << c.bond;
}

}  // namespace
}  // namespace korval
