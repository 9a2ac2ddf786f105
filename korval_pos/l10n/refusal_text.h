#pragma once
// How a screen says why a write was refused: one card per reason, in the language of
// the texts given. Values inside Arabic text keep their own reading order.
#include "korval_pos/l10n/refusal_texts.h"
#include "korval_shared/models/message_data.h"
#include "korval_shared/utils/outcome.h"

namespace korval {

QString refusalText(const Refusal& refusal, const RefusalTexts& texts = RefusalTexts::of());
MessageData refusalCard(const Refusal& refusal, const RefusalTexts& texts = RefusalTexts::of());

}  // namespace korval
