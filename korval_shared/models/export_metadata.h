#pragma once
// The header block of a catalogue file (its "metadata" value).
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/json_fwd.h"

#include <QString>

namespace korval {

struct ExportMetadata {
    QString version = QStringLiteral("1.0");
    DateTime exportedAt = DateTime::now();
    QString deviceUuid{};
    QString shopName{};  // the exporting shop's Arabic name
    int categoriesCount = 0;
    int itemsCount = 0;
    int itemUnitsCount = 0;  // summed over the items' unit lists
    int unitsCount = 0;

    // Every key is required; a missing or mistyped one throws ConversionError.
    static ExportMetadata fromMap(const Json& map);
    Json toMap() const;
};

}  // namespace korval
