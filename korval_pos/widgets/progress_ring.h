#pragma once
// The endless circular progress indicator: a three-quarter arc turning round in one
// colour. It turns only while shown.
#include <QColor>
#include <QWidget>

class QPainter;
class QVariantAnimation;

namespace korval {

class ProgressRing : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTurnMs = 900;

    ProgressRing(int diameter, qreal stroke, const QColor& colour, QWidget* parent = nullptr);
    void setColour(const QColor& colour);
    QColor colour() const { return m_colour; }
    bool isTurning() const;

    // The ring inside box at turn (0 to 1); for widgets that draw it among their own content.
    static void paint(QPainter& painter, const QRectF& box, qreal stroke, const QColor& colour, qreal turn);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_stroke;
    QColor m_colour;
    qreal m_turn = 0;
    QVariantAnimation* m_animation;
};

}  // namespace korval
