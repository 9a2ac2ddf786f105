// Pushes to scales over loopback: a real FTP server (pyftpdlib), a scripted FTP server of
// our own for what a real one never says, and raw TCP listeners.
#include "korval_pos/services/lan/scale_sync_service.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace korval {
namespace {

// Short limits, so that a silent peer costs a second, not a minute.
ScaleSyncService::Limits scaleTestLimits(int ftpPort)
{
    // A device on port 21 is dialled at `ftpPort` instead, so a test keeps the port that selects
    // FTP while its server listens on whatever free port it was given; the result still reports
    // 21. Raw TCP tests pass 0, as they need no FTP server.
    return ScaleSyncService::Limits{.ftp = {.connectMs = 2000, .replyMs = 1000, .dataMs = 1000},
                                    .rawTcpMs = 4000,
                                    .ftpPort = ftpPort};
}

// The port picks the protocol as well as the destination: 21 pushes over FTP, a port without a
// protocol of its own over raw TCP. With both optionals left empty, an FTP push logs in
// anonymously.
ScaleDevice scaleAt(int port, std::optional<QString> user = {}, std::optional<QString> password = {})
{
    return ScaleDevice{.nickname = QStringLiteral("scale"), .ip = QStringLiteral("127.0.0.1"), .port = port,
                       .enabled = true, .username = std::move(user), .password = std::move(password)};
}

QByteArray scaleEveryByte(int repeats)
{
    // Holds the values 0 to 255 in order, `repeats` times over, so 40 repeats give 10,240 bytes.
    // NUL, CR, LF and 0xFF are all among them, which makes a transfer in text mode, or one that
    // stops at a NUL, show up as a difference.
    QByteArray bytes;
    for (int r = 0; r < repeats; ++r)
        for (int b = 0; b < 256; ++b) bytes.append(static_cast<char>(b));
    return bytes;
}

// Runs one push through the service as the app does, and waits for its answer.
std::vector<ScalePushResult> scalePushThrough(ScaleSyncService& service, const std::vector<ScaleDevice>& devices,
                                         const QByteArray& bytes, int waitMs = 20000)
{
    // The optional tells "not answered yet" from "answered with an empty list", which is the right
    // answer when no device is enabled.
    std::optional<std::vector<ScalePushResult>> results;
    service.pushToAll(devices, bytes, [&](std::vector<ScalePushResult> r) { results = std::move(r); });
    // Waiting here turns this thread's event loop. The scripted server and the slow reader live on
    // this thread too, so a blocking wait would leave the push with nobody to talk to.
    EXPECT_TRUE(QTest::qWaitFor([&] { return results.has_value(); }, waitMs));
    // After a timeout this is an empty list, so callers assert the size before they index into it.
    return results.value_or(std::vector<ScalePushResult>{});
}

// --- a real FTP server ---------------------------------------------------------------

const char* kScalePyFtpServer = R"(
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
auth = DummyAuthorizer()
auth.add_user("scale", "s3cret", sys.argv[1], perm="elradfmw")
auth.add_anonymous(sys.argv[2], perm="elradfmw")
class Plain(FTPHandler):
    authorizer = auth
    auth_failed_timeout = 0.05
class Masked(Plain):
    masquerade_address = "127.0.0.9"
plain = FTPServer(("127.0.0.1", 0), Plain)
masked = FTPServer(("127.0.0.1", 0), Masked)
print(plain.address[1], masked.address[1], flush=True)
plain.serve_forever()
)";

// One Python process serves the whole suite, and its ports and folders are shared through the
// static members. Tests stay independent only because SetUp removes the stored file from both
// accounts before each of them.
class ScaleFtpServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dirs = std::make_unique<QTemporaryDir>();
        // Each account gets a folder of its own, so that a test can tell from the place of the
        // file which login the push used.
        QDir(s_dirs->path()).mkdir(QStringLiteral("login"));
        QDir(s_dirs->path()).mkdir(QStringLiteral("anonymous"));
        s_server = std::make_unique<QProcess>();
        // The system's interpreter: the one that has the FTP server library.
        const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
        // With `-c` the script's `sys.argv[1]` is the login folder and `sys.argv[2]` the anonymous
        // one, so the order of these arguments matters.
        s_server->start(python, {QStringLiteral("-c"), QString::fromUtf8(kScalePyFtpServer), loginDir(), anonymousDir()});
        // The script prints its ports only after both servers are bound, so a full line also means
        // that they accept connections. If Python does not start, or the library is missing, the
        // wait fails and both ports stay 0, which SetUp then reports.
        while (!s_server->canReadLine())
            if (!s_server->waitForReadyRead(10000)) return;
        // A line such as "40001 40002\n" splits into two parts, and trimming takes the line end
        // off the second. A missing part becomes an empty string and so port 0.
        const QStringList ports = QString::fromUtf8(s_server->readLine()).split(QLatin1Char(' '));
        s_plainPort = ports.value(0).trimmed().toInt();
        s_maskedPort = ports.value(1).trimmed().toInt();
    }
    static void TearDownTestSuite()
    {
        // The script serves for ever, so it has to be killed. Waiting for its end before the
        // folders are removed keeps a live server from using them meanwhile.
        s_server->kill();
        s_server->waitForFinished();
        s_server.reset();
        s_dirs.reset();
    }
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so no test runs against port 0. The
        // process's error output is shown because it holds the reason, such as an import that
        // failed.
        ASSERT_GT(s_plainPort, 0) << s_server->readAllStandardError().toStdString();
        // Without this, a file left by an earlier test could pass for the one this test should
        // have stored.
        QFile::remove(loginDir() + QStringLiteral("/PLU.TXT"));
        QFile::remove(anonymousDir() + QStringLiteral("/PLU.TXT"));
    }
    static QString loginDir() { return s_dirs->path() + QStringLiteral("/login"); }
    static QString anonymousDir() { return s_dirs->path() + QStringLiteral("/anonymous"); }
    static QByteArray stored(const QString& dir)
    {
        QFile file(dir + QStringLiteral("/PLU.TXT"));
        // The marker keeps a missing file apart from an empty one, which would read as an empty
        // array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }

    static inline std::unique_ptr<QTemporaryDir> s_dirs;
    static inline std::unique_ptr<QProcess> s_server;
    static inline int s_plainPort = 0;
    static inline int s_maskedPort = 0;
};

TEST_F(ScaleFtpServerTest, StoresTheFileByteForByteWithALoginOrAnonymously)
{
    ScaleSyncService service(scaleTestLimits(s_plainPort));
    // The tail adds a lone LF and a lone CR after a proper CRLF. Line end conversion in either
    // direction would change the 10,244 bytes.
    const QByteArray bytes = scaleEveryByte(40) + QByteArray("\r\n\n\r");
    const auto results = scalePushThrough(service, {scaleAt(21, QStringLiteral("scale"), QStringLiteral("s3cret"))}, bytes);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].success) << results[0].message.toStdString();
    // The result names the device's own port, not the test server's port that was really dialled.
    EXPECT_EQ(results[0].port, 21);
    EXPECT_TRUE(results[0].message.isEmpty());
    EXPECT_EQ(stored(loginDir()), bytes);

    // What the app pushes: the TMS file of the scale units, stored as it was built.
    std::vector<ScaleUnitRecord> units;
    // The code is padded to five digits, so unit 1 gets "00001" at 11.0 and unit 40 gets "00040"
    // at 50.0. The Arabic names put text outside ASCII into the file.
    for (int plu = 1; plu <= 40; ++plu)
        units.push_back(ScaleUnitRecord{QStringLiteral("صنف %1").arg(plu),
                                        ItemUnit{.name = QStringLiteral("كيلو"), .price = 10.0 + plu, .isScaleItem = true,
                                                 .pluCode = QStringLiteral("%1").arg(plu, 5, 10, QLatin1Char('0'))}});
    const QByteArray tms = service.buildTmsBytes(units, QStringLiteral("Shop"));
    // This push goes to the same name as the one before, so the comparison also shows that the old
    // content is replaced and not added to.
    const auto pushed = scalePushThrough(service, {scaleAt(21, QStringLiteral("scale"), QStringLiteral("s3cret"))}, tms);
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_TRUE(pushed[0].success) << pushed[0].message.toStdString();
    EXPECT_EQ(stored(loginDir()), tms);

    // No login given: "anonymous" with the customary password.
    const auto anonymous = scalePushThrough(service, {scaleAt(21)}, QByteArray("anonymous file"));
    ASSERT_EQ(anonymous.size(), 1u);
    EXPECT_TRUE(anonymous[0].success) << anonymous[0].message.toStdString();
    EXPECT_EQ(stored(anonymousDir()), QByteArray("anonymous file"));
}

TEST_F(ScaleFtpServerTest, DataGoesToTheControlPeerWhateverPasvNames)
{
    ScaleSyncService service(scaleTestLimits(s_maskedPort));
    const auto results = scalePushThrough(service, {scaleAt(21, QStringLiteral("scale"), QStringLiteral("s3cret"))},
                                     QByteArray("masked"));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].success) << results[0].message.toStdString();
    EXPECT_EQ(stored(loginDir()), QByteArray("masked"));
}

TEST_F(ScaleFtpServerTest, WrongPasswordNamesTheStepAndTheReply)
{
    ScaleSyncService service(scaleTestLimits(s_plainPort));
    const auto results = scalePushThrough(service, {scaleAt(21, QStringLiteral("scale"), QStringLiteral("wrong"))},
                                     QByteArray("x"));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].success);
    // A failed FTP push reports port 0, so the port in a result is not the device's port in every
    // case.
    EXPECT_EQ(results[0].port, 0);
    // The message is built from the step that failed and the server's reply. The script's
    // `auth_failed_timeout` of 0.05 seconds lets the 530 arrive well within the reply limit of
    // 1000 ms; a longer delay would turn this into a timeout message.
    EXPECT_EQ(results[0].message, QStringLiteral("FTP PASS failed: 530 Authentication failed."));
    // The message is meant for display, so it must not carry the password that was typed.
    EXPECT_FALSE(results[0].message.contains(QLatin1String("wrong")));
    EXPECT_EQ(stored(loginDir()), QByteArray("<none>"));
}

// --- an FTP server that says what a case needs ------------------------------------------

// Answers a command with these bytes; kScriptedClose closes the control connection, an empty
// answer says nothing.
using ScaleFtpScript = std::function<QByteArray(const QByteArray& command)>;
const QByteArray kScriptedClose = QByteArrayLiteral("<close>");

// A minimal FTP server driven by a script function. It answers PASV itself, since that needs a
// live port, and asks the script about the other commands. When the data connection ends it asks
// once more with the made-up command "<transfer>", whose answer is the reply that closes the
// transfer. It runs on the test's thread, so it moves only while the event loop turns.
class ScriptedFtp : public QObject {
public:
    ScriptedFtp(QByteArray banner, ScaleFtpScript script) : m_banner(std::move(banner)), m_script(std::move(script))
    {
        // No port is given, so the system picks a free one; `port()` is valid from here on.
        m_control.listen(QHostAddress::LocalHost);
        connect(&m_control, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_control.nextPendingConnection()) serve(s);
        });
    }
    int port() const { return m_control.serverPort(); }
    QByteArray received;  // what came over the data connection
    QList<QByteArray> commands;

    // The happy path: every command gets what a scale says.
    static QByteArray usual(const QByteArray& command)
    {
        const QByteArray verb = command.split(' ').value(0).toUpper();
        if (verb == "USER") return "331 password please\r\n";
        if (verb == "PASS") return "230 in\r\n";
        if (verb == "PWD") return "257 \"/\"\r\n";
        if (verb == "TYPE") return "200 binary\r\n";
        if (verb == "STOR") return "150 go\r\n";
        if (verb == "QUIT") return "221 bye\r\n";
        // Whatever the list does not know is refused, so a client that came to depend on another
        // command would meet an error here instead of passing unnoticed.
        return "500 what\r\n";
    }

private:
    void serve(QTcpSocket* control)
    {
        control->setParent(this);
        // An empty banner stays silent but goes on to listen for commands, which is how a peer
        // that accepts and says nothing is played.
        if (!m_banner.isEmpty()) {
            if (m_banner == kScriptedClose) return control->disconnectFromHost();
            control->write(m_banner);
        }
        connect(control, &QTcpSocket::readyRead, control, [this, control] {
            // One signal may bring several commands or only part of one. The loop takes whole
            // lines and leaves a partial one in the buffer for the next signal.
            while (control->canReadLine()) {
                const QByteArray command = control->readLine().trimmed();
                // Recorded before it is answered, so commands that are refused or left without a
                // reply are listed too.
                commands.append(command);
                if (command.toUpper() == "PASV") {
                    pasv(control);
                    continue;
                }
                const QByteArray answer = m_script(command);
                if (answer == kScriptedClose) return control->disconnectFromHost();
                // Only an accepted STOR arms the reply after the data. With "553 read only" the
                // pointer stays null, so closing the data connection brings no second reply.
                if (command.toUpper().startsWith("STOR") && (answer.startsWith("150") || answer.startsWith("125")))
                    m_afterData = control;
                // Writing an empty answer sends nothing, and the client is left to its reply
                // limit.
                control->write(answer);
            }
        });
    }
    // Each PASV opens a listener of its own on a free port. The reply carries that port as two
    // numbers, high byte first: 50001 is sent as 195,81, because 195 * 256 + 81 = 50001.
    void pasv(QTcpSocket* control)
    {
        auto* data = new QTcpServer(this);
        data->listen(QHostAddress::LocalHost);
        const int p = data->serverPort();
        connect(data, &QTcpServer::newConnection, this, [this, data] {
            QTcpSocket* s = data->nextPendingConnection();
            connect(s, &QTcpSocket::readyRead, this, [this, s] { received += s->readAll(); });
            // In this transfer mode the close of the data connection is the end of the file, so
            // the final reply is due here and not earlier.
            connect(s, &QTcpSocket::disconnected, this, [this, s] {
                // Takes what is still buffered, so that `received` is complete before the client
                // can hear that the transfer is done.
                received += s->readAll();
                if (m_afterData) {
                    const QByteArray answer = m_script("<transfer>");
                    if (answer == kScriptedClose)
                        m_afterData->disconnectFromHost();
                    else
                        m_afterData->write(answer);
                }
            });
        });
        control->write("227 Entering Passive Mode (127,0,0,1," + QByteArray::number(p / 256) + ',' +
                       QByteArray::number(p % 256) + ")\r\n");
    }

    QTcpServer m_control;
    QByteArray m_banner;
    ScaleFtpScript m_script;
    // Null until a STOR is accepted, and null again once that control socket is deleted, so a late
    // end of the data connection cannot write to a dead socket.
    QPointer<QTcpSocket> m_afterData;
};

QByteArray scriptedUsual(const QByteArray& command)
{
    // Adds the reply after the data to the usual answers, which makes a whole session succeed.
    return command == "<transfer>" ? QByteArray("226 done\r\n") : ScriptedFtp::usual(command);
}

TEST(ScaleFtpReplies, EachFailureSaysWhatHappened)
{
    struct Case {
        const char* name;
        QByteArray banner;
        ScaleFtpScript script;
        QString message;  // empty: the push succeeds
    };
    // Builds a script that changes the answers to one verb and leaves the rest usual. Both sides
    // are put in upper case, since "<transfer>" would not match its own upper-case form otherwise.
    // The captures are copies because the script outlives this call.
    const auto replace = [](const QByteArray& verb, QByteArray answer) {
        return [verb, answer](const QByteArray& command) {
            return command.toUpper().startsWith(verb.toUpper()) ? answer : scriptedUsual(command);
        };
    };
    // Each row changes one point of a good session. A reply ends at the line with its code and a
    // space, so "to the scale" belongs to the banner. A refusal of several lines is reported
    // whole, joined by a plain line feed. Silence is an error up to the reply after the data;
    // silence after QUIT is not, as the file is already stored by then.
    const std::vector<Case> cases{
        {"multi-line banner with uncoded lines", "220-Welcome\r\nto the scale\r\n220 Ready\r\n", scriptedUsual, {}},
        {"logged in by USER alone", "220 hi\r\n", replace("USER", "230 no password needed\r\n"), {}},
        {"125 before the data", "220 hi\r\n", replace("STOR", "125 already open\r\n"), {}},
        {"busy banner", "421 Too many users\r\n", scriptedUsual, "FTP banner failed: 421 Too many users"},
        {"user refused", "220 hi\r\n", replace("USER", "530 no such user\r\n"), "FTP USER failed: 530 no such user"},
        {"multi-line refusal", "220 hi\r\n", replace("PASS", "530-Login incorrect\r\n530 try again\r\n"),
         "FTP PASS failed: 530-Login incorrect\n530 try again"},
        {"202 to PASS", "220 hi\r\n", replace("PASS", "202 superfluous\r\n"), "FTP PASS failed: 202 superfluous"},
        {"type refused", "220 hi\r\n", replace("TYPE", "504 no binary\r\n"), "FTP TYPE I failed: 504 no binary"},
        {"store refused", "220 hi\r\n", replace("STOR", "553 read only\r\n"), "FTP STOR failed: 553 read only"},
        {"transfer refused", "220 hi\r\n", replace("<transfer>", "451 disk full\r\n"), "FTP transfer failed: 451 disk full"},
        {"closed before the banner", kScriptedClose, scriptedUsual, "control socket closed"},
        {"closed after USER", "220 hi\r\n", replace("USER", kScriptedClose), "control socket closed"},
        {"silent banner", QByteArray(), scriptedUsual, "FTP reply timeout"},
        {"silent after TYPE", "220 hi\r\n", replace("TYPE", QByteArray()), "FTP reply timeout"},
        {"silent after QUIT: the file is stored", "220 hi\r\n", replace("QUIT", QByteArray()), {}},
        {"silent after the data", "220 hi\r\n", replace("<transfer>", QByteArray()), "FTP reply timeout"},
    };
    const QByteArray bytes = scaleEveryByte(8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case, so that `received` and `commands` hold this session only.
        ScriptedFtp server(c.banner, c.script);
        ScaleSyncService service(scaleTestLimits(server.port()));
        const auto results = scalePushThrough(service, {scaleAt(21, QStringLiteral("op"), QStringLiteral("pw"))}, bytes);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].message, c.message);
        EXPECT_EQ(results[0].success, c.message.isEmpty());
        if (c.message.isEmpty()) {
            EXPECT_EQ(server.received, bytes);
        }
        // No change of folder, never EPSV, and the file under its one name.
        for (const QByteArray& command : server.commands) {
            EXPECT_FALSE(command.startsWith("CWD") || command.startsWith("EPSV")) << command.toStdString();
            if (command.startsWith("STOR")) {
                EXPECT_EQ(command, QByteArray("STOR PLU.TXT"));
            }
        }
    }
}

TEST(ScaleFtpReplies, SeededNoiseNeverCrashesOrOutwaitsTheLimits)
{
    // The fixed seed gives the same rounds on every run, so a round that fails can be run again.
    // Adding or moving a draw changes all that follow it.
    QRandomGenerator random(20261216);
    const auto noise = [&random](int length) {
        QByteArray bytes;
        for (int i = 0; i < length; ++i) bytes.append(static_cast<char>(random.bounded(256)));
        return bytes;
    };
    const QByteArray bytes("the file");
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        // One command of the session gets a mangled answer; the rest are usual.
        const QByteArray target = QList<QByteArray>{"banner", "USER", "PASS", "TYPE", "STOR", "<transfer>"}
                                      .at(random.bounded(6));
        // The mangled answer may still be a legal one for its command, so the test does not expect
        // failure; it checks that the outcome is consistent.
        QByteArray mangled;
        switch (random.bounded(5)) {
        case 0: mangled = noise(random.bounded(1, 200)) + "\r\n"; break;                       // garbage
        case 1: mangled = "220-" + QByteArray(20000, 'x') + "\r\n220 ok\r\n"; break;        // a long line
        case 2: mangled = "331-a\r\n" + noise(40).replace('\n', ' ') + "\r\n331 b\r\n"; break;  // multi-line
        case 3: mangled = kScriptedClose; break;                                                       // early close
        // This has no line end, so the client waits for the rest until a limit runs out.
        default: mangled = "2"; break;                                                         // a cut reply
        }
        // "banner" matches no command. When it is drawn, the script stays usual and the mangled
        // bytes are sent as the banner below.
        const auto script = [target, mangled](const QByteArray& command) {
            return command.toUpper().startsWith(target.toUpper()) ? mangled : scriptedUsual(command);
        };
        ScriptedFtp server(target == "banner" ? mangled : QByteArray("220 hi\r\n"), script);
        ScaleSyncService service(scaleTestLimits(server.port()));
        // Login within the connect limit, then a reply limit for each of a few replies: the
        // push ends with its one result however the server answers.
        const auto results = scalePushThrough(service, {scaleAt(21, QStringLiteral("op"), QStringLiteral("pw"))}, bytes);
        ASSERT_EQ(results.size(), 1u);
        // A push either succeeds with an empty message or fails with a reason; success with a
        // message or a failure without one would break this.
        EXPECT_EQ(results[0].success, results[0].message.isEmpty());
        if (results[0].success) {
            // Whatever the server said, a push that claims success must have delivered the file
            // whole.
            EXPECT_EQ(server.received, bytes);
        }
    }
}

// --- raw TCP and the other ports -------------------------------------------------------

// Reads what arrives a little at a time, as a slow scale does, until the sender closes.
class ScaleSlowReader : public QObject {
public:
    ScaleSlowReader()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                ++connections;
                // Records the highest number of connections open at one time, which shows whether
                // pushes overlapped.
                maxOpen = std::max(maxOpen, ++m_open);
                s->setParent(this);
                // Once 16 KiB are waiting, Qt stops reading from the system. The sender then feels
                // the back pressure of a slow device instead of having its whole file swallowed at
                // once.
                s->setReadBufferSize(16 * 1024);
                auto* timer = new QTimer(s);
                // Takes at most 16 KiB every 2 ms, so 2 MiB need at least 128 ticks, about a
                // quarter of a second.
                connect(timer, &QTimer::timeout, s, [this, s] { current(s) += s->read(16 * 1024); });
                connect(s, &QTcpSocket::disconnected, s, [this, s, timer] {
                    timer->stop();
                    // The timer has stopped, so what is still buffered is fetched here; without
                    // this the end of the file would be missing.
                    current(s) += s->readAll();
                    if (s->error() == QAbstractSocket::RemoteHostClosedError) ++closedCleanly;
                    --m_open;
                    s->deleteLater();
                });
                // One entry per connection in order of arrival, so `last()` gives the bytes of the
                // newest. The entry has to exist before the timer starts to add to it.
                m_received.emplace_back(s, QByteArray());
                timer->start(2);
            }
        });
    }
    int port() const { return m_server.serverPort(); }
    QByteArray last() const { return m_received.empty() ? QByteArray() : m_received.back().second; }
    int connections = 0;
    int maxOpen = 0;
    int closedCleanly = 0;  // ended by the sender's close, not a reset

private:
    QByteArray& current(QTcpSocket* s)
    {
        for (auto& [socket, bytes] : m_received)
            if (socket == s) return bytes;
        return m_received.back().second;
    }
    QTcpServer m_server;
    int m_open = 0;
    // The socket pointer serves only as a key to compare with and is not followed, so the bytes
    // can stay after their socket is deleted.
    std::vector<std::pair<QTcpSocket*, QByteArray>> m_received;
};

TEST(ScaleRawPush, SlowReaderGetsEveryByteBeforeThePushCountsAsDone)
{
    ScaleSlowReader scale;
    ScaleSyncService service(scaleTestLimits(0));
    const QByteArray bytes = scaleEveryByte(8 * 1024);  // 2 MiB
    const auto results = scalePushThrough(service, {scaleAt(scale.port())}, bytes);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].success) << results[0].message.toStdString();
    EXPECT_EQ(results[0].port, scale.port());
    // Every byte reaches the reader, then the end of the file: a close, never a reset.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scale.closedCleanly == 1; }, 5000));
    EXPECT_EQ(scale.last().size(), bytes.size());
    // Compared inside EXPECT_TRUE, so that a mismatch does not print 2 MiB twice; the size check
    // above gives the readable hint.
    EXPECT_TRUE(scale.last() == bytes);
}

TEST(ScaleRawPush, PushesAskedTogetherRunOneAtATimeAndTheNewestFileLast)
{
    ScaleSlowReader scale;
    ScaleSyncService service(scaleTestLimits(0));
    const QByteArray big = scaleEveryByte(2 * 1024);
    std::vector<std::vector<ScalePushResult>> answers;
    QSignalSpy finished(&service, &ScaleSyncService::pushFinished);
    // The three calls are made without a turn of the event loop between them. The first push is
    // under way, the second waits, and the third takes the second's place, as only the newest file
    // matters to a scale.
    for (const QByteArray& file : {big, QByteArray("second"), QByteArray("third")})
        service.pushToAll({scaleAt(scale.port())}, file, [&](std::vector<ScalePushResult> r) { answers.push_back(r); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 3; }, 10000));
    EXPECT_EQ(finished.count(), 2);     // the second was replaced by the third before it ran
    EXPECT_EQ(scale.connections, 2);
    EXPECT_EQ(scale.maxOpen, 1);
    EXPECT_EQ(scale.last(), QByteArray("third"));
    // All three callbacks are answered with a success, including the one whose file was replaced;
    // its caller is not left waiting.
    for (const auto& results : answers) {
        ASSERT_EQ(results.size(), 1u);
        EXPECT_TRUE(results[0].success);
    }
}

TEST(ScaleRawPush, DevicesAreAnsweredInOrderWithoutConnectingWhereNoneIsMade)
{
    ScaleSlowReader scale;
    ScaleSyncService service(scaleTestLimits(0));
    // Asking the system for a free port and giving it back yields a number that should refuse a
    // connection.
    QTcpServer closed;  // a port that nothing listens on
    closed.listen(QHostAddress::LocalHost);
    const int refusedPort = closed.serverPort();
    closed.close();

    ScaleDevice off = scaleAt(scale.port());
    off.enabled = false;
    // A disabled device gives no result at all, not a failed one, and the callback still comes.
    EXPECT_TRUE(scalePushThrough(service, {off}, QByteArray("x")).empty());
    EXPECT_EQ(scale.connections, 0);

    ScaleDevice digi = scaleAt(6101);
    ScaleDevice badPort = scaleAt(70000);
    // A line break inside the password would send its second half to the server as a command of
    // its own, so this device has to fail.
    ScaleDevice ftpWithBreak = scaleAt(21, QStringLiteral("op"), QStringLiteral("pw\r\nDELE PLU.TXT"));
    const auto results =
        scalePushThrough(service, {digi, off, scaleAt(refusedPort), badPort, ftpWithBreak, scaleAt(scale.port())},
                    QByteArray("x"));
    // Six devices give five results, because the disabled one is left out. The indexes below
    // follow that shortened list: DIGI, refused, bad port, line break, reader.
    ASSERT_EQ(results.size(), 5u);
    EXPECT_FALSE(results[0].success);
    // Unlike a refused connection, which reports 0, this failure keeps the device's port.
    EXPECT_EQ(results[0].port, 6101);
    EXPECT_EQ(results[0].message,
              QStringLiteral("SCALE_PROTOCOL_NOT_SUPPORTED: DIGI push is not yet implemented. The scale is reachable "
                             "on port 6101 (DIGI); please contact support with the scale model."));
    EXPECT_FALSE(results[1].success);
    EXPECT_EQ(results[1].port, 0);
    EXPECT_FALSE(results[1].message.isEmpty());
    EXPECT_EQ(results[2].message, QStringLiteral("Invalid port: 70000"));
    EXPECT_FALSE(results[3].success);
    EXPECT_TRUE(results[4].success);
    // The reader was listed twice, once disabled, and saw only the enabled push.
    EXPECT_EQ(scale.connections, 1);
}

TEST(ScaleProbe, AnswersThePortOnlyWhenSomethingListens)
{
    QTcpServer listening;
    ASSERT_TRUE(listening.listen(QHostAddress::LocalHost));
    QTcpServer gone;
    gone.listen(QHostAddress::LocalHost);
    const int goneport = gone.serverPort();
    gone.close();

    QObject context;
    // -1 stands for "not answered yet", because an empty optional is itself an answer: nothing
    // listens there.
    std::vector<std::optional<int>> answers(3, std::optional<int>(-1));
    ScaleSyncService::probePort(&context, QStringLiteral("127.0.0.1"), listening.serverPort(), 300,
                                [&](std::optional<int> p) { answers[0] = p; });
    ScaleSyncService::probePort(&context, QStringLiteral("127.0.0.1"), goneport, 300,
                                [&](std::optional<int> p) { answers[1] = p; });
    ScaleSyncService::probePort(&context, QStringLiteral("127.0.0.1"), 0, 300,
                                [&](std::optional<int> p) { answers[2] = p; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers[0] != -1 && answers[1] != -1 && answers[2] != -1; }, 2000));
    EXPECT_EQ(answers[0], listening.serverPort());
    EXPECT_EQ(answers[1], std::nullopt);
    EXPECT_EQ(answers[2], std::nullopt);
}

TEST(ScaleProtocols, LabelsByPort)
{
    // 4001 stands for a port without a name of its own, which falls back to "Raw TCP" just as 9100
    // does.
    const std::vector<std::pair<int, const char*>> cases{{21, "FTP"},   {23, "Telnet"}, {502, "Modbus"},
                                                         {6101, "DIGI"}, {6102, "DIGI"},  {9100, "Raw TCP"},
                                                         {4001, "Raw TCP"}};
    for (const auto& [port, label] : cases) EXPECT_EQ(ScaleSyncService::protocolLabelFor(port), QLatin1String(label));
}

}  // namespace
}  // namespace korval
