#pragma once
// Runs the stand-in cloud (tools/cloud/server.js), or another node server of tools/, as
// a child process for a test. The stand-in approves pairings at once unless told not to.
#include "korval_test_paths.h"
#include "korval_shared/utils/json.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korval::test {

// Runs the event loop until the condition holds or the time is up.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

// A node server of tools/ as a child process of a test: a free loopback port, stdout
// read as one JSON object per line, the first being {"event":"listening","port":N}.
class NodeServer {
public:
    static QString nodeProgram() { return QStandardPaths::findExecutable(QStringLiteral("node")); }

    NodeServer() = default;
    virtual ~NodeServer() { stop(); }
    NodeServer(const NodeServer&) = delete;
    NodeServer& operator=(const NodeServer&) = delete;

    int port() const { return m_port; }
    QUrl baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }
    qint64 pid() const { return m_process ? m_process->processId() : 0; }
    const std::vector<Json>& lines() const { return m_lines; }
    QString error() const { return m_error; }

    // Starts the script and waits for its "listening" line.
    bool startScript(const QString& script, const QStringList& args, const QProcessEnvironment& env = {})
    {
        stop();
        m_lines.clear();
        m_partial.clear();
        m_port = 0;
        m_process = std::make_unique<QProcess>();
        if (!env.isEmpty()) m_process->setProcessEnvironment(env);
        m_process->setProgram(nodeProgram());
        m_process->setArguments(QStringList{script} + args);
        QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput, [this] { readLines(); });
        m_process->start();
        if (!m_process->waitForStarted(10000)) {
            m_error = QStringLiteral("node did not start: ") + m_process->errorString();
            return false;
        }
        const bool up = waitForLine([](const Json& l) { return l.value("event", "") == "listening"; }, 20000);
        if (!up) {
            m_error = QStringLiteral("no listening line; stderr: ") +
                      QString::fromUtf8(m_process->readAllStandardError());
            return false;
        }
        m_port = lastLine("listening").value("port", 0);
        return m_port > 0;
    }

    void stop()
    {
        if (!m_process) return;
        if (m_process->state() != QProcess::NotRunning) {
            m_process->terminate();
            if (!m_process->waitForFinished(5000)) {
                m_process->kill();
                m_process->waitForFinished(5000);
            }
        }
        m_process.reset();
    }

    // One command line on the server's standard input.
    void command(const QString& line)
    {
        if (m_process) m_process->write((line + u'\n').toUtf8());
    }

    // Waits for a line (already seen or new) that the predicate accepts.
    bool waitForLine(const std::function<bool(const Json&)>& accept, int timeoutMs, std::size_t from = 0)
    {
        return waitUntil(
            [&] {
                for (std::size_t i = from; i < m_lines.size(); ++i)
                    if (accept(m_lines[i])) return true;
                return m_process == nullptr || m_process->state() == QProcess::NotRunning;
            },
            timeoutMs) &&
               anyLine(accept, from);
    }

    Json lastLine(const std::string& event) const
    {
        for (auto it = m_lines.rbegin(); it != m_lines.rend(); ++it)
            if (it->value("event", "") == event) return *it;
        return Json::object();
    }

    std::size_t countLines(const std::function<bool(const Json&)>& accept) const
    {
        std::size_t n = 0;
        for (const Json& l : m_lines)
            if (accept(l)) ++n;
        return n;
    }

private:
    bool anyLine(const std::function<bool(const Json&)>& accept, std::size_t from) const
    {
        for (std::size_t i = from; i < m_lines.size(); ++i)
            if (accept(m_lines[i])) return true;
        return false;
    }

    void readLines()
    {
        m_partial += m_process->readAllStandardOutput();
        qsizetype newline;
        while ((newline = m_partial.indexOf('\n')) >= 0) {
            const QByteArray line = m_partial.left(newline);
            m_partial.remove(0, newline + 1);
            if (auto parsed = parseJson(line.toStdString()); parsed && parsed->is_object())
                m_lines.push_back(std::move(*parsed));
        }
    }

    std::unique_ptr<QProcess> m_process;
    std::vector<Json> m_lines;
    QByteArray m_partial;
    int m_port = 0;
    QString m_error;
};

// The stand-in cloud (tools/cloud/server.js) over a fresh data file in a temporary folder.
class CloudStandIn : public NodeServer {
public:
    static QString cloudDir() { return QStringLiteral(KORVAL_SOURCE_DIR "/tools/cloud"); }
    static bool modulesInstalled()
    {
        return QFileInfo::exists(cloudDir() + QStringLiteral("/node_modules/socket.io/package.json"));
    }

    CloudStandIn() { m_dataFile = m_dir.filePath(QStringLiteral("store.json")); }

    QString dataFile() const { return m_dataFile; }
    // Off: the server starts with its own default, pairings waiting for approval.
    bool autoApprove = true;

    // Starts the server (port 0 = any free port) and waits for its "listening" line.
    bool start(const QStringList& extraArgs = {}, int port = 0, const QProcessEnvironment& env = {})
    {
        const QStringList approval =
            autoApprove && !extraArgs.contains(QStringLiteral("--manual-approval"))
                ? QStringList{QStringLiteral("--auto-approve")}
                : QStringList{};
        return startScript(cloudDir() + QStringLiteral("/server.js"),
                           QStringList{QStringLiteral("--port"), QString::number(port), QStringLiteral("--data"),
                                       m_dataFile} +
                               approval + extraArgs,
                           env);
    }

    // The stored documents as the server last wrote them.
    Json storedData() const
    {
        QFile f(m_dataFile);
        if (!f.open(QIODevice::ReadOnly)) return Json::object();
        return parseJson(f.readAll().toStdString()).value_or(Json::object());
    }

    QString firstDeviceUuid() const
    {
        const Json data = storedData();
        if (!data.contains("devices") || data["devices"].empty()) return {};
        return qs(data["devices"][0].value("uuid", ""));
    }

private:
    QTemporaryDir m_dir;
    QString m_dataFile;
};

}  // namespace korval::test

// Skips the test when node is absent; fails it when the stand-in's packages are missing.
#define KORVAL_REQUIRE_CLOUD_STAND_IN()                                                                  \
    do {                                                                                                \
        if (::korval::test::NodeServer::nodeProgram().isEmpty())                                      \
            GTEST_SKIP() << "node is not installed: the stand-in cloud cannot run";                     \
        ASSERT_TRUE(::korval::test::CloudStandIn::modulesInstalled())                                   \
            << "tools/cloud/node_modules is missing: run ./dev build (npm ci in tools/cloud)";          \
    } while (false)
