/*
 * Binds the members of a `Stores` to the objects an open `DatabaseService` owns, so that its
 * holders can reach the data without knowing the service.
 */
#include "korval_pos/services/stores.h"

#include "korval_pos/services/database_service.h"
#include "korval_pos/services/listeners/database_listener.h"

namespace korval {

// No data-access object is copied or created here: each member becomes a reference, taken from an
// accessor or by dereferencing one of the service's pointer members. Those pointers must be set
// before this is called, since dereferencing an empty one is undefined. A result must not be used
// after the service's objects are gone.
Stores storesOf(DatabaseService& database)
{
    // Designated initialisers must keep the declaration order of `Stores`, so a new member goes to
    // the same place in both lists. A reference member left out here does not compile.
    return Stores{.database = database.database(),
                  .listener = *database.databaseListener,
                  .ledger = database.ledger(),
                  .counters = database.counters(),
                  .stock = database.stockLedger(),
                  .ledgerReader = *database.ledgerReader,
                  .accounts = *database.accountHelper,
                  .bonds = *database.bondHelper,
                  .categories = *database.categoryHelper,
                  .depreciationRuns = *database.depreciationRunHelper,
                  .devices = *database.deviceHelper,
                  .feeDefinitions = *database.feeDefinitionHelper,
                  .financialPeriods = *database.financialPeriodHelper,
                  .fixedAssets = *database.fixedAssetHelper,
                  .items = *database.itemHelper,
                  .journalEntries = *database.journalEntryHelper,
                  .purchases = *database.purchaseHelper,
                  .restaurantTables = *database.restaurantTableHelper,
                  .sales = *database.salesHelper,
                  .sessions = *database.sessionHelper,
                  .stockMovements = *database.stockMovementHelper,
                  .units = *database.unitHelper,
                  .users = *database.userHelper,
                  .pricePreviews = *database.pricePreviewHelper,
                  .purchaseOrders = *database.purchaseOrderHelper,
                  .posPrinters = *database.posPrinterHelper,
                  .posTerminals = *database.posTerminalHelper,
                  .stockAlerts = *database.stockAlertHelper,
                  .itemWriter = database.itemWriter(),
                  .printers = database.printersCache,
                  .boms = *database.bomHelper,
                  .workOrders = *database.workOrderHelper,
                  .production = *database.productionHelper,
                  .manufacturing = *database.manufacturingHelper};
}

}  // namespace korval
