#include "korval_pos/services/lan/lan_discovery_service.h"

#include <QNetworkInterface>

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

}  // namespace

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
