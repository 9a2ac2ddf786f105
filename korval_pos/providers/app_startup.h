#pragma once
// Start-up after the settings store and the database service are open: the alert
// centre, the update checker, the app state, the device mode of a paired shop, the LAN
// server of a primary, and the first route.
#include <QString>
#include <QStringList>

#include <exception>
#include <memory>

namespace korval {

class AppProvider;
class DatabaseService;
class LocalShared;
class OpenOrderSaver;
class PrimaryServerService;
class PrintService;
class SecureStorage;
class UpdateChecker;

// "/import" when the first argument ends with ".tpos" (exactly so), else "/".
QString routeFromArguments(const QStringList& arguments);

struct AppServices {
    std::unique_ptr<UpdateChecker> updateChecker;
    std::unique_ptr<AppProvider> app;
    // Saves the open orders of table-bound tabs; flushed when the application quits.
    std::unique_ptr<OpenOrderSaver> openOrders;
    // The one queue every document is printed through, over the printing program beside
    // the executable.
    std::unique_ptr<PrintService> printing;
    QString initialRoute;
    // What the user is warned of once the window shows (a read-only or damaged database).
    QStringList startupWarnings;

    AppServices();
    AppServices(AppServices&&) noexcept;
    AppServices& operator=(AppServices&&) noexcept;
    ~AppServices();
};

// arguments: the command line without the program name. A LAN server that cannot
// start is logged ("[main] Failed to start primary server: ...") and start-up goes on.
// A database that could only be opened for reading, or whose check already found
// problems, is named in startupWarnings and shown as error cards once the event loop
// runs; a file not checked yet is checked then (DatabaseService::checkIntegrity) and a
// damaged one shown as a card when the check answers.
// secure: where the scale devices' passwords are kept (none: the system keyring).
AppServices startApplication(const QStringList& arguments, LocalShared& settings, DatabaseService& database,
                             PrimaryServerService& server, SecureStorage* secure = nullptr);

// The text shown when start-up fails before any window exists, in both languages: a
// database of a newer version says so; anything else gives the failure's own text.
QString startupFailureMessage(const std::exception& failure);

// The toolkit's error reports (critical and fatal messages) are appended to the file:
// the text, "\n", and "null" for the stack trace they do not carry.
void installErrorLog(const QString& path);

}  // namespace korval
