/*
 * Checks the purchase record Buy and its lines, BuyItem, in two JSON forms: rows, where a purchase
 * and its lines are written separately, and cloud documents, where the lines are nested under
 * "items". Full and sparse samples go through the writers, on to text and back through the
 * readers, and are compared as whole values. Further tests settle which keys fall back to a
 * default and which throw ConversionError, and where the id and status come from in each form. The
 * last two cover names in the active language and the splitting of a tax-inclusive price.
 */
#include "korval_shared/l10n/active_language.h"
#include "korval_shared/models/buy.h"
#include "korval_shared/utils/value_readers.h"
#include "record_test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace korval {
namespace {

using test::keysOf;
using test::localAt;
using test::utcAt;
using test::with;
using test::without;

// The order of these keys is checked as well as their presence. A row has syncStatus but no items;
// the document below has items, calls the id "_id" and leaves syncStatus out.
const std::vector<std::string> kBuyRowKeys = {
    "id",       "invoiceId", "supplier", "supplierName", "supplierTaxNo", "supplierInvoiceNo",
    "user",     "userName",  "type",     "invoiceNo",    "cash",          "ePayment",
    "tax",      "discount",  "total",    "createdAt",    "syncStatus",    "lastModified"};
const std::vector<std::string> kBuyDocKeys = {
    "_id",      "invoiceId", "supplier", "supplierName", "supplierTaxNo", "supplierInvoiceNo",
    "user",     "userName",  "type",     "invoiceNo",    "cash",          "ePayment",
    "tax",      "discount",  "total",    "items",        "createdAt",     "lastModified"};
const std::vector<std::string> kLineRowKeys = {"id",   "item",      "name",       "nameEn",     "unit",
                                               "unitName", "unitNameEn", "qty",   "price",      "tax",
                                               "invoiceId", "syncStatus", "lastModified", "expiryDate"};
// A nested line is sent with neither an id nor a status, so both have to be settled when it is
// read back.
const std::vector<std::string> kLineDocKeys = {"item",  "name",  "nameEn", "unit",      "unitName",     "unitNameEn",
                                               "qty",   "price", "tax",    "invoiceId", "lastModified", "expiryDate"};

// Fills every key of a line row. Price and tax are 10 split at 15 percent, with enough digits to
// show any rounding on the way, and lastModified goes down to microseconds for the same reason.
BuyItem fullLine()
{
    return {.id = QStringLiteral("line-1"),
            .item = QStringLiteral("item-7"),
            .name = QStringLiteral("سكر"),
            .nameEn = QStringLiteral("Sugar"),
            .unit = QStringLiteral("unit-3"),
            .unitName = QStringLiteral("كيس"),
            .unitNameEn = QStringLiteral("Bag"),
            .qty = 2.5,
            .price = 8.695652173913043,
            .tax = 1.3043478260869565,
            .invoiceId = QStringLiteral("buy-1"),
            .syncStatus = 0,
            .lastModified = localAt(2024, 3, 5, 9, 7, 3, 120, 456),
            .expiryDate = utcAt("2025-01-31T00:00:00.000Z")};
}

// Leaves the id, the English names, invoiceId and expiryDate unset, so that the round trips also
// meet absent values, a negative quantity and zero amounts.
BuyItem sparseLine()
{
    return {.item = QStringLiteral("item-8"),
            .name = QStringLiteral("ملح"),
            .unit = QStringLiteral("unit-4"),
            .unitName = QStringLiteral("علبة"),
            .qty = -1,
            .price = 0,
            .tax = 0,
            .lastModified = localAt(2024, 3, 5, 9, 7, 3, 120)};
}

// Cash and ePayment add up to the total, 10.25 + 5 = 15.25. One full and one sparse line are
// included so that nesting is tested with both shapes.
Buy fullBuy()
{
    return {.id = QStringLiteral("buy-1"),
            .invoiceId = QStringLiteral("buy-0"),
            .supplier = QStringLiteral("acc-211-4"),
            .supplierName = QStringLiteral("مورد"),
            .supplierTaxNo = QStringLiteral("300000000000003"),
            .supplierInvoiceNo = QStringLiteral("S-88"),
            .user = QStringLiteral("user-1"),
            .userName = QStringLiteral("Nadia"),
            .type = QStringLiteral("Dual"),
            .invoiceNo = QStringLiteral("000000042"),
            .cash = 10.25,
            .ePayment = 5,
            .tax = 1.95,
            .discount = 0.5,
            .total = 15.25,
            .items = {fullLine(), sparseLine()},
            .createdAt = localAt(2024, 3, 5, 9, 7, 3, 120),
            .syncStatus = 0,
            .lastModified = utcAt("2024-03-05T06:07:03.120001Z")};
}

// Has no id, no lines and negative amounts. The createdAt value is the last millisecond of a year,
// where rounding up would change every part of the date, and lastModified is left to the record's
// default.
Buy sparseBuy()
{
    return {.supplier = QString(),
            .supplierName = QString(),
            .user = QStringLiteral("user-1"),
            .userName = QStringLiteral("Nadia"),
            .type = QStringLiteral("Return"),
            .invoiceNo = QStringLiteral("000000043"),
            .cash = -3,
            .ePayment = 0,
            .tax = 0,
            .discount = 0,
            .total = -3,
            .createdAt = localAt(2023, 12, 31, 23, 59, 59, 999),
            .syncStatus = -1};
}

// The record as a reader of its row gives it back: without lines, with the id the row got.
Buy asFromRow(Buy b, const Json& row)
{
    b.items.clear();
    // toMap makes up an id when the record has none, so the expected id can only be taken from the
    // row itself.
    b.id = qs(row["id"].get<std::string>());
    return b;
}

TEST(BuyRecord, RowRoundTripKeepsEveryValueInKeyOrder)
{
    for (const Buy& b : {fullBuy(), sparseBuy()}) {
        SCOPED_TRACE(ss(b.type));
        const Json row = b.toMap();
        EXPECT_EQ(keysOf(row), kBuyRowKeys);
        // The sparse cash of -3 must be written as a real even though it is whole. The status must
        // be an integer, because fromMap refuses a real there.
        EXPECT_TRUE(row["cash"].is_number_float());
        EXPECT_TRUE(row["syncStatus"].is_number_integer());
        EXPECT_EQ(Buy::fromMap(row), asFromRow(b, row));
        // A row comes back from SQLite as text; the same values must survive that.
        EXPECT_EQ(Buy::fromMap(*parseJson(dumpJson(row))), asFromRow(b, row));
    }
    const Json sparse = sparseBuy().toMap();
    // Unset optional texts stay in the row as null instead of being dropped, which is why one key
    // list fits both samples.
    for (const char* key : {"invoiceId", "supplierTaxNo", "supplierInvoiceNo"}) EXPECT_TRUE(sparse[key].is_null()) << key;
}

TEST(BuyRecord, CloudRoundTripKeepsEveryValueAndLines)
{
    for (const Buy& b : {fullBuy(), sparseBuy()}) {
        SCOPED_TRACE(ss(b.type));
        const Json doc = b.toServerCreate();
        EXPECT_EQ(keysOf(doc), kBuyDocKeys);
        // An update sends the whole document, the same as a create, not just the changed fields.
        EXPECT_EQ(b.toServerUpdate(), doc);
        ASSERT_EQ(doc["items"].size(), b.items.size());
        for (const Json& line : doc["items"]) EXPECT_EQ(keysOf(line), kLineDocKeys);

        Buy expected = b;
        // Whatever is read from the cloud has status 1, no matter what it held before sending: 0
        // in the full sample, -1 in the sparse one.
        expected.syncStatus = 1;
        for (BuyItem& line : expected.items) {
            line.id.reset();  // a line's id is not sent
            line.syncStatus = 1;
        }
        EXPECT_EQ(Buy::fromServer(*parseJson(dumpJson(doc))), expected);
    }
    const Json doc = fullBuy().toServerCreate();
    EXPECT_EQ(doc["_id"], "buy-1");
    EXPECT_TRUE(doc["items"][1]["expiryDate"].is_null());
    EXPECT_TRUE(sparseBuy().toServerCreate()["_id"].is_null());
}

TEST(BuyRecord, ToMapFillsAMissingIdInTheMapOnly)
{
    const Buy b = sparseBuy();
    // With no id set, every call to toMap generates a new 24-character one and leaves the record
    // untouched. Writing the same record twice therefore gives two different ids, and code that
    // needs the id afterwards has to take it from the map.
    const Json first = b.toMap();
    const Json second = b.toMap();
    EXPECT_EQ(first["id"].get<std::string>().size(), 24u);
    EXPECT_NE(first["id"], second["id"]);
    EXPECT_FALSE(b.id.has_value());

    const BuyItem line = sparseLine();
    EXPECT_NE(line.toMap("p")["id"], line.toMap("p")["id"]);
    EXPECT_FALSE(line.id.has_value());
}

TEST(BuyRecord, RowNeverCarriesLines)
{
    Json row = fullBuy().toMap();
    // Lines planted in a row are ignored by Buy::fromMap; line rows are read one at a time by
    // BuyItem::fromMap.
    row["items"] = Json::array({fullLine().toServerCreate()});
    EXPECT_TRUE(Buy::fromMap(row).items.empty());
}

// The lenient readers of a purchase: amounts, texts and dates never refuse a row.
TEST(BuyRecord, LenientReadersGiveDefaults)
{
    const Json row = fullBuy().toMap();
    struct Case {
        const char* name;
        Json row;
        std::function<void(const Buy&)> check;
    };
    // Each case spoils one key of a good row. An amount given as text is parsed if possible, so
    // "12.5" gives 12.5, while "abc", null or a missing key gives 0. A number in a plain text
    // field becomes its digits, so 42 reads as "42".
    const std::vector<Case> cases = {
        {"NULL total", with(row, "total", nullptr), [](const Buy& b) { EXPECT_EQ(b.total, 0.0); }},
        {"missing cash", without(row, "cash"), [](const Buy& b) { EXPECT_EQ(b.cash, 0.0); }},
        {"text amount", with(row, "tax", "12.5"), [](const Buy& b) { EXPECT_EQ(b.tax, 12.5); }},
        {"unreadable amount", with(row, "discount", "abc"), [](const Buy& b) { EXPECT_EQ(b.discount, 0.0); }},
        {"missing supplier", without(row, "supplier"), [](const Buy& b) { EXPECT_EQ(b.supplier, QString()); }},
        {"number as text", with(row, "invoiceNo", 42), [](const Buy& b) { EXPECT_EQ(b.invoiceNo, "42"); }},
        {"missing syncStatus", without(row, "syncStatus"), [](const Buy& b) { EXPECT_EQ(b.syncStatus, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(Buy::fromMap(c.row));
    }

    // A missing or unreadable date becomes the moment of reading, and the stored word
    // CURRENT_TIMESTAMP counts as unreadable. That moment cannot be known beforehand, so the clock
    // is read on both sides and the result must lie between.
    const DateTime before = DateTime::now();
    const Buy b = Buy::fromMap(with(without(row, "lastModified"), "createdAt", "CURRENT_TIMESTAMP"));
    const DateTime after = DateTime::now();
    EXPECT_TRUE(b.createdAt >= before && b.createdAt <= after);
    EXPECT_TRUE(b.lastModified >= before && b.lastModified <= after);
}

TEST(BuyRecord, ReadersRefuseWrongKinds)
{
    const Json row = fullBuy().toMap();
    const Json doc = fullBuy().toServerCreate();
    struct Case {
        const char* name;
        // Held as a function so that the reader runs, and throws, inside EXPECT_THROW and not
        // while the table is being built.
        std::function<void()> read;
    };
    // The id, the optional texts and syncStatus are strict, unlike the amounts and plain texts
    // above: a number is refused for supplierTaxNo but accepted for invoiceNo. Even 1.0 is refused
    // as a status, since it is a real and not an integer.
    const std::vector<Case> cases = {
        {"row id as number", [&] { Buy::fromMap(with(row, "id", 5)); }},
        {"row invoiceId as flag", [&] { Buy::fromMap(with(row, "invoiceId", true)); }},
        {"row supplierTaxNo as number", [&] { Buy::fromMap(with(row, "supplierTaxNo", 3000)); }},
        {"row supplierInvoiceNo as real", [&] { Buy::fromMap(with(row, "supplierInvoiceNo", 1.5)); }},
        {"row syncStatus as text", [&] { Buy::fromMap(with(row, "syncStatus", "1")); }},
        {"row syncStatus as real", [&] { Buy::fromMap(with(row, "syncStatus", 1.0)); }},
        {"cloud _id as number", [&] { Buy::fromServer(with(doc, "_id", 5)); }},
        {"cloud line not a map", [&] { Buy::fromServer(with(doc, "items", Json::array({1}))); }},
        {"cloud line with bad English name",
         [&] { Buy::fromServer(with(doc, "items", Json::array({with(Json::object(), "nameEn", 1)}))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.read(), ConversionError);
    }
}

TEST(BuyRecord, CloudReaderTakesIdAndStatusFromTheCloud)
{
    Json doc = fullBuy().toServerCreate();
    // Decoys: the id must still come from "_id", and a status of the wrong kind must not throw,
    // because the cloud reader does not use it.
    doc["id"] = "ignored";
    doc["syncStatus"] = "not read";
    const Buy b = Buy::fromServer(doc);
    EXPECT_EQ(b.id, "buy-1");
    EXPECT_EQ(b.syncStatus, 1);

    // Text, null, an object or no "items" key at all gives a purchase without lines. An array with
    // an entry that is not a map is refused instead, as the test above shows.
    for (const Json& items : {Json("x"), Json(nullptr), Json::object()}) {
        EXPECT_TRUE(Buy::fromServer(with(doc, "items", items)).items.empty()) << dumpJson(items);
    }
    EXPECT_TRUE(Buy::fromServer(without(doc, "items")).items.empty());
}

TEST(BuyItemRecord, RowRoundTripWritesThePurchaseIdGiven)
{
    for (const BuyItem& line : {fullLine(), sparseLine()}) {
        SCOPED_TRACE(ss(line.item));
        // The purchase id passed in wins over the line's own invoiceId: the full line holds buy-1,
        // yet its row says buy-9. This lets a line be written under a purchase whose id it does
        // not hold yet.
        const Json row = line.toMap(QStringLiteral("buy-9"));
        EXPECT_EQ(keysOf(row), kLineRowKeys);
        EXPECT_EQ(row["invoiceId"], "buy-9");

        BuyItem expected = line;
        expected.id = qs(row["id"].get<std::string>());
        expected.invoiceId = QStringLiteral("buy-9");
        EXPECT_EQ(BuyItem::fromMap(*parseJson(dumpJson(row))), expected);
    }
    EXPECT_TRUE(sparseLine().toMap("p")["expiryDate"].is_null());
    EXPECT_EQ(fullLine().toMap("p")["expiryDate"], "2025-01-31T00:00:00.000Z");
}

TEST(BuyItemRecord, CloudReaderTakesTheIdFromUnderscoreId)
{
    Json doc = fullLine().toServerCreate();
    // The document just written has no "_id", so the line's id stays unset until one is added
    // below.
    EXPECT_EQ(BuyItem::fromServer(doc).id, std::nullopt);
    doc["_id"] = "line-5";
    doc["id"] = "ignored";
    const BuyItem line = BuyItem::fromServer(doc);
    EXPECT_EQ(line.id, "line-5");
    EXPECT_EQ(line.syncStatus, 1);
    EXPECT_EQ(line.invoiceId, "buy-1");  // the nested document carries the line's own field
}

TEST(BuyItemRecord, LenientReadersAndRefusals)
{
    const Json row = fullLine().toMap("buy-1");
    // An expiry date is optional, so an unreadable one becomes no date at all, whereas
    // lastModified further down falls back to the current time. A bare number is not taken as a
    // date, even when its digits look like one.
    EXPECT_EQ(BuyItem::fromMap(with(row, "expiryDate", "abc")).expiryDate, std::nullopt);
    EXPECT_EQ(BuyItem::fromMap(with(row, "expiryDate", 20250131)).expiryDate, std::nullopt);
    EXPECT_EQ(BuyItem::fromMap(with(row, "qty", nullptr)).qty, 0.0);
    EXPECT_EQ(BuyItem::fromMap(with(row, "price", "7")).price, 7.0);
    EXPECT_EQ(BuyItem::fromMap(without(row, "item")).item, QString());

    const DateTime before = DateTime::now();
    const DateTime read = BuyItem::fromMap(without(row, "lastModified")).lastModified;
    EXPECT_TRUE(read >= before && read <= DateTime::now());

    // The same strict kinds as in a purchase: the id, optional texts and syncStatus throw on a
    // wrong kind where the fields above fall back.
    for (const auto& [key, value] : std::vector<std::pair<const char*, Json>>{
             {"id", 1}, {"nameEn", 3}, {"unitNameEn", false}, {"syncStatus", "0"}}) {
        EXPECT_THROW(BuyItem::fromMap(with(row, key, value)), ConversionError) << key;
    }
}

TEST(BuyItemRecord, DisplayNamesFollowTheActiveLanguage)
{
    struct Case {
        UiLanguage language;
        std::optional<QString> nameEn;
        const char* expected;
    };
    // NoView behaves like Arabic and NoLocalisation like English. In English, an empty or unset
    // English name falls back to the Arabic one, so the user does not get a blank.
    const std::vector<Case> cases = {
        {UiLanguage::NoView, QStringLiteral("Sugar"), "سكر"},
        {UiLanguage::Arabic, QStringLiteral("Sugar"), "سكر"},
        {UiLanguage::English, QStringLiteral("Sugar"), "Sugar"},
        {UiLanguage::NoLocalisation, QStringLiteral("Sugar"), "Sugar"},
        {UiLanguage::English, QString(), "سكر"},
        {UiLanguage::English, std::nullopt, "سكر"},
    };
    // The active language is shared state, so it is put back after the loop; otherwise later tests
    // would run in English, the last language set. The checks inside are EXPECT because a failing
    // ASSERT would return before the restore.
    const UiLanguage saved = ActiveLanguage::current();
    for (const Case& c : cases) {
        ActiveLanguage::set(c.language);
        BuyItem line = fullLine();
        // Item and unit get the same pair of names, so one expected text serves both display
        // methods.
        line.name = line.unitName = QStringLiteral("سكر");
        line.nameEn = line.unitNameEn = c.nameEn;
        EXPECT_EQ(line.displayName(), QString::fromUtf8(c.expected));
        EXPECT_EQ(line.unitDisplayName(), QString::fromUtf8(c.expected));
    }
    ActiveLanguage::set(saved);
}

TEST(BuyItemRecord, SplitsATaxInclusivePurchasePrice)
{
    struct Case {
        double inclusive;
        double taxPerc;
        double price;
        double tax;
    };
    // The price contains 100 parts net plus taxPerc parts tax: 10 at 15 percent gives 10 * 100 /
    // 115, about 8.6957, and the remaining 1.3043 or so is tax. A negative rate counts as no tax
    // and leaves the price whole.
    const std::vector<Case> cases = {
        {10, 0, 10, 0},
        {10, 15, 10 * 100 / 115.0, 10 - 10 / 1.15},
        {10, -5, 10, 0},
        {0, 15, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taxPerc);
        const auto split = BuyItem::splitTaxInclusive(c.inclusive, c.taxPerc);
        EXPECT_DOUBLE_EQ(split.price, c.price);
        EXPECT_DOUBLE_EQ(split.tax, c.tax);
        // Whatever rounding the two parts take, together they must give back the price that was
        // split.
        EXPECT_NEAR(split.price + split.tax, c.inclusive, 1e-12);
    }
}

}  // namespace
}  // namespace korval
