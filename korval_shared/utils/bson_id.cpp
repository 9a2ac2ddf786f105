#include "korval_shared/utils/bson_id.h"

#include <QDateTime>

#include <mutex>
#include <random>

namespace korval {

QString BsonId::generate() { return generateAt(QDateTime::currentMSecsSinceEpoch()); }

QString BsonId::generateAt(std::int64_t ms)
{
    // One generator for the process: seeding one per call could repeat within a millisecond.
    static std::mutex mutex;
    static std::mt19937_64 engine{std::random_device{}()};
    static constexpr char digits[] = "0123456789abcdef";

    QString out = ms >= 0 ? QString::number(static_cast<qulonglong>(ms), 16)
                          : QStringLiteral("-") + QString::number(static_cast<qulonglong>(-ms), 16);
    std::lock_guard lock(mutex);
    std::uniform_int_distribution<int> hex(0, 15);
    for (int i = 0; i < 13; ++i) out += QLatin1Char(digits[hex(engine)]);
    return out;
}

}  // namespace korval
