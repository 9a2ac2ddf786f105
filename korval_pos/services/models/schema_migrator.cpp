#include "korval_pos/services/models/schema_migrator.h"

#include "korval_pos/services/sqlite_database.h"
#include "korval_pos/services/table_definitions.h"

namespace korval {

namespace {

QStringList names(const std::vector<Json>& rows)
{
    QStringList out;
    for (const auto& row : rows) {
        const Json& name = row.at("name");
        if (name.is_string()) out << qs(name.get<std::string>());
    }
    return out;
}

}  // namespace

DatabaseTooNewError::DatabaseTooNewError(int storedVersion)
    : std::runtime_error("the database has schema version " + std::to_string(storedVersion) +
                         ", newer than this application's " + std::to_string(SchemaMigrator::kSchemaVersion)),
      m_storedVersion(storedVersion)
{
}

void SchemaMigrator::refuseNewer(std::optional<int> storedVersion)
{
    if (storedVersion && *storedVersion > kSchemaVersion) throw DatabaseTooNewError(*storedVersion);
}

void SchemaMigrator::initSchema(SqliteDatabase& db)
{
    initSchema(db, TableDefinitions::getAllTables());
    for (const TableDefinitions::SearchIndex& index : TableDefinitions::searchIndexes()) ensureSearchIndex(db, index);
}

void SchemaMigrator::initSchema(SqliteDatabase& db, const std::vector<DatabaseTable>& tables)
{
    openVersioned(db, tables);
    autoMigrate(db, tables);
}

void SchemaMigrator::createTable(SqliteDatabase& db, const DatabaseTable& table)
{
    db.executeScript(table.createSql());
    for (const auto& sql : table.createIndexesSql()) db.executeScript(sql);
}

void SchemaMigrator::openVersioned(SqliteDatabase& db, const std::vector<DatabaseTable>& tables)
{
    const int stored = db.userVersion();
    if (stored == kSchemaVersion) return;
    refuseNewer(stored);
    SqliteDatabase::Transaction tx(db, SqliteDatabase::Transaction::Mode::Exclusive);
    // Read again inside the lock: another process may have created it meanwhile.
    const int locked = db.userVersion();
    refuseNewer(locked);  // the transaction rolls back, nothing written
    if (locked == 0)
        for (const auto& table : tables) createTable(db, table);
    // A negative version is set to 1 without any other change.
    db.setUserVersion(kSchemaVersion);
    tx.commit();
}

void SchemaMigrator::autoMigrate(SqliteDatabase& db, const std::vector<DatabaseTable>& tables)
{
    for (const auto& table : tables) {
        // SQLite names are case-insensitive: a table stored as "Users" is "users".
        const auto stored = db.queryOne(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name = ? COLLATE NOCASE"),
            {jText(table.name)});
        if (!stored) {
            createTable(db, table);
            continue;
        }

        const QStringList columns = names(db.query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {jText(table.name)}));
        for (const auto& sql : table.generateAlterSql(columns)) db.executeScript(sql);

        for (const auto& index : table.indexes) {
            const auto row = db.queryOne(QStringLiteral("SELECT \"unique\" FROM pragma_index_list(?) WHERE name = ?"),
                                         {jText(table.name), jText(index.name)});
            if (!row) continue;  // missing: created below
            const Json& flag = row->at("unique");
            const bool storedUnique = flag.is_number_integer() && flag.get<long long>() == 1;
            if (storedUnique == index.unique) continue;
            db.executeScript(QStringLiteral("DROP INDEX IF EXISTS ") + index.name + QLatin1Char(';'));
            db.executeScript(index.createSql());
        }

        const QStringList indexes = names(db.query(
            QStringLiteral(
                "SELECT name FROM sqlite_master WHERE type='index' AND tbl_name = ? COLLATE NOCASE AND name NOT LIKE 'sqlite_%'"),
            {jText(table.name)}));
        for (const auto& sql : table.generateIndexAlterSql(indexes)) db.executeScript(sql);
    }
}

void SchemaMigrator::ensureItemSearchIndex(SqliteDatabase& db) { ensureSearchIndex(db, TableDefinitions::itemSearchIndex()); }

void SchemaMigrator::ensureSearchIndex(SqliteDatabase& db, const TableDefinitions::SearchIndex& index)
{
    const auto storedOfType = [&](const char* type) {
        return names(db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = ? AND substr(name, 1, ?) = ?"),
                              {jText(QString::fromLatin1(type)), Json(index.prefix.size()), jText(index.prefix)}));
    };
    const QStringList stored = storedOfType("table") + storedOfType("trigger");
    bool complete = true;
    for (const QString& name : index.objects) complete = complete && stored.contains(name);
    if (complete) return;

    // A piece is missing: build the whole index again from its rows.
    SqliteDatabase::Transaction tx(db);
    for (const QString& trigger : storedOfType("trigger"))
        db.executeScript(QStringLiteral("DROP TRIGGER IF EXISTS ") + trigger + QLatin1Char(';'));
    // The full-text table first, with its own tables.
    db.executeScript(QStringLiteral("DROP TABLE IF EXISTS ") + index.prefix + QLatin1Char(';'));
    for (const QString& table : storedOfType("table"))
        db.executeScript(QStringLiteral("DROP TABLE IF EXISTS ") + table + QLatin1Char(';'));
    for (const QString& sql : index.statements) db.executeScript(sql + QLatin1Char(';'));
    db.execute(index.fillSql);
    tx.commit();
}

}  // namespace korval
