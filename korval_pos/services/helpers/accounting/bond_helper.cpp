#include "korval_pos/services/helpers/accounting/bond_helper.h"

#include "korval_pos/services/database_service.h"
#include "korval_pos/services/helpers/server_apply.h"

namespace korval {

namespace {
const QString kTable = QStringLiteral("bonds");
}

BondHelper::BondHelper(SqliteDatabase& database, DatabaseService& service) : DataAccessHelper(database, &service) {}

std::optional<Bond> BondHelper::createBond(const Bond& bond)
{
    Json row = bond.toMap();
    stampWrite(row);
    SqliteDatabase::Transaction tx(database());
    database().insert(kTable, row);
    const std::optional<Json> back = selectById(kTable, rowId(row));
    if (!back) return std::nullopt;
    const Bond stored = Bond::fromMap(*back);
    DatabaseService& service = *databaseService();
    service.balanceFrom(stored.fromAccount, stored.price);
    service.balanceTo(stored.toAccount, stored.price);
    service.increaseBond();
    if (DatabaseListener* l = listener()) DatabaseListener::fire(l->onBondCreated, stored);
    tx.commit();
    return stored;
}

std::optional<Bond> BondHelper::findBond(const QString& id) const
{
    const std::optional<Json> row = selectById(kTable, id);
    if (!row) return std::nullopt;
    return Bond::fromMap(*row);
}

std::vector<Bond> BondHelper::findBonds(const Filter& filter) const
{
    return toRecords<Bond>(selectRows(kTable, filter));
}

// --- cloud changes -----------------------------------------------------------------

void BondHelper::postVoucher(const Bond& bond, bool reverse)
{
    // Only a numbered voucher was ever posted.
    if (bond.serialNo.isEmpty()) return;
    DatabaseService& service = *databaseService();
    if (reverse) {
        service.balanceTo(bond.fromAccount, bond.price);
        service.balanceFrom(bond.toAccount, bond.price);
    } else {
        service.balanceFrom(bond.fromAccount, bond.price);
        service.balanceTo(bond.toAccount, bond.price);
    }
}

void BondHelper::applyServerUpsert(const Json& document)
{
    const Bond bond = Bond::fromServer(document);
    if (!bond.id || bond.id->isEmpty()) return;
    const QString id = *bond.id;
    SyncService::RecoveryScope recovering(*databaseService()->syncService);
    Json row = bond.toMap();
    row["syncStatus"] = 1;
    SqliteDatabase::Transaction tx(database());
    if (const auto stored = findBond(id)) postVoucher(*stored, true);
    upsertServerRow(database(), kTable, row,
                    {"serialNo", "fromAccount", "fromName", "toAccount", "toName", "user", "userName", "type", "note",
                     "price", "createdAt", "lastModified"});
    if (const auto stored = findBond(id)) postVoucher(*stored, false);
    tx.commit();
}

void BondHelper::applyServerDelete(const QString& id)
{
    SyncService::RecoveryScope recovering(*databaseService()->syncService);
    SqliteDatabase::Transaction tx(database());
    if (const auto stored = findBond(id)) postVoucher(*stored, true);
    database().remove(kTable, QStringLiteral("id = ?"), {jText(id)});
    tx.commit();
}

}  // namespace korval
