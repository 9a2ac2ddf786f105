#pragma once
// What the sync side works through: the open database and the data-access objects of the
// records the cloud sends and receives. The database service hands it over when it
// builds the sync service; sync reaches nothing else of it.
namespace korval {

class AccountHelper;
class BondHelper;
class CategoryHelper;
class DepreciationRunHelper;
class DeviceHelper;
class FeeDefinitionHelper;
class FinancialPeriodHelper;
class FixedAssetHelper;
class ItemHelper;
class JournalEntryHelper;
class PurchaseHelper;
class RestaurantTableHelper;
class SalesHelper;
class SessionHelper;
class SqliteDatabase;
class StockMovementHelper;
class UnitHelper;
class UserHelper;

struct SyncStores {
    SqliteDatabase& database;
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
};

}  // namespace korval
