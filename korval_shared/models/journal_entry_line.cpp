/*
 * Builds journal lines for one side of an entry and converts them to and from their stored form.
 * The two factories make lines in memory, fromMap restores stored rows, and fromServerSubdoc takes
 * a line out of a cloud entry, with the parent's id handed in by the caller. toMap writes the row
 * for lines from any of these sources.
 */
#include "korval_shared/models/journal_entry_line.h"

#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/value_readers.h"

namespace korval {

// The parameters run id, name, number, but the struct holds id, number, name. All three are
// strings, so the compiler would not notice a swap; naming the fields keeps them apart.
JournalEntryLine JournalEntryLine::debitLine(const QString& accountId, const QString& accountName,
                                             const QString& accountNo, double amount)
{
    // The credit side stays at its default 0. The amount is stored unchecked, so a negative one
    // stays negative on this side.
    return JournalEntryLine{.accountId = accountId, .accountNo = accountNo, .accountName = accountName, .debit = amount};
}

JournalEntryLine JournalEntryLine::creditLine(const QString& accountId, const QString& accountName,
                                              const QString& accountNo, double amount)
{
    return JournalEntryLine{
        .accountId = accountId, .accountNo = accountNo, .accountName = accountName, .credit = amount};
}

JournalEntryLine JournalEntryLine::fromMap(const Json& row)
{
    // The entry and account ids go through the required reader here, while a cloud line's
    // accountId is read leniently.
    return JournalEntryLine{
        .id = Read::optionalText(row, "id"),
        .journalEntryId = Read::requiredText(row, "journalEntryId"),
        .accountId = Read::requiredText(row, "accountId"),
        .accountNo = Read::lenientText(row, "accountNo"),
        .accountName = Read::lenientText(row, "accountName"),
        .debit = Read::lenientReal(row, "debit"),
        .credit = Read::lenientReal(row, "credit"),
        .costCenter = Read::optionalText(row, "costCenter"),
        .note = Read::optionalText(row, "note"),
    };
}

Json JournalEntryLine::toMap() const
{
    Json m = Json::object();
    // A line without an id gets a generated one in the row only, so writing the same line object
    // twice gives two ids.
    m["id"] = ss(id ? *id : BsonId::generate());
    m["journalEntryId"] = jText(journalEntryId);
    m["accountId"] = jText(accountId);
    m["accountNo"] = jText(accountNo);
    m["accountName"] = jText(accountName);
    m["debit"] = debit;
    m["credit"] = credit;
    m["costCenter"] = jText(costCenter);
    m["note"] = jText(note);
    return m;
}

JournalEntryLine JournalEntryLine::fromServerSubdoc(const Json& doc, const QString& journalEntryId)
{
    // The entry id comes from the parameter, not from the line document, and may be empty when the
    // cloud entry had no id.
    return JournalEntryLine{
        .journalEntryId = journalEntryId,
        .accountId = Read::lenientText(doc, "accountId"),
        .accountNo = Read::lenientText(doc, "accountNo"),
        .accountName = Read::lenientText(doc, "accountName"),
        .debit = Read::lenientReal(doc, "debit"),
        .credit = Read::lenientReal(doc, "credit"),
        .costCenter = Read::optionalText(doc, "costCenter"),
        .note = Read::optionalText(doc, "note"),
    };
}

}  // namespace korval
