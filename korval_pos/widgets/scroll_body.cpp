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
    // The page's background shows through.
    scroll->viewport()->setAutoFillBackground(false);
    setScrollingBody(scroll, body);
    if (page->layout()) page->layout()->addWidget(scroll);
    return scroll;
}

void setScrollingBody(QScrollArea* scroll, QWidget* body)
{
    scroll->setWidget(body);
    body->setAutoFillBackground(false);  // the scroll area fills it with the window colour otherwise
}

}  // namespace korval
