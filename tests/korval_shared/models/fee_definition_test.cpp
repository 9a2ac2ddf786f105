/*
 * Fixes how FeeDefinition moves between its record, its row and its cloud document, and which of
 * its names is displayed. A full definition is written with toMap and read back by fromMap and
 * fromServer, then small JSON snippets probe one or a few keys at a time. Both readers are
 * lenient: most unreadable values turn into a fallback, and just the optional text keys throw. The
 * display name test changes the process-wide language and has to put it back.
 */
#include "korval_shared/l10n/active_language.h"
#include "korval_shared/models/fee_definition.h"
#include "korval_shared/utils/value_readers.h"

#include <gtest/gtest.h>

#include <functional>

namespace korval {
namespace {

std::vector<std::string> keysOf(const Json& j)
{
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    return keys;
}

// Values are chosen away from the fallbacks: refundable and isActive are false where a missing key
// gives true, sortOrder is 3 and not 9999, calcMode is not "fixed". A key the reader skipped would
// therefore be noticed.
FeeDefinition fullDefinition()
{
    return FeeDefinition{
        .id = "def1",
        .name = "خدمة",
        .nameEn = "Service",
        .calcMode = "percentOfGross",
        .percent = 12.5,
        .fixedAmount = 3.25,
        .taxable = true,
        .refundable = false,
        .isDiscount = true,
        .autoApply = true,
        .accountId = "acc1",
        .accountNo = "4101",
        .accountName = "Service income",
        .sortOrder = 3,
        .isActive = false,
        .syncStatus = 1,
        .lastModified = *DateTime::local(2024, 3, 5, 9, 7, 3, 120),
    };
}

// Leaves out syncStatus, because the cloud reader sets it without regard to the document. The
// callers check it on a line of their own.
void expectSame(const FeeDefinition& got, const FeeDefinition& want)
{
    EXPECT_EQ(got.id, want.id);
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.nameEn, want.nameEn);
    EXPECT_EQ(got.calcMode, want.calcMode);
    EXPECT_EQ(got.percent, want.percent);
    EXPECT_EQ(got.fixedAmount, want.fixedAmount);
    EXPECT_EQ(got.taxable, want.taxable);
    EXPECT_EQ(got.refundable, want.refundable);
    EXPECT_EQ(got.isDiscount, want.isDiscount);
    EXPECT_EQ(got.autoApply, want.autoApply);
    EXPECT_EQ(got.accountId, want.accountId);
    EXPECT_EQ(got.accountNo, want.accountNo);
    EXPECT_EQ(got.accountName, want.accountName);
    EXPECT_EQ(got.sortOrder, want.sortOrder);
    EXPECT_EQ(got.isActive, want.isActive);
    EXPECT_EQ(got.lastModified, want.lastModified);
}

TEST(FeeDefinitionTest, RowFormHasSeventeenColumnsAndReadsBack)
{
    const FeeDefinition d = fullDefinition();
    const Json row = d.toMap();
    EXPECT_EQ(row, Json::parse(R"({"id":"def1","name":"خدمة","nameEn":"Service","calcMode":"percentOfGross",
        "percent":12.5,"fixedAmount":3.25,"taxable":1,"refundable":0,"isDiscount":1,"autoApply":1,
        "accountId":"acc1","accountNo":"4101","accountName":"Service income","sortOrder":3,"isActive":0,
        "syncStatus":1,"lastModified":"2024-03-05T09:07:03.120"})"));
    // The order of the columns is part of the contract, so the keys are also compared as a
    // sequence.
    EXPECT_EQ(keysOf(row), (std::vector<std::string>{"id", "name", "nameEn", "calcMode", "percent", "fixedAmount",
                                                     "taxable", "refundable", "isDiscount", "autoApply",
                                                     "accountId", "accountNo", "accountName", "sortOrder",
                                                     "isActive", "syncStatus", "lastModified"}));
    const FeeDefinition back = FeeDefinition::fromMap(row);
    expectSame(back, d);
    EXPECT_EQ(back.syncStatus, 1);

    // Without an id, toMap makes a new one on each call and leaves the record itself unchanged.
    // Two calls give two different ids, so a caller who needs the id has to take it from the map
    // that is stored.
    FeeDefinition bare = d;
    bare.id.reset();
    bare.nameEn.reset();
    const Json first = bare.toMap();
    EXPECT_TRUE(first["nameEn"].is_null());
    EXPECT_TRUE(first["id"].is_string());
    EXPECT_NE(first["id"], bare.toMap()["id"]);
    EXPECT_FALSE(bare.id.has_value());
}

TEST(FeeDefinitionTest, CloudReaderTakesTheIdFromUnderscoreIdAndIsAlwaysInStep)
{
    Json doc = fullDefinition().toMap();
    doc.erase("id");
    doc["_id"] = "def1";
    // The document says 0, yet the result must be 1: a record read from the cloud counts as
    // synchronised whatever the document holds.
    doc["syncStatus"] = 0;
    FeeDefinition want = fullDefinition();
    const FeeDefinition back = FeeDefinition::fromServer(doc);
    expectSame(back, want);
    EXPECT_EQ(back.syncStatus, 1);

    // A numeric "_id" becomes text, and a null one leaves the id unset. The row reader is stricter
    // and throws on a numeric id.
    EXPECT_EQ(FeeDefinition::fromServer(Json::parse(R"({"_id":42})")).id, "42");
    EXPECT_FALSE(FeeDefinition::fromServer(Json::parse(R"({"_id":null})")).id.has_value());
    // the same lenient flags as the row reader
    const FeeDefinition flags = FeeDefinition::fromServer(Json::parse(R"({"taxable":"TRUE","isActive":0})"));
    EXPECT_TRUE(flags.taxable);
    EXPECT_FALSE(flags.isActive);
}

// Covers the flag rules and the fallbacks of the row reader. A flag takes booleans, numbers (on
// unless zero) and the texts 1, 0, true and false, the words in any letter case. Null, a missing
// key or other text gives that flag's own fallback, which is true for refundable and isActive and
// false for the other three.
TEST(FeeDefinitionTest, WidestFlagsAndLenientValues)
{
    struct Case {
        const char* name;
        const char* row;
        std::function<void(const FeeDefinition&)> check;
    };
    const Case cases[] = {
        {"mixed flags", R"({"taxable":"TRUE","refundable":null,"isDiscount":2,"autoApply":"yes","isActive":"0"})",
         [](const FeeDefinition& f) {
             EXPECT_TRUE(f.taxable);
             // Null gives the fallback true here, not false.
             EXPECT_TRUE(f.refundable);
             EXPECT_TRUE(f.isDiscount);
             // "yes" is not a known word, so the fallback false applies.
             EXPECT_FALSE(f.autoApply);
             EXPECT_FALSE(f.isActive);
         }},
        {"booleans and reals", R"({"taxable":true,"refundable":false,"isDiscount":0.0,"autoApply":"1","isActive":"False"})",
         [](const FeeDefinition& f) {
             EXPECT_TRUE(f.taxable);
             EXPECT_FALSE(f.refundable);
             EXPECT_FALSE(f.isDiscount);
             EXPECT_TRUE(f.autoApply);
             EXPECT_FALSE(f.isActive);
         }},
        {"untrimmed text gives the fallback", R"({"taxable":" 1","refundable":" 0"})",
         [](const FeeDefinition& f) {
             // Text is not trimmed. " 1" leaves taxable at false and " 0" leaves refundable at
             // true, each the opposite of what the digit says.
             EXPECT_FALSE(f.taxable);
             EXPECT_TRUE(f.refundable);
         }},
        {"missing everything", R"({})",
         [](const FeeDefinition& f) {
             EXPECT_EQ(f.calcMode, "fixed");
             // Null and unreadable text give the same 9999, while a real number such as 3.9 is cut
             // to 3, not rounded.
             EXPECT_EQ(f.sortOrder, 9999);
             EXPECT_EQ(f.syncStatus, 0);
             EXPECT_TRUE(f.refundable);
             EXPECT_TRUE(f.isActive);
             EXPECT_FALSE(f.taxable);
             EXPECT_EQ(f.name, "");
         }},
        {"sortOrder real", R"({"sortOrder":3.9})", [](const FeeDefinition& f) { EXPECT_EQ(f.sortOrder, 3); }},
        {"sortOrder text", R"({"sortOrder":"abc"})", [](const FeeDefinition& f) { EXPECT_EQ(f.sortOrder, 9999); }},
        {"sortOrder null", R"({"sortOrder":null})", [](const FeeDefinition& f) { EXPECT_EQ(f.sortOrder, 9999); }},
        {"calcMode null", R"({"calcMode":null})", [](const FeeDefinition& f) { EXPECT_EQ(f.calcMode, "fixed"); }},
        {"percent text", R"({"percent":"abc","fixedAmount":"7.5"})",
         [](const FeeDefinition& f) {
             // Unreadable text gives 0, and numeric text is parsed.
             EXPECT_EQ(f.percent, 0);
             EXPECT_EQ(f.fixedAmount, 7.5);
         }},
        {"syncStatus text", R"({"syncStatus":"2"})", [](const FeeDefinition& f) { EXPECT_EQ(f.syncStatus, 2); }},
        {"syncStatus junk", R"({"syncStatus":"x"})", [](const FeeDefinition& f) { EXPECT_EQ(f.syncStatus, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(FeeDefinition::fromMap(Json::parse(c.row)));
    }
}

TEST(FeeDefinitionTest, OnlyTheOptionalTextKeysCanFail)
{
    // An optional text may be missing or null, but a value of another kind throws and is not
    // converted.
    for (const char* text : {R"({"id":5})", R"({"nameEn":true})"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(FeeDefinition::fromMap(Json::parse(text)), ConversionError);
    }
    EXPECT_THROW(FeeDefinition::fromServer(Json::parse(R"({"nameEn":5})")), ConversionError);
    // One row with a wrong kind in seven columns must still be readable, arrays and objects
    // included.
    EXPECT_NO_THROW(FeeDefinition::fromMap(
        Json::parse(R"({"name":1,"percent":[1],"taxable":{},"sortOrder":[],"lastModified":5,"syncStatus":1.5})")));
}

TEST(FeeDefinitionTest, DisplayNameIgnoresTheLanguage)
{
    // The language is shared by the whole process, so it is saved here and restored on the last
    // line. The EXPECT checks do not leave the function on failure, so that line is still reached.
    const UiLanguage saved = ActiveLanguage::current();
    ActiveLanguage::set(UiLanguage::Arabic);
    // Arabic is active, yet the English name wins whenever it holds more than blanks. The name
    // field is used when nameEn is blank or unset.
    EXPECT_EQ((FeeDefinition{.name = "توصيل", .nameEn = "Delivery"}).displayName(), "Delivery");
    EXPECT_EQ((FeeDefinition{.name = "توصيل", .nameEn = "  "}).displayName(), "توصيل");
    EXPECT_EQ((FeeDefinition{.name = "توصيل", .nameEn = std::nullopt}).displayName(), "توصيل");
    ActiveLanguage::set(saved);
}

}  // namespace
}  // namespace korval
