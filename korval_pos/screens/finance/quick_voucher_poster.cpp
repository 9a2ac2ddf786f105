/*
 * Turns a voucher draft into one journal entry and hands it to the journal helper. The draft is
 * checked first, and a refusal returns before a serial number is read or a line is built. A
 * compound draft gives one entry line for each of its own lines; the other kinds give a debit and
 * a credit of the same amount. A stored entry can then be combined with its draft into a voucher
 * for printing.
 */
#include "korval_pos/screens/finance/quick_voucher_poster.h"

#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"
#include "korval_pos/services/helpers/devices/document_counters.h"
#include "korval_shared/models/user.h"
#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/date_time.h"

namespace korval {

namespace {

// Back from whole cents to the double the entry stores: 12345 becomes 123.45.
double money(long long cents) { return static_cast<double>(cents) / 100.0; }

Refusal voucherNotPosted(const char* reason) { return Refusal{RefusalCode::DocumentNotPosted, {QString::fromLatin1(reason)}}; }

// Why the draft may not be stored, if it may not.
std::optional<Refusal> draftRefusal(const QuickVoucherDraft& draft)
{
    // The repeated account is looked for before canSaveCompound, which refuses it too but could
    // not name it. The caller gets the account's name with the refusal.
    const VoucherKindDef& kind = draft.definition();
    if (kind.isCompound()) {
        // As the simple form refuses one account on both sides.
        if (const Account* twice = draft.repeatedAccount()) return Refusal{RefusalCode::AccountTwiceInEntry, {twice->name}};
        if (!draft.canSaveCompound()) return voucherNotPosted("compound lines incomplete or unbalanced");
        return std::nullopt;
    }
    if (!draft.canSaveTwoLine()) return voucherNotPosted("accounts or amount missing");
    // Both accounts may be dereferenced here because canSaveTwoLine has just found them present.
    // The sub-types are asked again since that check looks only at presence, sameness and amount.
    if (!kind.takesFrom(*draft.from) || !kind.takesTo(*draft.to))
        return voucherNotPosted("account not of the voucher's kind");
    return std::nullopt;
}

}  // namespace

QuickVoucherPoster::QuickVoucherPoster(JournalEntryHelper& journal, DocumentCounters& counters)
    : m_journal(journal), m_counters(counters)
{
}

Outcome<JournalEntry> QuickVoucherPoster::post(const User& actor, const QuickVoucherDraft& draft)
{
    // Everything below relies on this check: the accounts are dereferenced without another test.
    if (auto refused = draftRefusal(draft)) return *refused;
    const VoucherKindDef& kind = draft.definition();
    std::vector<JournalEntryLine> lines;
    if (kind.isCompound()) {
        for (const QuickVoucherLine& line : draft.lines) {
            JournalEntryLine out;
            // canSaveCompound has made sure that each line names an account and has one side above
            // zero, so the other side is written as 0.
            out.accountId = idText(line.account->id);
            out.accountNo = line.account->accountNo;
            out.accountName = line.account->name;
            out.debit = money(line.debitCents);
            out.credit = money(line.creditCents);
            lines.push_back(out);
        }
    } else {
        // One converted value serves both lines, so debit and credit cannot differ by a rounding.
        const double amount = money(draft.amountCents);
        lines.push_back(JournalEntryLine::debitLine(idText(draft.to->id), draft.to->name, draft.to->accountNo, amount));
        lines.push_back(JournalEntryLine::creditLine(idText(draft.from->id), draft.from->name, draft.from->accountNo, amount));
    }
    // Read once, so the creation time and the entry's date are the same instant.
    const DateTime now = DateTime::now();
    // A manual entry is its own source: the id exists before the row, so one insert says it all.
    const QString id = BsonId::generate();
    JournalEntry entry{.id = id,
                       .serialNo = m_counters.getCurrentJournalEntryNo(),
                       .createdAt = now,
                       .date = now,
                       .type = kind.typeCode,
                       .sourceType = QStringLiteral("Manual"),
                       .sourceId = id,
                       .user = idText(actor.id),
                       .userName = actor.name,
                       .lines = std::move(lines)};
    // The entry's note is touched only when there is text, so a blank note leaves it at its
    // default.
    if (!draft.note.isEmpty()) entry.note = draft.note;
    return m_journal.createJournalEntry(actor, entry);
}

Bond QuickVoucherPoster::voucherFor(const JournalEntry& stored, const QuickVoucherDraft& draft)
{
    // The voucher gets an id of its own but carries the entry's serial number, user, type, note
    // and time. Accounts and amount come from the draft, so it must be the draft that was posted,
    // not a form that has since been reset. A missing account leaves its fields empty.
    Bond bond;
    bond.id = BsonId::generate();
    bond.serialNo = stored.serialNo;
    bond.fromAccount = draft.from ? idText(draft.from->id) : QString();
    bond.fromName = draft.from ? draft.from->name : QString();
    bond.toAccount = draft.to ? idText(draft.to->id) : QString();
    bond.toName = draft.to ? draft.to->name : QString();
    bond.user = stored.user;
    bond.userName = stored.userName;
    bond.type = stored.type;
    bond.note = stored.note;
    bond.price = money(draft.amountCents);
    bond.createdAt = stored.createdAt;
    return bond;
}

}  // namespace korval
