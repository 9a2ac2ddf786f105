/*
 * Writes journal entries with their lines and keeps the ledger postings in step with them.
 * Creating and updating run through a chain of refusals before changing anything, then store the
 * entry, its lines and its postings in one transaction. Replacing or deleting an entry posts the
 * stored lines reversed, so those lines have to be read before they are removed. Cloud documents
 * meet the same line rules, but a broken one is logged and skipped instead of being answered with
 * a refusal. Writers of other documents use the in-transaction methods, where a broken entry
 * throws.
 */
#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"

#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_pos/services/helpers/access/role_rules.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/devices/document_counters.h"
#include "korval_pos/services/helpers/record_values.h"
#include "korval_pos/services/helpers/server_apply.h"
#include "korval_shared/models/account.h"
#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/extensions.h"
#include "korval_shared/utils/value_readers.h"

#include <QSet>

namespace korval {

namespace {
const QString kEntries = QStringLiteral("journal_entries");
const QString kLines = QStringLiteral("journal_entry_lines");
}  // namespace

// The ledger and the counters are held by reference, so both must outlive this helper.
JournalEntryHelper::JournalEntryHelper(SqliteDatabase& database, DatabaseListener* listener, Ledger& ledger,
                                       DocumentCounters& counters)
    : DataAccessHelper(database, listener), m_ledger(ledger), m_counters(counters)
{
}

QString JournalEntryHelper::refusalOf(const JournalEntry& entry)
{
    // Balance is tested before the line count, so a lone debit of 50.00 is reported as unbalanced,
    // not as too short. The count still matters for a single line with zero on both sides, which
    // balances.
    if (!entry.isBalanced()) {
        return QStringLiteral("JournalEntry is unbalanced: Σ debit ") + fixedDecimals(entry.totalDebit(), 2) +
               QStringLiteral(" ≠ Σ credit ") + fixedDecimals(entry.totalCredit(), 2);
    }
    if (entry.lines.size() < 2) return QStringLiteral("JournalEntry must have at least 2 lines (debit + credit).");
    // A negative amount would post to the opposite side while the totals still balance.
    for (const JournalEntryLine& line : entry.lines) {
        // Debits of 100 and -30 against a credit of 70 total 70 on both sides. linePostings takes
        // amounts above zero only, so it would post 100 against 70 and leave the ledger 30 apart.
        if (line.debit < 0 || line.credit < 0) return QStringLiteral("JournalEntry lines cannot have negative amounts");
    }
    return {};
}

void JournalEntryHelper::insertEntry(const JournalEntry& entry, const QString& entryId)
{
    Json row = entry.toMap();
    // createJournalEntry may have generated the id, in which case the entry itself carries none;
    // the parameter is what counts.
    row["id"] = ss(entryId);
    stampWrite(row);
    database().insert(kEntries, row);
}

void JournalEntryHelper::insertLines(const std::vector<JournalEntryLine>& lines, const QString& entryId)
{
    // List order is kept on purpose: loadLinesFor sorts by rowid, so the order of these inserts is
    // the order in which the lines are read back.
    for (const JournalEntryLine& line : lines) {
        Json row = line.toMap();
        // This column is the link to the entry that loading, rewriting and deleting filter on.
        row["journalEntryId"] = ss(entryId);
        database().insert(kLines, row);
    }
}

namespace {
// Every line's debit and credit (reversed: each on the other side).
std::vector<Ledger::Posting> linePostings(const std::vector<JournalEntryLine>& lines, bool reverse)
{
    std::vector<Ledger::Posting> postings;
    for (const JournalEntryLine& line : lines) {
        // The last field is true for the debit side. A debit of 100 gives {account, 100, true},
        // and reversed {account, 100, false}, so posting both forms cancels out. A zero side gives
        // no posting, and a line with both amounts gives two.
        if (line.debit > 0) postings.push_back({line.accountId, line.debit, !reverse});
        if (line.credit > 0) postings.push_back({line.accountId, line.credit, reverse});
    }
    return postings;
}
}  // namespace

void JournalEntryHelper::postLines(const std::vector<JournalEntryLine>& lines, bool reverse)
{
    m_ledger.post(linePostings(lines, reverse));
}

namespace {

// A written entry names each account on one line only, as the voucher forms let it:
// the account of the first line that repeats an earlier one's, if any.
std::optional<Refusal> journalRepeatedAccount(const JournalEntry& entry)
{
    QSet<QString> seen;
    for (const JournalEntryLine& line : entry.lines) {
        // Empty ids are not counted as repeats of each other. The callers run refusedLineAccounts
        // next, which refuses such a line as a missing account.
        if (line.accountId.isEmpty()) continue;
        if (seen.contains(line.accountId)) return Refusal{RefusalCode::AccountTwiceInEntry, {line.accountName}};
        seen.insert(line.accountId);
    }
    return std::nullopt;
}

}  // namespace

std::optional<Refusal> JournalEntryHelper::refusedLineAccounts(const JournalEntry& entry) const
{
    // Ids compared exactly: a line naming "acc-518 " names no account a statement reads.
    for (const JournalEntryLine& line : entry.lines) {
        // An empty id skips the query and ends in the same refusal as an id that is not stored.
        const std::optional<Json> row =
            line.accountId.isEmpty() ? std::nullopt : selectById(QStringLiteral("accounts"), line.accountId);
        if (!row) return Refusal{RefusalCode::AccountMissing, {line.accountId}};
        const Account account = Account::fromMap(*row);
        // The refusal names the heading from the stored account, not from the name written on the
        // line.
        if (account.isPrimary) return Refusal{RefusalCode::AccountIsHeading, {account.name}};
    }
    return std::nullopt;
}

Outcome<JournalEntry> JournalEntryHelper::createJournalEntry(const User& actor, const JournalEntry& given)
{
    // The journal is kept by those who keep the vouchers of the entry's kind.
    if (auto refused = missingRole(actor, roles::voucherRoles(given.type))) return *refused;
    if (auto refused = refusedFileGone()) return *refused;
    if (auto refused = refusedInClosedPeriod(given.date)) return *refused;
    JournalEntry entry = given;
    // Whatever user the given entry carried is replaced, so the stored entry names the person
    // whose role was checked.
    entry.user = idText(actor.id);
    entry.userName = actor.name;
    if (const QString refusal = refusalOf(entry); !refusal.isEmpty()) {
        reportBusinessLogicError(refusal);
        return Refusal{RefusalCode::DocumentNotPosted, {refusal}};
    }
    if (auto refused = refusedValues(kEntries, idText(entry.id), RecordValues::journalEntry(entry))) return *refused;
    // The repeat check needs only the entry itself, so it comes before the check that reads an
    // account for every line.
    if (auto refused = journalRepeatedAccount(entry)) return *refused;
    if (auto refused = refusedLineAccounts(entry)) return *refused;
    const QString entryId = entry.id ? *entry.id : BsonId::generate();
    // Every check that can refuse the entry's content is done by now. From here on, leaving
    // without the commit must undo the entry, its postings and the counter advance together.
    SqliteDatabase::Transaction tx(database());
    insertEntry(entry, entryId);
    insertLines(entry.lines, entryId);
    postLines(entry.lines, false);
    m_counters.increaseJournalEntry();
    // Reading the entry back inside the transaction returns what the tables hold, and a failed
    // read still leaves everything uncommitted.
    const std::optional<JournalEntry> stored = findJournalEntryWithLines(entryId);
    if (!stored) return Refusal{RefusalCode::RecordMissing};
    // Announced before the commit so that the upload record stands or falls with the entry.
    announce(kEntries, entryId, RecordOp::Create);
    tx.commit();
    return *stored;
}

void JournalEntryHelper::createJournalEntryInTxn(const JournalEntry& entry, SqliteDatabase::Transaction& transaction)
{
    (void)transaction;  // the caller's scope; the statements run on it
    // Only the balance, line count and sign rules are checked here. Roles, closed periods,
    // repeated accounts and stored accounts are left to the caller.
    if (const QString refusal = refusalOf(entry); !refusal.isEmpty()) throw JournalEntryRefused(refusal.toStdString());
    // No id is generated here: the method returns nothing, so the caller could not learn which one
    // was used.
    if (!entry.id || entry.id->isEmpty())
        throw std::invalid_argument("an entry written inside a caller's transaction needs its id");
    insertEntry(entry, *entry.id);
    insertLines(entry.lines, *entry.id);
}

void JournalEntryHelper::applyJournalEntryPostCommit(const JournalEntry& entry)
{
    SqliteDatabase::Transaction tx(database());
    // The postings come from the entry as passed, not from the stored lines, so the caller must
    // hand over the same entry it stored. A second call would post it and advance the counter
    // again.
    postLines(entry.lines, false);
    m_counters.increaseJournalEntry();
    announce(kEntries, idText(entry.id), RecordOp::Create);
    tx.commit();
}

void JournalEntryHelper::writeDocumentEntry(const JournalEntry& entry)
{
    SqliteDatabase::Transaction tx(database());
    writeDocumentEntryInTxn(entry, tx);
    tx.commit();
}

void JournalEntryHelper::writeDocumentEntryInTxn(const JournalEntry& entry, SqliteDatabase::Transaction& transaction)
{
    // Storing comes first because it also validates: a refused entry throws before the ledger is
    // touched.
    createJournalEntryInTxn(entry, transaction);
    m_ledger.postInTxn(linePostings(entry.lines, false), transaction);
    announce(kEntries, idText(entry.id), RecordOp::Create);
}

Outcome<JournalEntry> JournalEntryHelper::updateJournalEntry(const User& actor, const JournalEntry& entry)
{
    if (auto refused = missingRole(actor, roles::voucherRoles(entry.type))) return *refused;
    if (!entry.id || entry.id->isEmpty()) throw std::invalid_argument("updateJournalEntry needs the entry's id");
    const QString entryId = *entry.id;
    // The transaction opens before the stored entry is read, so the lines reversed below are the
    // ones being replaced. The refusals in between return before any write.
    SqliteDatabase::Transaction tx(database());
    const std::optional<JournalEntry> original = findJournalEntryWithLines(entryId);
    if (!original) {
        reportBusinessLogicError(QStringLiteral("Original JournalEntry not found for update"));
        return Refusal{RefusalCode::RecordMissing};
    }
    // Nor may a change of kind take an entry out of the hands that keep it.
    if (auto refused = missingRole(actor, roles::voucherRoles(original->type))) return *refused;
    // Neither out of a closed period nor into one.
    if (auto refused = refusedFileGone()) return *refused;
    if (auto refused = refusedInClosedPeriod(original->date)) return *refused;
    if (auto refused = refusedInClosedPeriod(entry.date)) return *refused;
    if (const QString refusal = refusalOf(entry); !refusal.isEmpty()) {
        reportBusinessLogicError(QStringLiteral("JournalEntry is unbalanced or has fewer than 2 lines"));
        return Refusal{RefusalCode::DocumentNotPosted, {refusal}};
    }
    if (auto refused = refusedValues(kEntries, entryId, RecordValues::journalEntry(entry))) return *refused;
    if (auto refused = journalRepeatedAccount(entry)) return *refused;
    if (auto refused = refusedLineAccounts(entry)) return *refused;
    // Takes the old amounts off before the new ones go on. If a debit of 100 becomes 120, the
    // account gets a credit of 100 and then a debit of 120, a net change of 20.
    postLines(original->lines, true);
    Json row = entry.toMap();
    stampWrite(row);
    database().update(kEntries, row, QStringLiteral("id = ?"), {jText(entryId)});
    // Old lines are not matched to new ones but replaced as a set, so lines may be added, dropped
    // or reordered freely.
    database().remove(kLines, QStringLiteral("journalEntryId = ?"), {jText(entryId)});
    insertLines(entry.lines, entryId);
    postLines(entry.lines, false);
    const std::optional<JournalEntry> stored = findJournalEntryWithLines(entryId);
    if (!stored) return Refusal{RefusalCode::RecordMissing};
    announce(kEntries, entryId, RecordOp::Update);
    tx.commit();
    return *stored;
}

std::vector<JournalEntry> JournalEntryHelper::findJournalEntries(const Filter& filter, std::optional<int> limit,
                                                                 const std::optional<SqlText>& orderBy) const
{
    std::vector<JournalEntry> out;
    // Lines are not loaded here; a caller that needs them uses findJournalEntryWithLines for the
    // entry.
    for (const Json& row : selectRows(kEntries, filter, Page{.limit = limit, .orderBy = orderBy}))
        out.push_back(JournalEntry::fromMap(row));
    return out;
}

std::optional<JournalEntry> JournalEntryHelper::findJournalEntryWithLines(const QString& id) const
{
    const std::optional<Json> row = selectById(kEntries, id);
    if (!row) return std::nullopt;
    return JournalEntry::fromMap(*row, loadLinesFor(id));
}

std::vector<JournalEntryLine> JournalEntryHelper::loadLinesFor(const QString& entryId) const
{
    return toRecords<JournalEntryLine>(selectRows(kLines, Filter(SqlText("journalEntryId = ?"), {jText(entryId)}),
                                                  Page{.orderBy = SqlText("rowid ASC")}));
}

// --- cloud changes -----------------------------------------------------------------

void JournalEntryHelper::applyServerUpsert(const Json& document)
{
    const Json& deleted = Read::at(document, "deleted");
    // Only a real boolean true counts as a deletion; a text "true" does not.
    if (deleted.is_boolean() && deleted.get<bool>()) {
        // The id is read straight from the raw document, so a deletion needs no other field of an
        // entry.
        const Json& idValue = Read::at(document, "_id");
        const QString id = idValue.is_null() ? QString() : Read::textForm(idValue);
        if (!id.isEmpty()) applyServerDelete(id);
        return;
    }
    const Json& status = Read::at(document, "serialStatus");
    // A serial number made of blanks counts as empty.
    if (Read::lenientText(document, "serialNo").trimmed().isEmpty() ||
        (status.is_string() && status.get<std::string>() == "pending"))
        return;

    const JournalEntry entry = JournalEntry::fromServer(document);
    if (!entry.id || entry.id->isEmpty()) return;
    const QString entryId = *entry.id;
    // The rules the journal's forms keep: an entry breaking them would post on no
    // account, on a heading, or unbalance the books. A stored entry stays as it was.
    QString broken = refusalOf(entry);
    if (broken.isEmpty())
        if (const WriteProblems values = RecordValues::journalEntry(entry); !values.empty()) broken = values.logText();
    // A document's entry names the VAT account on as many lines as it has taxes (items,
    // fees); only a written one keeps each account to one line.
    const bool written = !entry.sourceType || entry.sourceType->isEmpty() || *entry.sourceType == QLatin1String("Manual");
    // An entry counts as written when its source type is missing, empty or "Manual". Each check
    // runs only while no reason has been found, so the log gets the first one.
    if (broken.isEmpty() && written)
        if (auto refused = journalRepeatedAccount(entry)) broken = accountRuleLogText(*refused);
    if (broken.isEmpty())
        if (auto refused = refusedLineAccounts(entry)) broken = accountRuleLogText(*refused);
    if (!broken.isEmpty()) {
        leaveOutFromCloud(kEntries, entryId, broken);
        return;
    }
    database().writeFromCloud([&] {
        Json row = entry.toMap();
        // Not in the column list below, so an entry already stored keeps its own value and only a
        // new one starts with 1.
        row["syncStatus"] = 1;
        SqliteDatabase::Transaction tx(database());
        // Must run before the lines are removed, since the reversal is built from them. It also
        // makes a repeated push harmless to the balances: the same lines are taken off and posted
        // again.
        if (const auto stored = findJournalEntryWithLines(entryId)) postLines(stored->lines, true);
        upsertServerRow(database(), kEntries, row,
                        {"serialNo", "type", "sourceType", "sourceId", "user", "userName", "note", "createdAt", "date",
                         "lastModified"});
        database().remove(kLines, QStringLiteral("journalEntryId = ?"), {jText(entryId)});
        insertLines(entry.lines, entryId);
        postLines(entry.lines, false);
        // Requested inside the transaction, but the refresh itself waits for the commit, so
        // screens do not read half-written lines.
        refreshAfterCommit(kEntries);
        tx.commit();
    });
}

void JournalEntryHelper::applyServerDelete(const QString& id)
{
    database().writeFromCloud([&] {
        SqliteDatabase::Transaction tx(database());
        const std::optional<JournalEntry> stored = findJournalEntryWithLines(id);
        // A repeated delete finds nothing stored and stops here, so the postings cannot be
        // reversed twice.
        if (!stored) return;
        postLines(stored->lines, true);
        database().remove(kLines, QStringLiteral("journalEntryId = ?"), {jText(id)});
        database().remove(kEntries, QStringLiteral("id = ?"), {jText(id)});
        refreshAfterCommit(kEntries);
        tx.commit();
    });
}

JournalEntryLine entryLineFor(const Account& account, double amount, bool debit, const QString& note)
{
    // The amount is taken as given for either side; a negative one is caught by refusalOf when the
    // entry is written.
    JournalEntryLine line = debit ? JournalEntryLine::debitLine(idText(account.id), account.name, account.accountNo, amount)
                                  : JournalEntryLine::creditLine(idText(account.id), account.name, account.accountNo, amount);
    line.note = note;
    return line;
}

}  // namespace korval
