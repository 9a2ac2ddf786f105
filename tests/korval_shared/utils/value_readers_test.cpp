/*
 * Pins down how the Read functions turn one field of a JSON object into text, numbers, flags and
 * times, and how serverCopy, boolToRowFlag and dumpJson shape records. Many of the tests walk a
 * table of inputs, wrap each in a one-field object through row() and compare the reading with the
 * expected column. The readers of one type differ mainly in what they do with null, absent or
 * ill-typed input: fall back, give nullopt or throw ConversionError. The tests change no shared
 * state, so they can run in any order.
 */
#include "korval_shared/utils/value_readers.h"

#include <gtest/gtest.h>

using namespace korval;

namespace {
Json row(const char* key, Json value)
{
    Json r = Json::object();
    r[key] = std::move(value);
    return r;
}
// An absent field, as against row("k", nullptr), where the field is there but holds null.
const Json missing = Json::object();
}  // namespace

TEST(ValueReadersTest, Texts)
{
    EXPECT_EQ(Read::optionalText(row("k", "a"), "k"), QStringLiteral("a"));
    EXPECT_EQ(Read::optionalText(row("k", nullptr), "k"), std::nullopt);
    EXPECT_EQ(Read::optionalText(missing, "k"), std::nullopt);
    // A wrong type is not treated as absence: a number throws where null and absent give nullopt.
    EXPECT_THROW(Read::optionalText(row("k", 3), "k"), ConversionError);

    // Empty text satisfies a required field. QString() equals any empty string, so this does not
    // tell null from empty.
    EXPECT_EQ(Read::requiredText(row("k", ""), "k"), QString());
    EXPECT_THROW(Read::requiredText(missing, "k"), ConversionError);
    EXPECT_THROW(Read::requiredText(row("k", 1.5), "k"), ConversionError);

    const struct { Json v; const char* out; } lenient[] = {
        {"x", "x"}, {3, "3"}, {3.0, "3.0"}, {12.5, "12.5"}, {true, "true"}, {nullptr, "item"},
    };
    // The default replaces null only; other values are written out, and 3 and 3.0 stay apart as
    // "3" and "3.0".
    for (const auto& c : lenient) EXPECT_EQ(Read::lenientText(row("k", c.v), "k", QStringLiteral("item")).toStdString(), c.out);
    EXPECT_EQ(Read::lenientText(missing, "k"), QString());
}

// A field is found whatever order the fields are read in, from one object or two in
// turn, and a name that is not there stays missing after one that is.
TEST(ValueReadersTest, FieldsAreFoundInAnyOrder)
{
    const Json first = Json::parse(R"({"a":1,"b":2,"c":3,"d":4})");
    // Shares a, c and d with the first object but at other positions ("d" is fourth there, first
    // here), and lacks "b". A reader that trusted the position of its previous hit would fail the
    // mixed reads below.
    const Json second = Json::parse(R"({"d":40,"c":30,"x":99,"a":10})");
    const struct {
        const Json* object;
        const char* key;
        Json expected;
    } reads[] = {
        {&first, "a", 1},     {&first, "b", 2},      {&first, "c", 3},      {&first, "d", 4},    {&first, "a", 1},
        {&second, "d", 40},   {&first, "d", 4},      {&second, "c", 30},    {&second, "x", 99},  {&first, "b", 2},
        {&first, "b", 2},     {&second, "b", nullptr}, {&first, "c", 3},    {&second, "a", 10},  {&first, "e", nullptr},
        {&first, "a", 1},     {&first, "d", 4},      {&first, "c", 3},      {&first, "b", 2},    {&first, "a", 1},
    };
    // A nullptr in the table stands for a name that is not there, since an absent field reads as a
    // null Json.
    for (const auto& read : reads) EXPECT_EQ(Read::at(*read.object, read.key), read.expected) << read.key;
    EXPECT_TRUE(Read::at(Json::array({1, 2}), "a").is_null());
}

TEST(ValueReadersTest, Reals)
{
    // The whole text must be a number: spaces around it are accepted, but "1,000" is refused
    // rather than read as 1. Such input gives 0, nullopt or an exception, depending on the reader.
    const struct { Json v; double lenient; std::optional<double> optional; bool strictFails; } cases[] = {
        {"12.5", 12.5, 12.5, false}, {12.5, 12.5, 12.5, false}, {7, 7, 7.0, false}, {"-3", -3, -3.0, false},
        {" 4.25 ", 4.25, 4.25, false}, {".5", 0.5, 0.5, false}, {"1e3", 1000, 1000.0, false},
        {"abc", 0, std::nullopt, true}, {nullptr, 0, std::nullopt, true}, {"", 0, std::nullopt, true},
        {"NaN", 0, std::nullopt, true}, {"1,000", 0, std::nullopt, true},
    };
    for (const auto& c : cases) {
        const Json r = row("k", c.v);
        EXPECT_EQ(Read::lenientReal(r, "k"), c.lenient) << c.v;
        EXPECT_EQ(Read::optionalReal(r, "k"), c.optional) << c.v;
        // Strict has no value column of its own: where it does not throw, it must agree with the
        // lenient reading.
        if (c.strictFails) EXPECT_THROW(Read::strictReal(r, "k"), ConversionError) << c.v;
        else EXPECT_EQ(Read::strictReal(r, "k"), c.lenient) << c.v;
    }
    EXPECT_EQ(Read::lenientReal(missing, "k"), 0.0);
    EXPECT_THROW(Read::strictReal(missing, "k"), ConversionError);
}

TEST(ValueReadersTest, Integers)
{
    EXPECT_EQ(Read::integer(row("k", 5), "k"), 5);
    // The third argument replaces null; left out, it is 0, as the next line shows for an absent
    // field.
    EXPECT_EQ(Read::integer(row("k", nullptr), "k", 7), 7);
    EXPECT_EQ(Read::integer(missing, "k"), 0);
    // The JSON type decides, not the value: 5.0 is refused although it equals 5.
    for (const Json& bad : {Json("5"), Json(5.0), Json(true)}) EXPECT_THROW(Read::integer(row("k", bad), "k"), ConversionError) << bad;

    // Ordering values: default 9999 for what does not read.
    const struct { Json v; int out; } lenient[] = {
        {3, 3}, {3.7, 3}, {-2.9, -2}, {"3", 3}, {"3.7", 9999}, {"x", 9999}, {nullptr, 9999}, {true, 9999},
    };
    // Reals are cut toward zero, so -2.9 gives -2 and not -3. Text must be an integer as it
    // stands: "3" reads, "3.7" gives 9999.
    for (const auto& c : lenient) EXPECT_EQ(Read::lenientInteger(row("k", c.v), "k", 9999), c.out) << c.v;
    EXPECT_EQ(Read::lenientInteger(missing, "k", 9999), 9999);
}

TEST(ValueReadersTest, Flags)
{
    // Strict: integers only, exactly 1 is true.
    const struct { Json v; bool out; } strict[] = {{1, true}, {0, false}, {2, false}, {nullptr, false}};
    for (const auto& c : strict) EXPECT_EQ(Read::strictFlag(row("k", c.v), "k"), c.out) << c.v;
    EXPECT_FALSE(Read::strictFlag(missing, "k"));
    // Here too the type counts before the value: the integer 2 is merely false, while 1.0 and true
    // throw.
    for (const Json& bad : {Json(true), Json("1"), Json(1.0)}) EXPECT_THROW(Read::strictFlag(row("k", bad), "k"), ConversionError) << bad;

    // Lenient: what counts as true depends on what the record allows.
    const struct { Json v; unsigned accepts; bool out; } lenient[] = {
        {1, Read::IntegerOne, true},        {"1", Read::IntegerOne, false}, {"1", Read::TextOne, true},
        {true, Read::TextOne, false},        {true, Read::BoolTrue, true},  {"true", Read::BoolTrue, false},
        {"true", Read::TextTrue, true},      {2, Read::TextOne | Read::BoolTrue | Read::TextTrue, false},
        {nullptr, Read::TextOne, false},     {1.0, Read::TextOne, false},
    };
    // The third argument is a set of bits, each admitting one form of true. "1" is false under
    // IntegerOne and true under TextOne, and 2 stays false even with three bits joined.
    for (const auto& c : lenient) EXPECT_EQ(Read::lenientFlag(row("k", c.v), "k", c.accepts), c.out) << c.v;

    // Every readable value is paired with the opposite fallback, so a reader that merely returned
    // the fallback would fail. Only "yes" and null take the fallback.
    const struct { Json v; bool fallback; bool out; } widest[] = {
        {true, false, true}, {false, true, false}, {0, true, false}, {2, false, true}, {0.5, false, true},
        {"TRUE", false, true}, {"1", false, true}, {"False", true, false}, {"0", true, false},
        {"yes", true, true}, {"yes", false, false}, {nullptr, true, true},
    };
    for (const auto& c : widest) EXPECT_EQ(Read::widestFlag(row("k", c.v), "k", c.fallback), c.out) << c.v;

    // Only a numeric zero is false; null, an absent field and even the text "0" count as true.
    const struct { Json v; bool out; } nonZero[] = {{0, false}, {0.0, false}, {1, true}, {-1, true}, {nullptr, true}, {"0", true}};
    for (const auto& c : nonZero) EXPECT_EQ(Read::nonZeroFlag(row("k", c.v), "k"), c.out) << c.v;
    EXPECT_TRUE(Read::nonZeroFlag(missing, "k"));
}

TEST(ValueReadersTest, DateTimes)
{
    // Taken before any reading, so that a reader falling back to the present time can be checked
    // by a lower bound; the exact moment cannot be known.
    const DateTime before = DateTime::now();
    // The text carries no zone and is expected as local time, with .120 as 120 milliseconds.
    const auto expected = DateTime::local(2024, 3, 5, 9, 7, 3, 120);
    const Json good = row("k", "2024-03-05T09:07:03.120");

    EXPECT_EQ(Read::lenientDateTime(good, "k"), expected);
    for (const Json& v : {Json(nullptr), Json("CURRENT_TIMESTAMP"), Json(5)})
        EXPECT_GE(Read::lenientDateTime(row("k", v), "k"), before) << v;

    EXPECT_EQ(Read::strictDateTime(good, "k"), expected);
    EXPECT_THROW(Read::strictDateTime(row("k", "CURRENT_TIMESTAMP"), "k"), ConversionError);
    EXPECT_THROW(Read::strictDateTime(missing, "k"), ConversionError);
    // The extra true lets an absent field read as now, but it does not excuse text that cannot be
    // read, which still throws.
    EXPECT_GE(Read::strictDateTime(missing, "k", true), before);
    EXPECT_THROW(Read::strictDateTime(row("k", "x"), "k", true), ConversionError);

    EXPECT_EQ(Read::optionalDateTime(good, "k"), expected);
    EXPECT_EQ(Read::optionalDateTime(missing, "k"), std::nullopt);
    EXPECT_EQ(Read::optionalDateTime(row("k", "x"), "k"), std::nullopt);
    // For the optional reader the extra true means something else: unreadable text throws instead
    // of giving nullopt.
    EXPECT_THROW(Read::optionalDateTime(row("k", "x"), "k", true), ConversionError);
}

TEST(ValueReadersTest, ServerCopyTakesIdFromUnderscoreIdAndMarksInStep)
{
    Json doc = Json::parse(R"({"_id":"abc","syncStatus":0,"flag":true,"other":1,"name":"n"})");
    Json copy = serverCopy(doc);
    // Changes the copy in place: boolean true becomes 1, while the integer 1 in "other" becomes 0.
    boolToRowFlag(copy, "flag");
    boolToRowFlag(copy, "other");
    EXPECT_EQ(copy["id"], "abc");
    EXPECT_EQ(copy["syncStatus"], 1);
    EXPECT_EQ(copy["flag"], 1);
    EXPECT_EQ(copy["other"], 0);  // only the boolean true counts
    EXPECT_EQ(copy["name"], "n");
    EXPECT_TRUE(serverCopy(Json::object())["id"].is_null());
}

TEST(JsonTest, RealsKeepTheirPointAndKeysTheirOrder)
{
    // The keys go in as z, a, m, so an object that sorted them would fail the comparison.
    Json j = Json::object();
    j["z"] = 50.0;
    j["a"] = 50;
    j["m"] = 0.1;
    EXPECT_EQ(dumpJson(j), R"({"z":50.0,"a":50,"m":0.1})");
    EXPECT_EQ(dumpJson(Json("عربي")), "\"عربي\"");
}
