#pragma once
// Shops of a true size for the benchmarks, built once and kept on disk under the build
// folder ("bench-shops", or $KORVAL_BENCH_SHOPS), so that a rerun opens them at once.
// A shop of a million sales is written by bulk SQL in one transaction (minutes): the
// application writes one template sale, the rows it stored are read back, and every
// other sale is a copy of them with its own ids, numbers, time, cashier, customer and
// lines. A file's name carries the generator's version and a fingerprint of the
// schema, so a changed schema or generator builds the shop again.
#include "korval_bench_paths.h"
#include "bench/posting_shop.h"
#include "korval_pos/services/database_service.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/models/schema_migrator.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_shared/models/user.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace korval::bench {

inline QString shopsFolder()
{
    QString dir = qEnvironmentVariable("KORVAL_BENCH_SHOPS");
    if (dir.isEmpty()) dir = QStringLiteral(KORVAL_BENCH_SHOPS_DIR);
    if (!QDir().mkpath(dir)) throw std::runtime_error("cannot create " + dir.toStdString());
    return dir;
}

// A short hash of the schema a new file gets: shops built for another schema are not
// reused.
inline const QString& schemaFingerprint()
{
    static const QString fingerprint = [] {
        QTemporaryDir dir;
        auto db = SqliteDatabase::open(dir.filePath(QStringLiteral("probe.db")));
        SchemaMigrator::initSchema(*db);
        QByteArray text;
        for (const Json& row : db->query(QStringLiteral("SELECT sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY name")))
            text += QByteArray::fromStdString(row["sql"].get<std::string>());
        return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex().left(8));
    }();
    return fingerprint;
}

inline void sqlOrThrow(sqlite3* db, const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(message + " in: " + sql.substr(0, 300));
    }
}

// The file "<kind>-<size>-<version>-<schema>.db" of the shops folder; `build` writes it
// when it is missing (into a scratch name first, so that a build cut short leaves nothing).
// Older builds of the same kind and size are removed.
inline QString cachedShop(const QString& kind, long long size, const std::function<void(const QString&)>& build)
{
    static const char* const kGeneratorVersion = "g2";
    const QString folder = shopsFolder();
    const QString stem = QStringLiteral("%1-%2-").arg(kind).arg(size);
    const QString path = QDir(folder).filePath(stem + QLatin1String(kGeneratorVersion) + u'-' + schemaFingerprint() +
                                               QStringLiteral(".db"));
    if (QFileInfo::exists(path)) return path;
    for (const QString& old : QDir(folder).entryList({stem + QStringLiteral("*")}, QDir::Files))
        QFile::remove(QDir(folder).filePath(old));
    const QString scratch = path + QStringLiteral(".building");
    for (const char* suffix : {"", "-wal", "-shm", "-health"}) QFile::remove(scratch + QLatin1String(suffix));
    QElapsedTimer clock;
    clock.start();
    std::fprintf(stderr, "building the %s shop of %lld (once; kept in %s)...\n", qPrintable(kind), size, qPrintable(folder));
    build(scratch);
    for (const char* suffix : {"-wal", "-shm", "-health"}) QFile::remove(scratch + QLatin1String(suffix));
    if (!QFile::rename(scratch, path)) throw std::runtime_error("cannot keep " + path.toStdString());
    std::fprintf(stderr, "built in %.1f s\n", clock.elapsed() / 1000.0);
    return path;
}

// A copy of a kept shop to write into; replaced on each call.
inline QString workCopy(const QString& shop, const QString& target)
{
    for (const char* suffix : {"", "-wal", "-shm", "-health"}) QFile::remove(target + QLatin1String(suffix));
    if (!QFile::copy(shop, target)) throw std::runtime_error("cannot copy " + shop.toStdString());
    QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return target;
}

// ---- rows copied in bulk -----------------------------------------------------------------

// "INSERT INTO <table> (every column of the template) SELECT ... <from>": a column named in
// `varied` takes that SQL expression, any other the template's value.
inline void copyRows(sqlite3* db, const std::string& table, const Json& templ,
                     const std::map<std::string, std::string>& varied, const std::string& from)
{
    std::string columns, values;
    std::vector<const Json*> bound;
    for (const auto& [key, value] : templ.items()) {
        columns += (columns.empty() ? "\"" : ", \"") + key + "\"";
        values += values.empty() ? "" : ", ";
        if (const auto it = varied.find(key); it != varied.end()) {
            values += it->second;
        } else {
            values += "?";
            bound.push_back(&value);
        }
    }
    for (const auto& [key, expression] : varied)
        if (!templ.contains(key)) throw std::runtime_error(table + " has no column " + key);
    const std::string sql = "INSERT INTO " + table + " (" + columns + ") SELECT " + values + " " + from;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string(sqlite3_errmsg(db)) + " in: " + sql.substr(0, 300));
    int i = 0;
    for (const Json* v : bound) {
        ++i;
        if (v->is_null()) sqlite3_bind_null(stmt, i);
        else if (v->is_number_integer() || v->is_boolean()) sqlite3_bind_int64(stmt, i, v->get<long long>());
        else if (v->is_number()) sqlite3_bind_double(stmt, i, v->get<double>());
        else if (v->is_string()) sqlite3_bind_text(stmt, i, v->get_ref<const std::string&>().c_str(), -1, SQLITE_TRANSIENT);
        else sqlite3_bind_text(stmt, i, v->dump().c_str(), -1, SQLITE_TRANSIENT);
    }
    const int rc = sqlite3_step(stmt);
    const std::string error = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) throw std::runtime_error(error + " in: " + sql.substr(0, 300));
}

// The schema through the application (the migrator), then a bare connection for the bulk
// writes: no journal while building, the file switched to WAL at the end as the
// application keeps it.
struct BulkConnection {
    explicit BulkConnection(const QString& path)
    {
        if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) throw std::runtime_error("cannot open " + path.toStdString());
        sqlOrThrow(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA cache_size = -1000000; "
                       "PRAGMA temp_store = MEMORY;");
    }
    ~BulkConnection() { sqlite3_close(db); }
    void finish()
    {
        sqlOrThrow(db, "PRAGMA journal_mode = WAL; PRAGMA main.wal_checkpoint(TRUNCATE);");
    }
    sqlite3* db = nullptr;
};

inline void fillNumbers(sqlite3* db, const char* table, long long count)
{
    sqlOrThrow(db, std::string("CREATE TEMP TABLE ") + table + " (i INTEGER PRIMARY KEY); INSERT INTO " + table +
                       " WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i + 1 < " +
                       std::to_string(count) + ") SELECT i FROM c;");
}

// ---- the sales shop ---------------------------------------------------------------------

// The cashiers of the sales shop: "u0" to "u3", "Cashier 0" to "Cashier 3".
constexpr int kShopCashiers = 4;
constexpr int kShopItems = 2000;
constexpr int kShopCustomers = 5000;
// Sales are a minute apart and the last one is at this time (UTC, 2025-06-01).
constexpr long long kShopLastSale = 1748736000;

inline const User& shopCashier(int n = 0)
{
    static const std::vector<User> users = [] {
        std::vector<User> out;
        for (int i = 0; i < kShopCashiers; ++i)
            out.push_back(User{.id = QStringLiteral("u%1").arg(i), .name = QStringLiteral("Cashier %1").arg(i),
                               .username = QStringLiteral("cashier%1").arg(i), .roles = {QStringLiteral("sell")}});
        return out;
    }();
    return users.at(static_cast<std::size_t>(n));
}

// The device, the chart with 60 customers, four cashiers and 2,000 items with a unit each.
inline void seedSalesShop(SqliteDatabase& db)
{
    SqliteDatabase::Transaction tx(db);
    Device device = postingDevice(QStringLiteral("متجر كورفال"));
    device.shopNameEn = QStringLiteral("Korval Market");
    device.taxNo = QStringLiteral("300000000000003");
    seedPostingShop(db, device);
    for (int i = 0; i < kShopCashiers; ++i) db.insert(QStringLiteral("users"), shopCashier(i).toMap());
    sqlOrThrow(db.handle(),
               "WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i + 1 < 20) "
               "INSERT INTO categories (id, name, nameEn, type, syncStatus, lastModified) "
               "SELECT printf('cat-%02d', i), 'فئة ' || i, 'Category ' || i, 'sellAndPurchase', 1, '2023-01-01T00:00:00.000' "
               "FROM c;"
               "WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i + 1 < " +
                   std::to_string(kShopItems) +
                   ") "
                   "INSERT INTO items (id, name, nameEn, taxPerc, price, type, unit, category, categoryName, qty, "
                   "lowStockThreshold, qtyReminderEnabled, syncStatus, lastModified) "
                   "SELECT printf('item-%05d', i), 'صنف ' || i, 'Item ' || i, 15, 11.5, 'item', printf('unit-%05d', i), "
                   "printf('cat-%02d', i % 20), 'Category ' || (i % 20), 1e12, 0, 0, 1, '2023-01-01T00:00:00.000' FROM c;"
                   "WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i + 1 < " +
                   std::to_string(kShopItems) +
                   ") "
                   "INSERT INTO item_units (id, item, name, nameEn, serialNo, price, qty, syncStatus, lastModified) "
                   "SELECT printf('unit-%05d', i), printf('item-%05d', i), 'حبة', 'Piece', printf('629%010d', i), 11.5, 1, 1, "
                   "'2023-01-01T00:00:00.000' FROM c;");
    // The shop's customer accounts, under "125".
    for (int i = 0; i < 60; ++i) {
        Account customer;
        customer.id = QStringLiteral("customer-%1").arg(i);
        customer.accountNo = QStringLiteral("125%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        customer.name = QStringLiteral("Customer %1").arg(i);
        customer.type = QStringLiteral("debtor");
        customer.parentNo = QStringLiteral("125");
        customer.syncStatus = 1;
        db.insert(QStringLiteral("accounts"), customer.toMap());
    }
    tx.commit();
}

// A cash sale by cashier "u0" of these items of the shop, `qty` of each at 10 and 1.50 tax.
inline Sell shopSale(const std::vector<int>& items, double qty)
{
    Sell sale{.user = QStringLiteral("u0"), .userName = QStringLiteral("Cashier 0"), .type = QStringLiteral("Cash")};
    for (const int item : items)
        sale.items.push_back(SellItem{.item = QStringLiteral("item-%1").arg(item, 5, 10, QLatin1Char('0')),
                                      .name = QStringLiteral("صنف %1").arg(item),
                                      .unit = QStringLiteral("unit-%1").arg(item, 5, 10, QLatin1Char('0')),
                                      .unitName = QStringLiteral("حبة"),
                                      .qty = qty,
                                      .price = 10,
                                      .tax = 1.5});
    sale.total = sale.cash = 11.5 * qty * double(items.size());
    sale.tax = 1.5 * qty * double(items.size());
    return sale;
}

// The rows one sale posted by the application stored, by table.
struct SaleTemplate {
    Json sale;
    Json line;
    Json movement;
    Json entry;
    std::vector<Json> entryLines;
    double total = 0, tax = 0, net = 0;
};

inline SaleTemplate postTemplateSale(DatabaseService& service)
{
    // Three lines of whole prices: the total, tax and net differ from each other.
    Sell sale = shopSale({0, 1, 2}, 2);
    sale.customerName = QStringLiteral("Customer 1");
    sale.paid = sale.total;
    const Outcome<Sell> stored = service.salesHelper->createSale(shopCashier(0), sale);
    if (!stored) throw std::runtime_error("the template sale was refused");
    SqliteDatabase& db = service.database();
    const Json id = jText(stored->id);
    SaleTemplate t;
    t.sale = *db.queryOne(QStringLiteral("SELECT * FROM sales WHERE id = ?"), {id});
    t.line = *db.queryOne(QStringLiteral("SELECT * FROM sales_items WHERE invoiceId = ?"), {id});
    t.movement = *db.queryOne(QStringLiteral("SELECT * FROM stock_movements WHERE reference = ?"),
                              {jText(QStringLiteral("Sale ") + stored->invoiceNo)});
    t.entry = *db.queryOne(QStringLiteral("SELECT * FROM journal_entries WHERE sourceId = ?"), {id});
    t.entryLines = db.query(QStringLiteral("SELECT * FROM journal_entry_lines WHERE journalEntryId = ? ORDER BY rowid"),
                            {t.entry["id"]});
    t.total = 69;
    t.tax = 9;
    t.net = 60;
    return t;
}

// Sale i (0 = oldest) of a shop of `count`: a minute after sale i - 1, cashier i % 4,
// customer i % 5,000 ("Customer 12" is held by 2.2 % of the sales), 1 + i % 5 lines of
// the 2,000 items; mostly cash, a tenth by card, some split and some on credit. Every
// sale has its lines, stock movements and journal entry; the cashiers have a shift a
// day, the last one of each still open. Everything has been uploaded.
inline void writeSalesShop(const QString& path, long long count)
{
    SaleTemplate t;
    {
        auto service = DatabaseService::openAt(path);
        seedSalesShop(service->database());
    }
    {
        auto service = DatabaseService::openAt(path);
        service->ledger().reloadAccounts();
        t = postTemplateSale(*service);
    }
    BulkConnection bulk(path);
    sqlite3* db = bulk.db;
    sqlOrThrow(db, "BEGIN");
    // The template sale goes: its copies take its place.
    sqlOrThrow(db, "DELETE FROM sync_queue; DELETE FROM sales; DELETE FROM sales_items; DELETE FROM stock_movements; "
                   "DELETE FROM journal_entry_lines; DELETE FROM journal_entries; DELETE FROM sessions;");
    const std::string n = std::to_string(count);
    const std::string first = std::to_string(kShopLastSale - (count - 1) * 60);
    const std::string at = "(" + first + " + i * 60)";
    const auto stamp = [](const std::string& seconds) {
        return "strftime('%Y-%m-%dT%H:%M:%S.000', " + seconds + ", 'unixepoch')";
    };
    fillNumbers(db, "n", count);
    sqlOrThrow(db, "CREATE TEMP TABLE k (k INTEGER PRIMARY KEY); INSERT INTO k VALUES (0), (1), (2), (3), (4);"
                   "CREATE TEMP TABLE l AS SELECT n.i AS i, k.k AS k, (n.i * 7 + k.k * 131) % " +
                       std::to_string(kShopItems) +
                       " AS item, 1 + (n.i + k.k) % 3 AS qty, 10 + (n.i * 7 + k.k * 13) % 90 AS price "
                       "FROM n JOIN k ON k.k <= n.i % 5;"
                       "CREATE TEMP TABLE s (i INTEGER PRIMARY KEY, net REAL, tax REAL, type TEXT);"
                       "INSERT INTO s SELECT i, SUM(qty * price), round(SUM(qty * price * 0.15), 2), "
                       "CASE WHEN i % 50 = 11 THEN 'Delayed' WHEN i % 10 = 7 THEN 'E-Payment' WHEN i % 25 = 3 THEN 'Dual' "
                       "ELSE 'Cash' END FROM l GROUP BY i;");

    const std::string saleId = "printf('%08x%016x', " + at + ", i)";
    const std::string number = "printf('%09d', i + 1)";
    const std::string total = "round(net + tax, 2)";
    const std::string cashier = "(i % " + std::to_string(kShopCashiers) + ")";
    copyRows(db, "sales", t.sale,
             {{"id", saleId},
              {"invoiceNo", number},
              {"customerName", "'Customer ' || (i % " + std::to_string(kShopCustomers) + ")"},
              {"user", "'u' || " + cashier},
              {"userName", "'Cashier ' || " + cashier},
              {"type", "type"},
              {"cash", "CASE type WHEN 'Cash' THEN " + total + " WHEN 'Dual' THEN round(" + total +
                           " / 2, 2) ELSE 0 END"},
              {"ePayment", "CASE type WHEN 'E-Payment' THEN " + total + " WHEN 'Dual' THEN " + total + " - round(" + total +
                               " / 2, 2) ELSE 0 END"},
              {"tax", "tax"},
              {"total", total},
              {"paid", "CASE type WHEN 'Delayed' THEN 0 ELSE " + total + " END"},
              {"createdAt", stamp(at)},
              {"lastModified", stamp(at)},
              {"syncStatus", "1"}},
             "FROM n JOIN s USING (i) ORDER BY i");

    copyRows(db, "sales_items", t.line,
             {{"id", "printf('%08x%010x%06x', " + at + ", i, k)"},
              {"invoiceId", saleId},
              {"item", "printf('item-%05d', item)"},
              {"unit", "printf('unit-%05d', item)"},
              {"name", "'صنف ' || item"},
              {"qty", "qty"},
              {"price", "price"},
              {"tax", "round(price * 0.15, 2)"},
              {"lastModified", stamp(at)},
              {"syncStatus", "1"}},
             "FROM l ORDER BY i, k");

    copyRows(db, "stock_movements", t.movement,
             {{"id", "printf('%08x%010x%06x', " + at + ", i, k + 100)"},
              {"itemUnit", "printf('unit-%05d', item)"},
              {"quantity", t.movement["quantity"].get<double>() < 0 ? "-qty" : "qty"},
              {"priceAtTransaction", "price"},
              {"reference", "'Sale ' || " + number},
              {"notes", "'Sale to Customer ' || (i % " + std::to_string(kShopCustomers) + ") || ' (حبة)'"},
              {"user", "'u' || " + cashier},
              {"createdAt", stamp(at)},
              {"lastModified", stamp(at)},
              {"syncStatus", "1"}},
             "FROM l ORDER BY i, k");

    const std::string entryId = "printf('%08x%016x', " + at + ", i + 4000000000)";
    copyRows(db, "journal_entries", t.entry,
             {{"id", entryId},
              {"serialNo", number},
              {"date", stamp(at)},
              {"sourceId", saleId},
              {"user", "'u' || " + cashier},
              {"userName", "'Cashier ' || " + cashier},
              {"note", "'Sale ' || " + number},
              {"createdAt", stamp(at)},
              {"lastModified", stamp(at)},
              {"syncStatus", "1"}},
             "FROM n JOIN s USING (i) ORDER BY i");
    for (std::size_t j = 0; j < t.entryLines.size(); ++j) {
        const Json& line = t.entryLines[j];
        const auto amount = [&](const char* column) -> std::string {
            const double v = line[column].get<double>();
            if (v == 0) return "0";
            if (v == t.total) return total;
            if (v == t.tax) return "tax";
            if (v == t.net) return "net";
            throw std::runtime_error("an entry line of the template sale is neither its total, tax nor net");
        };
        copyRows(db, "journal_entry_lines", line,
                 {{"id", "printf('%08x%010x%06x', " + at + ", i, " + std::to_string(200 + j) + ")"},
                  {"journalEntryId", entryId},
                  {"debit", amount("debit")},
                  {"credit", amount("credit")}},
                 "FROM n JOIN s USING (i) ORDER BY i");
    }

    // A shift a day for each cashier; the last day's are open.
    const long long days = (count * 60 + 86399) / 86400;
    fillNumbers(db, "d", days * kShopCashiers);
    const std::string dayStart = "(" + first + " + (i / " + std::to_string(kShopCashiers) + ") * 86400)";
    sqlOrThrow(db, "INSERT INTO sessions (id, user, userName, started, finished, syncStatus, lastModified) "
                   "SELECT printf('%08x%016x', " + dayStart + ", i), 'u' || (i % " + std::to_string(kShopCashiers) +
                       "), 'Cashier ' || (i % " + std::to_string(kShopCashiers) + "), " + stamp(dayStart) + ", " +
                       "CASE WHEN i / " + std::to_string(kShopCashiers) + " = " + std::to_string(days - 1) + " THEN NULL ELSE " +
                       stamp(dayStart + " + 86399") + " END, 1, " + stamp(dayStart) + " FROM d;");
    sqlOrThrow(db, "UPDATE device SET currentSell = printf('%09d', " + n + "), currentJournalEntry = printf('%09d', " + n +
                       ");"
                       "DROP TABLE n; DROP TABLE d; DROP TABLE k; DROP TABLE l; DROP TABLE s; COMMIT;");
    bulk.finish();
}

// The kept sales shop of `count` sales (count 0: the device, chart, cashiers and items only).
inline QString salesShop(long long count)
{
    return cachedShop(QStringLiteral("sales"), count, [count](const QString& path) {
        if (count == 0) {
            auto service = DatabaseService::openAt(path);
            seedSalesShop(service->database());
            return;
        }
        writeSalesShop(path, count);
    });
}

// ---- the catalogue ----------------------------------------------------------------------

// Item i of a catalogue: a brand, a product and a size from short lists, in Arabic and in
// English ("Lipton Tea 250g", "ليبتون شاي 250g"), a variant number once the combinations
// run out, 1 + i % 3 units with 13-digit barcodes; goods in 20 categories. Of 24 brands
// one is "Lipton"; of 40 products one is "Tea".
inline void writeCatalogue(const QString& path, long long count)
{
    { auto service = DatabaseService::openAt(path); }
    BulkConnection bulk(path);
    sqlite3* db = bulk.db;
    sqlOrThrow(db, "BEGIN");
    fillNumbers(db, "n", count);
    sqlOrThrow(db,
               "CREATE TEMP TABLE brand (b INTEGER PRIMARY KEY, en TEXT, ar TEXT);"
               "INSERT INTO brand (en, ar) VALUES ('Almarai','المراعي'),('Nadec','نادك'),('Rabea','ربيع'),"
               "('Lipton','ليبتون'),('Nido','نيدو'),('Puck','بوك'),('Afia','عافية'),('Goody','قودي'),"
               "('Halwani','حلواني'),('Americana','أمريكانا'),('Sadia','ساديا'),('Baraka','بركة'),('Nestle','نستله'),"
               "('Kraft','كرافت'),('Heinz','هاينز'),('Barakat','بركات'),('Alwatania','الوطنية'),('Lusine','لوزين'),"
               "('Saudia','السعودية'),('Tamimi','التميمي'),('Hayat','حياة'),('Oasis','واحة'),('Dolphin','دولفين'),"
               "('Crown','كراون');"
               "CREATE TEMP TABLE product (p INTEGER PRIMARY KEY, en TEXT, ar TEXT);"
               "INSERT INTO product (en, ar) VALUES ('Milk','حليب'),('Rice','أرز'),('Tea','شاي'),('Juice','عصير'),"
               "('Sugar','سكر'),('Coffee','قهوة'),('Bread','خبز'),('Cheese','جبن'),('Water','ماء'),('Oil','زيت'),"
               "('Flour','دقيق'),('Salt','ملح'),('Beans','فول'),('Pasta','معكرونة'),('Soap','صابون'),('Tissue','مناديل'),"
               "('Biscuit','بسكويت'),('Chocolate','شوكولاتة'),('Dates','تمر'),('Honey','عسل'),('Yogurt','زبادي'),"
               "('Butter','زبدة'),('Eggs','بيض'),('Chicken','دجاج'),('Lamb','لحم غنم'),('Tuna','تونة'),"
               "('Ketchup','كاتشب'),('Mayonnaise','مايونيز'),('Shampoo','شامبو'),('Detergent','منظف'),"
               "('Cornflakes','كورن فليكس'),('Lentils','عدس'),('Noodles','نودلز'),('Vinegar','خل'),('Ghee','سمن'),"
               "('Jam','مربى'),('Cream','قشطة'),('Olives','زيتون'),('Spices','بهارات'),('Cardamom','هيل');"
               "CREATE TEMP TABLE size (s INTEGER PRIMARY KEY, t TEXT);"
               "INSERT INTO size (t) VALUES ('250g'),('500g'),('1kg'),('2kg'),('5kg'),('200ml'),('1L'),('12x330ml');");
    const std::string combos = "(i / 7680)";
    const std::string variant = "CASE WHEN " + combos + " = 0 THEN '' ELSE ' ' || (" + combos + " + 1) END";
    sqlOrThrow(db, "INSERT INTO items (id, name, nameEn, taxPerc, price, type, unit, category, categoryName, qty, "
                   "lowStockThreshold, qtyReminderEnabled, syncStatus, lastModified) "
                   "SELECT printf('%08x%016x', 1700000000 + i, i), "
                   "brand.ar || ' ' || product.ar || ' ' || size.t || " + variant + ", "
                   "brand.en || ' ' || product.en || ' ' || size.t || " + variant + ", "
                   "15, 5 + i % 50, 'item', printf('%08x%016x', 1700000000 + i, i * 3), printf('cat-%02d', i % 20), "
                   "'Category ' || (i % 20), 100, 0, 0, 1, '2025-01-01T00:00:00.000' "
                   "FROM n JOIN brand ON brand.b = 1 + i % 24 JOIN product ON product.p = 1 + (i / 24) % 40 "
                   "JOIN size ON size.s = 1 + (i / 960) % 8 ORDER BY i;"
                   "CREATE TEMP TABLE u (u INTEGER PRIMARY KEY); INSERT INTO u VALUES (0), (1), (2);"
                   "INSERT INTO item_units (id, item, name, nameEn, serialNo, price, qty, syncStatus, lastModified) "
                   "SELECT printf('%08x%016x', 1700000000 + i, i * 3 + u), printf('%08x%016x', 1700000000 + i, i), "
                   "CASE u WHEN 0 THEN 'حبة' WHEN 1 THEN 'علبة' ELSE 'كرتون' END, "
                   "CASE u WHEN 0 THEN 'Piece' WHEN 1 THEN 'Box' ELSE 'Carton' END, "
                   "'62' || printf('%011d', i * 3 + u), 5 + i % 50, CASE u WHEN 0 THEN 1 WHEN 1 THEN 6 ELSE 24 END, 1, "
                   "'2025-01-01T00:00:00.000' FROM n JOIN u ON u.u <= i % 3 ORDER BY i, u;"
                   "DROP TABLE n; DROP TABLE u; DROP TABLE brand; DROP TABLE product; DROP TABLE size; COMMIT;");
    bulk.finish();
}

inline QString catalogueShop(long long items)
{
    return cachedShop(QStringLiteral("catalogue"), items, [items](const QString& path) { writeCatalogue(path, items); });
}

}  // namespace korval::bench
