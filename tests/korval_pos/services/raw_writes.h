#pragma once
// The writes under the checked ones, for tests that must set up a stored state (a
// balance, a shift, a counter) directly or test those writes themselves. The product
// reaches them only through the writers that check the acting user.
#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/devices/document_counters.h"
#include "korval_pos/services/helpers/sales/session_helper.h"
#include "korval_pos/services/sync/sync_service.h"

namespace korval {

struct LedgerRawWrites {
    Ledger& ledger;
    void balanceTo(const QString& accountId, double amount) { ledger.balanceTo(accountId, amount); }
    void balanceFrom(const QString& accountId, double amount) { ledger.balanceFrom(accountId, amount); }
    void post(const std::vector<Ledger::Posting>& postings) { ledger.post(postings); }
};

struct JournalRawWrites {
    JournalEntryHelper& journal;
    void createJournalEntryInTxn(const JournalEntry& entry, SqliteDatabase::Transaction& transaction)
    {
        journal.createJournalEntryInTxn(entry, transaction);
    }
    void applyJournalEntryPostCommit(const JournalEntry& entry) { journal.applyJournalEntryPostCommit(entry); }
    void writeDocumentEntry(const JournalEntry& entry) { journal.writeDocumentEntry(entry); }
};

struct DocumentCounterRawWrites {
    DocumentCounters& counters;
    void increaseSell() { counters.increaseSell(); }
    void increaseBuy() { counters.increaseBuy(); }
    void increaseBond() { counters.increaseBond(); }
    void increaseJournalEntry() { counters.increaseJournalEntry(); }
    DocumentCounters::Numbers take(std::initializer_list<DocumentCounters::Counter> counters_)
    {
        return counters.take(counters_);
    }
};

struct SessionRawWrites {
    SessionHelper& sessions;
    std::optional<Session> createSession(const Session& session) { return sessions.createSession(session); }
    std::optional<Session> updateSession(const Session& session) { return sessions.updateSession(session); }
};

struct SyncRawWrites {
    SyncService& sync;
    void deleteLocalRecord(const QString& tableName, const QString& recordId)
    {
        sync.deleteLocalRecord(tableName, recordId);
    }
    void clearSyncQueue() { sync.clearSyncQueue(); }
};

}  // namespace korval
