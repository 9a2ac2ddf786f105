#include "korval_pos/app_identity.h"
#include "korval_pos/main_window.h"
#include "korval_pos/services/alert_center.h"
#include "korval_pos/services/database_service.h"
#include "korval_shared/utils/local_shared.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    korval::applyApplicationIdentity();
    korval::installQuitOnSignals();

    // Neither is caught: without its settings or its database the application cannot start.
    korval::LocalShared& settings = korval::LocalShared::getInstance();
    korval::DatabaseService& database = korval::DatabaseService::getInstance(settings);
    database.alertCenter = std::make_shared<korval::AlertCenter>(database);
    database.alertCenter->start();

    const std::optional<QString> deviceMode = settings.getString(QStringLiteral("deviceMode"));
    database.syncService->isPosTerminal = deviceMode == QStringLiteral("POS");
    if (!deviceMode && database.device) settings.setString(QStringLiteral("deviceMode"), QStringLiteral("PRIMARY"));

    int status = 0;
    {
        korval::MainWindow window;
        window.showMaximized();
        status = QApplication::exec();
    }
    korval::DatabaseService::shutdownInstance();
    return status;
}
