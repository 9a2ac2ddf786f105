/*
 * Passes move, minimize and maximize requests to the widget it holds, while close ends the
 * application's event loop with code 0.
 */
#include "korval_pos/widgets/window_frame.h"

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

namespace korval {

void WidgetWindowFrame::startMove()
{
    // windowHandle() is null before the native window exists; the move is then skipped.
    if (QWindow* handle = m_window->windowHandle()) handle->startSystemMove();
}

void WidgetWindowFrame::minimize() { m_window->showMinimized(); }

void WidgetWindowFrame::toggleMaximized()
{
    if (m_window->isMaximized())
        m_window->showNormal();
    else
        m_window->showMaximized();
}

bool WidgetWindowFrame::isMaximized() const { return m_window->isMaximized(); }

void WidgetWindowFrame::close() { QCoreApplication::exit(0); }

}  // namespace korval
