#pragma once
// The two categories the system keeps for itself. What they are stored as is record
// data, read by the cloud and by other devices: these texts in both names, whatever the
// language of the screen that first needs one.
#include "korval_shared/models/category.h"

namespace korval {

enum class SpecialCategory { Services, Adds };

// The record as first stored: no id, its type and both names.
Category specialCategoryRecord(SpecialCategory kind);

}  // namespace korval
