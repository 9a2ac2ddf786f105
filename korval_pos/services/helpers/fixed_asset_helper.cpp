/*
 * Applies fixed-asset changes that arrive from the server to the local fixed_assets table. An
 * upsert is parsed through the FixedAsset model and written in a transaction of its own, while a
 * delete is handed to removeServerRow. Both queue the screen refresh with afterCommit, so that
 * listeners read committed rows.
 */
#include "korval_pos/services/helpers/fixed_asset_helper.h"

#include "korval_pos/services/database_service.h"
#include "korval_pos/services/sync/server_apply.h"
#include "korval_shared/models/fixed_asset.h"

namespace korval {

namespace {
const QString kTable = QStringLiteral("fixed_assets");
}

FixedAssetHelper::FixedAssetHelper(SqliteDatabase& database, DatabaseService& service)
    : DataAccessHelper(database, &service)
{
}

void FixedAssetHelper::applyServerUpsert(const Json& document)
{
    const FixedAsset asset = FixedAsset::fromServer(document);
    // A document without an id is dropped silently, before the recovery scope or a transaction is
    // opened.
    if (!asset.id || asset.id->isEmpty()) return;
    DatabaseService* service = databaseService();
    // Declared before the transaction and so destroyed after it: the scope still holds while the
    // commit runs.
    SyncService::RecoveryScope recovering(*service->syncService);
    Json row = asset.toMap();
    row["syncStatus"] = 1;
    SqliteDatabase::Transaction tx(database());
    upsertServerRow(database(), kTable, row,
                    {"name", "nameEn", "category", "acquisitionDate", "acquisitionCost", "salvageValue",
                     "usefulLifeMonths", "assetAccountId", "accumDeprAccountId", "deprExpenseAccountId", "status",
                     "disposalDate", "disposalProceeds", "disposalJournalEntryId", "disposalNotes",
                     "accumulatedDepreciation", "notes", "lastModified"});
    // Must be registered before the commit below. The listener is looked up when the callback
    // runs, so having none is fine.
    database().afterCommit([service] {
        if (service->databaseListener) service->databaseListener->notifyUIUpdate(kTable);
    });
    tx.commit();
}

void FixedAssetHelper::applyServerDelete(const QString& id)
{
    DatabaseService* service = databaseService();
    removeServerRow(kTable, id, [this, service] {
        database().afterCommit([service] {
            if (service->databaseListener) service->databaseListener->notifyUIUpdate(kTable);
        });
    });
}

}  // namespace korval
