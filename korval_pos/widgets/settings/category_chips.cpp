/*
 * Builds a row of small name labels for a list of category ids, and reads their texts back. Ids
 * are filtered first and cut to the limit afterwards, so an unusable id does not take up a place.
 */
#include "korval_pos/widgets/settings/category_chips.h"

#include "korval_pos/widgets/flow_layout.h"
#include "korval_pos/widgets/theme.h"

#include <QLabel>
#include <QWidget>

#include <algorithm>

namespace korval {

namespace {
constexpr int kCategoryChipsShown = 3;
}

// The returned widget belongs to the given parent, and the chips belong to the widget.
QWidget* categoryChips(const QStringList& ids, const std::vector<Category>& categories, QWidget* parent)
{
    auto* chips = new QWidget(parent);
    chips->setObjectName(QStringLiteral("categoryChips"));
    auto* flow = new FlowLayout(6, chips);
    flow->setContentsMargins(0, 0, 0, 0);
    QStringList named = ids;
    named.removeAll(QString());  // no categories is stored as one empty id: not a chip
    // A category deleted since has no name to show: no empty pill stands for it.
    named.removeIf([&](const QString& id) {
        return std::none_of(categories.begin(), categories.end(), [&](const Category& c) { return c.id == id; });
    });
    // With the ids empty, A, a deleted one, B, C and D, the filters leave A, B, C, D and the chips
    // show A, B and C; the rest are dropped without a sign.
    for (const QString& id : named.mid(0, kCategoryChipsShown)) {
        QString name;
        for (const Category& category : categories)
            if (category.id == id) {
                name = category.displayName();
                break;
            }
        auto* chip = new QLabel(name, chips);
        chip->setObjectName(QStringLiteral("categoryChip"));
        chip->setMinimumWidth(24);
        chip->setStyleSheet(QStringLiteral("QLabel#categoryChip { color: %1; background: %2; border-radius: 10px;"
                                           " padding: 2px 10px; font-size: 12px; }")
                                .arg(theme::css(theme::kBrand), theme::css(theme::kPrimary, 0.15)));
        flow->addWidget(chip);
    }
    // With no chip to show, the whole row is hidden.
    chips->setVisible(!named.isEmpty());
    return chips;
}

// Finds the chips by the object name categoryChips gives them, so the two must change together. A
// null widget gives an empty list.
QStringList categoryChipTexts(const QWidget* chips)
{
    QStringList texts;
    if (!chips) return texts;
    for (const QLabel* chip : chips->findChildren<QLabel*>(QStringLiteral("categoryChip"), Qt::FindDirectChildrenOnly))
        texts << chip->text();
    return texts;
}

}  // namespace korval
