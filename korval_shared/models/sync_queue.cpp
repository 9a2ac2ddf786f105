/*
 * Reads an entry of the upload queue from its row and writes it back without its key. Reading is
 * strict about the key and the retry count: a null in either throws ConversionError instead of
 * being replaced by a default.
 */
#include "korval_shared/models/sync_queue.h"

#include "korval_shared/utils/value_readers.h"

namespace korval {

namespace {

long long requiredKey(const Json& row)
{
    const Json& v = Read::at(row, "id");
    if (!v.is_null()) {
        // The test is on the optional, so a key of 0 is accepted. Text that is no integer falls
        // through to the same error as null.
        if (const auto key = Read::parseInteger(Read::textForm(v))) return *key;
    }
    throw ConversionError("field \"id\": required integer key");
}

int requiredCount(const Json& row, const char* key)
{
    // Null is refused before Read::integer() is called, so the error can name the field.
    if (Read::at(row, key).is_null()) throw ConversionError(std::string("field \"") + key + "\": required integer");
    return Read::integer(row, key);
}

}  // namespace

SyncQueue SyncQueue::fromMap(const Json& row)
{
    return SyncQueue{
        .id = requiredKey(row),
        .tableName = Read::requiredText(row, "tableName"),
        .recordId = Read::requiredText(row, "recordId"),
        .operation = Read::requiredText(row, "operation"),
        .retryCount = requiredCount(row, "retryCount"),
        .createdAt = Read::strictDateTime(row, "createdAt"),
    };
}

Json SyncQueue::toMap() const
{
    Json row = Json::object();
    row["tableName"] = ss(tableName);
    row["recordId"] = ss(recordId);
    row["operation"] = ss(operation);
    row["retryCount"] = retryCount;
    row["createdAt"] = ss(createdAt.toIso());
    return row;
}

}  // namespace korval
