#pragma once
// The notes the program writes on its own postings ("Sale 000001245", "Items revenue",
// "Cash") are stored in English, as the cloud and the other devices read them; a
// document prints them in its own language. Any other note is its writer's own text: it
// keeps its words and their order, isolated from the page's direction, so that
// "V1 receipt from Ahmed" does not become "receipt from Ahmed V1" on an Arabic page.
#include <QString>

namespace korval {

QString printedPostingNote(const QString& stored, bool arabic);

}  // namespace korval
