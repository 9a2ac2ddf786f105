#include "korval_pos/services/sync/sync_service.h"

#include "korval_pos/services/helpers/devices/device_helper.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_pos/services/sync/action_handler.h"
#include "korval_pos/services/sync/record_types.h"
#include "korval_shared/models/device.h"

namespace korval {

namespace {
const QString kCreate = QStringLiteral("CREATE");
const QString kUpdate = QStringLiteral("UPDATE");
const QString kDelete = QStringLiteral("DELETE");
}  // namespace

SyncService::SyncService(const Stores& stores, Host host)
    : m_db(stores.database), m_stores(stores), m_host(std::move(host)),
      m_actions(std::make_unique<ActionHandler>(m_stores))
{
    initializeUpload();
}

SyncService::~SyncService() { releaseCloudObjects(); }

bool SyncService::hasCloudDocument(const QString& tableName)
{
    const RecordType* family = recordTypeOfTable(tableName);
    return family && family->uploads();
}

int SyncService::recoveryDepth() const { return m_db.cloudWriteDepth(); }

void SyncService::markForSync(const QString& tableName, const QString& recordId, const QString& operation)
{
    if (m_db.writingFromCloud()) return;
    const bool isDelete = operation == kDelete;
    if (!isDelete && !hasCloudDocument(tableName)) return;

    const std::vector<Json> key = {jText(tableName), jText(recordId)};
    if (!isDelete) {
        // Any waiting operation wins over a "CREATE" or "UPDATE": one statement, atomic
        // by itself, which a document posting many records runs once per record. The
        // waiting row's id makes the new row a conflict that is dropped; a one-row VALUES
        // reads the queue in place, where an INSERT … SELECT from the queue itself would
        // first copy what it selects into a temporary table, once per record.
        m_db.execute(QStringLiteral("INSERT INTO sync_queue (id, tableName, recordId, operation, retryCount, createdAt) "
                                    "VALUES ((SELECT id FROM sync_queue WHERE tableName = ?1 AND recordId = ?2 LIMIT 1), "
                                    "?1, ?2, ?3, 0, ?4) ON CONFLICT (id) DO NOTHING"),
                     {key[0], key[1], jText(operation), jText(DateTime::now().toIso())});
        return;
    }
    SqliteDatabase::Transaction tx(m_db);
    const auto waiting = m_db.queryOne(
        QStringLiteral("SELECT operation FROM sync_queue WHERE tableName = ? AND recordId = ? ORDER BY id LIMIT 1"),
        key);
    if (waiting) {
        const Json& op = (*waiting)["operation"];
        const QString waitingOp = op.is_string() ? qs(op.get<std::string>()) : QString();
        if (waitingOp == kDelete) return;  // the first waiting operation wins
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
    auto device = m_stores.devices.getDevice();
    m_cachedDevice = device ? std::make_unique<Device>(std::move(*device)) : nullptr;
}

}  // namespace korval
