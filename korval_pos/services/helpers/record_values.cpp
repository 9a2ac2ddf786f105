/*
 * Sorts the fields of each record into kinds of value and collects what breaks the rules of its
 * kind. Each function starts a fresh ValueRules, feeds it the fields under a key, with a name
 * where several rows share that key, and returns the problems. The limits themselves belong to
 * ValueRules; here only the kind and the order of the checks are chosen. Nothing is read from the
 * database or kept between calls, so the functions can be called in any order.
 */
#include "korval_pos/services/helpers/record_values.h"

#include "korval_pos/services/helpers/catalogue/item_catalogue_writer.h"
#include "korval_pos/services/helpers/value_rules.h"
#include "korval_shared/models/account.h"
#include "korval_shared/models/bond.h"
#include "korval_shared/models/buy.h"
#include "korval_shared/models/device.h"
#include "korval_shared/models/fee_definition.h"
#include "korval_shared/models/invoice_options_details.h"
#include "korval_shared/models/item.h"
#include "korval_shared/models/journal_entry.h"
#include "korval_shared/models/sell.h"
#include "korval_shared/models/stock_movement.h"

namespace korval::RecordValues {

namespace {

// Adds to the caller's rules instead of returning its own problems, so the lines of one document
// end up in a single list, in line order. Sales and corrections share it and so hold a line to the
// same rules.
void saleLine(ValueRules& rules, const SellItem& line, bool quantityOnly = false)
{
    rules.quantity("quantity", line.qty, line.name);
    // With quantityOnly set, the price, tax and discount of the line are not looked at, whatever
    // they hold.
    if (quantityOnly) return;
    rules.amount("price", line.price, line.name)
        .amount("tax", line.tax, line.name)
        .amount("discount", line.discount, line.name)
        .percent("taxPercent", line.itemTaxPerc, line.name);
}

}  // namespace

WriteProblems sale(const Sell& sale)
{
    ValueRules rules;
    rules.amount("cash", sale.cash)
        .amount("ePayment", sale.ePayment)
        .amount("tax", sale.tax)
        .amount("discount", sale.discount)
        .amount("total", sale.total)
        .amount("paid", sale.paid);
    for (const SellItem& line : sale.items) saleLine(rules, line);
    // The fee's name goes with both checks, since every fee reports under the same two keys.
    for (const SellFee& fee : sale.fees) rules.amount("feeAmount", fee.amount, fee.name).amount("feeTax", fee.tax, fee.name);
    return rules.problems();
}

WriteProblems correctionLines(const std::vector<SellItem>& lines, bool quantitiesOnly)
{
    ValueRules rules;
    for (const SellItem& line : lines) saleLine(rules, line, quantitiesOnly);
    return rules.problems();
}

WriteProblems purchase(const Buy& buy)
{
    ValueRules rules;
    rules.amount("cash", buy.cash)
        .amount("ePayment", buy.ePayment)
        .amount("tax", buy.tax)
        .amount("discount", buy.discount)
        .amount("total", buy.total);
    // The header's problems are taken first and the lines' appended after: with a bad total and a
    // bad quantity on a line, the total is reported first. purchaseLines runs on rules of its own,
    // so it can also serve a return that has only lines.
    WriteProblems problems = rules.problems();
    problems.append(purchaseLines(buy.items));
    return problems;
}

WriteProblems purchaseLines(const std::vector<BuyItem>& lines)
{
    ValueRules rules;
    for (const BuyItem& line : lines)
        rules.quantity("quantity", line.qty, line.name).amount("price", line.price, line.name).amount("tax", line.tax, line.name);
    return rules.problems();
}

WriteProblems voucher(const Bond& bond)
{
    // Held to the cents rule, not to the amount rule that the prices and totals of other records
    // use.
    return ValueRules().cents("amount", bond.price).problems();
}

WriteProblems journalEntry(const JournalEntry& entry)
{
    ValueRules rules;
    // Debit and credit are judged one by one; their sums are not compared here, and an entry
    // without lines gives no problem.
    for (const JournalEntryLine& line : entry.lines)
        rules.amount("debit", line.debit, line.accountName).amount("credit", line.credit, line.accountName);
    return rules.problems();
}

WriteProblems movement(const StockMovement& movement, double unitFactor)
{
    // The factor is held to the quantity rule here, while itemSave holds its units to the factor
    // rule; both report under "conversionFactor".
    return ValueRules()
        .quantity("quantity", movement.quantity)
        .quantity("conversionFactor", unitFactor)
        .amount("price", movement.priceAtTransaction)
        .problems();
}

WriteProblems itemSave(const ItemSave& request)
{
    ValueRules rules;
    rules.name("name", request.item.name)
        .optionalName("englishName", request.item.nameEn)
        .percent("taxPercent", request.item.taxPerc)
        .amount("price", request.item.price);
    // The unit's name tells apart problems under the same key: bad prices on "Box" and "Piece"
    // both report as "price", each with its own name, while the item's own price reports without
    // one.
    for (const ItemUnit& unit : request.units)
        rules.factor("conversionFactor", unit.qty, unit.name)
            .amount("price", unit.price, unit.name)
            .amount("minSellPrice", unit.minSellPrice, unit.name)
            .amount("purchasePrice", unit.purchasePrice, unit.name);
    rules.stock("stock", request.stock).stock("openedStock", request.openedStock);
    return rules.problems();
}

WriteProblems serviceOrAddOn(const Item& item)
{
    ValueRules rules;
    rules.name("name", item.name).optionalName("englishName", item.nameEn);
    // Every type other than "service" takes the second branch, so a service's price and an
    // add-on's tax are left unchecked.
    if (item.type == QLatin1String("service"))
        rules.percent("taxPercent", item.taxPerc);
    else
        rules.amount("price", item.price);
    return rules.problems();
}

WriteProblems fee(const FeeDefinition& fee)
{
    return ValueRules()
        .name("name", fee.name)
        .optionalName("englishName", fee.nameEn)
        .percent("percent", fee.percent)
        .amount("fixedAmount", fee.fixedAmount)
        .problems();
}

WriteProblems account(const Account& account)
{
    // The balance has a rule of its own, apart from the amount rule that holds the credit limit.
    return ValueRules()
        .name("name", account.name)
        .amount("creditLimit", account.creditLimit)
        .balance("balance", account.balance)
        .problems();
}

WriteProblems device(const Device& device)
{
    return ValueRules()
        .percent("taxPercent", device.taxPerc)
        .percent("globalDiscountPercent", device.globalDiscountPerc)
        .amount("laborRate", device.defaultLaborRate)
        .amount("machineRate", device.defaultMachineRate)
        .problems();
}

WriteProblems invoiceOptions(const InvoiceOptionsDetails& options)
{
    ValueRules rules;
    rules.counter("orderNoCounter", options.orderNoCounter)
        .percent("globalDiscountPercent", options.globalDiscountPercent);
    // All presets report under one key without a name, so a problem does not say which preset it
    // came from.
    for (const double preset : options.quickPresets) rules.amount("quickAmount", preset);
    return rules.problems();
}

WriteProblems quickAmount(const QString& amount)
{
    // The amount is still text here, so it goes through the text form of the amount rule, under
    // the same key as the stored presets.
    return ValueRules().amountText("quickAmount", amount).problems();
}

}  // namespace korval::RecordValues
