#pragma once
// What a widget paints as text, in the order a reader sees it: the widget is drawn into
// a paint device that keeps every text run with its place, and the runs of each line are
// joined from left to right. A run that reads right to left keeps its own letters in
// logical order; the order of the runs is the one on screen.
#include <QStringList>

class QWidget;

namespace korval::test {

// The lines painted by the widget (its children included), top to bottom.
QStringList paintedLines(QWidget* widget);

}  // namespace korval::test
