#include "korval_test_paths.h"
#include "korval_pos/services/database_service.h"
#include "korval_pos/widgets/shell/shell_notices.h"
#include "korval_pos/services/models/schema_migrator.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_shared/utils/app_paths.h"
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
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>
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

// How the real binary is started: its home and data folder, the cloud it is told of, the
// display it shows itself on and what it runs under.
struct Launch {
    QString home;
    QString dataHome;  // XDG_DATA_HOME; the home when empty
    QString cloud;  // KORVAL_CLOUD_URL; the test's own when empty
    QString display;  // an X server's, on the xcb platform; offscreen when empty
    QString runtime;  // XDG_RUNTIME_DIR; the test's own when empty
    QStringList under;  // a command the binary runs under, as "setpriv …"; none when empty
};

// Starts the real binary; what it says (output and errors together) gathers in `said`,
// or with none its errors go to the test's own.
bool startApp(QProcess& app, const Launch& how, QByteArray* said = nullptr)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), how.display.isEmpty() ? QStringLiteral("offscreen") : QStringLiteral("xcb"));
    if (!how.display.isEmpty()) env.insert(QStringLiteral("DISPLAY"), how.display);
    env.insert(QStringLiteral("XDG_DATA_HOME"), how.dataHome.isEmpty() ? how.home : how.dataHome);
    env.insert(QStringLiteral("HOME"), how.home);
    if (!how.cloud.isEmpty()) env.insert(QStringLiteral("KORVAL_CLOUD_URL"), how.cloud);
    if (!how.runtime.isEmpty()) env.insert(QStringLiteral("XDG_RUNTIME_DIR"), how.runtime);
    app.setProcessEnvironment(env);
    if (said) {
        app.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&app, &QProcess::readyRead, [&app, said] { *said += app.readAll(); });
    } else {
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    if (how.under.isEmpty()) app.start(QStringLiteral(KORVAL_APP_BINARY), {});
    else app.start(how.under.front(), how.under.mid(1) + QStringList{QStringLiteral(KORVAL_APP_BINARY)});
    return app.waitForStarted(10000);
}

// An X server of the test's own (Xvfb, 1366 × 768), as the binary meets a real display;
// display() is empty when none started. It stops with the test.
class OwnXServer {
public:
    OwnXServer()
    {
        m_server.setStandardErrorFile(QProcess::nullDevice());
        // "-displayfd 1": the number it picked comes on its output.
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                                QStringLiteral("0"), QStringLiteral("1366x768x24"), QStringLiteral("-nolisten"),
                                                QStringLiteral("tcp"), QStringLiteral("-noreset")});
        if (!m_server.waitForStarted(10000)) return;
        while (!m_server.canReadLine() && m_server.waitForReadyRead(30000)) {}
        const QByteArray number = m_server.readLine().trimmed();
        if (!number.isEmpty()) m_display = QStringLiteral(":") + QString::fromLatin1(number);
    }
    ~OwnXServer()
    {
        if (m_server.state() == QProcess::NotRunning) return;
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;
    const QString& display() const { return m_display; }

private:
    QProcess m_server;
    QString m_display;
};

QString toolSays(const QString& tool, const QStringList& arguments)
{
    QProcess run;
    run.start(tool, arguments);
    run.waitForFinished(10000);
    return QString::fromUtf8(run.readAllStandardOutput());
}

// The windows titled "Korval Vendra" that stand on the display as dialogs, each as its
// geometry ("420x180+473+294").
QStringList shownBoxes(const QString& display)
{
    QStringList boxes;
    static const QRegularExpression window(QStringLiteral(R"(^\s*(0x[0-9a-f]+) "Korval Vendra[^"]*":.*\s(\d+x\d+[+-]\d+[+-]\d+)\s)"),
                                           QRegularExpression::MultilineOption);
    const QString tree = toolSays(QStringLiteral("xwininfo"), {QStringLiteral("-display"), display, QStringLiteral("-root"),
                                                                QStringLiteral("-tree")});
    for (auto it = window.globalMatch(tree); it.hasNext();) {
        const QRegularExpressionMatch found = it.next();
        const QString id = found.captured(1);
        const QString state = toolSays(QStringLiteral("xwininfo"), {QStringLiteral("-display"), display, QStringLiteral("-id"), id});
        const QString type = toolSays(QStringLiteral("xprop"), {QStringLiteral("-display"), display, QStringLiteral("-id"), id,
                                                                 QStringLiteral("_NET_WM_WINDOW_TYPE")});
        if (state.contains(QStringLiteral("Map State: IsViewable")) &&
            type.contains(QStringLiteral("_NET_WM_WINDOW_TYPE_DIALOG")))
            boxes << found.captured(2);
    }
    return boxes;
}

// Who runs the binary so that rights bind it: this user, or "nobody" when the test is root
// (root ignores them). False when nobody cannot run the binary here.
bool runWhomRightsBind(QStringList* under, uid_t* owner, gid_t* group)
{
    *owner = geteuid();
    *group = getegid();
    if (*owner != 0) return true;
    *under = {QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
              QStringLiteral("--clear-groups")};
    *owner = *group = 65534;
    QProcess probe;
    probe.start(under->front(), under->mid(1) + QStringList{QStringLiteral("test"), QStringLiteral("-x"),
                                                            QStringLiteral(KORVAL_APP_BINARY)});
    return probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

QRect geometryOf(const QString& geometry)
{
    static const QRegularExpression parts(QStringLiteral(R"((\d+)x(\d+)([+-]\d+)([+-]\d+))"));
    const QRegularExpressionMatch m = parts.match(geometry);
    return m.hasMatch() ? QRect(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(1).toInt(), m.captured(2).toInt())
                        : QRect();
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
        ASSERT_TRUE(startApp(app, {.home = home.path()}));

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
        QByteArray output;
        const std::size_t linesBefore = cloud.lines().size();
        ASSERT_TRUE(startApp(app, {.home = home.path(), .cloud = c.url}, &output));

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
    ASSERT_TRUE(startApp(app, {.home = home.path(), .cloud = QStringLiteral("off")}));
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
        QByteArray output;
        ASSERT_TRUE(startApp(app,
                             {.home = home.path(), .dataHome = QDir(home.path()).filePath(QStringLiteral("data")),
                              .cloud = QStringLiteral("off")},
                             &output));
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

// A support folder its user cannot write (rights 555), or a data folder it cannot write
// with the support folder not made yet: the real binary, run by a user whom folder rights
// bind (root ignores them, so "nobody" when the test is root), shows the start-up box on
// a display with the reason and the folder in both languages, writes nothing in the
// folder and ends with the failure's status rather than by a signal.
TEST(AppStartTest, AnUnwritableFolderShowsTheStartUpBoxOnTheDisplayAndWritesNothingThere)
{
    QStringList under;
    uid_t owner = 0;
    gid_t group = 0;
    if (!runWhomRightsBind(&under, &owner, &group))
        GTEST_SKIP() << "root ignores folder rights, and the binary cannot be run as nobody here "
                        "(setpriv --reuid=65534)";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty()) << "xwininfo (x11-utils) is missing";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty()) << "xprop (x11-utils) is missing";
    OwnXServer x;
    ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start";

    struct Case {
        const char* name;
        const char* unwritable;  // below the data folder ("" for itself)
        QString english, arabic;  // the reason's lines, up to the folder's path
    };
    const Case cases[] = {
        {"the support folder's rights are 555", "Korval/KorvalVendra",
         QStringLiteral("The settings cannot be saved: cannot write %1/store.tw: "),
         QStringLiteral("تعذّر حفظ الإعدادات: \u2068cannot write %1/store.tw: ")},
        {"the data folder's rights are 555, the support folder not made", "",
         QStringLiteral("cannot create the application-support folder: %1\n"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        const QString data = QDir(home.path()).filePath(QStringLiteral("data"));
        const QString folder = QDir(data).filePath(QStringLiteral("Korval/KorvalVendra"));
        const QString unwritable = QDir::cleanPath(QDir(data).filePath(QString::fromLatin1(c.unwritable)));
        ASSERT_TRUE(QDir().mkpath(unwritable));
        // Everything below the home is the user's own, as a home is.
        for (QString made = unwritable; made.startsWith(home.path()); made = QFileInfo(made).path())
            ASSERT_EQ(::chown(QFile::encodeName(made).constData(), owner, group), 0) << made.toStdString();
        const QString runtime = QDir(home.path()).filePath(QStringLiteral("run"));
        ASSERT_TRUE(QDir().mkdir(runtime, korval::kOwnerOnlyFolder));
        ASSERT_EQ(::chown(QFile::encodeName(runtime).constData(), owner, group), 0);
        ASSERT_TRUE(QFile::setPermissions(unwritable, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                          QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                          QFileDevice::ExeOther));

        QProcess app;
        QByteArray output;
        ASSERT_TRUE(startApp(app,
                             {.home = home.path(), .dataHome = data, .cloud = QStringLiteral("off"),
                              .display = x.display(), .runtime = runtime, .under = under},
                             &output));
        korval::test::waitUntil([&] { return output.contains("Folder: ") || app.state() == QProcess::NotRunning; }, 20000);
        if (!output.contains("Folder: ")) {
            ADD_FAILURE() << "no start-up box; "
                          << (app.state() != QProcess::NotRunning ? std::string("still running")
                              : app.exitStatus() == QProcess::CrashExit ? "ended by a signal"
                                                                        : "ended with " + std::to_string(app.exitCode()))
                          << ":\n" << output.toStdString();
            app.kill();
            app.waitForFinished(5000);
            continue;
        }
        QStringList boxes;
        EXPECT_TRUE(korval::test::waitUntil([&] { return !(boxes = shownBoxes(x.display())).isEmpty(); }, 10000))
            << "no box on the display";
        for (const QString& box : boxes) {
            const QRect placed = geometryOf(box);
            EXPECT_TRUE(QRect(0, 0, 1366, 768).contains(placed)) << box.toStdString();
        }
        const QString said = QString::fromUtf8(output);
        EXPECT_TRUE(said.contains(QStringLiteral("The application could not start.\nتعذّر تشغيل البرنامج.")))
            << said.toStdString();
        EXPECT_TRUE(said.contains(c.english.arg(folder))) << said.toStdString();
        if (!c.arabic.isEmpty()) {
            EXPECT_TRUE(said.contains(c.arabic.arg(folder))) << said.toStdString();
        }
        EXPECT_TRUE(said.contains(QStringLiteral("Folder: ") + folder + QStringLiteral("\nالمجلد: \u2068") + folder +
                                  QStringLiteral("\u2069")))
            << said.toStdString();
        EXPECT_EQ(app.state(), QProcess::Running) << "no box waits";

        qint64 waited = 0;
        ASSERT_TRUE(endsWithinTwoSecondsOfSigterm(app, &waited)) << said.toStdString();
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << said.toStdString();
        EXPECT_EQ(app.exitCode(), 1);
        EXPECT_EQ(QDir(unwritable).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList());
        QFile::setPermissions(unwritable, korval::kOwnerOnlyFolder);
    }
}

// A shop file its user cannot write (rights 444, the folder writable), run by a user whom
// rights bind: the real binary does not open it for reading only, to fail at the first
// sale, but shows the start-up box on a display with the reason and the folder in both
// languages, leaves the file and its rights as they were and ends with the failure's
// status.
TEST(AppStartTest, AShopFileThatCannotBeWrittenShowsTheStartUpBoxAndIsLeftAsItWas)
{
    QStringList under;
    uid_t owner = 0;
    gid_t group = 0;
    if (!runWhomRightsBind(&under, &owner, &group))
        GTEST_SKIP() << "root ignores file rights, and the binary cannot be run as nobody here "
                        "(setpriv --reuid=65534)";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty()) << "xwininfo (x11-utils) is missing";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty()) << "xprop (x11-utils) is missing";
    OwnXServer x;
    ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start";

    // A paired shop, closed as the application closes it; everything under the home is
    // the user's own, and the shop file alone is read-only.
    QTemporaryDir home;
    const QString data = QDir(home.path()).filePath(QStringLiteral("data"));
    const QString folder = QDir(data).filePath(QStringLiteral("Korval/KorvalVendra"));
    const QString database = QDir(folder).filePath(QStringLiteral("tolva.db"));
    {
        const QByteArray previous = qgetenv("KORVAL_CLOUD_URL");
        qputenv("KORVAL_CLOUD_URL", "off");
        auto service = korval::DatabaseService::openAt(database);
        service->database().insert(QStringLiteral("device"), korval::test::sampleDevice().toMap());
        service.reset();
        qputenv("KORVAL_CLOUD_URL", previous);
    }
    const QString runtime = QDir(home.path()).filePath(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkdir(runtime, korval::kOwnerOnlyFolder));
    QStringList own{home.path(), data, QDir(data).filePath(QStringLiteral("Korval")), folder, runtime};
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) own << QDir(folder).filePath(name);
    for (const QString& path : own)
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), owner, group), 0) << path.toStdString();
    ASSERT_TRUE(QFile::setPermissions(database, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const auto bytesOf = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = bytesOf(database);
    ASSERT_FALSE(before.isEmpty());
    const QStringList filesBefore = QDir(folder).entryList(QDir::Files | QDir::Hidden);

    QProcess app;
    QByteArray output;
    ASSERT_TRUE(startApp(app,
                         {.home = home.path(), .dataHome = data, .cloud = QStringLiteral("off"), .display = x.display(),
                          .runtime = runtime, .under = under},
                         &output));
    const bool boxed =
        korval::test::waitUntil([&] { return output.contains("Folder: ") || app.state() == QProcess::NotRunning; }, 20000) &&
        output.contains("Folder: ");
    if (!boxed) {
        app.kill();
        app.waitForFinished(5000);
        FAIL() << "no start-up box:\n" << output.toStdString();
    }
    QStringList boxes;
    EXPECT_TRUE(korval::test::waitUntil([&] { return !(boxes = shownBoxes(x.display())).isEmpty(); }, 10000))
        << "no box on the display";
    const QString said = QString::fromUtf8(output);
    const QString reason = QStringLiteral("cannot write ") + database + QStringLiteral(": Permission denied");
    EXPECT_TRUE(said.contains(QStringLiteral("The application could not start.\nتعذّر تشغيل البرنامج.\n\n"
                                             "The database cannot be written: ") + reason +
                              QStringLiteral("\nلا يمكن الكتابة في قاعدة البيانات: \u2068") + reason +
                              QStringLiteral("\u2069\n\nFolder: ") + folder + QStringLiteral("\nالمجلد: \u2068") + folder +
                              QStringLiteral("\u2069")))
        << said.toStdString();
    EXPECT_EQ(app.state(), QProcess::Running) << "no box waits";

    qint64 waited = 0;
    ASSERT_TRUE(endsWithinTwoSecondsOfSigterm(app, &waited)) << said.toStdString();
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << said.toStdString();
    EXPECT_EQ(app.exitCode(), 1);
    // The file as it was and still read-only (the start takes group and other rights from
    // every file of the folder); no file beside it but the settings.
    EXPECT_EQ(bytesOf(database), before);
    EXPECT_EQ(korval::test::fileMode(database) & 0222, 0);
    QStringList filesAfter = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    filesAfter.removeAll(QStringLiteral("store.tw"));
    EXPECT_EQ(filesAfter, filesBefore);
    QFile::setPermissions(database, korval::kOwnerOnlyFile);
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
    QByteArray output;
    ASSERT_TRUE(startApp(app, {.home = home.path(), .cloud = QStringLiteral("off")}, &output));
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
