#pragma once
// Start-up after the settings store and the database service are open: the alert
// centre, the update checker, the app state, the device mode of a paired shop, the LAN
// server of a primary, and the first route. It words nothing: what the user must be
// told goes out as values to the notices the shell hands it.
#include "korval_pos/providers/open_order_saver.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace korval {

class AppProvider;
class DatabaseService;
class LocalShared;
class PrimaryServerService;
class PrintService;
class SecureStorage;
class UpdateChecker;

// "/import" when the first argument ends with ".tpos" (exactly so), else "/".
QString routeFromArguments(const QStringList& arguments);

// A database the user is warned of once the window shows.
struct StartupWarning {
    enum Kind { Damaged };
    Kind kind;
    QString detail;  // Damaged: what the check found

    bool operator==(const StartupWarning&) const = default;
};

// How the shell tells the user what start-up's services met; an empty one tells nothing.
struct ShellNotices {
    std::function<void(const StartupWarning&)> startupWarning;
    std::function<void(const OpenOrderFailure&)> openOrderFailure;
};

struct AppServices {
    std::unique_ptr<UpdateChecker> updateChecker;
    std::unique_ptr<AppProvider> app;
    // Saves the open orders of table-bound tabs; flushed when the application quits.
    std::unique_ptr<OpenOrderSaver> openOrders;
    // The one queue every document is printed through, over the printing program beside
    // the executable.
    std::unique_ptr<PrintService> printing;
    QString initialRoute;
    // What the user is warned of once the window shows (a damaged database).
    std::vector<StartupWarning> startupWarnings;

    AppServices();
    AppServices(AppServices&&) noexcept;
    AppServices& operator=(AppServices&&) noexcept;
    ~AppServices();
};

// arguments: the command line without the program name. A LAN server that cannot
// start is logged ("[main] Failed to start primary server: ...") and start-up goes on.
// A database that could only be opened for reading, or whose check already found
// problems, is named in startupWarnings and told through notices.startupWarning once
// the event loop runs (after the window has been made); a file whose whole check is
// due (openReport.fullCheckDue) is checked then (DatabaseService::checkIntegrity) and a
// damaged one told when the check answers. The open-order saver reports its failures to notices.openOrderFailure.
// secure: where the scale devices' passwords are kept (none: the system keyring).
AppServices startApplication(const QStringList& arguments, LocalShared& settings, DatabaseService& database,
                             PrimaryServerService& server, const ShellNotices& notices = {},
                             SecureStorage* secure = nullptr);

// The toolkit's error reports (critical and fatal messages) are appended to the file:
// the text, "\n", and "null" for the stack trace they do not carry.
void installErrorLog(const QString& path);

}  // namespace korval
