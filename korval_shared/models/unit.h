#pragma once
// A unit of measure, named in both languages. Screens pick `name` or `nameEn`
// themselves; there is no display-name getter.
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/json_fwd.h"

#include <QString>

#include <optional>

namespace korval {

struct Unit {
    std::optional<QString> id{};
    QString name{};
    std::optional<QString> nameEn{};
    int syncStatus = 0;
    DateTime lastModified = DateTime::now();

    static Unit fromMap(const Json& row);
    Json toMap() const;
    static Unit fromServer(const Json& doc);
    // Serves the cloud's create and update calls alike.
    Json toServerUpdate() const;
};

}  // namespace korval
