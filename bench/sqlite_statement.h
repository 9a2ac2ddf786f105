#pragma once
// A bare prepared SQLite statement for the raw baselines of the benchmarks: the floor
// that the application's own data access is measured against.
#include "korval_shared/utils/json.h"

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace korval::bench {

class Statement {
public:
    Statement(sqlite3* db, const std::string& sql)
    {
        if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    void bind(int i, const Json& v)
    {
        if (v.is_null()) sqlite3_bind_null(m_stmt, i);
        else if (v.is_number_integer() || v.is_boolean()) sqlite3_bind_int64(m_stmt, i, v.get<long long>());
        else if (v.is_number()) sqlite3_bind_double(m_stmt, i, v.get<double>());
        else {
            const std::string& t = v.get_ref<const std::string&>();
            sqlite3_bind_text(m_stmt, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        }
    }
    void run()
    {
        if (sqlite3_step(m_stmt) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(m_stmt)));
        sqlite3_reset(m_stmt);
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

}  // namespace korval::bench
