/*
 * Keeps the shop's settings and document counters in one stored row, which each write here changes
 * and hands back as re-read from the table. Settings go through the private updateDevice, which
 * checks the values, rewrites the whole row and fires onDeviceUpdated; the overloads taking a user
 * check the role first and then join that path. Counters take a narrower route that touches
 * neither the settings nor the value rules. Where a method reads the row, changes it and writes it
 * back, the transaction opens before the read.
 */
#include "korval_pos/services/helpers/devices/device_helper.h"

#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/helpers/record_values.h"
#include "korval_shared/models/device.h"

namespace korval {

namespace {
const QString kTable = QStringLiteral("device");
}

DeviceHelper::DeviceHelper(SqliteDatabase& database, DatabaseListener* listener) : DataAccessHelper(database, listener) {}

std::optional<Device> DeviceHelper::getDevice() const
{
    // No order is given, so this relies on the table holding a single row, which the check in
    // createDevice keeps true.
    const auto rows = selectRows(kTable, Filter::all(), Page{.limit = 1});
    if (rows.empty()) return std::nullopt;
    return Device::fromMap(rows.front());
}

std::optional<Device> DeviceHelper::createDevice(const Device& device)
{
    // The emptiness check and the insert share one transaction; both refusals below leave it
    // uncommitted, so nothing is stored.
    SqliteDatabase::Transaction tx(database());
    if (getDevice()) {
        reportValidationError(kTable, idText(device.id), QStringLiteral("Device already exists. Use update instead."));
        return std::nullopt;
    }
    // The cloud's record of the shop passes the rules the settings are saved by.
    if (refusedValues(kTable, idText(device.id), RecordValues::device(device))) return std::nullopt;
    Json row = device.toMap();
    stampWrite(row, 1);
    // Inserted directly rather than through insertAndReread, so neither a creation nor
    // onDeviceUpdated is announced from here.
    database().insert(kTable, row);
    auto stored = getDevice();
    tx.commit();
    return stored;
}

Outcome<Device> DeviceHelper::updateDevice(const Device& device)
{
    if (auto refused = refusedValues(kTable, idText(device.id), RecordValues::device(device))) return *refused;
    Json row = device.toMap();
    stampWrite(row, 0);
    SqliteDatabase::Transaction tx(database());
    // Opens its own transaction inside this one, as a savepoint; the outer one keeps the row and
    // the event below together.
    std::optional<Device> stored = updateAndReread<Device>(kTable, row);
    if (!stored) return Refusal{RefusalCode::RecordMissing};
    if (DatabaseListener* l = listener()) DatabaseListener::fire(l->onDeviceUpdated, *stored);
    tx.commit();
    return *stored;
}

std::optional<Device> DeviceHelper::saveCounters(const Device& device)
{
    // Sets the counters and the write stamps alone, so a `device` read earlier cannot put old
    // settings back. RETURNING yields the row as stored without a second query, and no rows means
    // the id matched nothing.
    const auto rows = database().query(
        QStringLiteral("UPDATE device SET currentSell = ?, currentBuy = ?, currentBond = ?, currentJournalEntry = ?, "
                       "syncStatus = 0, lastModified = ? WHERE id = ? RETURNING *"),
        {jText(device.currentSell), jText(device.currentBuy), jText(device.currentBond), jText(device.currentJournalEntry),
         jText(DateTime::now().toIso()), jText(device.id)});
    if (rows.empty()) return std::nullopt;
    Device stored = Device::fromMap(rows.front());
    if (DatabaseListener* l = listener()) DatabaseListener::fire(l->onDeviceUpdated, stored);
    return stored;
}

Outcome<Device> DeviceHelper::writeGlobalDiscount(double percent,
                                                const std::vector<std::pair<QString, bool>>& switches,
                                                CategoryHelper& categories)
{
    SqliteDatabase::Transaction tx(database());
    std::optional<Device> device = getDevice();
    if (!device) return Refusal{RefusalCode::RecordMissing};
    device->globalDiscountPerc = percent;
    // Judges the percent through the value rules before a category is touched; its own commit is
    // still undone if a later step returns early.
    Outcome<Device> stored = updateDevice(*device);
    if (!stored) return stored;
    // An id listed twice is read and written twice, so its last switch holds.
    for (const auto& [id, enabled] : switches) {
        // Read now, so that a change made meanwhile elsewhere is kept.
        std::optional<Category> category = categories.findCategory(id);
        // The transaction rolls the record back with it.
        if (!category) return Refusal{RefusalCode::RecordMissing};
        category->globalDiscountEnabled = enabled;
        if (!categories.updateCategory(*category)) return Refusal{RefusalCode::RecordMissing};
    }
    tx.commit();
    return *stored;
}

namespace {
const QString kSettingsRole = QStringLiteral("settingsManage");
}  // namespace

Outcome<Device> DeviceHelper::updateDevice(const User& actor, const Device& device)
{
    if (auto refused = missingRole(actor, {kSettingsRole})) return *refused;
    return updateDevice(device);
}

Outcome<Device> DeviceHelper::setCostAccounting(const User& actor, bool enabled)
{
    if (auto refused = missingRole(actor, {kSettingsRole})) return *refused;
    SqliteDatabase::Transaction tx(database());
    std::optional<Device> device = getDevice();
    if (!device) return Refusal{RefusalCode::RecordMissing};
    device->costAccountingEnabled = enabled;
    Outcome<Device> stored = updateDevice(*device);
    // A refused update leaves the transaction uncommitted, and the refusal itself is returned.
    if (stored) tx.commit();
    return stored;
}

Outcome<Device> DeviceHelper::saveGlobalDiscount(const User& actor, double percent,
                                                const std::vector<std::pair<QString, bool>>& switches,
                                                CategoryHelper& categories)
{
    if (auto refused = missingRole(actor, {kSettingsRole})) return *refused;
    return writeGlobalDiscount(percent, switches, categories);
}

}  // namespace korval
