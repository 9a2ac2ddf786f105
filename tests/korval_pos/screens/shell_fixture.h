#pragma once
// A whole application window over a real database and settings store in a temporary
// folder, under the offscreen platform.
#include "../services/service_fixture.h"
#include "korval_pos/main_window.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/providers/app_startup.h"
#include "korval_pos/screens/start/splash_screen.h"
#include "korval_pos/services/printing/print_service.h"
#include "korval_pos/widgets/shell/navigator.h"
#include "korval_shared/utils/local_shared.h"

#include <QPalette>
#include <QTest>

#include <memory>

namespace korval::test {

class ShellFixture : public ServiceFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    // The print queue over printerProgram when one is set.
    void usePrinterProgram();

    // The store of this installation (in the temporary folder).
    LocalShared& settings() { return *m_settings; }
    // Start-up over the open service, then the window at its initial route.
    MainWindow& startWindow(const QStringList& arguments = {});
    // A window at the given initial route over an initialised app state.
    MainWindow& openWindow(const QString& initialRoute);
    // The app state; one over the open service is made when no window has been yet.
    AppProvider& app();
    MainWindow& window() { return *m_window; }
    Navigator& navigator() { return m_window->navigator(); }

    User addUser(const QString& name, const QString& username, const QString& password, const QStringList& roles);
    // An administrator holding every role, signed in over a window at the device-mode page.
    User openAsAdministrator();
    // Waits until the top page is the route.
    bool waitForTop(const QString& route, int timeoutMs = 5000);
    template <class T>
    T* topAs()
    {
        return qobject_cast<T*>(navigator().top());
    }

    // What the window's print queue runs; none: the program beside the executable.
    PrinterProgram* printerProgram = nullptr;
    // Who is signed in stays signed in across new windows over the same service.
    void keepSignedIn(const std::optional<User>& signedIn);
    std::optional<User> signedIn() const;

    PosTerminalLink m_posLink;
    QPalette m_palette;
    std::unique_ptr<LocalShared> m_settings;
    AppServices m_services;
    // The service opening m_services.app was built over.
    int m_appOpening = -1;
    std::unique_ptr<MainWindow> m_window;
};

}  // namespace korval::test
