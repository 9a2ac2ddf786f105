#pragma once
// Where the pages of one list begin and end, so that a page next to one already read
// starts after that page's last row (or ends before its first) instead of skipping
// every row before it: page 80,000 of a million sales costs what page 1 costs. The keys
// hold while nothing was written: a changed stamp (the connection's count of written
// rows) or another list forgets them, and the next page is counted from the nearest
// end again, so every page has exactly the rows an offset would give.
#include "korval_pos/services/helpers/list_query_sql.h"

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace korval {

class PageKeys {
public:
    // The read of one page of `sql` (its filter, order, limit and offset) under `key`.
    struct Read {
        Filter filter;
        Page page;
        bool reversed = false;  // rows come last first: turn them round
    };
    // Forgets the pages unless the list and the stamp are those of the pages known.
    void use(const ListSql& sql, long long stamp);
    // A place along the list's key in ascending order: the key's values (none: before
    // the first row) and how many rows of the list come before it.
    struct Landmark {
        std::vector<Json> key;
        long long before = 0;
    };
    // The landmark at or before the row that many rows from the ascending start, when known.
    using Landmarks = std::function<std::optional<Landmark>(long long rows)>;
    // The cheapest read of page `number` (from 1) of the list given to use(); `listed`,
    // the number of rows in the list when known exactly, lets the last pages be read
    // from the end, and with it `landmarks` (asked only when every other way skips more
    // than kLandmarkWorth rows) lets a page far from both ends start near it.
    static constexpr long long kLandmarkWorth = 4000;
    Read plan(const ListSql& sql, const SortKey& key, int number, std::optional<long long> listed = {},
              const Landmarks& landmarks = {}) const;
    // The page as read, in list order; the key values come from its first and last rows.
    void remember(const SortKey& key, int number, const std::vector<Json>& rows);

    // Pages whose keys are known (for tests).
    std::size_t known() const { return m_pages.size(); }

    // More known pages than this starts afresh: a list browsed for hours stays small.
    static constexpr std::size_t kMaxPages = 4096;

private:
    struct Bounds {
        std::vector<Json> first;
        std::vector<Json> last;
    };
    QString m_list;
    std::vector<Json> m_args;
    long long m_stamp = -1;
    std::map<int, Bounds> m_pages;
};

}  // namespace korval
