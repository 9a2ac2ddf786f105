/*
 * Saves and deletes documents that carry a number per local day, each a header row with line rows,
 * for whichever tables the derived class names in its Tables value. A document is stored by
 * drawing the next number, writing the header and then pointing every line at the header's id.
 * Writing and removing each run in one transaction, so header and lines change together.
 */
#include "korval_pos/services/helpers/sales/daily_document_helper.h"

#include "korval_pos/services/helpers/access/role_check.h"

namespace korval {

namespace {
// A minimum width, not a limit: rightJustified pads 7 to 0007 but leaves 10000 at its five digits.
constexpr int kSequenceDigits = 4;
}

DailyDocumentHelper::DailyDocumentHelper(SqliteDatabase& database, Tables tables)
    : DataAccessHelper(database, nullptr), m_tables(std::move(tables))
{
    // These four names are put into SQL as text, since a bound parameter cannot stand for a table
    // or column, so they are checked once here, before any statement uses them.
    requireIdentifier(m_tables.header);
    requireIdentifier(m_tables.numberColumn);
    requireIdentifier(m_tables.lines);
    requireIdentifier(m_tables.parentColumn);
}

std::optional<Refusal> DailyDocumentHelper::refusedFor(const User& actor) const
{
    return missingRole(actor, {m_tables.role});
}

QString DailyDocumentHelper::nextNumber() const
{
    const QString dayPrefix = m_tables.prefix +
                              m_clock().toLocal().toQDateTime().toString(QStringLiteral("yyyyMMdd")) +
                              QStringLiteral("-");
    // GLOB is case-sensitive and uses the number's index; the prefix holds no
    // wildcard characters.
    const QString sql = QStringLiteral("SELECT MAX(CAST(substr(%1, ?) AS INTEGER)) AS last FROM %2 WHERE %1 GLOB ?")
                            .arg(m_tables.numberColumn, m_tables.header);
    // SQLite's substr counts from 1, so the sequence starts one past the prefix: "PV-20250314-"
    // has 12 characters and reading begins at 13.
    const auto row = database().queryOne(
        sql, {Json(static_cast<long long>(dayPrefix.size()) + 1), jText(dayPrefix + QStringLiteral("*"))});
    // MAX gives NULL on a day without documents; last then stays 0 and the first number ends in
    // 0001.
    long long last = 0;
    if (row && (*row)["last"].is_number_integer()) last = (*row)["last"].get<long long>();
    return dayPrefix + QString::number(last + 1).rightJustified(kSequenceDigits, QLatin1Char('0'));
}

QString DailyDocumentHelper::insertDocument(Json header, const std::vector<Json>& lines)
{
    SqliteDatabase::Transaction tx(database());
    // Drawn inside the write lock, so two writers cannot take the same number.
    header[ss(m_tables.numberColumn)] = jText(nextNumber());
    const QString id = rowId(header);
    database().insert(m_tables.header, header);
    // Each line is copied, so the parent id is set on the copy and the caller's rows stay as they
    // were.
    for (Json line : lines) {
        line[ss(m_tables.parentColumn)] = jText(id);
        database().insert(m_tables.lines, line);
    }
    tx.commit();
    return id;
}

void DailyDocumentHelper::removeDocument(const QString& id)
{
    SqliteDatabase::Transaction tx(database());
    // Lines go before the header, so no line points at a header that is already gone.
    database().remove(m_tables.lines, m_tables.parentColumn + QStringLiteral(" = ?"), {jText(id)});
    database().remove(m_tables.header, QStringLiteral("id = ?"), {jText(id)});
    tx.commit();
}

}  // namespace korval
