/*
 * Checks that a terminal record keeps its values when written to a row and read back, with and
 * without its optional times. toMap writes the columns in a fixed order, fromMap rebuilds the
 * record, and writing that again must give the same text. The other tests look at the reader
 * alone: absent registration and modification times become the current time, absent seen and
 * revoked times stay empty, and unfit values throw ConversionError.
 */
#include "korval_shared/models/pos_terminal.h"

#include "korval_shared/utils/value_readers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korval {
namespace {

std::vector<std::string> keysOf(const Json& map)
{
    std::vector<std::string> keys;
    for (auto it = map.begin(); it != map.end(); ++it) keys.push_back(it.key());
    return keys;
}

// Allows less than five seconds, in microseconds, in either direction, to cover the time between
// reading the record and this check.
bool nearNow(const DateTime& t) { return std::llabs(t.microsSinceEpoch() - DateTime::now().microsSinceEpoch()) < 5'000'000; }

const QString kDigest = QStringLiteral("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");

TEST(PosTerminalRecord, RoundTripsThroughRow)
{
    const DateTime t0 = *DateTime::local(2024, 3, 5, 9, 7, 3, 120);
    // The last argument is 999 microseconds with no milliseconds: a row that kept only three
    // decimals would read back as exactly 10:00:00 and fail the comparison.
    const DateTime t1 = *DateTime::local(2024, 3, 6, 10, 0, 0, 0, 999);
    const DateTime t2 = DateTime::fromMicros(1709800000000000, /*utc=*/true);
    const struct {
        const char* label;
        PosTerminal terminal;
    } cases[] = {
        {"active, never seen",
         PosTerminal{.id = QStringLiteral("t1"), .nickname = QStringLiteral("كاشير ٢"), .token = kDigest,
                     .registeredAt = t0, .lastModified = t0}},
        {"seen and revoked",
         PosTerminal{.id = QStringLiteral("t2"), .nickname = QStringLiteral("Front"), .token = kDigest,
                     .registeredAt = t0, .lastSeenAt = t1, .revokedAt = t2, .syncStatus = 3, .lastModified = t1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Json row = c.terminal.toMap();
        EXPECT_EQ(keysOf(row), (std::vector<std::string>{"id", "nickname", "token", "registeredAt", "lastSeenAt",
                                                          "revokedAt", "syncStatus", "lastModified"}));
        EXPECT_EQ(row["lastSeenAt"].is_null(), !c.terminal.lastSeenAt.has_value());
        EXPECT_EQ(row["revokedAt"].is_null(), !c.terminal.revokedAt.has_value());
        const PosTerminal back = PosTerminal::fromMap(row);
        EXPECT_TRUE(back == c.terminal);
        // Comparing the texts also shows a changed key order, or a whole number that came back as
        // a real, such as 3.0 for 3.
        EXPECT_EQ(dumpJson(back.toMap()), dumpJson(row));
    }
}

TEST(PosTerminalRecord, MissingTimesGiveNowOrAbsent)
{
    const PosTerminal terminal = PosTerminal::fromMap({{"nickname", "n"}, {"token", ss(kDigest)}});
    EXPECT_TRUE(nearNow(terminal.registeredAt));
    EXPECT_TRUE(nearNow(terminal.lastModified));
    EXPECT_FALSE(terminal.lastSeenAt.has_value());
    EXPECT_FALSE(terminal.revokedAt.has_value());
    EXPECT_FALSE(terminal.id.has_value());
    EXPECT_EQ(terminal.syncStatus, 0);
}

TEST(PosTerminalRecord, StrictReadersRefuse)
{
    const Json good = PosTerminal{.id = QStringLiteral("t"), .nickname = QStringLiteral("n"), .token = kDigest}.toMap();
    ASSERT_NO_THROW(PosTerminal::fromMap(good));
    // Times must be readable text: 20240305 is refused because it is a number, and
    // CURRENT_TIMESTAMP is refused as a word instead of being taken as now.
    const struct {
        const char* key;
        Json value;
    } cases[] = {
        {"nickname", nullptr},       {"token", nullptr},          {"token", 5},
        {"registeredAt", "soon"},    {"registeredAt", 20240305},  {"lastSeenAt", "yesterday"},
        {"revokedAt", "CURRENT_TIMESTAMP"}, {"lastModified", "x"}, {"syncStatus", "0"},
    };
    for (const auto& c : cases) {
        Json row = good;
        row[c.key] = c.value;
        EXPECT_THROW(PosTerminal::fromMap(row), ConversionError) << c.key << " = " << dumpJson(c.value);
    }
}

}  // namespace
}  // namespace korval
