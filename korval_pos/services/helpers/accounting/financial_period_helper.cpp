#include "korval_pos/services/helpers/accounting/financial_period_helper.h"

#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/devices/device_helper.h"
#include "korval_shared/models/device.h"
#include "korval_shared/models/user.h"
#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/log.h"

#include <QSet>

#include <stdexcept>

namespace korval {

namespace {

const QString kTable = QStringLiteral("financial_periods");
const QString kOpen = QStringLiteral("open");
const QString kClosed = QStringLiteral("closed");
// Periods are opened, edited and closed in the finance centre; its role is theirs.
const QStringList kPeriodRights{QStringLiteral("suppliers")};

QDate localDate(const DateTime& t) { return t.toLocal().date(); }

// 00:00 of the day after the given one: the exclusive end of a period's last day.
DateTime dayAfter(const DateTime& t)
{
    const QDate next = localDate(t).addDays(1);
    return *DateTime::local(next.year(), next.month(), next.day());
}

Json isoArg(const DateTime& t) { return jText(t.toLocal().toIso()); }

}  // namespace

FinancialPeriodHelper::FinancialPeriodHelper(SqliteDatabase& database, DatabaseListener* listener, Ledger& ledger,
                                             DeviceHelper& devices)
    : DataAccessHelper(database, listener), m_ledger(ledger), m_devices(devices)
{
}

std::optional<FinancialPeriod> FinancialPeriodHelper::getFinancialPeriodById(const QString& id) const
{
    const auto row = selectById(kTable, id);
    if (!row) return std::nullopt;
    return FinancialPeriod::fromMap(*row);
}

std::vector<FinancialPeriod> FinancialPeriodHelper::findFinancialPeriods(const Filter& filter) const
{
    return toRecords<FinancialPeriod>(selectRows(kTable, filter, Page{.orderBy = "startDate DESC"}));
}

std::vector<FinancialPeriod> FinancialPeriodHelper::getAllFinancialPeriods() const
{
    return findFinancialPeriods(Filter::all());
}

std::optional<FinancialPeriod> FinancialPeriodHelper::getCurrentFinancialPeriod() const
{
    // Compared by calendar day: the stored end is 00:00 of the last day, and that whole
    // day still belongs to the period.
    const QDate today = QDate::currentDate();
    for (const FinancialPeriod& p : findFinancialPeriods(Filter{"status = ?", {jText(kOpen)}})) {
        if (localDate(p.startDate) <= today && today <= localDate(p.endDate)) return p;
    }
    return std::nullopt;
}

Refusals FinancialPeriodHelper::validatePeriodForClosing(const FinancialPeriod& period) const
{
    Refusals reasons;
    if (period.isClosed() || period.isLocked()) reasons.push_back({RefusalCode::PeriodAlreadyClosed});
    if (period.endDate < period.startDate) reasons.push_back({RefusalCode::PeriodEndsBeforeStart});
    if (localDate(period.endDate) > QDate::currentDate()) reasons.push_back({RefusalCode::PeriodNotEnded});

    const std::vector<Json> range{isoArg(period.startDate), isoArg(dayAfter(period.endDate))};
    const bool hasTransactions =
        countRows(QStringLiteral("bonds"), Filter{"createdAt >= ? AND createdAt < ?", range}) > 0 ||
        countRows(QStringLiteral("journal_entries"), Filter{"date >= ? AND date < ?", range}) > 0 ||
        countRows(QStringLiteral("sales"),
                  Filter{"createdAt >= ? AND createdAt < ? AND IFNULL(status, '') <> 'open'", range}) > 0;
    if (!hasTransactions) reasons.push_back({RefusalCode::PeriodWithoutTransactions});
    return reasons;
}

void FinancialPeriodHelper::post(BalanceMap& map, const QString& accountId, double debit, double credit) const
{
    const auto& accounts = m_ledger.accounts();
    const auto byId = [&](const QString& id) -> const Account* {
        for (const Account& a : accounts)
            if (a.id && *a.id == id) return &a;
        return nullptr;
    };
    const auto byNo = [&](const QString& no) -> const Account* {
        for (const Account& a : accounts)
            if (a.accountNo == no) return &a;
        return nullptr;
    };
    const Account* level = byId(accountId);
    if (!level) {
        logLine(QStringLiteral("Period balances: account not in the chart: ") + accountId);
        return;
    }
    // The same climb and signs as the balance posting, so the map follows the chart.
    QSet<QString> visited;
    while (level && !visited.contains(level->accountNo)) {
        visited.insert(level->accountNo);
        const bool debtor = level->type == QLatin1String("debtor");
        map[level->accountNo] += debtor ? debit - credit : credit - debit;
        level = level->parentNo ? byNo(*level->parentNo) : nullptr;
    }
}

BalanceMap FinancialPeriodHelper::movements(const DateTime& from, const std::optional<DateTime>& until) const
{
    BalanceMap map;
    std::vector<Json> args{isoArg(from)};
    if (until) args.push_back(isoArg(*until));

    // Vouchers without a number were never posted to the balances.
    const QString bonds = QStringLiteral("SELECT fromAccount, toAccount, price FROM bonds "
                                         "WHERE serialNo <> '' AND createdAt >= ?") +
                          (until ? QStringLiteral(" AND createdAt < ?") : QString()) + QStringLiteral(" ORDER BY rowid");
    for (const Json& row : database().query(bonds, args)) {
        const double price = row["price"].is_number() ? row["price"].get<double>() : 0.0;
        post(map, qs(row["toAccount"].get<std::string>()), price, 0);
        post(map, qs(row["fromAccount"].get<std::string>()), 0, price);
    }

    const QString lines = QStringLiteral("SELECT l.accountId, l.debit, l.credit FROM journal_entry_lines l "
                                         "JOIN journal_entries e ON e.id = l.journalEntryId WHERE e.date >= ?") +
                          (until ? QStringLiteral(" AND e.date < ?") : QString()) + QStringLiteral(" ORDER BY l.rowid");
    for (const Json& row : database().query(lines, args)) {
        const double debit = row["debit"].is_number() ? row["debit"].get<double>() : 0.0;
        const double credit = row["credit"].is_number() ? row["credit"].get<double>() : 0.0;
        post(map, qs(row["accountId"].get<std::string>()), debit, credit);
    }
    return map;
}

BalanceMap FinancialPeriodHelper::openingOf(const FinancialPeriod& period) const
{
    if (!period.openingBalances.isEmpty()) return period.openingBalances;
    // A first period has no stored opening: the chart now, less what was posted since.
    BalanceMap opening;
    for (const Account& a : m_ledger.accounts()) opening[a.accountNo] = a.balance;
    const BalanceMap since = movements(period.startDate, std::nullopt);
    for (auto it = since.cbegin(); it != since.cend(); ++it) opening[it.key()] -= it.value();
    return opening;
}

BalanceMap FinancialPeriodHelper::balancesWithin(const FinancialPeriod& period, const std::optional<DateTime>& until) const
{
    BalanceMap map = openingOf(period);
    const BalanceMap moved = movements(period.startDate, until);
    for (auto it = moved.cbegin(); it != moved.cend(); ++it) map[it.key()] += it.value();
    return map;
}

BalanceMap FinancialPeriodHelper::calculateCurrentAccountBalances() const
{
    const auto current = getCurrentFinancialPeriod();
    if (!current) {
        // The accounts' balances already hold every posting.
        BalanceMap map;
        for (const Account& a : m_ledger.accounts()) map[a.accountNo] = a.balance;
        return map;
    }
    return balancesWithin(*current, std::nullopt);
}

BalanceMap FinancialPeriodHelper::calculateClosingBalances(const FinancialPeriod& period) const
{
    return balancesWithin(period, dayAfter(period.endDate));
}

FinancialPeriodHelper::Totals FinancialPeriodHelper::totalsOf(const BalanceMap& balances) const
{
    QSet<QString> groups;
    for (const Account& a : m_ledger.accounts())
        if (a.parentNo && *a.parentNo != a.accountNo) groups.insert(*a.parentNo);
    Totals t;
    for (auto it = balances.cbegin(); it != balances.cend(); ++it) {
        if (it.key().isEmpty() || groups.contains(it.key())) continue;
        switch (it.key().front().unicode()) {
        case '1': t.assets += it.value(); break;
        case '2': t.liabilities += it.value(); break;
        case '3': t.equity += it.value(); break;
        case '4': t.revenue += it.value(); break;
        case '5': t.expenses += it.value(); break;
        default: break;
        }
    }
    return t;
}

Outcome<FinancialPeriod> FinancialPeriodHelper::closeFinancialPeriod(const User& actor, const QString& periodId,
                                                                     const BalanceMap& balances)
{
    if (auto refused = missingRole(actor, kPeriodRights)) return *refused;
    SqliteDatabase::Transaction tx(database());
    const auto stored = getFinancialPeriodById(periodId);
    if (!stored) return Refusal{RefusalCode::RecordMissing};
    // A closed or locked period keeps the figures it was closed with.
    if (stored->isClosed() || stored->isLocked()) return Refusal{RefusalCode::PeriodAlreadyClosed};
    FinancialPeriod closed = writeClose(*stored, idText(actor.id), balances);
    tx.commit();
    return closed;
}

FinancialPeriod FinancialPeriodHelper::writeClose(const FinancialPeriod& stored, const QString& closedBy,
                                                  const BalanceMap& balances)
{
    const Totals totals = totalsOf(balances);
    // Inventory values and adjustment entries that came from the cloud are kept.
    FinancialPeriod closed = stored;
    closed.closingBalances = balances;
    closed.totalRevenue = totals.revenue;
    closed.totalExpenses = totals.expenses;
    closed.netIncome = totals.netIncome();
    closed.totalAssets = totals.assets;
    closed.totalLiabilities = totals.liabilities;
    closed.totalEquity = totals.equity;
    closed.status = kClosed;
    closed.closedBy = closedBy;
    closed.closedAt = DateTime::now();
    writePeriod(closed);
    return closed;
}

Outcome<FinancialPeriod> FinancialPeriodHelper::updateFinancialPeriod(const User& actor, const FinancialPeriod& period)
{
    if (auto refused = missingRole(actor, kPeriodRights)) return *refused;
    if (!writePeriod(period)) return Refusal{RefusalCode::RecordMissing};
    return period;
}

bool FinancialPeriodHelper::writePeriod(const FinancialPeriod& period)
{
    Json row = period.toMap();
    stampWrite(row);
    SqliteDatabase::Transaction tx(database());
    const int changed = database().update(kTable, row, QStringLiteral("id = ?"), {row["id"]});
    if (changed > 0) announce(kTable, idText(period.id), RecordOp::Update);
    tx.commit();
    return changed > 0;
}

Outcome<FinancialPeriod> FinancialPeriodHelper::autoClosePeriodAndCreateNext()
{
    SqliteDatabase::Transaction tx(database());
    const QDate today = QDate::currentDate();
    std::optional<FinancialPeriod> ended;
    for (const FinancialPeriod& p : findFinancialPeriods(Filter{"status = ?", {jText(kOpen)}})) {
        if (localDate(p.endDate) < today) {
            ended = p;
            break;
        }
    }
    if (!ended) return Refusal{RefusalCode::NoCurrentPeriod};

    auto device = m_devices.getDevice();
    if (!device) return Refusal{RefusalCode::RecordMissing};

    const BalanceMap balances = calculateClosingBalances(*ended);
    writeClose(*ended, QStringLiteral("system"), balances);
    FinancialPeriod next = openNextPeriod(ended->endDate, device->closeEvery, balances);

    device->lastClosing = next.endDate;
    device->currentJournalEntry = QStringLiteral("000000000");
    // A refused device row rolls the close back with it.
    if (const Outcome<Device> saved = m_devices.updateDevice(*device); !saved) return saved.refusals();
    tx.commit();
    return next;
}

Outcome<FinancialPeriod> FinancialPeriodHelper::createNextPeriod(const User& actor)
{
    if (auto refused = missingRole(actor, kPeriodRights)) return *refused;
    const auto device = m_devices.getDevice();
    if (!device) return Refusal{RefusalCode::RecordMissing};
    return openNextPeriod(device->lastClosing, device->closeEvery, {});
}

FinancialPeriod FinancialPeriodHelper::openNextPeriod(const DateTime& after, int months,
                                                      const BalanceMap& openingBalances)
{
    if (months < 1) throw std::invalid_argument("The period length must be at least one month");
    const PeriodDates dates = FinancialPeriodDatabase::calculateNextPeriod(after, months);
    const bool yearEnd = localDate(dates.endDate).month() == 12;
    const FinancialPeriod period =
        FinancialPeriodDatabase::createPeriod(dates.startDate, dates.endDate, openingBalances, yearEnd);
    return *getFinancialPeriodById(insertPeriod(period));
}

Outcome<QString> FinancialPeriodHelper::insertFinancialPeriod(const User& actor, const FinancialPeriod& period)
{
    if (auto refused = missingRole(actor, kPeriodRights)) return *refused;
    return insertPeriod(period);
}

QString FinancialPeriodHelper::insertPeriod(const FinancialPeriod& period)
{
    Json row = period.toMap();
    stampWrite(row);
    const QString id = rowId(row);
    SqliteDatabase::Transaction tx(database());
    database().insert(kTable, row);
    announce(kTable, id, RecordOp::Create);
    tx.commit();
    return id;
}

// --- cloud changes -----------------------------------------------------------------

void FinancialPeriodHelper::applyServerUpsert(const Json& document)
{
    const FinancialPeriod period = FinancialPeriod::fromServer(document);
    if (!period.id || period.id->isEmpty()) return;
    database().writeFromCloud([&] {
        Json row = period.toMap();
        row["syncStatus"] = 1;
        SqliteDatabase::Transaction tx(database());
        if (selectById(kTable, *period.id)) {
            Json values = row;
            values.erase("id");
            database().update(kTable, values, QStringLiteral("id = ?"), {jText(*period.id)});
        } else {
            database().insert(kTable, row);
        }
        tx.commit();
    });
}

void FinancialPeriodHelper::applyServerDelete(const QString& id)
{
    database().writeFromCloud([&] {
        database().remove(kTable, QStringLiteral("id = ?"), {jText(id)});
    });
}

}  // namespace korval
