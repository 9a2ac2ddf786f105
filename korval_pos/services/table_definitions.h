#pragma once
// The declared database: every table with its columns and indexes. This is a stored
// format: files made by earlier versions are brought up to it by the migration, so
// a declaration is only ever added to, never changed.
#include "korval_pos/services/models/schema_model.h"

#include <vector>

namespace korval {

class TableDefinitions {
public:
    // The 35 tables in creation order, built afresh on each call.
    static std::vector<DatabaseTable> getAllTables();

private:
    static DatabaseTable createUsersTable();
    static DatabaseTable createCategoriesTable();
    static DatabaseTable createItemsTable();
    static DatabaseTable createItemUnitsTable();
    static DatabaseTable createUnitsTable();
    static DatabaseTable createAccountsTable();
    static DatabaseTable createSessionsTable();
    static DatabaseTable createSalesTable();
    static DatabaseTable createSalesItemsTable();
    static DatabaseTable createSellFeesTable();
    static DatabaseTable createPurchasesTable();
    static DatabaseTable createPurchasesItemsTable();
    static DatabaseTable createBondsTable();
    static DatabaseTable createJournalEntriesTable();
    static DatabaseTable createJournalEntryLinesTable();
    static DatabaseTable createFixedAssetsTable();
    static DatabaseTable createDepreciationRunsTable();
    static DatabaseTable createRestaurantTablesTable();
    static DatabaseTable createFeeDefinitionsTable();
    static DatabaseTable createDeviceTable();
    static DatabaseTable createStockMovementsTable();
    static DatabaseTable createFinancialPeriodsTable();
    static DatabaseTable createSyncQueueTable();
    static DatabaseTable createSyncMetadataTable();
    static DatabaseTable createPosPrinterTable();
    static DatabaseTable createPosTerminalsTable();
    static DatabaseTable createPricePreviewsTable();
    static DatabaseTable createPricePreviewItemsTable();
    static DatabaseTable createPurchaseOrdersTable();
    static DatabaseTable createPurchaseOrderItemsTable();
    static DatabaseTable createCostCentersTable();
    static DatabaseTable createBomsTable();
    static DatabaseTable createBomItemsTable();
    static DatabaseTable createWorkOrdersTable();
    static DatabaseTable createWorkOrderMaterialsTable();
};

}  // namespace korval
