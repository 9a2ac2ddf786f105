#pragma once
// The accounting periods (table "financial_periods"): the current open period, the
// checks before closing one, the balances it closes with, the close itself and the
// automatic close that opens the next period and restarts the journal numbering.
//
// Balance maps are keyed by account number and hold each account's balance as the
// chart holds it (a debit raises a "debtor" account and lowers any other, and every
// posting climbs to the accounts above), so a map read at any time equals the chart's
// balances at that time. Vouchers and journal entries both count.
#include "korval_pos/services/helpers/data_access_helper.h"
#include "korval_pos/services/outcome.h"
#include "korval_shared/models/financial_period.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace korval {

class DeviceHelper;
class Ledger;
struct User;

class FinancialPeriodHelper : public DataAccessHelper {
public:
    FinancialPeriodHelper(SqliteDatabase& database, DatabaseListener* listener, Ledger& ledger, DeviceHelper& devices);

    std::optional<FinancialPeriod> getFinancialPeriodById(const QString& id) const;
    // Latest start first.
    std::vector<FinancialPeriod> findFinancialPeriods(const Filter& filter = {}) const;
    std::vector<FinancialPeriod> getAllFinancialPeriods() const;
    // The open period whose days include today: a period is current from its first
    // day through the whole of its last day. The latest start wins when several are.
    std::optional<FinancialPeriod> getCurrentFinancialPeriod() const;

    // Why the period may not be closed, in a fixed order (PeriodAlreadyClosed,
    // PeriodEndsBeforeStart, PeriodNotEnded, PeriodWithoutTransactions); empty when it
    // may. Transactions are vouchers, journal entries and saved sales dated within its days.
    Refusals validatePeriodForClosing(const FinancialPeriod& period) const;

    // The chart's balances now: with a current period, its opening plus every posting
    // since its start (a period without stored opening balances opens with everything
    // posted before it); without one, the cached accounts' balances.
    BalanceMap calculateCurrentAccountBalances() const;
    // The balances at the end of the period's last day (postings after it are left out).
    BalanceMap calculateClosingBalances(const FinancialPeriod& period) const;

    // Opening, editing and closing a period by hand are refused (MissingRole
    // "suppliers", the role of the finance centre that holds the period pages) unless
    // the acting user may.
    //
    // Closes the stored period with the given balances and the totals worked out from
    // them, by the acting user; gives back the closed period. RecordMissing when there
    // is no such period, PeriodAlreadyClosed for a closed or locked one.
    Outcome<FinancialPeriod> closeFinancialPeriod(const User& actor, const QString& periodId,
                                                  const BalanceMap& balances);
    // Rewrites the whole row ("syncStatus" 0) and announces it (queued as an update);
    // RecordMissing when there is no such row.
    Outcome<FinancialPeriod> updateFinancialPeriod(const User& actor, const FinancialPeriod& period);

    // Closes the latest open period whose last day has passed with its balances at that
    // day's end, opens the period after it with those balances, moves the device's last
    // closing to the new period's end and restarts the journal numbering; all in one
    // transaction. The system closes it: "closedBy" is "system". Refused, nothing
    // written: NoCurrentPeriod when no open period has ended, RecordMissing without a
    // device record. Database errors throw and leave nothing.
    Outcome<FinancialPeriod> autoClosePeriodAndCreateNext();
    // Opens the period after the device's last closing, with empty opening balances.
    // RecordMissing without a device record.
    Outcome<FinancialPeriod> createNextPeriod(const User& actor);
    // Plain insert ("syncStatus" 0; an id is made when it has none), announced as a
    // create. The same dates twice violate the unique index and throw. Gives the id.
    Outcome<QString> insertFinancialPeriod(const User& actor, const FinancialPeriod& period);

    // Cloud changes: written as the cloud states them, queued for nothing.
    void applyServerUpsert(const Json& document);
    void applyServerDelete(const QString& id);

    // Totals of a balance map by the account class of each key (its first digit); group
    // accounts (those with accounts under them in the chart) are left out, since their
    // balances already hold their children's.
    struct Totals {
        double revenue = 0;
        double expenses = 0;
        double assets = 0;
        double liabilities = 0;
        double equity = 0;
        double netIncome() const { return revenue - expenses; }
    };
    Totals totalsOf(const BalanceMap& balances) const;

private:
    QString insertPeriod(const FinancialPeriod& period);
    // False when there is no such row.
    bool writePeriod(const FinancialPeriod& period);
    FinancialPeriod writeClose(const FinancialPeriod& stored, const QString& closedBy, const BalanceMap& balances);
    FinancialPeriod openNextPeriod(const DateTime& after, int months, const BalanceMap& openingBalances);
    // The balance changes of every voucher and journal line dated in [from, until).
    BalanceMap movements(const DateTime& from, const std::optional<DateTime>& until) const;
    BalanceMap openingOf(const FinancialPeriod& period) const;
    // The period's opening plus its postings before `until` (none: all of them).
    BalanceMap balancesWithin(const FinancialPeriod& period, const std::optional<DateTime>& until) const;
    void post(BalanceMap& map, const QString& accountId, double debit, double credit) const;

    Ledger& m_ledger;
    DeviceHelper& m_devices;
};

}  // namespace korval
