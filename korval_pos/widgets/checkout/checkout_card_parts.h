#pragma once
// What the checkout pickers' cards share: the header (an icon tile, the title with a
// subtitle under it, and the close button) and the entrance (the card grows from 80 %
// with a slight overshoot while it fades in).
class QHBoxLayout;
class QLabel;
class QToolButton;
class QWidget;

namespace korval {

struct CardHeader {
    QHBoxLayout* row;
    QLabel* icon;
    QLabel* title;
    QLabel* subtitle;
    QToolButton* close;
};
// The header's widgets belong to parent; the caller puts the row into its layout.
CardHeader makeCardHeader(QWidget* parent);

}  // namespace korval
