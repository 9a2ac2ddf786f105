#pragma once
// What a write of a sale unit changed for the label scales, announced by the unit's
// update under these DatabaseListener::notifyUIUpdate topics inside the write's
// transaction; the app state pushes the scale file after them (its two auto-push
// switches follow one topic each).
#include <QString>

namespace korval::ScaleUnitTopics {

// The unit became or stopped being a scale unit, or a scale unit's PLU code, scale unit
// or price changed.
inline const QString kChanged = QStringLiteral("scale_units");
// A scale unit's price changed.
inline const QString kPriceChanged = QStringLiteral("scale_unit_prices");

}  // namespace korval::ScaleUnitTopics
