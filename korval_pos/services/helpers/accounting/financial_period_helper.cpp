/*
 * Keeps the accounting periods and closes them on figures summed from ledger postings in whole
 * cents. A close checks the actor, reads the stored period, settles the dates of the next one,
 * computes the figures and only then writes: the closed period, the next period with those
 * balances as its opening ones, and the shop record. These writes share one transaction, and the
 * ledger checkpoints are brought up to date after its commit. Local writes go through writePeriod
 * and insertPeriod, which stamp and announce the row but check no role, so their callers must do
 * that first; cloud changes bypass both.
 */
#include "korval_pos/services/helpers/accounting/financial_period_helper.h"

#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/accounting/ledger_checkpoints.h"
#include "korval_pos/services/helpers/accounting/ledger_reader.h"
#include "korval_pos/services/helpers/devices/device_helper.h"
#include "korval_shared/models/account.h"
#include "korval_shared/models/device.h"
#include "korval_shared/models/user.h"
#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/log.h"
#include "korval_shared/utils/value_readers.h"

#include <algorithm>
#include <stdexcept>

namespace korval {

namespace {

const QString kTable = QStringLiteral("financial_periods");
const QString kOpen = QStringLiteral("open");
const QString kClosed = QStringLiteral("closed");
// Periods are opened and edited in the finance centre; its role is theirs.
const QStringList kPeriodRights{QStringLiteral("suppliers")};
// Closing moves the books on: it takes both the journal's role and the settings'.
const QStringList kCloseRights{QStringLiteral("bonds"), QStringLiteral("settingsManage")};

// Drops the time of day after turning to local time, so that period bounds are compared as
// calendar days.
QDate localDate(const DateTime& t) { return t.toLocal().date(); }

// 00:00 of the day after the given one: the exclusive end of a period's last day.
DateTime dayAfter(const DateTime& t)
{
    // Steps by calendar day instead of adding 24 hours, so a clock change cannot move the bound
    // off midnight: any time on 31 March gives 1 April 00:00.
    const QDate next = localDate(t).addDays(1);
    return *DateTime::local(next.year(), next.month(), next.day());
}

Json isoArg(const DateTime& t) { return jText(t.toLocal().toIso()); }

DateTime midnightOf(const QDate& d) { return *DateTime::local(d.year(), d.month(), d.day()); }

// From 00:00 of the period's first day through the whole of its last day.
LedgerRange periodRange(const FinancialPeriod& p) { return LedgerRange::days(localDate(p.startDate), localDate(p.endDate)); }

// Sums stay in whole cents until this last step, so rounding does not build up across postings:
// 1050 becomes 10.5.
double centsToMoney(qint64 cents) { return static_cast<double>(cents) / 100.0; }

}  // namespace

FinancialPeriodHelper::FinancialPeriodHelper(SqliteDatabase& database, DatabaseListener* listener, Ledger& ledger,
                                             LedgerReader& reader, DeviceHelper& devices)
    : DataAccessHelper(database, listener), m_ledger(ledger), m_reader(reader), m_devices(devices)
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

std::vector<FinancialPeriod> FinancialPeriodHelper::periodsWithFigures() const
{
    std::vector<FinancialPeriod> all = getAllFinancialPeriods();
    for (FinancialPeriod& p : all) {
        if (p.isClosed() || p.isLocked()) continue;
        // Each open period costs two ledger sums. The results go only into the returned copies.
        const Totals totals = calculatePeriodFigures(p).totals;
        p.totalRevenue = centsToMoney(totals.revenueCents);
        p.totalExpenses = centsToMoney(totals.expensesCents);
        p.netIncome = centsToMoney(totals.netIncomeCents());
    }
    return all;
}

std::vector<FinancialPeriod> FinancialPeriodHelper::findOpenPeriods() const
{
    return findFinancialPeriods(Filter{"status = ?", {jText(kOpen)}});
}

std::optional<FinancialPeriod> FinancialPeriodHelper::getCurrentFinancialPeriod() const
{
    // Compared by calendar day: the stored end is 00:00 of the last day, and that whole
    // day still belongs to the period.
    const QDate today = QDate::currentDate();
    // The list comes latest start first, so returning the first match is what settles overlapping
    // periods.
    for (const FinancialPeriod& p : findFinancialPeriods(Filter{"status = ?", {jText(kOpen)}})) {
        if (localDate(p.startDate) <= today && today <= localDate(p.endDate)) return p;
    }
    return std::nullopt;
}

// Collects the reasons instead of stopping at the first, so a page can show them together.
// closeFinancialPeriod does not call this and tests only the closed or locked state itself; the
// other reasons bind only a caller that asks here first.
Refusals FinancialPeriodHelper::validatePeriodForClosing(const FinancialPeriod& period) const
{
    Refusals reasons;
    if (period.isClosed() || period.isLocked()) reasons.push_back({RefusalCode::PeriodAlreadyClosed});
    if (period.endDate < period.startDate) reasons.push_back({RefusalCode::PeriodEndsBeforeStart});
    // The last day itself is allowed: a period ending 31 March is refused on the 30th and passes
    // this test on the 31st.
    if (localDate(period.endDate) > QDate::currentDate()) reasons.push_back({RefusalCode::PeriodNotEnded});

    const std::vector<Json> range{isoArg(period.startDate), isoArg(dayAfter(period.endDate))};
    // The range excludes its upper bound, so for an end of 31 March a row at 1 April 00:00 is
    // outside. IFNULL makes a sale without a status count, since NULL <> 'open' is not true in
    // SQL. Later tables are counted only while the earlier ones hold nothing.
    const bool hasTransactions =
        countRows(QStringLiteral("bonds"), Filter{"createdAt >= ? AND createdAt < ?", range}) > 0 ||
        countRows(QStringLiteral("journal_entries"), Filter{"date >= ? AND date < ?", range}) > 0 ||
        countRows(QStringLiteral("sales"),
                  Filter{"createdAt >= ? AND createdAt < ? AND IFNULL(status, '') <> 'open'", range}) > 0;
    if (!hasTransactions) reasons.push_back({RefusalCode::PeriodWithoutTransactions});
    return reasons;
}

BalanceMap FinancialPeriodHelper::balancesOf(const QHash<QString, AccountMovement>& movements) const
{
    const std::vector<Account>& chart = m_ledger.accounts();
    // The ledger's figures are keyed by account id; the loop below turns them into a map by
    // account number, which is the form a period stores.
    const QHash<QString, qint64> figures = ledger_figures::byAccount(chart, movements);
    BalanceMap map;
    for (const Account& a : chart) {
        const qint64 cents = figures.value(a.id.value_or(QString()));
        if (cents != 0) map.insert(a.accountNo, centsToMoney(cents));
    }
    return map;
}

FinancialPeriodHelper::PeriodFigures FinancialPeriodHelper::calculatePeriodFigures(const FinancialPeriod& period) const
{
    const LedgerRange range = periodRange(period);
    // Two sums cover every posting up to the period's end once: those before it and its own.
    const QHash<QString, AccountMovement> before = m_reader.movements(range.before());
    const QHash<QString, AccountMovement> within = m_reader.movements(range);
    QHash<QString, AccountMovement> through = before;
    for (auto it = within.cbegin(); it != within.cend(); ++it) {
        // An account with no earlier postings gets an empty movement here first. With 100.00
        // debited before the period and 30.00 credited within it, the account ends at 10000 debit
        // and 3000 credit, a debit balance of 70.00.
        AccountMovement& m = through[it.key()];
        m.debitCents += it->debitCents;
        m.creditCents += it->creditCents;
    }
    PeriodFigures out;
    out.balances = balancesOf(through);

    // The class is the first character of the account number, looked up by id because movements
    // are keyed that way. A movement whose account has no entry here yields a null character and
    // falls to the default branch, outside the totals.
    QHash<QString, QChar> classOf;
    for (const Account& a : m_ledger.accounts())
        if (a.id && !a.accountNo.isEmpty()) classOf.insert(*a.id, a.accountNo.front());
    // Revenue and expenses from the period's own postings; the balance-sheet classes
    // from everything up to its end.
    Totals& t = out.totals;
    // The totals are summed from the movements and not from `out.balances`, where a group already
    // includes its children and would be counted again.
    for (auto it = through.cbegin(); it != through.cend(); ++it) {
        const qint64 debitSide = it->debitCents - it->creditCents;
        switch (classOf.value(it.key()).unicode()) {
        case '1': t.assetsCents += debitSide; break;
        case '2': t.liabilitiesCents -= debitSide; break;
        case '3': t.equityCents -= debitSide; break;
        default: break;
        }
    }
    for (auto it = within.cbegin(); it != within.cend(); ++it) {
        // Revenue grows on the credit side, hence the subtraction: 500.00 credited and 20.00
        // debited give a debit side of -48000 and add 48000 cents of revenue.
        const qint64 debitSide = it->debitCents - it->creditCents;
        switch (classOf.value(it.key()).unicode()) {
        case '4': t.revenueCents -= debitSide; break;
        case '5': t.expensesCents += debitSide; break;
        default: break;
        }
    }
    return out;
}

// The default range sets no bounds, so the whole ledger is summed.
BalanceMap FinancialPeriodHelper::calculateCurrentAccountBalances() const { return balancesOf(m_reader.movements(LedgerRange{})); }

std::optional<Refusal> FinancialPeriodHelper::closeRefusal(const User& actor)
{
    // A close is a signed-in bookkeeper's act, named in the period; never an anonymous one.
    if (!actor.id || actor.id->isEmpty()) return Refusal{RefusalCode::MissingRole, {kCloseRights.value(0)}};
    // One call per role, because the actor must hold both; the first one missing is the reason
    // returned.
    for (const QString& role : kCloseRights)
        if (auto refused = missingRole(actor, {role})) return refused;
    return std::nullopt;
}

Outcome<FinancialPeriodHelper::Closed> FinancialPeriodHelper::closeFinancialPeriod(const User& actor,
                                                                                   const QString& periodId,
                                                                                   const CloseChoices& choices)
{
    if (auto refused = closeRefusal(actor)) return *refused;

    // The period is read inside the transaction, so the status tested and the fields kept are
    // those of the stored row, not of a copy the caller may have held for a while.
    SqliteDatabase::Transaction tx(database());
    const auto stored = getFinancialPeriodById(periodId);
    if (!stored) return Refusal{RefusalCode::RecordMissing};
    // A closed or locked period keeps the figures it was closed with.
    if (stored->isClosed() || stored->isLocked()) return Refusal{RefusalCode::PeriodAlreadyClosed};

    // What can refuse or throw over the next period's dates is settled before the first write.
    std::optional<Device> device;
    QDate nextStart, nextEnd;
    bool nextExists = false;
    if (choices.createNext) {
        // A period ending 31 March is followed by one starting 1 April, leaving no gap and no
        // shared day.
        nextStart = localDate(stored->endDate).addDays(1);
        // One already opened (by hand or from the cloud) is kept as it is.
        for (const FinancialPeriod& p : getAllFinancialPeriods())
            if (localDate(p.startDate) == nextStart) nextExists = true;
    }
    const bool makeNext = choices.createNext && !nextExists;
    if (makeNext) {
        device = m_devices.getDevice();
        if (!device) return Refusal{RefusalCode::RecordMissing};
        // With 0 months the end computed below would fall on the day before the start.
        if (device->closeEvery < 1) throw std::invalid_argument("The period length must be at least one month");
        // From 1 April, three months lead to 1 July and the day before is 30 June. QDate shortens
        // a day the target month lacks, so one month from 31 January ends on 27 February in a
        // common year.
        nextEnd = nextStart.addMonths(device->closeEvery).addDays(-1);
    }

    const PeriodFigures figures = calculatePeriodFigures(*stored);
    const Totals& totals = figures.totals;
    // Inventory values and adjustment entries that came from the cloud are kept.
    Closed out{.period = *stored, .next = std::nullopt, .nextAlreadyExists = nextExists};
    FinancialPeriod& closed = out.period;
    // The same map becomes the next period's opening balances below, so the two periods agree to
    // the cent.
    closed.closingBalances = figures.balances;
    closed.totalRevenue = centsToMoney(totals.revenueCents);
    closed.totalExpenses = centsToMoney(totals.expensesCents);
    closed.netIncome = centsToMoney(totals.netIncomeCents());
    closed.totalAssets = centsToMoney(totals.assetsCents);
    closed.totalLiabilities = centsToMoney(totals.liabilitiesCents);
    closed.totalEquity = centsToMoney(totals.equityCents);
    closed.status = kClosed;
    // closeRefusal has already turned away an actor without an id, so there is a value to read.
    closed.closedBy = *actor.id;
    closed.closedAt = DateTime::now();
    closed.notes = choices.notes;
    closed.isYearEnd = choices.isYearEnd;
    // Runs inside the transaction opened above, so the row and its announcement stand or fall with
    // the rest of the close. The row was found in this same transaction, hence no look at the
    // result.
    writePeriod(closed);

    if (makeNext) {
        const DateTime end = midnightOf(nextEnd);
        // A next period whose last day falls in December is marked as a year end.
        const FinancialPeriod next =
            FinancialPeriodDatabase::createPeriod(midnightOf(nextStart), end, figures.balances, nextEnd.month() == 12);
        // Read back by id so that the caller gets the period as stored, with its id.
        out.next = getFinancialPeriodById(insertPeriod(next));
        // The date kept is the end of the period just opened; createNextPeriod later computes its
        // dates from it.
        device->lastClosing = end;
        // A close made days late finds entries of the new period numbered already: the
        // counter goes on from the highest of them, so no number repeats in the period.
        const std::optional<Json> highest = database().queryOne(
            QStringLiteral("SELECT MAX(CAST(serialNo AS INTEGER)) AS n FROM journal_entries WHERE date >= ?"),
            {isoArg(midnightOf(nextStart))});
        // MAX over no rows still returns one row, holding NULL, which is not an integer and so
        // counts as 0. The cast in the query compares numbers: as text, "9" would rank above "10".
        const Json& used = highest ? Read::at(*highest, "n") : Json();
        const long long last = used.is_number_integer() ? used.get<long long>() : 0;
        // Padded to nine digits: 42 becomes 000000042, and no entries give 000000000. A negative
        // maximum is raised to 0.
        device->currentJournalEntry = QStringLiteral("%1").arg(std::max(last, 0LL), 9, 10, QLatin1Char('0'));
        // A refused shop record rolls the close back with it.
        if (const Outcome<Device> saved = m_devices.updateDevice(*device); !saved) return saved.refusals();
    }
    tx.commit();
    // The period's end becomes a checkpoint for the openings after it. The close stands
    // either way: without it they are only slower.
    try {
        // Runs only after the commit, and an exception is logged and not passed on, because the
        // caller would otherwise take a finished close for a failed one.
        LedgerCheckpoints(database()).keepUp(QDate::currentDate());
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[ledger] checkpoints after a close: ") + QString::fromUtf8(e.what()));
    }
    return out;
}

Outcome<FinancialPeriod> FinancialPeriodHelper::updateFinancialPeriod(const User& actor, const FinancialPeriod& period)
{
    if (auto refused = missingRole(actor, kPeriodRights)) return *refused;
    if (!writePeriod(period)) return Refusal{RefusalCode::RecordMissing};
    // Hands back the caller's own record; the stamps set by writePeriod are on the row alone.
    return period;
}

bool FinancialPeriodHelper::writePeriod(const FinancialPeriod& period)
{
    Json row = period.toMap();
    stampWrite(row);
    SqliteDatabase::Transaction tx(database());
    const int changed = database().update(kTable, row, QStringLiteral("id = ?"), {row["id"]});
    // Announced only when a row changed, so an unknown id queues no update, and before the commit,
    // so that the announcement belongs to the same transaction as the write.
    if (changed > 0) announce(kTable, idText(period.id), RecordOp::Update);
    tx.commit();
    return changed > 0;
}

Outcome<FinancialPeriod> FinancialPeriodHelper::createNextPeriod(const User& actor)
{
    if (auto refused = missingRole(actor, kPeriodRights)) return *refused;
    const auto device = m_devices.getDevice();
    if (!device) return Refusal{RefusalCode::RecordMissing};
    if (device->closeEvery < 1) throw std::invalid_argument("The period length must be at least one month");
    // Counts from the shop record's last closing, not from the periods stored, and unlike the
    // close it does not look for an existing period with the same start.
    const PeriodDates dates = FinancialPeriodDatabase::calculateNextPeriod(device->lastClosing, device->closeEvery);
    const bool yearEnd = localDate(dates.endDate).month() == 12;
    const FinancialPeriod period = FinancialPeriodDatabase::createPeriod(dates.startDate, dates.endDate, {}, yearEnd);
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
    // The id is taken from the row because one may have been made for it; `period` itself stays
    // without it.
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
        // Local writes carry 0 here; 1 sets a row that came from the cloud apart from them.
        row["syncStatus"] = 1;
        SqliteDatabase::Transaction tx(database());
        // The stored row is updated in place when the id is known and inserted otherwise, so the
        // same push may arrive twice. The id is dropped from the values because it is the key
        // being matched.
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
    // An id that is not stored removes nothing and raises no error. Nothing is announced, so the
    // delete is not sent back to the cloud it came from.
    database().writeFromCloud([&] {
        database().remove(kTable, QStringLiteral("id = ?"), {jText(id)});
    });
}

}  // namespace korval
