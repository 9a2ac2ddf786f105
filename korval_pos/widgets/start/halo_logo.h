#pragma once
// The product logo on a rounded white tile over a halo: a circle that grows while it
// fades out, again and again. The whole picture can be scaled about its centre.
#include <QColor>
#include <QWidget>

namespace korval {

class HaloLogo : public QWidget {
    Q_OBJECT
public:
    struct Look {
        int area;            // the square the picture stands in
        int tile;            // the white tile's side
        int tileRadius;
        qreal haloFrom;      // the halo's diameter at the start of a round
        qreal haloGrowth;    // added over a round
        qreal haloOpacity;   // at the start of a round, down to 0 at its end
        QColor haloColour;
    };
    static constexpr int kHaloMs = 2600;

    HaloLogo(const Look& look, QWidget* parent = nullptr);

    qreal halo() const { return m_halo; }
    void setHalo(qreal t);
    void setLogoScale(qreal scale);
    qreal haloDiameter() const { return m_look.haloFrom + m_look.haloGrowth * m_halo; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
    qreal m_halo = 0;
    qreal m_scale = 1;
};

}  // namespace korval
