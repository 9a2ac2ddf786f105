#pragma once
// A page body that scrolls when the window is lower than the body needs.
class QScrollArea;
class QWidget;

namespace korval {

// A frameless, transparent scroll area holding `body`, added to the layout of `page`;
// the body takes the page's width and scrolls upright.
QScrollArea* addScrollingBody(QWidget* page, QWidget* body);
// Puts a new body into the scroll area, transparent like the first.
void setScrollingBody(QScrollArea* scroll, QWidget* body);

}  // namespace korval
