#pragma once
// The shop's printers (local only: no stamps, nobody told). At most one is the primary
// printer, and the printers cache (the shell's list) follows every write once it has
// committed.
#include "korval_pos/services/helpers/data_access_helper.h"
#include "korval_pos/services/outcome.h"
#include "korval_shared/models/pos_printer.h"

#include <optional>
#include <vector>

namespace korval {

struct User;

class PosPrinterHelper : public DataAccessHelper {
public:
    PosPrinterHelper(SqliteDatabase& database, DatabaseListener* listener, std::vector<PosPrinter>& cache);

    // Matching printers in the table's order; an empty list on failure ("Error finding
    // pos printers: ...").
    std::vector<PosPrinter> findPosPrinters(const Filter& filter) const;
    // Every printer (what the printers cache is filled with).
    std::vector<PosPrinter> getAvailablePrinters() const;
    std::optional<PosPrinter> findPosPrinter(const QString& id) const;
    // Every write needs "settingsManage" (MissingRole, nothing written). A printer is
    // saved only as its form allows: a name by the name rule (NameMissing, NameTooLong),
    // paper "80mm" or "A4" (PrinterPaperInvalid), an address that is not blank and holds
    // no control character (PrinterAddressNotListed).
    //
    // A new primary printer takes the flag from every other one. Returns the printer as
    // re-read, appended to the cache.
    Outcome<PosPrinter> createPosPrinter(const User& actor, const PosPrinter& printer);
    // A primary printer takes the flag from every other one. PrinterMissing (its name),
    // and nothing changed, when no printer has its id. The cached copy is replaced; a
    // printer the cache does not hold is not added.
    Outcome<PosPrinter> updatePosPrinter(const User& actor, const PosPrinter& printer);
    // PrinterMissing, and nothing changed, for an unknown id.
    Outcome<PosPrinter> setPrimaryPrinter(const User& actor, const QString& id);
    // Rows removed. Removing the primary printer promotes no other.
    Outcome<int> deletePosPrinter(const User& actor, const PosPrinter& printer);

private:
    static std::optional<Refusals> refusedFields(const PosPrinter& printer);
    std::optional<PosPrinter> rewritePrinter(const PosPrinter& printer);
    // Clears the flag on every printer but `spared` (none: on all of them).
    void clearPrimary(const std::optional<QString>& spared);
    std::vector<PosPrinter>& cache() const { return m_cache; }

    std::vector<PosPrinter>& m_cache;
};

}  // namespace korval
