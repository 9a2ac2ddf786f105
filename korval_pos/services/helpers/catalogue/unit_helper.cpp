/*
 * Stores units of measure for two sources: the units form, through saveUnit, and the cloud,
 * through applyServerUpsert and applyServerDelete. A local save checks the user's role, then the
 * names, then writes through createUnit or updateUnit, which check the names again inside the same
 * outer transaction. Cloud changes skip the role check, the name checks and stampWrite. Clashes
 * are reported as text and returned to the form as a refusal code.
 */
#include "korval_pos/services/helpers/catalogue/unit_helper.h"

#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_pos/services/helpers/list_query_sql.h"
#include "korval_pos/services/helpers/server_apply.h"

namespace korval {

namespace {
const QString kTable = QStringLiteral("units");
// These texts go to the listener or the log; the caller of saveUnit gets the matching RefusalCode
// instead.
const QString kNameTaken = QStringLiteral("Unit name already exists");
const QString kEnglishNameTaken = QStringLiteral("Unit English name already exists");
}  // namespace

UnitHelper::UnitHelper(SqliteDatabase& database, DatabaseListener* listener)
    : DataAccessHelper(database, listener) {}

std::vector<Unit> UnitHelper::findUnits(const Filter& filter, const Page& page) const
{
    return toRecords<Unit>(selectRows(kTable, filter, page));
}

long long UnitHelper::countUnits(const Filter& filter) const { return countRows(kTable, filter); }

std::optional<Unit> UnitHelper::findUnit(const QString& id) const
{
    const auto row = selectById(kTable, id);
    if (!row) return std::nullopt;
    return Unit::fromMap(*row);
}

bool UnitHelper::unitExists(const QString& name) const
{
    return existsValue(kTable, QStringLiteral("name"), jText(name));
}

bool UnitHelper::unitExistsByEnglishName(const QString& nameEn) const
{
    return existsValue(kTable, QStringLiteral("nameEn"), jText(nameEn));
}

// Two units can match, one by name and another by nameEn; the rowid order makes the one with the
// lowest rowid win on each read.
std::optional<Unit> UnitHelper::findUnitByName(const QString& name) const
{
    const auto rows = selectRows(kTable, Filter{"name = ? OR nameEn = ?", {jText(name), jText(name)}},
                                 Page{.limit = 1, .orderBy = SqlText("rowid")});
    if (rows.empty()) return std::nullopt;
    return Unit::fromMap(rows.front());
}

// The two modes differ on purpose of the caller: with a stored unit whose English name is "Box", a
// new unit may be named "Box", but another stored unit may not be renamed to "Box". The Arabic
// name is tested first, so its code wins when both names clash.
std::optional<RefusalCode> UnitHelper::nameClash(const Unit& unit, bool updating)
{
    // An absent or empty English name is not compared, so many units can go without one.
    const bool englishGiven = unit.nameEn && !unit.nameEn->isEmpty();
    if (!updating) {
        if (unitExists(unit.name)) return RefusalCode::UnitNameTaken;
        if (englishGiven && unitExistsByEnglishName(*unit.nameEn)) return RefusalCode::UnitEnglishNameTaken;
        return std::nullopt;
    }
    // The unit's own row is excluded by id; otherwise saving it with its names unchanged would
    // clash with itself.
    const Json self = jText(idText(unit.id));
    // Every other unit counts, not only the first one found: a clash hidden behind the
    // unit itself is still a clash.
    if (database().queryOne(QStringLiteral("SELECT 1 FROM units WHERE (name = ? OR nameEn = ?) AND id != ? LIMIT 1"),
                            {jText(unit.name), jText(unit.name), self}))
        return RefusalCode::UnitNameTaken;
    if (englishGiven && database().queryOne(QStringLiteral("SELECT 1 FROM units WHERE nameEn = ? AND id != ? LIMIT 1"),
                                            {jText(*unit.nameEn), self}))
        return RefusalCode::UnitEnglishNameTaken;
    return std::nullopt;
}

// Checks no role; saveUnit does that before it calls here.
std::optional<Unit> UnitHelper::createUnit(const Unit& given)
{
    Unit unit = given;
    if (unit.id && unit.id->isEmpty()) unit.id.reset();
    // The check and the insert share one transaction, because the schema has no unique name column
    // to catch a duplicate.
    SqliteDatabase::Transaction tx(database());
    if (const auto clash = nameClash(unit, false)) {
        reportValidationError(kTable, idText(unit.id), *clash == RefusalCode::UnitNameTaken ? kNameTaken : kEnglishNameTaken);
        return std::nullopt;
    }
    Json row = unit.toMap();
    stampWrite(row);
    auto stored = insertAndReread<Unit>(kTable, row);
    tx.commit();
    return stored;
}

std::optional<Unit> UnitHelper::updateUnit(const Unit& unit)
{
    const QString id = idText(unit.id);
    SqliteDatabase::Transaction tx(database());
    if (const auto clash = nameClash(unit, true)) {
        // Without this, reportValidationError would label an empty id "new", which is wrong for an
        // update.
        reportValidationError(kTable, id.isEmpty() ? QStringLiteral("unknown") : id,
                              *clash == RefusalCode::UnitNameTaken ? kNameTaken : kEnglishNameTaken);
        return std::nullopt;
    }
    Json row = unit.toMap();
    stampWrite(row);
    auto stored = updateAndReread<Unit>(kTable, row);
    tx.commit();
    return stored;
}

// --- cloud changes -----------------------------------------------------------------

void UnitHelper::applyServerUpsert(const Json& document)
{
    const Unit unit = Unit::fromServer(document);
    if (!unit.id || unit.id->isEmpty()) return;
    database().writeFromCloud([&] {
        // The row is not passed through stampWrite, which would replace its lastModified with the
        // local time.
        Json row = unit.toMap();
        row["syncStatus"] = 1;
        SqliteDatabase::Transaction tx(database());
        upsertServerRow(database(), kTable, row, {"name", "nameEn", "lastModified"});
        // The row is read back first, so a change is announced only for a unit that is really
        // stored; the listener is called before the commit.
        if (findUnit(*unit.id)) announce(kTable, *unit.id, RecordOp::Update);
        tx.commit();
    });
}

void UnitHelper::applyServerDelete(const QString& id)
{
    // A unit the items' sale units still name stays: their documents read its name.
    if (existsValue(QStringLiteral("item_units"), QStringLiteral("unitId"), jText(id))) return;
    removeServerRow(kTable, id);
}

// --- the units screen and form -----------------------------------------------------

ListPage<Unit> UnitHelper::listUnits(const ListQuery& query) const
{
    static const ListShape shape{.searched = {likeOn("name"), likeOn("nameEn")}, .nameColumn = SqlText("name")};
    const ListSql sql = listSql(shape, query);
    // Rows and total use the same filter, so the total covers all matches and not just this page.
    return {findUnits(sql.filter, sql.page), countUnits(sql.filter)};
}

Outcome<Unit> UnitHelper::saveUnit(const User& actor, const Unit& given)
{
    if (auto refused = missingRole(actor, {QStringLiteral("inventoryManage")})) return *refused;
    Unit unit = given;
    // An empty id means a new unit; left in place it would make has_value() true and send the unit
    // to updateUnit.
    if (unit.id && unit.id->isEmpty()) unit.id.reset();
    const bool updating = unit.id.has_value();
    SqliteDatabase::Transaction tx(database());
    // Checked here as well as in the writer because the writer returns only an empty result, which
    // cannot say which name clashed.
    if (const auto clash = nameClash(unit, updating)) {
        reportValidationError(kTable, idText(unit.id), *clash == RefusalCode::UnitNameTaken ? kNameTaken : kEnglishNameTaken);
        return Refusal{*clash};
    }
    const std::optional<Unit> stored = updating ? updateUnit(unit) : createUnit(unit);
    // Clashes were ruled out above, so an empty result from an update means the row is gone.
    // Returning here skips the commit.
    if (!stored) return Refusal{RefusalCode::RecordMissing};
    tx.commit();
    return *stored;
}

}  // namespace korval
