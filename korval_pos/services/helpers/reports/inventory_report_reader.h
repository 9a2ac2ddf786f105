#pragma once
// Reads what the inventory report needs: the items to report on with their units, and
// the period's sale and purchase documents with their lines, one query per side (the
// lines come with their documents, never one query per document). Open table orders are
// no documents. Every value reaches SQLite as a bound parameter.
#include "korval_pos/services/helpers/data_access_helper.h"
#include "korval_shared/models/category.h"
#include "korval_shared/models/inventory_report_data.h"
#include "korval_shared/models/user.h"
#include "korval_shared/utils/outcome.h"
#include "korval_shared/models/item.h"
#include "korval_shared/utils/date_time.h"

#include <QString>

#include <optional>
#include <vector>

namespace korval {

// The report's scope: every item, one category's, or one item (which wins).
struct InventoryScope {
    std::optional<Category> category;
    std::optional<Item> item;
};

class InventoryReportReader : public DataAccessHelper {
public:
    explicit InventoryReportReader(SqliteDatabase& database);

    // Every category, the system's own included, in table order: the filter's choices.
    std::vector<Category> categories() const;
    // In table order, each with its units in theirs.
    std::vector<Item> items(const InventoryScope& scope) const;
    // The whole report for a holder of "reports", checked at every generation: the
    // documents stamped from `start` up to, not including, `endExclusive`, summed as
    // they are read, in memory that grows with the items and not with the period.
    Outcome<InventoryReportData> report(const User& actor, const DateTime& start, const DateTime& endExclusive,
                                        const InventoryScope& scope) const;
};

}  // namespace korval
