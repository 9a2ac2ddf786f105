#include "korval_shared/utils/local_shared.h"

#include "test_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace korval;
using korval::test::readFile;
using korval::test::writeFile;

namespace {
Json decodeFile(const QString& path)
{
    const auto text = StoreCodec::decode(readFile(path));
    EXPECT_TRUE(text);
    return Json::parse(ss(text.value_or(QStringLiteral("null"))));
}
}  // namespace

class LocalSharedTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("store.tw")); }
};

TEST_F(LocalSharedTest, NoFileCreatesEmptyStore)
{
    LocalShared store(path());
    store.load();
    EXPECT_TRUE(QFile::exists(path()));
    EXPECT_EQ(readFile(path()), QStringLiteral("e30="));  // base64url of "{}"
    EXPECT_EQ(store.getString(QStringLiteral("locale")), std::nullopt);
    EXPECT_EQ(store.getBool(QStringLiteral("posServerEnabled")), std::nullopt);
}

TEST_F(LocalSharedTest, TypedGettersNeverConvertAndValuesSurviveRestart)
{
    {
        LocalShared store(path());
        store.load();
        store.setDouble(QStringLiteral("barcodeWidth"), 60);
        store.setString(QStringLiteral("locale"), QStringLiteral("ar"));
        store.setBool(QStringLiteral("posServerEnabled"), true);
        store.setString(QStringLiteral("shopNote"), QString::fromUtf8("متجر"));
    }
    LocalShared store(path());
    store.load();
    EXPECT_EQ(store.getDouble(QStringLiteral("barcodeWidth")), 60.0);
    EXPECT_EQ(store.getString(QStringLiteral("locale")), QStringLiteral("ar"));
    EXPECT_EQ(store.getBool(QStringLiteral("posServerEnabled")), true);
    EXPECT_EQ(store.getString(QStringLiteral("shopNote")), QString::fromUtf8("متجر"));

    EXPECT_EQ(store.getBool(QStringLiteral("locale")), std::nullopt);
    EXPECT_EQ(store.getString(QStringLiteral("barcodeWidth")), std::nullopt);
    EXPECT_EQ(store.getDouble(QStringLiteral("posServerEnabled")), std::nullopt);
    EXPECT_EQ(decodeFile(path()).dump(), R"({"barcodeWidth":60.0,"locale":"ar","posServerEnabled":true,"shopNote":"متجر"})");
}

TEST_F(LocalSharedTest, WholeNumberIsNotAReal)
{
    writeFile(path(), StoreCodec::encode(QStringLiteral(R"({"barcodeWidth":50,"barcodeHeight":25.0})")).toLatin1());
    LocalShared store(path());
    store.load();
    EXPECT_EQ(store.getDouble(QStringLiteral("barcodeWidth")), std::nullopt);
    EXPECT_EQ(store.getDouble(QStringLiteral("barcodeHeight")), 25.0);
}

TEST_F(LocalSharedTest, DottedKeysFoldToLastSegment)
{
    writeFile(path(), StoreCodec::encode(QStringLiteral(R"({"flutter.locale":"ar","isCategorized":true,"app.flutter.locale":"en"})")).toLatin1());
    LocalShared store(path());
    store.load();
    EXPECT_EQ(store.getString(QStringLiteral("locale")), QStringLiteral("en"));  // the later entry wins
    EXPECT_EQ(store.getBool(QStringLiteral("isCategorized")), true);
    EXPECT_EQ(decodeFile(path()).dump(), R"({"locale":"en","isCategorized":true})");
}

TEST_F(LocalSharedTest, UnreadableFileGivesEmptyStoreAndKeepsBackup)
{
    const struct { const char* name; QByteArray content; } cases[] = {
        {"not base64url", QByteArrayLiteral("@@not base64@@")},
        {"not json", StoreCodec::encode(QStringLiteral("{oops")).toLatin1()},
        {"not an object", StoreCodec::encode(QStringLiteral("[1,2]")).toLatin1()},
        {"nested 200,000 deep", StoreCodec::encode(QString(200000, u'[') + QString(200000, u']')).toLatin1()},
        {"larger than 1 MiB",
         StoreCodec::encode(QStringLiteral("{\"note\":\"") + QString(800 * 1024, u'x') + QStringLiteral("\"}")).toLatin1()},
    };
    for (const auto& c : cases) {
        writeFile(path(), c.content);
        LocalShared store(path());
        store.load();
        EXPECT_EQ(store.all(), Json::object()) << c.name;
        EXPECT_EQ(readFile(path()), QStringLiteral("e30=")) << c.name;
        EXPECT_EQ(readFile(path() + QStringLiteral(".bak")).toLatin1(), c.content) << c.name;
    }
}

TEST_F(LocalSharedTest, AReadableBackupIsNeverReplacedAndStandsInForAnUnreadableFile)
{
    const QByteArray good = StoreCodec::encode(QStringLiteral(R"({"locale":"ar"})")).toLatin1();
    const struct { const char* name; QByteArray content; } cases[] = {
        {"empty file", QByteArray()},
        {"not base64url", QByteArrayLiteral("@@not base64@@")},
    };
    for (const auto& c : cases) {
        writeFile(path(), c.content);
        writeFile(path() + QStringLiteral(".bak"), good);
        LocalShared store(path());
        store.load();
        EXPECT_EQ(store.getString(QStringLiteral("locale")), QStringLiteral("ar")) << c.name;
        EXPECT_EQ(decodeFile(path()), Json({{"locale", "ar"}})) << c.name;
        EXPECT_EQ(readFile(path() + QStringLiteral(".bak")).toLatin1(), good) << c.name;
    }

    // An empty file has nothing worth keeping: no backup is made of it.
    QFile::remove(path() + QStringLiteral(".bak"));
    writeFile(path(), QByteArray());
    LocalShared store(path());
    store.load();
    EXPECT_EQ(store.all(), Json::object());
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral(".bak")));
}

// A full disk during a write: the file keeps its old bytes, nothing else is left behind,
// and the setter says so.
TEST_F(LocalSharedTest, AWriteThatComesUpShortLeavesTheFileAsItWas)
{
    const auto bytes = [this] {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    LocalShared store(path());
    store.load();
    store.setString(QStringLiteral("locale"), QStringLiteral("ar"));
    const QByteArray before = bytes();
    {
        test::FileSizeLimit full(64);
        EXPECT_THROW(store.setString(QStringLiteral("note"), QString(1000, u'x')), SettingsWriteError);
        EXPECT_THROW(store.setBool(QStringLiteral("isCategorized"), true), SettingsWriteError);
    }
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("store.tw")});

    // With room again, the next write stores what memory holds.
    store.setString(QStringLiteral("shopNote"), QStringLiteral("ok"));
    LocalShared reread(path());
    reread.load();
    EXPECT_EQ(reread.getString(QStringLiteral("note")), QString(1000, u'x'));
    EXPECT_EQ(reread.getBool(QStringLiteral("isCategorized")), true);
}

TEST(StoreCodecTest, IsBase64UrlOfUtf8)
{
    const QString text = QString::fromUtf8(R"({"k":"??>>ع"})");
    const QString encoded = StoreCodec::encode(text);
    EXPECT_FALSE(encoded.contains(QLatin1Char('+')) || encoded.contains(QLatin1Char('/')));
    EXPECT_EQ(StoreCodec::decode(encoded), text);
}
