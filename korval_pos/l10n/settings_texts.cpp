/*
 * Feeds the common and settings area tables to KORVAL_TEXT_CLASSES for SettingsTexts.
 */
#include "korval_pos/l10n/settings_texts.h"

#include "korval_shared/l10n/active_language.h"

namespace korval {

KORVAL_TEXT_CLASSES(SettingsTexts, KORVAL_COMMON_TEXTS, KORVAL_SETTINGS_AREA_TEXTS)

}  // namespace korval
