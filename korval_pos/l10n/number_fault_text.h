#pragma once
// The word a number field shows for the rule its text breaks, in the language of the
// texts given; empty for a text that reads (and for a blank one: the field's owner says
// whether a number is required).
#include "korval_pos/l10n/kit_texts.h"
#include "korval_shared/utils/number_input.h"

namespace korval {

QString numberFaultText(NumberFault fault, const NumberRule& rule, const KitTexts& texts = KitTexts::of());

}  // namespace korval
