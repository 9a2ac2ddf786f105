// Cold start of the data layer: opening "tolva.db" and bringing it to the declared
// schema, on a shop-sized file (100k sales, 10k items).
#include "korval_pos/services/models/schema_migrator.h"
#include "korval_pos/services/sqlite_database.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using korval::Json;
using korval::SchemaMigrator;
using korval::SqliteDatabase;

constexpr int kItems = 10'000;
constexpr int kSales = 100'000;

struct Files {
    QTemporaryDir dir;
    QString current;  // up to date
    QString older;    // a file from before sales had order types and the open-order index
};

void fill(SqliteDatabase& db)
{
    SqliteDatabase::Transaction tx(db);
    for (int i = 0; i < kItems; ++i) {
        const std::string id = "item" + std::to_string(i);
        db.execute(QStringLiteral("INSERT INTO items (id, name, nameEn, taxPerc, price, type, unit, category, qty) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {Json(id), Json("صنف " + std::to_string(i)), Json("Item " + std::to_string(i)), Json(15.0),
                    Json(10.0 + i % 50), Json("item"), Json("unit" + std::to_string(i)), Json("cat" + std::to_string(i % 40)),
                    Json(100.0)});
        db.execute(QStringLiteral("INSERT INTO item_units (id, item, name, serialNo, price, qty) VALUES (?, ?, ?, ?, ?, ?)"),
                   {Json("unit" + std::to_string(i)), Json(id), Json("حبة"), Json(std::to_string(6290000000000LL + i)),
                    Json(10.0 + i % 50), Json(1.0)});
    }
    for (int i = 0; i < kSales; ++i) {
        char invoiceNo[16];
        std::snprintf(invoiceNo, sizeof invoiceNo, "%09d", i + 1);
        db.execute(QStringLiteral("INSERT INTO sales (id, invoiceNo, customer, user, userName, type, cash, tax, total, "
                                  "paid, createdAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {Json("sale" + std::to_string(i)), Json(invoiceNo), Json("cust" + std::to_string(i % 300)), Json("u1"),
                    Json("Cashier"), Json("Cash"), Json(115.0), Json(15.0), Json(115.0), Json(115.0),
                    Json("2025-03-" + std::to_string(10 + i % 18) + "T10:00:00.000")});
    }
    tx.commit();
}

Files& files()
{
    static Files* f = [] {
        auto* out = new Files;
        out->current = out->dir.filePath("tolva.db");
        out->older = out->dir.filePath("older.db");
        {
            auto db = SqliteDatabase::open(out->current);
            SchemaMigrator::initSchema(*db);
            fill(*db);
            db->executeScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
        }
        QFile::copy(out->current, out->older);
        {
            auto db = SqliteDatabase::open(out->older);
            db->executeScript(QStringLiteral(
                "DROP INDEX idx_sales_open; DROP INDEX idx_sales_createdAt; ALTER TABLE sales DROP COLUMN status; "
                "ALTER TABLE sales DROP COLUMN orderType; PRAGMA wal_checkpoint(TRUNCATE);"));
        }
        return out;
    }();
    return *f;
}

// Every start: open and find the file up to date (reads only).
void BM_OpenUpToDate(benchmark::State& state)
{
    const QString path = files().current;
    for (auto _ : state) {
        auto db = SqliteDatabase::open(path);
        SchemaMigrator::initSchema(*db);
        benchmark::DoNotOptimize(db.get());
    }
}
BENCHMARK(BM_OpenUpToDate)->Unit(benchmark::kMillisecond);

// First start after an update: two columns added, two indexes built over 100k sales.
void BM_OpenAndMigrateOlderFile(benchmark::State& state)
{
    Files& f = files();
    const QString work = f.dir.filePath("work.db");
    for (auto _ : state) {
        state.PauseTiming();
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(work + QLatin1String(suffix));
        QFile::copy(f.older, work);
        state.ResumeTiming();
        auto db = SqliteDatabase::open(work);
        SchemaMigrator::initSchema(*db);
        benchmark::DoNotOptimize(db.get());
    }
}
BENCHMARK(BM_OpenAndMigrateOlderFile)->Unit(benchmark::kMillisecond);

// A new installation: every table and index created.
void BM_CreateNewFile(benchmark::State& state)
{
    Files& f = files();
    const QString work = f.dir.filePath("new.db");
    for (auto _ : state) {
        state.PauseTiming();
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(work + QLatin1String(suffix));
        state.ResumeTiming();
        auto db = SqliteDatabase::open(work);
        SchemaMigrator::initSchema(*db);
        benchmark::DoNotOptimize(db.get());
    }
}
BENCHMARK(BM_CreateNewFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
