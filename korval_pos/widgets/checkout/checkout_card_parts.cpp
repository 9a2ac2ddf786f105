/*
 * Builds the top row of a picker's card and returns plain pointers to its parts. The icon, title
 * and subtitle start without text and the close button without an action, so the caller fills and
 * connects them.
 */
#include "korval_pos/widgets/checkout/checkout_card_parts.h"

#include "korval_pos/widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace korval {

CardHeader makeCardHeader(QWidget* parent)
{
    CardHeader h{};
    // The row is created without a parent, so nothing owns it until the caller adds it to a
    // layout.
    h.row = new QHBoxLayout();
    h.icon = new QLabel(parent);
    h.icon->setFixedSize(44, 44);
    h.icon->setAlignment(Qt::AlignCenter);
    h.icon->setStyleSheet(QStringLiteral("font-size: 20px; border-radius: 12px; background: %1;")
                              .arg(theme::css(theme::kBrand, 0.1)));
    auto* titles = new QVBoxLayout();
    titles->setSpacing(2);
    h.title = new QLabel(parent);
    h.title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: #181D1C;"));
    h.subtitle = new QLabel(parent);
    h.subtitle->setStyleSheet(QStringLiteral("font-size: 13px; color: #6F7977;"));
    titles->addWidget(h.title);
    titles->addWidget(h.subtitle);
    h.close = new QToolButton(parent);
    h.close->setText(QStringLiteral("✕"));
    h.close->setStyleSheet(QStringLiteral("QToolButton { color: #37474F; background: transparent; border: none;"
                                          " font-size: 16px; padding: 4px 8px; border-radius: 14px; }"
                                          "QToolButton:hover { background: #EEF1F0; }"));
    h.close->setCursor(Qt::PointingHandCursor);
    h.row->addWidget(h.icon);
    h.row->addSpacing(8);
    // The stretch of 1 gives the titles the spare width, which pushes the close button to the far
    // edge.
    h.row->addLayout(titles, 1);
    h.row->addWidget(h.close, 0, Qt::AlignTop);
    return h;
}

}  // namespace korval
