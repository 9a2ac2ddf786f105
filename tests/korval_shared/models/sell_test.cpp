/*
 * Checks how sales, their lines and their fees work out money and how they travel as rows and as
 * cloud documents. Filled samples go through a writer, the written form goes back through the
 * matching reader, and helpers compare the result field by field. A row of a sale holds only the
 * sale itself, while its cloud document nests lines and fees. Records read from the cloud come
 * back with sync status 1, whereas a row keeps the status it was stored with. Readers turn some
 * odd values into defaults and refuse others with ConversionError, and the case tables fix which
 * is which.
 */
#include "korval_shared/l10n/active_language.h"
#include "korval_shared/models/fee_definition.h"
#include "korval_shared/models/sell.h"
#include "korval_shared/models/sell_fee.h"
#include "korval_shared/models/sell_item.h"
#include "korval_shared/models/sell_item_list.h"
#include "korval_shared/utils/value_readers.h"

#include <gtest/gtest.h>

#include <functional>

namespace korval {
namespace {

// Gives the keys in the order the object yields them, so the column tests fix the order of the
// written keys too. The unnamed namespace keeps this helper apart from one of the same name in
// another test source.
std::vector<std::string> keysOf(const Json& j)
{
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    return keys;
}

// A fixed local time on 5 March 2024, differing only in minute and microseconds. For example,
// `stamp(7, 45)` is 09:07:03.120045. The result of `local` is dereferenced unchecked, so the
// arguments must form a valid time.
DateTime stamp(int minute, int micro = 0) { return *DateTime::local(2024, 3, 5, 9, minute, 3, 120, micro); }

// For times that a reader fills in from the clock. The value must lie at most five seconds back,
// and one in the future fails, so call this after the reader has run.
bool nearNow(const DateTime& t)
{
    const auto diff = DateTime::now().microsSinceEpoch() - t.microsSinceEpoch();
    return diff >= 0 && diff < 5'000'000;
}

// Holds the language found at construction and restores it on leaving the scope, so a test may
// switch languages freely in a loop.
struct LanguageGuard {
    UiLanguage saved = ActiveLanguage::current();
    ~LanguageGuard() { ActiveLanguage::set(saved); }
};

// The values differ from field to field, so two swapped columns would show. "sale-own" can be told
// from a parent id passed to the writer, the add-ons are out of alphabetical order to show that
// their order is kept, and sync status 0 differs from the 1 that a cloud read sets. `itemUnit`
// stays unset.
SellItem fullLine()
{
    return SellItem{
        .id = "line1",
        .item = "item1",
        .category = "cat1",
        .name = "ماء",
        .nameEn = "Water",
        .unit = "unit1",
        .unitName = "علبة",
        .unitNameEn = "Box",
        .qty = 2.5,
        .price = 100,
        .tax = 15,
        .discount = 10,
        .invoiceId = "sale-own",
        .extras = {"addon2", "addon1"},
        .syncStatus = 0,
        .lastModified = stamp(7, 45),
    };
}

// The three flags are the opposite of what the cloud reader assumes for missing keys (taxable
// false, refundable true, isDiscount false), so a flag lost on the way cannot pass by luck.
SellFee fullFee()
{
    return SellFee{
        .id = "fee1",
        .feeDefinitionId = "def1",
        .name = "توصيل",
        .nameEn = "Delivery",
        .amount = 10,
        .tax = 1.5,
        .accountId = "acc1",
        .accountNo = "4105",
        .accountName = "Delivery income",
        .taxable = true,
        .refundable = false,
        .isDiscount = true,
        .syncStatus = 0,
        .lastModified = stamp(8),
    };
}

// "parcel" and "open" differ from the fallbacks "dineIn" and "closed", so a lost key would show
// after reading back. Cash and ePayment add up to the total: 100.5 + 20.25 = 120.75. One line and
// one fee are enough to test the nesting.
Sell fullSale()
{
    return Sell{
        .id = "sale1",
        .invoiceId = "orig1",
        .invoiceNo = "000000042",
        .customer = "cust1",
        .customerName = "Omar",
        .customerTaxNo = "300123",
        .customerPhone = "0500",
        .user = "user1",
        .userName = "Sara",
        .type = "Dual",
        .cash = 100.5,
        .ePayment = 20.25,
        .tax = 15.75,
        .discount = 3,
        .total = 120.75,
        .paid = 150,
        .address = "Street 1",
        .tableId = "tbl1",
        .tableName = "T1",
        .waiter = "w1",
        .waiterName = "Ali",
        .orderType = "parcel",
        .status = "open",
        .items = {fullLine()},
        .fees = {fullFee()},
        .createdAt = stamp(1),
        .syncStatus = -2,
        .lastModified = stamp(2, 7),
    };
}

// Leaves out syncStatus and itemUnit, because a line does not keep them on every path: a cloud
// read sets the status to 1, and a row has no itemUnit. Tests that care check them separately.
void expectSameLine(const SellItem& got, const SellItem& want)
{
    EXPECT_EQ(got.id, want.id);
    EXPECT_EQ(got.item, want.item);
    EXPECT_EQ(got.category, want.category);
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.nameEn, want.nameEn);
    EXPECT_EQ(got.unit, want.unit);
    EXPECT_EQ(got.unitName, want.unitName);
    EXPECT_EQ(got.unitNameEn, want.unitNameEn);
    EXPECT_EQ(got.qty, want.qty);
    EXPECT_EQ(got.price, want.price);
    EXPECT_EQ(got.tax, want.tax);
    EXPECT_EQ(got.discount, want.discount);
    EXPECT_EQ(got.invoiceId, want.invoiceId);
    EXPECT_EQ(got.extras, want.extras);
    EXPECT_EQ(got.lastModified, want.lastModified);
}

// Leaves out syncStatus and lastModified, since the cloud form of a fee carries neither and the
// reader fills them in. A new field of SellFee must be added here by hand or its round trip goes
// unchecked.
void expectSameFee(const SellFee& got, const SellFee& want)
{
    EXPECT_EQ(got.id, want.id);
    EXPECT_EQ(got.feeDefinitionId, want.feeDefinitionId);
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.nameEn, want.nameEn);
    EXPECT_EQ(got.amount, want.amount);
    EXPECT_EQ(got.tax, want.tax);
    EXPECT_EQ(got.accountId, want.accountId);
    EXPECT_EQ(got.accountNo, want.accountNo);
    EXPECT_EQ(got.accountName, want.accountName);
    EXPECT_EQ(got.taxable, want.taxable);
    EXPECT_EQ(got.refundable, want.refundable);
    EXPECT_EQ(got.isDiscount, want.isDiscount);
}

// Compares the sale without its syncStatus, lines and fees, which differ by path: a row brings
// back no lines or fees, and a cloud read sets the status to 1.
void expectSameSaleHeader(const Sell& got, const Sell& want)
{
    EXPECT_EQ(got.id, want.id);
    EXPECT_EQ(got.invoiceId, want.invoiceId);
    EXPECT_EQ(got.invoiceNo, want.invoiceNo);
    EXPECT_EQ(got.customer, want.customer);
    EXPECT_EQ(got.customerName, want.customerName);
    EXPECT_EQ(got.customerTaxNo, want.customerTaxNo);
    EXPECT_EQ(got.customerPhone, want.customerPhone);
    EXPECT_EQ(got.user, want.user);
    EXPECT_EQ(got.userName, want.userName);
    EXPECT_EQ(got.type, want.type);
    EXPECT_EQ(got.cash, want.cash);
    EXPECT_EQ(got.ePayment, want.ePayment);
    EXPECT_EQ(got.tax, want.tax);
    EXPECT_EQ(got.discount, want.discount);
    EXPECT_EQ(got.total, want.total);
    EXPECT_EQ(got.paid, want.paid);
    EXPECT_EQ(got.address, want.address);
    EXPECT_EQ(got.tableId, want.tableId);
    EXPECT_EQ(got.tableName, want.tableName);
    EXPECT_EQ(got.waiter, want.waiter);
    EXPECT_EQ(got.waiterName, want.waiterName);
    EXPECT_EQ(got.orderType, want.orderType);
    EXPECT_EQ(got.status, want.status);
    EXPECT_EQ(got.createdAt, want.createdAt);
    EXPECT_EQ(got.lastModified, want.lastModified);
}

// ---------------------------------------------------------------- SellItem

TEST(SellItemTest, RowFormHasTheSixteenColumnsAndReadsBack)
{
    const SellItem line = fullLine();
    const Json row = line.toMap("sale9");
    // Add-ons become one text joined by commas in list order. The time shows six decimals because
    // it has microseconds: 120 ms and 45 µs give .120045.
    EXPECT_EQ(row, Json::parse(R"({"id":"line1","item":"item1","category":"cat1","name":"ماء","nameEn":"Water",
        "unit":"unit1","unitName":"علبة","unitNameEn":"Box","qty":2.5,"price":100.0,"tax":15.0,"discount":10.0,
        "invoiceId":"sale9","extras":"addon2,addon1","syncStatus":0,"lastModified":"2024-03-05T09:07:03.120045"})"));
    EXPECT_EQ(keysOf(row), (std::vector<std::string>{"id", "item", "category", "name", "nameEn", "unit", "unitName",
                                                     "unitNameEn", "qty", "price", "tax", "discount", "invoiceId",
                                                     "extras", "syncStatus", "lastModified"}));

    SellItem want = line;
    want.invoiceId = "sale9";  // the parent id argument wins over the line's own field
    const SellItem back = SellItem::fromMap(row);
    expectSameLine(back, want);
    // The row reader keeps the stored status, unlike the cloud reader. The unit object has no
    // column, so it is absent after reading.
    EXPECT_EQ(back.syncStatus, 0);
    EXPECT_FALSE(back.itemUnit.has_value());
}

TEST(SellItemTest, AbsentOptionalsAndNoAddOnsTravelAsNullAndEmptyText)
{
    SellItem line = fullLine();
    line.nameEn.reset();
    line.unitNameEn.reset();
    line.extras.clear();
    const Json row = line.toMap("s");
    EXPECT_TRUE(row["nameEn"].is_null());
    EXPECT_TRUE(row["unitNameEn"].is_null());
    // An empty list is written as empty text and must read back as an empty list, not as a list
    // with one empty entry.
    EXPECT_EQ(row["extras"], "");
    const SellItem back = SellItem::fromMap(row);
    EXPECT_FALSE(back.nameEn.has_value());
    EXPECT_FALSE(back.unitNameEn.has_value());
    EXPECT_TRUE(back.extras.isEmpty());
}

TEST(SellItemTest, CloudLineDocumentKeysAndRoundTripKeepTheCategory)
{
    const SellItem line = fullLine();
    // The cloud form differs from the row in three ways: the id key is "_id", there is no
    // syncStatus, and no parent id is passed, so the line's own invoiceId is written.
    const Json doc = line.toServerUpdate();
    // "category" sits after "item", as in the row, so a restored sale keeps it.
    EXPECT_EQ(keysOf(doc), (std::vector<std::string>{"_id", "item", "category", "name", "nameEn", "unit", "unitName",
                                                     "unitNameEn", "qty", "price", "tax", "discount", "invoiceId",
                                                     "extras", "lastModified"}));
    EXPECT_EQ(doc["_id"], "line1");
    EXPECT_EQ(doc["invoiceId"], "sale-own");
    EXPECT_EQ(doc["extras"], "addon2,addon1");

    const SellItem back = SellItem::fromServer(doc);
    expectSameLine(back, line);
    // The line had status 0 before; being read from the cloud is what makes it 1.
    EXPECT_EQ(back.syncStatus, 1);

    // A document that lacks the category still reads, with an empty category, so documents written
    // without that key stay usable.
    Json older = doc;
    older.erase("category");
    older["syncStatus"] = 0;  // ignored: a cloud line is always in step
    const SellItem fromOlder = SellItem::fromServer(older);
    EXPECT_EQ(fromOlder.category, "");
    EXPECT_EQ(fromOlder.syncStatus, 1);

    // A missing id stays null in the cloud form. The row form, by contrast, makes up an id.
    SellItem unsaved = line;
    unsaved.id.reset();
    EXPECT_TRUE(unsaved.toServerUpdate()["_id"].is_null());
}

TEST(SellItemTest, LenientRowReading)
{
    // A number is taken as text for the item, numeric text as a number for the quantity, and
    // unreadable or null money as 0. Blank add-ons are dropped, but "b " keeps its trailing space:
    // the blank test ignores spaces, while the kept text is not trimmed. The word
    // CURRENT_TIMESTAMP is no time value, and the reader gives the present time instead.
    const SellItem s = SellItem::fromMap(Json::parse(
        R"({"item":7,"qty":"2.5","price":"abc","tax":null,"extras":" ,a, ,b ","lastModified":"CURRENT_TIMESTAMP"})"));
    EXPECT_EQ(s.item, "7");
    EXPECT_EQ(s.category, "");
    EXPECT_EQ(s.qty, 2.5);
    EXPECT_EQ(s.price, 0);
    EXPECT_EQ(s.tax, 0);
    EXPECT_EQ(s.extras, (QStringList{"a", "b "}));
    EXPECT_EQ(s.syncStatus, 0);
    EXPECT_TRUE(nearNow(s.lastModified));
    EXPECT_FALSE(s.id.has_value());
}

TEST(SellItemTest, ReadersRefuseValuesOfTheWrongKind)
{
    // These fields are strict where others are lenient. The number 7 is accepted as an item, but 5
    // as an id throws, and so does a status given as text or with a fraction. Absent keys are
    // fine.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"id", R"({"id":5})"},
        {"nameEn", R"({"nameEn":true})"},
        {"unitNameEn", R"({"unitNameEn":1.5})"},
        {"syncStatus real", R"({"syncStatus":1.5})"},
        {"syncStatus text", R"({"syncStatus":"1"})"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        EXPECT_THROW(SellItem::fromMap(Json::parse(text)), ConversionError);
    }
    EXPECT_THROW(SellItem::fromServer(Json::parse(R"({"_id":12})")), ConversionError);
}

TEST(SellItemTest, MoneyOfALine)
{
    // The first four numbers are the line's input, the last three the expected results. Price, tax
    // and discount are for one unit, and only the total price includes the quantity.
    struct Case {
        double price, tax, discount, qty;
        double taxPerc, taxAfterDisc, totalPrice;
    };
    // price 10 with tax 15% inside it, split the way the sell screen splits it
    const double inclusivePrice = 100.0 / (15 + 100) * 10;
    // Net price and tax add up to the 10 on the price tag: about 8.70 + 1.30. The last case below
    // must get the rate of 15% back from these two unrounded numbers.
    const double inclusiveTax = 10 - 10 / (15.0 / 100 + 1);
    // The rate is the tax over the price in percent, rounded to two decimals: 0.45449 / 3 gives
    // 15.15. In the first case 90 × 15% = 13.5, and (90 + 13.5) × 2 = 207. With a price of zero or
    // below the rate is 0, which avoids a division by zero and ignores the stored tax. A discount
    // above the price is not capped: (50 − 60) × 2 = −20.
    const Case cases[] = {
        {100, 15, 10, 2, 15, 13.5, 207},
        {0, 0, 5, 1, 0, 0, -5},
        {3, 0.45449, 0, 1, 15.15, 3 * 0.1515, (3 + 0.1515 * 3)},
        // the two-decimal rate, not the stored tax, drives the discounted tax
        {3, 0.45449, 1, 1, 15.15, 2 * 0.1515, 2 + 0.1515 * 2},
        {-5, 1, 0, 1, 0, 0, -5},
        {50, 0, 60, 2, 0, 0, -20},
        {inclusivePrice, inclusiveTax, 0, 1, 15, inclusivePrice * 0.15, inclusivePrice + 0.15 * inclusivePrice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.price << " " << c.tax << " " << c.discount << " " << c.qty);
        const SellItem l{.qty = c.qty, .price = c.price, .tax = c.tax, .discount = c.discount};
        // The rate is rounded, so it can be compared exactly. The two amounts below are not
        // rounded and need the tolerant comparison.
        EXPECT_EQ(l.taxPerc(), c.taxPerc);
        EXPECT_DOUBLE_EQ(l.taxAfterDisc(), c.taxAfterDisc);
        EXPECT_DOUBLE_EQ(l.totalPrice(), c.totalPrice);
    }
}

TEST(SellItemTest, CopyWithReplacesOnlyTheGivenMoneyFields)
{
    SellItem line = fullLine();
    line.syncStatus = 1;
    line.itemUnit.emplace();
    line.itemUnit->id = "iu1";
    // An argument of nullopt keeps the old value, while 0.0 is a real value: the discount goes
    // from 10 to 0 and the price from 100 to 80. Quantity and tax stay as they were.
    const SellItem copy = line.copyWith(std::nullopt, 80.0, std::nullopt, 0.0);
    SellItem want = line;
    want.price = 80;
    want.discount = 0;
    expectSameLine(copy, want);
    // Status and unit object are checked here because expectSameLine skips them; both must survive
    // the copy.
    EXPECT_EQ(copy.syncStatus, 1);
    ASSERT_TRUE(copy.itemUnit.has_value());
    EXPECT_EQ(copy.itemUnit->id, "iu1");
    expectSameLine(line.copyWith(), line);
}

TEST(SellItemTest, DisplayNamesFollowTheLinesVariant)
{
    LanguageGuard guard;
    struct Case {
        UiLanguage language;
        std::optional<QString> nameEn;
        QString want;
    };
    // The English name is used under English and NoLocalisation, but only if it is there and not
    // empty; otherwise the plain name is shown. NoView behaves like Arabic. The two states without
    // localised texts therefore differ here, so they cannot be treated as one.
    const Case cases[] = {
        {UiLanguage::NoView, "Water", "ماء"},
        {UiLanguage::Arabic, "Water", "ماء"},
        {UiLanguage::English, "Water", "Water"},
        {UiLanguage::English, "", "ماء"},
        {UiLanguage::English, std::nullopt, "ماء"},
        {UiLanguage::NoLocalisation, "Water", "Water"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want.toStdString());
        ActiveLanguage::set(c.language);
        // Item and unit get the same pair of names, so one expected text serves both calls.
        const SellItem l{.name = "ماء", .nameEn = c.nameEn, .unitName = "ماء", .unitNameEn = c.nameEn};
        EXPECT_EQ(l.displayName(), c.want);
        EXPECT_EQ(l.unitDisplayName(), c.want);
    }
}

// ------------------------------------------------------------ SellItemList

TEST(SellItemListTest, TotalsOverLines)
{
    // The three lines cover a quantity above one, a rate that needs rounding, and a price of zero
    // with a discount.
    const std::vector<SellItem> lines = {
        {.qty = 2, .price = 100, .tax = 15, .discount = 10},
        {.qty = 1, .price = 3, .tax = 0.45449, .discount = 1},
        {.qty = 1, .price = 0, .tax = 0, .discount = 5},
    };
    // The lines give 207, 2.303 and −5, together 204.303. A line with a negative total lowers the
    // sum and is not cut off at zero.
    EXPECT_DOUBLE_EQ(SellItemList::totalInvoice(lines), 207 + (2 + 0.303) - 5);
    EXPECT_DOUBLE_EQ(SellItemList::totalTax(lines), 13.5 * 2 + 0.303);
    // Net is quantity times price before discounts: 200 + 3 + 0.
    EXPECT_DOUBLE_EQ(SellItemList::totalNet(lines), 203);
    // Each discount is raised by the line's tax rate: (10 + 1.5) × 2 = 23, then 1 + 0.1515, and 5
    // without tax because a price of 0 has rate 0. The sum is 29.1515.
    EXPECT_DOUBLE_EQ(SellItemList::totalDiscTaxInclusive(lines), (10 + 1.5) * 2 + (1 + 0.1515) + 5);

    // An empty list must give plain zeros, without a special case at the caller.
    const std::vector<SellItem> none;
    EXPECT_EQ(SellItemList::totalInvoice(none), 0);
    EXPECT_EQ(SellItemList::totalTax(none), 0);
    EXPECT_EQ(SellItemList::totalNet(none), 0);
    EXPECT_EQ(SellItemList::totalDiscTaxInclusive(none), 0);

    // The stored tax of 2 is ignored, as a price of 0 leads to a rate of 0.
    const std::vector<SellItem> free = {{.qty = 3, .price = 0, .tax = 2}};
    EXPECT_EQ(SellItemList::totalTax(free), 0);
}

// ------------------------------------------------------------------ SellFee

TEST(SellFeeTest, RowAndCloudFormsAndReadingBack)
{
    const SellFee fee = fullFee();
    const Json row = fee.toMap("sale9");
    // The sale id comes from the argument, since a fee has no such field of its own. Flags are
    // written as 1 and 0 here, but as true and false in the cloud form.
    EXPECT_EQ(row, Json::parse(R"({"id":"fee1","saleId":"sale9","feeDefinitionId":"def1","name":"توصيل",
        "nameEn":"Delivery","amount":10.0,"tax":1.5,"accountId":"acc1","accountNo":"4105",
        "accountName":"Delivery income","taxable":1,"refundable":0,"isDiscount":1,"syncStatus":0,
        "lastModified":"2024-03-05T09:08:03.120"})"));
    EXPECT_EQ(keysOf(row), (std::vector<std::string>{"id", "saleId", "feeDefinitionId", "name", "nameEn", "amount",
                                                     "tax", "accountId", "accountNo", "accountName", "taxable",
                                                     "refundable", "isDiscount", "syncStatus", "lastModified"}));

    const Json doc = fee.toServerSubdoc();
    // The nested form has no sale id, status or time, because it lives inside the sale's document.
    EXPECT_EQ(doc, Json::parse(R"({"_id":"fee1","feeDefinitionId":"def1","name":"توصيل","nameEn":"Delivery",
        "amount":10.0,"tax":1.5,"accountId":"acc1","accountNo":"4105","accountName":"Delivery income",
        "taxable":true,"refundable":false,"isDiscount":true})"));
    EXPECT_EQ(keysOf(doc), (std::vector<std::string>{"_id", "feeDefinitionId", "name", "nameEn", "amount", "tax",
                                                     "accountId", "accountNo", "accountName", "taxable",
                                                     "refundable", "isDiscount"}));

    const SellFee back = SellFee::fromServerSubdoc(doc);
    expectSameFee(back, fee);
    // Status and time are not in the document, so the reader supplies them: 1 and the present
    // time. The time of the original fee is lost on this path.
    EXPECT_EQ(back.syncStatus, 1);
    EXPECT_TRUE(nearNow(back.lastModified));

    SellFee unsaved = fee;
    unsaved.id.reset();
    unsaved.nameEn.reset();
    const Json unsavedDoc = unsaved.toServerSubdoc();
    EXPECT_TRUE(unsavedDoc["_id"].is_null());
    EXPECT_TRUE(unsavedDoc["nameEn"].is_null());
    EXPECT_TRUE(unsaved.toMap("s")["nameEn"].is_null());
    // A null id reads back as no id, so an unsaved fee stays unsaved through the cloud form.
    EXPECT_FALSE(SellFee::fromServerSubdoc(unsavedDoc).id.has_value());
}

TEST(SellFeeTest, CloudFlagsDefaultAndRefuseNonBooleans)
{
    // Missing flags do not all default to false: a fee is refundable unless the document says
    // otherwise. Amounts are read leniently, with "2.5" as a number and null as 0.
    const SellFee bare = SellFee::fromServerSubdoc(Json::parse(R"({"name":"x","amount":"2.5","tax":null})"));
    EXPECT_FALSE(bare.taxable);
    EXPECT_TRUE(bare.refundable);
    EXPECT_FALSE(bare.isDiscount);
    EXPECT_EQ(bare.amount, 2.5);
    EXPECT_EQ(bare.tax, 0);
    EXPECT_EQ(bare.feeDefinitionId, "");

    // Flags must be real booleans. A 1 or 0, as the row form writes them, is refused, so the flags
    // of a row cannot be passed to this reader unchanged.
    const std::vector<std::pair<const char*, const char*>> refused = {
        {"taxable number", R"({"taxable":1})"},
        {"refundable text", R"({"refundable":"true"})"},
        {"isDiscount number", R"({"isDiscount":0})"},
        {"_id number", R"({"_id":5})"},
        {"nameEn flag", R"({"nameEn":false})"},
    };
    for (const auto& [name, text] : refused) {
        SCOPED_TRACE(name);
        EXPECT_THROW(SellFee::fromServerSubdoc(Json::parse(text)), ConversionError);
    }
}

TEST(SellFeeTest, FromCatalogComputesAmountAndTax)
{
    // The fields are the definition's mode, percent and fixed amount, then the net and tax of the
    // lines, the taxable flag and the tax rate, and last the expected amount and tax.
    struct Case {
        const char* calcMode;
        double percent, fixedAmount, net, lineTax;
        bool taxable;
        double taxRate;
        double amount, tax;
    };
    // Gross is net plus line tax, so 10% of 115 is 11.5. A fixed fee ignores the percent, and an
    // unknown mode such as "weird" is treated as fixed. Results are rounded to two decimals: 12.5%
    // of 33.33 is 4.16625 and becomes 4.17. A fee that is not taxable has tax 0 whatever the rate.
    const Case cases[] = {
        // 0.15 × 11.5 lies just below 1.725, so the tax goes down
        {"percentOfGross", 10, 0, 100, 15, true, 0.15, 11.5, 1.72},
        {"fixed", 10, 7, 100, 15, true, 0.15, 7, 1.05},
        {"percentOfNet", 10, 7, 100, 15, true, 0.15, 10, 1.5},
        {"percentOfNet", 12.5, 0, 33.33, 5, false, 0.15, 4.17, 0},
        {"percentOfGross", 10, 0, 100, 15, false, 0.15, 11.5, 0},
        {"weird", 10, 7, 100, 15, true, 0.15, 7, 1.05},
        // 1.005 is stored just below the half: it rounds down
        {"fixed", 0, 1.005, 0, 0, true, 0.15, 1.0, 0.15},
        {"fixed", 0, 8, 0, 0, true, 0, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.calcMode << " " << c.percent << " " << c.fixedAmount);
        const FeeDefinition d{.id = "def1", .name = "رسوم", .nameEn = "Fee", .calcMode = c.calcMode,
                              .percent = c.percent, .fixedAmount = c.fixedAmount, .taxable = c.taxable};
        // The tax rate is passed as a fraction, 0.15 for 15%, unlike `taxPerc()` of a line, which
        // returns 15. The definition's percent, in contrast, is given as 10 for 10%.
        const SellFee f = SellFee::fromCatalog(d, c.net, c.lineTax, c.taxRate);
        // An exact comparison works because the amounts are rounded to two decimals; an unrounded
        // 4.16625 would fail here.
        EXPECT_EQ(f.amount, c.amount);
        EXPECT_EQ(f.tax, c.tax);
    }
}

TEST(SellFeeTest, FromCatalogCopiesTheDefinition)
{
    const FeeDefinition d{.id = "def1", .name = "خصم", .nameEn = "Promo", .calcMode = "fixed", .fixedAmount = 5,
                          .taxable = false, .refundable = false, .isDiscount = true, .accountId = "a1",
                          .accountNo = "4200", .accountName = "Discounts", .syncStatus = 1};
    const SellFee f = SellFee::fromCatalog(d, 100, 15, 0.15);
    // The new fee has no id of its own; the definition's id goes to `feeDefinitionId` instead.
    EXPECT_FALSE(f.id.has_value());
    EXPECT_EQ(f.feeDefinitionId, "def1");
    EXPECT_EQ(f.name, "خصم");
    EXPECT_EQ(f.nameEn, "Promo");
    EXPECT_EQ(f.amount, 5);  // a discount keeps its plus sign
    EXPECT_EQ(f.accountId, "a1");
    EXPECT_EQ(f.accountNo, "4200");
    EXPECT_EQ(f.accountName, "Discounts");
    EXPECT_FALSE(f.taxable);
    EXPECT_FALSE(f.refundable);
    EXPECT_TRUE(f.isDiscount);
    // The status starts at 0 although the definition has 1: the definition's state says nothing
    // about the new fee.
    EXPECT_EQ(f.syncStatus, 0);

    // A definition without an id is no error and leaves an empty reference.
    FeeDefinition noId = d;
    noId.id.reset();
    EXPECT_EQ(SellFee::fromCatalog(noId, 0, 0, 0).feeDefinitionId, "");
}

// --------------------------------------------------------------------- Sell

TEST(SellTest, RowFormHasTheTwentySixColumnsAndReadsBack)
{
    const Sell sale = fullSale();
    const Json row = sale.toMap();
    // Neither lines nor fees have a column here, although the sale holds one of each.
    EXPECT_EQ(keysOf(row), (std::vector<std::string>{"id", "invoiceId", "invoiceNo", "customer", "customerName",
                                                     "customerTaxNo", "customerPhone", "user", "userName", "type",
                                                     "cash", "ePayment", "tax", "discount", "total", "paid",
                                                     "address", "tableId", "tableName", "waiter", "waiterName",
                                                     "orderType", "status", "createdAt", "syncStatus",
                                                     "lastModified"}));
    EXPECT_EQ(row["cash"], 100.5);
    EXPECT_EQ(row["paid"], 150.0);
    // Without microseconds the time is written with three decimals. The modified time below has 7
    // µs and gets six, so the length of the text varies.
    EXPECT_EQ(row["createdAt"], "2024-03-05T09:01:03.120");
    EXPECT_EQ(row["lastModified"], "2024-03-05T09:02:03.120007");
    EXPECT_EQ(row["syncStatus"], -2);

    const Sell back = Sell::fromMap(row);
    expectSameSaleHeader(back, sale);
    // A negative status must pass through the row unchanged; it is not reduced to 0 or 1.
    EXPECT_EQ(back.syncStatus, -2);
    // Lines and fees come back empty, so code that loads a sale from its row has to fetch them
    // separately.
    EXPECT_TRUE(back.items.empty());
    EXPECT_TRUE(back.fees.empty());
}

TEST(SellTest, AbsentOptionalsAreNullInBothForms)
{
    // Only these four fields are given; the rest show what a sale holds by default.
    const Sell sale{.invoiceNo = "", .user = "u", .userName = "n", .type = "Cash"};
    const Json row = sale.toMap();
    const Json doc = sale.toServerCreate();
    // These eleven fields are written as null when absent, in both forms, so null and empty text
    // stay distinct.
    for (const char* key : {"invoiceId", "customer", "customerName", "customerTaxNo", "customerPhone", "paid",
                            "address", "tableId", "tableName", "waiter", "waiterName"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(row[key].is_null());
        EXPECT_TRUE(doc[key].is_null());
    }
    // The cloud form does not make up an id for an unsaved sale. Empty lists are written as empty
    // arrays, not as null.
    EXPECT_TRUE(doc["_id"].is_null());
    EXPECT_EQ(doc["items"], Json::array());
    EXPECT_EQ(doc["fees"], Json::array());
    const Sell back = Sell::fromMap(row);
    EXPECT_FALSE(back.paid.has_value());
    EXPECT_FALSE(back.customer.has_value());
    // Order type and status were never set above; "dineIn" and "closed" are the defaults they come
    // back with.
    EXPECT_EQ(back.orderType, "dineIn");
    EXPECT_EQ(back.status, "closed");
}

TEST(SellTest, CloudDocumentNestsLinesAndFeesAndCarriesTheCreationTime)
{
    const Sell sale = fullSale();
    const Json doc = sale.toServerCreate();
    // "createdAt" sits where the row has it: after "status", before "lastModified".
    EXPECT_EQ(keysOf(doc), (std::vector<std::string>{"_id", "invoiceId", "invoiceNo", "customer", "customerName",
                                                     "customerTaxNo", "customerPhone", "user", "userName", "type",
                                                     "cash", "ePayment", "tax", "discount", "total", "paid", "items",
                                                     "fees", "address", "tableId", "tableName", "waiter",
                                                     "waiterName", "orderType", "status", "createdAt",
                                                     "lastModified"}));
    // Creating and updating send the same document, so a change to one must be made to the other
    // for this to hold.
    EXPECT_EQ(doc, sale.toServerUpdate());
    EXPECT_EQ(doc["_id"], "sale1");
    EXPECT_EQ(doc["createdAt"], "2024-03-05T09:01:03.120");
    // The nested line is written by its own cloud writer and keeps its own invoiceId, "sale-own".
    // The sale does not put its own id there, as the row form would with its argument.
    EXPECT_EQ(doc["items"], Json::array({fullLine().toServerUpdate()}));
    EXPECT_EQ(doc["fees"], Json::array({fullFee().toServerSubdoc()}));

    const Sell back = Sell::fromServer(doc);
    expectSameSaleHeader(back, sale);
    // The sale had status −2 and its line and fee had 0. After a cloud read the status is 1 at
    // each level.
    EXPECT_EQ(back.syncStatus, 1);
    // The ASSERT guards the index on the next line, which would be out of range for an empty list.
    ASSERT_EQ(back.items.size(), 1u);
    expectSameLine(back.items[0], fullLine());
    EXPECT_EQ(back.items[0].syncStatus, 1);
    ASSERT_EQ(back.fees.size(), 1u);
    expectSameFee(back.fees[0], fullFee());
    EXPECT_EQ(back.fees[0].syncStatus, 1);
}

TEST(SellTest, CloudDocumentWithoutTheNewKeysFallsBack)
{
    // Starts from a complete document and removes keys, so only the missing parts can cause the
    // fallbacks.
    Json doc = fullSale().toServerCreate();
    doc.erase("createdAt");
    doc["items"][0].erase("category");
    doc["syncStatus"] = 0;
    const Sell back = Sell::fromServer(doc);
    // The true creation time cannot be recovered from such a document, so the time of reading
    // stands in for it.
    EXPECT_TRUE(nearNow(back.createdAt));
    EXPECT_EQ(back.items[0].category, "");
    // A status found in the document is ignored, as it is for lines.
    EXPECT_EQ(back.syncStatus, 1);
}

TEST(SellTest, LenientRowReading)
{
    // Each row holds only the keys under test, so the check also runs against defaults for the
    // remaining fields.
    struct Case {
        const char* name;
        const char* row;
        std::function<void(const Sell&)> check;
    };
    // Unreadable money gives two different results: `paid` becomes absent, while `cash` becomes 0,
    // so code can still tell "not known" from "nothing paid". An empty order type counts as
    // missing. Lines and fees that are not lists give empty lists rather than an error.
    const Case cases[] = {
        {"empty order type", R"({"orderType":""})", [](const Sell& s) { EXPECT_EQ(s.orderType, "dineIn"); }},
        {"missing status", R"({})", [](const Sell& s) { EXPECT_EQ(s.status, "closed"); }},
        {"null paid", R"({"paid":null})", [](const Sell& s) { EXPECT_FALSE(s.paid.has_value()); }},
        {"text paid", R"({"paid":"abc"})", [](const Sell& s) { EXPECT_FALSE(s.paid.has_value()); }},
        {"numeric text paid", R"({"paid":"12.5"})", [](const Sell& s) { EXPECT_EQ(s.paid, 12.5); }},
        {"text cash", R"({"cash":"abc"})", [](const Sell& s) { EXPECT_EQ(s.cash, 0); }},
        {"number invoice no", R"({"invoiceNo":42})", [](const Sell& s) { EXPECT_EQ(s.invoiceNo, "42"); }},
        {"items not a list", R"({"items":"x","fees":{}})",
         [](const Sell& s) { EXPECT_TRUE(s.items.empty()); EXPECT_TRUE(s.fees.empty()); }},
        {"missing times", R"({})",
         [](const Sell& s) { EXPECT_TRUE(nearNow(s.createdAt)); EXPECT_TRUE(nearNow(s.lastModified)); }},
        {"missing sync status", R"({})", [](const Sell& s) { EXPECT_EQ(s.syncStatus, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(Sell::fromMap(Json::parse(c.row)));
    }
}

TEST(SellTest, ReadersRefuseValuesOfTheWrongKind)
{
    // A value that is no list at all is tolerated for lines and fees, but inside a list each entry
    // must be a map with fields of the right kind. One bad entry makes the whole sale fail. The
    // row reader takes nested entries in their cloud form, hence "_id" and the boolean flag.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"number customer", R"({"customer":5})"},
        {"real sync status", R"({"syncStatus":1.5})"},
        {"line not a map", R"({"items":[5]})"},
        {"fee not a map", R"({"fees":["x"]})"},
        {"fee flag a number", R"({"fees":[{"taxable":1}]})"},
        {"line id a number", R"({"items":[{"_id":3}]})"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        EXPECT_THROW(Sell::fromMap(Json::parse(text)), ConversionError);
    }
    // The sale's own id is as strict as that of a line: a number is not turned into text.
    EXPECT_THROW(Sell::fromServer(Json::parse(R"({"_id":7})")), ConversionError);
}

TEST(RecordIdsTest, RowFormFillsAMissingIdWithoutKeepingIt)
{
    Sell sale;
    SellItem line;
    SellFee fee;
    // The lambdas capture by reference, so both writes act on the same object, and the checks at
    // the end see what those writes left behind.
    const std::vector<std::pair<const char*, std::function<Json()>>> writers = {
        {"sale", [&] { return sale.toMap(); }},
        {"line", [&] { return line.toMap("s"); }},
        {"fee", [&] { return fee.toMap("s"); }},
    };
    for (const auto& [name, write] : writers) {
        SCOPED_TRACE(name);
        const Json first = write();
        const Json second = write();
        ASSERT_TRUE(first["id"].is_string());
        EXPECT_FALSE(first["id"].get<std::string>().empty());
        // Each write makes a new id. Code that needs the id later, for instance as the parent id
        // of lines and fees, must set it on the record before writing or take it from the written
        // row.
        EXPECT_NE(first["id"], second["id"]);
    }
    // Writing must not change the record: an id that was missing is still missing afterwards.
    EXPECT_FALSE(sale.id.has_value());
    EXPECT_FALSE(line.id.has_value());
    EXPECT_FALSE(fee.id.has_value());
}

}  // namespace
}  // namespace korval
