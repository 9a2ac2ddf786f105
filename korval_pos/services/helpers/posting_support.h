#pragma once
// Small pieces shared by the document postings of sales and their corrections.
#include "korval_pos/services/sqlite_database.h"
#include "korval_shared/models/journal_entry.h"
#include "korval_shared/utils/json.h"

#include <QString>

#include <stdexcept>

namespace korval {
class DatabaseService;
}

namespace korval::posting {

// A document that cannot be posted as a whole (its journal entry refused, a fixed
// account missing); the document's transaction rolls back.
class PostingRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A stored quantity read as a decimal number, whether the column holds a number or its
// text; anything else (NULL, words) throws std::invalid_argument.
double decimalOf(const Json& value);

std::string missingAccountText(const char* accountNo);

// Stores the entry (a new id is given to it) on the caller's open transaction and posts
// it: balances, journal counter, announcement. Throws PostingRefused when the journal
// engine refuses it.
void postJournalEntry(DatabaseService& service, JournalEntry entry, SqliteDatabase::Transaction& transaction);

}  // namespace korval::posting
