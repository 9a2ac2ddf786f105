/*
 * Runs the storages for secrets through one shared contract and then through the behaviour
 * particular to each. The parameterised suite gets a factory per kind and sends the same writes,
 * reads and removals through the SecureStorage interface, so a new kind needs only one more entry
 * in the list. The later tests look past that interface at file permissions, damaged content, the
 * choice between keyring and file, and the caller's event loop. Tests that touch the disk first
 * create a ScopedAppSupportDir, and it must outlive the storage working inside it.
 */
#include "korval_pos/services/secure_storage.h"

#include "test_support.h"

#include "korval_shared/utils/log.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace korval {
namespace {

// Compared for equality, not tested as a mask: one extra group or other bit fails the check.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Qt also reports what the current user may do. An owner-only file has the owner and the user pair
// set, and would never equal kOwnerOnly without the mask.
QFileDevice::Permissions modeOf(const QString& path)
{
    // Only the owner bits and the group/other bits matter; ignore the "user" alias bits.
    return QFileInfo(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

// The contract every storage keeps, run against each kind that can run here.
struct StorageKind {
    const char* name;
    // Called once per test, inside the test body, so no stored value carries over. The caller owns
    // the result and must keep the directory alive longer.
    std::function<std::unique_ptr<SecureStorage>(const test::ScopedAppSupportDir&)> make;
};

// Found by GoogleTest through the namespace; without it a failing parameter is printed as raw
// bytes.
void PrintTo(const StorageKind& kind, std::ostream* os) { *os << kind.name; }

class SecureStorageContract : public ::testing::TestWithParam<StorageKind> {};

TEST_P(SecureStorageContract, WritesReadsOverwritesAndRemoves)
{
    test::ScopedAppSupportDir dir;
    auto storage = GetParam().make(dir);

    // A missing key is an empty optional, which is different from a key holding an empty text.
    EXPECT_FALSE(storage->read(QStringLiteral("k")).has_value());
    EXPECT_TRUE(storage->remove(QStringLiteral("k")));  // nothing there is fine

    EXPECT_TRUE(storage->write(QStringLiteral("k"), QStringLiteral("first")));
    // Replaces "first" with text that needs both non-ASCII encoding and escaped quotes, so a
    // storage that writes JSON by hand or in a narrow encoding fails below.
    EXPECT_TRUE(storage->write(QStringLiteral("k"), QStringLiteral("كلمة سر \"quoted\"")));
    // The value is a null QString. Reading must still find the key; Qt treats null and empty
    // strings as equal, so either may come back.
    EXPECT_TRUE(storage->write(QStringLiteral("other"), QString()));
    EXPECT_EQ(storage->read(QStringLiteral("k")), QStringLiteral("كلمة سر \"quoted\""));
    EXPECT_EQ(storage->read(QStringLiteral("other")), QString());

    EXPECT_TRUE(storage->remove(QStringLiteral("k")));
    EXPECT_FALSE(storage->read(QStringLiteral("k")).has_value());
    EXPECT_EQ(storage->read(QStringLiteral("other")), QString());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SecureStorageContract,
    ::testing::Values(
        StorageKind{"memory", [](const test::ScopedAppSupportDir&) -> std::unique_ptr<SecureStorage> {
                        return std::make_unique<MemorySecureStorage>();
                    }},
        StorageKind{"file", [](const test::ScopedAppSupportDir& d) -> std::unique_ptr<SecureStorage> {
                        return std::make_unique<FileSecureStorage>(d.filePath(QStringLiteral("secrets.json")));
                    }},
        StorageKind{"keychain without keyring", [](const test::ScopedAppSupportDir&) -> std::unique_ptr<SecureStorage> {
                        auto s = std::make_unique<KeychainSecureStorage>();
                        // Must come before the first read or write, so that no keyring is asked.
                        // The file then goes to the default path, which the test's directory
                        // redirects, and the factory's argument stays unused.
                        s->forceFallback();
                        return s;
                    }}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a test name: "keychain
        // without keyring" becomes "keychain_without_keyring". Names must still differ after the
        // replacement.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(FileSecureStorage, KeepsValuesAcrossInstancesInAnOwnerOnlyFile)
{
    test::ScopedAppSupportDir dir;
    const QString path = dir.filePath(QStringLiteral("secrets.json"));
    // The temporary is gone at the end of this statement, so the read below can get the value only
    // from the file.
    ASSERT_TRUE(FileSecureStorage(path).write(QStringLiteral("a"), QStringLiteral("1")));
    EXPECT_EQ(modeOf(path), kOwnerOnly);

    FileSecureStorage again(path);
    EXPECT_EQ(again.read(QStringLiteral("a")), QStringLiteral("1"));

    // A file that was left readable by others is tightened on the next write.
    QFile::setPermissions(path, kOwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    ASSERT_TRUE(again.write(QStringLiteral("b"), QStringLiteral("2")));
    EXPECT_EQ(modeOf(path), kOwnerOnly);
    // Writing "b" rewrote a file that already held "a", and the earlier key must survive that.
    EXPECT_EQ(again.read(QStringLiteral("a")), QStringLiteral("1"));
}

TEST(FileSecureStorage, UnreadableFileIsRefusedAndLeftAsItIs)
{
    test::ScopedAppSupportDir dir;
    const QString path = dir.filePath(QStringLiteral("secrets.json"));
    // The first content does not parse at all; the second is valid JSON but an array, not an
    // object with keys.
    for (const QByteArray& content : {QByteArray("not json"), QByteArray("[1,2]")}) {
        SCOPED_TRACE(content.toStdString());
        test::writeFile(path, content);
        FileSecureStorage storage(path);
        // Created anew for each content, so both must produce their own message.
        LogCapture log;
        EXPECT_FALSE(storage.read(QStringLiteral("a")).has_value());
        // Starting over from an empty set would make this write succeed and destroy whatever the
        // file held. Removal is refused for the same reason.
        EXPECT_FALSE(storage.write(QStringLiteral("a"), QStringLiteral("1")));
        EXPECT_FALSE(storage.remove(QStringLiteral("a")));
        EXPECT_EQ(test::readFile(path).toUtf8(), content);
        EXPECT_TRUE(log.containsPrefix(QStringLiteral("[secureStorage] unreadable file ")));
    }
}

TEST(KeychainSecureStorage, FallbackFileLivesInTheApplicationSupportFolder)
{
    test::ScopedAppSupportDir dir;
    KeychainSecureStorage storage;
    storage.forceFallback();
    ASSERT_TRUE(storage.write(QStringLiteral("pos_terminal_device_token"), QStringLiteral("tok")));

    const QString path = KeychainSecureStorage::defaultFallbackPath();
    EXPECT_TRUE(path.startsWith(dir.supportDir()));
    EXPECT_EQ(modeOf(path), kOwnerOnly);
    // A plain FileSecureStorage can read the fallback, so both share one file format.
    EXPECT_EQ(FileSecureStorage(path).read(QStringLiteral("pos_terminal_device_token")), QStringLiteral("tok"));
}

// Here no keyring service runs, so the storage must find that out and use the file.
TEST(KeychainSecureStorage, FallsBackWhenNoKeyringAnswers)
{
    test::ScopedAppSupportDir dir;
    KeychainSecureStorage storage(QStringLiteral("KorvalVendraTest"));
    storage.setTimeoutMs(5000);
    LogCapture log;
    // The first operation decides between keyring and file, so usingFallback() is asked only after
    // it.
    ASSERT_TRUE(storage.write(QStringLiteral("probe"), QStringLiteral("v")));
    if (!storage.usingFallback()) {
        // The probe went into a real keyring, outside the temporary directory, and has to be taken
        // out before skipping.
        storage.remove(QStringLiteral("probe"));
        GTEST_SKIP() << "a keyring service answers on this machine";
    }
    EXPECT_TRUE(log.containsPrefix(QStringLiteral("[secureStorage] no keyring available (")));
    EXPECT_EQ(FileSecureStorage(KeychainSecureStorage::defaultFallbackPath()).read(QStringLiteral("probe")),
              QStringLiteral("v"));
    EXPECT_EQ(storage.read(QStringLiteral("probe")), QStringLiteral("v"));
    // The quotes matter: a bare v already occurs in the expected message, in "available".
    for (const QString& line : log.lines()) EXPECT_FALSE(line.contains(QStringLiteral("\"v\"")));
}

// The keyring is asked without an event loop on the caller's thread: a timer due and a
// call queued before the write run only once the caller's own loop runs again, whether
// a keyring answers, refuses or is absent.
TEST(KeychainSecureStorage, NoCallerEventRunsWhileWaiting)
{
    test::ScopedAppSupportDir dir;
    KeychainSecureStorage storage(QStringLiteral("KorvalVendraTest"));
    storage.setTimeoutMs(2000);
    QObject caller;
    QStringList ran;
    QTimer::singleShot(0, &caller, [&] { ran.append(QStringLiteral("timer")); });
    // Both callbacks belong to this thread and need its event loop. A nested loop inside any of
    // the three storage calls would deliver them early and fill the list.
    QMetaObject::invokeMethod(&caller, [&] { ran.append(QStringLiteral("queued")); }, Qt::QueuedConnection);

    ASSERT_TRUE(storage.write(QStringLiteral("probe"), QStringLiteral("v")));
    EXPECT_EQ(storage.read(QStringLiteral("probe")), QStringLiteral("v"));
    EXPECT_TRUE(storage.remove(QStringLiteral("probe")));
    // Checked after write, read and remove together; on failure the message names which callbacks
    // ran.
    EXPECT_TRUE(ran.isEmpty()) << ss(ran.join(u','));

    QCoreApplication::processEvents();
    // A second pass picks up whatever the first left pending. Sorting then removes the delivery
    // order, which this test does not fix.
    QCoreApplication::processEvents();
    ran.sort();
    EXPECT_EQ(ran, (QStringList{QStringLiteral("queued"), QStringLiteral("timer")}));
}

TEST(MemorySecureStorage, CanBeMadeToRefuseWrites)
{
    MemorySecureStorage storage;
    storage.setRefuseWrites(true);
    EXPECT_FALSE(storage.write(QStringLiteral("k"), QStringLiteral("v")));
    // A refused write must leave nothing behind, not merely return false.
    EXPECT_FALSE(storage.read(QStringLiteral("k")).has_value());
}

}  // namespace
}  // namespace korval
