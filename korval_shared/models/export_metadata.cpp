/*
 * Reads and writes the header block of a catalogue file. Reading accepts no gaps: the struct's
 * defaults serve new headers and never fill in for a missing key, so a key added to the reader
 * makes files without it unreadable.
 */
#include "korval_shared/models/export_metadata.h"

#include "korval_shared/utils/value_readers.h"

namespace korval {

namespace {

// Checks for null itself, so that a missing count is reported with its key and is not left to
// Read::integer.
int requiredCount(const Json& map, const char* key)
{
    if (Read::at(map, key).is_null()) throw ConversionError(std::string("field \"") + key + "\": required integer");
    return Read::integer(map, key);
}

}  // namespace

ExportMetadata ExportMetadata::fromMap(const Json& map)
{
    return ExportMetadata{
        .version = Read::requiredText(map, "version"),
        .exportedAt = Read::strictDateTime(map, "exportedAt"),
        .deviceUuid = Read::requiredText(map, "deviceUuid"),
        .shopName = Read::requiredText(map, "shopName"),
        .categoriesCount = requiredCount(map, "categoriesCount"),
        .itemsCount = requiredCount(map, "itemsCount"),
        .itemUnitsCount = requiredCount(map, "itemUnitsCount"),
        .unitsCount = requiredCount(map, "unitsCount"),
    };
}

Json ExportMetadata::toMap() const
{
    // The counts are written as the caller set them; nothing is counted here.
    Json m = Json::object();
    m["version"] = jText(version);
    m["exportedAt"] = jText(exportedAt.toIso());
    m["deviceUuid"] = jText(deviceUuid);
    m["shopName"] = jText(shopName);
    m["categoriesCount"] = categoriesCount;
    m["itemsCount"] = itemsCount;
    m["itemUnitsCount"] = itemUnitsCount;
    m["unitsCount"] = unitsCount;
    return m;
}

}  // namespace korval
