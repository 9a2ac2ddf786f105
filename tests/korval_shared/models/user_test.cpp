/*
 * Checks how a User converts to and from a database row (toMap, fromMap) and a cloud document
 * (toServerUpdate, fromServer). Most tests build a sampleUser, turn it into Json, change or remove
 * one key and read the result back. Both forms write roles as comma-joined text, while fromServer
 * accepts only an array, so a document from toServerUpdate has its roles replaced before it is
 * read. The sample users share one password hash, which lets the tests compare it as plain text.
 */
#include "korval_shared/models/user.h"

#include "korval_shared/utils/log.h"
#include "korval_shared/utils/password_hash.h"
#include "korval_shared/utils/value_readers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korval {
namespace {

// Keeps the order in which Json iterates, so comparing with the lists below checks the position of
// each key as well as its presence.
std::vector<std::string> keysOf(const Json& map)
{
    std::vector<std::string> keys;
    for (auto it = map.begin(); it != map.end(); ++it) keys.push_back(it.key());
    return keys;
}

std::vector<std::string> list(const QStringList& l)
{
    std::vector<std::string> out;
    for (const QString& s : l) out.push_back(s.toStdString());
    return out;
}

// Allows five seconds either way, since the value under test was stamped slightly before this
// reads the clock.
bool nearNow(const DateTime& t) { return std::llabs(t.microsSinceEpoch() - DateTime::now().microsSinceEpoch()) < 5'000'000; }

// The hash is computed on the first call and kept for the whole run, so every sample user carries
// identical text and the equality checks on the password hold.
const QString& storedHash()
{
    static const QString hash = hashPassword(QStringLiteral("Open Sesame"), PasswordHashLimits::minimum());
    return hash;
}

// The time has 120 ms and 5 µs, so a conversion that dropped the microseconds would break the
// round trip. The name is not ASCII, which puts the text encoding to the test too.
User sampleUser(QStringList roles)
{
    return User{.id = QStringLiteral("64f0c0ffee0000000000abcd"),
                .name = QStringLiteral("سارة"),
                .username = QStringLiteral("sara"),
                .roles = std::move(roles),
                .password = storedHash(),
                .syncStatus = 0,
                .lastModified = *DateTime::local(2024, 3, 5, 9, 7, 3, 120, 5)};
}

const std::vector<std::string> kRowKeys{"id", "name", "username", "roles", "password", "syncStatus", "lastModified"};
// The cloud form names the id "_id" and leaves out syncStatus, which exists only in the row.
const std::vector<std::string> kDocKeys{"_id", "name", "username", "roles", "password", "lastModified"};

TEST(UserRecord, RoundTripsThroughRowAndCloudDocument)
{
    // The empty role in the middle must survive as two adjacent commas, and an empty list must
    // come back from "" as no roles, not as one empty role.
    const struct {
        QStringList roles;
        const char* joined;
    } cases[] = {
        {{QStringLiteral("sell"), QStringLiteral("buy"), QStringLiteral("reports")}, "sell,buy,reports"},
        {{QStringLiteral("sell"), QString(), QStringLiteral("buy")}, "sell,,buy"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.joined);
        const User user = sampleUser(c.roles);

        const Json row = user.toMap();
        EXPECT_EQ(keysOf(row), kRowKeys);
        EXPECT_EQ(row["roles"], c.joined);
        EXPECT_EQ(row["password"], storedHash().toStdString());
        EXPECT_TRUE(User::fromMap(row) == user);

        const Json doc = user.toServerUpdate();
        EXPECT_EQ(keysOf(doc), kDocKeys);
        EXPECT_EQ(doc["roles"], c.joined);  // text, not an array
        EXPECT_EQ(doc["password"], storedHash().toStdString());

        // The cloud hands roles back as an array.
        Json fromCloud = doc;
        // The text has to be replaced by an array before anything is pushed. With no roles the
        // loop adds nothing, and the value must still be an empty array, because null is refused.
        fromCloud["roles"] = Json::array();
        for (const QString& r : c.roles) fromCloud["roles"].push_back(r.toStdString());
        // A syncStatus found in the document is ignored: 0 goes in here, yet the user read from it
        // has 1.
        fromCloud["syncStatus"] = 0;
        User expected = user;
        expected.syncStatus = 1;
        EXPECT_TRUE(User::fromServer(fromCloud) == expected);
    }
}

// Empty parts are kept, so "sell,,buy" gives three roles, but the empty text is a case of its own
// and gives none.
TEST(UserRecord, RolesTextSplitsAtEveryComma)
{
    const struct {
        const char* text;
        std::vector<std::string> roles;
    } cases[] = {
        {"sell,buy,reports", {"sell", "buy", "reports"}},
        {"", {}},
        {"sell,,buy", {"sell", "", "buy"}},
        {"sell", {"sell"}},
    };
    for (const auto& c : cases) {
        Json row = sampleUser({}).toMap();
        row["roles"] = c.text;
        EXPECT_EQ(list(User::fromMap(row).roles), c.roles) << c.text;
    }
}

TEST(UserRecord, CloudRolesArrayBecomesJoinedText)
{
    // The number 7 among the roles must become the text "7". The document has no lastModified, so
    // the reader falls back to the current time.
    const Json doc = {{"_id", "u1"},    {"name", "Sam"},     {"username", "sam"},
                      {"roles", {"sell", "buy", 7}}, {"password", storedHash().toStdString()}};
    const User user = User::fromServer(doc);
    EXPECT_EQ(list(user.roles), (std::vector<std::string>{"sell", "buy", "7"}));
    EXPECT_EQ(user.toMap()["roles"], "sell,buy,7");
    EXPECT_EQ(user.toServerUpdate()["roles"], "sell,buy,7");
    EXPECT_EQ(user.id.value_or(QString()).toStdString(), "u1");
    EXPECT_EQ(user.syncStatus, 1);
    EXPECT_TRUE(nearNow(user.lastModified));
}

TEST(UserRecord, StrictReadersRefuseWithoutShowingThePassword)
{
    const Json good = sampleUser({QStringLiteral("sell")}).toMap();
    // Both helpers change a copy of the good row, so each case has exactly one defect and a
    // refusal can only come from that.
    auto without = [&](const char* key) { Json r = good; r.erase(key); return r; };
    auto with = [&](const char* key, Json v) { Json r = good; r[key] = std::move(v); return r; };
    const struct {
        const char* label;
        Json row;
    } rows[] = {
        {"no name", without("name")},
        {"null username", with("username", nullptr)},
        {"no roles", without("roles")},
        {"no password", without("password")},
        {"numeric name", with("name", 5)},
        {"bad lastModified", with("lastModified", "yesterday")},
        {"lastModified default text", with("lastModified", "CURRENT_TIMESTAMP")},
        {"text syncStatus", with("syncStatus", "1")},
        {"numeric id", with("id", 12)},
    };
    for (const auto& c : rows) {
        SCOPED_TRACE(c.label);
        // A try block is used instead of EXPECT_THROW because the message has to be inspected.
        // "argon2" serves as the sign that the password hash was quoted in it.
        try {
            User::fromMap(c.row);
            ADD_FAILURE() << "accepted";
        } catch (const ConversionError& e) {
            EXPECT_EQ(std::string(e.what()).find("argon2"), std::string::npos);
        }
    }
    // A row may lack lastModified or syncStatus and gets the current time or 0, but a value that
    // is present with the wrong form is refused, as the cases above show.
    EXPECT_TRUE(nearNow(User::fromMap(without("lastModified")).lastModified));
    EXPECT_EQ(User::fromMap(without("syncStatus")).syncStatus, 0);

    Json doc = sampleUser({}).toServerUpdate();
    doc["roles"] = Json::array({"sell", "buy"});
    // The unchanged document must be accepted first; otherwise the refusals below would prove
    // nothing about the altered key.
    ASSERT_NO_THROW(User::fromServer(doc));
    auto docWith = [&](const char* key, Json v) { Json d = doc; d[key] = std::move(v); return d; };
    auto docWithout = [&](const char* key) { Json d = doc; d.erase(key); return d; };
    const struct {
        const char* label;
        Json doc;
    } docs[] = {
        {"roles as text", docWith("roles", "sell,buy")},
        {"no roles", docWithout("roles")},
        {"roles null", docWith("roles", nullptr)},
        {"no name", docWithout("name")},
        {"null username", docWith("username", nullptr)},
        {"numeric password", docWith("password", 1234)},
    };
    for (const auto& c : docs) {
        SCOPED_TRACE(c.label);
        EXPECT_THROW(User::fromServer(c.doc), ConversionError);
    }
}

// Covers all four conversions: a clear password met while reading a document or a row, or while
// writing either one, must come out as a hash.
TEST(UserRecord, ClearPasswordsNeverSurviveAConversion)
{
    // Must exist before the first conversion, so that the final check covers whatever the
    // conversions log.
    LogCapture log;
    const QString clear = QStringLiteral("Open Sesame");

    Json doc = sampleUser({QStringLiteral("sell")}).toServerUpdate();
    doc["roles"] = Json::array({"sell"});
    doc["password"] = clear.toStdString();
    const User fromCloud = User::fromServer(doc);

    Json row = sampleUser({QStringLiteral("sell")}).toMap();
    row["password"] = clear.toStdString();
    const User restored = User::fromMap(row);

    User typed = sampleUser({QStringLiteral("sell")});
    typed.password = clear;  // a caller that forgot to hash
    const QString written = QString::fromStdString(typed.toMap()["password"].get<std::string>());
    const QString sent = QString::fromStdString(typed.toServerUpdate()["password"].get<std::string>());

    // Being a hash is not enough: each one must also verify against the clear text, which shows
    // that the right password was hashed.
    for (const QString& stored : {fromCloud.password, restored.password, written, sent}) {
        EXPECT_TRUE(isPasswordHash(stored));
        EXPECT_NE(stored.toStdString(), clear.toStdString());
        EXPECT_TRUE(verifyPassword(stored, clear));
    }
    // Verification is case-sensitive, so the text was hashed exactly as given.
    EXPECT_FALSE(verifyPassword(fromCloud.password, clear.toLower()));
    EXPECT_TRUE(log.lines().isEmpty());
}

}  // namespace
}  // namespace korval
