#include "korval_shared/utils/date_time.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <array>
#include <chrono>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>

namespace korval {

namespace {
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

constexpr std::int64_t kHourMs = 3600 * 1000;
constexpr std::int64_t kDayMs = 24 * kHourMs;
constexpr qint64 kEpochJulianDay = 2440588;  // 1970-01-01

// A date and time read as UTC, and back: day arithmetic on the Julian day, as QDateTime
// does for UTC, without building a QDateTime and its time zone for every stored time.
std::int64_t utcMs(const QDate& date, const QTime& time)
{
    return (date.toJulianDay() - kEpochJulianDay) * kDayMs + time.msecsSinceStartOfDay();
}

std::pair<QDate, QTime> utcFields(std::int64_t ms)
{
    const std::int64_t day = floorDiv(ms, kDayMs);
    return {QDate::fromJulianDay(day + kEpochJulianDay), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms - day * kDayMs))};
}

// The system zone's offset from UTC (seconds) at `ms`, when it holds from three hours
// before to four after that hour, so that a local time near it names one instant only;
// none near a change of offset. Asking the zone costs file look-ups, and every stored
// row writes and reads times: an answer is kept per hour, for a second at most (the
// system zone may be changed) and while "TZ" stays as it was.
std::optional<int> steadyLocalOffset(std::int64_t ms, const char* tzVariable, std::chrono::steady_clock::time_point now)
{
    struct Kept {
        std::int64_t hour = 0;
        std::optional<int> offset;
        std::chrono::steady_clock::time_point until;
        std::optional<std::string> tz;
        bool used = false;
        bool sameTz(const char* variable) const { return variable ? tz && *tz == variable : !tz; }
    };
    thread_local std::array<Kept, 4> kept;
    thread_local std::size_t next = 0;
    const std::int64_t hour = floorDiv(ms, kHourMs) * kHourMs;
    for (const Kept& k : kept)
        if (k.used && k.hour == hour && now < k.until && k.sameTz(tzVariable)) return k.offset;

    const QTimeZone zone = QTimeZone::systemTimeZone();
    const int before = zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(hour - 3 * kHourMs, QTimeZone::utc()));
    const int after = zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(hour + 4 * kHourMs, QTimeZone::utc()));
    Kept& k = kept[next++ % kept.size()];
    k = Kept{.hour = hour,
             .offset = before == after ? std::optional<int>(before) : std::nullopt,
             .until = now + std::chrono::seconds(1),
             .tz = tzVariable ? std::optional<std::string>(tzVariable) : std::nullopt,
             .used = true};
    return k.offset;
}

std::optional<int> steadyLocalOffset(std::int64_t ms)
{
    return steadyLocalOffset(ms, std::getenv("TZ"), std::chrono::steady_clock::now());
}

// The instant of a local date and time, through the kept offsets when no change of
// offset is near; none otherwise.
std::optional<std::int64_t> steadyLocalToUtcMs(const QDate& date, const QTime& time)
{
    const std::int64_t wall = utcMs(date, time);
    const char* tzVariable = std::getenv("TZ");
    const auto now = std::chrono::steady_clock::now();
    const auto first = steadyLocalOffset(wall, tzVariable, now);
    if (!first) return std::nullopt;
    const std::int64_t instant = wall - std::int64_t(*first) * 1000;
    const auto second = steadyLocalOffset(instant, tzVariable, now);
    if (second != first) return std::nullopt;
    return instant;
}

std::int64_t localToUtcMs(const QDate& date, const QTime& time)
{
    if (const auto instant = steadyLocalToUtcMs(date, time)) return *instant;
    return QDateTime(date, time, Qt::LocalTime).toMSecsSinceEpoch();
}

// "yyyy-MM-ddTHH:mm:ss.mmm" with three more digits or none, and an optional "Z": what
// toIso writes, read without the general pattern.
bool digitsAt(const QString& text, qsizetype from, qsizetype count, int& out)
{
    out = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return false;
        out = out * 10 + (c - u'0');
    }
    return true;
}

std::optional<DateTime> parseCanonical(const QString& text)
{
    const qsizetype n = text.size();
    const bool utc = n > 0 && text[n - 1] == QLatin1Char('Z');
    const qsizetype body = utc ? n - 1 : n;
    if (body != 23 && body != 26) return std::nullopt;
    if (text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' || text[16] != u':' ||
        text[19] != u'.')
        return std::nullopt;
    int year, month, day, hour, minute, second, ms, us = 0;
    if (!digitsAt(text, 0, 4, year) || !digitsAt(text, 5, 2, month) || !digitsAt(text, 8, 2, day) ||
        !digitsAt(text, 11, 2, hour) || !digitsAt(text, 14, 2, minute) || !digitsAt(text, 17, 2, second) ||
        !digitsAt(text, 20, 3, ms) || (body == 26 && !digitsAt(text, 23, 3, us)))
        return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, ms);
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    if (utc) return DateTime::fromMicros(utcMs(date, time) * 1000 + us, true);
    return DateTime::fromMicros(localToUtcMs(date, time) * 1000 + us, false);
}
}  // namespace

DateTime DateTime::now()
{
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    return fromMicros(us, false);
}

DateTime DateTime::fromMicros(std::int64_t micros, bool utc)
{
    DateTime d;
    d.m_micros = micros;
    d.m_utc = utc;
    return d;
}

DateTime DateTime::fromQDateTime(const QDateTime& dt)
{
    return fromMicros(dt.toMSecsSinceEpoch() * 1000, dt.timeSpec() == Qt::UTC || dt.timeSpec() == Qt::OffsetFromUTC);
}

std::optional<DateTime> DateTime::local(int year, int month, int day, int hour, int minute, int second, int ms, int us)
{
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, ms);
    if (!date.isValid() || !time.isValid() || us < 0 || us > 999) return std::nullopt;
    return fromMicros(localToUtcMs(date, time) * 1000 + us, false);
}

std::int64_t DateTime::msSinceEpoch() const { return floorDiv(m_micros, 1000); }

QDateTime DateTime::toQDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch(), m_utc ? QTimeZone::utc() : QTimeZone::systemTimeZone());
}

DateTime DateTime::addDays(int days) const
{
    const std::int64_t sub = m_micros - msSinceEpoch() * 1000;
    return fromMicros(toQDateTime().addDays(days).toMSecsSinceEpoch() * 1000 + sub, m_utc);
}

std::optional<DateTime> DateTime::parse(const QString& text)
{
    if (auto canonical = parseCanonical(text)) return canonical;
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*([+-]?\d{4,6})-(\d{2})-(\d{2})(?:[T ](\d{2})(?::?(\d{2})(?::?(\d{2})(?:[.,](\d{1,9}))?)?)?)?\s*(Z|z|[+-]\d{2}(?::?\d{2})?)?\s*$)"));
    const auto m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const int year = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const int day = m.captured(3).toInt();
    const int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    QString fraction = m.captured(7);
    fraction = fraction.left(6).leftJustified(6, QLatin1Char('0'));
    const int micros = fraction.toInt();
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, micros / 1000);
    if (!date.isValid() || !time.isValid()) return std::nullopt;

    const QString zone = m.captured(8);
    if (zone.isEmpty()) return fromMicros(localToUtcMs(date, time) * 1000 + micros % 1000, false);
    int offsetSeconds = 0;
    if (zone.compare(QStringLiteral("Z"), Qt::CaseInsensitive) != 0) {
        const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
        const QString digits = QString(zone).remove(QLatin1Char(':'));
        const int hh = digits.mid(1, 2).toInt();
        const int mm = digits.size() > 3 ? digits.mid(3, 2).toInt() : 0;
        if (hh > 23 || mm > 59) return std::nullopt;
        offsetSeconds = sign * (hh * 3600 + mm * 60);
    }
    const QDateTime dt(date, time, QTimeZone::utc());
    return fromMicros((dt.toMSecsSinceEpoch() - std::int64_t(offsetSeconds) * 1000) * 1000 + micros % 1000, true);
}

namespace {
// The fields toIso writes: the local ones are the UTC fields of the instant moved by
// its offset. `digitWise`: within the range written digit by digit.
struct IsoFields {
    QDate date;
    QTime time;
    int sub = 0;  // microseconds past the millisecond
    bool digitWise() const { return date.year() >= 0 && date.year() <= 9999 && sub >= 0 && sub <= 999; }
};

IsoFields isoFields(const DateTime& at)
{
    const std::int64_t ms = at.msSinceEpoch();
    const auto offset = at.isUtc() ? std::optional<int>(0) : steadyLocalOffset(ms);
    IsoFields f;
    f.sub = static_cast<int>(at.microsSinceEpoch() - ms * 1000);
    if (offset) {
        std::tie(f.date, f.time) = utcFields(ms + std::int64_t(*offset) * 1000);
    } else {
        const QDateTime dt = at.toQDateTime();
        f.date = dt.date();
        f.time = dt.time();
    }
    return f;
}

qsizetype digitWiseSize(const IsoFields& f, bool utc) { return 23 + (f.sub != 0 ? 3 : 0) + (utc ? 1 : 0); }

// Visits the text toIso writes for digit-wise fields, a number or a mark at a time.
template <class Number, class Mark>
void visitIso(const IsoFields& f, bool utc, Number number, Mark mark)
{
    const QDate& d = f.date;
    const QTime& t = f.time;
    number(d.year(), 4), mark('-'), number(d.month(), 2), mark('-'), number(d.day(), 2), mark('T');
    number(t.hour(), 2), mark(':'), number(t.minute(), 2), mark(':'), number(t.second(), 2), mark('.'), number(t.msec(), 3);
    if (f.sub != 0) number(f.sub, 3);
    if (utc) mark('Z');
}
}  // namespace

bool DateTime::writesAs(const QString& text) const
{
    const IsoFields f = isoFields(*this);
    if (!f.digitWise()) return text == toIso();
    if (text.size() != digitWiseSize(f, m_utc)) return false;
    const QChar* at = text.constData();
    bool same = true;
    visitIso(
        f, m_utc,
        [&](int value, int width) {
            for (int i = width - 1; i >= 0; --i, value /= 10) same = same && at[i] == QLatin1Char(static_cast<char>('0' + value % 10));
            at += width;
        },
        [&](char c) { same = same && *at++ == QLatin1Char(c); });
    return same;
}

QString DateTime::toIso() const
{
    const IsoFields f = isoFields(*this);
    const QDate& d = f.date;
    const QTime& t = f.time;
    const int sub = f.sub;
    if (f.digitWise()) {
        // Every stored row is stamped: written digit by digit, as QString::arg cost most
        // of a one-row write.
        QString out(digitWiseSize(f, m_utc), Qt::Uninitialized);
        QChar* at = out.data();
        visitIso(
            f, m_utc,
            [&at](int value, int width) {
                for (int i = width - 1; i >= 0; --i, value /= 10) at[i] = QLatin1Char(static_cast<char>('0' + value % 10));
                at += width;
            },
            [&at](char c) { *at++ = QLatin1Char(c); });
        return out;
    }
    QString out = QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
                      .arg(d.year(), 4, 10, QLatin1Char('0'))
                      .arg(d.month(), 2, 10, QLatin1Char('0'))
                      .arg(d.day(), 2, 10, QLatin1Char('0'))
                      .arg(t.hour(), 2, 10, QLatin1Char('0'))
                      .arg(t.minute(), 2, 10, QLatin1Char('0'))
                      .arg(t.second(), 2, 10, QLatin1Char('0'))
                      .arg(t.msec(), 3, 10, QLatin1Char('0'));
    if (sub != 0) out += QStringLiteral("%1").arg(sub, 3, 10, QLatin1Char('0'));
    if (m_utc) out += QLatin1Char('Z');
    return out;
}

}  // namespace korval
