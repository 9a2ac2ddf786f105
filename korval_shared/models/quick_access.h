#pragma once
// Named groups of preset prices, kept in the settings store under "quickAccess" as a
// JSON array of the groups' JSON texts.
#include "korval_shared/utils/json_fwd.h"

#include <QString>

#include <vector>

namespace korval {

struct QuickOption {
    double price = 0;

    // Throws ConversionError when "price" is missing or does not parse.
    static QuickOption fromMap(const Json& map);
    Json toMap() const;
};

struct QuickAccess {
    QString name{};
    bool openPrice = false;
    std::vector<QuickOption> options{};

    // Strict throughout: "name" text, "openPrice" boolean, "options" an array of maps.
    static QuickAccess fromMap(const Json& map);
    Json toMap() const;
    QString toString() const;
};

}  // namespace korval
