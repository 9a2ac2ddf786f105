#pragma once
#include <QString>

#include <cstdint>
#include <mutex>
#include <random>

namespace korval {

// Record ids: creation time in lower-case hex milliseconds, then 13 hex digits. Lists
// sort by id for "newest first", so the ids of one process are strictly increasing
// in creation order.
class BsonId {
public:
    static QString generate();
    // The id an id made at that moment would have (for tests and imports); random
    // digits, outside the process's sequence.
    static QString generateAt(std::int64_t msSinceEpoch);

    // A strictly increasing run of ids. Within one millisecond the 13 digits count up
    // from a random start, so the next id of a new run cannot be guessed; a clock that
    // stands still or steps back keeps the last time and goes on counting.
    class Sequence {
    public:
        Sequence();
        QString next(std::int64_t nowMs);

    private:
        std::mutex m_mutex;
        std::mt19937_64 m_random;
        std::int64_t m_lastMs;
        std::uint64_t m_counter = 0;
    };
};

}  // namespace korval
