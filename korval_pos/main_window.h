#pragma once
// The application's one window: frameless, holding the root navigator with the route
// table, the dialogs drawn inside it and the floating alert cards above everything.
// It follows the app state's language: texts and layout direction change in place.
#include "korval_pos/widgets/shell/page.h"

#include <QMainWindow>
#include <QSize>

#include <memory>

namespace korval {

class AlertCardLayer;
class AppProvider;
class ModalHost;
class Navigator;
class PrintService;
class UpdateBanner;
class UpdateChecker;
class WidgetWindowFrame;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Small enough for a 1366 × 768 screen less its task bar; a page that needs more
    // height scrolls.
    static constexpr QSize kMinimumSize{1000, 640};

    // Opens the initial route; a deeper one ("/import", "/device-mode") lies over the
    // splash screen. With an update checker, its banner stands above every page. The
    // pages print through `printing`; each of its failures is shown as a card.
    MainWindow(AppProvider& app, PrintService& printing, const QString& initialRoute, UpdateChecker* updates = nullptr,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    Navigator& navigator() const { return *m_navigator; }
    ModalHost& modals() const { return *m_modals; }
    AlertCardLayer& alerts() const { return *m_alerts; }
    AppContext& context() const { return *m_context; }
    UpdateBanner* updateBanner() const { return m_banner; }

    // The first showing: the screen's free area (maximised), restoring to a window
    // centred on the screen at a size that fits it.
    void showCentredMaximized();

    // Sets the active language from the app state, the layout direction and every text.
    void applyLanguage();

private:
    // A damaged shop file nobody has answered: asked of whoever signs in with the
    // settings right, said to anyone else; once per sign-in.
    void askAboutTheFile();

    AppProvider& m_app;
    std::unique_ptr<WidgetWindowFrame> m_frame;
    Navigator* m_navigator;
    UpdateBanner* m_banner = nullptr;
    AlertCardLayer* m_alerts;
    ModalHost* m_modals;
    std::unique_ptr<AppContext> m_context;
    QString m_fileAskedOf;  // the user last asked or told; empty: nobody yet
};

}  // namespace korval
