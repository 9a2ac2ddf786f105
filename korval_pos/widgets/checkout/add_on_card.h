#pragma once
// One add-on in the picker's grid: its picture (cropped to fill, a food glyph without
// one), name on at most two lines and tax-inclusive price. A chosen card is tinted with
// a check mark and an accent border; the change of look takes 200 ms, and the card
// shrinks a little while it is pressed. A click toggles it through the picker.
#include "korval_shared/models/item.h"

#include <QWidget>

class QVariantAnimation;

namespace korval {

class ModernAddsCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSelectMs = 200;
    static constexpr int kPressMs = 150;

    explicit ModernAddsCard(const Item& item, QWidget* parent = nullptr);

    const Item& item() const { return m_item; }
    QString id() const { return m_item.id.value_or(QString()); }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QString priceText() const;
    qreal pressScale() const { return m_pressScale; }

signals:
    void tapped(const QString& id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void pressTo(qreal scale);

    Item m_item;
    bool m_selected = false;
    bool m_pressed = false;
    qreal m_selectedLook = 0;  // 0 plain, 1 chosen
    qreal m_pressScale = 1;
    QVariantAnimation* m_selectAnimation = nullptr;
    QVariantAnimation* m_pressAnimation = nullptr;
};

}  // namespace korval
