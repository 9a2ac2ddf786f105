#pragma once
// Helpers for the purchase and production record tests.
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/json.h"

#include <string>
#include <vector>

namespace korval::test {

inline std::vector<std::string> keysOf(const Json& map)
{
    std::vector<std::string> keys;
    for (auto it = map.begin(); it != map.end(); ++it) keys.push_back(it.key());
    return keys;
}

// A copy of a map with one key set or removed.
inline Json with(Json map, const char* key, const Json& value)
{
    map[key] = value;
    return map;
}
inline Json without(Json map, const char* key)
{
    map.erase(key);
    return map;
}

// Local and UTC times with microseconds, so a round trip through the text shows any loss.
inline DateTime localAt(int y, int mo, int d, int h, int mi, int s, int ms, int us = 0)
{
    return *DateTime::local(y, mo, d, h, mi, s, ms, us);
}
inline DateTime utcAt(const char* iso) { return *DateTime::parse(QString::fromLatin1(iso)); }

}  // namespace korval::test
