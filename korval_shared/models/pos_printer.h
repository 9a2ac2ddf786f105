#pragma once
#include "korval_shared/utils/json_fwd.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace korval {

// A printer of the shop. Local only: no sync stamps, never sent to the cloud.
struct PosPrinter {
    std::optional<QString> id{};
    QString name{};
    QString address{};  // the operating system's printer name, handed to the printing program
    QString type{};     // paper type: "80mm" or "A4"
    bool isPrimary = false;
    QStringList categories{};  // ids of the categories whose kitchen orders it prints
    std::optional<QString> kind{};

    static PosPrinter fromMap(const Json& row);
    Json toMap() const;
    // The JSON text of toMap.
    QString toString() const;

    friend bool operator==(const PosPrinter&, const PosPrinter&) = default;
};

}  // namespace korval
