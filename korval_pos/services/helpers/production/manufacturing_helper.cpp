/*
 * Brings the chart of accounts in line with the cost-accounting switch: two retired numbers go
 * out, the reserved ones come in. The switch has to be stored first through
 * setCostAccountingEnabled, because seeding refuses while it is off. Role, device and switch are
 * checked before the transaction opens; inside it each step picks its case from the ledger's
 * account list. An account that can't be created becomes a warning and the rest go on, while a
 * refused archiving ends the run before the commit.
 */
#include "korval_pos/services/helpers/production/manufacturing_helper.h"

#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/devices/device_helper.h"
#include "korval_shared/models/manufacturing_accounts.h"
#include "korval_shared/models/user.h"
#include "korval_shared/utils/bson_id.h"

#include <cmath>

namespace korval {

namespace {

const QString kManufacturingRole = QStringLiteral("settingsManage");

const char* const kManufacturingRetired[] = {"130", "132"};

// The result points into the list passed in, so it holds only while that list stands unchanged. An
// account whose archived flag differs counts as not found, which is why callers ask once for each
// state.
const Account* manufacturingCached(const std::vector<Account>& accounts, const QString& accountNo, bool archived)
{
    for (const Account& a : accounts)
        if (a.accountNo == accountNo && a.archived == archived) return &a;
    return nullptr;
}

}  // namespace

ManufacturingHelper::ManufacturingHelper(SqliteDatabase& database, DatabaseListener* listener, AccountHelper& accounts,
                                         Ledger& ledger, DeviceHelper& devices)
    : DataAccessHelper(database, listener), m_accounts(accounts), m_ledger(ledger), m_devices(devices)
{
}

Outcome<SeedAccountsReport> ManufacturingHelper::ensureSeededAccounts(const User& actor)
{
    if (auto refused = missingRole(actor, {kManufacturingRole})) return *refused;
    const std::optional<Device> device = m_devices.getDevice();
    if (!device) return Refusal{RefusalCode::RecordMissing};
    if (!device->costAccountingEnabled) return Refusal{RefusalCode::CostAccountingDisabled};

    SeedAccountsReport report;
    SqliteDatabase::Transaction tx(database());
    // The chart's own archiving; the switch's right covers it for these two numbers.
    const User archiver{.id = actor.id, .name = actor.name, .roles = {QStringLiteral("bonds")}};
    for (const char* number : kManufacturingRetired) {
        const QString accountNo = QString::fromLatin1(number);
        const Account* old = manufacturingCached(m_ledger.accounts(), accountNo, false);
        if (!old) continue;
        // The tolerance absorbs rounding remains on either side: 0.004 and -0.004 are archived,
        // while 0.01 or -5 keeps the account in use and is reported with its balance.
        if (std::abs(old->balance) < 0.01) {
            const Outcome<int> archived = m_accounts.archiveAccount(archiver, idText(old->id));
            // Returning here leaves the transaction uncommitted, so an archiving done earlier in
            // the loop isn't kept either.
            if (!archived) return archived.refusals();
            report.archived.append(accountNo);
        } else {
            report.warnings.push_back({SeedAccountsReport::Warning::Kind::SkippedWithBalance, accountNo, old->name,
                                       old->parentNo.value_or(QString()), old->balance});
        }
    }
    for (const Account& reserved : manufacturingAccountRecords()) {
        const QString& accountNo = reserved.accountNo;
        const QString parentNo = reserved.parentNo.value_or(QString());
        // An account already in use is left as it stands, which lets the seeding be repeated.
        if (manufacturingCached(m_ledger.accounts(), accountNo, false)) continue;
        // A unique number: an archived one is taken back rather than created again.
        if (const Account* archived = manufacturingCached(m_ledger.accounts(), accountNo, true)) {
            restoreAccount(*archived);
            report.restored.append(accountNo);
            continue;
        }
        // An account without its parent would post balances that reach no group.
        if (!m_ledger.accountByNo(parentNo)) {
            report.warnings.push_back(
                {SeedAccountsReport::Warning::Kind::CreateFailed, accountNo, reserved.name, parentNo, 0});
            continue;
        }
        Account account = reserved;
        // The reserved record serves only as a template; the stored account needs an id of its
        // own.
        account.id = BsonId::generate();
        Outcome<Account> created = m_accounts.insertAccount(account);
        if (!created) {
            report.warnings.push_back(
                {SeedAccountsReport::Warning::Kind::CreateFailed, accountNo, reserved.name, parentNo, 0});
            continue;
        }
        report.created.push_back(*created);
    }
    tx.commit();
    return report;
}

void ManufacturingHelper::restoreAccount(const Account& account)
{
    const QString id = idText(account.id);
    Json values = Json::object();
    // Only the flag and the write stamp go into the update, so the balance and the other columns
    // stay untouched.
    values["archived"] = 0;
    stampWrite(values);
    database().update(QStringLiteral("accounts"), values, QStringLiteral("id = ?"), {jText(id)});
    // Read back after the update, so that the ledger gets the row with its new flag and stamp
    // instead of the archived copy passed in.
    if (const std::optional<Json> row = selectById(QStringLiteral("accounts"), id))
        m_ledger.replaceAfterCommit(Account::fromMap(*row));
    announce(QStringLiteral("accounts"), id, RecordOp::Update);
    refreshAfterCommit(QStringLiteral("accounts"));
}

Outcome<Device> ManufacturingHelper::setCostAccountingEnabled(const User& actor, bool enabled)
{
    // Seeds no accounts; the caller runs ensureSeededAccounts afterwards.
    return m_devices.setCostAccounting(actor, enabled);
}

}  // namespace korval
