#pragma once
// What the benchmark programs share: the bare SQLite statement of the raw baselines (the
// floor the application's own data access is measured against), the application's store
// on a file of its own, and the program's main.
#include "korval_pos/services/database_service.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_shared/utils/json.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace korval::bench {

struct Statement {
    Statement(sqlite3* db, const std::string& sql)
    {
        if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int i, const Json& v)
    {
        if (v.is_null()) sqlite3_bind_null(stmt, i);
        else if (v.is_number_integer() || v.is_boolean()) sqlite3_bind_int64(stmt, i, v.get<long long>());
        else if (v.is_number()) sqlite3_bind_double(stmt, i, v.get<double>());
        else {
            const std::string& t = v.get_ref<const std::string&>();
            sqlite3_bind_text(stmt, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        }
    }
    // A statement that returns no rows.
    void run()
    {
        if (sqlite3_step(stmt) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(stmt)));
        sqlite3_reset(stmt);
    }
    // Reads every column of every row, as turning rows into records must; rows read.
    int drain()
    {
        int rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
            ++rows;
        }
        sqlite3_reset(stmt);
        return rows;
    }

    sqlite3_stmt* stmt = nullptr;
};

// The application's store on a new file in a temporary folder, filled by `fill` in one
// transaction on first use and kept for the whole program: its benchmarks share it.
inline DatabaseService& sharedStore(const std::function<void(DatabaseService&)>& fill = {})
{
    struct Store {
        QTemporaryDir dir;
        std::unique_ptr<DatabaseService> service;
    };
    static Store* store = [&] {
        auto* s = new Store;
        s->service = DatabaseService::openAt(s->dir.filePath(QStringLiteral("tolva.db")));
        if (fill) {
            SqliteDatabase::Transaction tx(s->service->database());
            fill(*s->service);
            tx.commit();
        }
        return s;
    }();
    return *store->service;
}

// The program's main: the benchmarks under an `App` (offscreen when it shows anything),
// with the cloud off so that nothing goes out; `prepare` readies the application first.
template <class App = QCoreApplication>
int runBenchmarks(int argc, char** argv, const std::function<void(App&)>& prepare = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("KORVAL_CLOUD_URL", "off");
    App app(argc, argv);
    if (prepare) prepare(app);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace korval::bench
