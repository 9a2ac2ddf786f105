#pragma once
// The checkpoints openings start from: each account's sums of every posting before a
// cut-off (00:00 of a day), kept beside the ledger's postings and kept right by triggers
// on them (TableDefinitions::ledgerCheckpoints), so that an opening far into a long
// history sums the nearest checkpoint and the postings after it, not the whole history.
// LedgerReader uses them; it falls back to the full sum when there is none.
//
// The cut-offs are 1 January of each year after the first posting's, and the day after
// each closed (or locked) period's last day, up to today. They are made by the writing
// connection: at start-up and when a period closes.
#include "korval_pos/services/helpers/data_access_helper.h"

#include <QDate>
#include <QStringList>

#include <functional>

namespace korval {

class LedgerCheckpoints : public DataAccessHelper {
public:
    explicit LedgerCheckpoints(SqliteDatabase& database);

    // Makes the checkpoints still missing up to `today`, oldest first, each from the one
    // before it (one pass over the postings between) and in its own transaction. Nothing
    // on a read-only file. Gives how many were made.
    // `made(done, of)` is told after each one made.
    int keepUp(const QDate& today, const std::function<void(int done, int of)>& made = {});
    // The cut-offs stored, oldest first (ISO texts as the postings' dates).
    QStringList cutoffs() const;
    // The checkpoint at `cutoff` (an ISO text), made from the nearest one below it.
    void make(const QString& cutoff);

private:
    QStringList wanted(const QDate& today) const;
};

}  // namespace korval
