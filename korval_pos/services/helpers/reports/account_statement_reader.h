#pragma once
// The account statement read from the ledger: journal lines and vouchers alike, so a
// supplier's delayed purchases and the payments made to him appear. The opening is one
// sum over the account's earlier postings; the rows come by date, then number, each
// with the other side of its document. Producing a statement needs "reports", checked
// at every read.
#include "korval_pos/services/helpers/accounting/ledger_reader.h"
#include "korval_pos/services/helpers/data_access_helper.h"
#include "korval_pos/services/outcome.h"
#include "korval_shared/models/account.h"
#include "korval_shared/models/user.h"
#include "korval_shared/utils/statement_utils.h"

#include <vector>

namespace korval {

// An account the statement can be asked for, with its balance from the postings
// (whole cents, in its nature).
struct StatementAccountChoice {
    Account account;
    qint64 figureCents = 0;
    BalanceSide side() const { return balanceSide(account.type, figureCents); }
};

class AccountStatementReader : public DataAccessHelper {
public:
    static inline const QString kRole = QStringLiteral("reports");

    AccountStatementReader(SqliteDatabase& database, const LedgerReader& ledger);

    // The posting accounts (never a group), in table order; `search` is matched
    // literally: number or name containing it, phone or tax number equal to it. Their
    // figures come from one sum over the ledger. A failing query reaches the caller.
    std::vector<StatementAccountChoice> accounts(const QString& search) const;

    // Refills `into` with the account's statement over the range. Refused (MissingRole)
    // without "reports"; `into` is then untouched. A failing query reaches the caller.
    Outcome<Done> read(const User& actor, const Account& account, const LedgerRange& range, StatementUtils& into) const;

private:
    const LedgerReader& m_ledger;
};

}  // namespace korval
