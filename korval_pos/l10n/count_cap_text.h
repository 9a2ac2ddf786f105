#pragma once
// A list's count that stopped early, in the language of the texts given: "more than
// 10,000". The digits keep their order inside the Arabic text.
#include "korval_pos/l10n/strings.h"

namespace korval {

QString countCapText(const S& texts = S::of());

}  // namespace korval
