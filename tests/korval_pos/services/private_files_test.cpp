// The application's files hold the shop's data, settings and logs: owner-only, in an
// owner-only folder, also when an earlier run left them open to others.
#include "korval_pos/providers/app_startup.h"
#include "korval_pos/services/database_service.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_pos/services/sync/sync_log_service.h"
#include "korval_shared/utils/app_paths.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"
#include "korval_shared/utils/local_shared.h"
#include "korval_shared/utils/owner_only_save_file.h"

#include "test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace korval {
namespace {

using test::fileMode;

// Umask 000 while it lives: what is made then gets exactly the rights it was made with.
class OpenUmask {
public:
    OpenUmask() : m_previous(::umask(0)) {}
    ~OpenUmask() { ::umask(m_previous); }
    OpenUmask(const OpenUmask&) = delete;
    OpenUmask& operator=(const OpenUmask&) = delete;

private:
    mode_t m_previous;
};

// The settings store, the error log and the sync log, each written once. The sync log
// is one for the whole program and keeps the folder it was pointed at (an earlier test's
// database service points it at that test's folder): it is pointed at this one first,
// as a start does.
void writeSettingsAndLogs()
{
    LocalShared store(appSupportPath(QStringLiteral("store.tw")));
    store.load();
    store.setString(QStringLiteral("locale"), QStringLiteral("ar"));
    installErrorLog(appSupportPath(QStringLiteral("app_log.txt")));
    qCritical("a reported error");
    SyncLogService::instance().initialize();
    SyncLogService::instance().log(SyncLogLevel::error, QStringLiteral("a sync failure"));
}

// Every file and folder under `folder` with its rights, "logs/" for a folder.
QMap<QString, int> modesUnder(const QString& folder)
{
    QMap<QString, int> out;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out.insert(QDir(folder).relativeFilePath(path) + (it.fileInfo().isDir() ? QStringLiteral("/") : QString()),
                   fileMode(path));
    }
    return out;
}

TEST(PrivateFilesTest, TheApplicationsFilesAreOwnerOnlyAndEarlierOnesAreTightenedAtStart)
{
    test::ScopedAppSupportDir home;
    // Where the folder will be, found without resolving it: the first resolution in a
    // process is the start that tightens what is there.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    const QDir dir(folder);
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("logs"))));
    const QStringList earlier = {QStringLiteral("store.tw"), QStringLiteral("app_log.txt"),
                                 QStringLiteral("logs/sync_errors.log"), QStringLiteral("receipt-000000001.pdf")};
    for (const QString& name : earlier) {
        test::writeFile(dir.filePath(name), "x");
        QFile::setPermissions(dir.filePath(name), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }
    for (const QString& sub : {folder, dir.filePath(QStringLiteral("logs"))})
        QFile::setPermissions(sub, kOwnerOnlyFolder | QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                       QFileDevice::ReadOther | QFileDevice::ExeOther);
    ASSERT_EQ(fileMode(dir.filePath(QStringLiteral("store.tw"))), 0644);
    // Made read-only by its owner: group and others lose their rights, the owner keeps
    // only the ones it kept for itself.
    const QString readOnly = dir.filePath(QStringLiteral("kept-read-only.txt"));
    test::writeFile(readOnly, "x");
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);

    ASSERT_EQ(appSupportDir(), folder);
    EXPECT_EQ(fileMode(folder), 0700);
    EXPECT_EQ(fileMode(dir.filePath(QStringLiteral("logs"))), 0700);
    for (const QString& name : earlier) EXPECT_EQ(fileMode(dir.filePath(name)), 0600) << name.toStdString();
    EXPECT_EQ(fileMode(readOnly), 0400);

    // Files made now are owner-only from the start.
    for (const QString& name : earlier) QFile::remove(dir.filePath(name));
    writeSettingsAndLogs();
    {
        auto service = DatabaseService::openAt(appSupportPath(QStringLiteral("tolva.db")));
        service->database().execute(QStringLiteral("INSERT INTO units (id, name) VALUES ('u1', 'kg')"));
        const QString backup = service->partialReset();
        for (const QString& path : {appSupportPath(QStringLiteral("tolva.db")), appSupportPath(QStringLiteral("tolva.db-wal")),
                                    appSupportPath(QStringLiteral("tolva.db-shm")), backup})
            EXPECT_EQ(fileMode(path), 0600) << path.toStdString();
    }
    for (const QString& name : {QStringLiteral("store.tw"), QStringLiteral("app_log.txt"),
                                QStringLiteral("logs/sync_errors.log")})
        EXPECT_EQ(fileMode(dir.filePath(name)), 0600) << name.toStdString();
}

TEST(PrivateFilesTest, UnderAnOpenUmaskEverythingWrittenIsOwnerOnlyFromItsCreation)
{
    OpenUmask open;
    test::ScopedAppSupportDir home;
    const QString folder = appSupportDir();  // made now
    {
        auto service = DatabaseService::openAt(appSupportPath(QStringLiteral("tolva.db")));
        service->database().execute(QStringLiteral("INSERT INTO units (id, name) VALUES ('u1', 'kg')"));
        writeSettingsAndLogs();
        pdf::Document invoice(pdf::bundledFont(pdf::BundledFont::Regular));
        invoice.addPage(pdf::Page::fixedPage(QSizeF(200, 200), pdf::Insets::all(10), pdf::text(QStringLiteral("فاتورة"))));
        invoice.save(appSupportPath(QStringLiteral("invoice.pdf")));
        ASSERT_TRUE(makeOwnerOnlyFolder(appSupportPath(QStringLiteral("images/items"))));

        // While a copy is being written, nothing in its folder is open to others.
        OwnerOnlySaveFile copy(appSupportPath(QStringLiteral("images/items/logo.png")));
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write("picture");
        for (const auto& [name, mode] : modesUnder(appSupportPath(QStringLiteral("images/items"))).asKeyValueRange())
            EXPECT_EQ(mode, 0600) << "while writing: " << name.toStdString();
        ASSERT_TRUE(copy.commit());

        const QMap<QString, int> made = modesUnder(folder);
        for (const char* name : {"tolva.db", "tolva.db-wal", "tolva.db-shm", "store.tw", "app_log.txt",
                                 "logs/sync_errors.log", "invoice.pdf", "images/items/logo.png"})
            EXPECT_TRUE(made.contains(QString::fromLatin1(name))) << name;
        for (const auto& [name, mode] : made.asKeyValueRange())
            EXPECT_EQ(mode, name.endsWith(u'/') ? 0700 : 0600) << name.toStdString();
    }
    EXPECT_EQ(fileMode(folder), 0700);
    // Every level made above it too.
    EXPECT_EQ(fileMode(QFileInfo(folder).path()), 0700);
}

TEST(PrivateFilesTest, RewritingAFileKeepsItsOwnersRightsAndAFailedFirstWriteLeavesNothing)
{
    OpenUmask open;
    test::ScopedAppSupportDir home;
    const QString path = appSupportPath(QStringLiteral("export.json"));
    const auto rewrite = [&](const QByteArray& bytes) {
        OwnerOnlySaveFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    };
    struct Case {
        const char* name;
        int before;
        int after;
    };
    const Case cases[] = {
        {"open to all", 0666, 0600},
        {"readable by the group", 0640, 0600},
        {"made read-only by its owner", 0444, 0400},  // written only where rights allow (root)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeFile(path, "old");
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(c.before)), 0);
        const bool written = rewrite("new");
        EXPECT_EQ(fileMode(path), written ? c.after : c.before);
        EXPECT_EQ(test::readFile(path), written ? QStringLiteral("new") : QStringLiteral("old"));
        ::chmod(QFile::encodeName(path).constData(), 0600);
        QFile::remove(path);
    }

    // A first write that is given up leaves no empty file behind.
    {
        OwnerOnlySaveFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(fileMode(path), 0600);
        file.cancelWriting();
        EXPECT_FALSE(file.commit());
    }
    EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
}  // namespace korval
