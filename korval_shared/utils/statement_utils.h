#pragma once
// The account statement: one account's journal lines over a period with the running
// balance after each, opened by the balance of its earlier lines.
#include "korval_shared/models/account.h"
#include "korval_shared/models/journal_entry.h"
#include "korval_shared/models/journal_entry_line.h"

#include <vector>

namespace korval {

struct Segment {
    JournalEntry entry{};
    JournalEntryLine line{};  // the statement account's line of the entry
    double balance = 0;       // after this line
};

class StatementUtils {
public:
    Account account{};
    std::vector<Segment> segments{};
    double openingBalance = 0;
    double closingBalance = 0;  // the opening balance when there are no rows

    // Refills the statement. Entries must carry their lines; rows follow the order of
    // `periodEntries` and of their lines. A debtor account's balance grows with debits,
    // any other with credits. An account without an id has no lines.
    void generateData(const std::vector<JournalEntry>& periodEntries, const Account& account,
                      const std::vector<JournalEntry>& earlierEntries);
    // The same from an opening balance already summed (whole cents, in the account's
    // nature): what the ledger gives in one sum over the earlier postings. Balances run
    // in whole cents.
    void generateFromOpening(const std::vector<JournalEntry>& periodEntries, const Account& account, qint64 openingCents);

    // The line's amount as it moves this account's balance.
    double signedAmount(const JournalEntryLine& line) const;

private:
    bool isOwnLine(const JournalEntryLine& line) const;
};

// The side of the ledger a balance stands on. A figure in the account's nature is
// positive on its own side: a debtor's positive balance and a creditor's negative one
// are on the debit side; 0 is on neither.
enum class BalanceSide { None, Debit, Credit };
BalanceSide balanceSide(const QString& accountType, qint64 figureCents);

// What a statement line says: the entry's note (trimmed) when it has one, else the
// other side of the entry: "من <account>" for a debit line, "إلى <account>" for a
// credit line, " +<n>" naming how many more accounts stand on that side; "—" when
// there is no other side.
QString ledgerNarration(const JournalEntry& entry, const JournalEntryLine& line);

}  // namespace korval
