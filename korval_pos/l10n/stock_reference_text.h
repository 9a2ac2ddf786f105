#pragma once
// A stock movement's reference and notes as the interface shows them. The data layer
// stores them in English ("Opening stock", "Purchase 000000003", "Purchase from Nile
// Foods"); the system's own words among them are said in the language of the texts
// given, with numbers and names kept as stored. Anything else (a reason a user typed)
// is shown as stored.
#include "korval_pos/l10n/catalogue_texts.h"

namespace korval {

QString storedReferenceText(const QString& stored, const CatalogueTexts& texts = CatalogueTexts::of());

}  // namespace korval
