#pragma once
// The record families that travel between this device and the cloud, each once, with
// what it does in every direction: upload of local changes, the listener slots that
// queue, the cloud's pushed changes and deletions, the pull of a whole table, the
// checks a cloud document of it passes and whether the cloud's partial reset empties it.
// Every sync path walks this list; a family without a direction says why.
#include "korval_pos/services/listeners/database_listener.h"
#include "korval_shared/models/record_family.h"
#include "korval_shared/utils/json.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace korval {

class CloudDocumentValidator;
struct Stores;

// The operations on a family's records that go to the upload queue.
class QueuedOps {
public:
    constexpr QueuedOps() = default;
    constexpr QueuedOps(RecordOp op) : m_bits(static_cast<unsigned>(op)) {}  // NOLINT: a one-op set reads as the op
    constexpr QueuedOps operator|(QueuedOps other) const
    {
        QueuedOps both;
        both.m_bits = m_bits | other.m_bits;
        return both;
    }
    constexpr bool contains(RecordOp op) const { return (m_bits & static_cast<unsigned>(op)) != 0; }
    constexpr bool none() const { return m_bits == 0; }

private:
    unsigned m_bits = 0;
};
constexpr QueuedOps operator|(RecordOp a, RecordOp b) { return QueuedOps(a) | b; }

struct RecordType {
    QString table;           // the local table; also its name towards the cloud
    RecordFamily family = RecordFamily::Users;  // as the shopkeeper hears of it
    QStringList cloudTypes;  // the "action" types that carry it (aliases after the first)
    QStringList lineTables;  // tables holding its lines, stored with it
    // The cloud's partial reset empties the table and its line tables.
    bool emptiedByReset = false;
    // Why a cloud document of the family may not be stored, beyond the checks every
    // document passes; none when it may. Unset: no checks of its own.
    std::optional<QString> (*problem)(const CloudDocumentValidator&, const Json& document) = nullptr;

    // Upload: the cloud document of the record for a create (true) or an update; none
    // when the record is gone.
    std::optional<Json> (*serialise)(const Stores&, const QString& id, bool create) = nullptr;
    // The announced changes of its records that go to the upload queue.
    QueuedOps queues;
    // A pushed "action" other than "delete": stores the cloud's document.
    void (*applyUpsert)(const Stores&, const Json& document) = nullptr;
    // Removes a record the cloud deleted: an "action" "delete", and a "data-deleted"
    // push when `deletedByTable`.
    void (*applyDelete)(const Stores&, const QString& id) = nullptr;
    bool deletedByTable = false;
    // A pull: stores the admitted documents of the whole table. The families that have
    // it make the full recovery, in the order of this list.
    void (*storePulled)(const Stores&, const RecordType&, const Json& documents) = nullptr;
    // How its documents name items: each line of "items" by its "item", or the document
    // itself by "item". However they are pulled, an item they name that the shop deleted
    // comes back hidden for them (ItemHelper::keepItemsDocumentsName).
    enum class ItemsNamed { None, ByLines, ByDocument };
    ItemsNamed namesItems = ItemsNamed::None;

    // Shared with the shop's other tills: pulled again on every connection of the device
    // socket, before anything goes up, and stored as its pushed changes are. The catch-up
    // pulls these families by this number, lowest first (a family after those its records
    // name); 0: not pulled then.
    int catchUpStep = 0;
    // At a catch-up that brought the whole table: a row the cloud knew (stored from it or
    // listed at an earlier catch-up, unchanged here since, nothing of it queued) and no
    // longer lists was deleted while this till was away, and goes as the cloud's deletion
    // of it would (`applyDelete`).
    bool catchUpDeletes = false;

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
// The tables the cloud's partial reset empties, each family's with its lines, in the
// order of the list.
QStringList tablesEmptiedByReset();
// The tables of the families pulled on every connection, in their catch-up order.
QStringList catchUpTables();
const RecordType* recordTypeOfTable(const QString& table);
const RecordType* recordTypeOfCloudType(const QString& type);

// Adds a family to the registry for its own lifetime, last (so recovered last): a family
// that ships nowhere, for tests. Nothing may keep a family of the registry across it.
class ScopedRecordType {
public:
    explicit ScopedRecordType(RecordType type);
    ~ScopedRecordType();
    ScopedRecordType(const ScopedRecordType&) = delete;
    ScopedRecordType& operator=(const ScopedRecordType&) = delete;

private:
    QString m_table;
};

// Subscribes the upload queue to the listener: each announced change of a family that
// queues that operation reaches `queue` as (table, record id, "CREATE" | "UPDATE" |
// "DELETE"). The family is looked up at each change, so one registered later is covered.
void subscribeUploadQueue(DatabaseListener& listener,
                          const std::function<void(const QString& table, const QString& recordId,
                                                   const QString& operation)>& queue);

}  // namespace korval
