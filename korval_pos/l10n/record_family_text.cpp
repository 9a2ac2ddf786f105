/*
 * Turns a record family into the wording of its recovery step. The first overload picks the row
 * from the texts it is given, and the second passes it the active language's texts.
 */
#include "korval_pos/l10n/record_family_text.h"

#include "korval_pos/l10n/start_texts.h"

namespace korval {

QString familyLabel(RecordFamily family, const StartTexts& s)
{
    // Without a default label, a compiler that warns about unhandled enumerators can point out a
    // family that has no label yet.
    switch (family) {
    case RecordFamily::Users: return s.stepUsers();
    case RecordFamily::Items: return s.stepItems();
    case RecordFamily::Categories: return s.stepCategories();
    case RecordFamily::Units: return s.stepUnits();
    case RecordFamily::Accounts: return s.stepAccounts();
    case RecordFamily::FinancialPeriods: return s.stepFinancialPeriods();
    case RecordFamily::Sessions: return s.stepSessions();
    case RecordFamily::Sales: return s.stepSales();
    case RecordFamily::Purchases: return s.stepPurchases();
    case RecordFamily::Bonds: return s.stepBonds();
    case RecordFamily::StockMovements: return s.stepStockMovements();
    case RecordFamily::JournalEntries: return s.stepJournalEntries();
    case RecordFamily::FixedAssets: return s.stepFixedAssets();
    case RecordFamily::DepreciationRuns: return s.stepDepreciationRuns();
    case RecordFamily::RestaurantTables: return s.stepRestaurantTables();
    case RecordFamily::FeeDefinitions: return s.stepFeeDefinitions();
    case RecordFamily::Devices: return s.stepDevices();
    }
    // Reached only by a value outside the cases, which gets an empty label.
    return {};
}

QString familyLabel(RecordFamily family) { return familyLabel(family, StartTexts::of()); }

}  // namespace korval
