#include "korval_test_paths.h"
#include "korval_pos/services/database_service.h"
#include "korval_pos/widgets/shell/shell_notices.h"
#include "korval_pos/services/models/schema_migrator.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_shared/utils/local_shared.h"
#include "services/service_fixture.h"
#include "services/sync/cloud_stand_in.h"

#include "test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <functional>

#include <gtest/gtest.h>

namespace {

// Sends SIGTERM and waits up to 2 s for the end; a binary still running then is killed.
bool endsWithinTwoSecondsOfSigterm(QProcess& app, qint64* waited)
{
    QElapsedTimer clock;
    clock.start();
    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    const bool ended = korval::test::waitUntil([&] { return app.state() == QProcess::NotRunning; }, 2000);
    *waited = clock.elapsed();
    if (!ended) {
        app.kill();
        app.waitForFinished(5000);
    }
    return ended;
}

}  // namespace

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

// SIGTERM ends the real binary within 2 s whatever the cloud does: one that takes the
// connection and never answers, or one that keeps refusing a pull it asked for.
TEST(AppStartTest, EndsWithinTwoSecondsOfSigtermWhateverTheCloudDoes)
{
    KORVAL_REQUIRE_CLOUD_STAND_IN();
    korval::test::CloudStandIn cloud;
    ASSERT_TRUE(cloud.start()) << cloud.error().toStdString();
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));

    struct Case {
        const char* name;
        QString url;
        bool refusedPull;
    };
    const Case cases[] = {
        {"a cloud that never answers", QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()), false},
        {"a pull the cloud keeps refusing", cloud.baseUrl().toString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A paired installation: it opens the device socket at once.
        QTemporaryDir home;
        const QString support = QDir(home.path()).filePath(QStringLiteral("Korval/KorvalVendra"));
        {
            const QByteArray previous = qgetenv("KORVAL_CLOUD_URL");
            qputenv("KORVAL_CLOUD_URL", "off");
            auto service = korval::DatabaseService::openAt(QDir(support).filePath(QStringLiteral("tolva.db")));
            korval::Json device = korval::test::sampleDevice().toMap();
            device["uuid"] = korval::ss(cloud.firstDeviceUuid());
            service->database().insert(QStringLiteral("device"), device);
            service.reset();
            qputenv("KORVAL_CLOUD_URL", previous);
        }

        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("KORVAL_CLOUD_URL"), c.url);
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::MergedChannels);
        QByteArray output;
        QObject::connect(&app, &QProcess::readyRead, [&] { output += app.readAll(); });
        const std::size_t linesBefore = cloud.lines().size();
        app.start(QStringLiteral(KORVAL_APP_BINARY), {});
        ASSERT_TRUE(app.waitForStarted(10000));

        if (c.refusedPull) {
            ASSERT_TRUE(cloud.waitForLine([](const korval::Json& l) { return l.value("event", "") == "register"; },
                                          20000, linesBefore));
            cloud.command(QStringLiteral("push sync-request {\"table\":\"no_such_table\"}"));
            ASSERT_TRUE(korval::test::waitUntil([&] { return output.contains("Received sync-request"); }, 10000))
                << output.toStdString();
        } else {
            ASSERT_TRUE(korval::test::waitUntil([&] { return silent.hasPendingConnections(); }, 20000));
        }
        korval::test::waitUntil([] { return false; }, 1500);  // well into the waiting

        qint64 waited = 0;
        const bool ended = endsWithinTwoSecondsOfSigterm(app, &waited);
        EXPECT_TRUE(ended) << "still running " << waited << " ms after SIGTERM";
        if (ended) {
            EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(app.exitCode(), 0);
        }
        while (QTcpSocket* socket = silent.nextPendingConnection()) delete socket;
    }
}

// A database written by a newer version stops the start with a box saying so; SIGTERM
// still ends the binary within 2 s while the box is shown, with the failure's status.
TEST(AppStartTest, EndsWithinTwoSecondsOfSigtermWhileTheStartUpErrorBoxShows)
{
    QTemporaryDir home;
    const QString support = QDir(home.path()).filePath(QStringLiteral("Korval/KorvalVendra"));
    ASSERT_TRUE(QDir().mkpath(support));
    const QString database = QDir(support).filePath(QStringLiteral("tolva.db"));
    korval::SqliteDatabase::open(database)->setUserVersion(korval::SchemaMigrator::kSchemaVersion + 1);

    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("KORVAL_CLOUD_URL"), QStringLiteral("off"));
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(QStringLiteral(KORVAL_APP_BINARY), {});
    ASSERT_TRUE(app.waitForStarted(10000));
    // Well past the failed open: the box is up and waits for the shopkeeper.
    korval::test::waitUntil([] { return false; }, 3000);
    ASSERT_EQ(app.state(), QProcess::Running) << "the start-up failure shows no box";

    qint64 waited = 0;
    ASSERT_TRUE(endsWithinTwoSecondsOfSigterm(app, &waited)) << "still running " << waited << " ms after SIGTERM";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 1);
    // The newer file is left as it was.
    EXPECT_EQ(korval::SqliteDatabase::open(database)->userVersion(), korval::SchemaMigrator::kSchemaVersion + 1);
}

// A folder that cannot be made, or settings that cannot be written in it: the start-up box
// says so with the reason and the folder, in both languages, instead of an abort; the
// binary waits for the shopkeeper and ends with the failure's status.
TEST(AppStartTest, AFolderThatCannotBeWrittenShowsTheStartUpBoxWithTheReasonAndTheFolder)
{
    struct Case {
        const char* name;
        std::function<QString(const QString& home)> spoil;  // the folder the box names
        const char* reason;
    };
    const Case cases[] = {
        {"the data folder is a file",
         [](const QString& home) {
             korval::test::writeFile(QDir(home).filePath(QStringLiteral("data")), QByteArray("not a folder"));
             return QDir(home).filePath(QStringLiteral("data/Korval/KorvalVendra"));
         },
         "cannot create the application-support folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        const QString folder = c.spoil(home.path());
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), QDir(home.path()).filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("KORVAL_CLOUD_URL"), QStringLiteral("off"));
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::MergedChannels);
        QByteArray output;
        QObject::connect(&app, &QProcess::readyRead, [&] { output += app.readAll(); });
        app.start(QStringLiteral(KORVAL_APP_BINARY), {});
        ASSERT_TRUE(app.waitForStarted(10000));
        ASSERT_TRUE(korval::test::waitUntil([&] { return output.contains("Folder: "); }, 10000)) << output.toStdString();
        const QString said = QString::fromUtf8(output);
        EXPECT_TRUE(said.contains(QStringLiteral("The application could not start.\nتعذّر تشغيل البرنامج.")))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QLatin1String(c.reason))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("Folder: ") + folder)) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("المجلد: "))) << said.toStdString();
        EXPECT_EQ(app.state(), QProcess::Running) << "no box waits";

        qint64 waited = 0;
        ASSERT_TRUE(endsWithinTwoSecondsOfSigterm(app, &waited));
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << said.toStdString();
        EXPECT_EQ(app.exitCode(), 1);
    }
    // Settings that cannot be written in a folder that exists say so in both languages.
    EXPECT_EQ(korval::startupFailureMessage(korval::SettingsWriteError("cannot write /s/store.tw: Permission denied"),
                                            QStringLiteral("/s")),
              QStringLiteral("The application could not start.\nتعذّر تشغيل البرنامج.\n\n"
                             "The settings cannot be saved: cannot write /s/store.tw: Permission denied\n"
                             "تعذّر حفظ الإعدادات: \u2068cannot write /s/store.tw: Permission denied\u2069\n\n"
                             "Folder: /s\nالمجلد: \u2068/s\u2069"));
}

// The shop file deleted after a close with data: the binary asks before it makes any file,
// and the record stays as it was.
TEST(AppStartTest, ADeletedShopFileIsAskedAboutBeforeAnyFileIsMade)
{
    QTemporaryDir home;
    const QString support = QDir(home.path()).filePath(QStringLiteral("Korval/KorvalVendra"));
    const QString database = QDir(support).filePath(QStringLiteral("tolva.db"));
    {
        const QByteArray previous = qgetenv("KORVAL_CLOUD_URL");
        qputenv("KORVAL_CLOUD_URL", "off");
        auto service = korval::DatabaseService::openAt(database);
        service->database().insert(QStringLiteral("device"), korval::test::sampleDevice().toMap());
        service.reset();
        qputenv("KORVAL_CLOUD_URL", previous);
    }
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) QFile::remove(database + suffix);
    const QByteArray record = korval::test::readFile(database + QStringLiteral("-health")).toUtf8();
    ASSERT_FALSE(record.isEmpty());

    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("KORVAL_CLOUD_URL"), QStringLiteral("off"));
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray output;
    QObject::connect(&app, &QProcess::readyRead, [&] { output += app.readAll(); });
    app.start(QStringLiteral(KORVAL_APP_BINARY), {});
    ASSERT_TRUE(app.waitForStarted(10000));
    ASSERT_TRUE(korval::test::waitUntil([&] { return output.contains("is not the file last closed"); }, 10000))
        << output.toStdString();
    korval::test::waitUntil([] { return false; }, 1000);
    EXPECT_EQ(app.state(), QProcess::Running) << "the question is not waiting";
    EXPECT_FALSE(QFile::exists(database));
    EXPECT_EQ(korval::test::readFile(database + QStringLiteral("-health")).toUtf8(), record);

    qint64 waited = 0;
    ASSERT_TRUE(endsWithinTwoSecondsOfSigterm(app, &waited));
    EXPECT_FALSE(QFile::exists(database));
}
