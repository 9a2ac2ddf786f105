#pragma once
// What the display shows, read back from it. On the xcb platform the pixels come from
// the X server, so a widget that the server shows other than it is drawn (a part left
// to a compositor that is not there, a translucent window) is caught, and a popup
// standing over the widget is in the picture as the user sees it.
#include <QImage>

class QWidget;

namespace korval::test {

// The pixels the screen shows where the widget stands, once pending paints are done;
// a null image when the widget is hidden or not wholly on the screen.
QImage shownOnScreen(QWidget* widget);

// The widget as the display shows it matches the widget as it draws itself: at most
// a few pixels differ.
void expectOnDisplayAsDrawn(QWidget* widget);

}  // namespace korval::test
