// The sync error log: entry layout, and the move aside of a grown file keeping three.
#include "korval_pos/services/sync/sync_log_service.h"

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace korval::test {
namespace {

QString logsDir(const ScopedAppSupportDir& dir) { return dir.supportDir() + QStringLiteral("/logs"); }

TEST(SyncLogServiceTest, EntriesHaveTheirHeadErrorStackAndSeparatorLines)
{
    // Has to exist before initialize(), which takes the log folder from it. The service is a
    // single shared instance, so each test calls initialize() again for its own folder.
    ScopedAppSupportDir dir;
    SyncLogService& log = SyncLogService::instance();
    log.initialize();
    const QString file = logsDir(dir) + QStringLiteral("/sync_errors.log");
    ASSERT_EQ(log.logFile(), file);
    EXPECT_TRUE(QFileInfo(logsDir(dir)).isDir());
    EXPECT_FALSE(QFileInfo::exists(file));  // made by the first entry

    log.logSocketConnect(QStringLiteral("Sync"));
    log.logNetworkError(QStringLiteral("serverUpdate"), QStringLiteral("HTTP 500: boom ع"),
                        QStringLiteral("table: items, id: a1"));
    log.warning(QStringLiteral("Recovery socket disconnected"));
    log.logSocketInitError(QStringLiteral("Recovery"), QStringLiteral("bad"), QStringLiteral("#0 here\n#1 there"));

    const QStringList lines = readFile(file).split(u'\n');
    // Captures the level and the text but not the timestamp, which changes with each run. The
    // level is 5 to 7 characters wide because INFO is padded to five while WARNING keeps its
    // seven.
    const QRegularExpression head(QStringLiteral(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] \[(.{5,7})\] (.*)$)"));
    // Each entry ends with "---". Only the first line of a stack trace gets the indent and label;
    // the following lines are written as they came.
    const QStringList expected = {
        QStringLiteral("[INFO ] Sync socket connected successfully"),
        QStringLiteral("---"),
        QStringLiteral("[ERROR] Network error during serverUpdate (table: items, id: a1)"),
        QStringLiteral("  Error: HTTP 500: boom ع"),
        QStringLiteral("---"),
        QStringLiteral("[WARNING] Recovery socket disconnected"),
        QStringLiteral("---"),
        QStringLiteral("[ERROR] Recovery socket initialization failed"),
        QStringLiteral("  Error: bad"),
        QStringLiteral("  StackTrace: #0 here"),
        QStringLiteral("#1 there"),
        QStringLiteral("---"),
        QString(),  // the last line feed
    };
    // Must be an ASSERT: the loop below indexes expected by the line numbers of the file.
    ASSERT_EQ(lines.size(), expected.size()) << readFile(file).toStdString();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto m = head.match(lines[i]);
        // Head lines are put together again without their timestamp; other lines are compared
        // unchanged.
        const QString shown = m.hasMatch() ? u'[' + m.captured(1) + QStringLiteral("] ") + m.captured(2) : lines[i];
        EXPECT_EQ(shown, expected[i]) << "line " << i;
    }
    EXPECT_EQ(syncLogLevelText(SyncLogLevel::warning), QStringLiteral("SyncLogLevel.warning"));
}

TEST(SyncLogServiceTest, AFileGrownPastFiveMebibytesIsMovedAsideKeepingTheNewestThree)
{
    struct Case {
        qint64 size;
        bool rotated;
    };
    // The limit itself still fits: 5242880 bytes stay in place, and one byte more is moved.
    for (const Case c : {Case{5 * 1024 * 1024, false}, Case{5 * 1024 * 1024 + 1, true}}) {
        SCOPED_TRACE(c.size);
        ScopedAppSupportDir dir;
        QDir().mkpath(logsDir(dir));
        const QString file = logsDir(dir) + QStringLiteral("/sync_errors.log");
        writeFile(file, QByteArray(c.size, 'x'));
        // The names carry date and time, so sorting by name is sorting by age.
        const QStringList older = {QStringLiteral("sync_errors_20240101_000000.log"),
                                   QStringLiteral("sync_errors_20240202_000000.log"),
                                   QStringLiteral("sync_errors_20240303_000000.log")};
        for (const QString& name : older) writeFile(logsDir(dir) + u'/' + name, "old");

        SyncLogService::instance().initialize();
        // The underscore in the pattern leaves out the current sync_errors.log. Reversed name
        // order puts the newest file first.
        QStringList rotatedNow = QDir(logsDir(dir)).entryList({QStringLiteral("sync_errors_*.log")}, QDir::Files,
                                                              QDir::Name | QDir::Reversed);
        if (!c.rotated) {
            EXPECT_EQ(QFileInfo(file).size(), c.size);
            EXPECT_EQ(rotatedNow.size(), 3);
            continue;
        }
        // initialize() only moves the grown file; a new one appears with the next entry.
        EXPECT_FALSE(QFileInfo::exists(file));
        ASSERT_EQ(rotatedNow.size(), 3) << rotatedNow.join(u' ').toStdString();
        // The moved file is the newest; the oldest of the four is gone.
        EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^sync_errors_\d{8}_\d{6}\.log$)")).match(rotatedNow[0]).hasMatch());
        // The size shows that the first file is the grown log itself, since the older ones hold
        // just three bytes.
        EXPECT_EQ(QFileInfo(logsDir(dir) + u'/' + rotatedNow[0]).size(), c.size);
        // Three of the four files remain: the moved one, March and February. January, older[0], is
        // removed.
        EXPECT_EQ(rotatedNow.mid(1), (QStringList{older[2], older[1]}));

        SyncLogService::instance().info(QStringLiteral("after"));
        EXPECT_TRUE(readFile(file).contains(QStringLiteral("] after\n---\n")));
    }
}

TEST(SyncLogServiceTest, AnUnwritableFolderLosesTheEntrySilently)
{
    ScopedAppSupportDir dir;
    // A file where the folder should be: it cannot be created.
    writeFile(logsDir(dir), "not a folder");
    SyncLogService::instance().initialize();
    // The call has to return normally even though there is nowhere to write.
    SyncLogService::instance().error(QStringLiteral("lost"), QStringLiteral("e"));
    EXPECT_FALSE(QFileInfo::exists(logsDir(dir) + QStringLiteral("/sync_errors.log")));
}

}  // namespace
}  // namespace korval::test
