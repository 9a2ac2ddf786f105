#include "korval_pos/services/lan/primary_server_service.h"

#include "korval_pos/services/lan/lan_http_server.h"
#include "korval_pos/services/database_service.h"
#include "korval_pos/services/lan/lan_reader.h"
#include "korval_pos/services/lan/pos_router.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_pos/services/sqlite_later_sync.h"
#include "korval_pos/services/waiter_server/waiter_server.h"
#include "korval_shared/utils/app_paths.h"
#include "korval_shared/utils/json.h"
#include "korval_shared/utils/log.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace korval {

namespace {
// A peer's path may hold line breaks (percent-encoded): one request, one log line.
QString primaryServerPrintable(QString text)
{
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) c = QLatin1Char('?');
    return text;
}

// The table whose order the request writes (a waiter's lines or bill), if any.
QString primaryServerWrittenTable(const LanRequest& request)
{
    if (request.method != "POST") return {};
    if (request.path != QLatin1String("/items") && request.path != QLatin1String("/invoice")) return {};
    return request.query.queryItemValue(QStringLiteral("table"), QUrl::FullyDecoded);
}
}  // namespace

PrimaryServerService& PrimaryServerService::instance()
{
    static PrimaryServerService service;
    return service;
}

PrimaryServerService::PrimaryServerService() = default;
PrimaryServerService::~PrimaryServerService() = default;

void PrimaryServerService::bindDatabaseService(DatabaseService& service)
{
    m_database = &service;
    m_router = std::make_unique<PosRouter>(
        service, [this] { return deviceSource ? deviceSource() : std::nullopt; },
        [this] { return sessionSource ? sessionSource() : std::nullopt; });
    m_waiter = std::make_unique<WaiterServer>(service, *m_router,
                                              [this] { return deviceSource ? deviceSource() : std::nullopt; });
    m_waiter->describeRefusal = [this](const Refusal& refusal) {
        return describeRefusal ? describeRefusal(refusal) : QString();
    };
    m_router->deviceSignedOut = [this](const QString& terminalId) { closeDeviceSockets(terminalId); };
    // The catalogue and the menu are read beside the UI thread, on a connection of
    // their own; a database without a file keeps them on the UI thread.
    const QString path = service.database().path();
    if (!path.isEmpty() && path != QLatin1String(":memory:")) {
        auto reader = std::make_shared<LanReader>(path);
        m_router->reader = reader;
        m_waiter->reader = reader;
    }
}

void PrimaryServerService::start()
{
    if (m_server) return;
    if (logFile.isEmpty()) {
        const QString folder = appSupportDir() + QStringLiteral("/logs");
        if (makeOwnerOnlyFolder(folder)) logFile = folder + QStringLiteral("/lan_server.log");
    }
    auto server = std::make_unique<LanHttpServer>(
        LanHttpServer::BatchHandler([this](const std::vector<LanRequest>& requests) { return handleTogether(requests); }),
        limits);
    try {
        server->listen(address, port);
    } catch (const std::exception& e) {
        m_startFailure = QString::fromUtf8(e.what());
        throw;
    }
    m_startFailure.reset();
    m_server = std::move(server);
    logLine(QStringLiteral("[PrimaryServer] listening on http://%1:%2").arg(address.toString()).arg(m_server->port()));
}

void PrimaryServerService::stop()
{
    m_server.reset();
    m_startFailure.reset();
    // Sign-ins it was checking will not come back to be answered.
    if (m_router) m_router->forgetSignInsUnderWay();
}

quint16 PrimaryServerService::boundPort() const { return m_server ? m_server->port() : 0; }

int PrimaryServerService::openWebSockets() const { return m_server ? m_server->openWebSockets() : 0; }

int PrimaryServerService::openConnections() const { return m_server ? m_server->openConnections() : 0; }

void PrimaryServerService::closeDeviceSockets(const QString& terminalId)
{
    if (m_server) m_server->closeWebSocketsOf(terminalId);
}

LanReply PrimaryServerService::handle(const LanRequest& request)
{
    const DateTime started = DateTime::now();
    LanReply reply;
    try {
        reply = route(request);
    } catch (const std::exception& e) {
        logFailure(QStringLiteral("[PrimaryServer] ") + request.path + QStringLiteral(" failed: ") + QString::fromUtf8(e.what()));
        reply = LanReply::text(500, QStringLiteral("internal error"));
    }
    // The request log: path only, as a query may carry what a peer typed. Writes and
    // refusals only: a line for every answered read (health probes, link-status polls,
    // menus) cost a third of the server's time under load and told nothing. A reply made
    // later is logged as it is made.
    const bool read = request.method == "GET" || request.method == "HEAD" || request.method == "OPTIONS";
    const auto log = [started, read, method = QString::fromLatin1(request.method),
                      path = primaryServerPrintable(request.path)](const LanReply& made) {
        if (!read || made.status >= 400)
            logLine(QStringLiteral("[PrimaryServer] %1 %2ms %3 [%4] %5")
                        .arg(started.toIso())
                        .arg((DateTime::now().microsSinceEpoch() - started.microsSinceEpoch()) / 1000.0, 0, 'f', 1)
                        .arg(method)
                        .arg(made.status)
                        .arg(path));
    };
    if (!lanReplyPending(reply)) {
        log(reply);
        return reply;
    }
    return wrapLanReplySteps(std::move(reply), [log](const LanReplyStep& step) {
        LanReply made = step();
        if (!lanReplyPending(made)) log(made);
        return made;
    });
}

LanBatchReplies PrimaryServerService::handleTogether(const std::vector<LanRequest>& requests)
{
    std::vector<LanReply> replies;
    replies.reserve(requests.size());
    // The health probe and OPTIONS read nothing stored: a batch of only those (a
    // terminal looking for its primary) needs no transaction.
    const auto stored = [](const LanRequest& request) {
        const bool get = request.method == "GET" || request.method == "HEAD";
        return request.method != "OPTIONS" && !(get && request.path == QLatin1String("/api/health"));
    };
    if (!m_database || std::none_of(requests.begin(), requests.end(), stored)) {
        for (const LanRequest& request : requests) replies.push_back(handle(request));
        return replies;
    }
    QStringList tables;
    for (const LanRequest& request : requests)
        if (const QString table = primaryServerWrittenTable(request); !table.isEmpty() && !tables.contains(table))
            tables << table;
    if (!tables.isEmpty() && beforeTableWrites) {
        try {
            beforeTableWrites();
        } catch (const std::exception& e) {
            logFailure(QStringLiteral("[PrimaryServer] saving the screen's orders failed: ") + QString::fromUtf8(e.what()));
        }
    }
    SqliteDatabase& db = m_database->database();
    std::function<bool()> onDisk;
    bool committed = false;
    try {
        // The replies wait for the disk on the server's sending thread, so that this
        // thread goes on with the next requests meanwhile.
        SqliteLaterSync later(db);
        SqliteDatabase::Transaction together(db);
        for (const LanRequest& request : requests) {
            if (!stored(request)) {
                replies.push_back(handle(request));
                continue;
            }
            SqliteDatabase::Transaction own(db);
            replies.push_back(handle(request));
            if (replies.back().status < 500) own.commit();
        }
        together.commit();
        committed = true;
        if (later.deferring())
            onDisk = [step = later.syncStep(), count = requests.size(), this] {
                if (step()) return true;
                const std::string reason = std::generic_category().message(errno);
                logFailure(QStringLiteral("[PrimaryServer] commit of %1 requests did not reach the disk: %2")
                               .arg(count)
                               .arg(QString::fromLocal8Bit(reason.data(), static_cast<qsizetype>(reason.size()))));
                return false;
            };
    } catch (const std::exception& e) {
        logFailure(QStringLiteral("[PrimaryServer] commit of %1 requests failed: ").arg(requests.size()) +
                   QString::fromUtf8(e.what()));
        replies.assign(requests.size(), LanReply::text(500, QStringLiteral("internal error")));
    }
    if (committed && tableOrderChanged) {
        QStringList changed;
        for (std::size_t i = 0; i < requests.size(); ++i) {
            const QString table = primaryServerWrittenTable(requests[i]);
            if (!table.isEmpty() && replies[i].status >= 200 && replies[i].status < 300 && !changed.contains(table))
                changed << table;
        }
        for (const QString& table : changed) {
            try {
                tableOrderChanged(table);
            } catch (const std::exception& e) {
                // The peers' writes stand; only the screen's view of them failed.
                logFailure(QStringLiteral("[PrimaryServer] showing a table's order failed: ") + QString::fromUtf8(e.what()));
            }
        }
    }
    return {std::move(replies), std::move(onDisk)};
}

LanReply PrimaryServerService::route(const LanRequest& request)
{
    // No CORS headers: the peers are programs, not web pages, and a page elsewhere must
    // not reach the shop's data through a browser on the shop's network.
    if (request.method == "OPTIONS") {
        LanReply reply{.status = 204};
        reply.headers.push_back({"allow", "GET, HEAD, POST, OPTIONS"});
        return reply;
    }
    if (request.method == "POST" && !request.body.isEmpty()) {
        const QByteArray type = request.header("content-type").split(';').first().trimmed().toLower();
        if (type != "application/json") return LanReply::text(415, QStringLiteral("content-type must be application/json"));
    }
    const bool get = request.method == "GET" || request.method == "HEAD";
    if (get && request.path == QLatin1String("/api/health")) return health();

    const bool underPos = request.path == QLatin1String("/api/pos") || request.path.startsWith(QLatin1String("/api/pos/"));
    if (underPos && m_router) {
        QString route;
        try {
            if (auto reply = m_router->handle(request, request.path.mid(8), route))
                return failingAlike(std::move(*reply), QStringLiteral("[pos-router] "), QStringLiteral("pos."), route);
        } catch (const std::exception& e) {
            logFailure(QStringLiteral("[pos-router] ") + route + QStringLiteral(" failed: ") + QString::fromUtf8(e.what()));
            return LanReply::text(500, QStringLiteral("pos.") + route + QStringLiteral(": internal error"));
        }
    }
    if (m_waiter) {
        QString route;
        try {
            if (auto reply = m_waiter->handle(request, route))
                return failingAlike(std::move(*reply), QStringLiteral("[waiter-server] "), QStringLiteral("waiter."), route);
        } catch (const std::exception& e) {
            logFailure(QStringLiteral("[waiter-server] ") + route + QStringLiteral(" failed: ") + QString::fromUtf8(e.what()));
            return LanReply::text(500, QStringLiteral("waiter.") + route + QStringLiteral(": internal error"));
        }
    }
    return LanReply::text(404, QStringLiteral("Route not found"));
}

LanReply PrimaryServerService::failingAlike(LanReply reply, const QString& logTag, const QString& prefix,
                                            const QString& route) const
{
    if (!lanReplyPending(reply)) return reply;
    // A reply made later (beside the UI thread, back on it, or when its turn comes)
    // fails as the route would have at once.
    return wrapLanReplySteps(std::move(reply), [this, logTag, prefix, route](const LanReplyStep& step) {
        try {
            return step();
        } catch (const std::exception& e) {
            logFailure(logTag + route + QStringLiteral(" failed: ") + QString::fromUtf8(e.what()));
            return LanReply::text(500, prefix + route + QStringLiteral(": internal error"));
        }
    });
}

LanReply PrimaryServerService::health() const
{
    const auto device = deviceSource ? deviceSource() : std::nullopt;
    Json out = Json::object();
    out["status"] = "ok";
    out["deviceType"] = "primary";
    out["serverVersion"] = 1;
    out["companyName"] = device ? Json(ss(device->companyName)) : Json(nullptr);
    out["shopName"] = device ? Json(ss(device->shopName)) : Json(nullptr);
    out["taxNo"] = device ? jText(device->taxNo) : Json(nullptr);
    out["deviceId"] = device ? jText(device->id) : Json(nullptr);
    out["timestamp"] = ss(DateTime::now().toIso());
    return LanReply::json(QByteArray::fromStdString(dumpJson(out)));
}

void PrimaryServerService::logFailure(const QString& line) const
{
    // The line names the route and the error only: headers and bodies (tokens,
    // passwords) are never written.
    logLine(line);
    if (logFile.isEmpty()) return;
    QFile file(logFile);
    if (file.open(QIODevice::Append, kOwnerOnlyFile))
        file.write((DateTime::now().toIso() + QLatin1Char(' ') + line + QLatin1Char('\n')).toUtf8());
}

}  // namespace korval
