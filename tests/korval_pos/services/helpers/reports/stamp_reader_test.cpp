// Stamps read an hour at a time come out as DateTime::parse reads each one: around the
// changes of offset of zones that move by an hour and by half an hour, and for texts
// that are not local stamps as written.
#include "korval_pos/services/helpers/reports/stamp_reader.h"

#include <gtest/gtest.h>

#include <ctime>

namespace korval::test {
namespace {

// Puts the process in another time zone for one scope; the destructor gives TZ back its former
// value, so tests run later in the same process keep their zone.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone) : m_saved(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        // The C library works out local time from a changed TZ once tzset has read it, hence the
        // second call after the restoring.
        tzset();
    }
    ~ZoneScope()
    {
        if (m_had) qputenv("TZ", m_saved);
        else qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_saved;
    // Tells an unset TZ from an empty one, since qgetenv gives an empty array for both.
    bool m_had;
};

// A text that parse refuses becomes a default DateTime, so refusals too can be compared with what
// the reader gives.
DateTime parsed(const QByteArray& text) { return DateTime::parse(QString::fromUtf8(text)).value_or(DateTime{}); }

TEST(StampReaderTest, EveryStampAroundChangesOfOffsetReadsAsParsed)
{
    // Berlin moves by an hour and Lord Howe by half an hour; Kathmandu keeps one offset, which is
    // not a whole number of hours.
    const struct {
        const char* zone;
        QDate days[2];
    } zones[] = {{"Europe/Berlin", {QDate(2024, 3, 31), QDate(2024, 10, 27)}},
                 {"Australia/Lord_Howe", {QDate(2024, 4, 7), QDate(2024, 10, 6)}},
                 {"America/St_Johns", {QDate(2024, 3, 10), QDate(2024, 11, 3)}},
                 {"Asia/Kathmandu", {QDate(2024, 5, 1), QDate(2024, 5, 2)}}};
    for (const auto& z : zones) {
        ZoneScope scope(z.zone);
        QList<QByteArray> stamps;
        for (const QDate& day : z.days)
            for (int hour = 0; hour < 24; ++hour)
                for (int minute : {0, 7, 29, 30, 31, 59})
                    for (const char* tail : {":00.000", ":59.999", ":30.500123"})
                        stamps << day.toString(QStringLiteral("yyyy-MM-dd")).toLatin1() +
                                      QStringLiteral("T%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0')).toLatin1() +
                                      tail;
        // In order, as a report reads them, and backwards, hour after hour.
        for (bool backwards : {false, true}) {
            // A new reader for each direction, so the backward pass starts with nothing kept from
            // the forward one.
            StampReader reader;
            for (qsizetype i = 0; i < stamps.size(); ++i) {
                const QByteArray& stamp = stamps[backwards ? stamps.size() - 1 - i : i];
                const DateTime read = reader.read(stamp.constData(), int(stamp.size()));
                ASSERT_EQ(read.microsSinceEpoch(), parsed(stamp).microsSinceEpoch()) << z.zone << ' ' << stamp.constData();
                ASSERT_FALSE(read.isUtc());
            }
        }
    }
}

TEST(StampReaderTest, OtherTextsReadAsParsed)
{
    // One reader for the whole list: the first text is a plain stamp, and several later ones share
    // its hour but end in Z or carry minute 60 or second 60.
    StampReader reader;
    const char* texts[] = {"2024-05-01T10:15:00.000", "2024-05-01T10:15:00.000Z", "2024-05-01T10:16:00Z", "2024-05-01",
                           "2024-05-01 10:17:00",     "2024-02-30T10:00:00.000",  "2024-05-01T24:00:00.000",
                           "2024-05-01T10:60:00.000", "2024-05-01T10:00:60.000",  "2024-05-01T1x:00:00.000",
                           "2024-05-01T10:18:00.0001", "not a stamp at all 12345", ""};
    for (const char* text : texts) {
        const QByteArray stamp(text);
        const DateTime read = reader.read(stamp.constData(), int(stamp.size()));
        const DateTime expected = parsed(stamp);
        EXPECT_EQ(read.microsSinceEpoch(), expected.microsSinceEpoch()) << text;
        EXPECT_EQ(read.isUtc(), expected.isUtc()) << text;
    }
    EXPECT_EQ(reader.read(nullptr, 0).microsSinceEpoch(), 0);
}

}  // namespace
}  // namespace korval::test
