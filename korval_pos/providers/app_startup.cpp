#include "korval_pos/providers/app_startup.h"

#include "korval_pos/providers/app_provider.h"
#include "korval_pos/providers/cloud_update_source.h"
#include "korval_pos/providers/open_order_saver.h"
#include "korval_pos/providers/sell_tabs_provider.h"
#include "korval_pos/providers/update_checker.h"
#include "korval_pos/services/alert_center.h"
#include "korval_pos/services/cloud_status.h"
#include "korval_pos/services/database_service.h"
#include "korval_pos/services/helpers/devices/device_helper.h"
#include "korval_pos/services/lan/primary_server_service.h"
#include "korval_pos/services/lan/scale_sync_service.h"
#include "korval_pos/services/printing/print_service.h"
#include "korval_pos/services/printing/printer_program.h"
#include "korval_pos/services/sync/sync_service.h"
#include "korval_shared/utils/app_paths.h"
#include "korval_shared/utils/local_shared.h"
#include "korval_shared/utils/log.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QTimer>

namespace korval {

QString routeFromArguments(const QStringList& arguments)
{
    if (!arguments.isEmpty() && arguments.first().endsWith(QLatin1String(".tpos"), Qt::CaseSensitive))
        return QStringLiteral("/import");
    return QStringLiteral("/");
}

AppServices::AppServices() = default;
AppServices::AppServices(AppServices&&) noexcept = default;
AppServices& AppServices::operator=(AppServices&&) noexcept = default;
AppServices::~AppServices() = default;

AppServices startApplication(const QStringList& arguments, LocalShared& settings, DatabaseService& database,
                             PrimaryServerService& server, const ShellNotices& notices, SecureStorage* secure)
{
    AppServices services;
    const QString route = routeFromArguments(arguments);

    if (!database.alertCenter) {
        database.alertCenter = std::make_shared<AlertCenter>(*database.stockAlertHelper);
        database.alertCenter->start();
    }
    services.updateChecker = std::make_unique<UpdateChecker>(std::make_unique<CloudUpdateSource>());
    services.updateChecker->start();

    services.app = std::make_unique<AppProvider>();
    AppProvider& app = services.app->init(database, settings, secure);
    if (!app.deviceMode() && app.device()) app.setDeviceMode(QStringLiteral("PRIMARY"));
    app.setScaleTransfer(std::make_shared<ScaleSyncService>());
    database.syncService->isPosTerminal = app.isPos();
    // Through the process-wide service: the probe outlives this one between tests.
    CloudStatus::setConnectedProbe([] {
        const DatabaseService* service = DatabaseService::instance();
        return service && service->syncService && service->syncService->deviceSocketConnected();
    });

    // The stored row, as sync reads it: both serve peers below the shell.
    server.deviceSource = [&devices = *database.deviceHelper] { return devices.getDevice(); };
    server.sessionSource = [app = QPointer<AppProvider>(&app)]() -> std::optional<Session> {
        return app ? app->session() : std::nullopt;
    };
    server.bindDatabaseService(database);
    // A peer's write to a table's order joins the cashier's unsaved lines, and the
    // cashier's cart then shows the order as stored: no stale copy is written back.
    server.beforeTableWrites = [app = QPointer<AppProvider>(&app)] {
        if (app) app->sellTabs().flushOpenOrders();
    };
    server.tableOrderChanged = [app = QPointer<AppProvider>(&app)](const QString& tableId) {
        if (app) app->sellTabs().followStoredOrder(tableId);
    };
    app.posServerSwitch = [&server](bool run) {
        if (!run) {
            server.stop();
            return;
        }
        try {
            server.start();
        } catch (const std::exception& e) {
            logLine(QStringLiteral("[AppProvider] Failed to start primary server: ") + QString::fromUtf8(e.what()));
        }
    };
    if (app.isPrimary() && app.posServerEnabled()) {
        try {
            server.start();
        } catch (const std::exception& e) {
            logLine(QStringLiteral("[main] Failed to start primary server: ") + QString::fromUtf8(e.what()));
        }
    }

    const bool hasMode = app.deviceMode().has_value();
    if (route == QLatin1String("/import")) app.setPendingImportFile(arguments.first());
    services.openOrders = std::make_unique<OpenOrderSaver>(app.sellTabs(), database, [&app] { return app.user(); });
    services.openOrders->setOnFailure(notices.openOrderFailure);
    // Before the window and the database go: the last changes of a table's order.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, services.openOrders.get(), &OpenOrderSaver::flush);
    services.initialRoute = hasMode ? route : QStringLiteral("/device-mode");
    services.printing = std::make_unique<PrintService>(std::make_unique<ExternalPrinterProgram>());

    // A damaged file an earlier check found is said at once, until it is answered.
    const QString knownDamage = database.openReport.integrity != QLatin1String("ok") ? database.openReport.integrity
                                : database.fileProblem() == FileHealth::Problem::Damaged ? database.fileProblemDetail()
                                                                                          : QString();
    if (!knownDamage.isEmpty()) services.startupWarnings.push_back({StartupWarning::Damaged, knownDamage});
    if (!database.openReport.integrityChecked && database.openReport.fullCheckDue) {
        // Read beside the window, which shows first, at most once a day unless the last
        // session stopped without closing the file or a check found it damaged; a damaged
        // file is said when known.
        database.checkIntegrity([&database, knownDamage, warn = notices.startupWarning] {
            if (database.openReport.integrity == QLatin1String("ok") || !warn) return;
            if (database.openReport.integrity == knownDamage) return;  // said at start
            warn({StartupWarning::Damaged, database.openReport.integrity});
        });
    }
    if (!services.startupWarnings.empty() && notices.startupWarning) {
        // After the window, which shows them, has been made.
        QTimer::singleShot(0, qApp, [warn = notices.startupWarning, warnings = services.startupWarnings] {
            for (const StartupWarning& warning : warnings) warn(warning);
        });
    }
    return services;
}

namespace {
QString g_errorLogPath;
QtMessageHandler g_previousHandler = nullptr;

void errorLogHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        QFile file(g_errorLogPath);
        if (file.open(QIODevice::Append, kOwnerOnlyFile)) file.write((message + QStringLiteral("\nnull")).toUtf8());
    }
    if (g_previousHandler) g_previousHandler(type, context, message);
}
}  // namespace

void installErrorLog(const QString& path)
{
    g_errorLogPath = path;
    QtMessageHandler previous = qInstallMessageHandler(errorLogHandler);
    if (previous != errorLogHandler) g_previousHandler = previous;
}

}  // namespace korval
