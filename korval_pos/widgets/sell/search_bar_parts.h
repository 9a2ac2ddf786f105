#pragma once
// The shape of codes the sell screen's inputs share: the weighed-item label.
#include <QString>

namespace korval {

// A weighed-item label: exactly 13 digits starting with "20". Its weight needs the
// sell screen's label handling, so a bar hands it on instead of looking it up.
bool isWeighedLabel(const QString& code);

}  // namespace korval
