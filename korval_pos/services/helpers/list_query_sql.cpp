/*
 * Turns a list screen's query into a filter and a page, and renders its sort as SQL. listSql
 * starts from a copy of the base filter and adds the search, then the days, each condition with
 * its values. A SortKey gives both the ORDER BY text and the comparison that starts a page at a
 * known row; the two must agree on columns and direction, or pages would skip or repeat rows.
 */
#include "korval_pos/services/helpers/list_query_sql.h"

#include <algorithm>

namespace korval {

namespace {

// Placeholders are bound by position, so the condition goes to the right of the existing text and
// its values to the end of the list, in step. An absent or empty filter is replaced by the
// condition.
void addCondition(Filter& filter, const SqlText& condition, const std::vector<Json>& args)
{
    filter.where = filter.where.has_value() && !filter.where->isEmpty() ? (*filter.where && condition) : condition;
    filter.args.insert(filter.args.end(), args.begin(), args.end());
}

}  // namespace

SqlText likeOn(const SqlText& column) { return column + SqlText(" LIKE ?") + SqlText(kLikeEscape); }

SortKey sortKeyFor(const ListShape& shape, SortChoice sort)
{
    // The id breaks ties in the same direction.
    const auto by = [](const std::optional<SqlText>& column, bool ascending) -> std::optional<SortKey> {
        if (!column) return std::nullopt;
        return SortKey{{*column, SqlText("id")}, ascending};
    };
    std::optional<SortKey> key;
    switch (sort) {
    // Leaves the key empty and so shares the fallback at the end, id descending, with sorts whose
    // column is missing.
    case SortChoice::NewestFirst: break;
    case SortChoice::OldestFirst: key = SortKey{{SqlText("id")}, true}; break;
    case SortChoice::NameAsc: key = by(shape.nameColumn, true); break;
    case SortChoice::NameDesc: key = by(shape.nameColumn, false); break;
    case SortChoice::AmountAsc: key = by(shape.amountColumn, true); break;
    case SortChoice::AmountDesc: key = by(shape.amountColumn, false); break;
    }
    return key.value_or(SortKey{{SqlText("id")}, false});
}

SqlText orderFor(const ListShape& shape, SortChoice sort) { return sortKeyFor(shape, sort).order(); }

SqlText SortKey::order(bool reversed) const
{
    // The direction flips when exactly one of the two flags is set: a descending key gives DESC,
    // and ASC when reversed.
    const SqlText direction = ascending != reversed ? SqlText(" ASC") : SqlText(" DESC");
    std::vector<SqlText> parts;
    for (const SqlText& column : columns) parts.push_back(column + direction);
    return SqlText::join(parts, SqlText(", "));
}

SqlText SortKey::beyond(bool before, bool inclusive) const
{
    // In a descending list the rows after a key are the smaller ones: ascending false and before
    // false give "<", while before true gives ">".
    const bool greater = ascending != before;
    const SqlText op = greater ? (inclusive ? SqlText(" >= ") : SqlText(" > "))
                               : (inclusive ? SqlText(" <= ") : SqlText(" < "));
    // A row comparison goes column by column: (a, id) < (5, 7) takes rows with a below 5, and
    // those with a equal to 5 only when id is below 7. This works only because all columns sort in
    // one direction.
    return SqlText("(") + SqlText::join(columns, SqlText(", ")) + SqlText(")") + op + SqlText("(") +
           SqlText::placeholders(static_cast<int>(columns.size())) + SqlText(")");
}

ListSql listSql(const ListShape& shape, const ListQuery& query, const Filter& base)
{
    ListSql sql{base, Page{}};
    if (!query.text.isEmpty() && !shape.searched.empty()) {
        const QString text = searchText(query.text);
        // A search that searchText reduces to nothing matches no row, rather than listing
        // everything.
        if (text.isEmpty()) {
            addCondition(sql.filter, noRow(), {});
        } else {
            // Each condition has its own "?", so three searched columns need three copies of the
            // pattern.
            addCondition(sql.filter, SqlText::join(shape.searched, SqlText(" OR ")),
                         std::vector<Json>(shape.searched.size(), likeContains(text)));
        }
    }
    // The range applies only when both days are valid. Its upper bound is exclusive.
    if (query.days && shape.dateColumn && query.days->start.isValid() && query.days->end.isValid()) {
        const DateBounds bounds = dateBounds(*query.days);
        addCondition(sql.filter, *shape.dateColumn + SqlText(" >= ? AND ") + *shape.dateColumn + SqlText(" < ?"),
                     {jText(bounds.from.toIso()), jText(bounds.before.toIso())});
    }
    sql.page.orderBy = orderFor(shape, query.sort);
    // A page size of zero or less becomes 1, since SQLite takes a negative LIMIT as no limit at
    // all.
    sql.page.limit = std::max(query.pageSize, 1);
    sql.page.offset = query.offset();
    return sql;
}

}  // namespace korval
