#include "korval_pos/services/helpers/page_keys.h"

#include <algorithm>
#include <limits>

namespace korval {

namespace {

// A row's values of the key's columns; none when one is missing or NULL (a NULL never
// compares, so no page can start after it).
std::optional<std::vector<Json>> keyOf(const SortKey& key, const Json& row)
{
    std::vector<Json> values;
    for (const SqlText& column : key.columns) {
        const auto it = row.find(column.text().toStdString());
        if (it == row.end() || it->is_null()) return std::nullopt;
        values.push_back(*it);
    }
    return values;
}

}  // namespace

void PageKeys::use(const ListSql& sql, long long stamp)
{
    QString list = sql.filter.where ? sql.filter.where->text() : QString();
    list += QStringLiteral(" | ") + (sql.page.orderBy ? sql.page.orderBy->text() : QString()) + QStringLiteral(" | ") +
            QString::number(sql.page.limit.value_or(-1));
    if (list == m_list && sql.filter.args == m_args && stamp == m_stamp) return;
    m_list = std::move(list);
    m_args = sql.filter.args;
    m_stamp = stamp;
    m_pages.clear();
}

PageKeys::Read PageKeys::plan(const ListSql& sql, const SortKey& key, int number, std::optional<long long> listed,
                              const Landmarks& landmarks) const
{
    Read read{sql.filter, sql.page};
    const long long size = sql.page.limit.value_or(0);
    number = std::max(number, 1);
    if (size <= 0) return read;

    const auto from = [&](const std::vector<Json>* values, bool before, bool inclusive, long long skip, long long take) {
        if (values) {
            const SqlText condition = key.beyond(before, inclusive);
            read.filter.where = read.filter.where && !read.filter.where->isEmpty() ? (*read.filter.where && condition)
                                                                                   : condition;
            read.filter.args.insert(read.filter.args.end(), values->begin(), values->end());
        }
        read.page.orderBy = key.order(before);
        read.page.offset = static_cast<int>(skip);
        read.page.limit = static_cast<int>(take);
        read.reversed = before;
    };

    if (const auto it = m_pages.find(number); it != m_pages.end()) {
        from(&it->second.first, false, true, 0, size);
        return read;
    }
    // Rows to skip: from the start, after the nearest page before, before the nearest
    // page after, and from the end when the list's length is known; the fewest wins.
    const long long fromStart = (number - 1) * size;
    const auto after = m_pages.upper_bound(number);
    const auto below = after == m_pages.begin() ? m_pages.end() : std::prev(after);
    const long long none = std::numeric_limits<long long>::max();
    const long long afterBelow = below != m_pages.end() ? (number - below->first - 1) * size : none;
    const long long beforeAbove = after != m_pages.end() ? (after->first - number - 1) * size : none;
    // The page's rows counted from the last row backwards; a last page may hold fewer.
    const long long fromEnd = listed && *listed > fromStart ? std::max(*listed - number * size, 0LL) : none;
    const long long fewest = std::min({fromStart, afterBelow, beforeAbove, fromEnd});
    // Far from every known place: from the landmark before the page's first row in
    // ascending order, read ascending (and turned round for a descending list).
    if (landmarks && listed && fewest > kLandmarkWorth && fromStart < *listed) {
        const long long take = std::min(size, *listed - fromStart);
        const long long ascending = key.ascending ? fromStart : *listed - fromStart - take;
        if (const std::optional<Landmark> mark = landmarks(ascending);
            mark && mark->before <= ascending && ascending - mark->before < fewest) {
            from(mark->key.empty() ? nullptr : &mark->key, !key.ascending, true, ascending - mark->before, take);
            return read;
        }
    }
    if (fewest == fromStart) return read;
    if (fewest == afterBelow) from(&below->second.last, false, false, afterBelow, size);
    else if (fewest == beforeAbove) from(&after->second.first, true, false, beforeAbove, size);
    else from(nullptr, true, false, fromEnd, std::min(size, *listed - fromStart));
    return read;
}

void PageKeys::remember(const SortKey& key, int number, const std::vector<Json>& rows)
{
    if (rows.empty()) return;
    auto first = keyOf(key, rows.front());
    auto last = keyOf(key, rows.back());
    if (!first || !last) return;
    if (m_pages.size() >= kMaxPages) m_pages.clear();
    m_pages[std::max(number, 1)] = Bounds{std::move(*first), std::move(*last)};
}

}  // namespace korval
