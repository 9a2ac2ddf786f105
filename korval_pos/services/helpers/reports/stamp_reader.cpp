/*
 * Turns stored timestamps into DateTime values, caching the start instant of the last hour seen. A
 * stamp in the expected layout costs only digit arithmetic while its hour repeats; the rest fall
 * back to DateTime::parse. The cache lives in the reader, so rows sorted by time profit most.
 */
#include "korval_pos/services/helpers/reports/stamp_reader.h"

#include <string_view>

namespace korval {

namespace {

// Checks no bounds: the caller must ensure `from + count` fits.
bool readDigits(std::string_view text, std::size_t from, std::size_t count, int& out)
{
    out = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

constexpr std::int64_t kHourMicros = 3600LL * 1000 * 1000;

}  // namespace

DateTime StampReader::read(const char* text, int size)
{
    if (!text) return DateTime{};
    const std::string_view stamp(text, std::size_t(size));
    const auto parsed = [&] { return DateTime::parse(QString::fromUtf8(text, size)).value_or(DateTime{}); };
    // Local stamps as they are written; a "Z" one, or any other, goes the general way.
    int minute, second, ms, us = 0;
    // The size test comes first, so short text is never indexed.
    if ((size != 23 && size != 26) || stamp[4] != '-' || stamp[7] != '-' || stamp[10] != 'T' || stamp[13] != ':' ||
        stamp[16] != ':' || stamp[19] != '.' || !readDigits(stamp, 14, 2, minute) || !readDigits(stamp, 17, 2, second) ||
        !readDigits(stamp, 20, 3, ms) || (size == 26 && !readDigits(stamp, 23, 3, us)) || minute > 59 || second > 59)
        return parsed();
    const std::string_view hour = stamp.substr(0, 13);
    if (hour != m_hour) {
        m_hour = std::string(hour);
        // Cleared first, so an hour failing the check below keeps no earlier hour's start.
        m_hourStart.reset();
        const QString head = QString::fromLatin1(hour.data(), qsizetype(hour.size()));
        const auto first = DateTime::parse(head + QStringLiteral(":00:00.000"));
        const auto last = DateTime::parse(head + QStringLiteral(":59:59.999"));
        // The hour's wall clock and the instants run together from its start to its end.
        if (first && last && last->microsSinceEpoch() - first->microsSinceEpoch() == kHourMicros - 1000)
            m_hourStart = first->microsSinceEpoch();
    }
    if (!m_hourStart) return parsed();
    // Minute 5, second 7, ms 250 add 307,250,000 microseconds.
    return DateTime::fromMicros(*m_hourStart + ((std::int64_t(minute) * 60 + second) * 1000 + ms) * 1000 + us, false);
}

}  // namespace korval
