#include "korval_shared/utils/statement_utils.h"

namespace korval {

bool StatementUtils::isOwnLine(const JournalEntryLine& line) const
{
    return account.id && line.accountId == *account.id;
}

double StatementUtils::signedAmount(const JournalEntryLine& line) const
{
    return account.type == QLatin1String("debtor") ? line.debit - line.credit : line.credit - line.debit;
}

void StatementUtils::generateData(const std::vector<JournalEntry>& periodEntries, const Account& statementAccount,
                                  const std::vector<JournalEntry>& earlierEntries)
{
    account = statementAccount;
    segments.clear();
    openingBalance = 0;
    for (const JournalEntry& entry : earlierEntries)
        for (const JournalEntryLine& line : entry.lines)
            if (isOwnLine(line)) openingBalance += signedAmount(line);

    double running = openingBalance;
    for (const JournalEntry& entry : periodEntries)
        for (const JournalEntryLine& line : entry.lines) {
            if (!isOwnLine(line)) continue;
            running += signedAmount(line);
            segments.push_back({entry, line, running});
        }
    closingBalance = running;
}

QString ledgerNarration(const JournalEntry& entry, const JournalEntryLine& line)
{
    const QString note = entry.note.value_or(QString()).trimmed();
    if (!note.isEmpty()) return note;

    const JournalEntryLine* first = nullptr;
    int others = 0;
    for (const JournalEntryLine& other : entry.lines) {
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
