#include "korval_pos/services/helpers/production/manufacturing_helper.h"

namespace korval {

ManufacturingHelper::ManufacturingHelper(SqliteDatabase& database, DatabaseListener* listener, AccountHelper& accounts,
                                         Ledger& ledger, DeviceHelper& devices)
    : DataAccessHelper(database, listener), m_accounts(accounts), m_ledger(ledger), m_devices(devices)
{
}

Outcome<SeedAccountsReport> ManufacturingHelper::ensureSeededAccounts(const User&)
{
    return Refusal{RefusalCode::CostAccountingDisabled};
}

Outcome<Device> ManufacturingHelper::setCostAccountingEnabled(const User&, bool)
{
    return Refusal{RefusalCode::RecordMissing};
}

}  // namespace korval
