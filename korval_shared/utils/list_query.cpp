/*
 * Works out the time bounds of a day range and the row offset of a page.
 */
#include "korval_shared/utils/list_query.h"

#include <algorithm>

namespace korval {

DateBounds dateBounds(const DateRange& range)
{
    const QDate after = range.end.addDays(1);
    return DateBounds{*DateTime::local(range.start.year(), range.start.month(), range.start.day()),
                      *DateTime::local(after.year(), after.month(), after.day())};
}

// Page 3 at 12 rows skips 24.
int ListQuery::offset() const { return (std::max(page, 1) - 1) * std::max(pageSize, 1); }

}  // namespace korval
