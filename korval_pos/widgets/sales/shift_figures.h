#pragma once
// The four figure cards above the shifts list: all matching shifts, the open and the
// finished ones among them (the whole list's, not the page's), and the page number.
#include <QWidget>

class QLabel;

namespace korval {

class ShiftFigures : public QWidget {
    Q_OBJECT
public:
    explicit ShiftFigures(QWidget* parent = nullptr);

    void setFigures(long long total, long long active, long long completed, int page);
    void retranslate();

    // Card order: total, active, completed, current page.
    QString value(int card) const;
    QString label(int card) const;

private:
    QLabel* m_labels[4];
    QLabel* m_values[4];
};

}  // namespace korval
