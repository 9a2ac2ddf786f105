/*
 * Reads and writes price groups as JSON, with toString giving the text form of toMap. Reading is
 * all or nothing: the first field of the wrong kind throws and no partial group is returned.
 */
#include "korval_shared/models/quick_access.h"

#include "korval_shared/utils/value_readers.h"

namespace korval {

QuickOption QuickOption::fromMap(const Json& map) { return QuickOption{.price = Read::strictReal(map, "price")}; }

Json QuickOption::toMap() const
{
    Json m = Json::object();
    m["price"] = price;
    return m;
}

QuickAccess QuickAccess::fromMap(const Json& map)
{
    QuickAccess group;
    group.name = Read::requiredText(map, "name");

    const Json& openPrice = Read::at(map, "openPrice");
    // Only a JSON boolean passes; 1 or "true" throws, as does a missing field.
    if (!openPrice.is_boolean()) throw ConversionError("field \"openPrice\": expected a boolean");
    group.openPrice = openPrice.get<bool>();

    const Json& options = Read::at(map, "options");
    if (!options.is_array()) throw ConversionError("field \"options\": expected a list");
    for (const Json& option : options) {
        // Checked before the option is read, so a bare number in the list fails with a message
        // naming "options". An empty list is valid and gives a group without prices.
        if (!option.is_object()) throw ConversionError("field \"options\": expected a list of maps");
        group.options.push_back(QuickOption::fromMap(option));
    }
    return group;
}

Json QuickAccess::toMap() const
{
    Json list = Json::array();
    for (const QuickOption& o : options) list.push_back(o.toMap());
    Json m = Json::object();
    m["name"] = jText(name);
    m["openPrice"] = openPrice;
    m["options"] = std::move(list);
    return m;
}

QString QuickAccess::toString() const { return dumpJsonQ(toMap()); }

}  // namespace korval
