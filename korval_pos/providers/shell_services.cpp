/*
 * Bundles references into the database service, whose sync service must already exist, and the
 * print queue; both must outlive the bundle.
 */
#include "korval_pos/providers/shell_services.h"

#include "korval_pos/services/database_service.h"

namespace korval {

ShellServices shellServicesOf(DatabaseService& database, PrintService& printing)
{
    return ShellServices{
        .stores = storesOf(database), .sync = *database.syncService, .alerts = database.alertCenter, .printing = printing};
}

}  // namespace korval
