// The catalogue file of a shop of 20,000 items with 3 sale units each: the export, the
// reading and checking of the file, an import into an empty shop and a second import
// with "Skip Duplicates", each beside a bare equivalent doing the same work without our
// layers (SQLite statements, the JSON library's own parse and dump, one SHA-256).
// Goals at the median: export 1.5 s, read and check 1 s, import into an empty shop 4 s,
// the second import 3 s.
#include "bench/bench_support.h"
#include "korval_pos/services/catalogue_file_reader.h"
#include "korval_pos/services/export_service.h"
#include "korval_pos/services/helpers/access/role_rules.h"
#include "korval_pos/services/helpers/catalogue/catalogue_exchange_store.h"
#include "korval_pos/services/helpers/devices/device_helper.h"
#include "korval_pos/services/import_service.h"
#include "korval_pos/services/stores.h"

#include <QCryptographicHash>
#include <QFile>

namespace {

using namespace korval;
using korval::bench::Statement;

constexpr int kItems = 20000;
const User kBenchAdmin{.id = QStringLiteral("admin"), .roles = roles::allRoles()};

struct ExchangeShop {
    QTemporaryDir dir;
    std::unique_ptr<DatabaseService> full;
    QString file;
    QString emptyTemplate;
};

ExchangeShop& exchangeShop()
{
    static ExchangeShop* shop = [] {
        auto* s = new ExchangeShop;
        const QString empty = s->dir.filePath(QStringLiteral("empty.db"));
        {
            auto service = DatabaseService::openAt(empty);
            Json device = Json::object();
            device["id"] = "dev-bench";
            device["uuid"] = "uuid-bench";
            device["shopName"] = "متجر";
            device["companyName"] = "Company";
            for (const char* counter : {"currentSell", "currentBuy", "currentBond"}) device[counter] = "000000000";
            device["taxPerc"] = 15.0;
            service->database().insert(QStringLiteral("device"), device);
            service->database().executeScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
        }
        s->emptyTemplate = empty;
        const QString fullPath = s->dir.filePath(QStringLiteral("full.db"));
        QFile::copy(empty, fullPath);
        s->full = DatabaseService::openAt(fullPath);
        SqliteDatabase& db = s->full->database();
        SqliteDatabase::Transaction tx(db);
        db.execute(QStringLiteral("INSERT INTO units (id, name, nameEn, syncStatus) VALUES ('u1', 'حبة', 'Piece', 0), "
                                  "('u2', 'علبة', 'Pack', 0), ('u3', 'كرتون', 'Box', 0)"));
        db.execute(QStringLiteral("INSERT INTO categories (id, name, type, syncStatus) VALUES ('c1', 'عام', 'sellAndPurchase', 0)"));
        for (int i = 0; i < kItems; ++i) {
            const std::string id = "it" + std::to_string(i);
            db.execute(QStringLiteral("INSERT INTO items (id, name, nameEn, taxPerc, price, type, unit, category, qty, "
                                      "lowStockThreshold, qtyReminderEnabled, expiryReminderEnabled, reorderIndex, syncStatus) "
                                      "VALUES (?, ?, ?, 15.0, ?, 'item', ?, 'c1', 10.0, 0, 0, 0, 9999, 0)"),
                       {id, "صنف رقم " + std::to_string(i), "Item number " + std::to_string(i), 2.5 + i % 100,
                        id + "-1"});
            const double factors[3] = {1, 6, 24};
            for (int u = 1; u <= 3; ++u)
                db.execute(QStringLiteral("INSERT INTO item_units (id, item, unitId, name, serialNo, qty, price, "
                                          "purchasePrice, minSellPrice, isScaleItem, syncStatus) VALUES "
                                          "(?, ?, ?, 'وحدة', ?, ?, ?, 1.25, 0.0, 0, 0)"),
                           {id + "-" + std::to_string(u), id, "u" + std::to_string(u),
                            std::to_string(6280000000000LL + i * 3 + u), factors[u - 1], 2.5 * factors[u - 1]});
        }
        tx.commit();
        const auto path = ExportService(storesOf(*s->full))
                              .exportCatalog(kBenchAdmin, s->dir.path(), QStringLiteral("catalogue"));
        if (!path) throw std::runtime_error("the bench shop could not be exported");
        s->file = *path;
        return s;
    }();
    return *shop;
}

// A fresh copy of the empty shop, opened; gone again with the object.
struct ExchangeEmptyCopy {
    ExchangeEmptyCopy(const ExchangeShop& shop, int round)
        : path(shop.dir.filePath(QStringLiteral("copy-%1.db").arg(round)))
    {
        QFile::copy(shop.emptyTemplate, path);
        service = DatabaseService::openAt(path);
    }
    ~ExchangeEmptyCopy()
    {
        service.reset();
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(path + QLatin1String(suffix));
    }
    QString path;
    std::unique_ptr<DatabaseService> service;
};

// A result row as the JSON library holds it.
Json exchangeRawRow(sqlite3_stmt* stmt)
{
    Json row = Json::object();
    for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        const char* name = sqlite3_column_name(stmt, c);
        switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER: row[name] = sqlite3_column_int64(stmt, c); break;
        case SQLITE_FLOAT: row[name] = sqlite3_column_double(stmt, c); break;
        case SQLITE_NULL: row[name] = nullptr; break;
        default: row[name] = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
        }
    }
    return row;
}

void BM_Export(benchmark::State& state)
{
    ExchangeShop& shop = exchangeShop();
    const ExportService service(storesOf(*shop.full));
    for (auto _ : state) {
        const auto path = service.exportCatalog(kBenchAdmin, shop.dir.path(), QStringLiteral("again"));
        if (!path) state.SkipWithError("export refused");
    }
}

// Two reads, the JSON library's compact dump, one digest, one file written.
void BM_ExportRaw(benchmark::State& state)
{
    ExchangeShop& shop = exchangeShop();
    sqlite3* db = shop.full->database().handle();
    for (auto _ : state) {
        Json items = Json::array();
        std::map<std::string, Json> unitsOf;
        Statement units(db, "SELECT * FROM item_units ORDER BY rowid");
        while (sqlite3_step(units.stmt) == SQLITE_ROW) {
            Json row = exchangeRawRow(units.stmt);
            unitsOf[row["item"].get<std::string>()].push_back(std::move(row));
        }
        Statement rows(db, "SELECT * FROM items ORDER BY name ASC");
        while (sqlite3_step(rows.stmt) == SQLITE_ROW) {
            Json row = exchangeRawRow(rows.stmt);
            row["units"] = std::move(unitsOf[row["id"].get<std::string>()]);
            items.push_back(std::move(row));
        }
        Json body = Json::object();
        body["tables"]["items"] = std::move(items);
        const std::string text = body.dump();
        const QByteArray sum = QCryptographicHash::hash(QByteArrayView(text.data(), qsizetype(text.size())),
                                                        QCryptographicHash::Sha256);
        QFile out(shop.dir.filePath(QStringLiteral("raw.tpos")));
        out.open(QIODevice::WriteOnly);
        out.write(text.data(), qint64(text.size()));
        out.write(sum.toHex());
    }
}

void BM_ReadAndCheck(benchmark::State& state)
{
    ExchangeShop& shop = exchangeShop();
    const CatalogueColumns columns = CatalogueExchangeStore(shop.full->database(), nullptr).columns();
    for (auto _ : state) {
        Json document = CatalogueFileReader::readDocument(shop.file, ImportService::kMaxFileBytes, ImportService::kMaxDepth);
        const CheckedCatalogue checked = CatalogueFileReader::check(document, columns);
        if (checked.items.size() != std::size_t(kItems)) state.SkipWithError("rows left out");
    }
}

// The file read, parsed and dumped again by the JSON library, one digest.
void BM_ReadAndCheckRaw(benchmark::State& state)
{
    ExchangeShop& shop = exchangeShop();
    for (auto _ : state) {
        QFile f(shop.file);
        f.open(QIODevice::ReadOnly);
        const QByteArray bytes = f.readAll();
        Json document = Json::parse(bytes.constBegin(), bytes.constEnd());
        document.erase("checksum");
        const std::string text = document.dump();
        benchmark::DoNotOptimize(QCryptographicHash::hash(QByteArrayView(text.data(), qsizetype(text.size())),
                                                          QCryptographicHash::Sha256));
    }
}

void BM_ImportIntoEmpty(benchmark::State& state)
{
    ExchangeShop& shop = exchangeShop();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto copy = std::make_unique<ExchangeEmptyCopy>(shop, round++);
        state.ResumeTiming();
        const auto run = ImportService(storesOf(*copy->service)).importNow(kBenchAdmin, ConflictResolution::Skip, shop.file);
        if (!run || run->result.itemsImported != kItems) state.SkipWithError("the import failed");
        state.PauseTiming();
        copy.reset();
        state.ResumeTiming();
    }
}

// Parse, then every row inserted by prepared statements in one transaction, each item
// after its sale units as the import does.
void BM_ImportIntoEmptyRaw(benchmark::State& state)
{
    ExchangeShop& shop = exchangeShop();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto copy = std::make_unique<ExchangeEmptyCopy>(shop, round++);
        sqlite3* db = copy->service->database().handle();
        state.ResumeTiming();
        QFile f(shop.file);
        f.open(QIODevice::ReadOnly);
        const QByteArray bytes = f.readAll();
        const Json document = Json::parse(bytes.constBegin(), bytes.constEnd());
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        Statement item(db, "INSERT INTO items (id, name, nameEn, taxPerc, price, type, unit, category, qty, syncStatus, "
                           "lastModified) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 0.0, 0, ?9)");
        Statement unit(db, "INSERT INTO item_units (id, item, unitId, name, serialNo, qty, price, purchasePrice, "
                           "minSellPrice, syncStatus, lastModified) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 0, ?10)");
        for (const Json& row : document["tables"]["items"]) {
            // The sale units first, so that the item's search row is written once.
            for (const Json& u : row["units"]) {
                int j = 1;
                for (const char* key : {"id", "item", "unitId", "name", "serialNo", "qty", "price", "purchasePrice",
                                        "minSellPrice", "lastModified"})
                    unit.bind(j++, u[key]);
                unit.run();
            }
            int i = 1;
            for (const char* key : {"id", "name", "nameEn", "taxPerc", "price", "type", "unit", "category", "lastModified"})
                item.bind(i++, row[key]);
            item.run();
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        state.PauseTiming();
        copy.reset();
        state.ResumeTiming();
    }
}

void BM_SecondImportSkip(benchmark::State& state)
{
    ExchangeShop& shop = exchangeShop();
    for (auto _ : state) {
        const auto run = ImportService(storesOf(*shop.full)).importNow(kBenchAdmin, ConflictResolution::Skip, shop.file);
        if (!run || run->result.duplicatesSkipped != kItems + 3 + 1) state.SkipWithError("not all were skipped");
    }
}

// Parse, then one look-up per row by its rule.
void BM_SecondImportSkipRaw(benchmark::State& state)
{
    ExchangeShop& shop = exchangeShop();
    sqlite3* db = shop.full->database().handle();
    for (auto _ : state) {
        QFile f(shop.file);
        f.open(QIODevice::ReadOnly);
        const QByteArray bytes = f.readAll();
        const Json document = Json::parse(bytes.constBegin(), bytes.constEnd());
        Statement match(db, "SELECT * FROM items WHERE name = ?1 AND type = ?2 LIMIT 1");
        int found = 0;
        for (const Json& row : document["tables"]["items"]) {
            match.bind(1, row["name"]);
            match.bind(2, row["type"]);
            found += match.drain();
        }
        if (found != kItems) state.SkipWithError("not all were found");
    }
}

BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportRaw)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadAndCheck)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadAndCheckRaw)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportIntoEmpty)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ImportIntoEmptyRaw)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SecondImportSkip)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SecondImportSkipRaw)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return korval::bench::runBenchmarks(argc, argv); }
