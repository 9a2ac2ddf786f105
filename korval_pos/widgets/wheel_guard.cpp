#include "korval_pos/widgets/wheel_guard.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QWheelEvent>

namespace korval {

void WheelGuard::install(QApplication& app)
{
    if (app.findChild<WheelGuard*>(QString(), Qt::FindDirectChildrenOnly)) return;
    app.installEventFilter(new WheelGuard(&app));
}

bool WheelGuard::guards(const QWidget* widget)
{
    if (!widget) return false;
    if (qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)) return true;
    return qobject_cast<const QAbstractSlider*>(widget) && !qobject_cast<const QScrollBar*>(widget);
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Polish) {
        // The wheel no longer gives a control the focus; a click or Tab still does.
        if (auto* widget = qobject_cast<QWidget*>(watched); guards(widget) && widget->focusPolicy() == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    if (event->type() != QEvent::Wheel) return false;
    auto* control = qobject_cast<QWidget*>(watched);
    if (!guards(control) || control->hasFocus()) return false;
    if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->view()->isVisible()) return false;
    // The turn goes to the page under the control, as if the control were not there.
    // Qt hands a sent wheel event to no parent, so the walk up is ours.
    const auto* wheel = static_cast<QWheelEvent*>(event);
    for (QWidget* under = control->parentWidget(); under; under = under->parentWidget()) {
        QWheelEvent forwarded(control->mapTo(under, wheel->position()), wheel->globalPosition(), wheel->pixelDelta(),
                              wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(),
                              wheel->source());
        forwarded.ignore();
        QCoreApplication::sendEvent(under, &forwarded);
        if (forwarded.isAccepted() || under->isWindow()) break;
    }
    return true;
}

}  // namespace korval
