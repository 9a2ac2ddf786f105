#pragma once
// One raw material of a bill of materials (table bom_items). Carries lastModified
// but no syncStatus; never sent to the cloud.
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/json_fwd.h"

#include <QString>

#include <optional>

namespace korval {

namespace ProductionRead {
// The production rows take their numbers as stored: a number or NULL (absent); any
// other kind of value, text included, fails the conversion.
std::optional<double> number(const Json& row, const char* key);
}  // namespace ProductionRead

struct BOMItem {
    std::optional<QString> id;
    QString bomId;  // empty until the bill is stored; the bill's writer fills it in
    QString itemId;
    double qty = 0;  // per produced unit, counted in unitId
    std::optional<QString> unitId;
    std::optional<double> scrapPerc;
    std::optional<QString> notes;
    DateTime lastModified = DateTime::now();

    static BOMItem fromMap(const Json& row);
    Json toMap() const;

    friend bool operator==(const BOMItem&, const BOMItem&) = default;
};

}  // namespace korval
