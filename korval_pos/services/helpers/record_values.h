#pragma once
// Which field of each record a write stores is of which kind of value (value_rules.h):
// the one list per write, so that every way into a table holds the same fields to the
// same rules. Each gives every problem found, in field order; none when all pass.
#include "korval_pos/services/helpers/write_problems.h"

#include <QString>

#include <vector>

namespace korval {

struct Account;
struct Bond;
struct Buy;
struct BuyItem;
struct Device;
struct FeeDefinition;
struct InvoiceOptionsDetails;
struct Item;
struct ItemSave;
struct JournalEntry;
struct Sell;
struct SellItem;
struct StockMovement;

namespace RecordValues {

// A sale or an open table order: its payments and totals, each line and each fee.
WriteProblems sale(const Sell& sale);
// The lines given for a return (only their quantities count: the sale's own figures
// are stored) or for a credit or debit note.
WriteProblems correctionLines(const std::vector<SellItem>& lines, bool quantitiesOnly);
WriteProblems purchase(const Buy& buy);
// The lines of a partial purchase return, stored as given.
WriteProblems purchaseLines(const std::vector<BuyItem>& lines);
WriteProblems voucher(const Bond& bond);
WriteProblems journalEntry(const JournalEntry& entry);
// A movement counted in units of `unitFactor` primary units.
WriteProblems movement(const StockMovement& movement, double unitFactor);
// The item form's save: names, tax, each sale unit's factor and prices, the stock figures.
WriteProblems itemSave(const ItemSave& request);
// A service (its tax) or an add-on (its price), with its names.
WriteProblems serviceOrAddOn(const Item& item);
WriteProblems fee(const FeeDefinition& fee);
WriteProblems account(const Account& account);
// The shop's settings on the device record: tax, global discount, cost rates.
WriteProblems device(const Device& device);
WriteProblems invoiceOptions(const InvoiceOptionsDetails& options);
WriteProblems quickAmount(const QString& amount);

}  // namespace RecordValues

}  // namespace korval
