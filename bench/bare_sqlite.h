#pragma once
// The bare SQLite statements the benchmarks measure our reads against.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>

namespace korval::bench {

struct Statement {
    Statement(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* stmt = nullptr;
};

// Reads every column of every row, as turning rows into records must; rows read.
inline int drain(sqlite3_stmt* stmt)
{
    int rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
        ++rows;
    }
    sqlite3_reset(stmt);
    return rows;
}

}  // namespace korval::bench
