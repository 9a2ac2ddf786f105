#pragma once
// The first window of a start: on screen before the shop's file is opened, it says what
// the start is doing (a file from an older version takes seconds to bring up to date)
// and how far it is, until the application's window takes its place.
#include "korval_pos/services/shop_file_preparation.h"

#include <QWidget>

class QLabel;
class QProgressBar;

namespace korval {

class StartProgressWindow : public QWidget {
public:
    explicit StartProgressWindow(bool arabic, QWidget* parent = nullptr);

    void showStep(PrepareStep step);
    // The file is brought up to date: what remains is opening it.
    void showOpening();

    QString shownText() const;
    int barValue() const;
    int barMaximum() const;

private:
    bool m_arabic;
    QLabel* m_text;
    QProgressBar* m_bar;
};

}  // namespace korval
