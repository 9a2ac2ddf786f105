#pragma once
// The shop's printers (local only: no stamps, nobody told). At most one is the primary
// printer, and the printers cache (the shell's list) follows every write once it has
// committed.
#include "korval_pos/services/helpers/data_access_helper.h"
#include "korval_shared/models/pos_printer.h"

#include <optional>
#include <vector>

namespace korval {

class PosPrinterHelper : public DataAccessHelper {
public:
    PosPrinterHelper(SqliteDatabase& database, DatabaseListener* listener, std::vector<PosPrinter>& cache);

    // Matching printers in the table's order; an empty list on failure ("Error finding
    // pos printers: ...").
    std::vector<PosPrinter> findPosPrinters(const Filter& filter) const;
    // Every printer (what the printers cache is filled with).
    std::vector<PosPrinter> getAvailablePrinters() const;
    std::optional<PosPrinter> findPosPrinter(const QString& id) const;
    // A new primary printer takes the flag from every other one. Returns the printer as
    // re-read, appended to the cache.
    std::optional<PosPrinter> createPosPrinter(const PosPrinter& printer);
    // A primary printer takes the flag from every other one. None, and nothing changed,
    // when no printer has its id. The cached copy is replaced; a printer the cache does
    // not hold is not added.
    std::optional<PosPrinter> updatePosPrinter(const PosPrinter& printer);
    // None, and nothing changed, for an unknown id.
    std::optional<PosPrinter> setPrimaryPrinter(const QString& id);
    // Rows removed. Removing the primary printer promotes no other.
    int deletePosPrinter(const PosPrinter& printer);

private:
    // Clears the flag on every printer but `spared` (none: on all of them).
    void clearPrimary(const std::optional<QString>& spared);
    std::vector<PosPrinter>& cache() const { return m_cache; }

    std::vector<PosPrinter>& m_cache;
};

}  // namespace korval
