#pragma once
// What the display shows, read back from it. On the xcb platform the pixels come from
// the X server, so a widget that the server shows other than it is drawn (a part left
// to a compositor that is not there, a translucent window) is caught, and a popup
// standing over the widget is in the picture as the user sees it.
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

class QPlainTextEdit;
class QWidget;

namespace korval::test {

// The pixels the screen shows where the widget stands, once pending paints are done;
// a null image when the widget is hidden or not wholly on the screen.
QImage shownOnScreen(QWidget* widget);

// The widget as the display shows it matches the widget as it draws itself: at most
// a few pixels differ.
void expectOnDisplayAsDrawn(QWidget* widget);

// No two visible widgets that one layout places beside each other overlap: each stays in
// the place its row or grid gives it (a widget whose style sheet widens it past a fixed
// size spills over its neighbour, in a right-to-left row onto the one before it).
void expectLaidOutApart(QWidget* root);

// Where a run of text (a number, say) stands in a line the display shows: the columns of
// the line's ink and of the place along it that looks most like the run drawn alone in
// `font`. `mismatch` is the share of the run's ink that differs there (0 when alike).
struct RunOnScreen {
    int inkLeft = -1;
    int inkRight = -1;
    int runLeft = -1;
    int runRight = -1;
    double mismatch = 1;
};
// `area`, in the widget's coordinates, narrows the look to one line; none: the whole widget.
RunOnScreen findRunOnScreen(QWidget* widget, const QString& run, const QFont& font, const QRect& area = {});
// The run is shown as such where the line starts: at its left end when the line reads left
// to right, at its right end when it reads right to left, with the rest of the line after it.
void expectRunAtLineStart(QWidget* widget, const QString& run, const QFont& font, Qt::LayoutDirection reading,
                          const QRect& area = {});

// How far the farthest-in line of a text box stands from the side its lines start on
// (the left when they read left to right), in the pixels the display shows: 0 when every
// line starts at that side's margin; -1 when the box is not wholly on the screen.
int raggedStart(QPlainTextEdit* box, Qt::LayoutDirection reading);

}  // namespace korval::test
