/*
 * Pairs the ledger range a statement reads with the days printed for it, and turns a ledger range
 * back into days.
 */
#include "korval_pos/services/helpers/statements/statement_range.h"

#include "korval_shared/utils/date_time.h"

#include <algorithm>

namespace korval {

StatementRange StatementRange::opening(const QDateTime& now)
{
    // On 15 March 2025, 91 days back falls in December 2024, so the statement opens on 1 January
    // 2024.
    const int year = now.addSecs(-91LL * 24 * 3600).date().year();
    const auto start = DateTime::local(year, 1, 1);
    const DateTime end = DateTime::fromQDateTime(now);
    return {{start ? start->toIso() : QString(), end.toLocal().toIso()}, {QDate(year, 1, 1), now.date()}};
}

StatementRange StatementRange::picked(const QDate& first, const QDate& last)
{
    // The two days may come in either order.
    const QDate a = std::min(first, last), b = std::max(first, last);
    return {LedgerRange::days(a, b), {a, b}};
}

statement_sheet::Period periodOf(const LedgerRange& range)
{
    const auto from = DateTime::parse(range.from);
    const auto to = DateTime::parse(range.to);
    statement_sheet::Period p;
    p.last = QDate::currentDate();
    if (to) {
        const QDateTime end = to->toLocal().toQDateTime();
        p.last = end.time() == QTime(0, 0) ? end.date().addDays(-1) : end.date();
    }
    // A start that does not parse gives a one-day period, the last day alone.
    p.first = from ? from->toLocal().date() : p.last;
    return p;
}

}  // namespace korval
