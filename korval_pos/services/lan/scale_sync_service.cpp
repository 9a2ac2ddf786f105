#include "korval_pos/services/lan/scale_sync_service.h"

#include "korval_pos/services/scale_device_store.h"
#include "korval_shared/utils/scale_export.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/ioctl.h>
#include <sys/socket.h>
#endif
#ifdef Q_OS_LINUX
#include <linux/sockios.h>
#endif

namespace korval {

namespace {

bool scaleSyncValidPort(int port) { return port > 0 && port <= 65535; }

// Bytes the kernel still holds for the peer (sent but not acknowledged included); none
// where the platform cannot tell.
std::optional<int> scaleSyncUnacknowledged(qintptr fd)
{
#ifdef Q_OS_LINUX
    int queued = 0;
    if (::ioctl(static_cast<int>(fd), SIOCOUTQ, &queued) == 0) return queued;
#else
    Q_UNUSED(fd);
#endif
    return std::nullopt;
}

void scaleSyncShutdownSending(qintptr fd)
{
#ifdef Q_OS_WIN
    ::shutdown(static_cast<SOCKET>(fd), SD_SEND);
#else
    ::shutdown(static_cast<int>(fd), SHUT_WR);
#endif
}

// None when the scale took every byte and the connection closed within the limit.
std::optional<QString> scaleSyncRawPush(const QString& host, int port, const QByteArray& bytes, int limitMs)
{
    const QDeadlineTimer deadline(limitMs);
    const QString timedOut = QStringLiteral("Connection timed out (") + host + QLatin1Char(':') +
                             QString::number(port) + QStringLiteral(", ") + QString::number(limitMs) +
                             QStringLiteral(" ms)");
    QTcpSocket socket;
    socket.connectToHost(host, static_cast<quint16>(port));
    if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime())))
        return socket.error() == QAbstractSocket::SocketTimeoutError || deadline.hasExpired() ? timedOut
                                                                                              : socket.errorString();
    socket.write(bytes);
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) {
            const qint64 unsent = socket.bytesToWrite();
            socket.abort();
            return deadline.hasExpired() ? timedOut + QStringLiteral(": ") + QString::number(unsent) +
                                               QStringLiteral(" bytes not sent")
                                         : socket.errorString();
        }
    }
    // A graceful close: the end of the file follows the last byte, and the push is done
    // once the scale has closed its side too, so the next push never meets this one.
    const qintptr fd = socket.socketDescriptor();
    scaleSyncShutdownSending(fd);
    bool closedByPeer = false;
    while (!deadline.hasExpired()) {
        if (!socket.waitForReadyRead(std::min<int>(50, static_cast<int>(deadline.remainingTime())))) {
            if (socket.state() != QAbstractSocket::ConnectedState) {
                closedByPeer = true;
                break;
            }
        }
        socket.readAll();  // what a scale says is not used; unread input would reset the close
    }
    if (!closedByPeer) {
        // A scale that keeps the line open has taken the file once nothing is left unacknowledged.
        const auto queued = scaleSyncUnacknowledged(fd);
        if (queued && *queued > 0) {
            socket.close();
            return timedOut + QStringLiteral(": ") + QString::number(*queued) +
                   QStringLiteral(" bytes not taken by the scale");
        }
    }
    socket.readAll();
    socket.close();
    return std::nullopt;
}

}  // namespace

ScaleSyncService::ScaleSyncService(Limits limits, QObject* parent)
    : QObject(parent), m_limits(limits), m_watcher(new QFutureWatcher<std::vector<ScalePushResult>>(this))
{
    connect(m_watcher, &QFutureWatcherBase::finished, this, &ScaleSyncService::finished);
}

ScaleSyncService::~ScaleSyncService()
{
    // A push still running finishes on its own; nobody is left to hear of it.
    m_watcher->disconnect(this);
}

QString ScaleSyncService::protocolLabelFor(int port)
{
    switch (port) {
    case 21:
        return QStringLiteral("FTP");
    case 23:
        return QStringLiteral("Telnet");
    case 502:
        return QStringLiteral("Modbus");
    case 6101:
    case 6102:
        return QStringLiteral("DIGI");
    default:
        return QStringLiteral("Raw TCP");
    }
}

bool ScaleSyncService::isUnsupportedPort(int port) { return port == 23 || port == 502 || port == 6101 || port == 6102; }

QByteArray ScaleSyncService::buildTmsBytes(const std::vector<ScaleUnitRecord>& records, const QString& shopName)
{
    return ScaleExport::buildTMSBytes(records, shopName);
}

void ScaleSyncService::pushToAll(const std::vector<ScaleDevice>& devices, const QByteArray& bytes, ScalePushDone done)
{
    const quint64 ticket = requestPush(devices, bytes);
    if (done) m_done.emplace(ticket, std::move(done));
}

quint64 ScaleSyncService::requestPush(std::vector<ScaleDevice> devices, QByteArray bytes)
{
    Job job{++m_lastTicket, std::move(devices), std::move(bytes)};
    const quint64 ticket = job.ticket;
    if (m_running)
        m_waiting = std::move(job);  // replaces an older waiting push: its file is older
    else
        start(std::move(job));
    return ticket;
}

void ScaleSyncService::start(Job job)
{
    m_running = job.ticket;
    m_watcher->setFuture(QtConcurrent::run([devices = std::move(job.devices), bytes = std::move(job.bytes),
                                            limits = m_limits] { return pushToAllNow(devices, bytes, limits); }));
}

void ScaleSyncService::finished()
{
    const quint64 ticket = *m_running;
    m_running.reset();
    const std::vector<ScalePushResult> results = m_watcher->future().result();
    // The next push starts before anyone hears of this one, so that nothing overlaps it.
    if (m_waiting) {
        Job next = std::move(*m_waiting);
        m_waiting.reset();
        start(std::move(next));
    }
    // Those who asked before a waiting push was replaced are answered by the push that
    // replaced theirs, so only tickets up to this one are answered here.
    std::vector<ScalePushDone> answered;
    for (auto it = m_done.begin(); it != m_done.end() && it->first <= ticket;) {
        answered.push_back(std::move(it->second));
        it = m_done.erase(it);
    }
    emit pushFinished(ticket, results);
    for (ScalePushDone& done : answered) done(results);
}

ScalePushResult ScaleSyncService::pushToDevice(const ScaleDevice& device, const QByteArray& bytes, const Limits& limits)
{
    ScalePushResult result{.device = device};
    const QString label = protocolLabelFor(device.port);
    if (isUnsupportedPort(device.port)) {
        result.port = device.port;
        result.message = QStringLiteral("SCALE_PROTOCOL_NOT_SUPPORTED: ") + label +
                         QStringLiteral(" push is not yet implemented. The scale is reachable on port ") +
                         QString::number(device.port) + QStringLiteral(" (") + label +
                         QStringLiteral("); please contact support with the scale model.");
        return result;
    }
    if (!scaleSyncValidPort(device.port)) {
        result.message = QStringLiteral("Invalid port: ") + QString::number(device.port);
        return result;
    }
    if (device.ip.trimmed().isEmpty()) {
        result.message = QStringLiteral("No scale address");
        return result;
    }
    std::optional<QString> failure;
    try {
        if (device.port == ScaleDevice::FtpPort) {
            // A stored value from elsewhere may hold one; it would split a command in two.
            if (scaleLoginHasControlCharacter(device))
                failure = QStringLiteral("FTP login holds a line break or control character");
            else
                failure = ScaleFtpClient(device.ip.trimmed(), limits.ftpPort, limits.ftp)
                              .storeFile(bytes, device.username, device.password);
        } else {
            failure = scaleSyncRawPush(device.ip.trimmed(), device.port, bytes, limits.rawTcpMs);
        }
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure) {
        result.success = true;
        result.port = device.port;
        return result;
    }
    result.message = *failure;
    if (device.port == 9100 && failure->contains(QLatin1String("Connection timed out")))
        result.message += QString::fromUtf8(kPort9100Hint);
    return result;
}

std::vector<ScalePushResult> ScaleSyncService::pushToAllNow(const std::vector<ScaleDevice>& devices,
                                                            const QByteArray& bytes, const Limits& limits)
{
    std::vector<ScalePushResult> results;
    for (const ScaleDevice& device : devices)
        if (device.enabled) results.push_back(pushToDevice(device, bytes, limits));
    return results;
}

void ScaleSyncService::probePort(QObject* context, const QString& host, int port, int timeoutMs,
                                 std::function<void(std::optional<int>)> done)
{
    if (!scaleSyncValidPort(port) || host.trimmed().isEmpty()) {
        QTimer::singleShot(0, context, [done = std::move(done)] { done(std::nullopt); });
        return;
    }
    auto* socket = new QTcpSocket(context);
    auto* timer = new QTimer(socket);
    timer->setSingleShot(true);
    const auto finish = [socket, done = std::move(done), port](bool answered) {
        if (socket->property("scaleProbeDone").toBool()) return;
        socket->setProperty("scaleProbeDone", true);
        socket->abort();
        socket->deleteLater();
        done(answered ? std::optional<int>(port) : std::nullopt);
    };
    QObject::connect(socket, &QTcpSocket::connected, socket, [finish] { finish(true); });
    QObject::connect(socket, &QAbstractSocket::errorOccurred, socket, [finish] { finish(false); });
    QObject::connect(timer, &QTimer::timeout, socket, [finish] { finish(false); });
    timer->start(timeoutMs);
    socket->connectToHost(host.trimmed(), static_cast<quint16>(port));
}

}  // namespace korval
