/*
 * Reads stored quantities strictly and posts journal entries inside a transaction the caller owns.
 * Bad numbers surface as std::invalid_argument and a refused entry as PostingRefused, so a caller
 * can tell the two apart.
 */
#include "korval_pos/services/helpers/posting_support.h"

#include "korval_pos/services/database_service.h"
#include "korval_pos/services/helpers/journal_entry_helper.h"
#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/value_readers.h"

namespace korval::posting {

// Text is trimmed first, so " 2.5 " reads as 2.5. Nothing falls back to zero: null, a boolean or
// an empty column throws.
double decimalOf(const Json& value)
{
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) {
        const QString text = qs(value.get<std::string>());
        if (const auto parsed = Read::parseReal(text.trimmed())) return *parsed;
        throw std::invalid_argument("Invalid number: " + text.toStdString());
    }
    throw std::invalid_argument("Invalid number: " + value.dump());
}

std::string missingAccountText(const char* accountNo)
{
    return std::string("Account ") + accountNo + " is missing from the chart of accounts";
}

void postJournalEntry(DatabaseService& service, JournalEntry entry, SqliteDatabase::Transaction& transaction)
{
    // The entry is a copy, so a caller that needs the generated id must set one beforehand.
    if (!entry.id) entry.id = BsonId::generate();
    try {
        service.journalEntryHelper->createJournalEntryInTxn(entry, transaction);
    } catch (const JournalEntryRefused& e) {
        // Only the journal's own refusal is translated; other exceptions, such as database errors,
        // pass through unchanged.
        throw PostingRefused(e.what());
    }
    service.journalEntryHelper->applyJournalEntryPostCommit(entry);
}

}  // namespace korval::posting
