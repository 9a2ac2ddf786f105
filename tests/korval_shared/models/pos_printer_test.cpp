/*
 * Checks that a printer record survives the trip to its row form, and which row values the reader
 * accepts. toMap builds the row, fromMap reads it back, and toString must give the same keys and
 * values as JSON text. Categories travel as one comma-joined text and the primary flag as 1 or 0,
 * so the edges of both encodings are tried. A wrong type in a text column must throw
 * ConversionError, while an odd primary flag just reads as false.
 */
#include "korval_shared/models/pos_printer.h"

#include "korval_shared/utils/value_readers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korval {
namespace {

// Lists the keys in iteration order. The expected list is not alphabetical, so the comparison
// passes only while Json keeps the order of insertion.
std::vector<std::string> keysOf(const Json& map)
{
    std::vector<std::string> keys;
    for (auto it = map.begin(); it != map.end(); ++it) keys.push_back(it.key());
    return keys;
}

const std::vector<std::string> kRowKeys{"id", "name", "address", "type", "isPrimary", "categories", "kind"};

TEST(PosPrinterRecord, RoundTripsThroughRowAndText)
{
    const struct {
        const char* label;
        PosPrinter printer;
        const char* categories;
    } cases[] = {
        {"primary with kind",
         PosPrinter{.id = QStringLiteral("p1"), .name = QStringLiteral("الكاشير"), .address = QStringLiteral("EPSON TM-T20"),
                    .type = QStringLiteral("80mm"), .isPrimary = true,
                    .categories = {QStringLiteral("c1"), QStringLiteral("c2")}, .kind = QStringLiteral("network")},
         "c1,c2"},
        {"kitchen without kind",
         PosPrinter{.id = QStringLiteral("p2"), .name = QStringLiteral("Kitchen"), .address = QStringLiteral("HP"),
                    .type = QStringLiteral("A4"), .isPrimary = false, .categories = {QStringLiteral("c3")}},
         "c3"},
        {"one empty category",
         PosPrinter{.id = QStringLiteral("p3"), .name = QStringLiteral("Bar"), .address = QStringLiteral("X"),
                    .type = QStringLiteral("80mm"), .categories = {QString()}},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Json row = c.printer.toMap();
        EXPECT_EQ(keysOf(row), kRowKeys);
        EXPECT_EQ(row["isPrimary"], c.printer.isPrimary ? 1 : 0);
        EXPECT_EQ(row["categories"], c.categories);
        // An absent kind is still written, as null, so the row has the same seven keys with or
        // without it.
        EXPECT_EQ(row["kind"].is_null(), !c.printer.kind.has_value());
        // QString treats null and empty as equal, so the case with one null category passes
        // whichever of the two the reader gives back.
        EXPECT_TRUE(PosPrinter::fromMap(row) == c.printer);

        const auto parsed = parseJson(c.printer.toString());
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(keysOf(*parsed), kRowKeys);
        EXPECT_EQ(*parsed, row);
    }
}

TEST(PosPrinterRecord, PrimaryOnlyForTheNumberOne)
{
    // Only the number 1 makes a printer primary. The text "1", the number 2 and true are read as
    // false without an exception.
    const struct {
        Json value;
        bool primary;
    } cases[] = {{1, true}, {0, false}, {nullptr, false}, {"1", false}, {2, false}, {true, false}};
    for (const auto& c : cases) {
        Json row = {{"name", "n"}, {"address", "a"}, {"type", "80mm"}, {"categories", ""}};
        row["isPrimary"] = c.value;
        EXPECT_EQ(PosPrinter::fromMap(row).isPrimary, c.primary) << dumpJson(c.value);
    }
}

TEST(PosPrinterRecord, EmptyCategoriesTextIsOneEmptyId)
{
    const Json row = {{"name", "n"}, {"address", "a"}, {"type", "80mm"}, {"categories", ""}};
    const PosPrinter printer = PosPrinter::fromMap(row);
    // An empty text splits into one empty part, so the list has size 1 and not 0. The check is
    // fatal because first() needs a non-empty list.
    ASSERT_EQ(printer.categories.size(), 1);
    EXPECT_TRUE(printer.categories.first().isEmpty());
    EXPECT_FALSE(printer.id.has_value());
    EXPECT_FALSE(printer.kind.has_value());
}

TEST(PosPrinterRecord, StrictReadersRefuse)
{
    const Json good = PosPrinter{.id = QStringLiteral("p"), .name = QStringLiteral("n"), .address = QStringLiteral("a"),
                                 .type = QStringLiteral("A4"), .categories = {QStringLiteral("c")}}
                          .toMap();
    // The unchanged row has to read first, so that a throw below can come only from the altered
    // column.
    ASSERT_NO_THROW(PosPrinter::fromMap(good));
    for (const char* key : {"name", "address", "type", "categories"}) {
        Json missing = good;
        missing[key] = nullptr;
        EXPECT_THROW(PosPrinter::fromMap(missing), ConversionError) << key << " null";
        Json numeric = good;
        numeric[key] = 3;
        EXPECT_THROW(PosPrinter::fromMap(numeric), ConversionError) << key << " numeric";
    }
    // Both may be absent, as the row without them in the test above shows, so only a value of the
    // wrong type is tried here.
    for (const char* key : {"id", "kind"}) {
        Json numeric = good;
        numeric[key] = 3;
        EXPECT_THROW(PosPrinter::fromMap(numeric), ConversionError) << key << " numeric";
    }
}

}  // namespace
}  // namespace korval
