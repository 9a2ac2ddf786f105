#pragma once
// The coloured header of a list table: the column labels in white over the primary
// colour, each above its column of the body (also in right-to-left layouts and beside a
// vertical scroll bar).
#include <QWidget>

namespace korval {

class ListTableView;

class ListTableHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 50;

    explicit ListTableHeader(ListTableView* view, QWidget* parent = nullptr);
    QStringList labels() const;
    // Where column `column`'s label is drawn, in the header's coordinates.
    QRect labelRect(int column) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ListTableView* m_view;
};

}  // namespace korval
