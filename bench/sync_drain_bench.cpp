// The upload of the sync queue to the stand-in cloud (tools/cloud/server.js, started on a
// free loopback port): batches of ten posted sales, each sale's queued rows (the sale,
// its stock movements, its journal entry, its items' new stock) drained by the sync
// service, beside a bare client (QNetworkAccessManager, one call at a time, the same
// headers) posting the very documents the service sent, under fresh ids, to the same
// stand-in, reading and settling a copy of the queue's rows in the same file the way
// the service settles its own (one delete per answered call, committed without waiting
// for the disk, on a connection of its own). Each iteration is one such pair, in
// alternating order; the counters are the medians of rows a second on each side and of
// their ratio ("x_rate", the service's rate over the bare client's). The stand-in
// rewrites its whole store on each change, so the records of each pair are deleted
// again afterwards (untimed): every pair meets a store of the same size.
#include "bench/bench_support.h"
#include "bench/shop_files.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/sync/sync_service.h"
#include "korval_shared/models/sync_queue.h"
#include "tests/korval_pos/services/sync/cloud_stand_in.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include <time.h>
#include <unistd.h>

namespace {

using namespace korval;

constexpr int kSalesPerBatch = 10;
constexpr int kItemsSold = 20;  // the items the cloud knows: their stock updates find them

struct Sent {
    QByteArray method;
    QString path;
    QByteArray body;
    long long queueId = 0;  // the queue row it settles; 0: none
};

struct Setup {
    test::CloudStandIn cloud;
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<DatabaseService> service;
    QString uuid;
};

// Runs the event loop until `done`, sleeping only while no event is due, so that an
// answer is taken at once on either side.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 120000)
{
    QTimer tick;  // wakes the loop to look at the clock
    tick.start(100);
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void drain(SyncService& sync)
{
    bool finished = false;
    std::exception_ptr failure;
    sync.syncAllTables([&](std::exception_ptr e) {
        finished = true;
        failure = e;
    });
    if (!waitFor([&] { return finished; })) throw std::runtime_error("the drain did not end");
    if (failure) std::rethrow_exception(failure);
}

long long queued(DatabaseService& service)
{
    return (*service.database().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM sync_queue")))["n"].get<long long>();
}

Setup& setup()
{
    static Setup* s = [] {
        auto* out = new Setup;
        if (test::NodeServer::nodeProgram().isEmpty() || !test::CloudStandIn::modulesInstalled())
            throw std::runtime_error("node and tools/cloud/node_modules are needed (./dev build installs them)");
        if (!out->cloud.start()) throw std::runtime_error(out->cloud.error().toStdString());
        // The stand-in goes with the program.
        static test::CloudStandIn* cloud = &out->cloud;
        qAddPostRoutine([] { cloud->stop(); });
        out->uuid = out->cloud.firstDeviceUuid();
        const QString path = bench::workCopy(bench::salesShop(1'000), out->dir.filePath(QStringLiteral("shop.db")));
        out->path = path;
        {
            auto db = SqliteDatabase::open(path);
            db->execute(QStringLiteral("UPDATE device SET uuid = ?"), {jText(out->uuid)});
            // The bare client's copy of the queue: the same columns and indexes.
            for (const Json& row : db->query(QStringLiteral(
                     "SELECT sql FROM sqlite_master WHERE tbl_name = 'sync_queue' AND sql IS NOT NULL ORDER BY type DESC")))
                db->executeScript(qs(row["sql"].get<std::string>()).replace(QStringLiteral("sync_queue"), QStringLiteral("bare_queue")));
        }
        qputenv("KORVAL_CLOUD_URL", out->cloud.baseUrl().toString().toUtf8());
        out->service = DatabaseService::openAt(path);
        out->service->ledger().reloadAccounts();
        // The accounts and the items sold are the cloud's too, so that their updates are answered.
        SyncService& sync = *out->service->syncService;
        // The drains are the benchmark's own: the five-second timer would take rows from under them.
        sync.stopAutoSync();
        for (const Json& row : out->service->database().query(QStringLiteral("SELECT id FROM accounts")))
            sync.markForSync(QStringLiteral("accounts"), qs(row["id"].get<std::string>()), QStringLiteral("CREATE"));
        for (int i = 0; i < kItemsSold; ++i)
            sync.markForSync(QStringLiteral("items"), QStringLiteral("item-%1").arg(i, 5, 10, QLatin1Char('0')),
                             QStringLiteral("CREATE"));
        drain(sync);
        if (queued(*out->service) != 0)
            throw std::runtime_error("the cloud did not take the shop's accounts and items: " +
                                     dumpJson(Json(out->service->database().query(QStringLiteral("SELECT * FROM sync_queue")))));
        return out;
    }();
    return *s;
}

void postBatch(DatabaseService& service, int batch)
{
    for (int n = 0; n < kSalesPerBatch; ++n) {
        std::vector<int> items;
        for (int l = 0; l < 3; ++l) items.push_back((batch * 7 + n * 3 + l) % kItemsSold);
        if (!service.salesHelper->createSale(bench::shopCashier(0), bench::shopSale(items, 1)))
            throw std::runtime_error("sale refused");
    }
}

// The documents the service will send for the queued rows, as it builds them.
std::vector<Sent> documentsOfQueue(DatabaseService& service)
{
    SyncService& sync = *service.syncService;
    std::vector<Sent> out;
    for (const Json& row : service.database().query(QStringLiteral("SELECT * FROM sync_queue ORDER BY createdAt ASC"))) {
        const SyncQueue q = SyncQueue::fromMap(row);
        const QString table = QString::fromLatin1(QUrl::toPercentEncoding(q.tableName));
        if (q.operation == QLatin1String("CREATE")) {
            if (const auto doc = sync.getCreatedData(q))
                out.push_back({"POST", QStringLiteral("/sync/") + table, QByteArray::fromStdString(dumpJson(*doc)), *q.id});
        } else if (q.operation == QLatin1String("UPDATE")) {
            if (const auto doc = sync.getUpdatedData(q))
                out.push_back({"PUT", QStringLiteral("/sync/") + table + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(q.recordId)),
                               QByteArray::fromStdString(dumpJson(*doc)), *q.id});
        } else {
            throw std::runtime_error("a sale queued a delete");
        }
    }
    return out;
}

// A bare client: reads its copy of the queue, sends each document after the previous
// answer (new records under fresh ids) and deletes the row of each answered one.
class BareClient {
public:
    BareClient(const QUrl& base, const QString& uuid, const QString& path) : m_base(base.toString()), m_uuid(uuid.toUtf8())
    {
        if (sqlite3_open(QFile::encodeName(path).constData(), &m_db) != SQLITE_OK) throw std::runtime_error("cannot open the shop");
        sqlite3_busy_timeout(m_db, 5000);
        // As the service settles its rows: no wait for the disk.
        sqlite3_exec(m_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        m_read = std::make_unique<bench::Statement>(m_db, "SELECT * FROM bare_queue ORDER BY createdAt ASC");
        m_settle = std::make_unique<bench::Statement>(m_db, "DELETE FROM bare_queue WHERE id = ?1");
    }
    ~BareClient()
    {
        m_read.reset();
        m_settle.reset();
        sqlite3_close(m_db);
    }
    BareClient(const BareClient&) = delete;
    BareClient& operator=(const BareClient&) = delete;

    // The rows the next send settles (untimed).
    void queueCopy()
    {
        if (sqlite3_exec(m_db, "DELETE FROM bare_queue; INSERT INTO bare_queue SELECT * FROM sync_queue", nullptr, nullptr,
                         nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
    }

    // round 0 sends the documents as they are and settles nothing.
    void send(const std::vector<Sent>& documents, int round)
    {
        m_left = documents;
        m_round = round;
        m_failures = 0;
        m_done = false;
        if (round > 0 && m_read->drain() != int(documents.size())) throw std::runtime_error("the bare queue is not the queue");
        next();
        if (!waitFor([&] { return m_done; })) throw std::runtime_error("the bare client did not finish");
        if (m_failures) throw std::runtime_error("the cloud refused some of the bare client's calls");
    }

private:
    void next()
    {
        if (m_left.empty()) {
            m_done = true;
            return;
        }
        Sent doc = std::move(m_left.front());
        m_left.erase(m_left.begin());
        if (doc.method == "POST" && m_round > 0) {
            Json parsed = *parseJson(doc.body.toStdString());
            parsed["_id"] = parsed["_id"].get<std::string>() + "-bare" + std::to_string(m_round);
            doc.body = QByteArray::fromStdString(dumpJson(parsed));
        }
        QNetworkRequest request(QUrl(m_base + doc.path));
        request.setRawHeader("Content-Type", "application/json");
        request.setRawHeader("User-Agent", SyncService::userAgent().toUtf8());
        request.setRawHeader("device-id", m_uuid);
        QNetworkReply* reply = m_network.sendCustomRequest(request, doc.method, doc.body);
        const long long settles = m_round > 0 ? doc.queueId : 0;
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, settles] {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            reply->readAll();
            if (status < 200 || status > 299) ++m_failures;
            else if (settles) {
                sqlite3_bind_int64(m_settle->stmt, 1, settles);
                m_settle->run();
            }
            reply->deleteLater();
            next();
        });
    }

    sqlite3* m_db = nullptr;
    std::unique_ptr<bench::Statement> m_read, m_settle;
    QNetworkAccessManager m_network;
    QString m_base;
    QByteArray m_uuid;
    std::vector<Sent> m_left;
    int m_round = 0;
    int m_failures = 0;
    bool m_done = false;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.empty() ? 0 : v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// Processor seconds of this program (every thread: Qt's network thread too).
double ownCpu()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Processor seconds of the stand-in, from its /proc entry (in clock ticks).
double cloudCpu(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    const QByteArray text = stat.readAll();
    // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return 0;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

struct Spent {
    double wall = 0, own = 0, cloud = 0;
};

template <class F>
Spent measured(qint64 cloudPid, F&& work)
{
    const auto start = std::chrono::steady_clock::now();
    const double own = ownCpu(), cloud = cloudCpu(cloudPid);
    work();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), ownCpu() - own,
            cloudCpu(cloudPid) - cloud};
}

void BM_SyncDrainVsBareClient(benchmark::State& state)
{
    Setup& s = setup();
    DatabaseService& service = *s.service;
    BareClient bare(s.cloud.baseUrl(), s.uuid, s.path);
    std::vector<double> drainRate, bareRate, ratio, drainOwn, bareOwn, drainCloud, bareCloud;
    long long rows = 0;
    int round = 0;
    for (auto _ : state) {
        ++round;
        postBatch(service, round);
        const std::vector<Sent> documents = documentsOfQueue(service);
        rows = queued(service);
        if (rows != static_cast<long long>(documents.size())) throw std::runtime_error("a queued row has no document");
        bare.queueCopy();
        Spent drained, posted;
        const auto serviceSide = [&] {
            drained = measured(s.cloud.pid(), [&] { drain(*service.syncService); });
            if (queued(service) != 0)
                throw std::runtime_error("the drain left rows behind: " +
                                         dumpJson(Json(service.database().query(QStringLiteral("SELECT * FROM sync_queue")))));
        };
        const auto bareSide = [&] { posted = measured(s.cloud.pid(), [&] { bare.send(documents, round); }); };
        if (round % 2) {
            serviceSide();
            bareSide();
        } else {
            bareSide();
            serviceSide();
        }
        state.SetIterationTime(drained.wall);
        // Both copies of the new records go again, untimed, so that every pair meets a
        // stand-in of the same size.
        std::vector<Sent> removals;
        for (const Sent& doc : documents) {
            if (doc.method != "POST") continue;
            const QString id = qs((*parseJson(doc.body.toStdString()))["_id"].get<std::string>());
            for (const QString& copy : {id, id + QStringLiteral("-bare%1").arg(round)})
                removals.push_back({"DELETE", doc.path + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(copy)), {}});
        }
        bare.send(removals, 0);
        drainRate.push_back(double(rows) / drained.wall);
        bareRate.push_back(double(rows) / posted.wall);
        ratio.push_back(posted.wall / drained.wall);
        drainOwn.push_back(drained.own * 1000);
        bareOwn.push_back(posted.own * 1000);
        drainCloud.push_back(drained.cloud * 1000);
        bareCloud.push_back(posted.cloud * 1000);
    }
    state.counters["rows"] = double(rows);
    state.counters["drain_rows_per_s"] = median(drainRate);
    state.counters["bare_rows_per_s"] = median(bareRate);
    state.counters["x_rate"] = median(ratio);
    // Where the processor went, in ms per batch: this program's and the stand-in's.
    state.counters["drain_cpu_ms"] = median(drainOwn);
    state.counters["bare_cpu_ms"] = median(bareOwn);
    state.counters["cloud_cpu_ms_drain"] = median(drainCloud);
    state.counters["cloud_cpu_ms_bare"] = median(bareCloud);
}

}  // namespace

BENCHMARK(BM_SyncDrainVsBareClient)->UseManualTime()->Iterations(12)->Repetitions(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    return korval::bench::runBenchmarks(argc, argv);
}
