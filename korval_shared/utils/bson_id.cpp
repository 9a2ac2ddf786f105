/*
 * Joins a time in hex with a fixed-width hex counter to form record ids. generate passes the clock
 * to one Sequence shared by the whole process, which guards its last time and counter with a
 * mutex; generateAt draws its digits at random and touches none of that state.
 */
#include "korval_shared/utils/bson_id.h"

#include <QDateTime>

#include <limits>

namespace korval {

namespace {

constexpr int kCounterDigits = 13;
// 13 hex digits hold 52 bits, so a counter of 2^52 would need a 14th digit.
constexpr std::uint64_t kCounterLimit = std::uint64_t{1} << (4 * kCounterDigits);
// A run starts in the lower half, leaving 2^51 steps before it could overflow.
constexpr std::uint64_t kStartLimit = kCounterLimit / 2;

QString compose(std::int64_t ms, std::uint64_t counter)
{
    QString out = ms >= 0 ? QString::number(static_cast<qulonglong>(ms), 16)
                          : QStringLiteral("-") + QString::number(static_cast<qulonglong>(-ms), 16);
    // Zero padding makes text order follow the counter: 255 is written as 00000000000ff.
    out += QStringLiteral("%1").arg(static_cast<qulonglong>(counter), kCounterDigits, 16, QLatin1Char('0'));
    return out;
}

}  // namespace

// The lowest possible last time makes the first real clock value start a fresh random run.
BsonId::Sequence::Sequence() : m_random(std::random_device{}()), m_lastMs(std::numeric_limits<std::int64_t>::min()) {}

QString BsonId::Sequence::next(std::int64_t nowMs)
{
    std::lock_guard lock(m_mutex);
    if (nowMs > m_lastMs) {
        m_lastMs = nowMs;
        m_counter = std::uniform_int_distribution<std::uint64_t>(0, kStartLimit - 1)(m_random);
    } else if (++m_counter >= kCounterLimit) {
        // Counted through a whole millisecond: borrow the next one.
        ++m_lastMs;
        // The kept time is now ahead of the clock, so later calls count on from here until the
        // clock passes it.
        m_counter = std::uniform_int_distribution<std::uint64_t>(0, kStartLimit - 1)(m_random);
    }
    return compose(m_lastMs, m_counter);
}

QString BsonId::generate()
{
    static Sequence sequence;
    return sequence.next(QDateTime::currentMSecsSinceEpoch());
}

QString BsonId::generateAt(std::int64_t ms)
{
    static std::mutex mutex;
    static std::mt19937_64 engine{std::random_device{}()};
    std::lock_guard lock(mutex);
    return compose(ms, std::uniform_int_distribution<std::uint64_t>(0, kCounterLimit - 1)(engine));
}

}  // namespace korval
