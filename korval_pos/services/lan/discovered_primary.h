#pragma once
// A primary that answered the health probe on the shop's network.
#include <QString>

#include <optional>

namespace korval {

struct DiscoveredPrimary {
    QString host;  // as probed
    int port = 4242;
    std::optional<QString> companyName;
    std::optional<QString> shopName;
    std::optional<QString> taxNo;

    // The company's name, else the shop's, else the host; only a missing name moves on,
    // an empty one stays. The suffix (the tax number's words) follows when a tax number
    // is known.
    QString displayLabelWith(const std::optional<QString>& suffix) const
    {
        const QString base = companyName.value_or(shopName.value_or(host));
        if (taxNo && !taxNo->isEmpty() && suffix) return base + *suffix;
        return base;
    }
};

}  // namespace korval
