#include "korval_pos/services/models/schema_migrator.h"

#include "korval_pos/services/sqlite_database.h"
#include "korval_pos/services/table_definitions.h"
#include "korval_shared/utils/log.h"

#include <stdexcept>
#include <vector>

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

void SchemaMigrator::initSchema(SqliteDatabase& db) { initSchema(db, Pieces()); }

void SchemaMigrator::initSchema(SqliteDatabase& db, const Pieces& pieces)
{
    const std::vector<TableDefinitions::SearchIndex> indexes = TableDefinitions::searchIndexes();
    const int of = 1 + static_cast<int>(indexes.size()) + 5;
    int done = 0;
    const auto piece = [&] {
        if (pieces) pieces(++done, of);
    };
    initSchema(db, TableDefinitions::getAllTables());
    piece();
    for (const TableDefinitions::SearchIndex& index : indexes) {
        ensureSearchIndex(db, index, false);
        piece();
    }
    ensureKeptCount(db, TableDefinitions::listedSalesCount());
    piece();
    // After the count, which its fill reads.
    ensureKeptCount(db, TableDefinitions::salesListMarks());
    piece();
    ensureKeptCount(db, TableDefinitions::ledgerPostings());
    piece();
    // After the postings: rebuilding them drops the triggers the blocks hang on.
    ensureKeptCount(db, TableDefinitions::ledgerLineBlocks());
    piece();
    // After the postings: a ledger built again drops the checkpoints' triggers with it,
    // and the checkpoints then start again empty.
    ensureKeptCount(db, TableDefinitions::ledgerCheckpoints());
    piece();
}

void SchemaMigrator::ensureKeptCount(SqliteDatabase& db, const TableDefinitions::KeptCount& count)
{
    QString problem;
    for (qsizetype i = 0; i < count.objects.size() && problem.isEmpty(); ++i) {
        const auto stored =
            db.queryOne(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), {jText(count.objects[i])});
        if (!stored) problem = count.objects[i] + QStringLiteral(" is missing");
        else if (!stored->at("sql").is_string() || qs(stored->at("sql").get<std::string>()) != count.statements.value(i))
            problem = count.objects[i] + QStringLiteral(" is not as declared");
    }
    if (problem.isEmpty()) return;
    if (db.isReadOnly()) {
        logLine(QStringLiteral("[database] the kept count ") + count.objects.value(0) +
                QStringLiteral(" cannot be built in a read-only database: ") + problem);
        return;
    }
    SqliteDatabase::Transaction tx(db);
    for (qsizetype i = count.objects.size() - 1; i >= 0; --i) {
        const auto kind = db.queryOne(QStringLiteral("SELECT type FROM sqlite_master WHERE name = ?"), {jText(count.objects[i])});
        if (!kind) continue;
        const QString type = qs(kind->at("type").get<std::string>());
        if (type != QLatin1String("table") && type != QLatin1String("trigger")) continue;
        if (!SqliteDatabase::isPlainIdentifier(count.objects[i])) continue;
        db.executeScript(QStringLiteral("DROP ") + type.toUpper() + QStringLiteral(" IF EXISTS ") + count.objects[i] +
                         QLatin1Char(';'));
    }
    for (const QString& sql : count.statements) db.executeScript(sql + QLatin1Char(';'));
    if (!count.fillSql.isEmpty()) db.executeScript(count.fillSql + QLatin1Char(';'));
    tx.commit();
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

namespace {

// Rows of each table, counted through its smallest index, in one statement and so in one
// snapshot: counted one after another on the check's connection while the till sold, a
// sale between two counts made a sound index look short.
std::vector<long long> rowCounts(SqliteDatabase& db, const QStringList& tables)
{
    QString sql = QStringLiteral("SELECT ");
    for (qsizetype i = 0; i < tables.size(); ++i) {
        if (!SqliteDatabase::isPlainIdentifier(tables[i])) throw std::invalid_argument("not a table name: " + ss(tables[i]));
        sql += (i ? QStringLiteral(", ") : QString()) + QStringLiteral("(SELECT COUNT(*) FROM %1) AS n%2").arg(tables[i]).arg(i);
    }
    const auto row = db.queryOne(sql);
    std::vector<long long> counts;
    for (qsizetype i = 0; i < tables.size(); ++i)
        counts.push_back(row->at(QStringLiteral("n%1").arg(i).toStdString()).get<long long>());
    return counts;
}

// The largest rowid of a table: its number of rows or more, read from its last page.
long long largestRow(SqliteDatabase& db, const QString& table)
{
    if (!SqliteDatabase::isPlainIdentifier(table)) throw std::invalid_argument("not a table name: " + ss(table));
    const auto row = db.queryOne(QStringLiteral("SELECT max(rowid) AS n FROM ") + table);
    return row && row->at("n").is_number() ? row->at("n").get<long long>() : 0;
}

// Up to this many rows the full-text index is checked against its content row by row
// (FTS5 "integrity-check"): about 20 ms for a catalogue of this size, where 20,000
// items take over a third of a second; larger ones are checked by their counts.
constexpr long long kIntegrityCheckedRows = 1000;

}  // namespace

QStringList SchemaMigrator::untrustedSearchIndexes(SqliteDatabase& db)
{
    QStringList untrusted;
    for (const TableDefinitions::SearchIndex& index : TableDefinitions::searchIndexes()) {
        const QString problem = searchIndexProblem(db, index);
        if (problem.isEmpty()) continue;
        logLine(QStringLiteral("[database] the search index ") + index.prefix + QStringLiteral(" cannot be trusted: ") + problem);
        untrusted << index.prefix;
    }
    return untrusted;
}

QString SchemaMigrator::searchIndexProblem(SqliteDatabase& db, const TableDefinitions::SearchIndex& index, bool rowsCounted)
{
    try {
        // Each object as declared: a table of the name but another kind or other columns,
        // or a trigger that does something else, would fail or miss every later write.
        for (qsizetype i = 0; i < index.objects.size(); ++i) {
            const auto stored = db.queryOne(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"),
                                            {jText(index.objects[i])});
            if (!stored) return index.objects[i] + QStringLiteral(" is missing");
            const Json& sql = stored->at("sql");
            if (!sql.is_string() || qs(sql.get<std::string>()) != index.statements.value(i))
                return index.objects[i] + QStringLiteral(" is not as declared");
        }
        // A row per source row in the content, and a document per content row in the
        // full-text index itself (its size table).
        long long source = -1;  // not counted
        if (rowsCounted || largestRow(db, index.sourceTable) <= kCountedAtOpen) {
            const std::vector<long long> counts =
                rowCounts(db, {index.sourceTable, index.contentTable, index.prefix + QStringLiteral("_docsize")});
            source = counts[0];
            const long long content = counts[1];
            const long long indexed = counts[2];
            if (content != source || indexed != source)
                return QStringLiteral("%1 rows of %2, %3 in the content, %4 indexed")
                    .arg(source)
                    .arg(index.sourceTable)
                    .arg(content)
                    .arg(indexed);
        }
        // It opens and answers a search (its own tables are there and readable).
        db.queryOne(QStringLiteral("SELECT rowid FROM ") + index.prefix + QStringLiteral(" WHERE ") + index.prefix +
                        QStringLiteral(" MATCH ? LIMIT 1"),
                    {jText(QStringLiteral("\"kor\""))});
        // The check is a write statement; a database that cannot be written keeps the counts.
        if (source >= 0 && source <= kIntegrityCheckedRows && !db.isReadOnly())
            db.execute(QStringLiteral("INSERT INTO ") + index.prefix + QStringLiteral(" (") + index.prefix +
                       QStringLiteral(", rank) VALUES ('integrity-check', 1)"));
    } catch (const SqliteError& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

void SchemaMigrator::ensureSearchIndex(SqliteDatabase& db, const TableDefinitions::SearchIndex& index, bool rowsCounted)
{
    const QString problem = searchIndexProblem(db, index, rowsCounted);
    if (problem.isEmpty()) return;
    const auto storedOfType = [&](const char* type) {
        return names(db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = ? AND substr(name, 1, ?) = ?"),
                              {jText(QString::fromLatin1(type)), Json(index.prefix.size()), jText(index.prefix)}));
    };
    if (db.isReadOnly()) {
        logLine(QStringLiteral("[database] the search index ") + index.prefix +
                QStringLiteral(" cannot be built in a read-only database: ") + problem);
        return;
    }
    // A file without any of it (new, or older than the index) just gets it.
    if (!storedOfType("table").isEmpty() || !storedOfType("trigger").isEmpty())
        logLine(QStringLiteral("[database] rebuilding the search index ") + index.prefix + QStringLiteral(": ") + problem);

    // Built again whole from its rows, or left as it was.
    SqliteDatabase::Transaction tx(db);
    for (const QString& trigger : storedOfType("trigger"))
        db.executeScript(QStringLiteral("DROP TRIGGER IF EXISTS ") + trigger + QLatin1Char(';'));
    // The full-text table first, with its own tables.
    dropSearchTable(db, index.prefix);
    for (const QString& table : storedOfType("table"))
        db.executeScript(QStringLiteral("DROP TABLE IF EXISTS ") + table + QLatin1Char(';'));
    for (const QString& sql : index.statements) db.executeScript(sql + QLatin1Char(';'));
    db.execute(index.fillSql);
    tx.commit();
}

void SchemaMigrator::dropSearchTable(SqliteDatabase& db, const QString& name)
{
    try {
        SqliteDatabase::Transaction step(db);
        db.executeScript(QStringLiteral("DROP TABLE IF EXISTS ") + name + QLatin1Char(';'));
        step.commit();
    } catch (const SqliteError&) {
        // A full-text table whose own tables are damaged cannot even be opened to be
        // dropped: its entry leaves the schema, and its tables are dropped as tables.
        db.executeScript(QStringLiteral("PRAGMA writable_schema = ON;"));
        try {
            db.execute(QStringLiteral("DELETE FROM sqlite_master WHERE type = 'table' AND name = ?"), {jText(name)});
        } catch (...) {
            db.executeScript(QStringLiteral("PRAGMA writable_schema = RESET;"));
            throw;
        }
        // Off again, and the connection reads the schema anew.
        db.executeScript(QStringLiteral("PRAGMA writable_schema = RESET;"));
    }
}

}  // namespace korval
