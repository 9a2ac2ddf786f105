/*
 * Stores the depreciation runs the cloud sends and removes those it deletes, keeping at most one
 * run per year and month. An upsert checks for a rival run and writes the row inside one
 * transaction.
 */
#include "korval_pos/services/helpers/accounting/depreciation_run_helper.h"

#include "korval_pos/services/helpers/server_apply.h"
#include "korval_shared/models/depreciation_run.h"

namespace korval {

namespace {
const QString kTable = QStringLiteral("depreciation_runs");
}

DepreciationRunHelper::DepreciationRunHelper(SqliteDatabase& database, DatabaseListener* listener)
    : DataAccessHelper(database, listener)
{
}

void DepreciationRunHelper::applyServerUpsert(const Json& document)
{
    const DepreciationRun run = DepreciationRun::fromServer(document);
    if (!run.id || run.id->isEmpty()) return;
    database().writeFromCloud([&] {
        Json row = run.toMap();
        row["syncStatus"] = 1;
        SqliteDatabase::Transaction tx(database());
        // The run's own id is left out of the search, so a repeated push of run A for 2024-3
        // passes, while run B for the same month is refused.
        if (database().queryOne(
                QStringLiteral("SELECT id FROM depreciation_runs WHERE year = ? AND month = ? AND id <> ? LIMIT 1"),
                {run.year, run.month, jText(*run.id)})) {
            reportValidationError(kTable, *run.id,
                                  QStringLiteral("Another depreciation run exists for %1-%2").arg(run.year).arg(run.month));
            // Leaves only the lambda, with the transaction uncommitted and no refresh asked for.
            return;
        }
        upsertServerRow(database(), kTable, row,
                        {"id", "year", "month", "runAt", "runByUser", "journalEntryId", "assetCount", "totalAmount",
                         "syncStatus", "lastModified"});
        refreshAfterCommit(kTable);
        tx.commit();
    });
}

void DepreciationRunHelper::applyServerDelete(const QString& id)
{
    removeServerRow(kTable, id, [this] { refreshAfterCommit(kTable); });
}

}  // namespace korval
