#pragma once
// How the journal marks a record's type: the colour of its chip (money in green, money
// out amber, reversals red, period entries teal, the rest grey) and the codes the type
// filter offers, in menu order.
#include <QColor>
#include <QStringList>

namespace korval {

QColor journalTypeColour(const QString& code);
const QStringList& journalFilterTypes();

}  // namespace korval
