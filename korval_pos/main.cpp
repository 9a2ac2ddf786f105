#include "korval_pos/app_identity.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/main_window.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/providers/app_startup.h"
#include "korval_pos/screens/settings/sync_settings.h"
#include "korval_pos/services/database_service.h"
#include "korval_pos/services/lan/primary_server_service.h"
#include "korval_pos/services/notification_service.h"
#include "korval_pos/services/printing/print_service.h"
#include "korval_pos/widgets/settings/system_print_queues.h"
#include "korval_pos/widgets/shell/file_problem_card.h"
#include "korval_pos/widgets/shell/shell_notices.h"
#include "korval_pos/widgets/shell/tray_notification_platform.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/app_paths.h"
#include "korval_shared/utils/local_shared.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    korval::applyApplicationIdentity();
    korval::installQuitOnSignals();
    korval::theme::apply(app);
    korval::theme::installUiFonts();

    korval::AppServices services;
    try {
        korval::NotificationService::instance().setPlatform(std::make_unique<korval::TrayNotificationPlatform>());
        korval::NotificationService::instance().initialize();
        // Waiter apps read a refused sale's reason in English.
        korval::PrimaryServerService::instance().describeRefusal = [](const korval::Refusal& refusal) {
            return korval::refusalText(refusal, korval::RefusalTexts::english());
        };
        korval::LocalShared& settings = korval::LocalShared::getInstance();
        korval::DatabaseService& database = korval::openShopDatabase(settings);
        services = korval::startApplication(QApplication::arguments().mid(1), settings, database,
                                            korval::PrimaryServerService::instance(), korval::shellNotices());
        korval::SyncSettingsScreen::announceClientTooOld(*database.syncService);
        services.printing->systemPrinters().setReader(korval::readSystemPrintQueues);
    } catch (const std::exception& e) {
        // No window exists yet: say why instead of vanishing. The box lives in the main loop
        // (not a modal loop of its own), so that a signal to quit ends it as it ends a window.
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Korval Vendra"), korval::startupFailureMessage(e));
        QObject::connect(&box, &QMessageBox::finished, &app, &QCoreApplication::quit);
        box.open();
        QApplication::exec();
        korval::DatabaseService::shutdownInstance();
        return 1;
    }
    korval::installErrorLog(korval::appSupportPath(QStringLiteral("app_log.txt")));

    int status = 0;
    {
        korval::MainWindow window(*services.app, *services.printing, services.initialRoute, services.updateChecker.get());
        window.showCentredMaximized();
        status = QApplication::exec();
    }
    korval::PrimaryServerService::instance().stop();
    services = korval::AppServices();
    korval::DatabaseService::shutdownInstance();
    return status;
}
