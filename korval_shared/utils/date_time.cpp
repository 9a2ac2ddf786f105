#include "korval_shared/utils/date_time.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <chrono>

namespace korval {

namespace {
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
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
    const QDateTime dt(date, time, Qt::LocalTime);
    return fromMicros(dt.toMSecsSinceEpoch() * 1000 + us, false);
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
    if (zone.isEmpty()) {
        const QDateTime dt(date, time, Qt::LocalTime);
        return fromMicros(dt.toMSecsSinceEpoch() * 1000 + micros % 1000, false);
    }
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

QString DateTime::toIso() const
{
    const QDateTime dt = toQDateTime();
    const int sub = static_cast<int>(m_micros - msSinceEpoch() * 1000);
    const QDate d = dt.date();
    const QTime t = dt.time();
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
