/*
 * Passes the common and scale rows to KORVAL_TEXT_CLASSES for ScaleDevicesTexts.
 */
#include "korval_pos/l10n/scale_devices_texts.h"

#include "korval_shared/l10n/active_language.h"

namespace korval {

KORVAL_TEXT_CLASSES(ScaleDevicesTexts, KORVAL_COMMON_TEXTS, KORVAL_SCALE_DEVICES_TEXTS)

}  // namespace korval
