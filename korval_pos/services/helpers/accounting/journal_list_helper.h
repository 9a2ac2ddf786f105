#pragma once
// The journal as the bookkeeper reads it: journal entries and vouchers together, each
// with its lines. Purchases and their returns post by vouchers alone, so a list of
// entries only would leave them out. A voucher reads as an entry of two lines: its
// to-account debited, then its from-account credited. Reads only.
#include "korval_pos/services/helpers/data_access_helper.h"
#include "korval_shared/models/journal_entry.h"
#include "korval_shared/utils/list_query.h"

#include <optional>
#include <vector>

namespace korval {

struct JournalListQuery {
    static constexpr int kLimit = 200;

    // A type code; empty for every type. "purchase" takes in the purchase vouchers'
    // own codes (journalTypeFamily).
    QString type;
    // Both ends included, the whole last day.
    std::optional<DateRange> days;
    // Literal: serial number, note, user name, and a voucher's account names.
    QString text;
    // By record id: NewestFirst or OldestFirst (any other choice reads as NewestFirst).
    SortChoice sort = SortChoice::NewestFirst;
    int limit = kLimit;
};

class JournalListHelper : public DataAccessHelper {
public:
    explicit JournalListHelper(SqliteDatabase& database);

    // At most query.limit entries and vouchers in the query's order, with their lines
    // (an entry's in the order they were written): one query for the entries, one for
    // their lines. A failing query throws.
    std::vector<JournalEntry> journal(const JournalListQuery& query) const;
    // A row of journal() that is a voucher: its number is the vouchers' own, counted
    // apart from the journal entries'.
    static bool isVoucher(const JournalEntry& entry);
};

}  // namespace korval
