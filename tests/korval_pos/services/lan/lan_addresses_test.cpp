/*
 * Tests the rule for private IPv4 addresses on fixed samples and on whatever addresses the machine
 * running the test has.
 */
#include "korval_pos/services/lan/lan_discovery_service.h"

#include <gtest/gtest.h>

namespace korval {
namespace {

TEST(LanAddresses, PrivateIPv4ByTheFirstTwoParts)
{
    for (const char* yes : {"10.0.0.5", "172.16.0.1", "172.31.255.1", "192.168.8.20"})
        EXPECT_TRUE(LanDiscoveryService::isPrivateIPv4(QLatin1String(yes))) << yes;
    // 172.15 and 172.32 lie just outside 172.16 to 172.31, and 10.1.1 has only three parts.
    for (const char* no : {"172.15.0.1", "172.32.0.1", "192.169.1.1", "8.8.8.8", "10.1.1", "127.0.0.1", "a.b.c.d", ""})
        EXPECT_FALSE(LanDiscoveryService::isPrivateIPv4(QLatin1String(no))) << no;
}

TEST(LanAddresses, OwnAddressesArePrivateAndTheLocalOneIsAmongThem)
{
    const QStringList all = LanDiscoveryService::getAllLocalIps();
    for (const QString& address : all) EXPECT_TRUE(LanDiscoveryService::isPrivateIPv4(address)) << address.toStdString();
    const auto local = LanDiscoveryService::getLocalIp();
    // A machine with no private address passes too: empty list, no local address.
    EXPECT_EQ(local.has_value(), !all.isEmpty());
    if (local) {
        EXPECT_TRUE(all.contains(*local));
    }
}

}  // namespace
}  // namespace korval
