#pragma once
// One scale unit on its way to the scales: the unit with its item's stored name (the
// base name, not the display name), as the scale files and the PLU list read it.
#include "korval_shared/models/item_unit.h"

#include <QString>

namespace korval {

struct ScaleUnitRecord {
    QString itemName;
    ItemUnit unit;
};

}  // namespace korval
