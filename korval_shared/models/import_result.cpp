/*
 * Builds the two kinds of import outcome: one with counts and no error message, one with a message
 * and zero counts.
 */
#include "korval_shared/models/import_result.h"

#include <utility>

namespace korval {

// Can still carry errors for rows left out; counts is a by-value parameter, so its lists can be
// moved.
ImportResult ImportResult::success(Counts counts)
{
    return ImportResult{
        .succeeded = true,
        .categoriesImported = counts.categoriesImported,
        .itemsImported = counts.itemsImported,
        .itemUnitsImported = counts.itemUnitsImported,
        .unitsImported = counts.unitsImported,
        .duplicatesSkipped = counts.duplicatesSkipped,
        .replaced = counts.replaced,
        .errors = std::move(counts.errors),
        .problems = std::move(counts.problems),
        .errorMessage = std::nullopt,
    };
}

ImportResult ImportResult::failure(const QString& message)
{
    ImportResult result;
    result.errorMessage = message;
    return result;
}

}  // namespace korval
