#pragma once
// A list screen's ListQuery as SQL: each data-access class says once which of its
// columns answer the query (ListShape), and listSql turns any query into the filter and
// page of its ordinary reads. Screens hold no SQL; the text here comes from the fixed
// shapes, and the search text and days travel as bound values only.
#include "korval_pos/services/helpers/sql_filter.h"
#include "korval_shared/utils/list_query.h"

#include <optional>
#include <vector>

namespace korval {

struct ListShape {
    // The conditions a search text is tried against, each with exactly one "?" for the
    // LIKE pattern; a record matches when any of them holds. likeOn builds the usual one.
    std::vector<SqlText> searched;
    // The columns behind the name and amount sorts, and the one a range of days limits
    // (ISO-8601 text). A sort whose column the table lacks falls back to newest first.
    std::optional<SqlText> nameColumn;
    std::optional<SqlText> amountColumn;
    std::optional<SqlText> dateColumn;
};

// "<column> LIKE ? ESCAPE '\'".
SqlText likeOn(const SqlText& column);

struct ListSql {
    Filter filter;  // for the page's read and its count alike
    Page page;
};

// The page read of the query: the base filter (the caller's own conditions, such as a
// document type), the search and the days joined with AND; the sort's order with the
// id as tie-breaker, so that no row appears on two pages; the page's limit and offset.
ListSql listSql(const ListShape& shape, const ListQuery& query, const Filter& base = {});

// The ORDER BY text of a sort choice on this shape.
SqlText orderFor(const ListShape& shape, SortChoice sort);

// The columns a sort orders by, the id last, all in one direction: a row's values of
// them place it in the list, so a page can start after a row instead of counting rows.
struct SortKey {
    std::vector<SqlText> columns;
    bool ascending = false;

    // "a DESC, id DESC", or the other way round.
    SqlText order(bool reversed = false) const;
    // "(a, id) < (?, ?)": rows after the key (before it when `before`), or at it too.
    SqlText beyond(bool before, bool inclusive) const;
};
SortKey sortKeyFor(const ListShape& shape, SortChoice sort);

}  // namespace korval
