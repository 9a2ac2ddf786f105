#pragma once
// The chips of a printer's kitchen categories: the first three ids in stored order, each
// by its category's name in the current language. An id whose category is gone shows an
// empty chip, so that a dangling entry stays visible.
#include "korval_shared/models/category.h"

#include <QStringList>

#include <vector>

class QWidget;

namespace korval {

QWidget* categoryChips(const QStringList& ids, const std::vector<Category>& categories, QWidget* parent);
// The chips' texts, in order.
QStringList categoryChipTexts(const QWidget* chips);

}  // namespace korval
