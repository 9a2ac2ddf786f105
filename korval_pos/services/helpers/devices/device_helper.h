#pragma once
// The single row of table "device": the shop and installation record.
#include "korval_pos/services/helpers/data_access_helper.h"
#include "korval_pos/services/outcome.h"
#include "korval_shared/models/device.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace korval {

class CategoryHelper;
struct Device;
struct User;

class DeviceHelper : public DataAccessHelper {
public:
    DeviceHelper(SqliteDatabase& database, DatabaseListener* listener);

    // The first row of "device", or none while the table is empty.
    std::optional<Device> getDevice() const;
    // Stores the record while the table is empty ("syncStatus" 1: it came from the
    // cloud) and returns it as re-read; reports and returns none when a record exists
    // or its settings break the value rules.
    std::optional<Device> createDevice(const Device& device);
    // The settings' writes of the record, for an acting user holding "settingsManage"
    // (else MissingRole, nothing written); refused otherwise as the writes above.
    Outcome<Device> updateDevice(const User& actor, const Device& device);
    Outcome<Device> setCostAccounting(const User& actor, bool enabled);
    // The shop-wide discount: the percent on the record and, for each category id, its
    // switch (each category written whole and queued as an update), all in one
    // transaction: everything or nothing. Returns the stored record, or why nothing was
    // written: the record's refusal (a percent outside 0 to 100), RecordMissing when
    // there is no record or a category is gone or not stored.
    Outcome<Device> saveGlobalDiscount(const User& actor, double percent,
                                       const std::vector<std::pair<QString, bool>>& switches,
                                       CategoryHelper& categories);

private:
    // The steps of the store's own flows, whose callers checked the right of the
    // document or period they write for: the period closing resets the journal counter,
    // the documents move their counters on.
    friend class FinancialPeriodHelper;
    friend class DocumentCounters;

    // Saves the whole record ("syncStatus" 0) and returns it as re-read, announcing it
    // through onDeviceUpdated. Refused, nothing written: the value rules' reasons (tax
    // and global discount percents, cost rates); RecordMissing when no row has its id.
    Outcome<Device> updateDevice(const Device& device);
    // Saves only the four document counters of the record ("syncStatus" 0) and returns
    // the stored record, announcing it through onDeviceUpdated; none when no row has
    // its id. The document counters' one write.
    std::optional<Device> saveCounters(const Device& device);

    Outcome<Device> writeGlobalDiscount(double percent, const std::vector<std::pair<QString, bool>>& switches,
                                        CategoryHelper& categories);
};

}  // namespace korval
