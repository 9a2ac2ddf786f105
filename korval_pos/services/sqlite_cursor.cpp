/*
 * Runs one prepared statement row by row and reads columns in place. The constructor prepares and
 * binds, next moves to a row, and the accessors read that row, so they need a next that returned
 * true. The statement belongs to the cursor but the connection does not, so the database must stay
 * open while the cursor is used.
 */
#include "korval_pos/services/sqlite_cursor.h"

#include <QByteArray>

#include <sqlite3.h>

namespace korval {

SqliteCursor::SqliteCursor(SqliteDatabase& db, const QString& sql, const std::vector<Json>& args) : m_db(db.handle())
{
    // Its own statement, not the connection's cached one: the same text may run again
    // while this one is still being stepped.
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK) fail();
    try {
        // A constructor that throws gets no destructor call, so the statement has to be finalized
        // here.
        db.bindAll(m_stmt, args);
    } catch (...) {
        sqlite3_finalize(m_stmt);
        throw;
    }
}

SqliteCursor::~SqliteCursor() { sqlite3_finalize(m_stmt); }

bool SqliteCursor::next()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) fail();
    return false;
}

int SqliteCursor::type(int column) const { return sqlite3_column_type(m_stmt, column); }

bool SqliteCursor::isNull(int column) const { return type(column) == SQLITE_NULL; }

std::string_view SqliteCursor::bytes(int column) const
{
    // The text is fetched before its length, because fetching may convert the column and change
    // its byte count.
    const auto* at = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return at ? std::string_view(at, std::size_t(sqlite3_column_bytes(m_stmt, column))) : std::string_view();
}

QString SqliteCursor::text(int column) const
{
    const std::string_view at = bytes(column);
    // A null pointer marks NULL and gives a null QString; an empty text gives an empty one that is
    // not null.
    return at.data() ? QString::fromUtf8(at.data(), qsizetype(at.size())) : QString();
}

std::optional<QString> SqliteCursor::optionalText(int column) const
{
    if (isNull(column)) return std::nullopt;
    return text(column);
}

double SqliteCursor::real(int column) const { return sqlite3_column_double(m_stmt, column); }

std::optional<double> SqliteCursor::optionalReal(int column) const
{
    if (isNull(column)) return std::nullopt;
    return real(column);
}

long long SqliteCursor::integer(int column) const { return sqlite3_column_int64(m_stmt, column); }

Json SqliteCursor::value(int column) const
{
    // The type is read before an accessor can convert the column, after which SQLite no longer
    // defines it.
    switch (type(column)) {
    case SQLITE_INTEGER: return Json(std::int64_t(integer(column)));
    case SQLITE_FLOAT: return Json(real(column));
    case SQLITE_TEXT: return Json(std::string(bytes(column)));
    case SQLITE_BLOB: {
        // Wraps SQLite's memory without copying; the base64 text made from it is what outlives the
        // row.
        const QByteArray blob = QByteArray::fromRawData(static_cast<const char*>(sqlite3_column_blob(m_stmt, column)),
                                                        sqlite3_column_bytes(m_stmt, column));
        return Json(blob.toBase64().toStdString());
    }
    default: return Json(nullptr);
    }
}

void SqliteCursor::fail() const { throw SqliteError(sqlite3_extended_errcode(m_db), sqlite3_errmsg(m_db)); }

}  // namespace korval
