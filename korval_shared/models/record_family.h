#pragma once
// The families of records that travel between this device and the cloud, as the
// shopkeeper hears of them (the steps of a recovery). The record-type registry gives each
// its tables and what it does in every direction.
namespace korval {

enum class RecordFamily {
    Users,
    Items,
    Categories,
    Units,
    Accounts,
    FinancialPeriods,
    Sessions,
    Sales,
    Purchases,
    Bonds,
    StockMovements,
    JournalEntries,
    FixedAssets,
    DepreciationRuns,
    RestaurantTables,
    FeeDefinitions,
    Devices,
};

}  // namespace korval
