#pragma once
// The first window of a start: on screen before the shop's file is opened, centred and
// under the application's name, it says what the start is doing (a file from an older
// version takes seconds to bring up to date) and how far it is, until the application's
// window takes its place. The bar moves within a long piece too, never past its end.
#include "korval_pos/services/shop_file_preparation.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QTimer;

namespace korval {

class StartProgressWindow : public QWidget {
public:
    explicit StartProgressWindow(bool arabic, QWidget* parent = nullptr);

    void showStep(PrepareStep step);
    // `done` of the current step's `of` pieces are done.
    void showPieces(int done, int of);
    // The file is brought up to date: what remains is opening it.
    void showOpening();

    QString titleText() const;
    QString shownText() const;
    int barValue() const;
    int barMaximum() const;
    // Each step fills this much of the bar.
    static constexpr int kStepWidth = 1000;

private:
    // The part of the bar the running piece may fill.
    void runUpTo(int from, int to);
    void creep();

    bool m_arabic;
    QLabel* m_title;
    QLabel* m_text;
    QProgressBar* m_bar;
    QTimer* m_creep;
    int m_step = 0;  // the step's index: 0 the schema, 1 the checkpoints, 2 the opening
    int m_ceiling = 0;
};

}  // namespace korval
