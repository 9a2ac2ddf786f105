#pragma once
// A list's count that stopped early, in the language of the texts given: "more than
// 10,000". The digits keep their order inside the Arabic text.
#include "korval_pos/l10n/common_texts.h"

namespace korval {

QString countCapText(const CommonTexts& texts = CommonTexts::of());

}  // namespace korval
