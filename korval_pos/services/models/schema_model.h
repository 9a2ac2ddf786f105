#pragma once
// The schema is declared in code as values (column, index, table); each produces
// the exact SQL that creates it or adds it to an older file.
#include <QString>
#include <QStringList>

#include <variant>
#include <vector>

namespace korval {

enum class ColumnType { text, integer, real, blob, datetime };

// "TEXT", "INTEGER", "REAL", "BLOB", "DATETIME".
QString columnTypeSql(ColumnType type);
// "ColumnType.text" and so on.
QString columnTypeName(ColumnType type);

// The DEFAULT of a column: none, a text, an integer or a real number.
class ColumnDefault {
public:
    ColumnDefault() = default;
    ColumnDefault(const char* text) : m_value(QString::fromUtf8(text)) {}
    ColumnDefault(const QString& text) : m_value(text) {}
    ColumnDefault(int value) : m_value(static_cast<long long>(value)) {}
    ColumnDefault(long long value) : m_value(value) {}
    ColumnDefault(double value) : m_value(value) {}

    bool isSet() const { return !std::holds_alternative<std::monostate>(m_value); }
    bool isText() const { return std::holds_alternative<QString>(m_value); }
    // As it goes into the SQL: a text between single quotes, a number in decimal
    // (integer 0 gives 0, real 0.0 gives 0.0).
    QString sql() const;

    bool operator==(const ColumnDefault&) const = default;

private:
    std::variant<std::monostate, QString, long long, double> m_value;
};

struct DatabaseColumn {
    QString name;
    ColumnType type = ColumnType::text;
    bool notNull = false;
    bool primaryKey = false;
    bool autoIncrement = false;
    ColumnDefault defaultValue;

    // "name TYPE[ PRIMARY KEY][ AUTOINCREMENT][ NOT NULL][ DEFAULT value]"
    QString sql() const;
    static QString formatDefault(const ColumnDefault& value) { return value.sql(); }
};

struct DatabaseIndex {
    QString name;
    QString tableName;
    QStringList columns;
    bool unique = false;
    QString where;  // a partial index's condition, or empty

    QString createSql() const;
};

struct DatabaseTable {
    QString name;
    std::vector<DatabaseColumn> columns;
    std::vector<DatabaseIndex> indexes;

    QString createSql() const;
    QStringList createIndexesSql() const;
    // ALTER TABLE ... ADD COLUMN for each declared column not among the stored ones.
    // Column names compare without regard to case, as SQLite does: a stored "Name"
    // already is "name", and adding it again would fail every start.
    QStringList generateAlterSql(const QStringList& existingColumns) const;
    // CREATE INDEX for each declared index whose name is not among the stored ones.
    QStringList generateIndexAlterSql(const QStringList& existingIndexes) const;
};

}  // namespace korval
