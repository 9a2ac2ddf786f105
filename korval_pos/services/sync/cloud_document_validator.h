#pragma once
// The one check every cloud document passes before it is stored: pushed actions and
// pulled tables alike. What the cloud sends is outside input: a document refused here is
// not stored at all, and the sync log gets one entry naming its table and id.
//
// Every document: no text longer than 10,000 characters, no number that is not finite.
// Then the checks its family names in the record-type registry, built from the pieces
// below (sales, purchases and vouchers: their amounts; journal entries: their lines and
// the journal's own rule).
// An amount may come as a number or as the text of one; absent or null counts as 0.
#include "korval_shared/utils/json_fwd.h"

#include <QString>

#include <initializer_list>
#include <optional>

namespace korval {

class SqliteDatabase;

class CloudDocumentValidator {
public:
    static constexpr int kMaxTextLength = 10000;

    explicit CloudDocumentValidator(SqliteDatabase& database) : m_db(database) {}

    // Why the document of the table ("sales", "journal_entries", ...) may not be stored;
    // none when it may.
    std::optional<QString> problem(const QString& table, const Json& document) const;
    // True when the document may be stored; otherwise logs the refusal and returns false.
    bool admit(const QString& table, const Json& document) const;
    // The elements of a pulled array that may be stored, in their order; the others
    // are logged. Anything but an array is given back as it is.
    Json admitted(const QString& table, const Json& documents) const;

    // The pieces a family's checks are made of; each names the first problem.
    // The amounts under keys are finite numbers.
    static std::optional<QString> amountsProblem(const Json& map, std::initializer_list<const char*> keys);
    // Each line of the list under key is a map whose amounts are finite numbers.
    static std::optional<QString> lineAmountsProblem(const Json& document, const char* key,
                                                     std::initializer_list<const char*> amounts);
    // As lineAmountsProblem, and each line's "qty" is a finite number, not below 0 unless
    // negativeAllowed.
    static std::optional<QString> tradeLinesProblem(const Json& document, const char* key,
                                                    std::initializer_list<const char*> amounts, bool negativeAllowed);
    // Each line's debit and credit a finite number of at least 0, its account one of the
    // stored accounts, and then the journal's own rule (JournalEntryHelper::refusalOf:
    // balanced, at least two lines). A deletion carries nothing posted and passes.
    std::optional<QString> journalEntryProblem(const Json& document) const;

private:

    SqliteDatabase& m_db;
};

}  // namespace korval
