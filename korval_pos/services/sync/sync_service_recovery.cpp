// Getting the cloud's data back: table pulls, the full recovery of a paired
// installation, the "/recover" socket and the restore of the device record.
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/helpers/devices/device_helper.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_pos/services/sync/cloud_document_validator.h"
#include "korval_pos/services/sync/record_types.h"
#include "korval_pos/services/sync/reply_size_limit.h"
#include "korval_pos/services/sync/socket_io_client.h"
#include "korval_pos/services/sync/sync_log_service.h"
#include "korval_pos/services/sync/sync_service.h"
#include "korval_shared/models/device.h"
#include "korval_shared/utils/log.h"
#include "korval_shared/utils/value_readers.h"

#include <QHash>
#include <QSet>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace korval {

// --- pulls ----------------------------------------------------------------------------

// One pull on its way: the request out or the wait before the next one. Nothing of it
// blocks; each step is a continuation on the event loop.
struct SyncService::Pull {
    QString table;
    int maxAttempts = 0;
    int failedAttempts = 0;
    bool asPushed = false;  // the catch-up's: stored as the family's pushed changes are
    PullDone done;
    QPointer<QNetworkReply> reply;
    QPointer<QTimer> wait;
};

int SyncService::pullBackoffMs(int attempt) { return std::min(30000, 500 * (1 << std::min(attempt, 6))); }

int SyncService::runningPulls() const { return int(m_pulls.size()); }

void SyncService::recoverDataFromServer(const QString& table, PullDone done, int maxAttempts)
{
    pullTable(table, std::move(done), maxAttempts, false);
}

void SyncService::pullTable(const QString& table, PullDone done, int maxAttempts, bool asPushed)
{
    auto pull = std::make_shared<Pull>();
    pull->table = table;
    pull->maxAttempts = std::max(0, maxAttempts);
    pull->asPushed = asPushed;
    pull->done = std::move(done);
    m_pulls.push_back(pull);
    // Even the first request starts from the event loop: callers never see `done` early.
    QTimer::singleShot(0, cloudContext(), [this, pull] { startPullAttempt(pull); });
}

bool SyncService::pullRunning(const std::shared_ptr<Pull>& pull) const
{
    return std::find(m_pulls.begin(), m_pulls.end(), pull) != m_pulls.end();
}

void SyncService::startPullAttempt(const std::shared_ptr<Pull>& pull)
{
    if (!pullRunning(pull)) return;
    QNetworkReply* reply = sendToCloud("GET", QStringLiteral("/") + pull->table);
    if (!reply) {
        pullFailed(pull, QStringLiteral("no usable cloud address"));
        return;
    }
    pull->reply = reply;
    QObject::connect(reply, &QNetworkReply::finished, cloudContext(), [this, pull, reply] {
        reply->deleteLater();
        pull->reply = nullptr;
        const QString error = cloudCallError(reply);
        if (!error.isEmpty()) {
            pullFailed(pull, error);
            return;
        }
        const auto documents = parseJson(replyBody(reply).toStdString());
        bool stored = false;
        try {
            if (!documents) throw std::invalid_argument("the cloud's reply is not JSON");
            // The one step that writes as the cloud: synchronous, so nothing the user
            // does can fall inside it.
            m_db.writeFromCloud([&] { storePulledTable(pull->table, *documents, pull->asPushed); });
            stored = true;
        } catch (const std::exception& e) {
            SyncLogService::instance().error(QStringLiteral("recoverDataFromServer failed"), QString::fromUtf8(e.what()));
        }
        finishPull(pull, stored);
    });
}

void SyncService::pullFailed(const std::shared_ptr<Pull>& pull, const QString& error)
{
    ++pull->failedAttempts;
    if (pull->maxAttempts > 0 && pull->failedAttempts >= pull->maxAttempts) {
        SyncLogService::instance().logNetworkError(
            QStringLiteral("recoverDataFromServer"),
            QStringLiteral("gave up after %1 attempts: ").arg(pull->failedAttempts) + error,
            QStringLiteral("table: ") + pull->table);
        finishPull(pull, false);
        return;
    }
    const int attempt = pull->failedAttempts - 1;
    const int delayMs = retryDelayMs ? retryDelayMs(attempt) : pullBackoffMs(attempt);
    if (!pullRunning(pull)) return;  // stopped meanwhile
    auto* wait = new QTimer(cloudContext());
    wait->setSingleShot(true);
    pull->wait = wait;
    QObject::connect(wait, &QTimer::timeout, cloudContext(), [this, pull, wait] {
        wait->deleteLater();
        pull->wait = nullptr;
        startPullAttempt(pull);
    });
    wait->start(delayMs);
}

void SyncService::finishPull(const std::shared_ptr<Pull>& pull, bool stored)
{
    if (!pullRunning(pull)) return;  // already ended (stopped)
    m_pulls.erase(std::find(m_pulls.begin(), m_pulls.end(), pull));
    if (QTimer* wait = pull->wait) {
        wait->stop();
        wait->deleteLater();
    }
    if (!stored) logLine(QStringLiteral("Pull of ") + pull->table + QStringLiteral(" failed"));
    if (!pull->done) return;
    // The continuation runs from the event loop: nothing of it may escape into it.
    try {
        pull->done(stored);
    } catch (const std::exception& e) {
        SyncLogService::instance().error(QStringLiteral("After the pull of ") + pull->table,
                                         QString::fromUtf8(e.what()));
    }
}

void SyncService::cancelPulls()
{
    const auto running = m_pulls;
    for (const auto& pull : running) {
        if (!pullRunning(pull)) continue;
        SyncLogService::instance().logNetworkError(QStringLiteral("recoverDataFromServer"),
                                                   QStringLiteral("the pull was stopped"),
                                                   QStringLiteral("table: ") + pull->table);
        if (QNetworkReply* reply = pull->reply) {
            QObject::disconnect(reply, nullptr, cloudContext(), nullptr);
            reply->abort();
            reply->deleteLater();
        }
        finishPull(pull, false);
    }
}

void SyncService::storePulledTable(const QString& table, const Json& pulled, bool asPushed)
{
    if (!pulled.is_array()) throw std::invalid_argument("the pulled " + ss(table) + " are not a JSON array");
    const Json documents = CloudDocumentValidator(m_db).admitted(table, pulled);
    // Any other table: nothing of it is kept here.
    const RecordType* family = recordTypeOfTable(table);
    if (!family || !family->recovers()) return;
    QStringList overruled;
    const Json kept = withoutNewerQueuedChanges(table, documents, overruled);
    // The deletion made before the cloud's change is not sent; should the copy fail to
    // store, the next catch-up brings it.
    for (const QString& id : overruled)
        m_db.remove(QStringLiteral("sync_queue"), QStringLiteral("tableName = ? AND recordId = ? AND operation = 'DELETE'"),
                    {jText(table), jText(id)});
    if (!overruled.isEmpty()) refreshPendingSyncCount();
    if (asPushed && family->applyUpsert) {
        // One transaction for the table, as a batch of pushes: all of it or, failing, none.
        SqliteDatabase::Transaction tx(m_db);
        for (const Json& document : kept) family->applyUpsert(m_stores, document);
        if (family->catchUpDeletes && family->applyDelete) dropDeletedWhileAway(*family, pulled);
        tx.commit();
    } else {
        family->storePulled(m_stores, *family, kept);
    }
    // The cloud no longer holds an item another till deleted after its documents named
    // it: documents pulled here would name nothing, and neither return nor reprint.
    if (family->namesItems != RecordType::ItemsNamed::None) {
        QSet<QString> named;
        for (const Json& document : kept) {
            if (family->namesItems == RecordType::ItemsNamed::ByDocument) {
                named.insert(Read::lenientText(document, "item"));
                continue;
            }
            const auto lines = document.find("items");
            if (lines == document.end() || !lines->is_array()) continue;
            for (const Json& line : *lines)
                if (line.is_object()) named.insert(Read::lenientText(line, "item"));
        }
        named.remove(QString());
        m_stores.items.keepItemsDocumentsName(named.values());
    }
}

void SyncService::dropDeletedWhileAway(const RecordType& family, const Json& pulled)
{
    // Listed counts every document of the reply, one the checks refused as well: the
    // cloud still holds it. A cloud that lists none has lost its data rather than seen
    // each record deleted, and is not followed.
    QSet<QString> listed;
    for (const Json& document : pulled)
        if (document.is_object()) listed.insert(Read::lenientText(document, "_id"));
    listed.remove(QString());
    if (listed.isEmpty()) return;
    // Only rows stored from the cloud with nothing queued: a row made or changed here
    // goes up first, and the cloud decides on it then. The table is a registered family's.
    const QString table = family.table;
    for (const Json& row : m_db.query(QStringLiteral("SELECT id FROM \"") + table +
                                          QStringLiteral("\" WHERE syncStatus = 1 AND id NOT IN "
                                                         "(SELECT recordId FROM sync_queue WHERE tableName = ?)"),
                                      {jText(table)})) {
        const QString id = Read::lenientText(row, "id");
        if (id.isEmpty() || listed.contains(id)) continue;
        logLine(QStringLiteral("[sync] ") + table + u'/' + id +
                QStringLiteral(" no longer on the cloud: deleted while this till was away"));
        family.applyDelete(m_stores, id);
        // One its documents keep is no longer the cloud's: not dealt with again at each
        // connection.
        Json apart = Json::object();
        apart["syncStatus"] = 0;
        m_db.update(table, apart, QStringLiteral("id = ?"), {jText(id)});
    }
    // A row made or changed here that the cloud lists, with nothing of it queued, now
    // holds the cloud's copy: a deletion this till misses later reaches it too.
    Json ids = Json::array();
    for (const QString& id : listed) ids.push_back(jText(id));
    m_db.execute(QStringLiteral("UPDATE \"") + table +
                     QStringLiteral("\" SET syncStatus = 1 WHERE syncStatus = 0 AND id IN (SELECT value FROM json_each(?)) "
                                    "AND id NOT IN (SELECT recordId FROM sync_queue WHERE tableName = ?)"),
                 {ids, jText(table)});
}

Json SyncService::withoutNewerQueuedChanges(const QString& table, const Json& documents, QStringList& overruled) const
{
    struct Waiting {
        std::optional<DateTime> deleted;  // when a waiting deletion was made here
        std::optional<DateTime> changed;  // the local row's "lastModified"
    };
    QHash<QString, Waiting> waiting;
    // The table is a registered family's: never a name the cloud chose.
    for (const Json& row : m_db.query(QStringLiteral("SELECT q.recordId AS recordId, q.operation AS operation, "
                                                     "q.createdAt AS queuedAt, t.lastModified AS lastModified "
                                                     "FROM sync_queue q LEFT JOIN \"") +
                                          table + QStringLiteral("\" t ON t.id = q.recordId WHERE q.tableName = ?"),
                                      {jText(table)})) {
        Waiting& w = waiting[Read::lenientText(row, "recordId")];
        if (Read::lenientText(row, "operation") == QLatin1String("DELETE"))
            w.deleted = DateTime::parse(Read::lenientText(row, "queuedAt")).value_or(DateTime::now());
        const QString stamp = Read::lenientText(row, "lastModified");
        if (!stamp.isEmpty()) w.changed = DateTime::parse(stamp);
    }
    if (waiting.isEmpty()) return documents;
    Json kept = Json::array();
    for (const Json& document : documents) {
        const QString id = Read::lenientText(document, "_id");
        const auto it = waiting.constFind(id);
        if (it != waiting.constEnd()) {
            // The cloud's copy changed when a device edited it ("lastModified") or when
            // the cloud took an upload of it ("updatedAt", a sale's new stock among them);
            // a copy without a readable time counts as older.
            std::optional<DateTime> cloudChanged = DateTime::parse(Read::lenientText(document, "lastModified"));
            const std::optional<DateTime> taken = DateTime::parse(Read::lenientText(document, "updatedAt"));
            if (taken && (!cloudChanged || *taken > *cloudChanged)) cloudChanged = taken;
            if (it->deleted) {
                // A deletion made here loses to a change the cloud holds from after it:
                // the record comes back and the deletion is not sent.
                if (cloudChanged && *cloudChanged > *it->deleted) {
                    logLine(QStringLiteral("[sync] pulled ") + table + u'/' + id +
                            QStringLiteral(" changed after its deletion here: taken, the deletion dropped"));
                    overruled << id;
                    kept.push_back(document);
                    continue;
                }
                logLine(QStringLiteral("[sync] pulled ") + table + u'/' + id +
                        QStringLiteral(" left as it is here: its deletion waits for upload"));
                continue;
            }
            // A change made here after the cloud's copy is not undone: the drain sends it,
            // and the cloud passes it on to the other devices.
            if (it->changed && (!cloudChanged || *it->changed > *cloudChanged)) {
                logLine(QStringLiteral("[sync] pulled ") + table + u'/' + id +
                        QStringLiteral(" left as it is here: a local change waits for upload"));
                continue;
            }
        }
        kept.push_back(document);
    }
    return kept;
}

QStringList SyncService::fullRecoveryTables()
{
    QStringList tables;
    for (const RecordType& family : recordTypes())
        if (family.recovers()) tables << family.table;
    return tables;
}

void SyncService::recoverAll(RecoveryProgress progress, RecoveryCallback onProgress, RecoveryCallback done)
{
    // Before the pulls: nothing queued earlier may overwrite what the cloud holds.
    clearSyncQueue();
    const QStringList tables = fullRecoveryTables();
    qsizetype start = progress.failedTable.isEmpty() ? 0 : tables.indexOf(progress.failedTable);
    if (start < 0) start = 0;
    progress.failedTable.clear();
    recoverNext(std::make_shared<RecoveryProgress>(std::move(progress)), start, onProgress, done);
}

void SyncService::recoverNext(const std::shared_ptr<RecoveryProgress>& progress, qsizetype index,
                              const RecoveryCallback& onProgress, const RecoveryCallback& done)
{
    const QStringList tables = fullRecoveryTables();
    while (index < tables.size() && progress->doneTables.contains(tables[index])) ++index;
    if (index >= tables.size()) {
        try {
            rebuildStockFromMovements();
            m_host.reloadCaches();
        } catch (const std::exception& e) {
            // The data is in; what is derived from it is set again at the next start.
            SyncLogService::instance().error(QStringLiteral("recoverAll: finishing failed"), QString::fromUtf8(e.what()));
        }
        if (done) done(*progress);
        return;
    }
    const QString table = tables[index];
    // A screen's recovery waits for the cloud until it answers or the user stops it.
    recoverDataFromServer(
        table,
        [this, progress, index, table, onProgress, done](bool stored) {
            if (!stored) {
                progress->failedTable = table;
                logLine(QStringLiteral("Recovery stopped at table ") + table);
                if (onProgress) onProgress(*progress);
                if (done) done(*progress);
                return;
            }
            progress->doneTables << table;
            if (onProgress) onProgress(*progress);
            recoverNext(progress, index + 1, onProgress, done);
        },
        0);
}

void SyncService::rebuildStockFromMovements()
{
    m_db.writeFromCloud([this] {
        m_db.execute(QStringLiteral(
            "UPDATE items SET qty = (SELECT COALESCE(SUM(CASE m.type WHEN 'IN' THEN m.quantity "
            "WHEN 'OUT' THEN -m.quantity ELSE 0 END), 0) FROM stock_movements m WHERE m.itemUnit = items.id) "
            "WHERE EXISTS (SELECT 1 FROM stock_movements m WHERE m.itemUnit = items.id)"));
    });
}


// --- device recovery ------------------------------------------------------------------

void SyncService::initializeRecoverySocket()
{
    m_recoverySocketRequested = true;
    try {
        const QString id = m_cachedDevice && !m_cachedDevice->uuid.isEmpty() ? m_cachedDevice->uuid
                                                                             : QStringLiteral("anon");
        if (m_recoverySocket) {
            if (m_recoverySocketId == id && m_recoverySocket->isActive()) return;
            SocketIoClient* old = m_recoverySocket.data();
            m_recoverySocket = nullptr;
            QObject::disconnect(old, nullptr, nullptr, nullptr);
            old->disconnectFromServer();
            old->deleteLater();
        }
        const QUrl base = cloudBaseUrl().value_or(QUrl());
        if (base.isEmpty()) return;
        m_recoverySocketId = id;
        QUrl address = base;
        address.setPath(base.path() + QStringLiteral("/recover"));
        logLine(QStringLiteral("Attempting to connect recovery socket to: ") + address.toString());

        SocketIoClient::Options options;
        options.reconnectionDelayMs = 500;
        auto* socket = new SocketIoClient(address, options);
        m_recoverySocket = socket;
        QObject::connect(socket, &SocketIoClient::connected, socket, [] {
            logLine(QStringLiteral("Recovery socket connected to recover namespace successfully"));
            SyncLogService::instance().log(SyncLogLevel::info, QStringLiteral("Recovery socket connected"));
        });
        QObject::connect(socket, &SocketIoClient::connectError, socket, [](const QString& error) {
            logLine(QStringLiteral("Recovery socket connect error: ") + error);
            SyncLogService::instance().log(SyncLogLevel::error, QStringLiteral("Recovery socket connect error: ") + error);
        });
        QObject::connect(socket, &SocketIoClient::disconnected, socket, [](const QString&) {
            logLine(QStringLiteral("Recovery socket disconnected"));
            SyncLogService::instance().log(SyncLogLevel::warning, QStringLiteral("Recovery socket disconnected"));
        });
        QObject::connect(socket, &SocketIoClient::errorOccurred, socket, [](const QString& error) {
            logLine(QStringLiteral("Recovery socket error: ") + error);
            SyncLogService::instance().log(SyncLogLevel::error, QStringLiteral("Recovery socket error: ") + error);
        });
        QObject::connect(socket, &SocketIoClient::reconnectError, socket, [](const QString& error) {
            logLine(QStringLiteral("Recovery socket reconnect error: ") + error);
            SyncLogService::instance().log(SyncLogLevel::error, QStringLiteral("Recovery socket reconnect error: ") + error);
        });
        socket->connectToServer();
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Recovery socket initialization failed: ") + QString::fromUtf8(e.what()));
        SyncLogService::instance().log(SyncLogLevel::error,
                QStringLiteral("Recovery socket initialization failed: ") + QString::fromUtf8(e.what()));
    }
}

bool SyncService::handleDeviceRecovery(const Json& document)
{
    try {
        if (!CloudDocumentValidator(m_db).admit(QStringLiteral("devices"), document)) return false;
        const Device device = Device::fromServer(document);
        m_stores.devices.createDevice(device);
        m_cachedDevice.reset();
        ensureDeviceInfo();
        return m_cachedDevice != nullptr;
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Device recovery failed: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

void SyncService::pairWithRecoveryId(const QString& recoveryId, std::function<void(bool)> done)
{
    if (!m_recoverySocket) initializeRecoverySocket();
    SocketIoClient* socket = m_recoverySocket.data();
    if (!socket) {
        if (done) done(false);
        return;
    }
    // One code at a time: a code given up (a screen left) is never sent again.
    QObject::disconnect(m_pairingJoin);
    if (!m_pairingId.isEmpty()) socket->off(m_pairingId);
    m_pairingId = recoveryId;
    auto join = [socket, recoveryId] {
        Json payload = Json::object();
        payload["recoveryUuid"] = ss(recoveryId);
        socket->emitEvent(QStringLiteral("join:recovery"), Json::array({payload}));
    };
    m_pairingJoin = QObject::connect(socket, &SocketIoClient::connected, socket, join);
    if (socket->isConnected()) join();
    socket->on(recoveryId, [this, recoveryId, done](const Json& args) {
        if (recoveryId != m_pairingId) return;
        const Json document = args.is_array() && !args.empty() ? args[0] : Json();
        const bool stored = document.is_object() && handleDeviceRecovery(document);
        if (stored) {
            // The code is spent: nothing may present it again (a reconnection after a
            // cloud restart would pair a second device), and the device socket takes over.
            m_pairingId.clear();
            closeRecoverySocket();
        }
        if (done) done(stored);
    });
}

}  // namespace korval
