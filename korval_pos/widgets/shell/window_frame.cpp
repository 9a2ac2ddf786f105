/*
 * Carries out the title bar's requests on a top-level widget. toggleMaximized() asks
 * isMaximized(), which compares the geometry with the screen's free area instead of keeping a
 * flag. maximize() remembers the normal geometry first, and restore() passes it through
 * fitOnScreen() before using it.
 */
#include "korval_pos/widgets/shell/window_frame.h"

#include <QCoreApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace korval {

QRect fitOnScreen(const QRect& window, const QRect& available, const QSize& minimum)
{
    // The minimum is applied last, so it wins over a smaller area.
    const QSize size = window.size().boundedTo(available.size()).expandedTo(minimum);
    // QRect::right() is left + width - 1, hence the + 1. In an area from 0 to 1919, a window 1000
    // wide at x = 1500 moves to 920; one 2000 wide would get -80, and the outer max keeps it at 0.
    const int x = std::max(available.left(), std::min(window.x(), available.right() + 1 - size.width()));
    const int y = std::max(available.top(), std::min(window.y(), available.bottom() + 1 - size.height()));
    return QRect(QPoint(x, y), size);
}

void WidgetWindowFrame::startMove()
{
    if (QWindow* handle = m_window->windowHandle()) handle->startSystemMove();
}

void WidgetWindowFrame::minimize() { m_window->showMinimized(); }

QRect WidgetWindowFrame::available() const
{
    const QScreen* screen = m_window->screen();
    return screen ? screen->availableGeometry() : QRect();
}

void WidgetWindowFrame::toggleMaximized()
{
    if (isMaximized()) restore();
    else maximize();
}

void WidgetWindowFrame::maximize()
{
    const QRect area = available();
    if (area.isEmpty()) return;
    // Maximising twice must not replace the remembered geometry with the maximised one.
    if (!isMaximized()) m_normal = m_window->geometry();
    if (m_window->isMinimized()) m_window->showNormal();
    m_window->setGeometry(area);
}

void WidgetWindowFrame::restore()
{
    if (m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) m_window->showNormal();
    const QRect area = available();
    // Never maximised by this frame: the smallest window, centred.
    QRect normal = m_normal;
    // A remembered geometry equal to the free area would leave the window maximised.
    if (!normal.isValid() || normal == area) {
        normal = QRect(QPoint(), m_window->minimumSize());
        normal.moveCenter(area.center());
    }
    // The size it had before may not suit this screen (another screen, another
    // resolution): a restored window lies on the screen, its title bar reachable.
    m_window->setGeometry(area.isEmpty() ? normal : fitOnScreen(normal, area, m_window->minimumSize()));
}

bool WidgetWindowFrame::isMaximized() const
{
    if (m_window->isMaximized()) return true;
    const QRect area = available();
    return !area.isEmpty() && m_window->geometry() == area;
}

void WidgetWindowFrame::close() { QCoreApplication::exit(0); }

}  // namespace korval
