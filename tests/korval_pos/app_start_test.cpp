#include "korval_shared/utils/local_shared.h"

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>

#include <gtest/gtest.h>

// The real binary comes up under the offscreen platform, creates its settings store
// and its database in the application-support folder and quits cleanly when asked to,
// also over a settings file nested far too deep to read.
TEST(AppStartTest, StartsCreatesStoreAndExitsCleanly)
{
    struct Case {
        const char* name;
        QByteArray store;  // "store.tw" before the start; empty: none
    };
    const Case cases[] = {
        {"fresh installation", {}},
        {"settings nested 200,000 deep",
         korval::StoreCodec::encode(QString(200000, u'[') + QString(200000, u']')).toLatin1()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        const QString folder = QDir(home.path()).filePath(QStringLiteral("Korval/KorvalVendra"));
        const QString store = QDir(folder).filePath(QStringLiteral("store.tw"));
        if (!c.store.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(folder));
            korval::test::writeFile(store, c.store);
        }
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
        env.insert(QStringLiteral("HOME"), home.path());
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(QStringLiteral(KORVAL_APP_BINARY), {});
        ASSERT_TRUE(app.waitForStarted(10000));

        const QString database = QDir(folder).filePath(QStringLiteral("tolva.db"));
        for (int i = 0; i < 300 && !QFile::exists(database); ++i) QThread::msleep(50);
        EXPECT_TRUE(QFile::exists(database));
        EXPECT_TRUE(QFile::exists(store));
        EXPECT_EQ(app.state(), QProcess::Running);

        ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
        ASSERT_TRUE(app.waitForFinished(15000));
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.exitCode(), 0);
        if (!c.store.isEmpty()) {
            // Kept aside for inspection; the application went on with empty settings.
            EXPECT_EQ(korval::test::readFile(store + QStringLiteral(".bak")).toLatin1(), c.store);
            EXPECT_EQ(korval::test::readFile(store), QStringLiteral("e30="));
        }
    }
}
