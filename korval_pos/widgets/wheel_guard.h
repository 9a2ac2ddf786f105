#pragma once
// A closed drop-down takes the mouse wheel only while it has the keyboard focus:
// scrolling a form over one moves the page, not the choice. Qt gives a drop-down the
// focus on the first wheel turn over it and then lets the wheel step its choice, so a
// page scrolled under the pointer changed whatever it passed over (a unit "Box" became
// "Litre"). Installed once on the application; it holds for every drop-down.
#include <QObject>

class QApplication;

namespace korval {

class WheelGuard : public QObject {
    Q_OBJECT
public:
    // Installs the guard on the application, once.
    static void install(QApplication& app);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

}  // namespace korval
