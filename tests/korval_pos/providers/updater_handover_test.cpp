// The banner's hand-over to the real korval-updater (built beside the application),
// copied with a stand-in korval_vendra into a folder whose path a shell would misread.
#include "korval_pos/widgets/shell/update_banner.h"

#include "../services/sync/cloud_stand_in.h"
#include "korval_test_paths.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace korval::test {
namespace {

// Runs the real updater as a separate process and judges it by what it leaves behind: lines in
// started.txt, an exit code and a log. SetUp puts the updater and a small script in the
// application's place into one folder; the script notes each run beside itself. The tests then
// pass the updater the pid of a sleeping process, which plays the application that is about to
// end. The fixture's data folder has to exist before the updater starts, since the log goes there.
class UpdaterHandover : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        // Quotes, '&', a variable and a command substitution all stand in the path. Were it ever
        // handed to a shell, "touch x" could leave a file named x, which a test below looks for.
        m_folder = m_root.filePath(QStringLiteral("shop pc 'a\" & %PATH% $(touch x) ;x"));
        ASSERT_TRUE(QDir().mkpath(m_folder));
        const QString built = QFileInfo(QStringLiteral(KORVAL_APP_BINARY)).dir().filePath(QStringLiteral("korval-updater"));
        ASSERT_TRUE(QFile::copy(built, updater())) << built.toStdString();
        QFile(updater()).setPermissions(QFile::permissions(built));
        // Counts its starts, so that a second start shows.
        writeFile(app(), QByteArray("#!/bin/sh\necho started >> \"$(dirname \"$0\")/started.txt\"\n"));
        // A newly written file is not executable, and without this bit the script could not be
        // started.
        QFile(app()).setPermissions(QFile::permissions(app()) | QFile::ExeOwner);
    }

    QString updater() const { return m_folder + QStringLiteral("/korval-updater"); }
    QString app() const { return m_folder + QStringLiteral("/korval_vendra"); }
    // The script appends one line per run, so the number of matches is the number of starts.
    int starts() const { return readFile(m_folder + QStringLiteral("/started.txt")).count(QStringLiteral("started")); }
    // Among the application's logs in the user's data folder, never beside the updater.
    QString log() const
    {
        // Every reading of the log also checks its place and that only the owner can read the file
        // and its folder.
        EXPECT_FALSE(QFileInfo::exists(m_folder + QStringLiteral("/logs")));
        const QString file = m_data.filePath(QStringLiteral("logs/updater.log"));
        EXPECT_EQ(fileMode(file), 0600);
        EXPECT_EQ(fileMode(m_data.filePath(QStringLiteral("logs"))), 0700);
        return readFile(file);
    }

    // A process that ends after `seconds`.
    std::unique_ptr<QProcess> sleeper(const QString& seconds)
    {
        auto process = std::make_unique<QProcess>();
        process->start(QStringLiteral("sleep"), {seconds});
        // processId() is valid only once the process has started. The returned pointer owns the
        // process, and destroying it kills one that still runs.
        EXPECT_TRUE(process->waitForStarted(5000));
        return process;
    }

    ScopedAppSupportDir m_data;  // the updater inherits it
    QTemporaryDir m_root;
    QString m_folder;
};

TEST_F(UpdaterHandover, StartsTheApplicationOnceAfterThePidEnds)
{
    const auto running = sleeper(QStringLiteral("1"));
    ASSERT_TRUE(UpdateBanner::startUpdater(m_folder, app(), running->processId()));
    // The sleeper lives for a second, so at this moment the updater must still be waiting.
    QThread::msleep(300);
    EXPECT_EQ(starts(), 0) << "started before the application ended";
    // Waiting also lets Qt collect the ended child; until that happens its pid can still look
    // alive to the updater.
    EXPECT_TRUE(running->waitForFinished(5000));
    ASSERT_TRUE(waitUntil([&] { return starts() > 0; }, 10000)) << log().toStdString();
    // Leaves time for a mistaken second start to show in the count.
    QThread::msleep(500);
    EXPECT_EQ(starts(), 1);
    EXPECT_FALSE(QFileInfo::exists(m_folder + QStringLiteral("/x"))) << "a shell ran the path";
    EXPECT_EQ(log().count(u'\n'), 1);
    EXPECT_TRUE(log().contains(QStringLiteral("started"))) << log().toStdString();
}

TEST_F(UpdaterHandover, StartsNothingWhenRefused)
{
    // Another program of the same name elsewhere is not the application beside it.
    QTemporaryDir other;
    const QString elsewhere = other.filePath(QStringLiteral("korval_vendra"));
    // The copy writes its started.txt into its own folder, so a start of this one would show there
    // and not in starts().
    ASSERT_TRUE(QFile::copy(app(), elsewhere));
    struct Case {
        const char* what;
        QString app;
        QString seconds;  // how long the pid lives
        int exitCode;
    };
    // The 30 second sleeper outlasts the 400 ms wait, which gives exit code 1. The other two
    // sleepers end at once, so code 2 comes from the program and not from the wait.
    const Case cases[] = {
        {"a pid that lives on", app(), QStringLiteral("30"), 1},
        {"another program", elsewhere, QStringLiteral("0"), 2},
        {"a missing program", m_folder + QStringLiteral("/nothing"), QStringLiteral("0"), 2},
    };
    for (const Case& c : cases) {
        const auto pid = sleeper(c.seconds);
        QProcess run;
        run.start(updater(), {QStringLiteral("--app"), c.app, QStringLiteral("--pid"),
                              QString::number(pid->processId()), QStringLiteral("--wait-ms"), QStringLiteral("400")});
        ASSERT_TRUE(run.waitForFinished(10000)) << c.what;
        EXPECT_EQ(run.exitCode(), c.exitCode) << c.what;
        // Ends the long sleeper now instead of waiting out its 30 seconds; for one that has
        // already ended it does nothing.
        pid->kill();
        pid->waitForFinished(5000);
    }
    QThread::msleep(300);
    EXPECT_EQ(starts(), 0);
    EXPECT_FALSE(QFileInfo::exists(other.filePath(QStringLiteral("started.txt"))));
    // Three refused runs leave three lines, so a refusal is logged just as a start is.
    EXPECT_EQ(log().count(u'\n'), 3) << log().toStdString();
}

TEST_F(UpdaterHandover, MissingUpdaterIsReported)
{
    // With the file gone there is nothing to launch, and startUpdater() must return false, the
    // result on which the banner shows its failure text.
    QFile::remove(updater());
    EXPECT_FALSE(UpdateBanner::startUpdater(m_folder, app(), QCoreApplication::applicationPid()));
}

}  // namespace
}  // namespace korval::test
