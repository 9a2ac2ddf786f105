#pragma once
// Helpers for the catalogue and stock record tests.
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korval::test {

inline std::vector<std::string> keysOf(const Json& object)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
}

// Text comparison: catches key order and integer-versus-real as well as values.
#define EXPECT_SAME_JSON(a, b) EXPECT_EQ(::korval::dumpJson(a), ::korval::dumpJson(b))

// A local time with non-zero microseconds, and one read with a zone (kept as UTC).
inline DateTime localStamp() { return *DateTime::local(2024, 3, 5, 9, 7, 3, 120, 456); }
inline DateTime utcStamp() { return *DateTime::parse(QStringLiteral("2023-12-31T23:59:58.5Z")); }

// True when `t` was read as "now" during the test (within a minute).
inline bool isAboutNow(const DateTime& t)
{
    const auto diff = DateTime::now().microsSinceEpoch() - t.microsSinceEpoch();
    return diff >= 0 && diff < 60'000'000;
}

}  // namespace korval::test
