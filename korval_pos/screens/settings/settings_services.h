#pragma once
// What the settings pages are handed: the fee definitions with the chart they post to,
// the device record and the categories the global discount switches, and sync; the
// printers with the print queue that tests them.
namespace korval {

class CategoryHelper;
class DeviceHelper;
class FeeDefinitionHelper;
class Ledger;
class PosPrinterHelper;
class PrintService;
class ManufacturingHelper;
class SyncService;
struct Stores;

struct SettingsServices {
    FeeDefinitionHelper& fees;
    Ledger& ledger;
    DeviceHelper& devices;
    CategoryHelper& categories;
    SyncService& sync;
    PosPrinterHelper& printers;
    PrintService& printing;
    // The catalogue's export (the data management page).
    const Stores& stores;
    // The cost-accounting switch and its accounts.
    ManufacturingHelper& manufacturing;
};

}  // namespace korval
