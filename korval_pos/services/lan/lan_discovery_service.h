#pragma once
// This PC's own addresses on the shop's networks: the one it shows and sweeps from,
// and every private IPv4 address (the networks in which scales are looked for).
#include <QString>
#include <QStringList>

#include <optional>

namespace korval {

class LanDiscoveryService {
public:
    // The first private IPv4 address, one of a Wi-Fi interface first; none without one.
    static std::optional<QString> getLocalIp();
    // Every private IPv4 address of the interfaces that are up, in the order listed;
    // loopback and public addresses are left out.
    static QStringList getAllLocalIps();
    // 10.x.x.x, 172.16.x.x to 172.31.x.x and 192.168.x.x.
    static bool isPrivateIPv4(const QString& address);
};

}  // namespace korval
