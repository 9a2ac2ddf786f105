/*
 * Fixes the stored text form of InvoiceOptionsDetails and how it is read back. toMap and toString
 * write ten keys in a set order, with some flags as booleans, others as 0 or 1, and both lists as
 * comma-separated text. fromMap reverses this: missing or null values take the defaults, unusable
 * list pieces are dropped, and a value of the wrong kind throws ConversionError. The round trips
 * compare records through expectSame, so a new field has to be added there as well as to the key
 * lists.
 */
#include "korval_shared/models/invoice_options_details.h"
#include "korval_shared/utils/value_readers.h"

#include <gtest/gtest.h>

namespace korval {
namespace {

// Returns keys in iteration order, so the order checks rely on Json keeping keys as they were
// inserted rather than sorting them.
std::vector<std::string> keysOf(const Json& j)
{
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    return keys;
}

// Compares field by field so that a failure names the field that differs. A field not listed here
// goes unnoticed by the round-trip tests.
void expectSame(const InvoiceOptionsDetails& got, const InvoiceOptionsDetails& want)
{
    EXPECT_EQ(got.addService, want.addService);
    EXPECT_EQ(got.orderNoCounter, want.orderNoCounter);
    EXPECT_EQ(got.orderNoEnabled, want.orderNoEnabled);
    EXPECT_EQ(got.fastSellMode, want.fastSellMode);
    EXPECT_EQ(got.quickPresets, want.quickPresets);
    EXPECT_EQ(got.categorizedLayout, want.categorizedLayout);
    EXPECT_EQ(got.globalDiscountEnabled, want.globalDiscountEnabled);
    EXPECT_EQ(got.globalDiscountPercent, want.globalDiscountPercent);
    EXPECT_EQ(got.globalDiscountCategoryIds, want.globalDiscountCategoryIds);
    EXPECT_EQ(got.kitchenPrintEnabled, want.kitchenPrintEnabled);
}

TEST(InvoiceOptionsDetailsTest, DefaultsAreStoredAsTenKeysInOrder)
{
    const InvoiceOptionsDetails defaults;
    // Compares the exact text, so key order, false against 0, and 0.0 against 0 all count.
    EXPECT_EQ(defaults.toString(),
              R"({"addService":false,"orderNoCounter":1,"orderNoEnabled":false,"fastSellMode":false,)"
              R"("quickPresets":"","categorizedLayout":1,"globalDiscountEnabled":0,"globalDiscountPercent":0.0,)"
              R"("globalDiscountCategoryIds":"","kitchenPrintEnabled":1})");
    // An empty object must give the same record as default construction, which keeps the reader's
    // fallbacks in step with the defaults of the struct.
    expectSame(InvoiceOptionsDetails::fromMap(Json::object()), defaults);
    expectSame(InvoiceOptionsDetails::fromMap(*parseJson(defaults.toString())), defaults);
}

TEST(InvoiceOptionsDetailsTest, EveryValueSurvivesTheStoredText)
{
    // Each field differs from its default, so one that is dropped on writing or reading comes back
    // as the default and fails the comparison.
    const InvoiceOptionsDetails o{
        .addService = true,
        .orderNoCounter = 57,
        .orderNoEnabled = true,
        .fastSellMode = true,
        .quickPresets = {10, 2.5, 0.1},
        .categorizedLayout = false,
        .globalDiscountEnabled = true,
        .globalDiscountPercent = 7.5,
        .globalDiscountCategoryIds = {"c1", "c2"},
        .kitchenPrintEnabled = false,
    };
    const Json m = o.toMap();
    EXPECT_EQ(keysOf(m), (std::vector<std::string>{"addService", "orderNoCounter", "orderNoEnabled", "fastSellMode",
                                                   "quickPresets", "categorizedLayout", "globalDiscountEnabled",
                                                   "globalDiscountPercent", "globalDiscountCategoryIds",
                                                   "kitchenPrintEnabled"}));
    // Whole numbers keep a decimal part in the list text: 10 is written as "10.0".
    EXPECT_EQ(m["quickPresets"], "10.0,2.5,0.1");
    EXPECT_EQ(m["globalDiscountCategoryIds"], "c1,c2");
    // These two flags are stored as integers, while addService and its neighbours are stored as
    // booleans. The reader insists on the matching kind, so changing one side breaks stored data.
    EXPECT_EQ(m["categorizedLayout"], 0);
    EXPECT_EQ(m["globalDiscountEnabled"], 1);
    expectSame(InvoiceOptionsDetails::fromMap(*parseJson(o.toString())), o);
}

TEST(InvoiceOptionsDetailsTest, ListsDropBlankAndUnusablePieces)
{
    // Of the presets, "x", the empty piece and -5 are dropped, leaving 10 and 20. The ids lose
    // their blank pieces, but those kept are not trimmed, hence " a" and "b ". The unknown key is
    // ignored.
    const auto o = InvoiceOptionsDetails::fromMap(Json::parse(
        R"({"quickPresets":"10.0, x,,-5,20","globalDiscountCategoryIds":" a,, ,b ","unknown":[1,2]})"));
    EXPECT_EQ(o.quickPresets, (QList<double>{10, 20}));
    EXPECT_EQ(o.globalDiscountCategoryIds, (QStringList{" a", "b "}));
    EXPECT_EQ(o.orderNoCounter, 1);
    EXPECT_TRUE(o.kitchenPrintEnabled);

    // A null counts as a missing key for both flag forms, the numbers and the lists, so it gives
    // the default instead of an error.
    const auto nulls = InvoiceOptionsDetails::fromMap(Json::parse(
        R"({"addService":null,"orderNoCounter":null,"quickPresets":null,"categorizedLayout":null,
            "globalDiscountPercent":null,"globalDiscountCategoryIds":null,"kitchenPrintEnabled":null})"));
    expectSame(nulls, InvoiceOptionsDetails{});

    // Only 1 switches an integer flag on: 2 reads as false even though the default for
    // categorizedLayout is true. A whole number is accepted for the percentage.
    const auto flags = InvoiceOptionsDetails::fromMap(
        Json::parse(R"({"categorizedLayout":2,"globalDiscountEnabled":1,"globalDiscountPercent":5})"));
    EXPECT_FALSE(flags.categorizedLayout);
    EXPECT_TRUE(flags.globalDiscountEnabled);
    EXPECT_EQ(flags.globalDiscountPercent, 5.0);
}

TEST(InvoiceOptionsDetailsTest, ValuesOfTheWrongKindAreRefused)
{
    // Each text holds a single fault. Kinds are not converted into each other: an integer flag
    // refuses true, a boolean flag refuses 1, and the counter refuses 5.0 although it is a whole
    // value. The last case is a list where an object is required.
    const char* cases[] = {
        R"({"categorizedLayout":true})",  R"({"orderNoCounter":"5"})",       R"({"orderNoCounter":5.0})",
        R"({"addService":1})",            R"({"fastSellMode":"true"})",      R"({"globalDiscountPercent":"3"})",
        R"({"quickPresets":5})",          R"({"globalDiscountCategoryIds":["a"]})",
        R"({"kitchenPrintEnabled":"1"})", R"([])",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_THROW(InvoiceOptionsDetails::fromMap(Json::parse(text)), ConversionError);
    }
}

}  // namespace
}  // namespace korval
