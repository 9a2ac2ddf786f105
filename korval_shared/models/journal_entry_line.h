#pragma once
// One debit or credit line of a journal entry. Lines live in their own table and
// travel to and from the cloud only inside their entry.
#include "korval_shared/utils/json_fwd.h"

#include <QString>

#include <optional>

namespace korval {

struct JournalEntryLine {
    std::optional<QString> id{};
    QString journalEntryId{};
    QString accountId{};
    QString accountNo{};    // copied when the line is made
    QString accountName{};  // copied when the line is made
    double debit = 0;
    double credit = 0;
    std::optional<QString> costCenter{};
    std::optional<QString> note{};

    // A line for an entry not yet written: no id, empty journalEntryId (the journal
    // engine fills it in when it writes the lines).
    static JournalEntryLine debitLine(const QString& accountId, const QString& accountName, const QString& accountNo,
                                      double amount);
    static JournalEntryLine creditLine(const QString& accountId, const QString& accountName, const QString& accountNo,
                                       double amount);

    static JournalEntryLine fromMap(const Json& row);
    // journalEntryId is written as the line holds it.
    Json toMap() const;
    // The line document's own id is not read: writing the line gives it a new one.
    static JournalEntryLine fromServerSubdoc(const Json& doc, const QString& journalEntryId);
};

}  // namespace korval
