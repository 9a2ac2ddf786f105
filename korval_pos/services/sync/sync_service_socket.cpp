// The device socket ("/device"): registration, the cloud's pushes and the one-time
// accounts check; also the cloud address and the device identity the sockets use.
#include "korval_pos/services/helpers/devices/device_helper.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_pos/services/sync/action_handler.h"
#include "korval_pos/services/sync/record_types.h"
#include "korval_pos/services/sync/socket_io_client.h"
#include "korval_pos/services/sync/sync_log_service.h"
#include "korval_pos/services/sync/sync_service.h"
#include "korval_shared/models/device.h"
#include "korval_shared/utils/local_shared.h"
#include "korval_shared/utils/log.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTimer>

#include <exception>
#include <stdexcept>

namespace korval {

namespace {

// Handlers log their own failures; a failing event never reaches the socket.
template <class Fn>
void guarded(const QString& printed, const QString& logged, Fn&& fn)
{
    // Stops exceptions derived from std::exception and writes their text to both logs; anything
    // else thrown by fn still passes through to the caller.
    try {
        fn();
    } catch (const std::exception& e) {
        const QString error = QString::fromUtf8(e.what());
        logLine(printed + error);
        SyncLogService::instance().log(SyncLogLevel::error, logged + QStringLiteral(": ") + error);
    }
}

// An event sent without arguments gives a null Json here. The handlers that need fields test
// is_object() and then do nothing; onPartialReset uses its payload just for the log and resets all
// the same.
Json firstArgument(const Json& args)
{
    return args.is_array() && !args.empty() ? args[0] : Json();
}

QString payloadText(const Json& payload) { return qs(dumpJson(payload)); }

// The exception is meant for the guarded() block around the caller: a number sent where text
// belongs costs one log entry and that event, not the socket.
QString textOrThrow(const Json& value, const char* key)
{
    if (!value.is_string()) throw std::invalid_argument(std::string("\"") + key + "\" is not text");
    return qs(value.get<std::string>());
}

// Sockets are disposed of later: a handler of the socket itself may be the caller.
void dispose(QPointer<SocketIoClient>& socket)
{
    if (!socket) return;
    SocketIoClient* old = socket.data();
    // Cleared before the old socket is taken down, so code that runs during the teardown already
    // finds no socket here.
    socket = nullptr;
    // This also cuts the disconnected handler, so whoever disposes of the device socket has to
    // lower the connected flag itself, as closeSockets() and initializeSyncSocket() do.
    QObject::disconnect(old, nullptr, nullptr, nullptr);
    // Handlers added with on() are taken off by name. An event newly handled in
    // initializeSyncSocket() needs its name in this list too.
    for (const char* event : {"sync-request", "data-deleted", "device:partial-reset", "action"})
        old->off(QLatin1String(event));
    old->disconnectFromServer();
    old->deleteLater();
}

}  // namespace

SocketIoClient* SyncService::deviceSocket() const { return m_deviceSocket.data(); }
SocketIoClient* SyncService::recoverySocket() const { return m_recoverySocket.data(); }

// Pushes that have already arrived stay in m_pushes; closing the sockets does not discard them.
void SyncService::closeSockets()
{
    setDeviceSocketConnected(false);
    dispose(m_deviceSocket);
    closeRecoverySocket();
}

void SyncService::closeRecoverySocket()
{
    QObject::disconnect(m_pairingJoin);
    m_pairingId.clear();
    dispose(m_recoverySocket);
}

// Not to be called from a handler of one of these sockets: the delete would destroy the object
// whose signal is still being delivered. dispose() is the way to go there.
void SyncService::releaseCloudObjects()
{
    // Deleted at once: their pending handler calls, which use this service, go with them.
    for (QPointer<SocketIoClient>* socket : {&m_deviceSocket, &m_recoverySocket}) {
        if (!*socket) continue;
        SocketIoClient* old = socket->data();
        *socket = nullptr;
        QObject::disconnect(old, nullptr, nullptr, nullptr);
        delete old;
    }
}

// May be called repeatedly: an active socket for the same uuid is kept, while an inactive one, or
// one opened for another uuid, is replaced. Failures are logged and do not reach the caller.
void SyncService::initializeSyncSocket()
{
    try {
        ensureDeviceInfo();
        if (!m_cachedDevice || m_cachedDevice->uuid.isEmpty()) return;
        m_syncSocketRequested = true;
        const QString uuid = m_cachedDevice->uuid;
        if (m_deviceSocket) {
            if (m_deviceSocketId == uuid && m_deviceSocket->isActive()) return;
            setDeviceSocketConnected(false);
            dispose(m_deviceSocket);
        }
        // An address that is switched off or refused comes back as no value and ends the set-up
        // here, after any outdated socket has been disposed of.
        const QUrl base = cloudBaseUrl().value_or(QUrl());
        if (base.isEmpty()) return;
        m_deviceSocketId = uuid;

        SocketIoClient::Options options;
        options.query = {{QStringLiteral("uuid"), uuid}};
        QUrl address = base;
        // cloudBaseUrl() has removed trailing slashes, so a base path of "/pos/" gives
        // "/pos/device" and an empty one gives "/device", without a doubled slash.
        address.setPath(base.path() + QStringLiteral("/device"));
        auto* socket = new SocketIoClient(address, options);
        m_deviceSocket = socket;

        // Runs at each connected signal, so the device registers again after a reconnection. The
        // flag is raised first because drainSoon() sends nothing without it.
        QObject::connect(socket, &SocketIoClient::connected, socket, [this, socket, uuid] {
            setDeviceSocketConnected(true);
            logLine(QStringLiteral("Sync socket connected to device namespace successfully"));
            SyncLogService::instance().log(SyncLogLevel::info, QStringLiteral("Sync socket connected"));
            Json payload = Json::object();
            payload["deviceId"] = ss(uuid);
            socket->emitEvent(QStringLiteral("register"), Json::array({payload}));
            // Marks the catch-up as running before it returns, so a drain requested from here on
            // waits in drainAfterCatchUp() instead of sending older copies.
            catalogueConnected();
            if (!m_accountsReconciled) {
                // Set before the check is queued, so a later connection does not ask for it again,
                // whatever its result.
                m_accountsReconciled = true;
                // After the handler, as the connect handler's own work comes first.
                QMetaObject::invokeMethod(socket, [this] { maybeReconcileAccounts(); }, Qt::QueuedConnection);
            }
        });
        QObject::connect(socket, &SocketIoClient::connectError, socket, [](const QString& error) {
            logLine(QStringLiteral("Sync socket connect error: ") + error);
            SyncLogService::instance().log(SyncLogLevel::error, QStringLiteral("Sync socket connect error: ") + error);
        });
        // With the flag down the periodic drain returns at once, and queued changes stay in
        // sync_queue until a connection is back.
        QObject::connect(socket, &SocketIoClient::disconnected, socket, [this](const QString&) {
            setDeviceSocketConnected(false);
            logLine(QStringLiteral("Sync socket disconnected"));
            SyncLogService::instance().log(SyncLogLevel::warning, QStringLiteral("Sync socket disconnected"));
        });
        QObject::connect(socket, &SocketIoClient::errorOccurred, socket, [](const QString& error) {
            logLine(QStringLiteral("Sync socket error: ") + error);
            SyncLogService::instance().log(SyncLogLevel::error, QStringLiteral("Sync socket error: ") + error);
        });
        QObject::connect(socket, &SocketIoClient::reconnectError, socket, [](const QString& error) {
            logLine(QStringLiteral("Sync socket reconnect error: ") + error);
            SyncLogService::instance().log(SyncLogLevel::error, QStringLiteral("Sync socket reconnect error: ") + error);
        });
        // The four events share one queue and are not applied inside the callback. That keeps
        // their order of arrival across kinds, so a deletion cannot overtake an action received
        // before it.
        socket->on(QStringLiteral("sync-request"),
                   [this](const Json& args) { queuePush(PushKind::SyncRequest, firstArgument(args)); });
        socket->on(QStringLiteral("data-deleted"),
                   [this](const Json& args) { queuePush(PushKind::DataDeleted, firstArgument(args)); });
        socket->on(QStringLiteral("device:partial-reset"),
                   [this](const Json& args) { queuePush(PushKind::PartialReset, firstArgument(args)); });
        socket->on(QStringLiteral("action"), [this](const Json& args) { queuePush(PushKind::Action, firstArgument(args)); });
        // Last, so that every handler is in place before the socket can report anything.
        socket->connectToServer();
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Sync socket initialization failed: ") + QString::fromUtf8(e.what()));
        SyncLogService::instance().log(SyncLogLevel::error, QStringLiteral("Sync socket initialization failed: ") + QString::fromUtf8(e.what()));
    }
}

// --- the pushes, in their order ----------------------------------------------------

void SyncService::queuePush(PushKind kind, const Json& payload)
{
    m_pushes.push_back(Push{kind, payload});
    schedulePushes();
}

void SyncService::schedulePushes()
{
    if (m_pushes.empty()) return;
    // A timer rather than a posted call: the event loop runs timers once nothing else
    // waits, so input, painting, the socket's next frames and the window's own timers
    // all get their turn between two batches.
    if (!m_pushTimer) {
        // Owned by the upload's context object, so the timer and its callback end when that is
        // deleted.
        m_pushTimer = new QTimer(cloudContext());
        m_pushTimer->setSingleShot(true);
        QObject::connect(m_pushTimer, &QTimer::timeout, cloudContext(), [this] { applyPushes(); });
    }
    if (!m_pushTimer->isActive()) m_pushTimer->start(0);
}

// One pass applies either a run of record changes in a single transaction or one push of another
// kind. Within the batch limits, Action, DataDeleted, SyncRequest, Action takes three passes: the
// first two together, the pull request alone, then the last action.
void SyncService::applyPushes()
{
    if (m_pushes.empty()) return;
    const auto changesRecords = [](const Push& p) { return p.kind == PushKind::Action || p.kind == PushKind::DataDeleted; };
    if (!changesRecords(m_pushes.front())) {
        const Push push = std::move(m_pushes.front());
        m_pushes.pop_front();
        applyPush(push);
        schedulePushes();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    std::vector<Push> batch;
    try {
        m_db.writeFromCloud([&] {
            SqliteDatabase::Transaction tx(m_db);
            // The first change is taken whatever the clock says, since the time spent getting to
            // write counts too; without that, a slow start could yield an empty batch again and
            // again.
            while (!m_pushes.empty() && changesRecords(m_pushes.front()) && int(batch.size()) < kPushBatchMax &&
                   (batch.empty() || clock.elapsed() < kPushBatchMs)) {
                // Moved into the batch before it is applied, so that after a failure the batch
                // holds every change taken from the queue, the last one included.
                batch.push_back(std::move(m_pushes.front()));
                m_pushes.pop_front();
                applyPush(batch.back());
            }
            tx.commit();
        });
    } catch (const std::exception& e) {
        // A change that fails in its own handler is logged there and does not lead here; a failed
        // commit does. The changes have left m_pushes by now, so they are repeated from the batch,
        // in the same order.
        logLine(QStringLiteral("[sync] a batch of %1 pushed changes failed, applied one by one: ").arg(batch.size()) +
                QString::fromUtf8(e.what()));
        for (const Push& push : batch) applyPush(push);
    }
    // Changes beyond the batch limits, or a push of another kind, may still be waiting.
    schedulePushes();
}

void SyncService::applyPush(const Push& push)
{
    switch (push.kind) {
    case PushKind::Action: onAction(push.payload); break;
    case PushKind::DataDeleted: onDataDeleted(push.payload); break;
    case PushKind::SyncRequest: onSyncRequest(push.payload); break;
    case PushKind::PartialReset: onPartialReset(push.payload); break;
    }
}

void SyncService::onSyncRequest(const Json& payload)
{
    logLine(QStringLiteral("Received sync-request: ") + payloadText(payload));
    guarded(QStringLiteral("Error processing sync-request: "), QStringLiteral("Error processing sync-request"), [&] {
        if (!payload.is_object() || !payload.contains("table") || payload["table"].is_null()) return;
        pullRequestedTable(textOrThrow(payload["table"], "table"));
    });
}

void SyncService::pullRequestedTable(const QString& table)
{
    // One pull per table: a request during its pull has it run once more afterwards, as
    // its reply may predate the change that was announced.
    if (m_requestedPulls.contains(table)) {
        // A flag rather than a count: three requests during one pull lead to one further pull, not
        // three.
        m_requestedPulls[table] = true;
        return;
    }
    m_requestedPulls.insert(table, false);
    // A family the tills share is stored as at the catch-up: as its pushed changes are.
    const RecordType* family = recordTypeOfTable(table);
    pullTable(table, [this, table](bool stored) {
        // The entry has to go before the table is requested again; otherwise the repeat would
        // merely set the flag and no pull would start.
        const bool again = m_requestedPulls.take(table);
        if (!stored) {
            // Given up (logged); the cloud's next request starts afresh.
            logLine(QStringLiteral("Sync request for table ") + table + QStringLiteral(" given up"));
            return;
        }
        logLine(QStringLiteral("Sync completed for table: ") + table);
        if (again) pullRequestedTable(table);
    }, kPullAttempts, family && family->catchUpStep > 0);
}

void SyncService::onDataDeleted(const Json& payload)
{
    logLine(QStringLiteral("Received data-deleted: ") + payloadText(payload));
    guarded(QStringLiteral("Error processing data-deleted: "), QStringLiteral("Error processing data-deleted"), [&] {
        // A missing field is ignored silently, whereas one that is present but null goes on to
        // textOrThrow() and is logged as an error.
        if (!payload.is_object() || !payload.contains("table") || !payload.contains("recordId")) return;
        const QString table = textOrThrow(payload["table"], "table");
        const QString recordId = textOrThrow(payload["recordId"], "recordId");
        deleteLocalRecord(table, recordId);
        logLine(QStringLiteral("Deleted local record: ") + table + u'/' + recordId);
    });
}

void SyncService::deleteLocalRecord(const QString& tableName, const QString& recordId)
{
    const RecordType* family = recordTypeOfTable(tableName);
    if (!family || !family->dataDeletes()) return;
    try {
        // Also reached from within a batch, where applyPushes() is already inside
        // writeFromCloud(), so that call has to allow nesting.
        m_db.writeFromCloud([&] { family->applyDelete(m_stores, recordId); });
    } catch (const std::exception& e) {
        // Ends here so that one failed deletion does not undo the other changes of its batch.
        logLine(QStringLiteral("Error deleting local record ") + tableName + u'/' + recordId + QStringLiteral(": ") +
                QString::fromUtf8(e.what()));
    }
}

void SyncService::onPartialReset(const Json& payload)
{
    logLine(QStringLiteral("[partialReset] received from server: ") + payloadText(payload));
    guarded(QStringLiteral("[partialReset] failed: "), QStringLiteral("[partialReset] failed"), [&] {
        m_host.partialReset();
        logLine(QStringLiteral("[partialReset] complete"));
    });
}

void SyncService::onAction(const Json& payload)
{
    if (!payload.is_object()) return;
    guarded(QStringLiteral("Error processing action: "), QStringLiteral("Error processing action"), [&] {
        // A missing field and an explicit null both become null, and the action is then dropped
        // without an error.
        const Json type = payload.value("type", Json());
        const Json operation = payload.value("operation", Json());
        const Json data = payload.value("data", Json());
        if (type.is_null() || operation.is_null() || data.is_null()) return;
        // All of the change or none of it, also inside a batch.
        SqliteDatabase::Transaction step(m_db);
        m_actions->apply(textOrThrow(type, "type"), textOrThrow(operation, "operation"), data);
        // Skipped when apply() throws, which leaves this change uncommitted while guarded() logs
        // the error.
        step.commit();
    });
}

// --- the catalogue's catch-up at each connection ---------------------------------------

QStringList SyncService::catalogueTables() { return catchUpTables(); }

bool SyncService::catalogueCatchingUp() const { return m_catchUpRunning; }
QStringList SyncService::catalogueBehind() const { return m_catalogueBehind; }
// A default QDeadlineTimer counts as expired, so after a new connection no back-off applies.
bool SyncService::catchUpDue() const { return !m_catalogueBehind.isEmpty() && m_catchUpNotBefore.hasExpired(); }

void SyncService::catalogueConnected()
{
    // Whatever was pulled before may have changed while the socket was away.
    m_catalogueBehind = catalogueTables();
    // Outdates a catch-up still running. If generation 3 is under way and this makes it 4, its
    // remaining replies clear no table, and catchUpEnded(3) starts a fresh round.
    ++m_catchUpGeneration;
    m_catchUpFailures = 0;
    m_catchUpNotBefore = QDeadlineTimer();
    if (!m_catchUpRunning) catchUpCatalogue();
}

void SyncService::catchUpCatalogue()
{
    if (m_catchUpRunning || m_catalogueBehind.isEmpty()) return;
    m_catchUpRunning = true;
    catchUpNext(m_catchUpGeneration, m_catalogueBehind);
}

void SyncService::catchUpNext(int generation, QStringList tables)
{
    if (tables.isEmpty()) {
        catchUpEnded(generation);
        return;
    }
    // Taken from this round's own list. The table stays in m_catalogueBehind until it is stored,
    // and a failed one does not keep the following tables from being pulled.
    const QString table = tables.takeFirst();
    // One attempt: the drain waits for it. A table it leaves behind is pulled again after
    // a later drain, once the catch-up's own back-off allows.
    pullTable(
        table,
        [this, generation, table, tables](bool stored) {
            // A later connection pulls every table again: this reply may predate what it missed.
            if (stored && generation == m_catchUpGeneration) m_catalogueBehind.removeAll(table);
            catchUpNext(generation, tables);
        },
        1, true);
}

void SyncService::catchUpEnded(int generation)
{
    // Cleared first: catchUpCatalogue() would refuse to start while it is set, and syncAllTables()
    // would put the waiting drains back in the list.
    m_catchUpRunning = false;
    if (generation != m_catchUpGeneration) {
        catchUpCatalogue();
        return;
    }
    if (m_catalogueBehind.isEmpty()) {
        m_catchUpFailures = 0;
        logLine(QStringLiteral("[sync] catalogue up to date after connecting"));
    } else {
        // Uses the count before it is raised: the first failure waits for step 0, the second for
        // step 1.
        const int waitMs = retryDelayMs ? retryDelayMs(m_catchUpFailures) : pullBackoffMs(m_catchUpFailures);
        ++m_catchUpFailures;
        m_catchUpNotBefore = QDeadlineTimer(waitMs);
        SyncLogService::instance().warning(QStringLiteral("Catalogue not brought up to date; its queued changes wait: ") +
                                           m_catalogueBehind.join(QStringLiteral(", ")));
    }
    std::vector<DrainDone> waiting;
    // Emptied before the drain starts, so a drain that comes to wait during it joins a new list
    // and no callback is called twice.
    waiting.swap(m_drainsAfterCatchUp);
    if (waiting.empty()) {
        drainSoon();
        return;
    }
    // One drain serves all the waiting callers, and each gets the same result, null when nothing
    // failed. It runs even if some tables are still behind; their rows are skipped.
    syncAllTables([waiting = std::move(waiting)](std::exception_ptr failure) {
        for (const DrainDone& done : waiting)
            if (done) done(failure);
    });
}

void SyncService::drainAfterCatchUp(DrainDone done)
{
    // Added before the catch-up is started, so its end cannot miss this caller. If one is already
    // running, the next line does nothing and the caller waits for that one.
    m_drainsAfterCatchUp.push_back(std::move(done));
    catchUpCatalogue();
}

void SyncService::maybeReconcileAccounts()
{
    guarded(QStringLiteral("[reconcile] failed: "), QStringLiteral("reconcileAccounts failed"), [&] {
        // The standard chart alone has this many accounts; fewer means a pull went wrong.
        constexpr int kStandardChartAccounts = 59;
        const int count = m_stores.accounts.countAccounts();
        // With 58 accounts the re-pull goes ahead; with 59 the check ends here.
        if (count >= kStandardChartAccounts) return;
        logLine(QStringLiteral("[reconcile] local accounts=") + QString::number(count) +
                QStringLiteral(" < 59; re-pulling from server"));
        // The caches are reloaded whether or not the recovery succeeded. The callback has a guard
        // of its own because it may run after the outer one has been left.
        recoverDataFromServer(QStringLiteral("accounts"), [this](bool) {
            guarded(QStringLiteral("[reconcile] failed: "), QStringLiteral("reconcileAccounts failed"),
                    [&] { m_host.reloadCaches(); });
        });
    });
}

}  // namespace korval
