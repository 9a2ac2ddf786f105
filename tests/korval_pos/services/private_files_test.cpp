// The application's files hold the shop's data, settings and logs: owner-only, in an
// owner-only folder, also when an earlier run left them open to others.
#include "korval_pos/providers/app_startup.h"
#include "korval_pos/services/database_service.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_pos/services/sync/sync_log_service.h"
#include "korval_shared/utils/app_paths.h"
#include "korval_shared/utils/local_shared.h"

#include "test_support.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace korval {
namespace {

using test::fileMode;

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

    ASSERT_EQ(appSupportDir(), folder);
    EXPECT_EQ(fileMode(folder), 0700);
    EXPECT_EQ(fileMode(dir.filePath(QStringLiteral("logs"))), 0700);
    for (const QString& name : earlier) EXPECT_EQ(fileMode(dir.filePath(name)), 0600) << name.toStdString();

    // Files made now are owner-only from the start.
    for (const QString& name : earlier) QFile::remove(dir.filePath(name));
    LocalShared store(appSupportPath(QStringLiteral("store.tw")));
    store.load();
    store.setString(QStringLiteral("locale"), QStringLiteral("ar"));
    installErrorLog(appSupportPath(QStringLiteral("app_log.txt")));
    qCritical("a reported error");
    SyncLogService::instance().log(SyncLogLevel::error, QStringLiteral("a sync failure"));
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

}  // namespace
}  // namespace korval
