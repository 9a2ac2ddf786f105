#pragma once
// One statement stepped bare, for reads of tens of thousands of rows where turning each
// row into a map first costs more than the query: columns are read straight from the
// statement. The connection is the database's own, so what it reads is what the rest
// of the application sees.
#include "korval_pos/services/sqlite_database.h"

#include <QString>

#include <optional>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace korval {

class SqliteCursor {
public:
    // Parameters are bound in order: texts as text, numbers as numbers, null as NULL.
    SqliteCursor(SqliteDatabase& db, const QString& sql, const std::vector<Json>& args = {});
    ~SqliteCursor();
    SqliteCursor(const SqliteCursor&) = delete;
    SqliteCursor& operator=(const SqliteCursor&) = delete;

    // The next row; false past the last. Errors throw SqliteError.
    bool next();

    // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
    int type(int column) const;
    bool isNull(int column) const;
    // The column's UTF-8 bytes (empty for NULL), valid until the next step.
    std::string_view bytes(int column) const;
    QString text(int column) const;
    std::optional<QString> optionalText(int column) const;
    double real(int column) const;
    std::optional<double> optionalReal(int column) const;
    long long integer(int column) const;
    // The value as a row read by SqliteDatabase::query holds it (a blob as base64 text).
    Json value(int column) const;

private:
    [[noreturn]] void fail() const;
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

}  // namespace korval
