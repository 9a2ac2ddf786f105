#pragma once
// The keys of a screen (F7 to F10 and the like) and its hold on the keyboard focus. A
// key answers wherever the focus is inside the screen (a field, a button, the tab bar)
// and never while a dialog is open. When the focus drops to nothing while the screen
// is the window's page (a picked drop-down row gives it up, the widget holding it went
// away), the screen's home widget takes it back, so the keys keep answering without a
// click into the screen first.
#include <QObject>

#include <functional>

class QKeySequence;
class QShortcut;
class QWidget;

namespace korval {

class RoutePage;

class ScreenKeys : public QObject {
    Q_OBJECT
public:
    // home: the page's widget that holds the focus when nothing else inside it does.
    ScreenKeys(RoutePage& page, QWidget* home);

    // The action runs on the keys while no dialog is open; a held key repeats it unless
    // told otherwise.
    QShortcut* bind(const QKeySequence& keys, std::function<void()> action, bool autoRepeat = true);

    // Home takes the focus unless the focus is inside the page already, a dialog is open,
    // or the page is not the one shown.
    void takeFocus();
    // Home takes the focus even from a field of the page (a finished sale sends the next
    // scan to the scanner, not to the customer field last used); still not over a dialog.
    void takeFocusBack();

private:
    bool holdsWindow() const;

    RoutePage& m_page;
    QWidget* m_home;
};

}  // namespace korval
