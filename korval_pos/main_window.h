#pragma once
// The application's one window: frameless, holding the root navigator with the route
// table, the dialogs drawn inside it and the floating alert cards above everything.
// It follows the app state's language: texts and layout direction change in place.
#include "korval_pos/widgets/page.h"

#include <QMainWindow>

#include <memory>

namespace korval {

class AlertCardLayer;
class AppProvider;
class ModalHost;
class Navigator;
class WindowFrame;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Opens the initial route; a deeper one ("/import", "/device-mode") lies over the
    // splash screen.
    MainWindow(AppProvider& app, const QString& initialRoute, QWidget* parent = nullptr);
    ~MainWindow() override;

    Navigator& navigator() const { return *m_navigator; }
    ModalHost& modals() const { return *m_modals; }
    AlertCardLayer& alerts() const { return *m_alerts; }
    AppContext& context() const { return *m_context; }

    // Sets the active language from the app state, the layout direction and every text.
    void applyLanguage();

private:
    AppProvider& m_app;
    std::unique_ptr<WindowFrame> m_frame;
    Navigator* m_navigator;
    AlertCardLayer* m_alerts;
    ModalHost* m_modals;
    std::unique_ptr<AppContext> m_context;
};

}  // namespace korval
