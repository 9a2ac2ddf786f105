/*
 * Turns the declared columns, indexes and tables into SQLite statements and runs none of them. A
 * table's statement is joined from its columns' clauses, and a column's clause takes in its type
 * and default, so a new file and an upgraded one get the same column definition. Names and index
 * conditions are pasted in unquoted, so each must already be valid SQL.
 */
#include "korval_pos/services/models/schema_model.h"

#include "korval_shared/utils/json.h"

namespace korval {

// The switch has no default branch, so a compiler can warn when a new type is left out; the empty
// text at the end is reached only by a value outside the enum.
QString columnTypeSql(ColumnType type)
{
    switch (type) {
    case ColumnType::text: return QStringLiteral("TEXT");
    case ColumnType::integer: return QStringLiteral("INTEGER");
    case ColumnType::real: return QStringLiteral("REAL");
    case ColumnType::blob: return QStringLiteral("BLOB");
    case ColumnType::datetime: return QStringLiteral("DATETIME");
    }
    return {};
}

QString columnTypeName(ColumnType type)
{
    switch (type) {
    case ColumnType::text: return QStringLiteral("ColumnType.text");
    case ColumnType::integer: return QStringLiteral("ColumnType.integer");
    case ColumnType::real: return QStringLiteral("ColumnType.real");
    case ColumnType::blob: return QStringLiteral("ColumnType.blob");
    case ColumnType::datetime: return QStringLiteral("ColumnType.datetime");
    }
    return {};
}

// The stored alternative decides the form. Nothing set gives an empty text, which is why a column
// asks isSet() before it writes DEFAULT.
QString ColumnDefault::sql() const
{
    if (const auto* text = std::get_if<QString>(&m_value)) {
        // Doubling a quote keeps the literal whole; no declared default holds one.
        QString escaped = *text;
        escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
        // The text it's comes out as 'it''s', which SQLite reads back as one quote.
        return QLatin1Char('\'') + escaped + QLatin1Char('\'');
    }
    if (const auto* integer = std::get_if<long long>(&m_value)) return QString::number(*integer);
    if (const auto* real = std::get_if<double>(&m_value)) return qs(numberText(Json(*real)));
    return {};
}

// AUTOINCREMENT must directly follow PRIMARY KEY, and SQLite takes it only on an INTEGER primary
// key. A real column qty, not null with default 0.0, gives "qty REAL NOT NULL DEFAULT 0.0".
QString DatabaseColumn::sql() const
{
    QString out = name + QLatin1Char(' ') + columnTypeSql(type);
    if (primaryKey) out += QStringLiteral(" PRIMARY KEY");
    if (autoIncrement) out += QStringLiteral(" AUTOINCREMENT");
    if (notNull) out += QStringLiteral(" NOT NULL");
    if (defaultValue.isSet()) out += QStringLiteral(" DEFAULT ") + defaultValue.sql();
    return out;
}

QString DatabaseIndex::createSql() const
{
    return QStringLiteral("CREATE ") + (unique ? QStringLiteral("UNIQUE ") : QString()) +
           QStringLiteral("INDEX IF NOT EXISTS ") + name + QStringLiteral(" ON ") + tableName + QStringLiteral(" (") +
           columns.join(QStringLiteral(", ")) + u')' + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where) +
           u';';
}

// At least one column is needed: an empty list would give "()", which SQLite rejects.
QString DatabaseTable::createSql() const
{
    QStringList clauses;
    for (const auto& c : columns) clauses << c.sql();
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ") + name + QStringLiteral(" (") +
           clauses.join(QStringLiteral(", ")) + QStringLiteral(");");
}

QStringList DatabaseTable::createIndexesSql() const
{
    QStringList out;
    for (const auto& index : indexes) out << index.createSql();
    return out;
}

// The added column carries its full clause, and SQLite limits what ADD COLUMN accepts: no PRIMARY
// KEY, and NOT NULL only with a default that is not null. A column declared later has to keep to
// that.
QStringList DatabaseTable::generateAlterSql(const QStringList& existingColumns) const
{
    QStringList out;
    for (const auto& c : columns) {
        if (existingColumns.contains(c.name, Qt::CaseInsensitive)) continue;
        out << QStringLiteral("ALTER TABLE ") + name + QStringLiteral(" ADD COLUMN ") + c.sql() + QLatin1Char(';');
    }
    return out;
}

// Only names are compared, so a changed column list or condition under a stored name yields no
// statement.
QStringList DatabaseTable::generateIndexAlterSql(const QStringList& existingIndexes) const
{
    QStringList out;
    for (const auto& index : indexes)
        if (!existingIndexes.contains(index.name, Qt::CaseSensitive)) out << index.createSql();
    return out;
}

}  // namespace korval
