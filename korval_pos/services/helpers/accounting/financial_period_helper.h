#pragma once
// The accounting periods (table "financial_periods"): the current open period, the
// checks before closing one, the figures it closes with, and the close itself, which
// can open the next period in the same transaction.
//
// A period's figures are read from the ledger's postings (LedgerReader), never from
// the balances stored on accounts: its balances are those at the end of its last day,
// each in its account's nature (a group sums its children), keyed by account number;
// its revenue and expenses are its own movements, so an earlier period closed late
// still closes on what happened in it.
#include "korval_pos/services/helpers/data_access_helper.h"
#include "korval_pos/services/outcome.h"
#include "korval_shared/models/financial_period.h"

#include <QHash>
#include <QStringList>

#include <optional>
#include <vector>

namespace korval {

class DeviceHelper;
class Ledger;
class LedgerReader;
struct AccountMovement;
struct LedgerRange;
struct User;

class FinancialPeriodHelper : public DataAccessHelper {
public:
    FinancialPeriodHelper(SqliteDatabase& database, DatabaseListener* listener, Ledger& ledger, LedgerReader& reader,
                          DeviceHelper& devices);

    std::optional<FinancialPeriod> getFinancialPeriodById(const QString& id) const;
    // Latest start first.
    std::vector<FinancialPeriod> findFinancialPeriods(const Filter& filter = {}) const;
    std::vector<FinancialPeriod> getAllFinancialPeriods() const;
    // Every period as the periods list shows it: a closed or locked one with the figures
    // it was closed with, an open one with its revenue, expenses and net income so far
    // (read, not stored).
    std::vector<FinancialPeriod> periodsWithFigures() const;
    // The periods still open, latest start first: those the closing page offers.
    std::vector<FinancialPeriod> findOpenPeriods() const;
    // The open period whose days include today: a period is current from its first
    // day through the whole of its last day. The latest start wins when several are.
    std::optional<FinancialPeriod> getCurrentFinancialPeriod() const;

    // Why the period may not be closed, in a fixed order (PeriodAlreadyClosed,
    // PeriodEndsBeforeStart, PeriodNotEnded, PeriodWithoutTransactions); empty when it
    // may. Transactions are vouchers, journal entries and saved sales dated within its days.
    Refusals validatePeriodForClosing(const FinancialPeriod& period) const;

    // Class totals of a period. Revenue (class 4, credit less debit) and expenses
    // (class 5, debit less credit) are the period's own movements; assets (1), liabilities
    // (2) and equity (3) its closing balances. Whole cents.
    struct Totals {
        qint64 revenueCents = 0;
        qint64 expensesCents = 0;
        qint64 assetsCents = 0;
        qint64 liabilitiesCents = 0;
        qint64 equityCents = 0;
        qint64 netIncomeCents() const { return revenueCents - expensesCents; }
    };
    struct PeriodFigures {
        // Account number -> balance at the end of the period's last day, in the
        // account's nature; accounts at zero are left out.
        BalanceMap balances;
        Totals totals;
    };
    // What the closing page shows and the close stores for this period.
    PeriodFigures calculatePeriodFigures(const FinancialPeriod& period) const;
    // The chart's balances now, from every posting, keyed and signed as above.
    BalanceMap calculateCurrentAccountBalances() const;

    struct CloseChoices {
        QString notes;
        bool isYearEnd = false;
        // Open the period after it (starting the day after its last day, for the shop's
        // "closeEvery" months) with its closing balances as the opening ones.
        bool createNext = true;
    };
    struct Closed {
        FinancialPeriod period;
        // The period opened after it, when one was asked for and made.
        std::optional<FinancialPeriod> next;
        // The next was asked for but a period already starts the day after: the close
        // went through and nothing else was made, the shop record left as it was.
        bool nextAlreadyExists = false;
    };
    // Closes the stored period on its own figures by the acting user, who must be
    // signed in and hold both "bonds" and "settingsManage" (MissingRole otherwise).
    // All or nothing: the close, the next period and the shop's last closing commit
    // together. Refused, nothing written: RecordMissing (no such period, or no shop
    // record when the next is to be made), PeriodAlreadyClosed. Database errors throw
    // and leave nothing.
    Outcome<Closed> closeFinancialPeriod(const User& actor, const QString& periodId, const CloseChoices& choices);
    // Why the user may not close a period (the first right missing); none when they may.
    static std::optional<Refusal> closeRefusal(const User& actor);

    // Opening and editing a period by hand are refused (MissingRole "suppliers", the role
    // of the finance centre that holds the period pages) unless the acting user may.
    //
    // Rewrites the whole row ("syncStatus" 0) and announces it (queued as an update);
    // RecordMissing when there is no such row.
    Outcome<FinancialPeriod> updateFinancialPeriod(const User& actor, const FinancialPeriod& period);
    // Opens the period after the device's last closing, with empty opening balances.
    // RecordMissing without a device record.
    Outcome<FinancialPeriod> createNextPeriod(const User& actor);
    // Plain insert ("syncStatus" 0; an id is made when it has none), announced as a
    // create. The same dates twice violate the unique index and throw. Gives the id.
    Outcome<QString> insertFinancialPeriod(const User& actor, const FinancialPeriod& period);

    // Cloud changes: written as the cloud states them, queued for nothing.
    void applyServerUpsert(const Json& document);
    void applyServerDelete(const QString& id);

private:
    QString insertPeriod(const FinancialPeriod& period);
    // False when there is no such row.
    bool writePeriod(const FinancialPeriod& period);
    // Each account of the chart in its nature, groups summing their children; zeros left out.
    BalanceMap balancesOf(const QHash<QString, AccountMovement>& movements) const;

    Ledger& m_ledger;
    LedgerReader& m_reader;
    DeviceHelper& m_devices;
};

}  // namespace korval
