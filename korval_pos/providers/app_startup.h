#pragma once
// Start-up after the settings store and the database service are open: the alert
// centre, the update checker, the app state, the device mode of a paired shop, the LAN
// server of a primary, and the first route.
#include <QString>
#include <QStringList>

#include <memory>

namespace korval {

class AppProvider;
class DatabaseService;
class LocalShared;
class PrimaryServerService;
class SellTabsProvider;
class UpdateChecker;

// "/import" when the first argument ends with ".tpos" (exactly so), else "/".
QString routeFromArguments(const QStringList& arguments);

struct AppServices {
    std::unique_ptr<UpdateChecker> updateChecker;
    std::unique_ptr<AppProvider> app;
    std::unique_ptr<SellTabsProvider> sellTabs;
    QString initialRoute;

    AppServices();
    AppServices(AppServices&&) noexcept;
    AppServices& operator=(AppServices&&) noexcept;
    ~AppServices();
};

// arguments: the command line without the program name. A LAN server that cannot
// start is logged ("[main] Failed to start primary server: ...") and start-up goes on.
AppServices startApplication(const QStringList& arguments, LocalShared& settings, DatabaseService& database,
                             PrimaryServerService& server);

// The toolkit's error reports (critical and fatal messages) are appended to the file:
// the text, "\n", and "null" for the stack trace they do not carry.
void installErrorLog(const QString& path);

}  // namespace korval
