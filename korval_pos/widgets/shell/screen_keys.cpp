/*
 * Ties shortcuts and keyboard focus to one page: bind() gives the page its keys, and a watch on
 * the application's focus hands it to the home widget when it drops to nothing. The object is a
 * child of the page and goes with it.
 */
#include "korval_pos/widgets/shell/screen_keys.h"

#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/shell/navigator.h"
#include "korval_pos/widgets/shell/page.h"

#include <QApplication>
#include <QPointer>
#include <QShortcut>
#include <QTimer>

namespace korval {

ScreenKeys::ScreenKeys(RoutePage& page, QWidget* home) : QObject(&page), m_page(page), m_home(home)
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now) return;
        // Checked once the change is over: a widget being deleted gives the focus up
        // before its parent knows it is gone.
        QPointer<ScreenKeys> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && !QApplication::focusWidget() && self->holdsWindow()) self->takeFocus();
        });
    });
}

QShortcut* ScreenKeys::bind(const QKeySequence& keys, std::function<void()> action, bool autoRepeat)
{
    auto* shortcut = new QShortcut(keys, &m_page, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    shortcut->setAutoRepeat(autoRepeat);
    connect(shortcut, &QShortcut::activated, this, [this, action = std::move(action)] {
        // Asked at each press, not when bound, so one binding falls silent and answers again as
        // dialogs open and close.
        if (!m_page.context().modals.isOpen()) action();
    });
    return shortcut;
}

bool ScreenKeys::holdsWindow() const
{
    // Switching to another application also leaves no focus widget; the active-window test keeps
    // that from counting as a lost focus.
    return m_page.isVisible() && m_page.navigator().isTop(&m_page) && m_page.window()->isActiveWindow() &&
           !m_page.context().modals.isOpen();
}

void ScreenKeys::takeFocus()
{
    if (!m_page.isVisible() || !m_page.navigator().isTop(&m_page) || m_page.context().modals.isOpen()) return;
    // isAncestorOf() is false for null, so home also takes the focus when nothing has it.
    if (!m_home->isVisible() || m_page.isAncestorOf(QApplication::focusWidget())) return;
    m_home->setFocus(Qt::OtherFocusReason);
}

void ScreenKeys::takeFocusBack()
{
    if (!m_page.isVisible() || !m_page.navigator().isTop(&m_page) || m_page.context().modals.isOpen()) return;
    if (m_home->isVisible()) m_home->setFocus(Qt::OtherFocusReason);
}

}  // namespace korval
