/*
 * Builds the coloured band that heads a payment card, and handles a card's opening animation and
 * its later growth. The header function returns plain pointers to the labels and the close button.
 * They are children of the band, and the band is a child of the card, so Qt's parent ownership
 * frees them together. The caller still has to put the band into its own layout and connect the
 * close button.
 */
#include "korval_pos/widgets/checkout/payment_dialog_parts.h"

#include "korval_pos/widgets/animations.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace korval {

DialogHeader makeDialogHeader(QWidget* card, const QColor& colour, const QString& icon, const QString& title,
                              const QString& subtitle, int radius)
{
    DialogHeader h;
    h.widget = new QWidget(card);
    h.widget->setObjectName(QStringLiteral("dialogHeader"));
    h.widget->setAttribute(Qt::WA_StyledBackground);
    // The second arg fills both %2 places, so one radius rounds the two top corners while the
    // bottom ones stay square against the card's body.
    h.widget->setStyleSheet(QStringLiteral("#dialogHeader { background: %1; border-top-left-radius: %2px;"
                                           " border-top-right-radius: %2px; }")
                                .arg(colour.name())
                                .arg(radius));
    auto* row = new QHBoxLayout(h.widget);
    row->setContentsMargins(20, 14, 14, 14);
    row->setSpacing(12);
    h.icon = new QLabel(icon, h.widget);
    h.icon->setObjectName(QStringLiteral("dialogIcon"));
    h.icon->setAlignment(Qt::AlignCenter);
    h.icon->setFixedSize(44, 44);
    h.icon->setStyleSheet(QStringLiteral("color: white; font-size: 22px; background: rgba(255,255,255,0.2);"
                                         " border-radius: 12px;"));
    auto* titles = new QVBoxLayout();
    titles->setSpacing(2);
    h.title = new QLabel(title, h.widget);
    h.title->setStyleSheet(QStringLiteral("color: white; font-size: 18px; font-weight: bold; background: transparent;"));
    h.subtitle = new QLabel(subtitle, h.widget);
    h.subtitle->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.85); font-size: 13px; background: transparent;"));
    // A subtitle that reads the same in both languages still stands at the reading side.
    const Qt::Alignment side =
        Qt::AlignAbsolute | (QGuiApplication::layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    // AlignAbsolute in side keeps Qt from mirroring left and right again for right-to-left text.
    for (QLabel* l : {h.title, h.subtitle}) l->setAlignment(side | Qt::AlignVCenter);
    titles->addWidget(h.title);
    titles->addWidget(h.subtitle);
    h.close = new QToolButton(h.widget);
    h.close->setText(QStringLiteral("✕"));
    h.close->setFocusPolicy(Qt::NoFocus);
    h.close->setCursor(Qt::PointingHandCursor);
    h.close->setStyleSheet(QStringLiteral("QToolButton { color: white; background: rgba(255,255,255,0.18); border: none;"
                                          " border-radius: 14px; padding: 6px; }"));
    row->addWidget(h.icon);
    row->addLayout(titles, 1);
    row->addWidget(h.close, 0, Qt::AlignTop);
    return h;
}

void playDialogOpening(QWidget* card, int ms)
{
    // OutBack carries v past 1 before it settles. At v = 1.1 the scale is 1.02, which is the
    // overshoot, while the opacity is held at 1.
    enterThenDropEffect(card, ms, QEasingCurve::OutBack, [](TransformFadeEffect* effect, qreal v) {
        effect->setOpacity(std::min<qreal>(1, v));
        effect->setScale(0.8 + 0.2 * v);
    });
}

void growToContent(QWidget* card)
{
    // A widget shown just before this call counts in the size hint only once the layout has been
    // brought up to date.
    if (QLayout* own = card->layout()) own->activate();
    int wanted = card->sizeHint().height();
    // Word-wrapped text needs more height on a narrow card, so the height at the present width
    // counts too.
    if (card->hasHeightForWidth()) wanted = std::max(wanted, card->heightForWidth(card->width()));
    const QWidget* parent = card->parentWidget();
    if (parent) wanted = std::min(wanted, parent->height());
    const int grow = wanted - card->height();
    // The card never shrinks here.
    if (grow <= 0) return;
    // Half the growth goes upwards. With y 100, height 500, 560 wanted and a parent 600 high, top
    // is 70, then 40 so that the bottom edge stays inside.
    const int top = std::max(0, card->y() - grow / 2);
    card->setGeometry(card->x(), parent ? std::min(top, parent->height() - wanted) : top, card->width(), wanted);
}

}  // namespace korval
