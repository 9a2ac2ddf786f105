#pragma once
// Vouchers (table "bonds"): each moves its amount from one account (credited) to another
// (debited). Purchases and purchase returns carry their accounting by vouchers alone.
#include "korval_pos/services/helpers/data_access_helper.h"
#include "korval_pos/services/outcome.h"
#include "korval_shared/models/bond.h"

#include <optional>
#include <vector>

namespace korval {

class DocumentCounters;
class Ledger;
struct User;

class BondHelper : public DataAccessHelper {
public:
    BondHelper(SqliteDatabase& database, DatabaseListener* listener, Ledger& ledger, DocumentCounters& counters);

    // A voucher posted by `actor`, stored under the actor's id and name whatever the
    // record names. Refused (nothing written): MissingRole unless the actor holds a role
    // of the voucher's kind (roles::voucherRoles); the value rules' reasons (an amount of
    // at least 0.01 in whole cents); AccountMissing (the id as given) unless both sides
    // are stored accounts, AccountIsHeading for a heading, AccountTwiceInEntry when
    // both sides are one account; DateInClosedPeriod when it is dated in a closed
    // financial period.
    Outcome<Bond> createBond(const User& actor, const Bond& bond);
    std::optional<Bond> findBond(const QString& id) const;
    // No paging, SQLite's order.
    std::vector<Bond> findBonds(const Filter& filter = {}) const;

    // Cloud changes, queued for nothing. A voucher is posted while it carries a serial
    // number: a new one posts its amount, an update reverses the stored voucher's
    // posting and posts the new one, a delete reverses it; each in one transaction.
    // The voucher counter does not move. A numbered voucher that createBond would refuse
    // for its amount or its sides is left out (logged, the sync log too), nothing written.
    void applyServerUpsert(const Json& document);
    void applyServerDelete(const QString& id);

private:
    // The purchases carry their accounting by vouchers written inside their own write,
    // whose actor and amounts they have checked already.
    friend class PurchaseHelper;

    // Stores the voucher ("syncStatus" 0, "lastModified" now), posts it (a credit of
    // fromAccount, a debit of toAccount), advances the voucher counter and announces
    // it (created), in one transaction (a savepoint inside a caller's). Returns the
    // voucher as re-read. Database errors throw and leave nothing.
    std::optional<Bond> writeVoucher(const Bond& bond);
    // Why the voucher's sides may not take it: each an account of the chart taking
    // postings (no heading), the two different.
    std::optional<Refusal> refusedSides(const Bond& bond) const;
    void postVoucher(const Bond& bond, bool reverse);

    Ledger& m_ledger;
    DocumentCounters& m_counters;
};

}  // namespace korval
