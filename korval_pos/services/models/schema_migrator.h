#pragma once
// Opening a database at the declared schema: a new file gets every table and index
// at schema version 1; every start then adds what an older file lacks. Nothing is
// dropped, renamed or altered in place, apart from an index whose uniqueness
// differs from its declaration, which is built again.
#include "korval_pos/services/models/schema_model.h"

#include <vector>

namespace korval {

class SqliteDatabase;

class SchemaMigrator {
public:
    static constexpr int kSchemaVersion = 1;

    // What the database service runs right after opening the file: the declared
    // tables, schema version 1, then the migration. Errors are not caught: they reach
    // the caller, which should close the database. A failure in the version step
    // leaves the file as it was (user_version 0, so the next start creates again).
    static void initSchema(SqliteDatabase& db);
    static void initSchema(SqliteDatabase& db, const std::vector<DatabaseTable>& tables);

    // The version step alone: when user_version is not 1, in one exclusive
    // transaction, creates every table when it is 0, and sets it to 1.
    static void openVersioned(SqliteDatabase& db, const std::vector<DatabaseTable>& tables);
    // Brings the open file to the declared tables, statement by statement.
    static void autoMigrate(SqliteDatabase& db, const std::vector<DatabaseTable>& tables);

private:
    static void createTable(SqliteDatabase& db, const DatabaseTable& table);
};

}  // namespace korval
