#pragma once
#include <QString>

#include <cstdint>

namespace korval {

// Record ids: creation time in lower-case hex milliseconds, then 13 random hex
// digits. Ids of one process compare as text in creation order.
class BsonId {
public:
    static QString generate();
    // The id an id made at that moment would have (for tests and imports).
    static QString generateAt(std::int64_t msSinceEpoch);
};

}  // namespace korval
