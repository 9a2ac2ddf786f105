#pragma once
// Draws one row of the chart tree, from its start edge: the indent rail, the chevron
// of an account with children, the icon tile, the name over "Account No: <number>",
// the type chip, the balance chip, then the edit button and the add or delete button.
// Rows mirror in the Arabic interface.
#include <QRect>
#include <QStyledItemDelegate>

namespace korval {

class ChartTreeView;
struct Account;

class ChartRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 56;
    static constexpr int kIndentStep = 22;
    static constexpr int kRootRail = 12;
    static constexpr int kExpanderWidth = 28;
    static constexpr int kIconTile = 34;
    static constexpr int kButtonSize = 30;
    static constexpr int kEdgeMargin = 12;
    static constexpr int kGap = 8;

    // The row's two button places: edit, then add or delete, at its end edge.
    enum class Button { None, Edit, Second };

    explicit ChartRowDelegate(ChartTreeView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static QRect buttonRect(const QRect& row, Button button, Qt::LayoutDirection direction);
    // The type label of a sub-type: "profits_and_losses", "trading", else budget.
    static QString typeLabel(const QString& subType);
    static QString iconFor(const Account& account);

private:
    ChartTreeView* m_view;
};

}  // namespace korval
