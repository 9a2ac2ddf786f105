#pragma once
// Draws every cell of a list table from its ListCell, by the kind of its column: the
// row's stripe or hover colour behind, then text, pill, amount, avatar or action icons.
#include <QStyledItemDelegate>

#include <vector>

namespace korval {

class ListTableView;

class ListTableDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kActionSize = 36;
    static constexpr int kActionGap = 4;
    static constexpr int kAvatarSize = 28;
    static constexpr int kPictureSize = 40;

    explicit ListTableDelegate(ListTableView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where `count` action icons stand in a cell's content rectangle, in reading order
    // (the first one at the start side).
    static std::vector<QRect> actionRects(const QRect& content, int count, Qt::Alignment align,
                                          Qt::LayoutDirection direction);

private:
    ListTableView* m_view;
};

}  // namespace korval
