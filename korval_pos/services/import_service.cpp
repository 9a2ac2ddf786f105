#include "korval_pos/services/import_service.h"

#include "korval_pos/services/catalogue_file_reader.h"
#include "korval_pos/services/helpers/access/role_rules.h"
#include "korval_pos/services/helpers/catalogue/catalogue_exchange_store.h"
#include "korval_pos/services/helpers/catalogue/plu_codes.h"
#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/value_readers.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace korval {

namespace {

using Kind = CatalogueFault::Kind;

// The file as the worker leaves it: read, or read and checked, or why not.
struct ImportServiceStage {
    Json document;
    CheckedCatalogue checked;
    std::optional<CatalogueFault> fault;
};

QString importServiceText(const Json& row, const char* key)
{
    const auto it = row.find(key);
    return it != row.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

QString importServiceLabel(const Json& row, const char* key)
{
    const auto it = row.find(key);
    return it != row.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QStringLiteral("null");
}

std::optional<Refusal> importServiceRoleRefusal(const User& actor)
{
    if (roles::isAdministrator(actor)) return std::nullopt;
    for (const QString& key : roles::allRoles())
        if (!actor.roles.contains(key)) return Refusal{RefusalCode::MissingRole, {key}};
    return Refusal{RefusalCode::MissingRole, {}};
}

ImportRun importServiceFailure(const CatalogueFault& fault)
{
    return ImportRun{ImportResult::failure(fault.message()), fault};
}

void importServiceRead(ImportServiceStage& stage, const QString& path)
{
    try {
        stage.document = CatalogueFileReader::readDocument(path, ImportService::kMaxFileBytes, ImportService::kMaxDepth);
    } catch (const CatalogueFaultError& e) {
        stage.fault = e.fault();
    } catch (const std::exception& e) {
        stage.fault = CatalogueFault{Kind::FileUnreadable, QString::fromUtf8(e.what())};
    }
}

void importServiceCheck(ImportServiceStage& stage, const CatalogueColumns& columns)
{
    if (stage.fault) return;
    try {
        stage.checked = CatalogueFileReader::check(stage.document, columns);
        stage.document = Json();
    } catch (const CatalogueFaultError& e) {
        stage.fault = e.fault();
    }
}

// An import writes tens of megabytes in one transaction: in the connection's usual page
// cache its pages are pushed out to the log and read back many times over. The cache
// is widened for the import (it grows only as pages are used) and set back after it.
class ImportServiceCacheScope {
public:
    explicit ImportServiceCacheScope(SqliteDatabase& db) : m_db(db)
    {
        const auto row = db.queryOne(QStringLiteral("PRAGMA cache_size"));
        const Json size = row ? row->value("cache_size", Json()) : Json();
        if (!size.is_number_integer()) return;
        m_previous = size.get<long long>();
        db.executeScript(QStringLiteral("PRAGMA cache_size = -131072;"));  // 128 MiB at most
    }
    ~ImportServiceCacheScope()
    {
        if (!m_previous) return;
        try {
            m_db.executeScript(QStringLiteral("PRAGMA cache_size = %1;").arg(*m_previous));
        } catch (const std::exception&) {
            // The wider cache stays: a matter of memory only.
        }
    }
    ImportServiceCacheScope(const ImportServiceCacheScope&) = delete;
    ImportServiceCacheScope& operator=(const ImportServiceCacheScope&) = delete;

private:
    SqliteDatabase& m_db;
    std::optional<long long> m_previous;
};

MetadataReading importServiceMetadata(const ImportServiceStage& stage)
{
    if (stage.fault) return {std::nullopt, stage.fault};
    const Json& metadata = stage.document["metadata"];
    if (!metadata.is_object()) return {std::nullopt, CatalogueFault{Kind::InvalidMetadata, QStringLiteral("metadata")}};
    try {
        return {ExportMetadata::fromMap(metadata), std::nullopt};
    } catch (const std::exception& e) {
        return {std::nullopt, CatalogueFault{Kind::InvalidMetadata, QString::fromUtf8(e.what())}};
    }
}

// One import's writes, inside its transaction.
class ImportServiceWriter {
public:
    ImportServiceWriter(CatalogueExchangeStore& store, ConflictResolution resolution)
        : m_store(store), m_resolution(resolution), m_now(ss(DateTime::now().toIso()))
    {
    }

    void units(std::vector<Json>& rows) { plainRows(CatalogueTable::Units, rows, m_unitIds, m_counts.unitsImported); }
    void categories(std::vector<Json>& rows)
    {
        plainRows(CatalogueTable::Categories, rows, m_categoryIds, m_counts.categoriesImported);
    }

    void items(std::vector<Json>& rows)
    {
        for (Json& row : rows) {
            const QString fileId = importServiceText(row, "id");
            if (const auto match = m_store.firstItemMatch(row)) {
                if (m_resolution == ConflictResolution::Skip) {
                    ++m_counts.duplicatesSkipped;
                    m_skippedItems.insert(fileId);
                    continue;
                }
                if (m_resolution == ConflictResolution::Replace) {
                    replaceItem(*match, row);
                    continue;
                }
                freeNames(CatalogueTable::Items, row);
            }
            insertItem(row);
        }
    }

    void separateSaleUnits(std::vector<Json>& rows)
    {
        for (Json& row : rows) {
            const QString serial = importServiceLabel(row, "serialNo");
            const QString fileItem = importServiceText(row, "item");
            if (m_skippedItems.contains(fileItem)) continue;  // goes with its item, kept as it is
            const auto item = m_itemIds.constFind(fileItem);
            if (item == m_itemIds.constEnd()) {
                leaveOut(Record::SaleUnit, serial, Refusal{RefusalCode::ImportItemMissing},
                         QStringLiteral("ItemUnit ") + serial + QStringLiteral(": its item is not imported"));
                continue;
            }
            const QString label = QStringLiteral("ItemUnit ") + serial;
            if (!importServiceText(row, "serialNo").isEmpty()) {
                if (const auto match = m_store.firstMatch(CatalogueTable::ItemUnits, row)) {
                    if (m_resolution == ConflictResolution::Skip) {
                        ++m_counts.duplicatesSkipped;
                        continue;
                    }
                    if (m_resolution == ConflictResolution::Replace && importServiceText(*match, "item") == *item) {
                        if (refusedSaleUnit(row, importServiceText(*match, "id"), Record::SaleUnit, serial, label)) continue;
                        updateSaleUnit(*match, row);
                        ++m_counts.replaced;
                        m_store.announceRow(CatalogueTable::Items, *item, RecordOp::Update);
                        continue;
                    }
                }
            }
            const QString id = BsonId::generate();
            if (refusedSaleUnit(row, id, Record::SaleUnit, serial, label)) continue;
            insertSaleUnit(row, id, *item);
            m_store.announceRow(CatalogueTable::Items, *item, RecordOp::Update);
        }
    }

    ImportResult result() { return ImportResult::success(std::move(m_counts)); }
    // The rows the file's check left out, listed first.
    void leftOut(const CheckedCatalogue& checked)
    {
        m_counts.errors = checked.errors;
        m_counts.problems = checked.problems;
    }

private:
    using Record = ImportProblem::Record;

    void leaveOut(Record record, const QString& name, Refusal reason, const QString& logLine, const QString& nameEn = {})
    {
        m_counts.errors << logLine;
        m_counts.problems.push_back({record, name, std::move(reason), nameEn.trimmed()});
    }

    // Why the sale unit, to be stored under `ownId`, may not be: a barcode or a PLU
    // number another sale unit holds, as the item form and the scale screen refuse them.
    std::optional<Refusal> saleUnitRefusal(const Json& unit, const QString& ownId)
    {
        const QString serial = importServiceText(unit, "serialNo").trimmed();
        if (!serial.isEmpty() && m_store.barcodeTaken(serial, ownId))
            return Refusal{RefusalCode::SerialNumberTaken, {serial}};
        const Json flag = unit.value("isScaleItem", Json());
        const bool scale = (flag.is_boolean() && flag.get<bool>()) || (flag.is_number() && flag.get<double>() != 0);
        if (!scale) return std::nullopt;
        const std::optional<int> plu = PluCodes::number(PluCodes::typed(importServiceText(unit, "pluCode")));
        if (!plu) return std::nullopt;
        if (const std::optional<QString> holder = m_store.pluCodeHolder(*plu, ownId))
            return Refusal{RefusalCode::PluCodeTaken, {PluCodes::text(*plu), *holder}};
        return std::nullopt;
    }

    // The log's words for a barcode or PLU code taken.
    static QString takenWhy(const Refusal& refused)
    {
        return refused.code == RefusalCode::SerialNumberTaken
                   ? QStringLiteral("the barcode ") + refused.args.value(0) + QStringLiteral(" is used by another item")
                   : QStringLiteral("the PLU code ") + refused.args.value(0) + QStringLiteral(" is used by ") +
                         refused.args.value(1);
    }

    // Leaves the sale unit out, with its reason, when it may not be stored.
    bool refusedSaleUnit(const Json& unit, const QString& ownId, Record record, const QString& name, const QString& label,
                         const QString& nameEn = {})
    {
        const std::optional<Refusal> refused = saleUnitRefusal(unit, ownId);
        if (!refused) return false;
        leaveOut(record, name, *refused, label + QStringLiteral(": ") + takenWhy(*refused), nameEn);
        return true;
    }

    // Some sale unit of the item could be stored, from the file's own units or its
    // separate ones; else the item is left out whole, nothing written for it.
    bool sellable(const Json& row, const Json& units, const std::vector<QString>& ownIds)
    {
        const QString fileId = importServiceText(row, "id");
        if (m_separateItems.contains(fileId)) return true;
        for (std::size_t i = 0; i < units.size(); ++i)
            if (!saleUnitRefusal(units[i], ownIds[i])) return true;
        const QString name = importServiceLabel(row, "name");
        const QString nameEn = importServiceText(row, "nameEn");
        for (std::size_t i = 0; i < units.size(); ++i)
            refusedSaleUnit(units[i], ownIds[i], Record::SaleUnit, name, QStringLiteral("ItemUnit in ") + name, nameEn);
        leaveOut(Record::Item, name, Refusal{RefusalCode::ItemWithoutSaleUnit},
                 QStringLiteral("Item ") + name + QStringLiteral(": no sale unit could be stored"), nameEn);
        return false;
    }

    // Why the unit the item counts its stock in ("unit") would be left out, given the
    // units of the item written before it (a barcode or PLU code one of them takes);
    // none when it would be stored, or the item names none of these units. The item
    // then leaves whole, listed with that reason: stored without it, it would be a good
    // with no base unit.
    bool baseUnitRefused(const Json& row, const Json& units, const std::vector<QString>& ownIds)
    {
        const QString base = importServiceText(row, "unit");
        if (base.isEmpty()) return false;
        QSet<QString> serials;
        QSet<int> plus;
        const auto pluOf = [](const Json& unit) -> std::optional<int> {
            const Json flag = unit.value("isScaleItem", Json());
            const bool scale = (flag.is_boolean() && flag.get<bool>()) || (flag.is_number() && flag.get<double>() != 0);
            if (!scale) return std::nullopt;
            return PluCodes::number(PluCodes::typed(importServiceText(unit, "pluCode")));
        };
        const QString name = importServiceLabel(row, "name");
        const QString nameEn = importServiceText(row, "nameEn");
        for (std::size_t i = 0; i < units.size(); ++i) {
            const QString serial = importServiceText(units[i], "serialNo").trimmed();
            const std::optional<int> plu = pluOf(units[i]);
            std::optional<Refusal> refused = saleUnitRefusal(units[i], ownIds[i]);
            if (!refused && !serial.isEmpty() && serials.contains(serial))
                refused = Refusal{RefusalCode::SerialNumberTaken, {serial}};
            if (!refused && plu && plus.contains(*plu))
                refused = Refusal{RefusalCode::PluCodeTaken, {PluCodes::text(*plu), name}};
            if (importServiceText(units[i], "id") == base) {
                if (!refused) return false;
                const QString why = takenWhy(*refused);
                leaveOut(Record::SaleUnit, name, *refused, QStringLiteral("ItemUnit in ") + name + QStringLiteral(": ") + why, nameEn);
                leaveOut(Record::Item, name, *refused,
                         QStringLiteral("Item ") + name + QStringLiteral(": its base unit was left out: ") + why, nameEn);
                return true;
            }
            if (refused) continue;
            if (!serial.isEmpty()) serials.insert(serial);
            if (plu) plus.insert(*plu);
        }
        return false;
    }

public:
    void setItemsWithSeparateUnits(const QSet<QString>& ids) { m_separateItems = ids; }

private:
    void stamp(Json& values) const
    {
        values["syncStatus"] = 0;
        values["lastModified"] = m_now;
    }

    // Units and categories: matched by their rule, skipped, updated in place or added.
    void plainRows(CatalogueTable table, std::vector<Json>& rows, QHash<QString, QString>& ids, int& imported)
    {
        for (Json& row : rows) {
            const QString fileId = importServiceText(row, "id");
            if (const auto match = m_store.firstMatch(table, row)) {
                const QString existing = importServiceText(*match, "id");
                if (m_resolution == ConflictResolution::Skip) {
                    ++m_counts.duplicatesSkipped;
                    ids.insert(fileId, existing);
                    continue;
                }
                if (m_resolution == ConflictResolution::Replace) {
                    row.erase("id");
                    stamp(row);
                    m_store.updateRow(table, existing, row);
                    m_store.announceRow(table, existing, RecordOp::Update);
                    ids.insert(fileId, existing);
                    ++m_counts.replaced;
                    continue;
                }
                freeNames(table, row);
            }
            const QString id = BsonId::generate();
            row["id"] = ss(id);
            stamp(row);
            m_store.insertRow(table, row);
            m_store.announceRow(table, id, RecordOp::Create);
            ids.insert(fileId, id);
            ++imported;
        }
    }

    // " (2)", " (3)" … until no row has the name; units keep their English names apart too.
    void freeNames(CatalogueTable table, Json& row) const
    {
        const auto freeName = [&](const char* key, bool english) {
            const QString base = importServiceText(row, key);
            if (base.isEmpty() || !m_store.nameTaken(table, base, english)) return;
            for (int n = 2;; ++n) {
                const QString candidate = base + QStringLiteral(" (%1)").arg(n);
                if (!m_store.nameTaken(table, candidate, english)) {
                    row[key] = ss(candidate);
                    return;
                }
            }
        };
        freeName("name", false);
        if (table == CatalogueTable::Units) freeName("nameEn", true);
    }

    // A reference the file makes: the row this import wrote or matched for it; an id of
    // the database's own when one has it; else none.
    Json reference(const QHash<QString, QString>& ids, CatalogueTable table, const Json& row, const char* key) const
    {
        const QString fileValue = importServiceText(row, key);
        if (fileValue.isEmpty()) return nullptr;
        if (const auto it = ids.constFind(fileValue); it != ids.constEnd()) return ss(*it);
        if (table == CatalogueTable::Units && m_store.exists(table, fileValue)) return ss(fileValue);
        return nullptr;
    }

    void insertItem(Json& row)
    {
        const QString fileId = importServiceText(row, "id");
        const QString id = BsonId::generate();
        Json units = row.contains("units") ? std::move(row["units"]) : Json::array();
        row.erase("units");

        std::vector<QString> ownIds;
        for (std::size_t i = 0; i < units.size(); ++i) ownIds.push_back(BsonId::generate());
        if (!sellable(row, units, ownIds) || baseUnitRefused(row, units, ownIds)) return;
        m_itemIds.insert(fileId, id);
        // The sale units go first: the item's search row is then made once with all its
        // barcodes, rather than remade for each unit. One that an earlier one of this
        // item took the barcode or code of is left out.
        const QString name = importServiceLabel(row, "name");
        const QString label = QStringLiteral("ItemUnit in ") + name;
        QHash<QString, QString> stored;
        for (std::size_t i = 0; i < units.size(); ++i) {
            const QString fileUnit = importServiceText(units[i], "id");
            if (refusedSaleUnit(units[i], ownIds[i], Record::SaleUnit, name, label)) continue;
            insertSaleUnit(units[i], ownIds[i], id);
            stored.insert(fileUnit, ownIds[i]);
        }
        row["id"] = ss(id);
        row["qty"] = 0.0;  // stock comes only from documents
        row["category"] = reference(m_categoryIds, CatalogueTable::Categories, row, "category");
        // The file's primary unit when it was stored, else the first one stored.
        QString primary = stored.value(importServiceText(row, "unit"));
        for (std::size_t i = 0; i < units.size() && primary.isEmpty(); ++i)
            if (stored.contains(importServiceText(units[i], "id"))) primary = ownIds[i];
        row["unit"] = ss(primary);
        stamp(row);
        m_store.insertRow(CatalogueTable::Items, row);
        ++m_counts.itemsImported;
        m_store.announceRow(CatalogueTable::Items, id, RecordOp::Create);
    }

    // In place: the item keeps its id, stock and production flag; each of the file's
    // sale units updates the item's unit of the same barcode, else of the same unit and
    // factor (keeping its scale settings), or is added. No unit is removed.
    void replaceItem(const QString& existingId, Json& row)
    {
        Json units = row.contains("units") ? std::move(row["units"]) : Json::array();
        std::vector<Json> stored = m_store.saleUnitsOf(existingId);
        std::vector<bool> taken(stored.size(), false);
        QHash<QString, QString> unitIds;
        std::vector<std::optional<std::size_t>> targets;
        for (const Json& unit : units) {
            const QString serial = importServiceText(unit, "serialNo");
            const Json unitId = reference(m_unitIds, CatalogueTable::Units, unit, "unitId");
            std::optional<std::size_t> target;
            for (std::size_t i = 0; i < stored.size() && !target; ++i)
                if (!taken[i] && !serial.isEmpty() && importServiceText(stored[i], "serialNo") == serial) target = i;
            for (std::size_t i = 0; i < stored.size() && !target; ++i)
                if (!taken[i] && stored[i].value("unitId", Json()) == unitId &&
                    stored[i].value("qty", Json()) == unit.value("qty", Json()))
                    target = i;
            if (target) taken[*target] = true;
            targets.push_back(target);
            unitIds.insert(importServiceText(unit, "id"),
                           target ? importServiceText(stored[*target], "id") : BsonId::generate());
        }
        std::vector<QString> ownIds;
        for (const Json& unit : units) ownIds.push_back(unitIds.value(importServiceText(unit, "id")));
        // The stored item stays as it is when nothing of the file's could sell it.
        if (!sellable(row, units, ownIds) || baseUnitRefused(row, units, ownIds)) return;
        m_itemIds.insert(importServiceText(row, "id"), existingId);

        for (const char* kept : {"id", "units", "qty", "isProductionItem"}) row.erase(kept);
        row["category"] = reference(m_categoryIds, CatalogueTable::Categories, row, "category");
        if (const auto it = unitIds.constFind(importServiceText(row, "unit")); it != unitIds.constEnd())
            row["unit"] = ss(*it);
        else
            row.erase("unit");
        stamp(row);
        m_store.updateRow(CatalogueTable::Items, existingId, row);
        ++m_counts.replaced;

        const QString name = importServiceLabel(row, "name");
        const QString label = QStringLiteral("ItemUnit in ") + name;
        for (std::size_t i = 0; i < units.size(); ++i) {
            Json& unit = units[i];
            if (refusedSaleUnit(unit, ownIds[i], Record::SaleUnit, name, label)) continue;
            if (targets[i]) updateSaleUnit(stored[*targets[i]], unit);
            else insertSaleUnit(unit, ownIds[i], existingId);
        }
        m_store.announceRow(CatalogueTable::Items, existingId, RecordOp::Update);
    }

    // Checked by refusedSaleUnit before.
    void insertSaleUnit(Json& unit, const QString& id, const QString& itemId)
    {
        unit["id"] = ss(id);
        unit["item"] = ss(itemId);
        unit["unitId"] = reference(m_unitIds, CatalogueTable::Units, unit, "unitId");
        stamp(unit);
        m_store.insertRow(CatalogueTable::ItemUnits, unit);
        ++m_counts.itemUnitsImported;
    }

    // The file's unit takes the stored one's place whole, its scale set-up (flag, PLU
    // code, scale unit) included, as a replaced row does; checked by refusedSaleUnit.
    void updateSaleUnit(const Json& stored, Json& unit)
    {
        const QString id = importServiceText(stored, "id");
        for (const char* kept : {"id", "item"}) unit.erase(kept);
        if (unit.contains("unitId")) unit["unitId"] = reference(m_unitIds, CatalogueTable::Units, unit, "unitId");
        if (importServiceText(unit, "serialNo").isEmpty() && !importServiceText(stored, "serialNo").isEmpty())
            unit.erase("serialNo");  // never takes away the barcode the unit has
        stamp(unit);
        m_store.updateRow(CatalogueTable::ItemUnits, id, unit);
    }

    CatalogueExchangeStore& m_store;
    ConflictResolution m_resolution;
    std::string m_now;  // every row's stamp
    QHash<QString, QString> m_unitIds, m_categoryIds, m_itemIds;
    QSet<QString> m_skippedItems;
    QSet<QString> m_separateItems;  // file ids of the items with separate sale units
    ImportResult::Counts m_counts;
};

}  // namespace


ImportService::ImportService(const Stores& stores) : m_stores(stores), m_receiver(std::make_unique<QObject>()) {}

ImportService::~ImportService() = default;

MetadataReading ImportService::readMetadataNow(const QString& path) const
{
    ImportServiceStage stage;
    importServiceRead(stage, path);
    return importServiceMetadata(stage);
}

namespace {

// A continuation runs at once, inside the call, when the work ended before it was attached:
// answers go through the receiver's queue instead, so they never come before the call
// returns nor once the service, and its receiver, is gone.
template <class F>
void importServiceLater(const QPointer<QObject>& receiver, F answer)
{
    if (receiver) QTimer::singleShot(0, receiver.data(), std::move(answer));
}

}  // namespace

void ImportService::getMetadata(const QString& path, std::function<void(MetadataReading)> done)
{
    QtConcurrent::run([path] {
        auto stage = std::make_shared<ImportServiceStage>();
        importServiceRead(*stage, path);
        return std::make_shared<MetadataReading>(importServiceMetadata(*stage));
    }).then(m_receiver.get(), [receiver = QPointer<QObject>(m_receiver.get()), done = std::move(done)](
                                  std::shared_ptr<MetadataReading> reading) {
        importServiceLater(receiver, [done, reading] { done(*reading); });
    });
}

void ImportService::importCatalog(const User& actor, ConflictResolution resolution, const QString& path,
                                  std::function<void(ImportPhase)> phase, std::function<void(Outcome<ImportRun>)> done)
{
    auto report = std::make_shared<std::function<void(ImportPhase)>>(std::move(phase));
    auto finish = std::make_shared<std::function<void(Outcome<ImportRun>)>>(std::move(done));
    if (auto refusal = importServiceRoleRefusal(actor)) {
        QTimer::singleShot(0, m_receiver.get(), [finish, refusal = *refusal] { (*finish)(refusal); });
        return;
    }
    if (*report) (*report)(ImportPhase::Reading);
    const CatalogueColumns columns = CatalogueExchangeStore(m_stores.database, nullptr).columns();
    const QPointer<QObject> receiver(m_receiver.get());
    QtConcurrent::run([path] {
        auto stage = std::make_shared<ImportServiceStage>();
        importServiceRead(*stage, path);
        return stage;
    }).then(receiver.data(), [this, receiver, actor, resolution, columns, report, finish](std::shared_ptr<ImportServiceStage> read) {
        importServiceLater(receiver, [this, receiver, actor, resolution, columns, report, finish, read] {
            if (read->fault) return (*finish)(importServiceFailure(*read->fault));
            if (*report) (*report)(ImportPhase::Validating);
            QtConcurrent::run([read, columns] {
                importServiceCheck(*read, columns);
                return read;
            }).then(receiver.data(), [this, receiver, actor, resolution, report, finish](std::shared_ptr<ImportServiceStage> checked) {
                importServiceLater(receiver, [this, actor, resolution, report, finish, checked] {
                    if (checked->fault) return (*finish)(importServiceFailure(*checked->fault));
                    if (*report) (*report)(ImportPhase::Importing);
                    (*finish)(write(actor, resolution, checked->checked));
                });
            });
        });
    });
}

Outcome<ImportRun> ImportService::importNow(const User& actor, ConflictResolution resolution, const QString& path)
{
    if (auto refusal = importServiceRoleRefusal(actor)) return *refusal;
    ImportServiceStage stage;
    importServiceRead(stage, path);
    importServiceCheck(stage, CatalogueExchangeStore(m_stores.database, nullptr).columns());
    if (stage.fault) return importServiceFailure(*stage.fault);
    return write(actor, resolution, stage.checked);
}

Outcome<ImportRun> ImportService::write(const User& actor, ConflictResolution resolution, CheckedCatalogue& checked)
{
    if (auto refusal = importServiceRoleRefusal(actor)) return *refusal;
    CatalogueExchangeStore store(m_stores.database, &m_stores.listener);
    ImportServiceWriter writer(store, resolution);
    writer.leftOut(checked);
    writer.setItemsWithSeparateUnits(checked.itemsWithSeparateUnits);
    try {
        const ImportServiceCacheScope cache(m_stores.database);
        SqliteDatabase::Transaction tx(m_stores.database);
        store.beginBulkInsert();
        writer.units(checked.units);
        writer.categories(checked.categories);
        writer.items(checked.items);
        writer.separateSaleUnits(checked.itemUnits);
        store.endBulkInsert();
        store.refreshScreensAfterCommit();
        tx.commit();
    } catch (const std::exception& e) {
        return importServiceFailure(CatalogueFault{Kind::WriteFailed, QString::fromUtf8(e.what())});
    }
    return ImportRun{writer.result(), std::nullopt};
}

}  // namespace korval
