#pragma once
// How a screen says why a document was not printed: the card's title and its message,
// the printer's name, codes and the program's own report isolated inside Arabic text.
#include "korval_pos/l10n/shell_texts.h"
#include "korval_shared/models/message_data.h"
#include "korval_shared/l10n/active_language.h"
#include "korval_shared/models/print_failure.h"

namespace korval {

QString printFailureText(const PrintFailure& failure, const ShellTexts& texts = ShellTexts::of());
// Cards raised before any view has a language read English; a view without
// localisation reads Arabic, as its labels do.
MessageData printFailureCard(const PrintFailure& failure, UiLanguage language = ActiveLanguage::current());

}  // namespace korval
