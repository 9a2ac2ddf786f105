#pragma once
// Cloud sync. This part holds the upload queue's entry point (markForSync) and the
// recovery depth that pauses it; the socket, the periodic upload and the recovery are
// started here and carried out by the cloud side of the service.
#include "korval_pos/services/sync/sync_response.h"
#include "korval_shared/models/sync_queue.h"
#include "korval_shared/utils/date_time.h"

#include "korval_shared/utils/json.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace korval {

class DatabaseService;
class SocketIoClient;
class SqliteDatabase;
struct Device;

class SyncService {
public:
    SyncService(SqliteDatabase& database, DatabaseService& service);
    ~SyncService();
    SyncService(const SyncService&) = delete;
    SyncService& operator=(const SyncService&) = delete;

    // Queues one local change for the upload; "CREATE", "UPDATE" or "DELETE".
    //  - While the recovery depth is above 0 (the cloud's own data being written),
    //    nothing is queued: what came from the cloud is never sent back.
    //  - "CREATE" and "UPDATE" of a table without a cloud document are never queued
    //    (they could never be sent); "DELETE" is queued for any table.
    //  - The first waiting operation of a record wins, except that "DELETE" replaces a
    //    waiting "UPDATE" and removes a waiting "CREATE" (the cloud never saw it).
    // The check and the write are one transaction; inside a caller's transaction the
    // queue row commits or rolls back with the caller's write. Database errors throw.
    void markForSync(const QString& tableName, const QString& recordId,
                     const QString& operation = QStringLiteral("UPDATE"));

    // The queue tables that have a cloud document for "CREATE" and "UPDATE".
    static bool hasCloudDocument(const QString& tableName);

    // Recovery depth: while above 0, markForSync queues nothing. Every write applied
    // from the cloud (table pulls, pushed changes and deletions) runs inside a
    // RecoveryScope.
    void beginRecovery() { ++m_recoveryDepth; }
    void endRecovery()
    {
        if (m_recoveryDepth > 0) --m_recoveryDepth;
    }
    int recoveryDepth() const { return m_recoveryDepth; }

    class RecoveryScope {
    public:
        explicit RecoveryScope(SyncService& sync) : m_sync(sync) { m_sync.beginRecovery(); }
        ~RecoveryScope() { m_sync.endRecovery(); }
        RecoveryScope(const RecoveryScope&) = delete;
        RecoveryScope& operator=(const RecoveryScope&) = delete;

    private:
        SyncService& m_sync;
    };

    // Start operations. For now they only record that they were asked for.
    void startAutoSync();  // not on a POS terminal; at most one timer
    void stopAutoSync();
    void initializeSyncSocket();
    void initializeRecoverySocket();
    bool autoSyncRunning() const { return m_autoSyncRunning; }
    bool syncSocketRequested() const { return m_syncSocketRequested; }
    bool recoverySocketRequested() const { return m_recoverySocketRequested; }

    // Re-reads the device record; its uuid identifies this device to the cloud.
    void refreshDeviceInfo();
    const Device* cachedDevice() const { return m_cachedDevice.get(); }


    // ---- Cloud sockets, pulls and device recovery -------------------------------------
    // (sync_service_socket.cpp, sync_service_recovery.cpp)

    // The "/device" connection; the upload drains only while it is connected. Its
    // connected()/disconnected() signals tell when that changes. None before a device
    // record exists.
    SocketIoClient* deviceSocket() const;
    // The "/recover" connection of an installation without a device record.
    SocketIoClient* recoverySocket() const;

    // A "data-deleted" push: removes the row through the table's own delete applier
    // (whitelisted tables only), queuing nothing.
    void deleteLocalRecord(const QString& tableName, const QString& recordId);
    // At the first connection: re-pulls the accounts when fewer than the standard chart's.
    void maybeReconcileAccounts();

    // Pulls one table into the database, queuing nothing. Pulls never overwrite what
    // only this device knows (balances, stock, local item settings). False when the
    // pull failed (logged); rows stored before the failure stay.
    bool recoverDataFromServer(const QString& table);
    // GET <base>/sync<path>, retried while the cloud cannot be reached or answers with
    // an error status (0.5 s doubling up to 30 s), until cancelPulls(). Returns the
    // parsed body; throws when cancelled or when the body is not JSON.
    Json getWithRetry(const QString& path);
    // Makes pulls waiting for the cloud give up (a screen's "stop"); later pulls run.
    void cancelPulls();
    std::function<int(int attempt)> retryDelayMs;  // tests shorten the waits

    // The tables of a full recovery, in their order.
    static const QStringList& fullRecoveryTables();
    struct RecoveryProgress {
        QStringList doneTables;     // a table counts once it is completely stored
        QString failedTable;        // empty when every table was restored
        bool complete() const { return failedTable.isEmpty(); }
        // Without users and accounts nobody can sign in or post: no going on.
        bool essentialsRestored() const
        {
            return doneTables.contains(QStringLiteral("users")) && doneTables.contains(QStringLiteral("accounts"));
        }
    };
    // Clears the upload queue, then pulls the tables in order, stopping at the first
    // failure; given the result of a failed run, starts again at its failed table. When all are done, each item's
    // stock is rebuilt from its stock movements and the application caches reload.
    RecoveryProgress recoverAll(RecoveryProgress progress = {},
                                const std::function<void(const RecoveryProgress&)>& onProgress = {});
    // Sets items.qty from the stored movements of each item that has any.
    void rebuildStockFromMovements();

    // Stores the device record from its cloud document and starts the device set-up.
    // False when anything fails (nothing stored by a document that cannot be read).
    bool handleDeviceRecovery(const Json& document);
    // Pairing: sends "join:recovery" with the id on every connect of the recovery
    // socket and stores the device document the cloud then sends under that id.
    // `done` gets handleDeviceRecovery's result.
    void pairWithRecoveryId(const QString& recoveryId, std::function<void(bool)> done);

    bool accountsReconciled() const { return m_accountsReconciled; }

private:
    void closeSockets();
    void releaseCloudObjects();  // at destruction: nothing of it may outlive the service
    void onSyncRequest(const Json& payload);
    void onDataDeleted(const Json& payload);
    void onPartialReset(const Json& payload);
    void onAction(const Json& payload);
    void storePulledTable(const QString& table, const Json& documents);
    struct HttpResult {
        int status = 0;           // 0: no reply
        QByteArray body;
        QString error;
    };
    HttpResult cloudGet(const QString& path);  // one attempt

    QPointer<SocketIoClient> m_deviceSocket;
    QString m_deviceSocketId;
    bool m_accountsReconciled = false;
    QPointer<SocketIoClient> m_recoverySocket;
    QString m_recoverySocketId;
    QNetworkAccessManager* m_network = nullptr;
    int m_pullGeneration = 0;  // raised by cancelPulls
    // ---- end of cloud sockets, pulls and device recovery ------------------------------

public:
    bool isPosTerminal = false;  // set by start-up from the stored device mode
    int pendingSyncCount = 0;
    std::optional<DateTime> lastSyncTime;

    // ---- Upload of the queue (sync_service_upload.cpp) ----
    // The cloud API's base address: the environment variable KORVAL_CLOUD_URL, else the
    // setting "cloudBaseUrl", else the local stand-in cloud ("off" in either: no cloud). Only https, or plain http
    // to this machine, is accepted; otherwise none, and every call fails as a network error.
    static std::optional<QUrl> cloudBaseUrl();
    static inline const QString kUserAgent = QStringLiteral("KorvalPOS/2.0.11");

    // The device socket's state, kept by the socket side: the timer drains only while it
    // is connected.
    void setDeviceSocketConnected(bool connected);
    bool deviceSocketConnected() const;

    // One guarded drain of the queue, oldest row first. A drain already running: returns
    // at once and `done` runs at once with no failure. Otherwise `done` runs when the
    // drain ends, with the failure that ended it early, if any.
    using DrainDone = std::function<void(std::exception_ptr)>;
    void syncAllTables(DrainDone done = {});
    bool isSyncing() const;

    // One REST call each; `done` always runs (later, on the event loop) and never sees a
    // network or HTTP failure as anything but a response that is not a success.
    using ResponseDone = std::function<void(const SyncResponse&)>;
    void serverCreate(const QString& tableName, const Json& document, ResponseDone done);
    void serverUpdate(const QString& tableName, const Json& document, const QString& recordId, ResponseDone done);
    void serverDelete(const QString& tableName, const QString& recordId, ResponseDone done);

    // The cloud document of the row's record, or none (record gone, table without one).
    std::optional<Json> getCreatedData(const SyncQueue& row) const;
    std::optional<Json> getUpdatedData(const SyncQueue& row) const;
    // Removes a settled row; otherwise counts one more failed send.
    void updateQueue(const SyncResponse& response, const SyncQueue& row);
    void refreshPendingSyncCount();
    void clearSyncQueue();

    // Loads the device record when none is cached yet.
    void ensureDeviceInfo();
    // A refusal as outdated (status 426) was seen in this process, and the version the
    // cloud asked for, when it said.
    bool clientTooOldSeen() const;
    std::optional<QString> clientMinVersion() const;
    static bool isClientTooOld(int status, const QByteArray& body);

private:
    struct Upload;
    struct UploadDeleter {
        void operator()(Upload* upload) const;
    };
    std::unique_ptr<Upload, UploadDeleter> m_upload;
    void initializeUpload();
    void stopUploadTimer();
    void sendRequest(const QByteArray& method, const QString& operation, const QString& tableName,
                     const std::optional<QString>& recordId, const std::optional<Json>& body, ResponseDone done);
    struct DrainRun;
    void drainNext(const std::shared_ptr<DrainRun>& run);
    void finishDrain(const std::shared_ptr<DrainRun>& run, std::exception_ptr failure);
    void settleSent(const SyncQueue& row, const SyncResponse& response, const std::optional<Json>& sent);
    // ---- end of upload ----

    SqliteDatabase& m_db;
    DatabaseService& m_service;
    int m_recoveryDepth = 0;
    bool m_autoSyncRunning = false;
    bool m_syncSocketRequested = false;
    bool m_recoverySocketRequested = false;
    std::unique_ptr<Device> m_cachedDevice;
};

}  // namespace korval
