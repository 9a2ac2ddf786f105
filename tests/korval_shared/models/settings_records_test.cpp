/*
 * Checks two settings records, scale devices and quick access groups, against the maps they are
 * stored as. A ScaleDevice comes either from a stored map through fromMap or from user input
 * through fromForm, and toMap writes it back without its password. Its map reader replaces a
 * missing nickname or an unreadable port with a default, whereas the QuickAccess reader throws
 * ConversionError when a key is missing or of the wrong kind. The cases run from tables, with a
 * trace that names the failing one.
 */
#include "record_test_support.h"

#include "korval_shared/models/quick_access.h"
#include "korval_shared/models/scale_device.h"
#include "korval_shared/utils/value_readers.h"

namespace korval {
namespace {

using test::keysOf;

TEST(ScaleDeviceRecord, SettingsFormKeepsEveryValueButNeverThePassword)
{
    struct Case {
        const char* name;
        ScaleDevice device;
        // The username key is written only when there is a username, so the two cases expect
        // different lists.
        std::vector<std::string> keys;
    };
    const std::vector<Case> cases{
        {"FTP scale with login",
         ScaleDevice{.nickname = QStringLiteral("ميزان 1"), .ip = QStringLiteral("192.168.1.40"), .port = 21,
                     .enabled = false, .username = QStringLiteral("admin"), .password = QStringLiteral("s3cret")},
         {"nickname", "ip", "port", "enabled", "username"}},
        {"TCP scale without login",
         ScaleDevice{.nickname = QStringLiteral("Deli"), .ip = QStringLiteral("10.0.0.7"), .port = 4001},
         {"nickname", "ip", "port", "enabled"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Json map = c.device.toMap();
        EXPECT_EQ(keysOf(map), c.keys);
        EXPECT_FALSE(map.contains("password"));
        EXPECT_TRUE(map["port"].is_number_integer());
        EXPECT_TRUE(map["enabled"].is_boolean());

        const ScaleDevice back = ScaleDevice::fromMap(map);
        // The maps are compared rather than the devices, because the password does not survive the
        // trip and the FTP device would differ from its copy.
        EXPECT_SAME_JSON(back.toMap(), map);
        EXPECT_FALSE(back.password.has_value());
    }
}

TEST(ScaleDeviceRecord, ReaderIsLenientExceptForTheEnabledFlag)
{
    // With only an address and a port given, the device comes back enabled, with an empty nickname
    // and no username.
    const ScaleDevice minimal = ScaleDevice::fromMap(Json{{"ip", "10.0.0.9"}, {"port", 4001}});
    EXPECT_EQ(minimal.nickname, "");
    EXPECT_EQ(minimal.port, 4001);
    EXPECT_TRUE(minimal.enabled);
    EXPECT_FALSE(minimal.username.has_value());

    // Port text is parsed, so "4002" gives 4002, but the number 21.0 gives 0 because a
    // floating-point value is not taken as a port. Text that is no number, empty text and null
    // give 0 as well, without an exception.
    const std::vector<std::pair<Json, int>> ports{{"x", 0}, {"4002", 4002}, {nullptr, 0}, {21.0, 0}, {"", 0}};
    for (const auto& [value, expected] : ports) {
        SCOPED_TRACE(value.dump());
        EXPECT_EQ(ScaleDevice::fromMap(Json{{"port", value}}).port, expected);
    }

    // Left by older installations: read, so that it can be moved to secure storage.
    const ScaleDevice legacy = ScaleDevice::fromMap(Json{{"port", 21}, {"username", 5}, {"password", 1234}});
    EXPECT_EQ(legacy.username, QStringLiteral("5"));
    EXPECT_EQ(legacy.password, QStringLiteral("1234"));

    // The flag is not guessed from other kinds: even 1 throws, while a missing flag means enabled.
    for (const Json& bad : {Json("yes"), Json(1), Json::array()}) {
        SCOPED_TRACE(bad.dump());
        EXPECT_THROW(ScaleDevice::fromMap(Json{{"enabled", bad}}), ConversionError);
    }
}

TEST(ScaleDeviceRecord, FormKeepsTheLoginOnlyForFtp)
{
    struct Case {
        const char* name;
        ScaleDevice::FormInput form;
        // The expected ip has its outer spaces removed and a usable port cut off; with ":0" the
        // text stays whole and the chosen port 4001 applies.
        QString ip;
        int port;
        std::optional<QString> username;
        // The password keeps its spaces, so " pw " stays " pw " while " admin " becomes "admin";
        // spaces may be part of a password.
        std::optional<QString> password;
        // Follows editedEnabled when the form carries it as false, and is true in the cases that
        // leave it out.
        bool enabled;
    };
    const std::vector<Case> cases{
        {"FTP with login, trimmed",
         {.nickname = QStringLiteral("  A "), .address = QStringLiteral(" 10.0.0.5 "), .chosenPort = 21,
          .username = QStringLiteral(" admin "), .password = QStringLiteral(" pw ")},
         "10.0.0.5", 21, QStringLiteral("admin"), QStringLiteral(" pw "), true},
        {"FTP with blank login",
         {.address = QStringLiteral("10.0.0.5"), .chosenPort = 21, .username = QStringLiteral("   ")},
         "10.0.0.5", 21, std::nullopt, std::nullopt, true},
        {"TCP drops the login",
         {.address = QStringLiteral("10.0.0.5"), .chosenPort = 4001, .username = QStringLiteral("u"),
          .password = QStringLiteral("p"), .editedEnabled = false},
         "10.0.0.5", 4001, std::nullopt, std::nullopt, false},
        {"custom port text", {.address = QStringLiteral("10.0.0.5"), .customPort = QStringLiteral("5002")},
         "10.0.0.5", 5002, std::nullopt, std::nullopt, true},
        {"unreadable custom port", {.address = QStringLiteral("10.0.0.5"), .customPort = QStringLiteral("x")},
         "10.0.0.5", 0, std::nullopt, std::nullopt, true},
        {"port in the address wins",
         {.address = QStringLiteral("10.0.0.5:21"), .chosenPort = 4001, .username = QStringLiteral("u"),
          .password = QStringLiteral("p")},
         "10.0.0.5", 21, QStringLiteral("u"), QStringLiteral("p"), true},
        {"zero port in the address is ignored", {.address = QStringLiteral("10.0.0.5:0"), .chosenPort = 4001},
         "10.0.0.5:0", 4001, std::nullopt, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScaleDevice d = ScaleDevice::fromForm(c.form);
        EXPECT_EQ(d.ip, c.ip);
        EXPECT_EQ(d.port, c.port);
        EXPECT_EQ(d.username, c.username);
        EXPECT_EQ(d.password, c.password);
        EXPECT_EQ(d.enabled, c.enabled);
    }
}

TEST(QuickAccessRecord, RoundTripKeepsEveryValueInKeyOrder)
{
    // The second group has an empty name and no options, so both must be written as empty values
    // rather than dropped: the reader refuses a map without them.
    const std::vector<QuickAccess> cases{
        QuickAccess{.name = QStringLiteral("مشروبات"), .openPrice = true, .options = {{.price = 5}, {.price = 12.5}}},
        QuickAccess{.name = QString(), .openPrice = false, .options = {}},
    };
    for (const QuickAccess& group : cases) {
        SCOPED_TRACE(group.name.toStdString());
        const Json map = group.toMap();
        EXPECT_EQ(keysOf(map), (std::vector<std::string>{"name", "openPrice", "options"}));
        for (const Json& option : map["options"]) EXPECT_EQ(keysOf(option), std::vector<std::string>{"price"});
        EXPECT_SAME_JSON(QuickAccess::fromMap(map).toMap(), map);

        // The text form must parse to the same content as the map, so toString cannot drift away
        // from toMap unnoticed.
        const auto parsed = parseJson(group.toString());
        ASSERT_TRUE(parsed);
        EXPECT_SAME_JSON(*parsed, map);
    }
}

TEST(QuickAccessRecord, ReaderIsStrict)
{
    // The price is the one lenient value: numeric text is converted. 12.5 has an exact binary
    // form, so the direct comparison below holds.
    const QuickAccess lenientPrice = QuickAccess::fromMap(
        Json{{"name", "g"}, {"openPrice", false}, {"options", Json::array({Json{{"price", "12.5"}}})}});
    ASSERT_EQ(lenientPrice.options.size(), 1u);
    EXPECT_EQ(lenientPrice.options[0].price, 12.5);

    // Each bad case changes one key of this map, so the exception can be traced to that key.
    const Json good{{"name", "g"}, {"openPrice", true}, {"options", Json::array()}};
    struct Case {
        const char* key;
        Json value;  // null: key removed
    };
    const std::vector<Case> bad{
        {"name", nullptr},
        {"name", 5},
        {"openPrice", nullptr},
        {"openPrice", 1},
        {"openPrice", "true"},
        {"options", nullptr},
        {"options", Json::object()},
        {"options", Json::array({5})},
        {"options", Json::array({Json::object()})},
        {"options", Json::array({Json{{"price", "abc"}}})},
        {"options", Json::array({Json{{"price", nullptr}}})},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value.dump());
        Json map = good;
        // Null marks removal here, so the three null cases test a missing key and not a key that
        // holds null.
        if (c.value.is_null()) map.erase(c.key);
        else map[c.key] = c.value;
        EXPECT_THROW(QuickAccess::fromMap(map), ConversionError);
    }
}

}  // namespace
}  // namespace korval
