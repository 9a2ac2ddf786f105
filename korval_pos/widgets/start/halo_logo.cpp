/*
 * Paints the logo from two changing values, the halo's phase and the overall scale, and a fixed
 * look. The constructor hands setHalo() to loopWhileShown() as the step of the loop; both setters
 * store their value and request a repaint. paintEvent() draws from back to front: halo, shadow,
 * tile, mark.
 */
#include "korval_pos/widgets/start/halo_logo.h"

#include "korval_pos/widgets/animations.h"
#include "korval_pos/widgets/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace korval {

HaloLogo::HaloLogo(const Look& look, QWidget* parent) : QWidget(parent), m_look(look)
{
    setFixedSize(look.area, look.area);
    setAttribute(Qt::WA_TranslucentBackground);
    loopWhileShown(this, kHaloMs, [this](qreal t) { setHalo(t); });
}

void HaloLogo::setHalo(qreal t)
{
    m_halo = t;
    update();
}

void HaloLogo::setLogoScale(qreal scale)
{
    m_scale = scale;
    update();
}

void HaloLogo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    // The origin moves to the centre before scaling, so the picture grows about its middle and the
    // shapes below use coordinates around zero.
    p.translate(centre);
    p.scale(m_scale, m_scale);

    QColor halo = m_look.haloColour;
    // With an opacity of 0.4 and a phase of 0.25, the halo is drawn at 0.4 * 0.75 = 0.3.
    halo.setAlphaF(static_cast<float>(m_look.haloOpacity * (1 - m_halo)));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    const qreal r = haloDiameter() / 2;
    p.drawEllipse(QPointF(), r, r);

    // A soft shadow of the brand colour under the tile.
    const qreal half = m_look.tile / 2.0;
    // Four faint layers overlap, so the shadow is densest near the tile. The largest, i = 4,
    // reaches 4 pixels out at each side, none above and 8 below, because of the shift by 4.
    for (int i = 4; i >= 1; --i) {
        QColor shade = theme::kBrand;
        shade.setAlphaF(0.03f);
        p.setBrush(shade);
        p.drawRoundedRect(QRectF(-half - i, -half - i + 4, m_look.tile + 2 * i, m_look.tile + 2 * i),
                          m_look.tileRadius + i, m_look.tileRadius + i);
    }
    const QRectF tile(-half, -half, m_look.tile, m_look.tile);
    p.setBrush(Qt::white);
    p.drawRoundedRect(tile, m_look.tileRadius, m_look.tileRadius);

    // The mark: a brand-coloured rounded square with the initial.
    const QRectF mark = tile.adjusted(m_look.tile * 0.14, m_look.tile * 0.14, -m_look.tile * 0.14, -m_look.tile * 0.14);
    QLinearGradient gradient(mark.topLeft(), mark.bottomRight());
    gradient.setColorAt(0, theme::kBrand);
    gradient.setColorAt(1, QColor(0x4F, 0xB3, 0xA9));
    p.setBrush(gradient);
    p.drawRoundedRect(mark, m_look.tileRadius * 0.8, m_look.tileRadius * 0.8);
    QFont font = p.font();
    font.setBold(true);
    // The mark is 72 % of the tile: a tile of 100 gives a mark of 72 and a letter of 44 pixels.
    font.setPixelSize(static_cast<int>(mark.height() * 0.62));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(mark, Qt::AlignCenter, QStringLiteral("K"));
}

}  // namespace korval
