#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>

#include <gtest/gtest.h>

// The real binary comes up under the offscreen platform, creates its settings store
// and its database in the application-support folder and quits cleanly when asked to.
TEST(AppStartTest, StartsCreatesStoreAndExitsCleanly)
{
    QTemporaryDir home;
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    env.insert(QStringLiteral("HOME"), home.path());
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(QStringLiteral(KORVAL_APP_BINARY), {});
    ASSERT_TRUE(app.waitForStarted(10000));

    const QString store = QDir(home.path()).filePath(QStringLiteral("Korval/KorvalVendra/store.tw"));
    for (int i = 0; i < 300 && !QFile::exists(store); ++i) QThread::msleep(50);
    EXPECT_TRUE(QFile::exists(store));
    const QString database = QDir(home.path()).filePath(QStringLiteral("Korval/KorvalVendra/tolva.db"));
    for (int i = 0; i < 300 && !QFile::exists(database); ++i) QThread::msleep(50);
    EXPECT_TRUE(QFile::exists(database));

    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(15000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
}
