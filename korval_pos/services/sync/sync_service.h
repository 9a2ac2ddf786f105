#pragma once
// Cloud sync. This part holds the upload queue's entry point (markForSync) and the
// cloud-origin mark that keeps the cloud's own writes out of it; the socket, the periodic
// upload and the recovery are started here and carried out by the cloud side of the
// service.
#include "korval_pos/services/sync/sync_response.h"
#include "korval_pos/services/stores.h"
#include "korval_shared/models/sync_queue.h"
#include "korval_shared/utils/date_time.h"

#include "korval_shared/utils/json.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QObject;
class QTimer;

namespace korval {

class ActionHandler;
class SocketIoClient;
class SqliteDatabase;
struct RecordType;
struct Device;

class SyncService {
public:
    // What the application around sync does when the cloud asks for it; the database
    // service wires these to itself.
    struct Host {
        std::function<bool()> deviceSetUp;  // it has set itself up for a stored device record
        std::function<void()> loadDevice;   // load the device record and connect to the cloud
        std::function<void()> reloadCaches;     // after the cloud changed the accounts or restored data
        std::function<void()> partialReset;     // the cloud's request to empty the trade tables
    };

    SyncService(const Stores& stores, Host host);
    ~SyncService();
    SyncService(const SyncService&) = delete;
    SyncService& operator=(const SyncService&) = delete;

    // Queues one local change for the upload; "CREATE", "UPDATE" or "DELETE".
    //  - During a cloud write (SqliteDatabase::writeFromCloud), nothing is queued:
    //    what came from the cloud is never sent back.
    //  - "CREATE" and "UPDATE" of a table without a cloud document are never queued
    //    (they could never be sent); "DELETE" is queued for any table.
    //  - The first waiting operation of a record wins, except that "DELETE" replaces a
    //    waiting "UPDATE" and removes a waiting "CREATE" (the cloud never saw it).
    // The check and the write are one transaction; inside a caller's transaction the
    // queue row commits or rolls back with the caller's write. Database errors throw.
    void markForSync(const QString& tableName, const QString& recordId,
                     const QString& operation = QStringLiteral("UPDATE"));

    // The queue tables that have a cloud document for "CREATE" and "UPDATE" (the
    // families of the record-type registry that upload).
    static bool hasCloudDocument(const QString& tableName);

    // The data-access objects sync works through.
    const Stores& stores() const { return m_stores; }

    // The cloud writes open now (SqliteDatabase::writeFromCloud); none outside them.
    int recoveryDepth() const;

    // Applies the cloud's "action" pushes; one for the life of the service.
    ActionHandler& actions() const { return *m_actions; }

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

    // At the first connection: re-pulls the accounts when fewer than the standard chart's.
    void maybeReconcileAccounts();

    // Pulls one table into the database, asynchronously: `done` runs on the event loop
    // with whether the table was stored (never before this call returns). The rows are
    // stored as the cloud's own (queuing nothing) in one synchronous step when the reply
    // is in; pulls never overwrite what only this device knows (balances, stock, local
    // item settings). A failed request is tried again after a back-off that doubles from
    // 0.5 s up to 30 s; after `maxAttempts` failed requests (0: none, until cancelPulls)
    // the pull gives up. Failures are written to the sync log; rows stored before a
    // failure stay.
    using PullDone = std::function<void(bool stored)>;
    static constexpr int kPullAttempts = 10;
    void recoverDataFromServer(const QString& table, PullDone done = {}, int maxAttempts = kPullAttempts);
    // Makes every running pull give up at once (a screen's "stop"); later pulls run.
    void cancelPulls();
    int runningPulls() const;
    // The wait before the attempt after failed attempt `attempt` (0-based).
    static int pullBackoffMs(int attempt);
    std::function<int(int attempt)> retryDelayMs;  // tests shorten the waits

    // The tables of a full recovery, in their order: the registry's families that recover.
    static QStringList fullRecoveryTables();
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
    using RecoveryCallback = std::function<void(const RecoveryProgress&)>;
    // Clears the upload queue, then pulls the tables in order (each until it is stored
    // or cancelPulls), stopping at the first failure; given the result of a failed run,
    // starts again at its failed table. When all are done, each item's stock is rebuilt
    // from its stock movements and the application caches reload. `onProgress` runs
    // after each table, done or failed; `done` once at the end. Asynchronous.
    void recoverAll(RecoveryProgress progress, RecoveryCallback onProgress, RecoveryCallback done);
    // Sets items.qty from the stored movements of each item that has any.
    void rebuildStockFromMovements();

    // Stores the device record from its cloud document and starts the device set-up.
    // False when anything fails (nothing stored by a document that cannot be read).
    bool handleDeviceRecovery(const Json& document);
    // Pairing: sends "join:recovery" with the id on every connect of the recovery
    // socket and stores the device document the cloud then sends under that id.
    // `done` gets handleDeviceRecovery's result. One id at a time (a later call gives the
    // earlier id up); once its document is stored the id is spent: the recovery socket
    // closes and the id is never sent again.
    void pairWithRecoveryId(const QString& recoveryId, std::function<void(bool)> done);

    bool accountsReconciled() const { return m_accountsReconciled; }

    // Every family the shop's tills share (the registry's catchUpTables: the catalogue,
    // users, accounts, purchases, vouchers, financial periods), in the order it is
    // pulled: another till may have changed it while this one was closed or offline. On
    // every connection of the device socket these tables are pulled, one attempt each,
    // before the drain sends anything, and stored as their pushed changes are (a voucher
    // posts, an account keeps this till's balance), so no queued row carries an old copy
    // back over a newer one. A table whose pull failed stays behind: its queued rows wait
    // (the rest of the queue goes) and it is pulled again after a later drain, once a
    // back-off as the pulls' (retryDelayMs when set) has passed.
    static QStringList catalogueTables();
    bool catalogueCatchingUp() const;
    // The catalogue tables not pulled since the last connection.
    QStringList catalogueBehind() const;

    // The device socket's pushes ("action", "data-deleted", "sync-request",
    // "device:partial-reset") are handled in the order they came, from the event loop:
    // record changes in batches of one transaction each, which take at most about
    // kPushBatchMs before the window gets its turn again; the others one at a time. A
    // burst arriving while a batch waits goes after it. A batch whose transaction
    // fails is applied again change by change, each failure logged on its own.
    static constexpr int kPushBatchMs = 10;
    static constexpr int kPushBatchMax = 500;
    std::size_t pendingPushes() const { return m_pushes.size(); }

private:
    // Rows leave only as the cloud's pushes and the upload settle them.
    friend struct SyncRawWrites;  // its own tests

    // A "data-deleted" push: removes the row through the table's own delete applier
    // (whitelisted tables only), queuing nothing.
    void deleteLocalRecord(const QString& tableName, const QString& recordId);
    void closeSockets();
    void closeRecoverySocket();
    void releaseCloudObjects();  // at destruction: nothing of it may outlive the service
    enum class PushKind { Action, DataDeleted, SyncRequest, PartialReset };
    struct Push {
        PushKind kind;
        Json payload;
    };
    void queuePush(PushKind kind, const Json& payload);
    void schedulePushes();
    void applyPushes();
    void applyPush(const Push& push);
    void onSyncRequest(const Json& payload);
    void onDataDeleted(const Json& payload);
    void onPartialReset(const Json& payload);
    void onAction(const Json& payload);
    void pullRequestedTable(const QString& table);
    // `asPushed`: stored as the family's pushed changes are (the catch-up), else as a
    // recovery stores them.
    void storePulledTable(const QString& table, const Json& documents, bool asPushed);
    // The pulled documents less those that would undo a change still queued here. A
    // queued deletion loses to a cloud copy changed after it: the copy is kept and its
    // id goes to `overruled`, whose deletions are then dropped from the queue.
    Json withoutNewerQueuedChanges(const QString& table, const Json& documents, QStringList& overruled) const;
    // After a whole table stored as pushed: deletes here, as the cloud's deletion would,
    // the rows the cloud knew and no longer lists in `pulled` (its reply, unfiltered);
    // the rows it lists with nothing queued are marked as the cloud's ("syncStatus" 1),
    // a row kept for this till's documents as no longer the cloud's (0).
    void dropDeletedWhileAway(const RecordType& family, const Json& pulled);
    void pullTable(const QString& table, PullDone done, int maxAttempts, bool asPushed);
    void catalogueConnected();
    void catchUpCatalogue();
    void catchUpNext(int generation, QStringList tables);
    void catchUpEnded(int generation);
    struct Pull;
    bool pullRunning(const std::shared_ptr<Pull>& pull) const;
    void startPullAttempt(const std::shared_ptr<Pull>& pull);
    void pullFailed(const std::shared_ptr<Pull>& pull, const QString& error);
    void finishPull(const std::shared_ptr<Pull>& pull, bool stored);
    void recoverNext(const std::shared_ptr<RecoveryProgress>& progress, qsizetype index,
                     const RecoveryCallback& onProgress, const RecoveryCallback& done);

    QPointer<SocketIoClient> m_deviceSocket;
    QString m_deviceSocketId;
    bool m_accountsReconciled = false;
    QPointer<SocketIoClient> m_recoverySocket;
    QString m_recoverySocketId;
    QMetaObject::Connection m_pairingJoin;  // sends the current pairing code on connect
    QString m_pairingId;
    std::vector<std::shared_ptr<Pull>> m_pulls;
    QHash<QString, bool> m_requestedPulls;  // table -> asked again while its pull runs
    std::deque<Push> m_pushes;
    QPointer<QTimer> m_pushTimer;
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
    // "KorvalPOS/" and this build's version, by which the cloud knows the client.
    static QString userAgent();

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
    // Removes a "CREATE" or "UPDATE" row that has no document to send, with a line in
    // the sync log.
    void dropUnsendableRow(const SyncQueue& row);
    void refreshPendingSyncCount();

    // Loads the device record when none is cached yet.
    void ensureDeviceInfo();
    // The cloud refused this version as outdated (status 426, "CLIENT_TOO_OLD"): the
    // upload stops for the rest of the process (the rows stay queued) and the version
    // the cloud asked for, when it said, is kept for the screens to show.
    bool clientTooOldSeen() const;
    std::optional<QString> clientMinVersion() const;
    static bool isClientTooOld(int status, const QByteArray& body);
    // Called once, when the refusal is first seen (the screens tell the user).
    std::function<void()> onClientTooOld;

private:
    // Empties the queue, before a recovery replaces this device's data with the cloud's.
    void clearSyncQueue();
    struct Upload;
    struct UploadDeleter {
        void operator()(Upload* upload) const;
    };
    std::unique_ptr<Upload, UploadDeleter> m_upload;
    void initializeUpload();
    void stopUploadTimer();
    // Owns every connection of the cloud calls: gone with the service.
    QObject* cloudContext() const;
    // One REST call to <base>/sync<path> with the device's headers, the connect time-out
    // and the reply size limit; none without a usable cloud address.
    QNetworkReply* sendToCloud(const QByteArray& method, const QString& path, const QByteArray& payload = {});
    // Why a finished call failed, or empty when it got an answer with a status in 200-299.
    static QString cloudCallError(QNetworkReply* reply);
    // `payload`: the document as sent; empty for a call without a body. `sent` runs once
    // the request is out, if it gets that far.
    void sendRequest(const QByteArray& method, const QString& operation, const QString& tableName,
                     const std::optional<QString>& recordId, const QByteArray& payload, ResponseDone done,
                     std::function<void()> sent = {});
    struct DrainRun;
    void drainNext(const std::shared_ptr<DrainRun>& run);
    bool sendNextRow(const std::shared_ptr<DrainRun>& run);
    void prepareNextRow(DrainRun& run);
    ResponseDone settleOnAnswer(const std::shared_ptr<DrainRun>& run, const SyncQueue& row, std::optional<Json> sent);
    void endDrain(const std::shared_ptr<DrainRun>& run);
    void finishDrain(const std::shared_ptr<DrainRun>& run, std::exception_ptr failure);
    // `changesAtSend`: the connection's count of written rows when the row's call went out.
    void settleSent(const SyncQueue& row, const SyncResponse& response, const std::optional<Json>& sent,
                    long long changesAtSend);
    // ---- end of upload ----

    // The auto-sync's drain at once rather than at its next tick (none without it).
    void drainSoon();

    // The catalogue's catch-up after a connection (sync_service_socket.cpp).
    bool catchUpDue() const;
    // Runs `done`'s drain once the running catch-up has ended.
    void drainAfterCatchUp(DrainDone done);
    QStringList m_catalogueBehind;
    bool m_catchUpRunning = false;
    int m_catchUpGeneration = 0;  // one more at each connection
    int m_catchUpFailures = 0;    // catch-ups in a row that left a table behind
    QDeadlineTimer m_catchUpNotBefore;
    std::vector<DrainDone> m_drainsAfterCatchUp;

    SqliteDatabase& m_db;
    Stores m_stores;
    Host m_host;
    std::unique_ptr<ActionHandler> m_actions;
    bool m_autoSyncRunning = false;
    bool m_syncSocketRequested = false;
    bool m_recoverySocketRequested = false;
    std::unique_ptr<Device> m_cachedDevice;
};

}  // namespace korval
