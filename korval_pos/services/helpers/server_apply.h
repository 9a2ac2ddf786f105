#pragma once
// The shared step of applying a record the cloud pushed: insert the whole row when the
// id is new, otherwise overwrite only the columns the table lets the cloud change.
#include "korval_pos/services/sqlite_database.h"
#include "korval_shared/utils/json.h"

#include <QString>

#include <initializer_list>

namespace korval {

// True when the row was inserted. `row` must hold a text "id". A column listed but
// absent from the row keeps its local value.
inline bool upsertServerRow(SqliteDatabase& db, const QString& table, const Json& row,
                            std::initializer_list<const char*> updateColumns)
{
    const Json id = row.at("id");
    const bool exists = db.queryOne(QStringLiteral("SELECT id FROM \"") + table + QStringLiteral("\" WHERE id = ? LIMIT 1"),
                                    {id})
                            .has_value();
    if (!exists) {
        db.insert(table, row);
        return true;
    }
    Json values = Json::object();
    for (const char* column : updateColumns) {
        const auto it = row.find(column);
        if (it != row.end()) values[column] = *it;
    }
    if (!values.empty()) db.update(table, values, QStringLiteral("id = ?"), {id});
    return false;
}

}  // namespace korval
