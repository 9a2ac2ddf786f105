#pragma once
// A layout that lines its items up in reading order and starts a new line when the next
// one does not fit; follows the parent's layout direction. Chips, page buttons.
#include <QLayout>
#include <QList>

namespace korval {

class FlowLayout : public QLayout {
public:
    // gap: between items on a line and between lines.
    explicit FlowLayout(int gap, QWidget* parent = nullptr);
    ~FlowLayout() override;

    // Lines centred in the width instead of packed at the start.
    void setCentred(bool centred);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // Everything on one line.
    QSize sizeHint() const override;
    // The widest item.
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> m_items;
    int m_gap;
    bool m_centred = false;
};

}  // namespace korval
