/*
 * Pins how a Session is written as a stored row and as a cloud document, and how both are read
 * back. The row goes from toMap straight to fromMap; the document goes from toServerUpdate through
 * serverCopy to the same fromMap, so one reader serves both forms. That reader is lenient about
 * dates and the user, but throws ConversionError on an id or syncStatus of the wrong kind.
 */
#include "korval_shared/models/session.h"

#include "korval_shared/utils/value_readers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korval {
namespace {

// Returns the keys in iteration order. The expected lists are not alphabetical, so comparing with
// them pins the order of writing as well as the set of keys.
std::vector<std::string> keysOf(const Json& map)
{
    std::vector<std::string> keys;
    for (auto it = map.begin(); it != map.end(); ++it) keys.push_back(it.key());
    return keys;
}

// The five seconds of slack cover the time between the reader taking the clock and this check
// taking it again.
bool nearNow(const DateTime& t) { return std::llabs(t.microsSinceEpoch() - DateTime::now().microsSinceEpoch()) < 5'000'000; }

TEST(SessionRecord, RoundTripsThroughRowAndRecoveredCloudDocument)
{
    const DateTime started = *DateTime::local(2024, 3, 5, 9, 7, 3, 120);
    const DateTime finished = *DateTime::local(2024, 3, 5, 17, 30, 0, 0, 456);
    // This is 2024-03-05T09:27:03.120456 in UTC, so the cases mix a UTC time with local ones and
    // have microseconds to lose.
    const DateTime modified = DateTime::fromMicros(1709630823120456, /*utc=*/true);
    const struct {
        const char* label;
        Session shift;
        // An open shift's row has no "finished" key at all; a closed one has it last, after
        // "lastModified".
        std::vector<std::string> rowKeys;
    } cases[] = {
        {"open", Session{.id = QStringLiteral("s1"), .user = QStringLiteral("u1"), .userName = QStringLiteral("أحمد"),
                         .started = started, .syncStatus = 0, .lastModified = modified},
         {"id", "user", "userName", "started", "syncStatus", "lastModified"}},
        {"closed", Session{.id = QStringLiteral("s2"), .user = QStringLiteral("u2"), .userName = QStringLiteral("Sam"),
                           .started = started, .finished = finished, .syncStatus = -1, .lastModified = modified},
         {"id", "user", "userName", "started", "syncStatus", "lastModified", "finished"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Json row = c.shift.toMap();
        EXPECT_EQ(keysOf(row), c.rowKeys);
        const Session back = Session::fromMap(row);
        EXPECT_TRUE(back == c.shift);
        EXPECT_EQ(dumpJson(back.toMap()), dumpJson(row));

        const Json doc = c.shift.toServerUpdate();
        EXPECT_EQ(keysOf(doc), (std::vector<std::string>{"_id", "user", "userName", "started", "finished", "lastModified"}));
        // Unlike the row, the document keeps the key for an open shift and sets it to null.
        EXPECT_EQ(doc["finished"].is_null(), !c.shift.finished.has_value());
        // A shift restored from the cloud: the document copied with its id and syncStatus 1.
        Session expected = c.shift;
        // The document has no syncStatus, so the -1 of the closed case cannot come back from it.
        expected.syncStatus = 1;
        EXPECT_TRUE(Session::fromMap(serverCopy(doc)) == expected);
    }
    EXPECT_EQ(cases[1].shift.toMap()["finished"], "2024-03-05T17:30:00.000456");
    EXPECT_EQ(cases[0].shift.toMap()["lastModified"], modified.toIso().toStdString());
}

TEST(SessionRecord, MissingIdIsFilledInTheMapOnly)
{
    const Session shift{.user = QStringLiteral("u"), .userName = QStringLiteral("n"), .started = DateTime::now()};
    // A shift without an id gets a fresh one on each toMap call, so two calls describe two
    // different rows. A caller that needs the id again must take it from the map.
    const Json a = shift.toMap();
    const Json b = shift.toMap();
    EXPECT_EQ(a["id"].get<std::string>().size(), 24u);
    EXPECT_NE(a["id"], b["id"]);
    EXPECT_FALSE(shift.id.has_value());
    EXPECT_TRUE(shift.toServerUpdate()["_id"].is_null());
}

TEST(SessionRecord, RowReadsNeverFailOnDates)
{
    const Json row = {{"id", "s"},
                      {"user", 42},
                      {"started", "CURRENT_TIMESTAMP"},
                      {"finished", "not a date"},
                      {"lastModified", nullptr}};
    // An unreadable end time leaves the shift open, while an unreadable start or a null
    // lastModified becomes the current time.
    const Session shift = Session::fromMap(row);
    EXPECT_EQ(shift.user.toStdString(), "42");
    EXPECT_EQ(shift.userName.toStdString(), "");
    EXPECT_TRUE(nearNow(shift.started));
    EXPECT_FALSE(shift.finished.has_value());
    EXPECT_EQ(shift.syncStatus, 0);
    EXPECT_TRUE(nearNow(shift.lastModified));
}

TEST(SessionRecord, StrictReadersRefuse)
{
    // A number is refused for the id although the same kind of value is accepted for the user;
    // syncStatus takes neither text nor a fraction.
    const Json rows[] = {
        {{"id", 5}},
        {{"syncStatus", "1"}},
        {{"syncStatus", 1.5}},
    };
    for (const Json& row : rows) {
        SCOPED_TRACE(dumpJson(row));
        EXPECT_THROW(Session::fromMap(row), ConversionError);
    }
}

}  // namespace
}  // namespace korval
