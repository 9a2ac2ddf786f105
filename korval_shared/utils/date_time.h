#pragma once
// A point in time with microsecond precision, local or UTC, written and read
// as the system's ISO-8601 text. QDateTime alone keeps only milliseconds.
#include <QDateTime>
#include <QString>

#include <compare>
#include <cstdint>
#include <optional>

namespace korval {

class DateTime {
public:
    DateTime() = default;  // the epoch, local

    static DateTime now();
    static DateTime fromMicros(std::int64_t microsSinceEpoch, bool utc = false);
    static DateTime fromQDateTime(const QDateTime& dt);
    // Local time from its fields; an invalid combination gives nullopt.
    static std::optional<DateTime> local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                                         int millisecond = 0, int microsecond = 0);

    // Accepts a date alone, or date and time separated by "T" or a space, seconds with
    // an optional fraction, and an optional zone ("Z" or a signed offset). Text with a
    // zone gives a UTC value, text without one a local value.
    static std::optional<DateTime> parse(const QString& text);

    // "yyyy-MM-ddTHH:mm:ss.mmm", three more digits only when the microseconds are not
    // zero; UTC values end with "Z".
    QString toIso() const;
    // Whether toIso() gives exactly `text`, found without writing it: a time read from a
    // stored text tells whether writing it back would change that text.
    bool writesAs(const QString& text) const;

    std::int64_t microsSinceEpoch() const { return m_micros; }
    std::int64_t msSinceEpoch() const;
    bool isUtc() const { return m_utc; }
    DateTime toLocal() const { return fromMicros(m_micros, false); }
    DateTime toUtc() const { return fromMicros(m_micros, true); }
    QDateTime toQDateTime() const;  // milliseconds only
    QDate date() const { return toQDateTime().date(); }

    DateTime addMicros(std::int64_t us) const { return fromMicros(m_micros + us, m_utc); }
    DateTime addMs(std::int64_t ms) const { return addMicros(ms * 1000); }
    DateTime addDays(int days) const;  // calendar days in the value's own zone

    // Instants compare; the zone flag does not take part.
    friend bool operator==(const DateTime& a, const DateTime& b) { return a.m_micros == b.m_micros; }
    friend std::strong_ordering operator<=>(const DateTime& a, const DateTime& b) { return a.m_micros <=> b.m_micros; }

private:
    std::int64_t m_micros = 0;
    bool m_utc = false;
};

}  // namespace korval
