#include "korval_pos/widgets/shell/window_frame.h"

#include <QCoreApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace korval {

QRect fitOnScreen(const QRect& window, const QRect& available, const QSize& minimum)
{
    const QSize size = window.size().boundedTo(available.size()).expandedTo(minimum);
    const int x = std::max(available.left(), std::min(window.x(), available.right() + 1 - size.width()));
    const int y = std::max(available.top(), std::min(window.y(), available.bottom() + 1 - size.height()));
    return QRect(QPoint(x, y), size);
}

void WidgetWindowFrame::startMove()
{
    if (QWindow* handle = m_window->windowHandle()) handle->startSystemMove();
}

void WidgetWindowFrame::minimize() { m_window->showMinimized(); }

void WidgetWindowFrame::toggleMaximized()
{
    if (!m_window->isMaximized()) {
        m_window->showMaximized();
        return;
    }
    m_window->showNormal();
    // The size it had before may not suit this screen (another screen, another
    // resolution): a restored window lies on the screen, its title bar reachable.
    if (const QScreen* screen = m_window->screen())
        m_window->setGeometry(fitOnScreen(m_window->geometry(), screen->availableGeometry(), m_window->minimumSize()));
}

bool WidgetWindowFrame::isMaximized() const { return m_window->isMaximized(); }

void WidgetWindowFrame::close() { QCoreApplication::exit(0); }

}  // namespace korval
