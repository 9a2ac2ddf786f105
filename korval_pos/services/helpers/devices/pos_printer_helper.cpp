/*
 * Writes printers to pos_printers and keeps a list owned by the caller in step with the table.
 * Each public write checks the role first, works in a transaction and queues its change to the
 * list with afterCommit, so a write that is rolled back leaves the list alone. Handing over the
 * primary flag takes two steps, clearing it elsewhere and storing the new holder, and both must
 * share one transaction or a failure between them would leave no primary printer.
 */
#include "korval_pos/services/helpers/devices/pos_printer_helper.h"

#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_pos/services/helpers/value_rules.h"

#include <algorithm>

namespace korval {

namespace {
const QString kTable = QStringLiteral("pos_printers");
const QStringList kSettings{QStringLiteral("settingsManage")};
}

// The list is held by reference and changed by the queued callbacks, so it must outlive this
// helper.
PosPrinterHelper::PosPrinterHelper(SqliteDatabase& database, DatabaseListener* listener,
                                   std::vector<PosPrinter>& cache)
    : DataAccessHelper(database, listener), m_cache(cache)
{
}

std::vector<PosPrinter> PosPrinterHelper::findPosPrinters(const Filter& filter) const
{
    return catchingRead(QStringLiteral("Error finding pos printers: "),
                        [&] { return toRecords<PosPrinter>(selectRows(kTable, filter)); });
}

std::vector<PosPrinter> PosPrinterHelper::getAvailablePrinters() const { return findPosPrinters(Filter::all()); }

// Unlike findPosPrinters this does not go through catchingRead, so an empty result means that no
// row has the id, not that a read failed and was swallowed here.
std::optional<PosPrinter> PosPrinterHelper::findPosPrinter(const QString& id) const
{
    const auto row = selectById(kTable, id);
    if (!row) return std::nullopt;
    return PosPrinter::fromMap(*row);
}

void PosPrinterHelper::clearPrimary(const std::optional<QString>& spared)
{
    Json cleared = Json::object();
    cleared["isPrimary"] = 0;
    if (spared) database().update(kTable, cleared, QStringLiteral("id != ?"), {jText(*spared)});
    else database().update(kTable, cleared, QString(), {});
    // The callback runs after this method has returned, so it holds its own copy of the spared id.
    // With none spared, every cached printer loses the flag.
    database().afterCommit([this, spared] {
        for (PosPrinter& cached : cache())
            if (!spared || cached.id != spared) cached.isPrimary = false;
    });
}

std::optional<Refusals> PosPrinterHelper::refusedFields(const PosPrinter& printer)
{
    // Problems are gathered rather than returned at the first one: paper "a4" with a blank address
    // gives both PrinterPaperInvalid and PrinterAddressNotListed, since the paper must match
    // exactly.
    ValueRules rules;
    rules.name("name", printer.name);
    Refusals refusals = rules.problems().refusals();
    if (printer.type != QLatin1String("80mm") && printer.type != QLatin1String("A4"))
        refusals.push_back({RefusalCode::PrinterPaperInvalid, {printer.type.left(40)}});
    // The address is handed to the printing program: a line break or NUL would end it
    // early and pass the rest on as something else.
    const bool control = std::any_of(printer.address.cbegin(), printer.address.cend(),
                                     [](QChar c) { return c.category() == QChar::Other_Control; });
    if (printer.address.trimmed().isEmpty() || control) refusals.push_back({RefusalCode::PrinterAddressNotListed});
    // Callers test whether a value is present, so a printer without problems must give none rather
    // than an empty list.
    if (refusals.empty()) return std::nullopt;
    return refusals;
}

Outcome<PosPrinter> PosPrinterHelper::createPosPrinter(const User& actor, const PosPrinter& printer)
{
    if (auto refused = missingRole(actor, kSettings)) return *refused;
    if (auto refused = refusedFields(printer)) return *refused;
    SqliteDatabase::Transaction tx(database());
    // Cleared before the insert, when the new printer is not in the table yet. The other way
    // round, the update would take the flag from the new row as well.
    if (printer.isPrimary) clearPrimary(std::nullopt);
    auto stored = insertAndReread<PosPrinter>(kTable, printer.toMap());
    // Returning without a commit also undoes the cleared flags, so the former primary printer
    // keeps its own.
    if (!stored) return Refusal{RefusalCode::PrinterMissing, {printer.name}};
    // Queued after the callback of clearPrimary, which resets the flag on every cached printer and
    // must not meet the new one.
    database().afterCommit([this, saved = *stored] { cache().push_back(saved); });
    tx.commit();
    return *stored;
}

Outcome<PosPrinter> PosPrinterHelper::updatePosPrinter(const User& actor, const PosPrinter& printer)
{
    if (auto refused = missingRole(actor, kSettings)) return *refused;
    if (auto refused = refusedFields(printer)) return *refused;
    if (auto stored = rewritePrinter(printer)) return *stored;
    return Refusal{RefusalCode::PrinterMissing, {printer.name}};
}

// Stores the whole row for updatePosPrinter and setPrimaryPrinter, and leaves the role and field
// checks to them. Other printers are touched only when this one is primary, so saving the primary
// printer with its flag off leaves the shop without one.
std::optional<PosPrinter> PosPrinterHelper::rewritePrinter(const PosPrinter& printer)
{
    SqliteDatabase::Transaction tx(database());
    const Json row = printer.toMap();
    if (printer.isPrimary) clearPrimary(rowId(row));
    // An unknown printer rolls back, so the current primary keeps its flag.
    auto stored = updateAndReread<PosPrinter>(kTable, row);
    if (!stored) return std::nullopt;
    database().afterCommit([this, saved = *stored] {
        for (PosPrinter& cached : cache())
            if (cached.id == saved.id) cached = saved;
    });
    tx.commit();
    return stored;
}

Outcome<PosPrinter> PosPrinterHelper::setPrimaryPrinter(const User& actor, const QString& id)
{
    if (auto refused = missingRole(actor, kSettings)) return *refused;
    // Opened before the read, so that the row read, the cleared flags and the rewritten row belong
    // to one unit.
    SqliteDatabase::Transaction tx(database());
    auto printer = findPosPrinter(id);
    if (!printer) return Refusal{RefusalCode::PrinterMissing};
    clearPrimary(std::nullopt);
    // The flag is set on the copy read above, and rewritePrinter writes that copy back whole, so
    // the other fields keep their stored values.
    printer->isPrimary = true;
    auto stored = rewritePrinter(*printer);
    if (!stored) return Refusal{RefusalCode::PrinterMissing, {printer->name}};
    tx.commit();
    return *stored;
}

Outcome<int> PosPrinterHelper::deletePosPrinter(const User& actor, const PosPrinter& printer)
{
    if (auto refused = missingRole(actor, kSettings)) return *refused;
    // A printer without an id matches no row; like an unknown id it gives 0, not a refusal.
    if (!printer.id) return 0;
    const QString id = *printer.id;
    SqliteDatabase::Transaction tx(database());
    const int removed = database().remove(kTable, QStringLiteral("id = ?"), {jText(id)});
    // The id is copied because the callback erases from the cache, and the printer passed in may
    // itself be an element of it.
    database().afterCommit([this, id] {
        auto& printers = cache();
        printers.erase(std::remove_if(printers.begin(), printers.end(),
                                      [&](const PosPrinter& p) { return p.id == id; }),
                       printers.end());
    });
    tx.commit();
    return removed;
}

}  // namespace korval
