#include "korval_pos/widgets/wheel_guard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QWheelEvent>

namespace korval {

void WheelGuard::install(QApplication& app)
{
    if (app.findChild<WheelGuard*>(QString(), Qt::FindDirectChildrenOnly)) return;
    app.installEventFilter(new WheelGuard(&app));
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Polish) {
        // The wheel no longer gives a drop-down the focus; a click or Tab still does.
        if (auto* combo = qobject_cast<QComboBox*>(watched); combo && combo->focusPolicy() == Qt::WheelFocus)
            combo->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    if (event->type() != QEvent::Wheel) return false;
    auto* combo = qobject_cast<QComboBox*>(watched);
    if (!combo || combo->hasFocus() || combo->view()->isVisible()) return false;
    // Ignored and handled: the application hands the turn on to the page under it.
    event->ignore();
    return true;
}

}  // namespace korval
