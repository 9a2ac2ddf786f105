// Purchase orders and price previews are twins: the same shape under other names,
// both read strictly.
#include "korval_shared/models/buy_item.h"
#include "korval_shared/models/price_preview.h"
#include "korval_shared/models/purchase_order.h"
#include "korval_shared/utils/value_readers.h"
#include "record_test_support.h"

#include <gtest/gtest.h>

namespace korval {
namespace {

using test::keysOf;
using test::localAt;
using test::with;
using test::without;

// Gives the shared tests the types, key lists and samples for purchase orders. Its members must
// have the same names as those in PreviewTwin, since the tests reach them through TypeParam.
struct OrderTwin {
    using Doc = PurchaseOrder;
    using Line = PurchaseOrderItem;
    // Positions matter as well as order: the tests take index 1 as the required document number,
    // and 2 to 4 as the party fields that are null when unset. Both twins must keep these places.
    static inline const std::vector<std::string> docKeys = {
        "id", "orderNo", "supplier", "supplierName", "supplierTaxNo", "user",
        "userName", "tax", "discount", "total", "notes", "createdAt"};
    // "id" has to stay first, because the strict line test starts at index 1 to skip the one
    // optional key.
    static inline const std::vector<std::string> lineKeys = {"id",  "orderId", "item", "name",    "unit",    "unitName",
                                                             "qty", "price",   "tax",  "taxPerc", "discount"};
    static Doc full()
    {
        return {.id = QStringLiteral("po-1"),
                .orderNo = QStringLiteral("PO-20240305-0007"),
                .supplier = QStringLiteral("acc-211-4"),
                .supplierName = QStringLiteral("مورد"),
                .supplierTaxNo = QStringLiteral("300000000000003"),
                .user = QStringLiteral("user-1"),
                .userName = QStringLiteral("Nadia"),
                .tax = 1.5,
                .discount = 0.25,
                .total = 11.5,
                .notes = QStringLiteral("deliver Monday"),
                .items = {line()},
                .createdAt = localAt(2024, 3, 5, 9, 7, 3, 120, 5)};
    }
    // Sets the user, an empty userName and createdAt, and leaves the id and the party fields
    // unset. It also shows that the strict reader accepts empty text and zero amounts, as long as
    // the key is present.
    static Doc sparse()
    {
        return {.user = QStringLiteral("user-1"), .userName = QString(), .createdAt = localAt(2024, 3, 5, 0, 0, 0, 0)};
    }
    // The tax is for one unit: 15 percent of 8.7 is 1.305, whatever the quantity of 3.
    static Line line()
    {
        return {.id = QStringLiteral("pol-1"),
                .orderId = QStringLiteral("po-1"),
                .item = QStringLiteral("item-7"),
                .name = QStringLiteral("سكر"),
                .unit = QStringLiteral("unit-3"),
                .unitName = QStringLiteral("كيس"),
                .qty = 3,
                .price = 8.7,
                .tax = 1.305,
                .taxPerc = 15,
                .discount = 0.1};
    }
};

// The preview side of the pair, with previewNo, customer and previewId where the order has
// orderNo, supplier and orderId. Each key sits at the same index as its twin.
struct PreviewTwin {
    using Doc = PricePreview;
    using Line = PricePreviewItem;
    static inline const std::vector<std::string> docKeys = {
        "id", "previewNo", "customer", "customerName", "customerTaxNo", "user",
        "userName", "tax", "discount", "total", "notes", "createdAt"};
    static inline const std::vector<std::string> lineKeys = {"id",  "previewId", "item", "name",    "unit",    "unitName",
                                                             "qty", "price",     "tax",  "taxPerc", "discount"};
    // createdAt is parsed from UTC text here, while the order sample uses localAt, so the shared
    // round trip covers both kinds of time.
    static Doc full()
    {
        return {.id = QStringLiteral("pv-1"),
                .previewNo = QStringLiteral("PV-20240305-0001"),
                .customer = QStringLiteral("acc-125-2"),
                .customerName = QStringLiteral("عميل"),
                .customerTaxNo = QStringLiteral("311111111111113"),
                .user = QStringLiteral("user-1"),
                .userName = QStringLiteral("Nadia"),
                .tax = 4.5,
                .discount = 2,
                .total = 34.5,
                .notes = QStringLiteral("valid 7 days"),
                .items = {line()},
                .createdAt = *DateTime::parse(QStringLiteral("2024-03-05T06:07:03.120Z"))};
    }
    static Doc sparse()
    {
        return {.user = QStringLiteral("user-1"), .userName = QString(), .createdAt = localAt(2024, 3, 5, 0, 0, 0, 0)};
    }
    static Line line()
    {
        return {.id = QStringLiteral("pvl-1"),
                .previewId = QStringLiteral("pv-1"),
                .item = QStringLiteral("item-7"),
                .name = QStringLiteral("سكر"),
                .unit = QStringLiteral("unit-3"),
                .unitName = QStringLiteral("كيس"),
                .qty = 1,
                .price = 30,
                .tax = 4.5,
                .taxPerc = 15,
                .discount = 0};
    }
};

template <typename Twin>
class OrderDocumentTest : public ::testing::Test {};
using Twins = ::testing::Types<OrderTwin, PreviewTwin>;
// Each TYPED_TEST below runs once for each type in Twins. A further document type needs a struct
// with Doc, Line, both key lists, full, sparse and line.
TYPED_TEST_SUITE(OrderDocumentTest, Twins);

TYPED_TEST(OrderDocumentTest, HeaderRowRoundTripKeepsEveryValueInKeyOrder)
{
    using Doc = typename TypeParam::Doc;
    for (const Doc& d : {TypeParam::full(), TypeParam::sparse()}) {
        const Json row = d.toMap();
        EXPECT_EQ(keysOf(row), TypeParam::docKeys);
        // The read-back document differs from the original in two expected ways: its items are
        // empty, and its id is the one in the row, which toMap generates for the sparse sample.
        // Adjusting a copy lets everything else be compared whole.
        Doc expected = d;
        expected.items.clear();  // lines live in their own table
        expected.id = qs(row["id"].get<std::string>());
        // Going through text and back shows that the values survive being serialised, not just
        // copied as JSON objects.
        EXPECT_EQ(Doc::fromMap(*parseJson(dumpJson(row))), expected);
    }
    const Json sparse = TypeParam::sparse().toMap();
    for (const std::string& key : {TypeParam::docKeys[2], TypeParam::docKeys[3], TypeParam::docKeys[4], std::string("notes")})
        EXPECT_TRUE(sparse[key].is_null()) << key;
    // Each call to toMap on a document without an id must make a new one, so two sparse rows never
    // share an id.
    EXPECT_NE(TypeParam::sparse().toMap()["id"], sparse["id"]);
}

TYPED_TEST(OrderDocumentTest, LineRowRoundTripKeepsEveryValueInKeyOrder)
{
    using Line = typename TypeParam::Line;
    Line noId = TypeParam::line();
    // Without an id, toMap has to generate one; the expected line below then takes it from the
    // row.
    noId.id.reset();
    for (const Line& l : {TypeParam::line(), noId}) {
        const Json row = l.toMap();
        EXPECT_EQ(keysOf(row), TypeParam::lineKeys);
        Line expected = l;
        expected.id = qs(row["id"].get<std::string>());
        EXPECT_EQ(Line::fromMap(*parseJson(dumpJson(row))), expected);
    }
}

TYPED_TEST(OrderDocumentTest, StrictHeaderReaderRefusesMissingOrUnreadableValues)
{
    using Doc = typename TypeParam::Doc;
    const Json row = TypeParam::full().toMap();
    const std::string& numberKey = TypeParam::docKeys[1];
    const std::string& partyKey = TypeParam::docKeys[2];

    // These keys are required, and a null is treated like a missing key. The journal entry reader
    // is laxer, filling in defaults for a missing user or createdAt.
    for (const std::string& key : {numberKey, std::string("user"), std::string("userName"), std::string("tax"),
                                   std::string("discount"), std::string("total"), std::string("createdAt")}) {
        EXPECT_THROW(Doc::fromMap(without(row, key.c_str())), ConversionError) << "missing " << key;
        EXPECT_THROW(Doc::fromMap(with(row, key.c_str(), nullptr)), ConversionError) << "NULL " << key;
    }
    // Nothing falls back here: "CURRENT_TIMESTAMP" is refused, where ItemUnit reads it as the
    // current time, and empty text is not taken as zero. Optional fields may be absent but not of
    // the wrong type, as with notes set to 1.
    const std::vector<std::pair<std::string, Json>> wrong = {
        {"total", "abc"},        {"tax", ""},           {"createdAt", "CURRENT_TIMESTAMP"},
        {"createdAt", "5 March"}, {"createdAt", 1709625600}, {numberKey, 7},
        {"user", false},         {partyKey, 125},       {"notes", 1},
        {"id", 1},
    };
    for (const auto& [key, value] : wrong)
        EXPECT_THROW(Doc::fromMap(with(row, key.c_str(), value)), ConversionError) << key << " = " << dumpJson(value);

    // Reals stored as text or integers still read; optional texts may be missing.
    EXPECT_EQ(Doc::fromMap(with(row, "total", "12.5")).total, 12.5);
    EXPECT_EQ(Doc::fromMap(with(row, "discount", 2)).discount, 2.0);
    EXPECT_EQ(Doc::fromMap(without(without(row, partyKey.c_str()), "notes")).notes, std::nullopt);
}

TYPED_TEST(OrderDocumentTest, StrictLineReaderRefusesMissingOrUnreadableValues)
{
    using Line = typename TypeParam::Line;
    const Json row = TypeParam::line().toMap();
    // Every key after "id" is required, including the parent document's id, so a line cannot be
    // read before that key is in its row.
    for (std::size_t i = 1; i < TypeParam::lineKeys.size(); ++i) {
        const char* key = TypeParam::lineKeys[i].c_str();
        EXPECT_THROW(Line::fromMap(without(row, key)), ConversionError) << "missing " << key;
    }
    for (const char* key : {"qty", "price", "tax", "taxPerc", "discount"})
        EXPECT_THROW(Line::fromMap(with(row, key, "x")), ConversionError) << key;
    EXPECT_THROW(Line::fromMap(with(row, "name", 5)), ConversionError);
    // Reading leaves a missing id unset; a new one is made when the line is written by toMap.
    EXPECT_EQ(Line::fromMap(without(row, "id")).id, std::nullopt);
}

TEST(PurchaseOrderItemRecord, MadeFromAPurchaseCartLine)
{
    // The cart line has its own id, an English name and an invoiceId, none of which may reach the
    // order line.
    const BuyItem cart{.id = QStringLiteral("bl-1"),
                       .item = QStringLiteral("item-7"),
                       .name = QStringLiteral("سكر"),
                       .nameEn = QStringLiteral("Sugar"),
                       .unit = QStringLiteral("unit-3"),
                       .unitName = QStringLiteral("كيس"),
                       .qty = 4,
                       .price = 8.7,
                       .tax = 1.305,
                       .invoiceId = QStringLiteral("buy-1")};
    // The id is unset and orderId is empty, so the line is not yet tied to an order. Tax is copied
    // as it stands, but taxPerc stays 0 and is not worked out from 1.305 / 8.7, which would give
    // 15 percent.
    const PurchaseOrderItem expected{.id = std::nullopt,
                                     .orderId = QString(),
                                     .item = QStringLiteral("item-7"),
                                     .name = QStringLiteral("سكر"),
                                     .unit = QStringLiteral("unit-3"),
                                     .unitName = QStringLiteral("كيس"),
                                     .qty = 4,
                                     .price = 8.7,
                                     .tax = 1.305,
                                     .taxPerc = 0,
                                     .discount = 0};
    EXPECT_EQ(PurchaseOrderItem::fromBuyItem(cart), expected);
}

}  // namespace
}  // namespace korval
