#pragma once
// Every data-access object over the open database, by reference: what a screen, a
// provider or sync is handed instead of the database service. The database service
// builds them and outlives every holder of this list.
#include <vector>

namespace korval {

class AccountHelper;
class BomHelper;
class BondHelper;
class CategoryHelper;
class DatabaseListener;
class DatabaseService;
class DepreciationRunHelper;
class DeviceHelper;
class DocumentCounters;
class FeeDefinitionHelper;
class FinancialPeriodHelper;
class FixedAssetHelper;
class ItemCatalogueWriter;
class ItemHelper;
class JournalEntryHelper;
class Ledger;
class LedgerReader;
class ManufacturingHelper;
class PosPrinterHelper;
class PosTerminalHelper;
class PricePreviewHelper;
class ProductionHelper;
class PurchaseHelper;
class PurchaseOrderHelper;
class RestaurantTableHelper;
class SalesHelper;
class SessionHelper;
class SqliteDatabase;
class StockAlertHelper;
class StockLedger;
class StockMovementHelper;
class UnitHelper;
class UserHelper;
class WorkOrderHelper;
struct PosPrinter;

struct Stores {
    SqliteDatabase& database;
    DatabaseListener& listener;
    // The account balances with the cached chart; the document counters; stock in
    // primary units.
    Ledger& ledger;
    DocumentCounters& counters;
    StockLedger& stock;
    // Every statement's figures: the postings summed, never the stored balances.
    LedgerReader& ledgerReader;

    AccountHelper& accounts;
    BondHelper& bonds;
    CategoryHelper& categories;
    DepreciationRunHelper& depreciationRuns;
    DeviceHelper& devices;
    FeeDefinitionHelper& feeDefinitions;
    FinancialPeriodHelper& financialPeriods;
    FixedAssetHelper& fixedAssets;
    ItemHelper& items;
    JournalEntryHelper& journalEntries;
    PurchaseHelper& purchases;
    RestaurantTableHelper& restaurantTables;
    SalesHelper& sales;
    SessionHelper& sessions;
    StockMovementHelper& stockMovements;
    UnitHelper& units;
    UserHelper& users;

    PricePreviewHelper& pricePreviews;
    PurchaseOrderHelper& purchaseOrders;
    PosPrinterHelper& posPrinters;
    PosTerminalHelper& posTerminals;
    StockAlertHelper& stockAlerts;
    // The item form's save: the item, its units and its opening stock in one transaction.
    ItemCatalogueWriter& itemWriter;
    // Every printer, kept in step by the printers' data access.
    const std::vector<PosPrinter>& printers;
    // Production: bills of materials, work orders, runs and the cost-accounting switch.
    BomHelper& boms;
    WorkOrderHelper& workOrders;
    ProductionHelper& production;
    ManufacturingHelper& manufacturing;
};

// The data-access objects of an open database service.
Stores storesOf(DatabaseService& database);

}  // namespace korval
