#pragma once
// The common part of the local documents numbered per day (price previews, purchase
// orders): "<prefix>yyyyMMdd-nnnn", a header row with its lines in a table of their
// own, no sync stamps and nobody told.
#include "korval_pos/services/helpers/data_access_helper.h"
#include "korval_pos/services/outcome.h"
#include "korval_shared/utils/date_time.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace korval {

struct User;

class DailyDocumentHelper : public DataAccessHelper {
public:
    // Where "today" comes from for the numbering; DateTime::now unless a test sets it.
    void setClock(std::function<DateTime()> clock) { m_clock = std::move(clock); }
    // The header table, then the line table.
    QStringList tableNames() const { return {m_tables.header, m_tables.lines}; }

protected:
    struct Tables {
        QString header;        // header table
        QString numberColumn;  // its document-number column
        QString lines;         // line table
        QString parentColumn;  // the line's header-id column
        QString prefix;        // "PV-", "PO-"
        QString role;          // the role that may save and delete them
    };

    DailyDocumentHelper(SqliteDatabase& database, Tables tables);

    // The next number of the current local day. The sequence is the highest stored
    // one of the day plus one, taken as a number, so the 10000th document of a day
    // follows the 9999th instead of repeating it.
    QString nextNumber() const;

    // Stores the header under a freshly drawn number and each line pointing to it, in
    // the lines' order, in one transaction; returns the header's id.
    QString insertDocument(Json header, const std::vector<Json>& lines);

    // Removes the lines, then the header, in one transaction.
    void removeDocument(const QString& id);

    // None when `actor` may save and delete these documents; else the refusal.
    std::optional<Refusal> refusedFor(const User& actor) const;

    const Tables& tables() const { return m_tables; }

private:
    Tables m_tables;
    std::function<DateTime()> m_clock = &DateTime::now;
};

}  // namespace korval
