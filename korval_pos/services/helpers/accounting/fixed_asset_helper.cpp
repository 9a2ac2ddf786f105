/*
 * Takes fixed-asset changes pushed by the cloud into the local table. An upsert writes the row and
 * asks for its refresh inside one transaction; a delete hands the same refresh to the shared
 * removal routine as a callback.
 */
#include "korval_pos/services/helpers/accounting/fixed_asset_helper.h"

#include "korval_pos/services/helpers/server_apply.h"
#include "korval_shared/models/fixed_asset.h"

namespace korval {

namespace {
const QString kTable = QStringLiteral("fixed_assets");
}

FixedAssetHelper::FixedAssetHelper(SqliteDatabase& database, DatabaseListener* listener)
    : DataAccessHelper(database, listener)
{
}

void FixedAssetHelper::applyServerUpsert(const Json& document)
{
    const FixedAsset asset = FixedAsset::fromServer(document);
    // A document without an id names no row to write, so it is dropped silently.
    if (!asset.id || asset.id->isEmpty()) return;
    database().writeFromCloud([&] {
        Json row = asset.toMap();
        row["syncStatus"] = 1;
        SqliteDatabase::Transaction tx(database());
        // A column left out of this list is not updated on a stored asset, so a new synced field
        // belongs here too.
        upsertServerRow(database(), kTable, row,
                        {"name", "nameEn", "category", "acquisitionDate", "acquisitionCost", "salvageValue",
                         "usefulLifeMonths", "assetAccountId", "accumDeprAccountId", "deprExpenseAccountId", "status",
                         "disposalDate", "disposalProceeds", "disposalJournalEntryId", "disposalNotes",
                         "accumulatedDepreciation", "notes", "lastModified"});
        refreshAfterCommit(kTable);
        tx.commit();
    });
}

void FixedAssetHelper::applyServerDelete(const QString& id)
{
    removeServerRow(kTable, id, [this] { refreshAfterCommit(kTable); });
}

}  // namespace korval
