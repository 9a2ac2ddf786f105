#pragma once
// A journal entry with its debit and credit lines. The lines are stored in their
// own table; the row form never holds them.
#include "korval_shared/models/journal_entry_line.h"
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/json_fwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace korval {

struct JournalEntry {
    std::optional<QString> id{};
    QString serialNo{};
    // Declared before `date`, whose default is this value.
    DateTime createdAt{};
    DateTime date = createdAt;  // accounting date
    QString type{};
    std::optional<QString> sourceType{};
    std::optional<QString> sourceId{};
    QString user{};
    QString userName{};
    std::optional<QString> note{};
    std::vector<JournalEntryLine> lines{};
    int syncStatus = 0;
    DateTime lastModified = DateTime::now();

    static JournalEntry fromMap(const Json& row, const std::vector<JournalEntryLine>& lines = {});
    Json toMap() const;
    // There is no cloud document of an entry; the cloud only sends them.
    static JournalEntry fromServer(const Json& doc);

    double totalDebit() const;
    double totalCredit() const;
    // The two sides differ by less than one cent.
    bool isBalanced() const;
};

}  // namespace korval
