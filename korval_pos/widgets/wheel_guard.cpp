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
    // The turn goes to the page under the drop-down, as if the drop-down were not there.
    // Qt hands a sent wheel event to no parent, so the walk up is ours.
    const auto* wheel = static_cast<QWheelEvent*>(event);
    for (QWidget* under = combo->parentWidget(); under; under = under->parentWidget()) {
        QWheelEvent forwarded(combo->mapTo(under, wheel->position()), wheel->globalPosition(), wheel->pixelDelta(),
                              wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(),
                              wheel->source());
        forwarded.ignore();
        QCoreApplication::sendEvent(under, &forwarded);
        if (forwarded.isAccepted() || under->isWindow()) break;
    }
    return true;
}

}  // namespace korval
