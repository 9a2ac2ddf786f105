#pragma once
// Reads the stored "yyyy-MM-ddTHH:mm:ss.mmm" stamps of many rows in a row. Every stamp
// of one local hour shares that hour's offset from UTC, so the zone is asked once an
// hour rather than once a row; an hour whose offset changes inside it, and any other
// text, is read as DateTime::parse reads it, and the result is always the same as
// DateTime::parse's (the epoch for text it cannot read).
#include "korval_shared/utils/date_time.h"

#include <cstdint>
#include <optional>
#include <string>

namespace korval {

class StampReader {
public:
    // `text` is UTF-8 of `size` bytes, or null.
    DateTime read(const char* text, int size);

private:
    std::string m_hour;                       // "yyyy-MM-ddTHH" of the hour kept
    std::optional<std::int64_t> m_hourStart;  // its first instant, when its offset holds all hour
};

}  // namespace korval
