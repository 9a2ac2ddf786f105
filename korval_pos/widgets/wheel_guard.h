#pragma once
// A control that changes a value (a closed drop-down, a slider, a spin box or date field)
// takes the mouse wheel only while it has the keyboard focus: scrolling a form over one
// moves the page, not the value. Qt gives a drop-down the focus on the first wheel turn
// over it and then lets the wheel step its choice, and a slider steps without the focus
// at all, so a page scrolled under the pointer changed whatever it passed over (a unit
// "Box" became "Litre", a label's size shrank). Installed once on the application; it
// holds for every such control. Scroll bars keep the wheel: moving is what they are for.
#include <QObject>

class QApplication;
class QWidget;

namespace korval {

class WheelGuard : public QObject {
    Q_OBJECT
public:
    // Installs the guard on the application, once.
    static void install(QApplication& app);
    // The wheel over this widget goes to the page while it lacks the focus.
    static bool guards(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

}  // namespace korval
