/*
 * Finds the primaries on the shop's network by sending HTTP health probes to a list of hosts. A
 * sweep starts in scan(), which puts the hosts into a Scan; startProbes() then fills the free
 * slots, and each probe's callback reports its result and calls startProbes() again until nothing
 * waits or runs. m_scan names the current sweep, and callbacks compare it with the Scan they
 * captured, so late replies of a dropped sweep change nothing. It all happens on one event loop,
 * without locks, and the listener may therefore call scan() or cancel() from inside its own
 * callback.
 */
#include "korval_pos/services/lan/lan_discovery_service.h"

#include "korval_pos/services/sync/reply_size_limit.h"
#include "korval_shared/utils/json.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <deque>

namespace korval {

namespace {

// Private IPv4 addresses of the interfaces that are up and not loopback, Wi-Fi ones
// first when asked.
QStringList lanDiscoveryAddresses(bool wifiFirst)
{
    QStringList wifi;
    QStringList others;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack)) continue;
        // Without wifiFirst everything lands in `others`, which keeps the order the system lists
        // the interfaces in.
        QStringList& into = wifiFirst && interface.type() == QNetworkInterface::Wifi ? wifi : others;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() != QAbstractSocket::IPv4Protocol || ip.isLoopback()) continue;
            const QString text = ip.toString();
            if (LanDiscoveryService::isPrivateIPv4(text)) into.append(text);
        }
    }
    return wifi + others;
}

// A health reply is a few hundred bytes.
constexpr qint64 kLanDiscoveryMaxReplyBytes = 64 * 1024;

}  // namespace

// One sweep's state, shared by m_scan and the callbacks of its probes, so it outlives a cancel()
// until the last of them has ended.
struct LanDiscoveryService::Scan {
    std::deque<QString> waiting;
    int port = kPort;
    int running = 0;
    Found found;
    std::function<void()> finished;
};

LanDiscoveryService::LanDiscoveryService(QObject* parent)
    : QObject(parent), m_network(std::make_unique<QNetworkAccessManager>())
{
    // Probes stay on the shop's network, whatever proxy the environment names.
    m_network->setProxy(QNetworkProxy::NoProxy);
}

LanDiscoveryService::~LanDiscoveryService()
{
    cancel();
    // The replies are children of the manager, which is destroyed after this body; a `finished`
    // signal during that teardown must not reach a half-destroyed object.
    for (QNetworkReply* reply : m_network->findChildren<QNetworkReply*>()) reply->disconnect(this);
}

bool LanDiscoveryService::isPrivateIPv4(const QString& address)
{
    const QStringList parts = address.split(QLatin1Char('.'));
    if (parts.size() != 4) return false;
    bool firstOk = false;
    bool secondOk = false;
    const int first = parts[0].toInt(&firstOk);
    const int second = parts[1].toInt(&secondOk);
    if (!firstOk || !secondOk) return false;
    return first == 10 || (first == 172 && second >= 16 && second <= 31) || (first == 192 && second == 168);
}

std::optional<QString> LanDiscoveryService::getLocalIp()
{
    const QStringList addresses = lanDiscoveryAddresses(true);
    if (addresses.isEmpty()) return std::nullopt;
    return addresses.front();
}

QStringList LanDiscoveryService::getAllLocalIps() { return lanDiscoveryAddresses(false); }

}  // namespace korval

namespace korval {

QStringList LanDiscoveryService::sweepAddresses(const QString& localAddress)
{
    const QStringList parts = localAddress.split(QLatin1Char('.'));
    if (parts.size() != 4) return {};
    const QString prefix = parts.mid(0, 3).join(QLatin1Char('.')) + QLatin1Char('.');
    bool numbered = false;
    const int own = parts[3].toInt(&numbered);
    QStringList hosts;
    for (int n = 1; n <= 254; ++n)
        if (!numbered || n != own) hosts.append(prefix + QString::number(n));
    return hosts;
}

std::optional<DiscoveredPrimary> LanDiscoveryService::primaryFromHealth(const QString& host, int port, const QByteArray& body)
{
    const auto parsed = parseJson(body.toStdString(), kLanDiscoveryMaxReplyBytes);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const auto type = parsed->find("deviceType");
    if (type == parsed->end() || !type->is_string() || type->get_ref<const std::string&>() != "primary") return std::nullopt;
    DiscoveredPrimary primary{.host = host, .port = port};
    // text() returns none both for a missing name and for one of the wrong type; this flag tells
    // them apart, since only the second rejects the reply.
    bool wrongType = false;
    auto text = [&](const char* key) -> std::optional<QString> {
        const auto found = parsed->find(key);
        if (found == parsed->end() || found->is_null()) return std::nullopt;
        if (!found->is_string()) {
            wrongType = true;
            return std::nullopt;
        }
        return qs(found->get<std::string>());
    };
    primary.companyName = text("companyName");
    primary.shopName = text("shopName");
    primary.taxNo = text("taxNo");
    // Called for its type check alone: a "deviceId" that is neither text nor null rejects the
    // reply too.
    text("deviceId");
    if (wrongType) return std::nullopt;
    return primary;
}

QNetworkReply* LanDiscoveryService::sendProbe(const QString& host, int port)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host, QUrl::StrictMode);
    url.setPort(port);
    url.setPath(QStringLiteral("/api/health"));
    if (!url.isValid() || url.host().isEmpty() || host.trimmed() != host) return nullptr;
    QNetworkRequest request(url);
    // A redirect is not followed to another host: its 3xx status comes back as it is, and
    // probeOne() counts it as no primary.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = m_network->get(request);
    limitReplySize(reply, kLanDiscoveryMaxReplyBytes);
    // Owned by the reply, so it goes with it. The abort makes the reply finish with an error, so a
    // timeout ends in the same handler as any other failure.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline->start(probeTimeoutMs);
    return reply;
}

void LanDiscoveryService::probeOne(const QString& host, int port,
                                   std::function<void(std::optional<DiscoveredPrimary>)> done)
{
    QNetworkReply* reply = sendProbe(host, port);
    if (!reply) {
        // Posted rather than called, so that `done` never runs inside probeOne() and startProbes()
        // is not re-entered from its own loop.
        QTimer::singleShot(0, this, [done = std::move(done)] { done(std::nullopt); });
        return;
    }
    connect(reply, &QNetworkReply::finished, this, [reply, host, port, done = std::move(done)] {
        reply->deleteLater();
        // Without an HTTP response the attribute is empty and reads as 0, which the range check
        // below refuses.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299 || replyTooLarge(reply)) {
            done(std::nullopt);
            return;
        }
        done(primaryFromHealth(host, port, replyBody(reply)));
    });
}

void LanDiscoveryService::scan(const QStringList& hosts, int port, Found found, std::function<void()> finished)
{
    cancel();
    auto scan = std::make_shared<Scan>();
    scan->waiting.assign(hosts.begin(), hosts.end());
    scan->port = port;
    scan->found = std::move(found);
    scan->finished = std::move(finished);
    m_scan = scan;
    if (scan->waiting.empty()) {
        // Ended from the event loop like any other sweep, never inside the caller's call.
        QTimer::singleShot(0, this, [this, scan] {
            if (m_scan != scan) return;
            // Cleared before `finished` runs, so that the listener sees scanning() false and can
            // start a new sweep there.
            m_scan.reset();
            if (scan->finished) scan->finished();
        });
        return;
    }
    startProbes();
}

void LanDiscoveryService::startProbes()
{
    const std::shared_ptr<Scan> scan = m_scan;
    // With 253 hosts, 32 probes start at once and 221 wait; after that each probe that ends makes
    // room for one more.
    while (scan && m_scan == scan && scan->running < kProbesAtOnce && !scan->waiting.empty()) {
        const QString host = scan->waiting.front();
        scan->waiting.pop_front();
        ++scan->running;
        probeOne(host, scan->port, [this, scan](std::optional<DiscoveredPrimary> primary) {
            if (m_scan != scan) return;  // dropped
            --scan->running;
            if (primary && scan->found) scan->found(*primary);
            // found() may have called cancel() or scan(); going on would then end or refill a
            // sweep that is no longer this one.
            if (m_scan != scan) return;  // the listener stopped it
            if (scan->running == 0 && scan->waiting.empty()) {
                m_scan.reset();
                if (scan->finished) scan->finished();
                return;
            }
            startProbes();
        });
    }
}

void LanDiscoveryService::cancel()
{
    const std::shared_ptr<Scan> scan = std::move(m_scan);
    m_scan.reset();
    if (!scan) return;
    // Probes already sent run on to their reply or deadline, but their callbacks return early, and
    // `finished` is not called for a dropped sweep.
    scan->waiting.clear();
}

}  // namespace korval
