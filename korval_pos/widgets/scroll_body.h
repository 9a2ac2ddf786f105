#pragma once
// A page body that scrolls when the window is lower than the body needs.
class QScrollArea;
class QWidget;

namespace korval {

// A frameless, transparent scroll area holding `body`, added to the layout of `page`;
// the body takes the page's width and scrolls upright.
QScrollArea* addScrollingBody(QWidget* page, QWidget* body);

}  // namespace korval
