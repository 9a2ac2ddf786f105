/*
 * Paints one add-on card by hand from two running values, the chosen look and the press scale,
 * whose animations store each step and ask for a repaint. setSelected moves the look, and the
 * mouse handlers move the scale through pressTo. A click does not choose the card here: it emits
 * tapped with the id, and the look follows once setSelected is called from outside. Border,
 * shadow, tint and check mark are worked out from the same look, so they change in step.
 */
#include "korval_pos/widgets/checkout/add_on_card.h"

#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/widgets/animations.h"
#include "korval_pos/widgets/item_picture.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/extensions.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace korval {

namespace {

const QColor kBorder{0xE0, 0xE0, 0xE0};
const QColor kInk{0x26, 0x32, 0x38};
const QColor kPlaceholder{0xB0, 0xBE, 0xC5};

// The text broken into at most `lines` lines of the width, the last one cut with an
// ellipsis when the text goes on.
QStringList wrapped(const QString& text, const QFont& font, int width, int lines)
{
    QStringList out;
    QTextLayout layout(text, font);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (out.size() + 1 == lines) {
            // The last allowed line takes all the text that is left, not just its own words, so
            // the ellipsis appears only when that rest is too wide. With two lines, the second
            // gets everything after the first.
            out << QFontMetrics(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        out << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return out;
}

}  // namespace

ModernAddsCard::ModernAddsCard(const Item& item, QWidget* parent) : QWidget(parent), m_item(item)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setObjectName(QStringLiteral("addOnCard-") + id());
}

QString ModernAddsCard::priceText() const
{
    // An add-on without a price reads as 0.
    return DoubleActions::formatCurrency(m_item.price.value_or(0)) + QStringLiteral(" ") + KitTexts::of().currencySign();
}

void ModernAddsCard::setSelected(bool selected)
{
    if (selected == m_selected) return;
    m_selected = selected;
    if (m_selectAnimation) m_selectAnimation->stop();
    // Starts from the look as it stands, not from 0 or 1, so a card switched back halfway turns
    // round without a jump.
    m_selectAnimation = animateValue(this, kSelectMs, m_selectedLook, selected ? 1 : 0, QEasingCurve::InOutQuad,
                                     [this](qreal t) {
                                         m_selectedLook = t;
                                         update();
                                     });
    connect(m_selectAnimation, &QObject::destroyed, this, [this] { m_selectAnimation = nullptr; });
}

void ModernAddsCard::pressTo(qreal scale)
{
    if (m_pressAnimation) m_pressAnimation->stop();
    m_pressAnimation = animateValue(this, kPressMs, m_pressScale, scale, QEasingCurve::InOutQuad, [this](qreal s) {
        m_pressScale = s;
        update();
    });
    connect(m_pressAnimation, &QObject::destroyed, this, [this] { m_pressAnimation = nullptr; });
}

// Only the left button presses the card. The base handler is not called for it, so the event stays
// accepted and the release comes here too.
void ModernAddsCard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    m_pressed = true;
    pressTo(0.95);
}

void ModernAddsCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    pressTo(1);
    // A release outside the card ends the press without a tap. The press is already undone when
    // the signal goes out, so a slot finds the card at rest.
    if (rect().contains(event->position().toPoint())) emit tapped(id());
}

void ModernAddsCard::leaveEvent(QEvent* event)
{
    // Leaving drops the press, so a later release is passed to the base class and emits nothing.
    if (m_pressed) {
        m_pressed = false;
        pressTo(1);
    }
    QWidget::leaveEvent(event);
}

void ModernAddsCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal t = m_selectedLook;
    const QColor accent = theme::kBrand;
    const QPointF centre = QRectF(rect()).center();
    // Moving the origin to the centre and back makes the card shrink towards its middle instead of
    // its top left corner.
    p.translate(centre);
    p.scale(m_pressScale, m_pressScale);
    p.translate(-centre);

    // The margins leave room for the shadow: fully chosen, its widest layer reaches 3 * (1 + 1) =
    // 6 pixels below the card, within the 7 kept free.
    const QRectF card = QRectF(rect()).adjusted(4, 3, -4, -7);
    constexpr qreal radius = 14;
    // The shadow grows with the chosen look.
    for (int i = 3; i >= 1; --i) {
        // The outer layer is drawn first and is the faintest: plain, the alphas are 2, 4 and 6
        // from the outside in; chosen, 5, 10 and 16.
        QColor shade(0, 0, 0, static_cast<int>((6 + 10 * t) * (4 - i) / 3));
        p.setPen(Qt::NoPen);
        p.setBrush(shade);
        p.drawRoundedRect(card.adjusted(-i + 1, 1 + i * (0.6 + t), i - 1, i * (1 + t)), radius + i, radius + i);
    }
    p.setBrush(mixColours(Qt::white, mixColours(Qt::white, accent, 0.08), t));
    // Grows from 1 to 2 pixels. The outline is inset by half of it because a pen is centred on its
    // path.
    const qreal border = 1 + t;
    p.setPen(QPen(mixColours(kBorder, accent, t), border));
    p.drawRoundedRect(card.adjusted(border / 2, border / 2, -border / 2, -border / 2), radius, radius);

    // The picture fills the upper part, its top corners rounded with the card.
    const QRectF picture(card.left() + border, card.top() + border, card.width() - 2 * border, card.height() * 0.56);
    QPainterPath clip;
    // The rounded shape runs 14 pixels past the picture, so its lower corners fall outside the box
    // it is intersected with and the picture's bottom edge stays straight.
    clip.addRoundedRect(picture.adjusted(0, 0, 0, radius), radius - 1, radius - 1);
    p.save();
    p.setClipPath(clip.intersected([&] {
        QPainterPath box;
        box.addRect(picture);
        return box;
    }()));
    p.fillRect(picture, QColor(0xF1, 0xF4, 0xF5));
    drawPicture(p, picture.toRect(), m_item.image, true, QStringLiteral("🍽"), kPlaceholder);
    if (t > 0) {
        p.fillRect(picture, QColor(accent.red(), accent.green(), accent.blue(), static_cast<int>(70 * t)));
    }
    // Ends the clip; the mark and the texts below are drawn without it.
    p.restore();
    if (t > 0) {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // 32 is the mark's 24 pixels plus the same gap of 8 that it keeps from the left edge in a
        // right-to-left layout.
        const QRectF mark(rtl ? picture.left() + 8 : picture.right() - 32, picture.top() + 8, 24, 24);
        p.setOpacity(t);
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(accent);
        p.drawEllipse(mark);
        QFont tick = font();
        tick.setBold(true);
        tick.setPixelSize(14);
        p.setFont(tick);
        p.drawText(mark, Qt::AlignCenter, QStringLiteral("✓"));
        p.setOpacity(1);
    }

    // Name and price share this box: the name runs down from its top, the price sits on its bottom
    // edge.
    const QRectF text(card.left() + 10, picture.bottom() + 6, card.width() - 20, card.bottom() - picture.bottom() - 12);
    QFont nameFont = font();
    nameFont.setBold(true);
    nameFont.setPixelSize(13);
    p.setFont(nameFont);
    p.setPen(mixColours(kInk, accent, t));
    const QStringList lines = wrapped(m_item.displayName(), nameFont, static_cast<int>(text.width()), 2);
    const qreal lineHeight = QFontMetricsF(nameFont).height();
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(QRectF(text.left(), text.top() + i * lineHeight, text.width(), lineHeight),
                   Qt::AlignHCenter | Qt::AlignVCenter, lines[i]);
    QFont priceFont = font();
    priceFont.setPixelSize(13);
    priceFont.setWeight(QFont::DemiBold);
    p.setFont(priceFont);
    p.setPen(accent);
    p.drawText(text, Qt::AlignHCenter | Qt::AlignBottom, priceText());
}

}  // namespace korval
