/*
 * Checks how a SyncQueue entry is stored and how strictly it is read. The key takes a one-way
 * path: toMap leaves it out, and fromMap requires it, so each test that reads a row adds an "id"
 * first. Wrong kinds, nulls and unreadable dates throw ConversionError instead of turning into
 * defaults.
 */
#include "korval_shared/models/sync_queue.h"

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

TEST(SyncQueueRecord, RowNeverCarriesTheKeyAndReadsItBack)
{
    const SyncQueue entry{.id = 99,
                          .tableName = QStringLiteral("sales"),
                          .recordId = QStringLiteral("64f0c0ffee0000000000abcd"),
                          .operation = QStringLiteral("UPDATE"),
                          .retryCount = 3,
                          .createdAt = *DateTime::local(2024, 3, 5, 9, 7, 3, 120, 7)};
    // The entry has the key 99, yet the row must not contain it. The 120 milliseconds and 7
    // microseconds are written as .120007, with the zeros padded.
    const Json row = entry.toMap();
    EXPECT_EQ(keysOf(row), (std::vector<std::string>{"tableName", "recordId", "operation", "retryCount", "createdAt"}));
    EXPECT_EQ(row["createdAt"], "2024-03-05T09:07:03.120007");

    // The key may be an integer or numeric text. 1LL << 40 is 1099511627776, which would not
    // survive a 32-bit integer.
    const struct {
        Json key;
        long long expected;
    } keys[] = {{7, 7}, {"7", 7}, {1LL << 40, 1LL << 40}};
    for (const auto& k : keys) {
        Json stored = row;
        stored["id"] = k.key;
        SyncQueue expected = entry;
        expected.id = k.expected;
        EXPECT_TRUE(SyncQueue::fromMap(stored) == expected) << dumpJson(k.key);
    }
}

TEST(SyncQueueRecord, NewEntryStartsUnattempted)
{
    const SyncQueue entry{.tableName = QStringLiteral("users"), .recordId = QStringLiteral("u"),
                          .operation = QStringLiteral("CREATE")};
    // A new entry has no key of its own, so its map alone cannot be read back by fromMap.
    EXPECT_FALSE(entry.id.has_value());
    EXPECT_EQ(entry.retryCount, 0);
    EXPECT_LT(std::llabs(entry.createdAt.microsSinceEpoch() - DateTime::now().microsSinceEpoch()), 5'000'000);
}

TEST(SyncQueueRecord, StrictReadersRefuse)
{
    Json good = SyncQueue{.tableName = QStringLiteral("t"), .recordId = QStringLiteral("r"),
                          .operation = QStringLiteral("DELETE")}
                    .toMap();
    good["id"] = 1;
    // Without this check a flaw in the base row would make every case below throw and pass for the
    // wrong reason.
    ASSERT_NO_THROW(SyncQueue::fromMap(good));
    const struct {
        const char* key;
        Json value;
    } cases[] = {
        {"id", nullptr},          {"id", "x"},           {"id", 1.5},
        {"tableName", nullptr},   {"recordId", 4},       {"operation", nullptr},
        {"retryCount", nullptr},  {"retryCount", "1"},   {"createdAt", nullptr},
        {"createdAt", "CURRENT_TIMESTAMP"},
    };
    for (const auto& c : cases) {
        Json row = good;
        // Null is stored as a real null here; the absent key is a separate case after the loop.
        row[c.key] = c.value;
        EXPECT_THROW(SyncQueue::fromMap(row), ConversionError) << c.key << " = " << dumpJson(c.value);
    }
    Json noKey = good;
    noKey.erase("id");
    EXPECT_THROW(SyncQueue::fromMap(noKey), ConversionError);
}

}  // namespace
}  // namespace korval
