// The primary's LAN server under load from wrk on 127.0.0.1, each figure beside the frame
// answering the same work without our layers, so the cost of the layers shows:
// - GET "/api/health" from 50 connections: requests per second (target 20,000);
// - a waiter's POST "/items" (3 lines, device and session tokens, a new "x-request-id"
//   each) onto 10 tables' open orders of 20 lines, from 10 connections, at the
//   application's own durability (no reply before its commit is on disk): p50 and p99
//   (targets 5 ms and 20 ms); beside it the same reads and writes as bare SQLite
//   statements in one transaction, its wait for the disk on the handlers' thread or,
//   as the primary waits, on the frame's sending thread;
// - a waiter's GET "/items" over 10,000 items of 3 units, one connection: the median
//   (target 150 ms); beside it the same two reads and the same JSON built by hand;
// - GET "/api/health" probed one at a time while 0 (idle), 1, 4 and 8 peers load that
//   menu without pause: its p50 and p99 (goal p99 ≤ 20 ms), and the UI thread's heartbeat,
//   the longest gap between two ticks of a 1 ms timer ("longest_gap_ms", goal ≤ 100 ms);
// - the same heartbeat and probes while 2 and 8 devices sign in without pause, each
//   password checked at the application's cost (Argon2id), goal ≤ 100 ms; beside it the
//   same with no one signing in;
// - GET "/api/health" and a waiter's POST "/items", p50 and p99, through the primary and
//   through a bare frame answering the same bytes (the same statements for "/items").
// - a tablet's health, sign-in and order, round after round, beside crowds of peers
//   (sign-in storms, menus never read, unknown users, half-sent heads) at the server's own
//   limits (figures in bench/README.md).
// Each run lasts KORVAL_WRK_SECONDS (default 10). The last three take the medians of
// KORVAL_BENCH_RUNS (default 3) runs, alternating the primary and what it is compared
// with, and give the machine's load ("load_1min"), as the machine may be shared.
#include "bench_support.h"
#include "posting_shop.h"

#include "korval_pos/services/helpers/access/user_helper.h"
#include "korval_pos/services/helpers/devices/device_helper.h"
#include "korval_pos/services/helpers/devices/pos_link_approvals.h"
#include "korval_pos/services/helpers/sales/restaurant_table_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/lan/lan_http_server.h"
#include "korval_pos/services/lan/pos_router.h"
#include "korval_pos/services/lan/primary_server_service.h"
#include "korval_shared/models/user.h"
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/password_hash.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QUrlQuery>

#include <QElapsedTimer>
#include <QTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <thread>

#include <map>
#include <mutex>
#include <unordered_map>

namespace korval::bench {
namespace {

int lanBenchSeconds()
{
    return qEnvironmentVariableIntValue("KORVAL_WRK_SECONDS") > 0 ? qEnvironmentVariableIntValue("KORVAL_WRK_SECONDS") : 10;
}

// Runs wrk against the port while this thread's event loop serves; requests per second.
double lanBenchWrk(quint16 port, int connections)
{
    const int seconds = lanBenchSeconds();
    QProcess wrk;
    QEventLoop loop;
    QObject::connect(&wrk, &QProcess::finished, &loop, &QEventLoop::quit);
    wrk.start(QStringLiteral("wrk"), {QStringLiteral("-t2"), QStringLiteral("-c%1").arg(connections),
                                      QStringLiteral("-d%1s").arg(seconds),
                                      QStringLiteral("http://127.0.0.1:%1/api/health").arg(port)});
    if (!wrk.waitForStarted(5000)) throw std::runtime_error("wrk could not start (Debian package wrk)");
    loop.exec();
    const QString out = QString::fromUtf8(wrk.readAllStandardOutput());
    const auto match = QRegularExpression(QStringLiteral("Requests/sec:\\s*([0-9.]+)")).match(out);
    if (!match.hasMatch()) throw std::runtime_error(("unreadable wrk output: " + out).toStdString());
    if (out.contains(QStringLiteral("Non-2xx"))) throw std::runtime_error(("refused requests: " + out).toStdString());
    return match.captured(1).toDouble();
}

void BM_HealthThroughThePrimary(benchmark::State& state)
{
    PrimaryServerService& server = PrimaryServerService::instance();
    server.address = QHostAddress(QHostAddress::LocalHost);
    server.port = 0;
    Device device;
    device.id = QStringLiteral("dev1");
    device.companyName = QStringLiteral("Company");
    device.shopName = QStringLiteral("متجر");
    server.deviceSource = [device] { return std::optional<Device>(device); };
    // wrk's connections all come from one address.
    server.limits.maxPerAddress = server.limits.maxConnections;
    server.start();
    for (auto _ : state) state.counters["requests_per_s"] = lanBenchWrk(server.boundPort(), 50);
    server.stop();
}
BENCHMARK(BM_HealthThroughThePrimary)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_HealthRawFrame(benchmark::State& state)
{
    const QByteArray fixed = R"({"status":"ok","deviceType":"primary","serverVersion":1})";
    LanHttpServer frame([&](const LanRequest&) { return LanReply::json(fixed); });
    frame.listen(QHostAddress(QHostAddress::LocalHost), 0);
    for (auto _ : state) state.counters["requests_per_s"] = lanBenchWrk(frame.port(), 50);
}
BENCHMARK(BM_HealthRawFrame)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

constexpr int kLanBenchItems = 10000;
constexpr int kLanBenchTables = 10;
constexpr int kLanBenchLines = 20;
const User kLanBenchManager{.id = QStringLiteral("bench-manager"), .name = QStringLiteral("Manager"),
                            .roles = {QStringLiteral("sell"), QStringLiteral("settingsManage"), QStringLiteral("posManage")}};

// The device, 10,000 items of three units each, a waiter who may sell, and ten tables
// whose open orders hold 20 lines each.
void lanBenchFill(DatabaseService& service)
{
    SqliteDatabase& db = service.database();
    seedPostingShop(db, postingDevice(QStringLiteral("مطعم كورفال")));
    const QString count = QString::number(kLanBenchItems);
    db.executeScript(QStringLiteral(
        "WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i + 1 < ") + count + QStringLiteral(") "
        "INSERT INTO items (id, name, nameEn, taxPerc, price, type, unit, category, categoryName, qty, lowStockThreshold, "
        "qtyReminderEnabled, syncStatus, lastModified) "
        "SELECT printf('item-%05d', i), 'صنف ' || i, 'Dish ' || i, 15, 11.5, 'item', printf('unit-%05d-0', i), "
        "'cat-0', 'Menu', 1e6, 0, 0, 1, '2025-01-01T00:00:00.000' FROM c;"
        "WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i + 1 < ") + count + QStringLiteral(
        "), u(k) AS (VALUES (0), (1), (2)) "
        "INSERT INTO item_units (id, item, name, nameEn, serialNo, price, qty, syncStatus, lastModified) "
        "SELECT printf('unit-%05d-%d', i, k), printf('item-%05d', i), 'حبة', 'Plate', printf('62%06d%d', i, k), "
        "11.5 * (1 + k), 1 + k * 5, 1, '2025-01-01T00:00:00.000' FROM c JOIN u ORDER BY i, k;"));
    User waiter{.id = QStringLiteral("bench-waiter"), .name = QStringLiteral("Omar"), .username = QStringLiteral("omar"),
                .roles = {QStringLiteral("sell")}, .password = hashPassword(QStringLiteral("pw-omar"), PasswordHashLimits::minimum())};
    db.insert(QStringLiteral("users"), waiter.toMap());
    for (int t = 0; t < kLanBenchTables; ++t) {
        const auto table = service.restaurantTableHelper->createRestaurantTable(kLanBenchManager,
            RestaurantTable{.id = QStringLiteral("table-%1").arg(t), .name = QStringLiteral("T%1").arg(t + 1), .reorderIndex = t});
        if (!table) throw std::runtime_error("table not created");
        Sell order{.type = QStringLiteral("cash"), .tableId = table->id, .tableName = table->name, .status = QStringLiteral("open")};
        for (int l = 0; l < kLanBenchLines; ++l) {
            SellItem line{.item = QStringLiteral("item-%1").arg(l, 5, 10, QLatin1Char('0')), .name = QStringLiteral("Dish %1").arg(l),
                          .unit = QStringLiteral("unit-%1-0").arg(l, 5, 10, QLatin1Char('0')), .unitName = QStringLiteral("حبة"),
                          .qty = 1};
            line.itemTaxPerc = 15;
            line.setPriceWithTax(11.5);
            order.items.push_back(line);
        }
        order.tax = SalesHelper::calculateTotalTax(order.items);
        order.total = SalesHelper::calculateTotalWithTax(order.items);
        if (!service.salesHelper->saveOpenOrder(kLanBenchManager, order)) throw std::runtime_error("order not saved");
    }
}

struct LanBenchWaiter {
    QByteArray device;
    QByteArray session;
};

LanReply lanBenchCall(PrimaryServerService& server, const QByteArray& method, const QString& path,
                      const QHash<QByteArray, QByteArray>& headers, const QByteArray& body)
{
    LanRequest request{.method = method, .path = path, .headers = headers, .body = body};
    if (!body.isEmpty()) request.headers.insert("content-type", "application/json");
    // Its steps made here, one after the other: this caller waits for nothing else.
    LanReply reply = server.handle(request);
    while (reply.offThread || reply.onUiThread) reply = reply.offThread ? reply.offThread() : reply.onUiThread();
    return reply;
}

// A new device linked through the primary's route and approved; its token.
QByteArray lanBenchLinkDevice(PrimaryServerService& server, const QString& nickname)
{
    const Json linked = parseJson(lanBenchCall(server, "POST", QStringLiteral("/api/pos/link"), {},
                                               QByteArray::fromStdString(dumpJson(Json{{"nickname", ss(nickname)}})))
                                      .body.toStdString())
                            .value_or(Json());
    if (!linked.is_object()) throw std::runtime_error("link refused");
    if (!PosLinkApprovals(server.databaseService()->database())
             .approve(kLanBenchManager, qs(linked["terminalId"].get<std::string>())))
        throw std::runtime_error("approval refused");
    return QByteArray::fromStdString(linked["token"].get<std::string>());
}

// The primary over the shared shop, listening on a free port of 127.0.0.1, and a waiter app
// linked, approved and signed in through its own routes.
std::pair<PrimaryServerService*, LanBenchWaiter> lanBenchPrimary()
{
    static LanBenchWaiter waiter;
    DatabaseService& service = sharedStore(lanBenchFill);
    PrimaryServerService& server = PrimaryServerService::instance();
    if (!server.isListening()) {
        server.address = QHostAddress(QHostAddress::LocalHost);
        server.port = 0;
        server.deviceSource = [&service] { return service.deviceHelper->getDevice(); };
        server.bindDatabaseService(service);
        server.limits.maxPerAddress = server.limits.maxConnections;  // wrk's peers share one address
        server.start();
        waiter.device = lanBenchLinkDevice(server, QStringLiteral("Waiter app"));
        const Json login = parseJson(lanBenchCall(server, "POST", QStringLiteral("/login"), {{"x-pos-device-token", waiter.device}},
                                                  R"({"username":"omar","password":"pw-omar"})").body.toStdString()).value_or(Json());
        if (!login.is_object()) throw std::runtime_error("login refused");
        waiter.session = QByteArray::fromStdString(login["sessionToken"].get<std::string>());
    }
    return {&server, waiter};
}

struct LanBenchLatency {
    double p50Ms = 0;
    double p99Ms = 0;
    double perSecond = 0;
};

// wrk with a script that sends `method` to the path (a table of its own per request for
// POST "/items", each with a new request id) and prints its percentiles.
LanBenchLatency lanBenchWrkScript(quint16 port, int connections, const QByteArray& method, const LanBenchWaiter& waiter,
                                  const QByteArray& path = "/items")
{
    const int seconds = lanBenchSeconds();
    QTemporaryFile script(QDir::tempPath() + QStringLiteral("/korval-wrk-XXXXXX.lua"));
    if (!script.open()) throw std::runtime_error("no script file");
    // Ids new on every run too: a repeated id would be answered from the kept replies.
    const QByteArray run = QByteArray::number(QDateTime::currentMSecsSinceEpoch());
    QByteArray lua = "local n = 0\n"
                     "local threads = 0\n"
                     "function setup(thread) threads = threads + 1; thread:set('prefix', 'r" + run + "-' .. threads .. '-') end\n"
                     "wrk.headers['x-pos-device-token'] = '" + waiter.device + "'\n"
                     "wrk.headers['x-pos-user-session'] = '" + waiter.session + "'\n";
    if (method == "POST") {
        lua += "wrk.headers['content-type'] = 'application/json'\n"
               "request = function()\n"
               "  n = n + 1\n"
               "  wrk.headers['x-request-id'] = prefix .. n .. '-bench'\n"
               "  local a = n % 20\n"
               "  local body = string.format('[{\"item\":\"item-%05d\",\"unit\":\"unit-%05d-0\",\"qty\":1},"
               "{\"item\":\"item-%05d\",\"unit\":\"unit-%05d-0\",\"qty\":2},"
               "{\"item\":\"item-%05d\",\"unit\":\"unit-%05d-0\",\"qty\":0.5}]', a, a, (a + 7) % 20, (a + 7) % 20, (a + 13) % 20, (a + 13) % 20)\n"
               "  return wrk.format('POST', '/items?table=table-' .. (n % 10), nil, body)\n"
               "end\n";
    } else {
        lua += "request = function() return wrk.format('GET', '" + path + "') end\n";
    }
    lua += "done = function(summary, latency, requests)\n"
           "  io.write(string.format('P50 %d\\nP99 %d\\nNON2XX %d\\n', latency:percentile(50), latency:percentile(99),"
           " summary.errors.status))\n"
           "end\n";
    script.write(lua);
    script.flush();
    QProcess wrk;
    QEventLoop loop;
    QObject::connect(&wrk, &QProcess::finished, &loop, &QEventLoop::quit);
    wrk.start(QStringLiteral("wrk"), {QStringLiteral("-t%1").arg(std::min(connections, 2)), QStringLiteral("-c%1").arg(connections),
                                      QStringLiteral("-d%1s").arg(seconds), QStringLiteral("--timeout"), QStringLiteral("10s"),
                                      QStringLiteral("-s"), script.fileName(), QStringLiteral("http://127.0.0.1:%1").arg(port)});
    if (!wrk.waitForStarted(5000)) throw std::runtime_error("wrk could not start (Debian package wrk)");
    loop.exec();
    const QString out = QString::fromUtf8(wrk.readAllStandardOutput());
    const auto number = [&](const QString& pattern) {
        const auto match = QRegularExpression(pattern).match(out);
        if (!match.hasMatch()) throw std::runtime_error(("unreadable wrk output: " + out).toStdString());
        return match.captured(1).toDouble();
    };
    if (number(QStringLiteral("NON2XX (\\d+)")) > 0) throw std::runtime_error(("refused requests: " + out).toStdString());
    return {number(QStringLiteral("P50 (\\d+)")) / 1000.0, number(QStringLiteral("P99 (\\d+)")) / 1000.0,
            number(QStringLiteral("Requests/sec:\\s*([0-9.]+)"))};
}

void lanBenchReport(benchmark::State& state, const LanBenchLatency& figures)
{
    state.counters["p50_ms"] = figures.p50Ms;
    state.counters["p99_ms"] = figures.p99Ms;
    state.counters["requests_per_s"] = figures.perSecond;
}

void BM_WaiterPostItemsThroughThePrimary(benchmark::State& state)
{
    auto [server, waiter] = lanBenchPrimary();
    for (auto _ : state) lanBenchReport(state, lanBenchWrkScript(server->boundPort(), 10, "POST", waiter));
}
BENCHMARK(BM_WaiterPostItemsThroughThePrimary)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_WaiterGetItemsThroughThePrimary(benchmark::State& state)
{
    auto [server, waiter] = lanBenchPrimary();
    for (auto _ : state) lanBenchReport(state, lanBenchWrkScript(server->boundPort(), 1, "GET", waiter));
}
BENCHMARK(BM_WaiterGetItemsThroughThePrimary)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The same work as bare statements on a connection of its own to the same file, with the
// application's journal and sync settings: the device token looked up by its digest, the
// session compared in memory, the kept reply looked for, the three units read, the
// table's order and its lines read and merged, the lines that changed written with the
// order's figures, and the reply kept, in a savepoint of its own: alone, its own
// transaction; inside a batch's transaction, rolled back alone when refused.
class LanBenchRawWaiter {
public:
    explicit LanBenchRawWaiter(const LanBenchWaiter& waiter) : m_waiter(waiter)
    {
        SqliteDatabase& app = sharedStore(lanBenchFill).database();
        const std::string file = app.queryOne(QStringLiteral("SELECT file FROM pragma_database_list WHERE name = 'main'"))
                                 .value_or(Json::object())
                                 .value("file", std::string());
        if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
            throw std::runtime_error("raw open failed");
        const long long sync = app.queryOne(QStringLiteral("SELECT synchronous FROM pragma_synchronous"))
                                   .value_or(Json::object())
                                   .value("synchronous", 2LL);
        sqlite3_exec(m_db, ("PRAGMA journal_mode=WAL; PRAGMA busy_timeout=5000; PRAGMA synchronous=" + std::to_string(sync)).c_str(),
                     nullptr, nullptr, nullptr);
        m_terminal = std::make_unique<bench::Statement>(m_db, "SELECT id FROM pos_terminals WHERE token = ?1 AND revokedAt IS NULL");
        m_kept = std::make_unique<bench::Statement>(m_db, "SELECT body FROM lan_request_replies WHERE terminalId = ?1 AND requestId = ?2");
        m_unit = std::make_unique<bench::Statement>(
            m_db, "SELECT u.price, i.taxPerc, i.name FROM item_units u JOIN items i ON i.id = u.item WHERE u.id = ?1 AND u.item = ?2");
        m_order = std::make_unique<bench::Statement>(m_db, "SELECT id FROM sales WHERE status = 'open' AND tableId = ?1");
        m_lines = std::make_unique<bench::Statement>(m_db, "SELECT * FROM sales_items WHERE invoiceId = ?1 ORDER BY rowid");
        m_updateOrder = std::make_unique<bench::Statement>(
            m_db, "UPDATE sales SET total = ?2, tax = ?3, lastModified = ?4 WHERE id = ?1");
        m_setLineQty = std::make_unique<bench::Statement>(m_db, "UPDATE sales_items SET qty = ?2 WHERE id = ?1");
        m_keep = std::make_unique<bench::Statement>(
            m_db, "INSERT INTO lan_request_replies (id, terminalId, requestId, status, contentType, body, createdAt) "
                  "VALUES (?1, ?2, ?3, 200, 'application/json', ?4, ?5)");
    }
    ~LanBenchRawWaiter()
    {
        m_terminal.reset();
        m_kept.reset();
        m_unit.reset();
        m_order.reset();
        m_lines.reset();
        m_updateOrder.reset();
        m_setLineQty.reset();
        m_keep.reset();
        sqlite3_close(m_db);
    }

    LanReply handle(const LanRequest& request)
    {
        const QByteArray digest = QCryptographicHash::hash(request.header("x-pos-device-token"), QCryptographicHash::Sha256).toHex();
        m_terminal->bind(1, Json(digest.toStdString()));
        const auto terminal = m_terminal->drainKeeping(0);
        if (terminal.empty() || request.header("x-pos-user-session") != m_waiter.session) return LanReply::text(401, QStringLiteral("refused"));
        const std::string requestId = request.header("x-request-id").toStdString();
        const std::string table = request.query.queryItemValue(QStringLiteral("table")).toStdString();
        const Json body = Json::parse(request.body.toStdString());
        exec("SAVEPOINT request");
        m_kept->bind(1, Json(terminal.front()));
        m_kept->bind(2, Json(requestId));
        if (!m_kept->drainKeeping(0).empty()) {
            exec("ROLLBACK TO request; RELEASE request");
            return LanReply::text(200, QStringLiteral("kept"));
        }
        m_order->bind(1, Json(table));
        const std::string order = m_order->drainKeeping(0).at(0);
        // Lines read whole, merged by item and unit; the merged ones written.
        m_lines->bind(1, Json(order));
        std::vector<std::vector<Json>> lines;
        std::vector<std::string> names;
        while (sqlite3_step(m_lines->stmt) == SQLITE_ROW) {
            std::vector<Json> row;
            for (int c = 0; c < sqlite3_column_count(m_lines->stmt); ++c) {
                if (lines.empty()) names.emplace_back(sqlite3_column_name(m_lines->stmt, c));
                switch (sqlite3_column_type(m_lines->stmt, c)) {
                case SQLITE_INTEGER: row.emplace_back(sqlite3_column_int64(m_lines->stmt, c)); break;
                case SQLITE_FLOAT: row.emplace_back(sqlite3_column_double(m_lines->stmt, c)); break;
                case SQLITE_NULL: row.emplace_back(nullptr); break;
                default: row.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(m_lines->stmt, c)));
                }
            }
            lines.push_back(std::move(row));
        }
        sqlite3_reset(m_lines->stmt);
        const auto column = [&](const char* name) {
            return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
        };
        const std::size_t itemCol = column("item"), unitCol = column("unit"), qtyCol = column("qty"),
                          priceCol = column("price"), taxCol = column("tax");
        for (const Json& line : body) {
            m_unit->bind(1, line["unit"]);
            m_unit->bind(2, line["item"]);
            if (m_unit->drainKeeping(0).empty()) {
                exec("ROLLBACK TO request; RELEASE request");
                return LanReply::text(422, QStringLiteral("unknown item or unit"));
            }
            for (auto& row : lines)
                if (row[itemCol] == line["item"] && row[unitCol] == line["unit"]) {
                    row[qtyCol] = row[qtyCol].get<double>() + line["qty"].get<double>();
                    m_setLineQty->bind(1, row[column("id")]);
                    m_setLineQty->bind(2, row[qtyCol]);
                    m_setLineQty->run();
                }
        }
        double total = 0, tax = 0;
        for (const auto& row : lines) {
            const double qty = row[qtyCol].get<double>();
            total += qty * (row[priceCol].get<double>() + row[taxCol].get<double>());
            tax += qty * row[taxCol].get<double>();
        }
        const std::string now = DateTime::now().toIso().toStdString();
        m_updateOrder->bind(1, Json(order));
        m_updateOrder->bind(2, Json(total));
        m_updateOrder->bind(3, Json(tax));
        m_updateOrder->bind(4, Json(now));
        m_updateOrder->run();
        Json reply{{"tableId", table}, {"openSaleId", order}, {"itemsCount", lines.size()}};
        const std::string encoded = reply.dump();
        m_keep->bind(1, Json(std::to_string(++m_kepts) + "-" + requestId));
        m_keep->bind(2, Json(terminal.front()));
        m_keep->bind(3, Json(requestId));
        m_keep->bind(4, Json(encoded));
        m_keep->bind(5, Json(now));
        m_keep->run();
        exec("RELEASE request");
        return LanReply::json(QByteArray::fromStdString(encoded));
    }

    // Every item of the menu with its units, as the waiter app reads them: both tables in
    // stored order, the text written straight out (texts that need no escaping, as here).
    LanReply items()
    {
        if (!m_allItems) {
            m_allItems = std::make_unique<bench::Statement>(
                m_db, "SELECT id, name, nameEn, image, type, unit, category, categoryName, taxPerc, price, qty FROM items ORDER BY rowid");
            m_allUnits = std::make_unique<bench::Statement>(
                m_db, "SELECT item, id, name, nameEn, serialNo, qty, price FROM item_units ORDER BY rowid");
        }
        const auto text = [](std::string& out, sqlite3_stmt* s, int c) {
            const unsigned char* t = sqlite3_column_text(s, c);
            if (!t) {
                out += "null";
                return;
            }
            out += '"';
            out.append(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(s, c)));
            out += '"';
        };
        const auto number = [](std::string& out, sqlite3_stmt* s, int c) {
            if (sqlite3_column_type(s, c) == SQLITE_NULL) {
                out += "null";
                return;
            }
            char buffer[64];
            out.append(buffer, nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, sqlite3_column_double(s, c)));
        };
        // Each item's text up to its units, then its units' text.
        std::vector<std::pair<std::string, std::string>> items;
        std::unordered_map<std::string, std::size_t> at;
        sqlite3_stmt* s = m_allItems->stmt;
        static const char* const kItemKeys[] = {"{\"_id\":", ",\"name\":", ",\"nameEn\":", ",\"image\":", ",\"type\":",
                                                ",\"unit\":", ",\"category\":", ",\"categoryName\":", ",\"taxPerc\":",
                                                ",\"price\":", ",\"qty\":"};
        while (sqlite3_step(s) == SQLITE_ROW) {
            std::string head;
            head.reserve(300);
            for (int c = 0; c < 11; ++c) {
                head += kItemKeys[c];
                if (c >= 8) number(head, s, c);
                else text(head, s, c);
            }
            at.emplace(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), items.size());
            items.emplace_back(std::move(head), std::string());
        }
        sqlite3_reset(s);
        static const char* const kUnitKeys[] = {"{\"_id\":", ",\"name\":", ",\"nameEn\":", ",\"serialNo\":", ",\"qty\":",
                                                ",\"price\":"};
        sqlite3_stmt* u = m_allUnits->stmt;
        while (sqlite3_step(u) == SQLITE_ROW) {
            const auto owner = at.find(reinterpret_cast<const char*>(sqlite3_column_text(u, 0)));
            if (owner == at.end()) continue;
            std::string& units = items[owner->second].second;
            if (!units.empty()) units += ',';
            for (int c = 1; c < 7; ++c) {
                units += kUnitKeys[c - 1];
                if (c >= 5) number(units, u, c);
                else text(units, u, c);
            }
            units += '}';
        }
        sqlite3_reset(u);
        std::string out = "[";
        out.reserve(items.size() * 400);
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i) out += ',';
            out += items[i].first;
            out += ",\"units\":[";
            out += items[i].second;
            out += "]}";
        }
        out += ']';
        return LanReply::json(QByteArray::fromStdString(out));
    }

    // Around a batch of requests: one transaction, one commit.
    void begin() { exec("BEGIN IMMEDIATE"); }
    void commit() { exec("COMMIT"); }
    void exec(const char* sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(m_db));
    }
    std::string logFile() const { return sqlite3_filename_wal(sqlite3_db_filename(m_db, "main")); }

private:
    LanBenchWaiter m_waiter;
    sqlite3* m_db = nullptr;
    long long m_kepts = 0;
    std::unique_ptr<bench::Statement> m_terminal, m_kept, m_unit, m_order, m_lines, m_updateOrder, m_setLineQty, m_keep,
        m_allItems, m_allUnits;
};

void BM_WaiterPostItemsRaw(benchmark::State& state)
{
    auto [server, waiter] = lanBenchPrimary();
    LanBenchRawWaiter raw(waiter);
    LanHttpServer frame([&](const LanRequest& request) {
        try {
            return raw.handle(request);
        } catch (const std::exception& e) {
            return LanReply::text(500, QString::fromUtf8(e.what()));
        }
    });
    frame.listen(QHostAddress(QHostAddress::LocalHost), 0);
    for (auto _ : state) lanBenchReport(state, lanBenchWrkScript(frame.port(), 10, "POST", waiter));
}
BENCHMARK(BM_WaiterPostItemsRaw)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The frame's batches, as the primary serves them: the requests that arrived together in
// one transaction, each in its savepoint, answered after the one commit. With
// sync_aside 1, also as the primary waits for the disk: the commit leaves the log
// unsynced and the frame's sending thread flushes it before the replies go out; with 0,
// the commit itself waits, on the handlers' thread.
std::unique_ptr<LanHttpServer> lanBenchGroupedFrame(LanBenchRawWaiter& raw, bool aside)
{
    auto frame = std::make_unique<LanHttpServer>(LanHttpServer::BatchHandler([&raw, aside](const std::vector<LanRequest>& requests) {
        std::vector<LanReply> replies;
        try {
            if (aside) raw.exec("PRAGMA synchronous=NORMAL");
            raw.begin();
            for (const LanRequest& request : requests) replies.push_back(raw.handle(request));
            raw.commit();
            if (aside) raw.exec("PRAGMA synchronous=FULL");
        } catch (const std::exception& e) {
            replies.assign(requests.size(), LanReply::text(500, QString::fromUtf8(e.what())));
        }
        if (!aside) return LanBatchReplies(std::move(replies));
        return LanBatchReplies(std::move(replies), [log = raw.logFile()] {
            const int fd = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
            const bool flushed = fd >= 0 && ::fdatasync(fd) == 0;
            if (fd >= 0) ::close(fd);
            return flushed;
        });
    }));
    frame->listen(QHostAddress(QHostAddress::LocalHost), 0);
    return frame;
}

void BM_WaiterPostItemsRawGrouped(benchmark::State& state)
{
    auto [server, waiter] = lanBenchPrimary();
    LanBenchRawWaiter raw(waiter);
    const auto frame = lanBenchGroupedFrame(raw, state.range(0) == 1);
    for (auto _ : state) lanBenchReport(state, lanBenchWrkScript(frame->port(), 10, "POST", waiter));
}
BENCHMARK(BM_WaiterPostItemsRawGrouped)->ArgName("sync_aside")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();


// The same POST "/items" handed straight to the handlers, four at a time as one batch,
// without sockets or wrk: what a profiler (callgrind) should look at, repeatably.
LanRequest lanBenchPostItems(const LanBenchWaiter& waiter, int n)
{
    LanRequest request{.method = "POST", .path = QStringLiteral("/items")};
    request.query = QUrlQuery(QStringLiteral("table=table-%1").arg(n % kLanBenchTables));
    request.headers.insert("x-pos-device-token", waiter.device);
    request.headers.insert("x-pos-user-session", waiter.session);
    request.headers.insert("content-type", "application/json");
    request.headers.insert("x-request-id", "handler-" + QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + "-" +
                                               QByteArray::number(n));
    const auto item = [&](int k) { return QStringLiteral("%1").arg((n + k) % kLanBenchLines, 5, 10, QLatin1Char('0')); };
    request.body = QStringLiteral(R"([{"item":"item-%1","unit":"unit-%1-0","qty":1},)"
                                  R"({"item":"item-%2","unit":"unit-%2-0","qty":2},)"
                                  R"({"item":"item-%3","unit":"unit-%3-0","qty":0.5}])")
                       .arg(item(0), item(7), item(13))
                       .toUtf8();
    return request;
}

void BM_WaiterPostItemsHandlersOnly(benchmark::State& state)
{
    auto [server, waiter] = lanBenchPrimary();
    int n = 0;
    for (auto _ : state) {
        std::vector<LanRequest> batch;
        for (int i = 0; i < 4; ++i) batch.push_back(lanBenchPostItems(waiter, n++));
        const LanBatchReplies answer = server->handleTogether(batch);
        if (answer.beforeSending && !answer.beforeSending()) throw std::runtime_error("the commit did not reach the disk");
        if (answer.replies.front().status != 200) throw std::runtime_error(answer.replies.front().body.toStdString());
    }
}
BENCHMARK(BM_WaiterPostItemsHandlersOnly)->Iterations(100)->Unit(benchmark::kMillisecond);

void BM_WaiterPostItemsHandlersOnlyRaw(benchmark::State& state)
{
    auto [server, waiter] = lanBenchPrimary();
    LanBenchRawWaiter raw(waiter);
    int n = 100000;
    for (auto _ : state) {
        std::vector<LanRequest> batch;
        for (int i = 0; i < 4; ++i) batch.push_back(lanBenchPostItems(waiter, n++));
        raw.begin();
        for (const LanRequest& request : batch)
            if (raw.handle(request).status != 200) throw std::runtime_error("the bare handler refused a request");
        raw.commit();
    }
}
BENCHMARK(BM_WaiterPostItemsHandlersOnlyRaw)->Iterations(100)->Unit(benchmark::kMillisecond);

// One GET "/api/health" on a new connection, start to last byte, in milliseconds;
// negative when it failed.
double lanBenchHealthOnce(quint16 port)
{
    const auto started = std::chrono::steady_clock::now();
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    static constexpr char kProbe[] = "GET /api/health HTTP/1.1\r\nhost: 127.0.0.1\r\nconnection: close\r\n\r\n";
    ok = ok && ::send(fd, kProbe, sizeof kProbe - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof kProbe - 1);
    QByteArray reply;
    char buffer[4096];
    for (ssize_t n = 0; ok && (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, static_cast<int>(n));
    ::close(fd);
    if (!ok || !reply.startsWith("HTTP/1.1 200")) return -1;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

struct LanBenchUi {
    double longestGapMs = 0;
    double healthP50Ms = 0;
    double healthP99Ms = 0;
    double probes = 0;
};

// Turns this thread's event loop (the handlers run on it) for `seconds`; the longest gap
// between two ticks of a 1 ms timer, in milliseconds.
qint64 lanBenchLongestGap(int seconds)
{
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setInterval(1);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    beat.start();
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    beat.stop();
    return longest;
}

// While `seconds` pass with this thread's event loop turning: its longest gap, and
// GET "/api/health" probed one at a time from another thread.
LanBenchUi lanBenchWatchUi(quint16 port, int seconds)
{
    std::atomic<bool> stop{false}, stopped{false};
    std::vector<double> probes;
    std::thread prober([&] {
        while (!stop) {
            const double ms = lanBenchHealthOnce(port);
            if (ms >= 0) probes.push_back(ms);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        stopped = true;
    });
    const qint64 longest = lanBenchLongestGap(seconds);
    stop = true;
    // A probe under way needs the handlers: they go on turning until it is done.
    while (!stopped) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    prober.join();
    if (probes.empty()) throw std::runtime_error("no health probe answered");
    std::sort(probes.begin(), probes.end());
    const auto at = [&](double q) { return probes[std::min(probes.size() - 1, static_cast<std::size_t>(q * probes.size()))]; };
    return {static_cast<double>(longest), at(0.50), at(0.99), static_cast<double>(probes.size())};
}

// Health probes and the UI heartbeat while `peers` connections load the whole menu.
void BM_HealthAndUiWhilePeersLoadTheMenu(benchmark::State& state)
{
    auto [server, waiter] = lanBenchPrimary();
    const int peers = static_cast<int>(state.range(0));
    const int seconds = lanBenchSeconds();
    for (auto _ : state) {
        QProcess wrk;
        QTemporaryFile script(QDir::tempPath() + QStringLiteral("/korval-wrk-XXXXXX.lua"));
        if (peers > 0) {
            if (!script.open()) throw std::runtime_error("no script file");
            script.write("wrk.headers['x-pos-device-token'] = '" + waiter.device + "'\n"
                         "wrk.headers['x-pos-user-session'] = '" + waiter.session + "'\n"
                         "request = function() return wrk.format('GET', '/items') end\n");
            script.flush();
            wrk.start(QStringLiteral("wrk"), {QStringLiteral("-t%1").arg(std::min(peers, 2)), QStringLiteral("-c%1").arg(peers),
                                              QStringLiteral("-d%1s").arg(seconds), QStringLiteral("--timeout"),
                                              QStringLiteral("10s"), QStringLiteral("-s"), script.fileName(),
                                              QStringLiteral("http://127.0.0.1:%1").arg(server->boundPort())});
            if (!wrk.waitForStarted(5000)) throw std::runtime_error("wrk could not start (Debian package wrk)");
        }
        const LanBenchUi ui = lanBenchWatchUi(server->boundPort(), seconds);
        if (peers > 0) {
            QEventLoop ending;
            QObject::connect(&wrk, &QProcess::finished, &ending, &QEventLoop::quit);
            if (wrk.state() != QProcess::NotRunning) ending.exec();
        }
        state.counters["health_p50_ms"] = ui.healthP50Ms;
        state.counters["health_p99_ms"] = ui.healthP99Ms;
        state.counters["longest_gap_ms"] = ui.longestGapMs;
        state.counters["probes"] = ui.probes;
    }
}
BENCHMARK(BM_HealthAndUiWhilePeersLoadTheMenu)->ArgName("peers")->Arg(0)->Arg(1)->Arg(4)->Arg(8)->Iterations(1)
    ->Unit(benchmark::kSecond)->UseRealTime();

int lanBenchRuns()
{
    return qEnvironmentVariableIntValue("KORVAL_BENCH_RUNS") > 0 ? qEnvironmentVariableIntValue("KORVAL_BENCH_RUNS") : 3;
}

double lanBenchMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The machine's load over the last minute, reported beside figures taken on a shared one.
double lanBenchLoad()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// Approved devices beside the waiter app, and a user "shift" whose password is kept at
// the cost the application gives passwords.
std::vector<QByteArray> lanBenchDevices(PrimaryServerService& server, int count)
{
    static std::vector<QByteArray> devices;
    DatabaseService& service = *server.databaseService();
    if (!service.userHelper->findUserByUsername(QStringLiteral("shift"))) {
        const User shift{.id = QStringLiteral("bench-shift"), .name = QStringLiteral("Shift"), .username = QStringLiteral("shift"),
                         .roles = {QStringLiteral("sell")}, .password = hashPassword(QStringLiteral("pw-shift"))};
        service.database().insert(QStringLiteral("users"), shift.toMap());
    }
    while (static_cast<int>(devices.size()) < count) devices.push_back(lanBenchLinkDevice(server, QStringLiteral("Tablet")));
    return {devices.begin(), devices.begin() + count};
}

// One POST "/login" of "shift" on a new connection; its status (0: no reply).
int lanBenchSignInOnce(quint16 port, const QByteArray& device)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const QByteArray body = R"({"username":"shift","password":"pw-shift"})";
    const QByteArray request = "POST /login HTTP/1.1\r\nhost: 127.0.0.1\r\nconnection: close\r\nx-pos-device-token: " + device +
                               "\r\ncontent-type: application/json\r\ncontent-length: " + QByteArray::number(body.size()) +
                               "\r\n\r\n" + body;
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ok = ok && ::send(fd, request.constData(), static_cast<size_t>(request.size()), MSG_NOSIGNAL) == request.size();
    QByteArray reply;
    char buffer[4096];
    for (ssize_t n = 0; ok && (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, static_cast<int>(n));
    ::close(fd);
    return reply.startsWith("HTTP/1.1 ") ? reply.mid(9, 3).toInt() : 0;
}

// The UI heartbeat and health probes while `devices` tablets sign in without pause, and
// beside each such run one with no one signing in.
void BM_UiWhileDevicesSignIn(benchmark::State& state)
{
    auto [server, waiter] = lanBenchPrimary();
    const auto devices = lanBenchDevices(*server, static_cast<int>(state.range(0)));
    const quint16 port = server->boundPort();
    for (auto _ : state) {
        std::vector<double> gaps, idleGaps, p50s, p99s, perSecond, loads;
        double refused = 0;
        for (int run = 0; run < lanBenchRuns(); ++run) {
            idleGaps.push_back(lanBenchWatchUi(port, lanBenchSeconds()).longestGapMs);
            std::atomic<bool> stop{false};
            std::atomic<int> running{static_cast<int>(devices.size())}, signedIn{0}, failed{0};
            std::vector<std::thread> tablets;
            for (const QByteArray& device : devices)
                tablets.emplace_back([&, device] {
                    while (!stop) ++(lanBenchSignInOnce(port, device) == 200 ? signedIn : failed);
                    --running;
                });
            const LanBenchUi ui = lanBenchWatchUi(port, lanBenchSeconds());
            stop = true;
            // Sign-ins under way are written on this thread: it turns until they are done.
            while (running > 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            for (auto& tablet : tablets) tablet.join();
            gaps.push_back(ui.longestGapMs);
            p50s.push_back(ui.healthP50Ms);
            p99s.push_back(ui.healthP99Ms);
            perSecond.push_back(signedIn / static_cast<double>(lanBenchSeconds()));
            refused += failed;
            loads.push_back(lanBenchLoad());
        }
        state.counters["longest_gap_ms"] = lanBenchMedian(gaps);
        state.counters["idle_longest_gap_ms"] = lanBenchMedian(idleGaps);
        state.counters["health_p50_ms"] = lanBenchMedian(p50s);
        state.counters["health_p99_ms"] = lanBenchMedian(p99s);
        state.counters["sign_ins_per_s"] = lanBenchMedian(perSecond);
        state.counters["refused"] = refused;
        state.counters["load_1min"] = lanBenchMedian(loads);
    }
}
BENCHMARK(BM_UiWhileDevicesSignIn)->ArgName("devices")->Arg(2)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// p50 and p99 through the primary and through the bare frame, run after run in turn.
void lanBenchBeside(benchmark::State& state, const std::function<LanBenchLatency()>& primary,
                    const std::function<LanBenchLatency()>& bare)
{
    std::vector<double> p50s, p99s, bareP50s, bareP99s, loads;
    for (int run = 0; run < lanBenchRuns(); ++run) {
        const LanBenchLatency ours = primary();
        const LanBenchLatency theirs = bare();
        p50s.push_back(ours.p50Ms);
        p99s.push_back(ours.p99Ms);
        bareP50s.push_back(theirs.p50Ms);
        bareP99s.push_back(theirs.p99Ms);
        loads.push_back(lanBenchLoad());
    }
    state.counters["p50_ms"] = lanBenchMedian(p50s);
    state.counters["p99_ms"] = lanBenchMedian(p99s);
    state.counters["bare_p50_ms"] = lanBenchMedian(bareP50s);
    state.counters["bare_p99_ms"] = lanBenchMedian(bareP99s);
    state.counters["load_1min"] = lanBenchMedian(loads);
}

void BM_HealthBesideBareFrame(benchmark::State& state)
{
    auto [server, waiter] = lanBenchPrimary();
    // The same bytes as the primary's reply (its time of day aside).
    const LanReply product = lanBenchCall(*server, "GET", QStringLiteral("/api/health"), {}, {});
    LanHttpServer frame([body = product.body](const LanRequest&) { return LanReply::json(body); });
    frame.listen(QHostAddress(QHostAddress::LocalHost), 0);
    for (auto _ : state)
        lanBenchBeside(
            state, [port = server->boundPort(), w = waiter] { return lanBenchWrkScript(port, 10, "GET", w, "/api/health"); },
            [port = frame.port(), w = waiter] { return lanBenchWrkScript(port, 10, "GET", w, "/api/health"); });
}
BENCHMARK(BM_HealthBesideBareFrame)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_WaiterPostItemsBesideBareFrame(benchmark::State& state)
{
    auto [server, waiter] = lanBenchPrimary();
    LanBenchRawWaiter raw(waiter);
    // Grouped, its wait for the disk aside: as the primary does it.
    const auto frame = lanBenchGroupedFrame(raw, true);
    for (auto _ : state)
        lanBenchBeside(
            state, [port = server->boundPort(), w = waiter] { return lanBenchWrkScript(port, 10, "POST", w); },
            [port = frame->port(), w = waiter] { return lanBenchWrkScript(port, 10, "POST", w); });
}
BENCHMARK(BM_WaiterPostItemsBesideBareFrame)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_WaiterGetItemsRaw(benchmark::State& state)
{
    auto [server, waiter] = lanBenchPrimary();
    LanBenchRawWaiter raw(waiter);
    // The same bytes as the primary's reply, or the comparison means nothing.
    const LanReply product = lanBenchCall(*server, "GET", QStringLiteral("/items"),
                                          {{"x-pos-device-token", waiter.device}, {"x-pos-user-session", waiter.session}}, {});
    if (product.status != 200 || product.body != raw.items().body) throw std::runtime_error("the bare menu differs");
    LanHttpServer frame([&](const LanRequest&) { return raw.items(); });
    frame.listen(QHostAddress(QHostAddress::LocalHost), 0);
    for (auto _ : state) lanBenchReport(state, lanBenchWrkScript(frame.port(), 1, "GET", waiter));
}
BENCHMARK(BM_WaiterGetItemsRaw)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();


// --- A tablet beside crowds ------------------------------------------------------------

// A blocking connection from the loopback address `from` (host order) to the port, its
// waits bounded; -1 when it could not connect.
int lanCrowdConnect(quint16 port, quint32 from, int receiveBuffer = 0)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    if (receiveBuffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    const timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    source.sin_addr.s_addr = htonl(from);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

struct LanCrowdReply {
    int status = 0;  // 0: no whole reply
    QByteArray body;
    int retryAfter = 0;
};

// One request on a new connection from `from`, one reply read whole.
LanCrowdReply lanCrowdExchange(quint16 port, quint32 from, const QByteArray& request)
{
    LanCrowdReply reply;
    const int fd = lanCrowdConnect(port, from);
    if (fd < 0) return reply;
    if (::send(fd, request.constData(), static_cast<size_t>(request.size()), MSG_NOSIGNAL) != request.size()) {
        ::close(fd);
        return reply;
    }
    QByteArray in;
    char buffer[16384];
    for (ssize_t n = 0; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) in.append(buffer, static_cast<int>(n));
    ::close(fd);
    const qsizetype end = in.indexOf("\r\n\r\n");
    if (!in.startsWith("HTTP/1.1 ") || end < 0) return reply;
    const QByteArray head = in.left(end).toLower();
    const auto header = [&](const QByteArray& name) {
        const qsizetype at = head.indexOf("\r\n" + name + ":");
        return at < 0 ? QByteArray() : head.mid(at + name.size() + 3, head.indexOf("\r\n", at + 2) - at - name.size() - 3).trimmed();
    };
    reply.body = in.mid(end + 4);
    if (reply.body.size() < header("content-length").toLongLong()) return reply;
    reply.status = in.mid(9, 3).toInt();
    reply.retryAfter = header("retry-after").toInt();
    return reply;
}

QByteArray lanCrowdRequest(const QByteArray& method, const QByteArray& path, const QList<QByteArray>& headers,
                           const QByteArray& body = {})
{
    QByteArray raw = method + ' ' + path + " HTTP/1.1\r\nhost: 127.0.0.1\r\nconnection: close\r\n";
    for (const QByteArray& header : headers) raw += header + "\r\n";
    if (method == "POST")
        raw += "content-type: application/json\r\ncontent-length: " + QByteArray::number(body.size()) + "\r\n";
    return raw + "\r\n" + body;
}

constexpr quint32 kLanCrowdTablet = (127u << 24) | 250u;  // 127.0.0.250
constexpr quint32 kLanCrowdFirst = (127u << 24) | 2u;     // the crowd's: 127.0.0.2 on
constexpr quint32 kLanCrowdFlood = (127u << 24) | (1u << 8) | 1u;  // 127.0.1.1 to 127.0.1.200

// What the crowd does, beside the tablet.
enum LanCrowdKind {
    kLanCrowdNone,
    kLanCrowdOneDeviceSignsIn,    // one device, 8 addresses × 16 connections, right password, again at once
    kLanCrowdEightDevicesSignIn,  // 8 devices on addresses of their own × 16 connections, the same
    kLanCrowdMenuNotRead,         // 8 addresses × 16 connections ask for the menu and read nothing
    kLanCrowdWrongPasswords,      // 10 devices × 10 connections, unknown users again at once
    kLanCrowdHalfHeads,           // 200 addresses, 2 KB of a head each, stalled, as fast as they can
};

// A tablet on an address of its own, round after round while a crowd loads the primary:
// GET "/api/health", a sign-in of "shift" (its password at the application's cost) and a
// waiter's POST "/items", each sent again (up to three tries, a 429 after its
// "retry-after", a connection closed without a reply after 0.2 s) as docs/lan-api.md
// tells a peer to. The time of each from its first try
// to its answer (p50 and the longest), the rounds all three were answered, and the UI
// thread's longest gap. The server runs with its own limits (16 connections an address).
void BM_TabletBesideCrowd(benchmark::State& state)
{
    auto [server, waiter] = lanBenchPrimary();
    const auto kind = static_cast<LanCrowdKind>(state.range(0));
    lanBenchDevices(*server, 8);  // and the user "shift"
    const LanHttpLimits benchLimits = server->limits;
    server->stop();
    server->limits = LanHttpLimits{};
    server->start();
    const quint16 port = server->boundPort();
    const QByteArray tablet = lanBenchLinkDevice(*server, QStringLiteral("Tablet"));
    std::vector<QByteArray> devices = lanBenchDevices(*server, 8);
    if (kind == kLanCrowdWrongPasswords) {
        // Fresh ones each time: the last run's are still locked out.
        devices.clear();
        for (int i = 0; i < 10; ++i) devices.push_back(lanBenchLinkDevice(*server, QStringLiteral("Wrong %1").arg(i)));
    }
    const QByteArray signIn = R"({"username":"shift","password":"pw-shift"})";
    for (auto _ : state) {
        std::atomic<bool> stop{false};
        std::atomic<long> crowdRequests{0};
        std::vector<std::thread> crowd;
        const auto signingIn = [&](const QByteArray& device, quint32 from, const QByteArray& body) {
            return [&, device, from, body] {
                const QByteArray request = lanCrowdRequest("POST", "/login", {"x-pos-device-token: " + device}, body);
                while (!stop) {
                    lanCrowdExchange(port, from, request);
                    ++crowdRequests;
                }
            };
        };
        if (kind == kLanCrowdOneDeviceSignsIn || kind == kLanCrowdEightDevicesSignIn)
            for (int c = 0; c < 128; ++c)
                crowd.emplace_back(signingIn(devices[kind == kLanCrowdOneDeviceSignsIn ? 0 : static_cast<std::size_t>(c / 16)],
                                             kLanCrowdFirst + static_cast<quint32>(c / 16), signIn));
        if (kind == kLanCrowdWrongPasswords)
            for (int c = 0; c < 100; ++c)
                crowd.emplace_back(signingIn(devices[static_cast<std::size_t>(c / 10)], kLanCrowdFirst + static_cast<quint32>(c / 10),
                                             R"({"username":"ghost)" + QByteArray::number(c) + R"(","password":"wrong"})"));
        if (kind == kLanCrowdMenuNotRead)
            for (int c = 0; c < 128; ++c)
                crowd.emplace_back([&, from = kLanCrowdFirst + static_cast<quint32>(c / 16)] {
                    const QByteArray request = "GET /items HTTP/1.1\r\nhost: 127.0.0.1\r\nx-pos-device-token: " + waiter.device +
                                               "\r\nx-pos-user-session: " + waiter.session + "\r\n\r\n";
                    while (!stop) {
                        const int fd = lanCrowdConnect(port, from, 4096);
                        if (fd < 0) continue;
                        ::send(fd, request.constData(), static_cast<size_t>(request.size()), MSG_NOSIGNAL);
                        ++crowdRequests;
                        // Reads nothing: waits for the primary to close it, then asks again.
                        for (pollfd p{fd, POLLRDHUP, 0}; !stop && ::poll(&p, 1, 100) == 0;) {}
                        ::close(fd);
                    }
                });
        if (kind == kLanCrowdHalfHeads)
            for (int t = 0; t < 8; ++t)
                crowd.emplace_back([&, t] {
                    const QByteArray half = "GET /api/health HTTP/1.1\r\nhost: 127.0.0.1\r\nx-pad: " + QByteArray(2000, 'p');
                    std::deque<int> held;
                    for (quint32 k = static_cast<quint32>(t); !stop; k += 8) {
                        const int fd = lanCrowdConnect(port, kLanCrowdFlood + k % 200);
                        if (fd >= 0) {
                            ::send(fd, half.constData(), static_cast<size_t>(half.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
                            held.push_back(fd);
                        }
                        ++crowdRequests;
                        if (held.size() > 64) {
                            ::close(held.front());
                            held.pop_front();
                        }
                    }
                    for (const int fd : held) ::close(fd);
                });

        std::vector<double> health, signIns, orders;
        std::atomic<int> rounds{0}, served{0}, failed{0};
        std::mutex statusesMutex;
        std::map<std::string, int> failures;  // each step that failed, by its last status
        std::atomic<bool> tabletDone{false};
        std::thread tabletThread([&] {
            // Each step from its first try to its answer, in milliseconds; -1 when three tries failed.
            const auto step = [&](const char* name, const std::function<QByteArray()>& request, std::vector<double>& times) -> LanCrowdReply {
                const auto started = std::chrono::steady_clock::now();
                LanCrowdReply reply;
                for (int tries = 0; tries < 3 && !stop; ++tries) {
                    reply = lanCrowdExchange(port, kLanCrowdTablet, request());
                    if (reply.status == 200) break;
                    if (reply.status == 429) std::this_thread::sleep_for(std::chrono::seconds(std::clamp(reply.retryAfter, 1, 5)));
                    if (reply.status == 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
                }
                if (reply.status == 200)
                    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
                else if (!stop) {
                    ++failed;
                    const std::lock_guard lock(statusesMutex);
                    ++failures[std::string(name) + "_" + std::to_string(reply.status)];
                }
                return reply;
            };
            const QByteArray run = QByteArray::number(QDateTime::currentMSecsSinceEpoch());
            for (int round = 0; !stop; ++round) {
                const bool healthy =
                    step("health", [&] { return lanCrowdRequest("GET", "/api/health", {}); }, health).status == 200;
                const LanCrowdReply login =
                    step("sign_in", [&] { return lanCrowdRequest("POST", "/login", {"x-pos-device-token: " + tablet}, signIn); }, signIns);
                const QByteArray session = QByteArray::fromStdString(
                    parseJson(login.body.toStdString()).value_or(Json::object()).value("sessionToken", std::string()));
                const QByteArray id = "crowd-" + run + "-" + QByteArray::number(round);
                const QByteArray line = R"([{"item":"item-00003","unit":"unit-00003-0","qty":1}])";
                const bool ordered =
                    login.status == 200 &&
                    step("order", [&] {
                        return lanCrowdRequest("POST", "/items?table=table-" + QByteArray::number(round % kLanBenchTables),
                                               {"x-pos-device-token: " + tablet, "x-pos-user-session: " + session,
                                                "x-request-id: " + id},
                                               line);
                    }, orders).status == 200;
                // A round cut short by the end of the run counts for nothing.
                if (!stop) {
                    ++rounds;
                    if (healthy && login.status == 200 && ordered) ++served;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
            tabletDone = true;
        });

        const qint64 longest = lanBenchLongestGap(lanBenchSeconds());
        stop = true;
        // Requests under way are answered on this thread: it turns until all are done.
        std::atomic<int> running{static_cast<int>(crowd.size())};
        std::thread joiner([&] {
            for (auto& peer : crowd) {
                peer.join();
                --running;
            }
            tabletThread.join();
        });
        while (running > 0 || !tabletDone) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        joiner.join();

        const auto at = [](std::vector<double> values, double q) {
            if (values.empty()) return -1.0;
            std::sort(values.begin(), values.end());
            return values[std::min(values.size() - 1, static_cast<std::size_t>(q * static_cast<double>(values.size())))];
        };
        state.counters["health_p50_ms"] = at(health, 0.5);
        state.counters["health_max_ms"] = at(health, 1.0);
        state.counters["sign_in_p50_ms"] = at(signIns, 0.5);
        state.counters["sign_in_max_ms"] = at(signIns, 1.0);
        state.counters["order_p50_ms"] = at(orders, 0.5);
        state.counters["order_max_ms"] = at(orders, 1.0);
        state.counters["rounds"] = rounds.load();
        state.counters["served"] = served.load();
        state.counters["failed_steps"] = failed.load();
        for (const auto& [status, count] : failures) state.counters["failed_" + status] = count;
        state.counters["crowd_requests"] = static_cast<double>(crowdRequests);
        state.counters["longest_gap_ms"] = static_cast<double>(longest);
        state.counters["load_1min"] = lanBenchLoad();
    }
    server->stop();
    server->limits = benchLimits;
    server->start();
}
BENCHMARK(BM_TabletBesideCrowd)->ArgName("crowd")->DenseRange(kLanCrowdNone, kLanCrowdHalfHeads)->Iterations(1)
    ->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace korval::bench

int main(int argc, char** argv) { return korval::bench::runBenchmarks<QCoreApplication>(argc, argv); }
