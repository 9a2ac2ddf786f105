#pragma once
// Double-entry journal entries (tables journal_entries and journal_entry_lines): the one
// local writer. An entry is stored, posted to the account balances, numbered and queued
// for upload in one transaction; a refused entry writes nothing.
#include "korval_pos/services/helpers/data_access_helper.h"
#include "korval_pos/services/outcome.h"
#include "korval_shared/models/journal_entry.h"

#include <optional>
#include <stdexcept>
#include <vector>

namespace korval {

struct Account;
class DocumentCounters;
class Ledger;
struct User;

// A debit or credit line on `account` for `amount`, with its note.
JournalEntryLine entryLineFor(const Account& account, double amount, bool debit, const QString& note);

// An entry refused inside a caller's transaction; the caller lets it roll back.
class JournalEntryRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class JournalEntryHelper : public DataAccessHelper {
public:
    JournalEntryHelper(SqliteDatabase& database, DatabaseListener* listener, Ledger& ledger,
                       DocumentCounters& counters);

    // Both writes are refused (MissingRole) unless the acting user holds a role of the
    // entry's kind (roles::voucherRoles; an update also of the stored entry's kind); a
    // refused entry gives DocumentNotPosted with its reason.
    //
    // Stores the entry, under the actor's id and name, with its lines, posts every line (debits and credits, through the
    // ledger), advances the journal counter and announces the re-read entry
    // (created), all in one transaction (a savepoint inside a caller's).
    // A refused entry (unbalanced, fewer than two lines, a negative amount) is reported
    // as a business-logic error; nothing is written. An account on two lines is refused
    // too (AccountTwiceInEntry, its name), here and in updateJournalEntry; so is a line
    // naming no stored account (AccountMissing, the id as given, compared exactly) or a
    // heading (AccountIsHeading, its name). An entry dated in a closed financial period
    // is refused (DateInClosedPeriod), here and in updateJournalEntry, which also keeps
    // a closed period's entries as they are. Database errors throw and leave nothing of
    // the entry.
    Outcome<JournalEntry> createJournalEntry(const User& actor, const JournalEntry& entry);

    // Rewrites the stored entry named by entry.id with the given lines: the stored
    // lines' postings are reversed and the new ones posted, in one transaction with the
    // rewrite. Refusals are reported as business-logic errors (RecordMissing for an
    // unknown entry); nothing changes. The serial number is the given one; the counter does not move.
    Outcome<JournalEntry> updateJournalEntry(const User& actor, const JournalEntry& entry);

    // Entries with empty line lists.
    std::vector<JournalEntry> findJournalEntries(const Filter& filter = {}, std::optional<int> limit = std::nullopt,
                                                 const std::optional<SqlText>& orderBy = std::nullopt) const;
    std::optional<JournalEntry> findJournalEntryWithLines(const QString& id) const;
    // In the order they were written.
    std::vector<JournalEntryLine> loadLinesFor(const QString& entryId) const;

    // Cloud changes, queued for nothing; the journal counter does not move. An entry that
    // createJournalEntry would refuse for its lines (unbalanced, a negative or
    // broken amount, an account missing or a heading, and for a written entry, not a
    // document's, an account named twice) is left out (logged,
    // the sync log too), a stored one kept as it was; its date is not checked against
    // closed periods: a till's document made before the close is kept as it came. A
    // document marked "deleted" deletes the entry; one still waiting for its number
    // (empty "serialNo", or "serialStatus" "pending") is not applied. A new entry is
    // stored with its lines and posted; a stored one has its old lines' postings
    // reversed and is rewritten and posted with the new lines. Each in one transaction;
    // screens showing "journal_entries" are refreshed after it.
    void applyServerUpsert(const Json& document);
    // Reverses the stored entry's postings and removes it with its lines; an unknown id
    // changes nothing.
    void applyServerDelete(const QString& id);

    // The rule every entry of the journal holds, local or pushed by the cloud: why the
    // entry may not be stored, or empty when it may.
    static QString refusalOf(const JournalEntry& entry);

private:
    // A document's entry is written by the document's own writer, which checked its user.
    friend class ProductionHelper;
    friend class SalesHelper;
    friend struct JournalRawWrites;  // its own tests

    // For callers that write a document and its entry together: stores the entry and
    // its lines on the caller's open transaction, nothing else. The entry must carry
    // its id. A refused entry throws JournalEntryRefused (with the same texts, nothing
    // reported), so the caller's transaction rolls back.
    void createJournalEntryInTxn(const JournalEntry& entry, SqliteDatabase::Transaction& transaction);
    // The rest of the entry written with createJournalEntryInTxn: the postings, the
    // counter advance and the announcement of the given record. Call it before
    // the caller commits so that the document and its postings stand or fall together;
    // called after, it runs in a transaction of its own.
    void applyJournalEntryPostCommit(const JournalEntry& entry);
    // Both at once for a document that has taken the entry's number itself
    // (DocumentCounters::take): the entry is stored with its lines on the caller's
    // transaction, posted and announced; the counter is left to the caller. A refused
    // entry throws JournalEntryRefused, nothing written.
    void writeDocumentEntry(const JournalEntry& entry);
    // The same on the caller's transaction without a savepoint of its own, the postings
    // too: for a document that is rolled back whole when any of its writes fails.
    void writeDocumentEntryInTxn(const JournalEntry& entry, SqliteDatabase::Transaction& transaction);

    // The first line whose account is not a stored account taking postings, if any.
    std::optional<Refusal> refusedLineAccounts(const JournalEntry& entry) const;
    void insertEntry(const JournalEntry& entry, const QString& entryId);
    void insertLines(const std::vector<JournalEntryLine>& lines, const QString& entryId);
    // Every line's debit and credit on the ledger (reversed: each on the other side).
    void postLines(const std::vector<JournalEntryLine>& lines, bool reverse);

    Ledger& m_ledger;
    DocumentCounters& m_counters;
};

}  // namespace korval
