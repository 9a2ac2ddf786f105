#pragma once
// The cost-accounting switch and the reserved manufacturing accounts it needs:
// 1241 work in progress, 1242 finished goods, 547 labour, 548 overhead. Turning it on
// seeds them and retires the older 130 and 132 when they hold nothing.
#include "korval_pos/services/helpers/data_access_helper.h"
#include "korval_pos/services/outcome.h"
#include "korval_shared/models/account.h"
#include "korval_shared/models/device.h"

#include <QStringList>

#include <vector>

namespace korval {

class AccountHelper;
class DeviceHelper;
class Ledger;
struct User;

struct SeedAccountsReport {
    // Why an account was not handled; the page words it.
    struct Warning {
        enum class Kind { SkippedWithBalance, CreateFailed };
        Kind kind = Kind::SkippedWithBalance;
        QString accountNo;
        QString name;      // CreateFailed: the account's name
        QString parentNo;  // CreateFailed: the parent it needs
        double balance = 0;  // SkippedWithBalance
    };
    std::vector<Account> created;  // in seeding order
    QStringList archived;          // account numbers
    QStringList restored;          // reserved numbers found archived and taken back into use
    std::vector<Warning> warnings;
    bool noOp() const { return created.empty() && archived.isEmpty() && restored.isEmpty() && warnings.empty(); }
};

class ManufacturingHelper : public DataAccessHelper {
public:
    ManufacturingHelper(SqliteDatabase& database, DatabaseListener* listener, AccountHelper& accounts, Ledger& ledger,
                        DeviceHelper& devices);

    // Both need "settingsManage" (else MissingRole, nothing written).
    //
    // Archives 130 and 132 when they hold less than 0.01 (else a warning), un-archives
    // an archived reserved account (balance kept) and creates the missing ones. Safe to
    // repeat. CostAccountingDisabled while the switch is off; RecordMissing without a
    // device record.
    Outcome<SeedAccountsReport> ensureSeededAccounts(const User& actor);
    // Stores the switch on the device record (queued for the cloud); nothing else.
    Outcome<Device> setCostAccountingEnabled(const User& actor, bool enabled);

private:
    // Takes an archived account back into use, balance kept; queued as an update.
    void restoreAccount(const Account& account);

    AccountHelper& m_accounts;
    Ledger& m_ledger;
    DeviceHelper& m_devices;
};

}  // namespace korval
