#pragma once
// The shown name of a synced record family (a step of the device's recovery), in the
// language of the given texts.
#include "korval_shared/models/record_family.h"

#include <QString>

namespace korval {

class StartTexts;

QString familyLabel(RecordFamily family, const StartTexts& texts);
QString familyLabel(RecordFamily family);  // in the active language

}  // namespace korval
