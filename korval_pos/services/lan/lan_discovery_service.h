#pragma once
// This PC's own addresses on the shop's networks (the one it shows and sweeps from, and
// every private IPv4 address, where scales are looked for), and the sweep for primaries:
// GET "/api/health" on each address, a bounded number at once, each within its own
// time limit. Every caller makes its own instance; a sweep runs on the caller's event loop.
#include "korval_pos/services/lan/discovered_primary.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace korval {

class LanDiscoveryService : public QObject {
    Q_OBJECT
public:
    static constexpr int kPort = 4242;
    static constexpr int kProbeTimeoutMs = 500;
    // A /24 at once would open 254 sockets on a till; this many keep a sweep near one probe's time
    // on a quiet network.
    static constexpr int kProbesAtOnce = 32;

    explicit LanDiscoveryService(QObject* parent = nullptr);
    ~LanDiscoveryService() override;

    // The first private IPv4 address, one of a Wi-Fi interface first; none without one.
    static std::optional<QString> getLocalIp();
    // Every private IPv4 address of the interfaces that are up, in the order listed;
    // loopback and public addresses are left out.
    static QStringList getAllLocalIps();
    // 10.x.x.x, 172.16.x.x to 172.31.x.x and 192.168.x.x.
    static bool isPrivateIPv4(const QString& address);
    // x.y.z.1 to x.y.z.254 around the address, without the address itself (all 254 when
    // its last part is not a number); empty unless it has four dot-separated parts.
    static QStringList sweepAddresses(const QString& localAddress);
    // The primary a health reply names; none unless it is a JSON object whose "deviceType"
    // is "primary" and whose names are text (or null) where present.
    static std::optional<DiscoveredPrimary> primaryFromHealth(const QString& host, int port, const QByteArray& body);

    using Found = std::function<void(const DiscoveredPrimary&)>;
    // Probes the hosts in order, kProbesAtOnce at a time; each primary is handed over as
    // its reply comes in, and `finished` runs once when every probe has ended. A new scan
    // or cancel() drops the running one: nothing more of it is handed over.
    void scan(const QStringList& hosts, int port, Found found, std::function<void()> finished);
    void cancel();
    bool scanning() const { return m_scan != nullptr; }
    // One probe; none for anything but a primary's health reply in time.
    void probeOne(const QString& host, int port, std::function<void(std::optional<DiscoveredPrimary>)> done);

    // Changed by tests: the time one probe may take.
    int probeTimeoutMs = kProbeTimeoutMs;

private:
    struct Scan;
    void startProbes();
    QNetworkReply* sendProbe(const QString& host, int port);

    std::unique_ptr<QNetworkAccessManager> m_network;
    std::shared_ptr<Scan> m_scan;
};

}  // namespace korval
