#include "korval_pos/services/sync/sync_service.h"

#include "korval_pos/services/database_service.h"
#include "korval_pos/services/helpers/devices/device_helper.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_shared/models/device.h"

#include <QSet>
#include <QThread>

namespace korval {

namespace {
const QString kCreate = QStringLiteral("CREATE");
const QString kUpdate = QStringLiteral("UPDATE");
const QString kDelete = QStringLiteral("DELETE");
}  // namespace

SyncService::SyncService(SqliteDatabase& database, DatabaseService& service) : m_db(database), m_service(service)
{
    initializeUpload();
}

SyncService::~SyncService() { releaseCloudObjects(); }

bool SyncService::hasCloudDocument(const QString& tableName)
{
    static const QSet<QString> tables = {
        QStringLiteral("items"),    QStringLiteral("sales"),      QStringLiteral("purchases"),
        QStringLiteral("users"),    QStringLiteral("categories"), QStringLiteral("units"),
        QStringLiteral("accounts"), QStringLiteral("financial_periods"), QStringLiteral("sessions"),
        QStringLiteral("bonds"),    QStringLiteral("stock_movements"),
    };
    return tables.contains(tableName);
}

namespace {
int currentLoopLevel() { return QThread::currentThread()->loopLevel(); }
}  // namespace

void SyncService::beginRecovery() { m_recoveryLoopLevels.push_back(currentLoopLevel()); }

void SyncService::endRecovery()
{
    if (!m_recoveryLoopLevels.empty()) m_recoveryLoopLevels.pop_back();
}

void SyncService::markForSync(const QString& tableName, const QString& recordId, const QString& operation)
{
    // Only the writes of the scope itself: an event loop run inside it serves the user.
    if (!m_recoveryLoopLevels.empty() && m_recoveryLoopLevels.back() == currentLoopLevel()) return;
    const bool isDelete = operation == kDelete;
    if (!isDelete && !hasCloudDocument(tableName)) return;

    const std::vector<Json> key = {jText(tableName), jText(recordId)};
    SqliteDatabase::Transaction tx(m_db);
    const auto waiting = m_db.queryOne(
        QStringLiteral("SELECT operation FROM sync_queue WHERE tableName = ? AND recordId = ? ORDER BY id LIMIT 1"),
        key);
    if (waiting) {
        const Json& op = (*waiting)["operation"];
        const QString waitingOp = op.is_string() ? qs(op.get<std::string>()) : QString();
        if (!isDelete || waitingOp == kDelete) return;  // the first waiting operation wins
        m_db.remove(QStringLiteral("sync_queue"), QStringLiteral("tableName = ? AND recordId = ?"), key);
        // A record the cloud never received is simply not sent; an update gives way to
        // the deletion, as a new row (a drain still holding the old row settles only it).
        if (waitingOp == kCreate) {
            tx.commit();
            return;
        }
    }
    Json row = Json::object();
    row["tableName"] = ss(tableName);
    row["recordId"] = ss(recordId);
    row["operation"] = ss(operation);
    row["retryCount"] = 0;
    row["createdAt"] = ss(DateTime::now().toIso());
    m_db.insert(QStringLiteral("sync_queue"), row);
    tx.commit();
}

void SyncService::stopAutoSync()
{
    stopUploadTimer();
    m_syncSocketRequested = false;
    m_recoverySocketRequested = false;
    closeSockets();
}

void SyncService::refreshDeviceInfo()
{
    auto device = m_service.deviceHelper->getDevice();
    m_cachedDevice = device ? std::make_unique<Device>(std::move(*device)) : nullptr;
}

}  // namespace korval
