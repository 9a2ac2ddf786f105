#pragma once
// Posts a quick voucher as one journal entry: written once, under an id made before the
// write that is also its own source, numbered from the journal counter at the moment of
// saving. The posting checks again what the form checked, so a draft that slipped past
// the screen (a kind the user may not post, two lines that do not balance) stores nothing.
#include "korval_pos/screens/finance/quick_voucher_draft.h"
#include "korval_pos/services/outcome.h"
#include "korval_shared/models/bond.h"
#include "korval_shared/models/journal_entry.h"

namespace korval {

class DocumentCounters;
class JournalEntryHelper;
struct User;

class QuickVoucherPoster {
public:
    QuickVoucherPoster(JournalEntryHelper& journal, DocumentCounters& counters);

    // MissingRole when the actor may not post the kind; DocumentNotPosted with the
    // reason when the draft cannot be saved; otherwise the stored entry.
    Outcome<JournalEntry> post(const User& actor, const QuickVoucherDraft& draft);

    // The printed voucher of a stored simple entry; never stored itself.
    static Bond voucherFor(const JournalEntry& stored, const QuickVoucherDraft& draft);

private:
    JournalEntryHelper& m_journal;
    DocumentCounters& m_counters;
};

}  // namespace korval
