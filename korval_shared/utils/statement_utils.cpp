/*
 * Builds an account's statement by walking journal lines, keeping those of that account and
 * carrying a running balance in whole cents. generateData sums the earlier entries into an opening
 * balance and hands over to generateFromOpening, which fills the rows. The free functions give a
 * balance its ledger side and a line its text.
 */
#include "korval_shared/utils/statement_utils.h"

#include <cmath>

namespace korval {

// An account without an id matches nothing, so its statement has no rows.
bool StatementUtils::isOwnLine(const JournalEntryLine& line) const
{
    return account.id && line.accountId == *account.id;
}

double StatementUtils::signedAmount(const JournalEntryLine& line) const
{
    return account.type == QLatin1String("debtor") ? line.debit - line.credit : line.credit - line.debit;
}

namespace {

// Rounds to the nearest cent, halves away from zero; a plain cast would cut 0.29 * 100 down to 28.
qint64 centsOf(double amount) { return std::llround(amount * 100); }

}  // namespace

void StatementUtils::generateData(const std::vector<JournalEntry>& periodEntries, const Account& statementAccount,
                                  const std::vector<JournalEntry>& earlierEntries)
{
    // Must be set before the loop, since isOwnLine and signedAmount read it.
    account = statementAccount;
    qint64 opening = 0;
    for (const JournalEntry& entry : earlierEntries)
        for (const JournalEntryLine& line : entry.lines)
            if (isOwnLine(line)) opening += centsOf(signedAmount(line));
    generateFromOpening(periodEntries, statementAccount, opening);
}

void StatementUtils::generateFromOpening(const std::vector<JournalEntry>& periodEntries, const Account& statementAccount,
                                         qint64 openingCents)
{
    account = statementAccount;
    segments.clear();
    openingBalance = openingCents / 100.0;
    qint64 running = openingCents;
    for (const JournalEntry& entry : periodEntries)
        for (const JournalEntryLine& line : entry.lines) {
            if (!isOwnLine(line)) continue;
            // Each line is rounded to cents before it is added, so no binary fractions pile up.
            // For a debtor, 1000 cents and a debit of 5.25 give 1525, shown as 15.25.
            running += centsOf(signedAmount(line));
            segments.push_back({entry, line, running / 100.0});
        }
    closingBalance = running / 100.0;
}

BalanceSide balanceSide(const QString& accountType, qint64 figureCents)
{
    if (figureCents == 0) return BalanceSide::None;
    const bool debtor = accountType == QLatin1String("debtor");
    // A debtor at -500 cents compares false with true and lands on the credit side; a creditor at
    // -500 lands on the debit side.
    return (figureCents > 0) == debtor ? BalanceSide::Debit : BalanceSide::Credit;
}

QString ledgerNarration(const JournalEntry& entry, const JournalEntryLine& line)
{
    const QString note = entry.note.value_or(QString()).trimmed();
    if (!note.isEmpty()) return note;

    const JournalEntryLine* first = nullptr;
    int others = 0;
    for (const JournalEntryLine& other : entry.lines) {
        // Skips the line itself and further lines of the same account.
        if (other.accountId == line.accountId) continue;
        if (!first) first = &other;
        else ++others;
    }
    if (!first) return QStringLiteral("—");
    QString side = first->accountName;
    if (others > 0) side += QStringLiteral(" +") + QString::number(others);
    return (line.debit > 0 ? QStringLiteral("من ") : QStringLiteral("إلى ")) + side;
}

}  // namespace korval
