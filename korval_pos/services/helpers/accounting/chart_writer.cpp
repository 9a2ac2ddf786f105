/*
 * Adds, edits and deletes accounts of the chart for an acting user, leaving the account rows to
 * AccountHelper. Adding is the involved path: the parent, the number and the balancing account are
 * checked, the account is stored with balance 0, and its opening amount then arrives as a journal
 * entry through JournalEntryHelper. Checks, account and entry share one transaction, so a return
 * before the commit leaves nothing behind.
 */
#include "korval_pos/services/helpers/accounting/chart_writer.h"

#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"
#include "korval_pos/services/helpers/devices/document_counters.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/extensions.h"

#include <cmath>

namespace korval {

namespace {
const QString kChartKeeperRole = QStringLiteral("bonds");
}  // namespace

ChartWriter::ChartWriter(AccountHelper& accounts, JournalEntryHelper& journal, DocumentCounters& counters)
    : m_accounts(accounts), m_journal(journal), m_counters(counters)
{
}

Outcome<Account> ChartWriter::addAccount(const User& actor, const Account& given,
                                         const std::optional<QString>& balancingAccountId)
{
    if (auto refused = missingRole(actor, {kChartKeeperRole})) return *refused;
    // The opening amount is set aside because the journal entry brings it onto the account;
    // storing it in the row as well would count it twice.
    const double opening = given.balance;
    Account account = given;
    account.id.reset();
    account.balance = 0;
    account.archived = false;

    SqliteDatabase::Transaction tx(m_accounts.database());
    // A blank parent, the account's own number and an unknown number all give the same refusal, so
    // no account is added at the root here.
    const QString parentNo = account.parentNo.value_or(QString());
    if (parentNo.isEmpty() || parentNo == account.accountNo ||
        m_accounts.countAccounts(Filter("accountNo = ?", {jText(parentNo)})) == 0)
        return Refusal{RefusalCode::RecordMissing};
    if (auto refused = m_accounts.refusedAsGroup(parentNo)) return *refused;
    if (m_accounts.countAccounts(Filter("accountNo = ?", {jText(account.accountNo)})) > 0)
        return Refusal{RefusalCode::AccountNumberTaken, {account.accountNo}};
    std::optional<Account> balancing;
    // With an opening of 0 no entry is made, so the balancing id is not looked at.
    if (opening != 0) {
        balancing = balancingAccountId ? m_accounts.findAccount(*balancingAccountId) : std::nullopt;
        // A heading takes no postings of its own.
        if (!balancing || balancing->isPrimary)
            return Refusal{RefusalCode::AccountMissing, {balancingAccountId.value_or(QString())}};
    }

    Outcome<Account> stored = m_accounts.insertAccount(account);
    if (!stored) return stored;
    if (opening != 0) {
        // A positive amount lies on the account's own side.
        const bool ownSideIsDebit = stored->type == QLatin1String("debtor");
        // A "debtor" opening at 50 is debited (true == true) and at -50 credited; on another type
        // 50 is credited and -50 debited. The balancing line takes the opposite side with the same
        // amount.
        const bool debitAccount = (opening > 0) == ownSideIsDebit;
        const double amount = std::abs(opening);
        const DateTime now = DateTime::now();
        JournalEntry entry{
            .serialNo = m_counters.getCurrentJournalEntryNo(),
            .createdAt = now,
            .date = now,
            .type = QString::fromLatin1(kOpeningType),
            .sourceType = QStringLiteral("Manual"),
            .sourceId = stored->id,
            .lines = {entryLineFor(*stored, amount, debitAccount, QString()),
                      entryLineFor(*balancing, amount, !debitAccount, QString())},
        };
        // Its refusal (an amount out of bounds) rolls the account back with it.
        const Outcome<JournalEntry> posted = m_journal.createJournalEntry(actor, entry);
        if (!posted) return posted.refusals();
    }
    // Read again because `stored` dates from before the posting and still shows balance 0.
    const std::optional<Account> reread = m_accounts.findAccount(*stored->id);
    if (!reread) return Refusal{RefusalCode::RecordMissing};
    tx.commit();
    return *reread;
}

Outcome<Account> ChartWriter::updateAccount(const User& actor, const Account& account)
{
    if (auto refused = missingRole(actor, {kChartKeeperRole})) return *refused;
    if (account.parentNo && *account.parentNo == account.accountNo) return Refusal{RefusalCode::RecordMissing};
    return m_accounts.updateAccount(actor, account);
}

Outcome<int> ChartWriter::deleteAccount(const User& actor, const Account& account)
{
    return m_accounts.deleteAccount(actor, account);
}

}  // namespace korval
