#pragma once
// What a list screen asks of its records: a search text, a sort from a fixed set of
// choices, an optional range of days and one page. Screens hold only this value; data
// access turns it into a condition and an order of its own.
#include "korval_shared/utils/date_time.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace korval {

// A chosen range of whole days, both ends included.
struct DateRange {
    QDate start;
    QDate end;
    bool operator==(const DateRange&) const = default;
};

// From the start of the first day up to, but not including, the start of the day after
// the last, so the whole last day is inside.
struct DateBounds {
    DateTime from;
    DateTime before;
};
DateBounds dateBounds(const DateRange& range);

// Record ids begin with their creation time, so the id order is the age order.
enum class SortChoice {
    NewestFirst,
    OldestFirst,
    NameAsc,
    NameDesc,
    AmountDesc,
    AmountAsc,
};

struct ListQuery {
    static constexpr int kPageSize = 12;

    // Matched as typed (not trimmed) and literally: "%" and "_" are plain characters.
    // Empty: every record.
    QString text;
    SortChoice sort = SortChoice::NewestFirst;
    std::optional<DateRange> days;
    int page = 1;  // from 1
    int pageSize = kPageSize;

    // Rows skipped before the page; a page below 1 counts as the first.
    int offset() const;
    bool operator==(const ListQuery&) const = default;
};

// One page of records and the number of all records that match.
template <class R>
struct ListPage {
    std::vector<R> rows;
    long long total = 0;
};

}  // namespace korval
