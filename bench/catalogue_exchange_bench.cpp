// The catalogue file of a shop of 5,000 and of 20,000 items with 3 sale units each (and
// three items whose rows the reading leaves out, whole or in part): the export, the
// reading and checking of the file, an import into an empty shop and a second import
// with "Skip Duplicates", each beside a bare equivalent doing the same work without our
// layers (SQLite statements, the JSON library's own parse and dump, one SHA-256).
// The bare reading parses the file refusing a member named twice or nesting deeper than
// the import allows, takes the checksum over the body's text as it stands in the file,
// and checks every row by the same rules (columns and their kinds, names, prices,
// factors, scale codes, ids unique, an item with no sale unit left out), giving the
// same rows and the same rows left out. The bare import does that, then writes every
// table the import writes in one transaction by prepared statements: units, categories,
// each item's sale units and the item (the schema's triggers keep the item search),
// each new unit, category and item with its upload-queue row, each row looked up first
// by the same duplicate rules; the rows of every table are counted after and must be
// those the import left. Reading and import report their memory (`peak_MB`, `grew_MB`).
// Goals at the median: export 1.5 s, read and check 1 s, import into an empty shop 4 s,
// the second import 3 s (20,000 items); memory a constant factor of the file.
// Measured (pinned to two cores shared with other builds, load 5.6-5.7, medians of 3
// alternated runs, CPU time; wall time was up to twice that, the cores being shared):
//   file 5.7 MB (5,000 items): read and check 229 ms, bare 245 (0.93x), grew 32 MB,
//     bare 44; import 668 ms, bare 961 (0.70x), grew 48 MB, bare 53.
//   file 23 MB (20,000 items): read and check 870 ms, bare 1,104 (0.79x), grew 123 MB,
//     bare 182; import 3,259 ms, bare 4,178 (0.78x), grew 167 MB, bare 183.
//   The reading holds about 5.4 times the file (its text while the document is built,
//   then the document), the import 7 to 8.5 times (the document, and the pages its
//   one transaction writes, 38 MB at 20,000 items).
#include "bench/bench_support.h"
#include "korval_pos/services/catalogue_file_reader.h"
#include "korval_pos/services/catalogue_file_writer.h"
#include "korval_pos/services/export_service.h"
#include "korval_pos/services/helpers/access/role_rules.h"
#include "korval_pos/services/helpers/catalogue/catalogue_exchange_store.h"
#include "korval_pos/services/helpers/devices/device_helper.h"
#include "korval_pos/services/import_service.h"
#include "korval_pos/services/stores.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <malloc.h>
#include <sodium.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace {

using namespace korval;
using korval::bench::Statement;

const User kBenchAdmin{.id = QStringLiteral("admin"), .roles = roles::allRoles()};

// What the file's rows come to once read and checked, and what an import into an empty
// shop leaves in its tables.
struct ExchangeCounts {
    std::size_t units = 0, categories = 0, items = 0, saleUnits = 0;
    std::vector<std::string> leftOut;  // "kind name" of each row left out, sorted
    bool operator==(const ExchangeCounts&) const = default;
};
using TableCounts = std::map<std::string, long long>;
const char* const kImportTables[] = {"units", "categories", "items", "item_units", "sync_queue", "item_search_text"};

struct ExchangeShop {
    QTemporaryDir dir;
    std::unique_ptr<DatabaseService> full;
    QString file;
    QString emptyTemplate;
    int goodItems = 0;    // items whose every row passes
    ExchangeCounts read;  // as the application's reading gives them
    TableCounts imported;  // every table after the application's import into an empty shop
};

// The rows of every table, and how they hang together: sale units on their items, items
// on their primary units and categories, the search rows' texts.
TableCounts countRows(sqlite3* db)
{
    TableCounts out;
    const auto count = [&](const std::string& name, const std::string& sql) {
        Statement q(db, sql);
        sqlite3_step(q.stmt);
        out[name] = sqlite3_column_int64(q.stmt, 0);
    };
    for (const char* table : kImportTables) count(table, std::string("SELECT COUNT(*) FROM ") + table);
    count("units on items", "SELECT COUNT(*) FROM item_units u JOIN items i ON i.id = u.item JOIN units n ON n.id = u.unitId");
    count("items on units", "SELECT COUNT(*) FROM items i JOIN item_units u ON u.id = i.unit JOIN categories c ON c.id = i.category");
    count("search text", "SELECT SUM(length(name) + 3 * length(COALESCE(nameEn, '')) + 7 * length(COALESCE(barcodes, ''))) "
                         "FROM item_search_text");
    return out;
}

ExchangeCounts countsOf(const CheckedCatalogue& checked)
{
    ExchangeCounts out{checked.units.size(), checked.categories.size(), checked.items.size(), checked.itemUnits.size(), {}};
    for (const Json& item : checked.items) out.saleUnits += item["units"].size();
    const char* kinds[] = {"unit", "category", "item", "saleUnit"};
    for (const ImportProblem& p : checked.problems) out.leftOut.push_back(kinds[int(p.record)] + (" " + ss(p.name)));
    std::sort(out.leftOut.begin(), out.leftOut.end());
    return out;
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

ExchangeShop& exchangeShop(int items)
{
    static auto* shops = new std::map<int, std::unique_ptr<ExchangeShop>>;
    std::unique_ptr<ExchangeShop>& shop = (*shops)[items];
    if (shop) return *shop;
    shop = std::make_unique<ExchangeShop>();
    ExchangeShop* s = shop.get();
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
    const auto item = [&db](const std::string& id, const std::string& name, int i) {
        db.execute(QStringLiteral("INSERT INTO items (id, name, nameEn, taxPerc, price, type, unit, category, qty, "
                                  "lowStockThreshold, qtyReminderEnabled, expiryReminderEnabled, reorderIndex, syncStatus) "
                                  "VALUES (?, ?, ?, 15.0, ?, 'item', ?, 'c1', 10.0, 0, 0, 0, 9999, 0)"),
                   {id, name, "Item number " + std::to_string(i), 2.5 + i % 100, id + "-1"});
    };
    const auto unit = [&db](const std::string& item, int u, long long serial, double factor, double price) {
        db.execute(QStringLiteral("INSERT INTO item_units (id, item, unitId, name, serialNo, qty, price, "
                                  "purchasePrice, minSellPrice, isScaleItem, syncStatus) VALUES "
                                  "(?, ?, ?, 'وحدة', ?, ?, ?, 1.25, 0.0, 0, 0)"),
                   {item + "-" + std::to_string(u), item, "u" + std::to_string(1 + (u - 1) % 3), std::to_string(serial),
                    factor, price});
    };
    const double factors[3] = {1, 6, 24};
    for (int i = 0; i < items; ++i) {
        const std::string id = "it" + std::to_string(i);
        item(id, "صنف رقم " + std::to_string(i), i);
        for (int u = 1; u <= 3; ++u) unit(id, u, 6280000000000LL + i * 3 + u, factors[u - 1], 2.5 * factors[u - 1]);
    }
    // Rows the reading leaves out: a name of 201 characters; a sale unit of factor 0
    // beside a sound one; an item whose only sale unit has a price below 0.
    item("bad-name", std::string(201, 'x'), items);
    unit("bad-name", 1, 6290000000001LL, 1, 2.5);
    item("bad-unit", "نصف سليم", items + 1);
    unit("bad-unit", 1, 6290000000002LL, 1, 2.5);
    unit("bad-unit", 2, 6290000000003LL, 0, 2.5);
    item("bad-price", "بلا وحدة", items + 2);
    unit("bad-price", 1, 6290000000004LL, 1, -1);
    s->goodItems = items;
    tx.commit();
    const auto path = ExportService(storesOf(*s->full)).exportCatalog(kBenchAdmin, s->dir.path(), QStringLiteral("catalogue"));
    if (!path) throw std::runtime_error("the bench shop could not be exported");
    s->file = *path;

    // What the application makes of the file: the floor is checked against it.
    const CatalogueColumns columns = CatalogueExchangeStore(s->full->database(), nullptr).columns();
    Json document = CatalogueFileReader::readDocument(s->file, ImportService::kMaxFileBytes, ImportService::kMaxDepth);
    s->read = countsOf(CatalogueFileReader::check(document, columns));
    if (s->read.items != std::size_t(items + 1) || s->read.leftOut.size() != 4)
        throw std::runtime_error("the bench file's rows are not read as meant");
    ExchangeEmptyCopy copy(*s, -1);
    const auto run = ImportService(storesOf(*copy.service)).importNow(kBenchAdmin, ConflictResolution::Skip, s->file);
    if (!run || run->fault) throw std::runtime_error("the bench file could not be imported");
    s->imported = countRows(copy.service->database().handle());
    return *s;
}

// ---- the bare reading ---------------------------------------------------------------------

// The JSON library's own document, its objects kept by name: the file's order of members
// is no matter once the checksum is taken over the text.
using Plain = nlohmann::json;

// The library's own parse, refusing a member named twice in an object and nesting deeper
// than the import allows.
class BareParse {
public:
    explicit BareParse(Plain& root) : m_dom(root, false) {}
    bool null() { return m_dom.null(); }
    bool boolean(bool v) { return m_dom.boolean(v); }
    bool number_integer(Plain::number_integer_t v) { return m_dom.number_integer(v); }
    bool number_unsigned(Plain::number_unsigned_t v) { return m_dom.number_unsigned(v); }
    bool number_float(Plain::number_float_t v, const std::string& text) { return m_dom.number_float(v, text); }
    bool string(std::string& v) { return m_dom.string(v); }
    bool binary(Plain::binary_t&) { return false; }
    bool start_object(std::size_t n) { return open() && m_dom.start_object(n); }
    bool start_array(std::size_t n) { return open() && m_dom.start_array(n); }
    bool key(std::string& name)
    {
        std::vector<std::string>& names = m_names[m_depth - 1];
        if (std::find(names.begin(), names.end(), name) != names.end()) return false;
        names.push_back(name);
        return m_dom.key(name);
    }
    bool end_object() { return --m_depth, m_dom.end_object(); }
    bool end_array() { return --m_depth, m_dom.end_array(); }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception&)
    {
        return false;
    }

private:
    bool open()
    {
        if (m_depth >= std::size_t(ImportService::kMaxDepth)) return false;
        if (m_names.size() <= m_depth) m_names.resize(m_depth + 1);
        m_names[m_depth++].clear();
        return true;
    }
    nlohmann::detail::json_sax_dom_parser<Plain> m_dom;
    std::vector<std::vector<std::string>> m_names;  // by depth: the open object's members
    std::size_t m_depth = 0;
};

// A column as PRAGMA table_info gives it, its kind by SQLite's affinity rules.
struct BareColumn {
    enum Kind { Text, Integer, Real, Any } kind = Any;
    bool notNull = false;
};
using BareColumns = std::unordered_map<std::string, BareColumn>;
struct BareSchema {
    BareColumns units, categories, items, itemUnits;
};

BareColumns bareColumnsOf(sqlite3* db, const char* table)
{
    BareColumns out;
    Statement info(db, std::string("PRAGMA table_info(") + table + ")");
    while (sqlite3_step(info.stmt) == SQLITE_ROW) {
        std::string type = reinterpret_cast<const char*>(sqlite3_column_text(info.stmt, 2));
        std::transform(type.begin(), type.end(), type.begin(), ::toupper);
        const auto has = [&type](const char* part) { return type.find(part) != std::string::npos; };
        BareColumn column;
        if (has("INT")) column.kind = BareColumn::Integer;
        else if (has("CHAR") || has("CLOB") || has("TEXT")) column.kind = BareColumn::Text;
        else if (has("REAL") || has("FLOA") || has("DOUB")) column.kind = BareColumn::Real;
        column.notNull = sqlite3_column_int(info.stmt, 3) != 0;
        out.emplace(reinterpret_cast<const char*>(sqlite3_column_text(info.stmt, 1)), column);
    }
    return out;
}

BareSchema bareSchema(sqlite3* db)
{
    return {bareColumnsOf(db, "units"), bareColumnsOf(db, "categories"), bareColumnsOf(db, "items"),
            bareColumnsOf(db, "item_units")};
}

bool bareFits(const BareColumn& column, const Plain& v)
{
    switch (column.kind) {
    case BareColumn::Text: return v.is_string();
    case BareColumn::Integer:
        return v.is_number_integer() &&
               (!v.is_number_unsigned() || v.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int64_t>::max()));
    case BareColumn::Real: return v.is_number() && std::isfinite(v.get<double>());
    case BareColumn::Any: return v.is_primitive() && !(v.is_number_float() && !std::isfinite(v.get<double>()));
    }
    return false;
}

// Every member a column of the table, of its kind; then a name of 1 to 200 characters.
bool bareRowFits(const Plain& row, const BareColumns& columns, bool withName, const char* skip = nullptr)
{
    for (const auto& [key, value] : row.items()) {
        if (skip && key == skip) continue;
        const auto column = columns.find(key);
        if (column == columns.end()) return false;
        if (value.is_null() ? column->second.notNull : !bareFits(column->second, value)) return false;
    }
    if (!withName) return true;
    const auto name = row.find("name");
    if (name == row.end() || !name->is_string()) return false;
    const qsizetype length = QString::fromStdString(name->get_ref<const std::string&>()).trimmed().size();
    return length > 0 && length <= 200;
}

bool bareAmount(const Plain& row, const char* key)
{
    const auto it = row.find(key);
    if (it == row.end() || !it->is_number()) return true;
    const double v = it->get<double>();
    return std::isfinite(v) && v >= 0 && v <= 999'999'999.99;
}

bool bareScaleItem(const Plain& unit)
{
    const auto flag = unit.find("isScaleItem");
    return flag != unit.end() &&
           ((flag->is_boolean() && flag->get<bool>()) || (flag->is_number() && flag->get<double>() != 0));
}

// The digits of a PLU code as typed (any script's digits), 1 to 9999; none when it is not one.
std::optional<int> barePlu(const Plain& unit)
{
    const auto code = unit.find("pluCode");
    if (code == unit.end() || !code->is_string()) return std::nullopt;
    const QString typed = QString::fromStdString(code->get_ref<const std::string&>()).trimmed();
    if (typed.isEmpty()) return std::nullopt;
    int value = 0;
    for (const QChar c : typed) {
        if (!c.isDigit()) return -1;
        value = value * 10 + c.digitValue();
        if (value > 9999) return -1;
    }
    return value >= 1 ? value : -1;
}

bool bareSaleUnitFits(const Plain& unit, const BareColumns& columns)
{
    if (!bareRowFits(unit, columns, false)) return false;
    const auto factor = unit.find("qty");
    if (factor == unit.end() || !factor->is_number()) return false;
    const double f = factor->get<double>();
    if (!std::isfinite(f) || f <= 0 || f > 1'000'000) return false;
    if (!bareAmount(unit, "price") || !bareAmount(unit, "purchasePrice") || !bareAmount(unit, "minSellPrice")) return false;
    if (!bareScaleItem(unit)) return true;
    if (barePlu(unit) == -1) return false;
    const auto scaleUnit = unit.find("scaleUnit");
    if (scaleUnit == unit.end() || !scaleUnit->is_string()) return true;
    const QString given = QString::fromStdString(scaleUnit->get_ref<const std::string&>()).trimmed();
    return given.isEmpty() || given == QLatin1String("kg") || given == QLatin1String("g") || given == QLatin1String("piece");
}

std::string bareName(const Plain& row, const char* key)
{
    const auto it = row.find(key);
    return it != row.end() && it->is_string() ? it->get<std::string>() : "null";
}

std::string bareDigest(std::string_view head, std::string_view tail)
{
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(head.data()), head.size());
    crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(tail.data()), tail.size());
    unsigned char sum[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, sum);
    char hex[2 * crypto_hash_sha256_BYTES + 1];
    sodium_bin2hex(hex, sizeof hex, sum, sizeof sum);
    return hex;
}

// The file read and checked: the document, its tables cut down to the rows that pass
// (an item's sale units inside it), the separate sale units that pass, what was left out.
struct BareCatalogue {
    Plain document;
    std::vector<const Plain*> separateUnits;
    std::unordered_set<std::string> itemsWithSeparateUnits;
    ExchangeCounts counts;
};

// An array of objects with text ids, none twice (across `ids`).
bool bareRowsSound(const Plain& table, std::unordered_set<std::string_view>& ids)
{
    if (!table.is_array()) return false;
    for (const Plain& row : table) {
        if (!row.is_object()) return false;
        const auto id = row.find("id");
        if (id == row.end() || !id->is_string() || !ids.insert(id->get_ref<const std::string&>()).second) return false;
    }
    return true;
}

BareCatalogue bareReadAndCheck(const QString& path, const BareSchema& schema)
{
    if (QFileInfo(path).size() > ImportService::kMaxFileBytes) throw std::runtime_error("too large");
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("unreadable");
    const QByteArray bytes = f.readAll();
    BareCatalogue out;
    BareParse parse(out.document);
    const bool parsed = Plain::sax_parse(bytes.constBegin(), bytes.constEnd(), &parse);
    if (!parsed || !out.document.is_object()) throw std::runtime_error("not a catalogue");
    Plain& document = out.document;
    const auto checksum = document.find("checksum");
    if (checksum == document.end() || !checksum->is_string()) throw std::runtime_error("no checksum");
    // The body is the file's text up to its checksum member, closed.
    const std::string_view raw(bytes.constData(), std::size_t(bytes.size()));
    const std::string member = ",\"checksum\":\"" + checksum->get<std::string>() + "\"}";
    const bool tail = raw.ends_with(member);
    const std::string sum = tail ? bareDigest(raw.substr(0, raw.size() - member.size()), "}")
                                 : [&] {
                                       // Not in the writer's form: the digest of its own text.
                                       Json body = Json::parse(bytes.constBegin(), bytes.constEnd());
                                       body.erase("checksum");
                                       return CatalogueFileWriter::digestOf(body);
                                   }();
    if (sum != checksum->get_ref<const std::string&>()) throw std::runtime_error("checksum mismatch");
    if (!document.contains("metadata") || !document.contains("tables")) throw std::runtime_error("no tables");

    Plain& tables = document["tables"];
    if (!tables.is_object()) throw std::runtime_error("tables");
    for (const char* name : {"categories", "items", "units"})
        if (!tables.contains(name)) throw std::runtime_error("a table is missing");
    if (!tables.contains("item_units")) tables["item_units"] = Plain::array();
    std::unordered_set<std::string_view> nestedIds;
    for (const char* name : {"categories", "items", "units", "item_units"}) {
        std::unordered_set<std::string_view> ids;
        if (!bareRowsSound(tables[name], ids)) throw std::runtime_error("a table is not a list of rows");
    }
    for (const Plain& item : tables["items"])
        if (const auto units = item.find("units"); units != item.end() && !units->is_null() && !bareRowsSound(*units, nestedIds))
            throw std::runtime_error("an item's units are not a list of rows");

    ExchangeCounts& counts = out.counts;
    const auto leaveOut = [&counts](const char* kind, const std::string& name) { counts.leftOut.push_back(kind + (" " + name)); };
    const auto keep = [&](const char* table, const BareColumns& columns, const char* kind, std::size_t& kept) {
        Plain::array_t& rows = tables[table].get_ref<Plain::array_t&>();
        std::erase_if(rows, [&](const Plain& row) {
            if (bareRowFits(row, columns, true)) return false;
            leaveOut(kind, bareName(row, "name"));
            return true;
        });
        kept = rows.size();
    };
    keep("units", schema.units, "unit", counts.units);
    keep("categories", schema.categories, "category", counts.categories);
    for (const Plain& unit : tables["item_units"]) {
        if (nestedIds.contains(unit["id"].get_ref<const std::string&>())) continue;  // the one inside its item
        if (!bareSaleUnitFits(unit, schema.itemUnits)) {
            leaveOut("saleUnit", bareName(unit, "serialNo"));
            continue;
        }
        if (const auto item = unit.find("item"); item != unit.end() && item->is_string())
            out.itemsWithSeparateUnits.insert(item->get<std::string>());
        out.separateUnits.push_back(&unit);
    }
    counts.saleUnits = out.separateUnits.size();
    Plain::array_t& items = tables["items"].get_ref<Plain::array_t&>();
    std::erase_if(items, [&](Plain& item) {
        const std::string name = bareName(item, "name");
        const auto price = item.find("price");
        if (!bareRowFits(item, schema.items, true, "units") ||
            (price != item.end() && price->is_number() && price->get<double>() < 0)) {
            leaveOut("item", name);
            return true;
        }
        if (!item.contains("units") || item["units"].is_null()) item["units"] = Plain::array();
        Plain::array_t& units = item["units"].get_ref<Plain::array_t&>();
        std::erase_if(units, [&](const Plain& unit) {
            if (bareSaleUnitFits(unit, schema.itemUnits)) return false;
            leaveOut("saleUnit", name);
            return true;
        });
        if (units.empty() && !out.itemsWithSeparateUnits.contains(item["id"].get<std::string>())) {
            leaveOut("item", name);
            return true;
        }
        counts.saleUnits += units.size();
        return false;
    });
    counts.items = items.size();
    std::sort(counts.leftOut.begin(), counts.leftOut.end());
    return out;
}

// ---- the bare import ------------------------------------------------------------------------

// New ids, 24 hexadecimal digits: the second, then a count.
class BareIds {
public:
    std::string next()
    {
        char id[25];
        std::snprintf(id, sizeof id, "%08llx%016llx", static_cast<unsigned long long>(std::time(nullptr)), ++m_count);
        return id;
    }

private:
    unsigned long long m_count = 0;
};

void bareBind(sqlite3_stmt* stmt, int i, const Plain& v)
{
    if (v.is_null()) sqlite3_bind_null(stmt, i);
    else if (v.is_boolean()) sqlite3_bind_int(stmt, i, v.get<bool>());
    else if (v.is_number_integer()) sqlite3_bind_int64(stmt, i, v.get<long long>());
    else if (v.is_number()) sqlite3_bind_double(stmt, i, v.get<double>());
    else {
        const std::string& t = v.get_ref<const std::string&>();
        sqlite3_bind_text(stmt, i, t.data(), int(t.size()), SQLITE_TRANSIENT);
    }
}

// A table's INSERT of the row's members as the file gives them (rows of a table share
// their members: one statement each shape), some members set by the import.
class BareInsert {
public:
    BareInsert(sqlite3* db, std::string table) : m_db(db), m_table(std::move(table)) {}
    void run(const Plain& row, const std::map<std::string, Plain>& set, const char* skip = nullptr)
    {
        std::string shape;
        for (const auto& [key, value] : row.items())
            if (!(skip && key == skip) && !set.contains(key)) shape += key + ',';
        for (const auto& [key, value] : set) shape += key + ',';
        auto& statement = m_statements[shape];
        if (!statement) {
            std::string columns, values;
            int n = 0;
            for (std::size_t from = 0, comma; (comma = shape.find(',', from)) != std::string::npos; from = comma + 1) {
                columns += (n ? ", \"" : "\"") + shape.substr(from, comma - from) + '"';
                values += (n++ ? ", ?" : "?");
            }
            statement = std::make_unique<Statement>(m_db, "INSERT INTO " + m_table + " (" + columns + ") VALUES (" + values + ")");
        }
        int i = 1;
        for (const auto& [key, value] : row.items())
            if (!(skip && key == skip) && !set.contains(key)) bareBind(statement->stmt, i++, value);
        for (const auto& [key, value] : set) bareBind(statement->stmt, i++, value);
        statement->run();
    }

private:
    sqlite3* m_db;
    std::string m_table;
    std::map<std::string, std::unique_ptr<Statement>> m_statements;
};

// A statement that answers whether some row matches its bound values.
bool bareFound(Statement& query, std::initializer_list<Plain> values)
{
    int i = 1;
    for (const Plain& v : values) bareBind(query.stmt, i++, v);
    const bool found = sqlite3_step(query.stmt) == SQLITE_ROW;
    sqlite3_reset(query.stmt);
    return found;
}

// The import with "Skip Duplicates": what the file gives goes in unless a row of the
// same name (and type), or a sale unit of the same barcode or PLU code, is there.
void bareImport(sqlite3* db, const BareCatalogue& file)
{
    const std::string now = ss(DateTime::now().toIso());
    BareIds ids;
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    // The item search's insert triggers would make each item's search row again for
    // each of its sale units: they are set aside, each item's row is written once with
    // the barcodes in hand, and they are put back before the separate sale units.
    std::vector<std::string> triggers;
    {
        Statement insertTriggers(db, "SELECT name, sql FROM sqlite_master WHERE type = 'trigger' "
                                     "AND tbl_name IN ('items', 'item_units') AND sql LIKE '% AFTER INSERT ON %'");
        std::vector<std::string> names;
        while (sqlite3_step(insertTriggers.stmt) == SQLITE_ROW) {
            names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(insertTriggers.stmt, 0)));
            triggers.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(insertTriggers.stmt, 1)));
        }
        sqlite3_reset(insertTriggers.stmt);
        for (const std::string& name : names) sqlite3_exec(db, ("DROP TRIGGER \"" + name + '"').c_str(), nullptr, nullptr, nullptr);
    }
    {
        Statement queue(db, "INSERT INTO sync_queue (tableName, recordId, operation, retryCount, createdAt) "
                            "VALUES (?1, ?2, 'CREATE', 0, ?3)");
        const auto queued = [&](const char* table, const std::string& id) {
            sqlite3_bind_text(queue.stmt, 1, table, -1, SQLITE_STATIC);
            sqlite3_bind_text(queue.stmt, 2, id.data(), int(id.size()), SQLITE_STATIC);
            sqlite3_bind_text(queue.stmt, 3, now.data(), int(now.size()), SQLITE_STATIC);
            queue.run();
        };
        const Plain& tables = file.document["tables"];
        std::unordered_map<std::string, std::string> unitIds, categoryIds, itemIds;
        const auto plain = [&](const char* table, const char* match, std::unordered_map<std::string, std::string>& idOf,
                               std::initializer_list<const char*> keys) {
            Statement found(db, std::string("SELECT id FROM ") + table + " WHERE " + match + " LIMIT 1");
            BareInsert insert(db, table);
            for (const Plain& row : tables[table]) {
                int i = 1;
                for (const char* key : keys) bareBind(found.stmt, i++, row.value(key, Plain()));
                const std::string fileId = row["id"].get<std::string>();
                if (sqlite3_step(found.stmt) == SQLITE_ROW) {
                    idOf[fileId] = reinterpret_cast<const char*>(sqlite3_column_text(found.stmt, 0));
                    sqlite3_reset(found.stmt);
                    continue;
                }
                sqlite3_reset(found.stmt);
                const std::string id = ids.next();
                insert.run(row, {{"id", id}, {"syncStatus", 0}, {"lastModified", now}});
                idOf[fileId] = id;
                queued(table, id);
            }
        };
        plain("units", "name = ?1 OR nameEn = ?2", unitIds, {"name", "nameEn"});
        plain("categories", "name = ?1 AND COALESCE(type, '') = COALESCE(?2, '')", categoryIds, {"name", "type"});

        const auto mapped = [](const std::unordered_map<std::string, std::string>& idOf, const Plain& row, const char* key) {
            const auto it = row.find(key);
            if (it == row.end() || !it->is_string()) return Plain();
            const auto to = idOf.find(it->get<std::string>());
            return to == idOf.end() ? Plain() : Plain(to->second);
        };
        Statement itemFound(db, "SELECT 1 FROM items WHERE name = ?1 AND type = ?2 LIMIT 1");
        Statement barcodeFound(db, "SELECT 1 FROM item_units WHERE serialNo = ?1 LIMIT 1");
        Statement pluFound(db, "SELECT 1 FROM item_units WHERE pluCode IS NOT NULL AND ltrim(pluCode, '0') = ?1 LIMIT 1");
        const auto storable = [&](const Plain& unit) {
            const Json serial = unit.value("serialNo", Plain());
            if (serial.is_string() && !serial.get_ref<const std::string&>().empty() && bareFound(barcodeFound, {serial}))
                return false;
            const std::optional<int> plu = bareScaleItem(unit) ? barePlu(unit) : std::nullopt;
            return !plu || !bareFound(pluFound, {std::to_string(*plu)});
        };
        BareInsert item(db, "items"), saleUnit(db, "item_units");
        Statement search(db, "INSERT INTO item_search_text (itemRow, name, nameEn, barcodes) VALUES (?1, ?2, ?3, ?4)");
        std::string barcodes;
        for (const Plain& row : tables["items"]) {
            if (bareFound(itemFound, {row.value("name", Plain()), row.value("type", Plain())})) continue;
            const std::string fileId = row["id"].get<std::string>();
            const Plain& units = row["units"];
            if (!file.itemsWithSeparateUnits.contains(fileId) && std::none_of(units.begin(), units.end(), storable))
                continue;
            const std::string id = ids.next();
            itemIds[fileId] = id;
            // The sale units first: the item's search row is then made once with its
            // barcodes. Each is looked up again: an earlier one may have taken its barcode.
            Plain primary;
            barcodes.clear();
            for (std::size_t i = 0; i < units.size(); ++i) {
                if (!storable(units[i])) continue;
                if (const auto serial = units[i].find("serialNo");
                    serial != units[i].end() && serial->is_string() && !serial->get_ref<const std::string&>().empty())
                    barcodes += (barcodes.empty() ? "" : "\n") + serial->get<std::string>();
                const std::string unitId = ids.next();
                saleUnit.run(units[i], {{"id", unitId}, {"item", id}, {"unitId", mapped(unitIds, units[i], "unitId")},
                                        {"syncStatus", 0}, {"lastModified", now}});
                if (primary.is_null() || units[i]["id"] == row.value("unit", Plain())) primary = unitId;
            }
            item.run(row, {{"id", id}, {"qty", 0.0}, {"category", mapped(categoryIds, row, "category")},
                           {"unit", primary.is_null() ? Plain("") : primary}, {"syncStatus", 0}, {"lastModified", now}},
                     "units");
            sqlite3_bind_int64(search.stmt, 1, sqlite3_last_insert_rowid(db));
            bareBind(search.stmt, 2, row.value("name", Plain()));
            bareBind(search.stmt, 3, row.value("nameEn", Plain()));
            if (barcodes.empty()) sqlite3_bind_null(search.stmt, 4);
            else sqlite3_bind_text(search.stmt, 4, barcodes.data(), int(barcodes.size()), SQLITE_STATIC);
            search.run();
            queued("items", id);
        }
        for (const std::string& sql : triggers) sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        for (const Plain* unit : file.separateUnits) {
            const auto owner = itemIds.find(unit->value("item", std::string()));
            if (owner == itemIds.end() || !storable(*unit)) continue;
            saleUnit.run(*unit, {{"id", ids.next()}, {"item", owner->second}, {"unitId", mapped(unitIds, *unit, "unitId")},
                                 {"syncStatus", 0}, {"lastModified", now}});
        }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// ---- the benchmarks --------------------------------------------------------------------------

// Memory the benchmark's loop took; what earlier ones freed is given back first.
struct LoopMemory {
    LoopMemory() : peak((malloc_trim(0), bench::PeakMemory())) {}
    bench::PeakMemory peak;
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
    ExchangeShop& shop = exchangeShop(int(state.range(0)));
    const ExportService service(storesOf(*shop.full));
    for (auto _ : state) {
        const auto path = service.exportCatalog(kBenchAdmin, shop.dir.path(), QStringLiteral("again"));
        if (!path) state.SkipWithError("export refused");
    }
}

// Two reads, the JSON library's compact dump, one digest, one file written.
void BM_ExportRaw(benchmark::State& state)
{
    ExchangeShop& shop = exchangeShop(int(state.range(0)));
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
    ExchangeShop& shop = exchangeShop(int(state.range(0)));
    const CatalogueColumns columns = CatalogueExchangeStore(shop.full->database(), nullptr).columns();
    const LoopMemory memory;
    for (auto _ : state) {
        Json document = CatalogueFileReader::readDocument(shop.file, ImportService::kMaxFileBytes, ImportService::kMaxDepth);
        const CheckedCatalogue checked = CatalogueFileReader::check(document, columns);
        if (checked.items.size() != shop.read.items) state.SkipWithError("rows left out");
    }
    memory.peak.report(state);
    state.counters["file_MB"] = double(QFileInfo(shop.file).size()) / (1024 * 1024);
}

void BM_ReadAndCheckRaw(benchmark::State& state)
{
    ExchangeShop& shop = exchangeShop(int(state.range(0)));
    const BareSchema schema = bareSchema(shop.full->database().handle());
    const LoopMemory memory;
    for (auto _ : state) {
        const BareCatalogue file = bareReadAndCheck(shop.file, schema);
        if (!(file.counts == shop.read)) state.SkipWithError("the bare reading differs from the application's");
    }
    memory.peak.report(state);
    state.counters["file_MB"] = double(QFileInfo(shop.file).size()) / (1024 * 1024);
}

void BM_ImportIntoEmpty(benchmark::State& state)
{
    ExchangeShop& shop = exchangeShop(int(state.range(0)));
    int round = 0;
    const LoopMemory memory;
    for (auto _ : state) {
        state.PauseTiming();
        auto copy = std::make_unique<ExchangeEmptyCopy>(shop, round++);
        state.ResumeTiming();
        const auto run = ImportService(storesOf(*copy->service)).importNow(kBenchAdmin, ConflictResolution::Skip, shop.file);
        state.PauseTiming();
        const bool same = run && run->result.itemsImported == int(shop.read.items) &&
                          countRows(copy->service->database().handle()) == shop.imported;
        copy.reset();
        state.ResumeTiming();
        if (!same) {
            state.SkipWithError("the import failed");
            break;
        }
    }
    memory.peak.report(state);
}

// The bare reading, then every table written in one transaction.
void BM_ImportIntoEmptyRaw(benchmark::State& state)
{
    ExchangeShop& shop = exchangeShop(int(state.range(0)));
    int round = 0;
    const LoopMemory memory;
    for (auto _ : state) {
        state.PauseTiming();
        auto copy = std::make_unique<ExchangeEmptyCopy>(shop, round++);
        sqlite3* db = copy->service->database().handle();
        state.ResumeTiming();
        {
            const BareCatalogue file = bareReadAndCheck(shop.file, bareSchema(db));
            bareImport(db, file);
        }
        state.PauseTiming();
        const bool same = countRows(db) == shop.imported;
        copy.reset();
        state.ResumeTiming();
        if (!same) {
            state.SkipWithError("the bare import wrote other rows");
            break;
        }
    }
    memory.peak.report(state);
}

void BM_SecondImportSkip(benchmark::State& state)
{
    ExchangeShop& shop = exchangeShop(int(state.range(0)));
    for (auto _ : state) {
        const auto run = ImportService(storesOf(*shop.full)).importNow(kBenchAdmin, ConflictResolution::Skip, shop.file);
        if (!run || run->result.duplicatesSkipped != int(shop.read.items) + 3 + 1) state.SkipWithError("not all were skipped");
    }
}

// Parse, then one look-up per row by its rule.
void BM_SecondImportSkipRaw(benchmark::State& state)
{
    ExchangeShop& shop = exchangeShop(int(state.range(0)));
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
        if (found != shop.goodItems + 3) state.SkipWithError("not all were found");
    }
}

void sizes(benchmark::internal::Benchmark* b, int iterations)
{
    b->ArgName("items")->Arg(5'000)->Arg(20'000)->Unit(benchmark::kMillisecond)->Iterations(iterations);
}

BENCHMARK(BM_Export)->Apply([](auto* b) { sizes(b, 3); });
BENCHMARK(BM_ExportRaw)->Apply([](auto* b) { sizes(b, 3); });
BENCHMARK(BM_ReadAndCheck)->Apply([](auto* b) { sizes(b, 3); });
BENCHMARK(BM_ReadAndCheckRaw)->Apply([](auto* b) { sizes(b, 3); });
BENCHMARK(BM_ImportIntoEmpty)->Apply([](auto* b) { sizes(b, 2); });
BENCHMARK(BM_ImportIntoEmptyRaw)->Apply([](auto* b) { sizes(b, 2); });
BENCHMARK(BM_SecondImportSkip)->Apply([](auto* b) { sizes(b, 3); });
BENCHMARK(BM_SecondImportSkipRaw)->Apply([](auto* b) { sizes(b, 3); });

}  // namespace

int main(int argc, char** argv)
{
    if (sodium_init() < 0) return 1;
    return korval::bench::runBenchmarks(argc, argv);
}
