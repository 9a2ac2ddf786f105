/*
 * Stores bonds as rows of one table and returns them as records. Creating a bond also moves its
 * price between two accounts through the database service, in the same transaction as the insert.
 */
#include "korval_pos/services/helpers/bond_helper.h"

#include "korval_pos/services/database_service.h"

namespace korval {

namespace {
const QString kTable = QStringLiteral("bonds");
}

BondHelper::BondHelper(SqliteDatabase& database, DatabaseService& service) : DataAccessHelper(database, &service) {}

std::optional<Bond> BondHelper::createBond(const Bond& bond)
{
    Json row = bond.toMap();
    stampWrite(row);
    // The insert, both balance changes and the counter share this transaction, and the commit
    // comes last: the early return for a row that can't be read back leaves before any balance
    // moves.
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

}  // namespace korval
