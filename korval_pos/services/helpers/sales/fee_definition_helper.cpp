/*
 * Keeps the fee definitions: lookups, writes by an acting user, and changes arriving from the
 * cloud. A user's save passes the role check first, then the value rules and the account check,
 * and only then opens a transaction, stores the row and reads it back. Cloud changes skip those
 * checks and run inside writeFromCloud or removeServerRow. Local and cloud writes alike tell the
 * screens through announce().
 */
#include "korval_pos/services/helpers/sales/fee_definition_helper.h"

#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_pos/services/helpers/record_values.h"
#include "korval_pos/services/helpers/server_apply.h"
#include "korval_shared/models/account.h"

namespace korval {

namespace {
const QString kTable = QStringLiteral("fee_definitions");

// Works on its own copy of the fee, so the caller's names keep their spaces; an absent English
// name stays absent instead of becoming an empty one.
FeeDefinition trimmedNames(FeeDefinition fee)
{
    fee.name = fee.name.trimmed();
    if (fee.nameEn) fee.nameEn = fee.nameEn->trimmed();
    return fee;
}
}  // namespace

FeeDefinitionHelper::FeeDefinitionHelper(SqliteDatabase& database, DatabaseListener* listener)
    : DataAccessHelper(database, listener)
{
}

std::vector<FeeDefinition> FeeDefinitionHelper::findFees(bool activeOnly) const
{
    const Filter filter = activeOnly ? Filter{"isActive = 1"} : Filter::all();
    return toRecords<FeeDefinition>(selectRows(kTable, filter, Page{.orderBy = "sortOrder ASC, name ASC"}));
}

bool FeeDefinitionHelper::removingNeedsEditRight(const QString& definitionId) const
{
    // A cart line without a definition id, or with one that is no longer stored, needs no extra
    // right.
    if (definitionId.isEmpty()) return false;
    const std::optional<FeeDefinition> definition = findFee(definitionId);
    return definition && onEveryInvoice(*definition);
}

int FeeDefinitionHelper::countFees() const { return static_cast<int>(countRows(kTable, Filter{"isActive = 1"})); }

std::optional<FeeDefinition> FeeDefinitionHelper::findFee(const QString& id) const
{
    const auto row = selectById(kTable, id);
    if (!row) return std::nullopt;
    return FeeDefinition::fromMap(*row);
}

std::optional<Refusal> FeeDefinitionHelper::refusedAccount(const FeeDefinition& fee) const
{
    // A fee without an account passes, and so does one whose account is not stored here; just an
    // account found and marked primary is refused.
    if (fee.accountId.isEmpty()) return std::nullopt;
    const std::optional<Json> row = selectById(QStringLiteral("accounts"), fee.accountId);
    if (!row) return std::nullopt;
    const Account account = Account::fromMap(*row);
    if (account.isPrimary) return Refusal{RefusalCode::FeeAccountIsHeading, {fee.name.trimmed(), account.name}};
    return std::nullopt;
}

Outcome<FeeDefinition> FeeDefinitionHelper::createFee(const FeeDefinition& fee)
{
    // Both checks come before the transaction, so a refused fee opens none. An absent id is passed
    // on through idText, as a new fee need not have one.
    if (auto refused = refusedValues(kTable, idText(fee.id), RecordValues::fee(fee))) return *refused;
    if (auto refused = refusedAccount(fee)) return *refused;
    Json row = trimmedNames(fee).toMap();
    stampWrite(row);
    SqliteDatabase::Transaction tx(database());
    auto stored = insertAndReread<FeeDefinition>(kTable, row);
    // Leaving here skips the commit, so the insert is not kept when the row cannot be read back.
    if (!stored) return Refusal{RefusalCode::RecordMissing};
    // Called while the transaction is still open; refreshAfterCommit holds the refresh until the
    // commit, so screens do not read the old rows.
    announce();
    tx.commit();
    return *stored;
}

Outcome<FeeDefinition> FeeDefinitionHelper::updateFee(const FeeDefinition& fee)
{
    // Without an id there is no row to select, so this is answered before the value rules run.
    if (!fee.id || fee.id->isEmpty()) return Refusal{RefusalCode::RecordMissing};
    if (auto refused = refusedValues(kTable, *fee.id, RecordValues::fee(fee))) return *refused;
    if (auto refused = refusedAccount(fee)) return *refused;
    Json row = trimmedNames(fee).toMap();
    stampWrite(row);
    SqliteDatabase::Transaction tx(database());
    auto stored = updateAndReread<FeeDefinition>(kTable, row);
    if (!stored) return Refusal{RefusalCode::RecordMissing};
    announce();
    tx.commit();
    return *stored;
}

int FeeDefinitionHelper::deleteFee(const QString& id)
{
    SqliteDatabase::Transaction tx(database());
    // The row is marked before it is removed, and both steps share this transaction.
    const int removed = markThenRemove(kTable, id);
    // An unknown id removes nothing, so there is nothing for the screens to reload.
    if (removed > 0) announce();
    tx.commit();
    return removed;
}

Outcome<FeeDefinition> FeeDefinitionHelper::saveFee(const User& actor, const FeeDefinition& fee)
{
    if (auto refused = missingRole(actor, {QStringLiteral("settingsManage")})) return *refused;
    // The id alone decides: a fee with an id that is not stored goes to updateFee and comes back
    // as RecordMissing; it is not created.
    return fee.id && !fee.id->isEmpty() ? updateFee(fee) : createFee(fee);
}

Outcome<int> FeeDefinitionHelper::deleteFee(const User& actor, const QString& id)
{
    if (auto refused = missingRole(actor, {QStringLiteral("settingsManage")})) return *refused;
    const int removed = deleteFee(id);
    if (removed == 0) return Refusal{RefusalCode::RecordMissing};
    return removed;
}

void FeeDefinitionHelper::announce() { refreshAfterCommit(kTable); }

// --- cloud changes -----------------------------------------------------------------

void FeeDefinitionHelper::applyServerUpsert(const Json& document)
{
    const FeeDefinition fee = FeeDefinition::fromServer(document);
    // A document without an id cannot be matched to a row and is ignored.
    if (!fee.id || fee.id->isEmpty()) return;
    database().writeFromCloud([&] {
        Json row = fee.toMap();
        // Marks the row as already in step with the cloud, where local writes stamp 0.
        row["syncStatus"] = 1;
        SqliteDatabase::Transaction tx(database());
        // The listed columns are the ones a stored row takes over; a column added to the model has
        // to be added here too, or existing rows keep their old value for it.
        upsertServerRow(database(), kTable, row,
                        {"name", "nameEn", "calcMode", "percent", "fixedAmount", "taxable", "refundable", "isDiscount",
                         "autoApply", "accountId", "accountNo", "accountName", "sortOrder", "isActive", "lastModified"});
        announce();
        tx.commit();
    });
}

void FeeDefinitionHelper::applyServerDelete(const QString& id)
{
    // The announcement is handed over as a callback, so the removal decides when it runs.
    removeServerRow(kTable, id, [this] { announce(); });
}

}  // namespace korval
