#include "korval_shared/utils/date_time.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <ctime>

using namespace korval;

TEST(DateTimeTest, LocalValueRoundTripsThroughIso)
{
    const auto d = DateTime::local(2024, 3, 5, 9, 7, 3, 120);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->toIso(), QStringLiteral("2024-03-05T09:07:03.120"));
    EXPECT_EQ(DateTime::parse(d->toIso()), d);
    EXPECT_FALSE(DateTime::parse(d->toIso())->isUtc());

    const auto micro = DateTime::local(2024, 3, 5, 9, 7, 3, 120, 45);
    EXPECT_EQ(micro->toIso(), QStringLiteral("2024-03-05T09:07:03.120045"));
    EXPECT_EQ(DateTime::parse(micro->toIso())->microsSinceEpoch(), micro->microsSinceEpoch());
}

// Stamps are written digit by digit: every field keeps its width, the micros follow only
// when there are some, and a time before 1970 or a year under 1000 reads as any other.
TEST(DateTimeTest, IsoTextKeepsEveryFieldsWidth)
{
    for (const char* text : {"2024-12-31T23:59:59.999Z", "2024-01-01T00:00:00.000Z", "1970-01-01T00:00:00.000001Z",
                             "1969-12-31T23:59:59.999500Z", "0999-01-02T03:04:05.006Z", "9999-12-31T23:59:59.999999Z",
                             "2024-03-05T09:07:03.007", "2024-03-05T09:07:03.120045"}) {
        SCOPED_TRACE(text);
        const auto d = DateTime::parse(QString::fromLatin1(text));
        ASSERT_TRUE(d);
        EXPECT_EQ(d->toIso(), QString::fromLatin1(text));
    }
}

// UTC fields are worked out from the day count: every day of the calendar, before 1970
// too, must give what QDateTime gives, both ways.
TEST(DateTimeTest, UtcTextMatchesQtAcrossTheCalendar)
{
    const std::int64_t first = QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    const std::int64_t last = QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), QTimeZone::utc()).toMSecsSinceEpoch();
    // An odd step of a little over 130 days lands on every month and time of day in
    // turn; the epoch's edges and some leap days are added.
    std::vector<std::int64_t> instants{first, last, -1, 0, 86'399'999, 86'400'000, -86'400'000};
    for (std::int64_t ms = first; ms <= last; ms += 11'234'567'891) instants.push_back(ms);
    for (const QDate day : {QDate(2000, 2, 29), QDate(1900, 3, 1), QDate(1600, 2, 29), QDate(1969, 12, 31)})
        instants.push_back(QDateTime(day, QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch());
    for (const std::int64_t ms : instants) {
        const QString expected =
            QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
            QLatin1Char('Z');
        const DateTime d = DateTime::fromMicros(ms * 1000, true);
        ASSERT_EQ(d.toIso(), expected) << ms;
        ASSERT_EQ(DateTime::parse(expected), d) << ms;
    }
}

// A time tells whether its written text is a given one, as comparing with toIso would.
TEST(DateTimeTest, ATimeKnowsTheTextItIsWrittenAs)
{
    const struct {
        const char* read;
        const char* compared;
        bool same;
    } cases[] = {
        {"2026-03-01T12:00:00.000", "2026-03-01T12:00:00.000", true},
        {"2026-03-01T12:00:00.000250Z", "2026-03-01T12:00:00.000250Z", true},
        {"2026-03-01T12:00:00.123456", "2026-03-01T12:00:00.123456", true},
        {"2026-03-01 12:00:00", "2026-03-01 12:00:00", false},
        {"2026-03-01T12:00:00.000250Z", "2026-03-01T12:00:00.000250", false},
        {"2026-03-01T12:00:00.000Z", "2026-03-01T12:00:00.001Z", false},
        {"2026-03-01T12:00:00.000", "2026-03-01T12:00:00.000000", false},
        {"0001-01-01T00:00:00.000Z", "0001-01-01T00:00:00.000Z", true},
    };
    for (const auto& c : cases) {
        const QString compared = QString::fromLatin1(c.compared);
        const auto time = DateTime::parse(QString::fromLatin1(c.read));
        ASSERT_TRUE(time) << c.read;
        EXPECT_EQ(time->writesAs(compared), c.same) << c.read << " / " << c.compared;
        EXPECT_EQ(time->writesAs(compared), time->toIso() == compared) << c.read;
    }
    const DateTime far = DateTime::fromMicros(QDateTime(QDate(12026, 1, 1), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch() * 1000, true);
    EXPECT_TRUE(far.writesAs(far.toIso()));
}

TEST(DateTimeTest, ParsesAcceptedForms)
{
    const auto local = [](int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0, int us = 0) {
        return DateTime::local(y, mo, d, h, mi, s, ms, us)->microsSinceEpoch();
    };
    const std::int64_t utcNoon = 1709640000000000;  // 2024-03-05T12:00:00Z
    const struct { const char* text; std::int64_t micros; bool utc; } cases[] = {
        {"2024-03-05", local(2024, 3, 5), false},
        {"2024-03-05T09:07:03", local(2024, 3, 5, 9, 7, 3), false},
        {"2024-03-05 09:07:03.5", local(2024, 3, 5, 9, 7, 3, 500), false},
        {"2024-03-05T09:07:03.123456", local(2024, 3, 5, 9, 7, 3, 123, 456), false},
        {"2024-03-05T09:07", local(2024, 3, 5, 9, 7), false},
        {"2024-03-05T12:00:00Z", utcNoon, true},
        {"2024-03-05T12:00:00.000Z", utcNoon, true},
        {"2024-03-05T14:30:00+02:30", utcNoon, true},
        {"2024-03-05T09:00:00-0300", utcNoon, true},
        {"2024-03-05 12:00:00.000001Z", utcNoon + 1, true},
    };
    for (const auto& c : cases) {
        const auto d = DateTime::parse(QString::fromUtf8(c.text));
        ASSERT_TRUE(d) << c.text;
        EXPECT_EQ(d->microsSinceEpoch(), c.micros) << c.text;
        EXPECT_EQ(d->isUtc(), c.utc) << c.text;
    }
}

TEST(DateTimeTest, RefusesWhatIsNotADateTime)
{
    for (const char* bad : {"", "CURRENT_TIMESTAMP", "2024-13-01", "2024-02-30", "05/03/2024", "2024-03-05T25:00:00",
                            "2024-03-05Tfoo", "12"})
        EXPECT_FALSE(DateTime::parse(QString::fromUtf8(bad))) << bad;
}

TEST(DateTimeTest, ZonedValueIsWrittenBackInUtc)
{
    const auto d = DateTime::parse(QStringLiteral("2024-03-05T14:30:00.250+02:00"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->toIso(), QStringLiteral("2024-03-05T12:30:00.250Z"));
    EXPECT_EQ(DateTime::parse(d->toIso()), d);
}

TEST(DateTimeTest, NowKeepsMicrosecondsThroughText)
{
    const DateTime now = DateTime::now();
    EXPECT_EQ(DateTime::parse(now.toIso())->microsSinceEpoch(), now.microsSinceEpoch());
}

TEST(DateTimeTest, LocalTextFollowsTheZoneAcrossItsChangesOfOffset)
{
    // Berlin: +1 to +2 at 01:00 UTC on 29 March 2026, back at 01:00 UTC on 25 October.
    const QByteArray savedTz = qgetenv("TZ");
    const bool hadTz = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    EXPECT_EQ(DateTime::fromMicros(QDateTime(QDate(2026, 7, 1), QTime(12, 0), QTimeZone::utc()).toMSecsSinceEpoch() * 1000)
                  .toIso(),
              QStringLiteral("2026-07-01T14:00:00.000"));
    for (const QDateTime& change : {QDateTime(QDate(2026, 3, 29), QTime(1, 0), QTimeZone::utc()),
                                   QDateTime(QDate(2026, 10, 25), QTime(1, 0), QTimeZone::utc())}) {
        for (int minutes = -8 * 60; minutes <= 8 * 60; minutes += 15) {
            const std::int64_t ms = change.toMSecsSinceEpoch() + std::int64_t(minutes) * 60000 + 7;
            SCOPED_TRACE(minutes);
            const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
            const DateTime d = DateTime::fromMicros(ms * 1000);
            EXPECT_EQ(d.toIso(), local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
            // Text names the instant the system gives its fields (the first in a repeated hour).
            EXPECT_EQ(DateTime::parse(d.toIso())->msSinceEpoch(),
                      QDateTime(local.date(), local.time(), Qt::LocalTime).toMSecsSinceEpoch());
        }
    }
    // A wall time that never happened reads as the system reads it.
    EXPECT_EQ(DateTime::parse(QStringLiteral("2026-03-29T02:30:00.000"))->msSinceEpoch(),
              QDateTime(QDate(2026, 3, 29), QTime(2, 30), Qt::LocalTime).toMSecsSinceEpoch());
    // ...and is written as the hour after: its text is not the one it came from.
    EXPECT_FALSE(DateTime::parse(QStringLiteral("2026-03-29T02:30:00.000"))->writesAs(QStringLiteral("2026-03-29T02:30:00.000")));
    if (hadTz) qputenv("TZ", savedTz);
    else qunsetenv("TZ");
    tzset();
}
