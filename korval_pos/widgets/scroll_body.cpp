#include "korval_pos/widgets/scroll_body.h"

#include <QLayout>
#include <QScrollArea>

namespace korval {

QScrollArea* addScrollingBody(QWidget* page, QWidget* body)
{
    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body);
    // The page's background shows through.
    scroll->viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);
    if (page->layout()) page->layout()->addWidget(scroll);
    return scroll;
}

}  // namespace korval
