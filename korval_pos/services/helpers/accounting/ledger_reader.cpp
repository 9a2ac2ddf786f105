#include "korval_pos/services/helpers/accounting/ledger_reader.h"

#include "korval_shared/models/account.h"
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/value_readers.h"

#include <QSet>

#include <algorithm>
#include <functional>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace korval {

namespace {

using namespace Read;

// The condition on "ledger_postings" (aliased p) for the accounts and the range, and
// its arguments in order.
struct Where {
    QString sql;
    std::vector<Json> args;
};

Where whereOf(const QStringList& accountIds, const LedgerRange& range)
{
    Where where;
    QStringList parts;
    if (range.holdsNothing) parts << QStringLiteral("0");
    if (!accountIds.isEmpty()) {
        QStringList marks;
        for (const QString& id : accountIds) {
            marks << QStringLiteral("?");
            where.args.push_back(jText(id));
        }
        parts << QStringLiteral("p.accountId IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    if (!range.from.isEmpty()) {
        parts << QStringLiteral("p.date >= ?");
        where.args.push_back(jText(range.from));
    }
    if (!range.to.isEmpty()) {
        parts << QStringLiteral("p.date < ?");
        where.args.push_back(jText(range.to));
    }
    where.sql = parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
    return where;
}

const QString kOrder = QStringLiteral(" ORDER BY p.date, p.serialNo, p.kind, p.lineRow");

QHash<QString, AccountMovement> movementsOf(const std::vector<Json>& rows)
{
    QHash<QString, AccountMovement> out;
    out.reserve(qsizetype(rows.size()));
    for (const Json& row : rows)
        out.insert(requiredText(row, "accountId"), {integer64(row, "d"), integer64(row, "c"), integer64(row, "n")});
    return out;
}

// The page's postings with what the ledger table does not keep: a journal line's cost
// centre and note (else its entry's), a voucher's note and other side.
const QString kPostingColumns = QStringLiteral(
    "SELECT p.kind, p.sourceId, p.serialNo, p.date, p.accountId, p.debit, p.credit, "
    "CASE p.kind WHEN 0 THEN l.costCenter END AS costCenter, "
    "CASE p.kind WHEN 0 THEN COALESCE(NULLIF(l.note, ''), e.note) ELSE b.note END AS note, "
    "CASE p.kind WHEN 1 THEN b.fromAccount WHEN 2 THEN b.toAccount END AS other "
    "FROM (%1) p "
    "LEFT JOIN journal_entry_lines l ON p.kind = 0 AND l.rowid = p.lineRow "
    "LEFT JOIN journal_entries e ON p.kind = 0 AND e.id = p.sourceId "
    "LEFT JOIN bonds b ON p.kind <> 0 AND b.rowid = p.lineRow");

std::vector<LedgerPosting> postingsOf(const std::vector<Json>& rows)
{
    std::vector<LedgerPosting> out;
    out.reserve(rows.size());
    for (const Json& row : rows) {
        LedgerPosting p;
        p.source = integer(row, "kind") == 0 ? PostingSource::JournalLine : PostingSource::Voucher;
        p.sourceId = lenientText(row, "sourceId");
        p.serialNo = lenientText(row, "serialNo");
        p.date = lenientText(row, "date");
        p.accountId = lenientText(row, "accountId");
        p.debitCents = integer64(row, "debit");
        p.creditCents = integer64(row, "credit");
        p.costCenter = lenientText(row, "costCenter");
        p.note = lenientText(row, "note");
        p.otherAccountId = lenientText(row, "other");
        out.push_back(std::move(p));
    }
    return out;
}

}  // namespace

LedgerRange LedgerRange::of(const DateTime& from, const DateTime& toExclusive)
{
    return {from.toLocal().toIso(), toExclusive.toLocal().toIso()};
}

LedgerRange LedgerRange::days(const QDate& first, const QDate& last)
{
    const auto start = DateTime::local(first.year(), first.month(), first.day());
    const QDate after = last.addDays(1);
    const auto end = DateTime::local(after.year(), after.month(), after.day());
    return {start ? start->toIso() : QString(), end ? end->toIso() : QString()};
}

LedgerReader::LedgerReader(SqliteDatabase& database) : DataAccessHelper(database, nullptr) {}

bool LedgerReader::checkpointsKept() const
{
    // Made at start, before any reader, and never dropped for good: asked once. Only a
    // read-only file from before them goes without.
    if (!m_checkpointsKept)
        m_checkpointsKept = database()
                                .queryOne(QStringLiteral("SELECT 1 AS one FROM sqlite_master WHERE type = 'table' "
                                                         "AND name = 'ledger_checkpoint_sums'"))
                                .has_value();
    return *m_checkpointsKept;
}

QHash<QString, AccountMovement> LedgerReader::movements(const LedgerRange& range) const
{
    return movements({}, range);
}

QHash<QString, AccountMovement> LedgerReader::movements(const QStringList& accountIds, const LedgerRange& range) const
{
    if (range.holdsNothing) return {};
    if (accountIds.isEmpty()) return chartMovements(range);
    if (range.from.isEmpty() && checkpointsKept()) return movementsFromStart(accountIds, range.to);
    // A few accounts: each one's range along the account index.
    const Where where = whereOf(accountIds, range);
    return movementsOf(database().query(
        QStringLiteral("SELECT p.accountId, SUM(p.debit) AS d, SUM(p.credit) AS c, COUNT(*) AS n FROM ledger_postings p") +
            where.sql + QStringLiteral(" GROUP BY p.accountId"),
        where.args));
}

namespace {

// The nearest checkpoint at or before `to` (any, without it), as a scalar subquery; its
// argument added to `args`.
QString nearestCheckpoint(const QString& to, std::vector<Json>& args)
{
    if (to.isEmpty()) return QStringLiteral("(SELECT MAX(cutoff) FROM ledger_checkpoints)");
    args.push_back(jText(to));
    return QStringLiteral("(SELECT MAX(cutoff) FROM ledger_checkpoints WHERE cutoff <= ?)");
}

}  // namespace

// Each statement reads the checkpoint and the postings after it together, and leaves out
// an account whose postings all went away, as summing the postings would. The accounts
// are `accounts` ("IN (...)" on an accountId), once for each of its two uses.
QHash<QString, AccountMovement> LedgerReader::summedFromStart(const QString& accounts, const std::vector<Json>& accountArgs,
                                                              const QString& to) const
{
    std::vector<Json> args = accountArgs;
    QString sql = QStringLiteral("SELECT accountId, SUM(d) AS d, SUM(c) AS c, SUM(n) AS n FROM ("
                                 "SELECT s.accountId, s.debit AS d, s.credit AS c, s.n FROM ledger_checkpoint_sums s "
                                 "WHERE s.accountId %1 AND s.cutoff = ")
                      .arg(accounts);
    sql += nearestCheckpoint(to, args);
    sql += QStringLiteral(" UNION ALL SELECT p.accountId, SUM(p.debit), SUM(p.credit), COUNT(*) FROM ledger_postings p "
                          "WHERE p.accountId %1 AND p.date >= COALESCE(")
               .arg(accounts);
    args.insert(args.end(), accountArgs.begin(), accountArgs.end());
    sql += nearestCheckpoint(to, args) + QStringLiteral(", '')");
    if (!to.isEmpty()) {
        sql += QStringLiteral(" AND p.date < ?");
        args.push_back(jText(to));
    }
    sql += QStringLiteral(" GROUP BY p.accountId) GROUP BY accountId HAVING SUM(n) > 0");
    return movementsOf(database().query(sql, args));
}

QHash<QString, AccountMovement> LedgerReader::movementsFromStart(const QStringList& accountIds, const QString& to) const
{
    std::vector<Json> args;
    for (const QString& id : accountIds) args.push_back(jText(id));
    return summedFromStart(QStringLiteral("IN (") + QStringLiteral("?,").repeated(accountIds.size()).chopped(1) +
                               QLatin1Char(')'),
                           args, to);
}

QHash<QString, AccountMovement> LedgerReader::chartMovements(const LedgerRange& range) const
{
    const bool fromCheckpoint = range.from.isEmpty() && checkpointsKept();
    // Up to a hundred postings an account, the range is read in date order and summed
    // here: it costs what it holds, whatever history lies before it, where account by
    // account every account's part of the index would be entered, deeper the longer the
    // history. Beyond that, summing along the account index costs less a posting than
    // handing each over. Only how is chosen here: each way reads all it sums at once.
    {
        std::vector<Json> args;
        QString after = fromCheckpoint ? QStringLiteral("COALESCE(") + nearestCheckpoint(range.to, args) + QStringLiteral(", '')")
                                       : QStringLiteral("?");
        if (!fromCheckpoint) args.push_back(jText(range.from));
        if (!range.to.isEmpty()) {
            after += QStringLiteral(" AND p.date < ?");
            args.push_back(jText(range.to));
        }
        const auto probe = database().queryOne(
            QStringLiteral("SELECT COUNT(*) >= (SELECT 100 * COUNT(*) FROM accounts) AS many FROM (SELECT 1 FROM ledger_postings p "
                           "WHERE p.date >= %1 LIMIT (SELECT 100 * COUNT(*) FROM accounts))")
                .arg(after),
            args);
        if (probe && integer(*probe, "many") != 0) {
            const QString chart = QStringLiteral("IN (SELECT id FROM accounts)");
            if (fromCheckpoint) return summedFromStart(chart, {}, range.to);
            Where where = whereOf({}, range);
            where.sql += (where.sql.isEmpty() ? QStringLiteral(" WHERE p.accountId ") : QStringLiteral(" AND p.accountId ")) + chart;
            return movementsOf(database().query(
                QStringLiteral("SELECT p.accountId, SUM(p.debit) AS d, SUM(p.credit) AS c, COUNT(*) AS n FROM ledger_postings p") +
                    where.sql + QStringLiteral(" GROUP BY p.accountId"),
                where.args));
        }
    }
    std::vector<Json> args;
    QString sql;
    if (fromCheckpoint) {
        sql = QStringLiteral("SELECT 0, s.accountId, s.debit, s.credit, s.n FROM ledger_checkpoint_sums s WHERE s.cutoff = ") +
              nearestCheckpoint(range.to, args) + QStringLiteral(" UNION ALL ");
    }
    sql += QStringLiteral("SELECT 1, p.accountId, p.debit, p.credit, 1 FROM ledger_postings p WHERE p.date >= ");
    if (fromCheckpoint) {
        sql += QStringLiteral("COALESCE(") + nearestCheckpoint(range.to, args) + QStringLiteral(", '')");
    } else {
        sql += QStringLiteral("?");
        args.push_back(jText(range.from));  // empty: from the first
    }
    if (!range.to.isEmpty()) {
        sql += QStringLiteral(" AND p.date < ?");
        args.push_back(jText(range.to));
    }
    sql += QStringLiteral(" UNION ALL SELECT 2, id, 0, 0, 0 FROM accounts");
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    std::unordered_map<std::string, AccountMovement, Hash, std::equal_to<>> sums;
    QHash<QString, AccountMovement> out;
    // The chart's accounts come last: those with postings are kept.
    database().each(sql, args, [&](const SqliteDatabase::Row& row) {
        const std::string_view id = row.textView(1);
        auto found = sums.find(id);
        if (row.real(0) == 2) {
            if (found != sums.end() && found->second.postings > 0)
                out.insert(QString::fromUtf8(id.data(), qsizetype(id.size())), found->second);
            return;
        }
        if (found == sums.end()) found = sums.emplace(std::string(id), AccountMovement{}).first;
        found->second.debitCents += qRound64(row.real(2));
        found->second.creditCents += qRound64(row.real(3));
        found->second.postings += qRound64(row.real(4));
    });
    return out;
}

std::vector<LedgerPosting> LedgerReader::postings(const QStringList& accountIds, const LedgerRange& range,
                                                  qint64 offset, qint64 limit) const
{
    Where where = whereOf(accountIds, range);
    const QString page = QStringLiteral("SELECT * FROM ledger_postings p") + where.sql + kOrder +
                         QStringLiteral(" LIMIT ? OFFSET ?");
    where.args.push_back(Json(static_cast<std::int64_t>(limit < 0 ? -1 : limit)));
    where.args.push_back(Json(static_cast<std::int64_t>(std::max<qint64>(offset, 0))));
    return postingsOf(database().query(kPostingColumns.arg(page) + kOrder, where.args));
}

qint64 LedgerReader::countPostings(const QStringList& accountIds, const LedgerRange& range) const
{
    const Where where = whereOf(accountIds, range);
    const auto row = database().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM ledger_postings p") + where.sql, where.args);
    return row ? integer64(*row, "n") : 0;
}

AccountMovement LedgerReader::sumOfFirst(const QStringList& accountIds, const LedgerRange& range, qint64 count) const
{
    if (count <= 0) return {};
    Where where = whereOf(accountIds, range);
    where.args.push_back(Json(static_cast<std::int64_t>(count)));
    const auto row = database().queryOne(
        QStringLiteral("SELECT SUM(debit) AS d, SUM(credit) AS c FROM (SELECT p.debit, p.credit FROM ledger_postings p") +
            where.sql + kOrder + QStringLiteral(" LIMIT ?)"),
        where.args);
    return row ? AccountMovement{integer64(*row, "d"), integer64(*row, "c")} : AccountMovement{};
}

std::vector<LedgerPosting> LedgerReader::documentsTouching(const QStringList& accountIds, const LedgerRange& range) const
{
    if (accountIds.isEmpty()) return {};
    const Where where = whereOf(accountIds, range);
    // The documents first, then all their postings: one document's postings stay
    // together, documents in ledger order.
    const QString touched = QStringLiteral("SELECT DISTINCT p.sourceId, MIN(p.kind, 1) AS family FROM ledger_postings p") +
                            where.sql;
    const QString all = QStringLiteral(
                            "SELECT q.* FROM ledger_postings q JOIN (%1) t ON q.sourceId = t.sourceId "
                            "AND MIN(q.kind, 1) = t.family")
                            .arg(touched);
    return postingsOf(database().query(
        kPostingColumns.arg(all) + QStringLiteral(" ORDER BY p.date, p.serialNo, p.sourceId, p.kind, p.lineRow"),
        where.args));
}

void LedgerReader::eachDocumentTouching(const QStringList& accountIds, const LedgerRange& range,
                                        const std::function<void(const DocumentMoves&)>& document) const
{
    if (accountIds.isEmpty()) return;
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    std::unordered_set<std::string, Hash, std::equal_to<>> wanted;
    for (const QString& id : accountIds) wanted.insert(id.toStdString());
    // The range along the date index, in date order: no join and no sort, only the
    // columns the sums need. The documents with a posting to one of the accounts are
    // kept in C++; the postings of one date (usually of one document) wait until the
    // date changes, so that documents stored at the same moment are told apart.
    const Where where = whereOf({}, range);
    struct Posting {
        std::string serialNo, sourceId, accountId;
        int family = 0;  // a voucher's two sides (kinds 1 and 2) are one document
        qint64 kind = 0, lineRow = 0, cents = 0;
    };
    std::vector<Posting> day;  // kept from one date to the next, strings and all
    std::size_t held = 0;
    std::vector<std::size_t> order;
    std::vector<DocumentMoves::Move> moves;
    std::string date;
    const auto flush = [&] {
        order.resize(held);
        for (std::size_t i = 0; i < held; ++i) order[i] = i;
        if (held > 1)
            std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
                const Posting& x = day[a];
                const Posting& y = day[b];
                return std::tie(x.serialNo, x.sourceId, x.family, x.kind, x.lineRow) <
                       std::tie(y.serialNo, y.sourceId, y.family, y.kind, y.lineRow);
            });
        for (std::size_t i = 0; i < held;) {
            const Posting& first = day[order[i]];
            std::size_t used = 0;
            bool touches = false;
            std::size_t end = i;
            for (; end < held && day[order[end]].sourceId == first.sourceId && day[order[end]].family == first.family; ++end) {
                const Posting& p = day[order[end]];
                touches = touches || wanted.contains(std::string_view(p.accountId));
                std::size_t m = 0;
                while (m < used && moves[m].accountId != p.accountId) ++m;
                if (m == used) {
                    if (used == moves.size()) moves.emplace_back();
                    moves[m].accountId = p.accountId;
                    moves[m].cents = 0;
                    ++used;
                }
                moves[m].cents += p.cents;
            }
            if (touches) document(DocumentMoves{date, std::span<const DocumentMoves::Move>(moves.data(), used)});
            i = end;
        }
        held = 0;
    };
    database().each(
        QStringLiteral("SELECT p.date, p.serialNo, p.sourceId, p.kind, p.lineRow, p.accountId, p.debit - p.credit "
                       "FROM ledger_postings p%1 ORDER BY p.date")
            .arg(where.sql),
        where.args, [&](const SqliteDatabase::Row& row) {
            if (const std::string_view at = row.textView(0); at != date) {
                flush();
                date.assign(at);
            }
            if (held == day.size()) day.emplace_back();
            Posting& p = day[held++];
            p.serialNo.assign(row.textView(1));
            p.sourceId.assign(row.textView(2));
            p.kind = qRound64(row.real(3));
            p.family = p.kind == 0 ? 0 : 1;
            p.lineRow = qRound64(row.real(4));
            p.accountId.assign(row.textView(5));
            p.cents = qRound64(row.real(6));
        });
    flush();
}

namespace ledger_figures {

qint64 inNature(const Account& account, const AccountMovement& movement)
{
    return account.type == QLatin1String("debtor") ? movement.debitCents - movement.creditCents
                                                    : movement.creditCents - movement.debitCents;
}

QHash<QString, qint64> byAccount(const std::vector<Account>& chart, const QHash<QString, AccountMovement>& movements)
{
    // Children by parent number, in chart order.
    QHash<QString, std::vector<const Account*>> children;
    QHash<QString, const Account*> byNo;
    for (const Account& a : chart) {
        if (a.parentNo && !a.parentNo->isEmpty()) children[*a.parentNo].push_back(&a);
        if (!byNo.contains(a.accountNo)) byNo.insert(a.accountNo, &a);
    }
    QHash<QString, qint64> out;
    out.reserve(qsizetype(chart.size()));
    QSet<const Account*> open;  // on the current path: a loop stops at the repeat
    // The debit-minus-credit of an account with everything below it.
    std::function<qint64(const Account&)> net = [&](const Account& a) -> qint64 {
        const AccountMovement own = movements.value(a.id.value_or(QString()));
        qint64 sum = own.debitCents - own.creditCents;
        if (open.contains(&a)) return 0;
        open.insert(&a);
        const auto kids = children.constFind(a.accountNo);
        if (kids != children.constEnd())
            for (const Account* child : *kids)
                if (child != &a) sum += net(*child);
        open.remove(&a);
        return sum;
    };
    for (const Account& a : chart) {
        const qint64 n = net(a);
        out.insert(a.id.value_or(QString()), a.type == QLatin1String("debtor") ? n : -n);
    }
    return out;
}

}  // namespace ledger_figures

}  // namespace korval
