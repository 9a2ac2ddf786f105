#pragma once
// The primary's LAN server on port 4242. Start-up binds it to the database service
// and starts it on a primary with the server switched on. It answers the open health
// probe itself, hands "/api/pos" to the terminal API and the rest to the waiter API;
// every request passes the same
// checks first (OPTIONS, JSON bodies), and a failure inside a route is answered without
// its details, which go to "logs/lan_server.log".
#include "korval_pos/services/lan/lan_http_server.h"
#include "korval_shared/models/device.h"
#include "korval_shared/models/session.h"
#include "korval_shared/utils/outcome.h"

#include <QHostAddress>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace korval {

class DatabaseService;
class PosRouter;
class WaiterServer;

class PrimaryServerService {
public:
    static constexpr quint16 kPort = 4242;

    static PrimaryServerService& instance();
    ~PrimaryServerService();

    // The shop record the health reply reads.
    std::function<std::optional<Device>()> deviceSource;
    // A refused sale's reason in English for the waiter app; set by the application,
    // which holds the texts.
    std::function<QString(const Refusal&)> describeRefusal;
    // The primary's own open work session, for the terminals' "/sessions/current".
    std::function<std::optional<Session>()> sessionSource;
    // The primary's own screen beside the peers' writes to the tables' orders: before a
    // batch that writes to a table, `beforeTableWrites` stores what the screen has not
    // saved yet, so that a peer's lines join it; after the commit, `tableOrderChanged`
    // names each table whose order a peer wrote, for the screen to show it as stored.
    std::function<void()> beforeTableWrites;
    std::function<void(const QString& tableId)> tableOrderChanged;
    // New terminal and waiter APIs over the service (their user sessions start empty);
    // sessions survive a stop and a start, not a new binding.
    void bindDatabaseService(DatabaseService& service);
    DatabaseService* databaseService() const { return m_database; }
    WaiterServer* waiterServer() const { return m_waiter.get(); }
    PosRouter* posRouter() const { return m_router.get(); }

    // Listens on `address`:`port`; throws std::runtime_error when it cannot be bound.
    // Does nothing while already listening.
    void start();
    void stop();
    // Why the last start failed, until a start succeeds or the server is stopped: the
    // settings page shows it beside the switch that asked for the server.
    const std::optional<QString>& startFailure() const { return m_startFailure; }
    bool isListening() const { return static_cast<bool>(m_server); }
    // The port bound (the free one chosen for port 0), 0 while stopped.
    quint16 boundPort() const;
    // Waiter apps' WebSockets open now.
    int openWebSockets() const;
    // Connections open now, WebSockets included.
    int openConnections() const;
    // Closes the device's WebSockets: it was revoked or rejected.
    void closeDeviceSockets(const QString& terminalId);

    // Where to listen; tests use 127.0.0.1 and a free port.
    quint16 port = kPort;
    QHostAddress address = QHostAddress(QHostAddress::AnyIPv4);
    // Sizes, time limits and the connection cap, taken at start.
    LanHttpLimits limits;

    // One request through the whole pipeline, on the UI thread.
    LanReply handle(const LanRequest& request);
    // The requests that arrived together, each in a savepoint of one transaction, so
    // that they share one commit (one sync to disk) instead of one each. A request
    // that fails (5xx) rolls back to its savepoint; the replies are handed back only
    // once the commit is done, with the step that waits for it to be on disk (the
    // server runs it off this thread before sending them); a failed commit, or one
    // that did not reach the disk, answers them all with 500.
    LanBatchReplies handleTogether(const std::vector<LanRequest>& requests);
    // Where details of failed routes are written; set by start when empty.
    QString logFile;

private:
    PrimaryServerService();
    LanReply route(const LanRequest& request);
    LanReply health() const;
    // The reply, whose making later (off the UI thread, back on it, or when its turn
    // comes) logs a failure and answers it as a failure of the route.
    LanReply failingAlike(LanReply reply, const QString& logTag, const QString& prefix, const QString& route) const;
    void logFailure(const QString& line) const;

    DatabaseService* m_database = nullptr;
    std::unique_ptr<PosRouter> m_router;
    std::unique_ptr<WaiterServer> m_waiter;
    std::unique_ptr<LanHttpServer> m_server;
    std::optional<QString> m_startFailure;
};

}  // namespace korval
