#pragma once
// Where a pop-up opens: under its anchor, from the anchor's reading start (its left edge
// in English, its right edge in Arabic), moved as far as it takes to lie wholly inside
// the anchor's window, and above the anchor when there is no room under it. A pop-up
// placed at the anchor's left edge ran off the right of the window in English when its
// anchor sat at the end of a title row.
class QPoint;
class QWidget;

namespace korval {

// The top-left corner (global) at which popup, at its size hint, opens for anchor.
QPoint popupPlace(const QWidget* popup, const QWidget* anchor, int gap = 0);
// Sizes the pop-up to its hint and moves it there; it is not shown.
void placePopup(QWidget* popup, const QWidget* anchor, int gap = 0);

}  // namespace korval
