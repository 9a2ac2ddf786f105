/*
 * Stores vouchers that move an amount between two accounts and keeps the ledger's postings matched
 * to the stored rows. A voucher made here passes every check before its transaction opens; the
 * row, its two postings and the counter step then share that transaction. Cloud changes skip the
 * role check and work by difference: the stored voucher's postings are reversed, the row is
 * replaced or removed, and a replacement is posted anew.
 */
#include "korval_pos/services/helpers/accounting/bond_helper.h"

#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_pos/services/helpers/access/role_rules.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/devices/document_counters.h"
#include "korval_pos/services/helpers/record_values.h"
#include "korval_pos/services/helpers/server_apply.h"

namespace korval {

namespace {
const QString kTable = QStringLiteral("bonds");
}

// Looks both accounts up in the table, the paying side first, and gives the first reason found. An
// empty id is refused as missing without a query. A missing account is reported by its id, a
// heading by its name.
std::optional<Refusal> BondHelper::refusedSides(const Bond& bond) const
{
    // Ids compared exactly: "acc-518 " is no account, as a statement would read it.
    std::optional<Account> sides[2];
    const QString* ids[2] = {&bond.fromAccount, &bond.toAccount};
    for (int i = 0; i < 2; ++i) {
        const std::optional<Json> row = ids[i]->isEmpty() ? std::nullopt : selectById(QStringLiteral("accounts"), *ids[i]);
        if (!row) return Refusal{RefusalCode::AccountMissing, {*ids[i]}};
        sides[i] = Account::fromMap(*row);
        if (sides[i]->isPrimary) return Refusal{RefusalCode::AccountIsHeading, {sides[i]->name}};
    }
    // Comes after the loop because the refusal needs the name read there; two equal but unknown
    // ids are therefore reported as AccountMissing.
    if (bond.fromAccount == bond.toAccount) return Refusal{RefusalCode::AccountTwiceInEntry, {sides[0]->name}};
    return std::nullopt;
}

BondHelper::BondHelper(SqliteDatabase& database, DatabaseListener* listener, Ledger& ledger, DocumentCounters& counters)
    : DataAccessHelper(database, listener), m_ledger(ledger), m_counters(counters)
{
}

Outcome<Bond> BondHelper::createBond(const User& actor, const Bond& bond)
{
    if (auto refused = missingRole(actor, roles::voucherRoles(bond.type))) return *refused;
    Bond mine = bond;
    // The acting user replaces whatever user the caller filled in, so the stored voucher names who
    // really made it.
    mine.user = idText(actor.id);
    mine.userName = actor.name;
    if (auto refused = refusedValues(kTable, idText(mine.id), RecordValues::voucher(mine))) return *refused;
    if (auto refused = refusedSides(mine)) return *refused;
    if (auto refused = refusedFileGone()) return *refused;
    if (auto refused = refusedInClosedPeriod(mine.createdAt)) return *refused;
    if (auto stored = writeVoucher(mine)) return *stored;
    // Reached only when the inserted row could not be read back; writeVoucher then returned before
    // its commit.
    return Refusal{RefusalCode::RecordMissing};
}

std::optional<Bond> BondHelper::writeVoucher(const Bond& bond)
{
    Json row = bond.toMap();
    stampWrite(row);
    SqliteDatabase::Transaction tx(database());
    database().insert(kTable, row);
    // Posting works from the re-read row, so the ledger gets the accounts and price that a later
    // reversal will read.
    const std::optional<Json> back = selectById(kTable, rowId(row));
    if (!back) return std::nullopt;
    const Bond stored = Bond::fromMap(*back);
    m_ledger.post({{stored.fromAccount, stored.price, false}, {stored.toAccount, stored.price, true}});
    m_counters.increaseBond();
    announce(kTable, idText(stored.id), RecordOp::Create);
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
    // Both sides carry the same price with opposite flags. With reverse false they are false and
    // true, as in writeVoucher; with reverse true both flip, which cancels that posting.
    m_ledger.post({{bond.fromAccount, bond.price, reverse}, {bond.toAccount, bond.price, !reverse}});
}

void BondHelper::applyServerUpsert(const Json& document)
{
    const Bond bond = Bond::fromServer(document);
    if (!bond.id || bond.id->isEmpty()) return;
    const QString id = *bond.id;
    // A numbered voucher is held to the voucher form's rules (an amount of at least 0.01
    // in whole cents, two different accounts of the chart that take postings): one that
    // breaks them would post a side no statement reads. Left out, as the journal's
    // cloud door does; a stored voucher stays as it was.
    if (!bond.serialNo.isEmpty()) {
        QString broken;
        // The accounts are looked up only once the values pass, so the log names one kind of
        // problem.
        if (const WriteProblems values = RecordValues::voucher(bond); !values.empty()) broken = values.logText();
        else if (auto refused = refusedSides(bond)) broken = accountRuleLogText(*refused);
        if (!broken.isEmpty()) {
            leaveOutFromCloud(kTable, id, broken);
            return;
        }
    }
    database().writeFromCloud([&] {
        Json row = bond.toMap();
        row["syncStatus"] = 1;
        SqliteDatabase::Transaction tx(database());
        // Must run before the upsert, while the old price and accounts can still be read. If 50
        // from A to B becomes 80 from A to C, 50 is taken back on A and B, then 80 is posted on A
        // and C. A new id has nothing to reverse.
        if (const auto stored = findBond(id)) postVoucher(*stored, true);
        upsertServerRow(database(), kTable, row,
                        {"serialNo", "fromAccount", "fromName", "toAccount", "toName", "user", "userName", "type", "note",
                         "price", "createdAt", "lastModified"});
        if (const auto stored = findBond(id)) postVoucher(*stored, false);
        tx.commit();
    });
}

void BondHelper::applyServerDelete(const QString& id)
{
    database().writeFromCloud([&] {
        SqliteDatabase::Transaction tx(database());
        // The reversal reads the row, so it has to precede the removal. An unknown id posts
        // nothing.
        if (const auto stored = findBond(id)) postVoucher(*stored, true);
        database().remove(kTable, QStringLiteral("id = ?"), {jText(id)});
        tx.commit();
    });
}

}  // namespace korval
