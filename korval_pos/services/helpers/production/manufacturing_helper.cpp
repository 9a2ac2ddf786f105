#include "korval_pos/services/helpers/production/manufacturing_helper.h"

namespace korval {

ManufacturingHelper::ManufacturingHelper(AccountHelper& accounts, Ledger& ledger, DeviceHelper& devices)
    : m_accounts(accounts), m_ledger(ledger), m_devices(devices)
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
