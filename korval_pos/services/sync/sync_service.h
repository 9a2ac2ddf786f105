#pragma once
// Cloud sync. This part holds the upload queue's entry point (markForSync) and the
// recovery depth that pauses it; the socket, the periodic upload and the recovery are
// started here and carried out by the cloud side of the service.
#include "korval_shared/utils/date_time.h"

#include <QString>

#include <memory>
#include <optional>

namespace korval {

class DatabaseService;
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

    bool isPosTerminal = false;  // set by start-up from the stored device mode
    int pendingSyncCount = 0;
    std::optional<DateTime> lastSyncTime;

private:
    SqliteDatabase& m_db;
    DatabaseService& m_service;
    int m_recoveryDepth = 0;
    bool m_autoSyncRunning = false;
    bool m_syncSocketRequested = false;
    bool m_recoverySocketRequested = false;
    std::unique_ptr<Device> m_cachedDevice;
};

}  // namespace korval
