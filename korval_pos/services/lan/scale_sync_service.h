#pragma once
// Sends the scale file to the shop's label scales and probes their ports. Port 21 is
// FTP, 23, 502, 6101 and 6102 are protocols the system does not speak (answered at
// once, no connection), any other port takes the bytes as they are over raw TCP.
//
// Pushes run on a worker thread, one at a time: a push asked while one runs waits,
// and of several asked meanwhile only the newest runs (its file is the newest).
// Results come back on the thread that asked, by pushFinished.
#include "korval_pos/services/lan/scale_ftp_client.h"
#include "korval_pos/services/lan/scale_push.h"

#include <QFutureWatcher>
#include <QObject>

#include <map>
#include <optional>

namespace korval {

struct ScaleSyncLimits {
    ScaleFtpClient::Limits ftp{};
    int rawTcpMs = 4000;
    // The port FTP devices are reached on (21 for a real scale).
    int ftpPort = ScaleDevice::FtpPort;
};

class ScaleSyncService : public QObject, public ScaleTransfer {
    Q_OBJECT
public:
    using Limits = ScaleSyncLimits;
    static constexpr int kProbeMs = 300;
    static constexpr int kTestConnectionMs = 2000;
    // A hint for the common mistake of a scale set to 9100 that listens on FTP.
    static constexpr const char* kPort9100Hint =
        " (Teraoka / DIGI scales usually listen on FTP :21 — try changing the port)";

    explicit ScaleSyncService(Limits limits = {}, QObject* parent = nullptr);
    ~ScaleSyncService() override;

    static QString protocolLabelFor(int port);
    static bool isUnsupportedPort(int port);

    QByteArray buildTmsBytes(const std::vector<ScaleUnitRecord>& records, const QString& shopName) override;
    void pushToAll(const std::vector<ScaleDevice>& devices, const QByteArray& bytes, ScalePushDone done) override;

    // Queues a push of the bytes to the enabled devices; the ticket pushFinished names.
    quint64 requestPush(std::vector<ScaleDevice> devices, QByteArray bytes);
    bool isPushing() const { return m_running.has_value(); }

    // One device, on the calling thread; never throws. For the worker and the bench.
    static ScalePushResult pushToDevice(const ScaleDevice& device, const QByteArray& bytes, const Limits& limits);
    static std::vector<ScalePushResult> pushToAllNow(const std::vector<ScaleDevice>& devices, const QByteArray& bytes,
                                                     const Limits& limits);

    // done gets the port when a TCP connection to it opened within the limit, else none;
    // later, on the caller's thread, and never once context is gone.
    static void probePort(QObject* context, const QString& host, int port, int timeoutMs,
                          std::function<void(std::optional<int>)> done);

signals:
    // The run that served every push asked up to and including ticket.
    void pushFinished(quint64 ticket, const std::vector<ScalePushResult>& results);

private:
    struct Job {
        quint64 ticket;
        std::vector<ScaleDevice> devices;
        QByteArray bytes;
    };
    void start(Job job);
    void finished();

    Limits m_limits;
    quint64 m_lastTicket = 0;
    std::optional<quint64> m_running;
    std::optional<Job> m_waiting;
    std::multimap<quint64, ScalePushDone> m_done;
    QFutureWatcher<std::vector<ScalePushResult>>* m_watcher;
};

}  // namespace korval
