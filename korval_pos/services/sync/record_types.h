#pragma once
// The record families that travel between this device and the cloud, each once, with
// what it does in every direction: upload of local changes, the listener slots that
// queue them, the cloud's pushed changes and deletions, and the pull of a whole table.
// Every sync path walks this list; a family without a direction says why.
#include "korval_shared/utils/json.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace korval {

class DatabaseListener;
struct SyncStores;

// Queues one change of a family's record: (record id, "CREATE" | "UPDATE" | "DELETE").
using QueueChange = std::function<void(const QString& recordId, const QString& operation)>;

struct RecordType {
    QString table;           // the local table; also its name towards the cloud
    QStringList cloudTypes;  // the "action" types that carry it (aliases after the first)
    QStringList lineTables;  // tables holding its lines, stored with it

    // Upload: the cloud document of the record for a create (true) or an update; none
    // when the record is gone.
    std::optional<Json> (*serialise)(const SyncStores&, const QString& id, bool create) = nullptr;
    // The listener slots whose changes go to the upload queue.
    void (*subscribeQueueing)(DatabaseListener&, const QueueChange&) = nullptr;
    // A pushed "action" other than "delete": stores the cloud's document.
    void (*applyUpsert)(const SyncStores&, const Json& document) = nullptr;
    // Removes a record the cloud deleted: an "action" "delete", and a "data-deleted"
    // push when `deletedByTable`.
    void (*applyDelete)(const SyncStores&, const QString& id) = nullptr;
    bool deletedByTable = false;
    // A pull: stores the admitted documents of the whole table. The families that have
    // it make the full recovery, in the order of this list.
    void (*storePulled)(const SyncStores&, const RecordType&, const Json& documents) = nullptr;

    // Why the directions this family lacks are left out.
    const char* gaps = "";

    bool uploads() const { return serialise != nullptr; }
    bool pushedUpserts() const { return !cloudTypes.isEmpty() && applyUpsert != nullptr; }
    bool pushedDeletes() const { return !cloudTypes.isEmpty() && applyDelete != nullptr; }
    bool dataDeletes() const { return deletedByTable && applyDelete != nullptr; }
    bool recovers() const { return storePulled != nullptr; }
};

// Every family, the full recovery's in its order first.
const std::vector<RecordType>& recordTypes();
const RecordType* recordTypeOfTable(const QString& table);
const RecordType* recordTypeOfCloudType(const QString& type);

// Subscribes the upload queue to the listener slots of every family that queues its
// changes: `queue` gets (table, record id, operation).
void subscribeUploadQueue(DatabaseListener& listener,
                          const std::function<void(const QString& table, const QString& recordId,
                                                   const QString& operation)>& queue);

}  // namespace korval
