#pragma once
// Units of measure (table "units"), named in both languages. No name column is unique
// in the schema; the name checks here are the only guard. Units are never deleted
// locally.
#include "korval_pos/services/helpers/data_access_helper.h"
#include "korval_pos/services/outcome.h"
#include "korval_shared/models/unit.h"
#include "korval_shared/utils/list_query.h"

#include <optional>
#include <vector>

namespace korval {

struct User;

class UnitHelper : public DataAccessHelper {
public:
    UnitHelper(SqliteDatabase& database, DatabaseListener* listener);

    std::vector<Unit> findUnits(const Filter& filter, const Page& page = {}) const;
    long long countUnits(const Filter& filter) const;
    std::optional<Unit> findUnit(const QString& id) const;
    bool unitExists(const QString& name) const;
    bool unitExistsByEnglishName(const QString& nameEn) const;
    // The first unit whose Arabic or English name is exactly this text.
    std::optional<Unit> findUnitByName(const QString& name) const;

    // Cloud changes, queued for nothing and without the name checks. A stored unit
    // takes the cloud's names; an insert too is announced as an update.
    void applyServerUpsert(const Json& document);
    void applyServerDelete(const QString& id);

    // --- the units screen and form ----------------------------------------------------
    // A page of the units screen: the text searched literally in both names.
    ListPage<Unit> listUnits(const ListQuery& query) const;
    // A new unit (no id) or a stored one renamed (an id), saying why a write is refused:
    // MissingRole ("inventoryManage"), UnitNameTaken, UnitEnglishNameTaken, or
    // RecordMissing when the edited row is gone.
    Outcome<Unit> saveUnit(const User& actor, const Unit& unit);

private:
    // Refused when another unit has the same Arabic name ("Unit name already exists"),
    // or the same non-empty English name ("Unit English name already exists"); each
    // name is compared with its own column only.
    std::optional<Unit> createUnit(const Unit& unit);
    // Refused when another unit has the Arabic name in either language column, or the
    // same non-empty English name. None when the row is gone.
    std::optional<Unit> updateUnit(const Unit& unit);

    // The clash that refuses the write, if any: the checks of createUnit, or of
    // updateUnit when `updating`.
    std::optional<RefusalCode> nameClash(const Unit& unit, bool updating);
};

}  // namespace korval
