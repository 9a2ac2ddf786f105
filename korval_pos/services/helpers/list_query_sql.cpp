#include "korval_pos/services/helpers/list_query_sql.h"

#include <algorithm>

namespace korval {

namespace {

void addCondition(Filter& filter, const SqlText& condition, const std::vector<Json>& args)
{
    filter.where = filter.where.has_value() && !filter.where->isEmpty() ? (*filter.where && condition) : condition;
    filter.args.insert(filter.args.end(), args.begin(), args.end());
}

}  // namespace

SqlText likeOn(const SqlText& column) { return column + SqlText(" LIKE ?") + SqlText(kLikeEscape); }

SqlText orderFor(const ListShape& shape, SortChoice sort)
{
    switch (sort) {
    case SortChoice::NewestFirst: break;
    case SortChoice::OldestFirst: return SqlText("id ASC");
    case SortChoice::NameAsc:
        if (shape.nameColumn) return *shape.nameColumn + SqlText(" ASC, id ASC");
        break;
    case SortChoice::NameDesc:
        if (shape.nameColumn) return *shape.nameColumn + SqlText(" DESC, id DESC");
        break;
    case SortChoice::AmountDesc:
        if (shape.amountColumn) return *shape.amountColumn + SqlText(" DESC, id DESC");
        break;
    case SortChoice::AmountAsc:
        if (shape.amountColumn) return *shape.amountColumn + SqlText(" ASC, id ASC");
        break;
    }
    return SqlText("id DESC");
}

ListSql listSql(const ListShape& shape, const ListQuery& query, const Filter& base)
{
    ListSql sql{base, Page{}};
    if (!query.text.isEmpty() && !shape.searched.empty()) {
        const Json pattern = likeContains(query.text);
        addCondition(sql.filter, SqlText::join(shape.searched, SqlText(" OR ")),
                     std::vector<Json>(shape.searched.size(), pattern));
    }
    if (query.days && shape.dateColumn && query.days->start.isValid() && query.days->end.isValid()) {
        const DateBounds bounds = dateBounds(*query.days);
        addCondition(sql.filter, *shape.dateColumn + SqlText(" >= ? AND ") + *shape.dateColumn + SqlText(" < ?"),
                     {jText(bounds.from.toIso()), jText(bounds.before.toIso())});
    }
    sql.page.orderBy = orderFor(shape, query.sort);
    sql.page.limit = std::max(query.pageSize, 1);
    sql.page.offset = query.offset();
    return sql;
}

}  // namespace korval
