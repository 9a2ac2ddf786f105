/*
 * Exercises migrateLegacyScalePasswords, persistScaleDevices and loadScaleDevices against a real
 * settings file and a MemorySecureStorage. The device list is JSON text under the key
 * scaleDevices, while a password belongs in secure storage under a key built from the device's ip
 * and port. Tests write through the fixture's store, then compare the decoded file text, the list
 * read again from disk and the stored secrets. The cases run from moving old passwords through
 * refused writes to malformed and randomly damaged lists.
 */
#include "korval_pos/services/scale_device_store.h"

#include "korval_pos/services/secure_storage.h"
#include "test_support.h"

#include "korval_shared/utils/local_shared.h"
#include "korval_shared/utils/log.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace korval {
namespace {

// A real settings file in a temporary folder, read back the way the next start would.
class ScaleDeviceStoreTest : public ::testing::Test {
protected:
    ScaleDeviceStoreTest() : path(dir.filePath(QStringLiteral("store.tw"))), store(path) { store.load(); }

    // The decoded text of "store.tw" as it is on disk now.
    QString fileText() const { return *StoreCodec::decode(test::readFile(path)); }

    // A second LocalShared on the same path sees only what reached the disk, so checks made
    // through it prove a save and not just a value held in store.
    LocalShared reopened() const
    {
        LocalShared s(path);
        s.load();
        return s;
    }

    // Writes the JSON as given, without going through persistScaleDevices, so a test can plant
    // password fields and malformed entries.
    void storeDevices(const Json& array) { store.setString(QStringLiteral("scaleDevices"), dumpJsonQ(array)); }

    // Both optionals are dereferenced unchecked: the key must be on disk and hold valid JSON
    // before this is called.
    Json storedDevices() const
    {
        return *parseJson(*reopened().getString(QStringLiteral("scaleDevices")));
    }

    // Declaration order matters: the constructor builds path from dir and store from path, and
    // members are initialised in this order.
    test::ScopedAppSupportDir dir;
    QString path;
    LocalShared store;
    MemorySecureStorage secure;
};

const QString kFtpKey = QStringLiteral("scaleDevice.password/192.168.1.40:21");

// The three entries hold a text password, no password and a null one. Only the text counts as
// moved, so the result is 1, but the null field has to leave the file as well.
TEST_F(ScaleDeviceStoreTest, LegacyPasswordsMoveToSecureStorageAndLeaveTheStoreFile)
{
    storeDevices(Json::array({
        Json{{"nickname", "FTP"}, {"ip", "192.168.1.40"}, {"port", 21}, {"enabled", true}, {"username", "admin"},
             {"password", "legacy-secret"}},
        Json{{"nickname", "TCP"}, {"ip", "10.0.0.7"}, {"port", 4001}, {"enabled", false}, {"extra", 1}},
        Json{{"ip", "10.0.0.8"}, {"port", "21"}, {"password", nullptr}},
    }));
    // Proves that the decoded text does show a stored password; without this the later checks for
    // its absence could pass for the wrong reason.
    ASSERT_TRUE(fileText().contains(QStringLiteral("legacy-secret")));

    EXPECT_EQ(migrateLegacyScalePasswords(store, secure), 1);

    EXPECT_EQ(secure.read(kFtpKey), QStringLiteral("legacy-secret"));
    // One secret for three devices: neither the missing nor the null password may create an entry.
    EXPECT_EQ(secure.values().size(), 1);
    EXPECT_FALSE(fileText().contains(QStringLiteral("legacy-secret")));
    EXPECT_FALSE(fileText().contains(QStringLiteral("password")));
    // Everything else stays exactly as it was.
    EXPECT_EQ(dumpJson(storedDevices()),
              dumpJson(Json::array({
                  Json{{"nickname", "FTP"}, {"ip", "192.168.1.40"}, {"port", 21}, {"enabled", true},
                       {"username", "admin"}},
                  Json{{"nickname", "TCP"}, {"ip", "10.0.0.7"}, {"port", 4001}, {"enabled", false}, {"extra", 1}},
                  Json{{"ip", "10.0.0.8"}, {"port", "21"}},
              })));

    // The next start reads the device with its password from secure storage.
    const auto devices = loadScaleDevices(reopened(), secure);
    // The third device counts too, so a port stored as the text "21" does not make an entry
    // unreadable.
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0].password, QStringLiteral("legacy-secret"));
    EXPECT_EQ(devices[0].username, QStringLiteral("admin"));
    EXPECT_FALSE(devices[1].password.has_value());

    // A second run finds nothing left to move.
    EXPECT_EQ(migrateLegacyScalePasswords(store, secure), 0);
}

// A password may leave the file only once secure storage has taken it. On refusal nothing counts
// as moved, the log names the device by its ip, and loading falls back to the password still in
// the entry.
TEST_F(ScaleDeviceStoreTest, RefusedLegacyPasswordStaysInTheStore)
{
    storeDevices(Json::array({Json{{"ip", "192.168.1.40"}, {"port", 21}, {"password", "legacy-secret"}}}));
    secure.setRefuseWrites(true);
    LogCapture log;

    EXPECT_EQ(migrateLegacyScalePasswords(store, secure), 0);

    EXPECT_TRUE(fileText().contains(QStringLiteral("legacy-secret")));
    EXPECT_TRUE(log.contains(QStringLiteral("[scale] Could not move the password of scale device 192.168.1.40 to secure storage")));
    const auto devices = loadScaleDevices(store, secure);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].password, QStringLiteral("legacy-secret"));
}

// Covers a missing key, text that is not JSON, an object instead of an array, and an array without
// objects. Each gives 0 and leaves the stored text exactly as it was, even the object that has a
// password field of its own.
TEST_F(ScaleDeviceStoreTest, MigrationToleratesMissingOrForeignValues)
{
    EXPECT_EQ(migrateLegacyScalePasswords(store, secure), 0);
    for (const QString& value : {QStringLiteral("not json"), QStringLiteral("{\"password\":\"x\"}"),
                                 QStringLiteral("[1, \"a\"]")}) {
        SCOPED_TRACE(value.toStdString());
        store.setString(QStringLiteral("scaleDevices"), value);
        EXPECT_EQ(migrateLegacyScalePasswords(store, secure), 0);
        EXPECT_EQ(store.getString(QStringLiteral("scaleDevices")), value);
    }
    EXPECT_TRUE(secure.values().isEmpty());
}

TEST_F(ScaleDeviceStoreTest, PersistKeepsPasswordsOutOfTheStoreAndLoadBringsThemBack)
{
    const std::vector<ScaleDevice> devices{
        ScaleDevice{.nickname = QStringLiteral("FTP"), .ip = QStringLiteral("192.168.1.40"), .port = 21,
                    .username = QStringLiteral("admin"), .password = QStringLiteral("pw-1")},
        ScaleDevice{.nickname = QStringLiteral("TCP"), .ip = QStringLiteral("10.0.0.7"), .port = 4001,
                    .enabled = false},
    };
    EXPECT_TRUE(persistScaleDevices(store, secure, devices));

    EXPECT_FALSE(fileText().contains(QStringLiteral("pw-1")));
    EXPECT_FALSE(fileText().contains(QStringLiteral("password")));
    Json expected = Json::array();
    for (const ScaleDevice& d : devices) expected.push_back(d.toMap());
    EXPECT_EQ(dumpJson(storedDevices()), dumpJson(expected));
    EXPECT_EQ(secure.read(kFtpKey), QStringLiteral("pw-1"));

    const auto loaded = loadScaleDevices(reopened(), secure);
    ASSERT_EQ(loaded.size(), 2u);
    for (size_t i = 0; i < loaded.size(); ++i) {
        EXPECT_EQ(dumpJson(loaded[i].toMap()), dumpJson(devices[i].toMap()));
        // Compared separately because toMap carries no password: the stored list equals the toMap
        // output and the word does not occur in the file. The second device checks that having
        // none also survives the round trip.
        EXPECT_EQ(loaded[i].password, devices[i].password);
    }
}

TEST_F(ScaleDeviceStoreTest, PersistDropsPasswordsThatNoLongerBelongToADevice)
{
    ScaleDevice ftp{.nickname = QStringLiteral("FTP"), .ip = QStringLiteral("192.168.1.40"), .port = 21,
                    .password = QStringLiteral("pw-1")};
    ScaleDevice other{.ip = QStringLiteral("192.168.1.41"), .port = 21, .password = QStringLiteral("pw-2")};
    ASSERT_TRUE(persistScaleDevices(store, secure, {ftp, other}));
    ASSERT_EQ(secure.values().size(), 2);

    // Password cleared on one, the other device removed from the list.
    ftp.password.reset();
    // Both secrets must go, one because its device no longer has a password and the other because
    // its device is not in the list.
    ASSERT_TRUE(persistScaleDevices(store, secure, {ftp}));
    EXPECT_TRUE(secure.values().isEmpty());

    // Two entries for the same scale: the one with a password wins whatever the order.
    ScaleDevice twin = ftp;
    // The twin shares ip and port and therefore the key. With the entry lacking a password coming
    // second, clearing secrets entry by entry would delete pw-3 again.
    twin.password = QStringLiteral("pw-3");
    ASSERT_TRUE(persistScaleDevices(store, secure, {twin, ftp}));
    EXPECT_EQ(secure.read(kFtpKey), QStringLiteral("pw-3"));
}

// Unlike the migration, a save never falls back to the file: the call returns false, the password
// is in neither place, and the device itself is still stored.
TEST_F(ScaleDeviceStoreTest, RefusedPasswordIsReportedAndStillNotWrittenToTheStore)
{
    secure.setRefuseWrites(true);
    LogCapture log;
    EXPECT_FALSE(persistScaleDevices(
        store, secure,
        {ScaleDevice{.nickname = QStringLiteral("FTP"), .ip = QStringLiteral("1.2.3.4"), .port = 21,
                     .password = QStringLiteral("pw-1")}}));
    EXPECT_TRUE(log.contains(QStringLiteral("[scale] Could not keep the password of scale device FTP in secure storage")));
    EXPECT_FALSE(fileText().contains(QStringLiteral("pw-1")));
    EXPECT_EQ(storedDevices().size(), 1u);
}

TEST_F(ScaleDeviceStoreTest, LoadSkipsUnreadableDevicesAndIgnoresForeignValues)
{
    EXPECT_TRUE(loadScaleDevices(store, secure).empty());
    store.setString(QStringLiteral("scaleDevices"), QStringLiteral("not json"));
    EXPECT_TRUE(loadScaleDevices(store, secure).empty());
    store.setString(QStringLiteral("scaleDevices"), QStringLiteral("{\"ip\":\"1.2.3.4\"}"));
    EXPECT_TRUE(loadScaleDevices(store, secure).empty());

    // A and C load with only a nickname. B is skipped because enabled is text and not a boolean,
    // and 7 because it is not an object, which makes two devices and two log lines.
    storeDevices(Json::array({Json{{"nickname", "A"}}, Json{{"nickname", "B"}, {"enabled", "yes"}}, 7,
                              Json{{"nickname", "C"}}}));
    LogCapture log;
    const auto devices = loadScaleDevices(store, secure);
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].nickname, "A");
    EXPECT_EQ(devices[1].nickname, "C");
    EXPECT_EQ(log.lines().size(), 2);
    EXPECT_TRUE(log.containsPrefix(QStringLiteral("[scale] Skipped an unreadable scale device: ")));
}

TEST_F(ScaleDeviceStoreTest, SeededDamageToOneDeviceLeavesTheOthersWithTheirPasswords)
{
    std::vector<ScaleDevice> devices;
    for (int i = 0; i < 4; ++i)
        devices.push_back(ScaleDevice{.nickname = QStringLiteral("S%1").arg(i), .ip = QStringLiteral("10.0.0.%1").arg(i + 1),
                                      .port = 21, .username = QStringLiteral("op"),
                                      .password = QStringLiteral("pw-%1").arg(i)});
    // The fixed seed repeats the same damage on each run, so a failing round number can be
    // reproduced.
    QRandomGenerator random(51);
    const auto oddValue = [&random]() -> Json {
        switch (random.bounded(7)) {
        case 0: return nullptr;
        case 1: return random.bounded(2) == 1;
        case 2: return random.bounded(-100000, 100000);
        case 3: return random.generateDouble() * 1e15;
        // Gives 0 to 39 copies of one character from 1 to 126, so the text is plain ASCII without
        // a NUL.
        case 4: return std::string(static_cast<size_t>(random.bounded(0, 40)), static_cast<char>(random.bounded(1, 127)));
        case 5: return Json::array({1, "x", nullptr});
        default: return Json{{"nested", random.bounded(9)}};
        }
    };
    const char* keys[] = {"nickname", "ip", "port", "enabled", "username", "password"};
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        // New secure storage for each round, so a secret left from an earlier round cannot hide a
        // lost one.
        MemorySecureStorage keys0;
        ASSERT_TRUE(persistScaleDevices(store, keys0, devices));
        Json stored = storedDevices();
        const int damaged = random.bounded(4);
        // About one round in three replaces the whole entry, the others a single field. Choosing
        // "password" adds a field that the stored entry does not have.
        if (random.bounded(3) == 0)
            stored[static_cast<size_t>(damaged)] = oddValue();
        else
            stored[static_cast<size_t>(damaged)][keys[random.bounded(6)]] = oddValue();
        storeDevices(stored);

        const auto loaded = loadScaleDevices(store, keys0);
        // Every untouched device comes back whole, with its password.
        for (int i = 0; i < 4; ++i) {
            if (i == damaged) continue;
            // Looked up by nickname because a skipped damaged entry shifts the positions after it.
            const auto it = std::find_if(loaded.begin(), loaded.end(),
                                         [&](const ScaleDevice& d) { return d.nickname == devices[static_cast<size_t>(i)].nickname; });
            ASSERT_NE(it, loaded.end());
            EXPECT_EQ(it->password, devices[static_cast<size_t>(i)].password);
            EXPECT_EQ(it->ip, devices[static_cast<size_t>(i)].ip);
        }
        // Written back, the passwords of the devices read stay kept and out of the store.
        persistScaleDevices(store, keys0, loaded);
        for (const ScaleDevice& d : loaded) {
            if (d.password && !d.password->isEmpty()) {
                EXPECT_EQ(keys0.read(scaleDevicePasswordKey(d)), d.password);
            }
        }
        // Random text cannot trip this check, since it repeats a single character and "pw-" needs
        // three different ones.
        EXPECT_FALSE(fileText().contains(QStringLiteral("pw-")));
    }
}

}  // namespace
}  // namespace korval
