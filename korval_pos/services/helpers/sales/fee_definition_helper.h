#pragma once
// The fee catalogue: service charges and discount fees a cashier can add to a sale.
// Local writes are never queued for the cloud (the cloud's own changes come in
// through its appliers); screens hear of them through the UI topic "fee_definitions".
#include "korval_pos/services/helpers/data_access_helper.h"
#include "korval_pos/services/outcome.h"
#include "korval_shared/models/fee_definition.h"
#include "korval_shared/models/user.h"

#include <optional>
#include <vector>

namespace korval {

class FeeDefinitionHelper : public DataAccessHelper {
public:
    FeeDefinitionHelper(SqliteDatabase& database, DatabaseListener* listener);

    // Ordered "sortOrder ASC, name ASC"; only "isActive = 1" with the flag.
    std::vector<FeeDefinition> findFees(bool activeOnly = false) const;
    // Number of active fees.
    int countFees() const;
    std::optional<FeeDefinition> findFee(const QString& id) const;
    // A fee the shop charges on every invoice: automatic, active and no discount. Leaving
    // it out of a sale discounts the sale, which is the sale editors' ("sellEdit") alone.
    static bool onEveryInvoice(const FeeDefinition& fee) { return fee.autoApply && fee.isActive && !fee.isDiscount; }
    // Whether taking the fee off a cart needs "sellEdit" (onEveryInvoice).
    bool removingNeedsEditRight(const QString& definitionId) const;
    // The settings' writes of a fee, for an acting user holding "settingsManage" (else
    // MissingRole, nothing written): a fee with an id is updated, one without created,
    // refused as those are; a deletion gives the rows removed, RecordMissing for none.
    Outcome<FeeDefinition> saveFee(const User& actor, const FeeDefinition& fee);
    Outcome<int> deleteFee(const User& actor, const QString& id);

    // Cloud changes, queued for nothing: a new id is inserted whole, an existing one
    // takes the cloud's fields.
    void applyServerUpsert(const Json& document);
    void applyServerDelete(const QString& id);

private:
    // The raw writes under saveFee and deleteFee; their own tests reach them through
    // FeeRawWrites.
    friend struct FeeRawWrites;
    // Stamped ("syncStatus" 0, "lastModified" now), names trimmed, stored and re-read.
    // Refused, nothing written, for the value rules' reasons (names, percent, fixed
    // amount) and for an account that is a heading (FeeAccountIsHeading, the fee's and
    // the account's names). A database error (an id already taken) reaches the caller.
    Outcome<FeeDefinition> createFee(const FeeDefinition& fee);
    // As createFee; RecordMissing, nothing written, for a fee without an id or one that
    // is not stored.
    Outcome<FeeDefinition> updateFee(const FeeDefinition& fee);
    // Rows removed.
    int deleteFee(const QString& id);
    // A sale posts the fee on its account: a heading takes no postings.
    std::optional<Refusal> refusedAccount(const FeeDefinition& fee) const;
    // Screens refresh once the write has committed.
    void announce();
};

}  // namespace korval
