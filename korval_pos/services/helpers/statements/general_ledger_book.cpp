#include "korval_pos/services/helpers/statements/general_ledger_book.h"

#include "korval_shared/models/account.h"
#include "korval_shared/utils/value_readers.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>

namespace korval {

namespace {

const QString kLedgerOrder = QStringLiteral("p.date, p.serialNo, p.kind, p.lineRow");

qint64 inNature(bool debtor, qint64 debit, qint64 credit) { return debtor ? debit - credit : credit - debit; }

// Postings keep whole cents as integers, exact as doubles far beyond any shop's sums.
qint64 cents(const SqliteDatabase::Row& row, int column) { return std::llround(row.real(column)); }
QString text(const SqliteDatabase::Row& row, int column) { return QString::fromStdString(row.text(column)); }

}  // namespace

QString GeneralLedgerBook::afterStart(const QString& accountId, const LedgerRange& range, const PartStart* start,
                                      std::vector<Json>& args)
{
    QString where = range.holdsNothing ? QStringLiteral("0 AND p.accountId = ?") : QStringLiteral("p.accountId = ?");
    args.push_back(jText(accountId));
    if (start) {
        // Alone as the lower bound, so that the index is entered right there.
        where += QStringLiteral(" AND (p.date, p.serialNo, p.kind, p.lineRow) > (?, ?, ?, ?)");
        args.push_back(jText(start->date));
        args.push_back(jText(start->serialNo));
        args.push_back(Json(static_cast<std::int64_t>(start->kind)));
        args.push_back(Json(static_cast<std::int64_t>(start->lineRow)));
    } else if (!range.from.isEmpty()) {
        where += QStringLiteral(" AND p.date >= ?");
        args.push_back(jText(range.from));
    }
    if (!range.to.isEmpty()) {
        where += QStringLiteral(" AND p.date < ?");
        args.push_back(jText(range.to));
    }
    return where;
}

std::pair<qint64, qint64> GeneralLedgerBook::ledgerStamp() const
{
    const auto version = database().queryOne(QStringLiteral("PRAGMA data_version"));
    return {sqlite3_total_changes64(database().handle()), version ? Read::integer64(*version, "data_version") : -1};
}

const GeneralLedgerBook::PartStart* GeneralLedgerBook::partStart(const QString& accountId, const LedgerRange& range,
                                                                  qint64 run, const GeneralLedgerAccount* whole) const
{
    constexpr qint64 kSize = GeneralLedgerPart::kLinesPerPart;
    std::map<qint64, PartStart>& starts = m_starts[accountId + QLatin1Char('\n') + range.from + QLatin1Char('\n') + range.to];
    if (const auto found = starts.find(run); found != starts.end()) return &found->second;
    // From the nearest run below, its lines skipped along the account's index: the sums
    // of the lines between, and the key of the last of them.
    const auto below = starts.lower_bound(run);
    const PartStart* from = below == starts.begin() ? nullptr : &std::prev(below)->second;
    const qint64 lines = (run - (from ? std::prev(below)->first : 0)) * kSize;
    // Or from the account's end, when that is nearer: the lines after the run are
    // skipped backwards and their sums taken off the account's movement.
    const qint64 after = whole ? whole->lineCount - run * kSize : -1;
    if (after >= 0 && after < lines) {
        std::vector<Json> args;
        const QString where = afterStart(accountId, range, nullptr, args);
        const QString backwards = QStringLiteral("p.date DESC, p.serialNo DESC, p.kind DESC, p.lineRow DESC");
        const std::optional<Skipped> tail = skipAlong(where, backwards, args, after, after);
        if (!tail || tail->count != after) return nullptr;
        return &starts
                    .emplace(run, PartStart{tail->key.date, tail->key.serialNo, tail->key.kind, tail->key.lineRow,
                                            {whole->debitCents - tail->debitCents, whole->creditCents - tail->creditCents}})
                    .first->second;
    }
    std::vector<Json> args;
    const QString where = afterStart(accountId, range, from, args);
    const std::optional<Skipped> skipped = skipAlong(where, kLedgerOrder, args, lines, lines - 1);
    if (!skipped || skipped->count < lines) return nullptr;
    const AccountMovement before = from ? from->through : AccountMovement{};
    return &starts
                .emplace(run, PartStart{skipped->key.date, skipped->key.serialNo, skipped->key.kind, skipped->key.lineRow,
                                        {before.debitCents + skipped->debitCents,
                                         before.creditCents + skipped->creditCents}})
                .first->second;
}

std::optional<GeneralLedgerBook::Skipped> GeneralLedgerBook::skipAlong(const QString& where, const QString& order,
                                                                       std::vector<Json> args, qint64 lines,
                                                                       qint64 keyAt) const
{
    std::vector<Json> sumArgs = args;
    sumArgs.push_back(Json(static_cast<std::int64_t>(lines)));
    const auto sums = database().queryOne(
        QStringLiteral("SELECT SUM(debit) AS d, SUM(credit) AS c, COUNT(*) AS n FROM (SELECT p.debit, p.credit "
                       "FROM ledger_postings p WHERE %1 ORDER BY %2 LIMIT ?)")
            .arg(where, order),
        sumArgs);
    if (!sums) return std::nullopt;
    args.push_back(Json(static_cast<std::int64_t>(keyAt)));
    const auto last = database().queryOne(
        QStringLiteral("SELECT p.date, p.serialNo, p.kind, p.lineRow FROM ledger_postings p WHERE %1 ORDER BY %2 LIMIT 1 OFFSET ?")
            .arg(where, order),
        args);
    if (!last) return std::nullopt;
    return Skipped{Read::integer64(*sums, "d"), Read::integer64(*sums, "c"), Read::integer64(*sums, "n"),
                   PartStart{Read::lenientText(*last, "date"), Read::lenientText(*last, "serialNo"),
                             Read::integer64(*last, "kind"), Read::integer64(*last, "lineRow"), {}}};
}

GeneralLedgerBook::Window GeneralLedgerBook::window(const QString& accountId, const LedgerRange& range, qint64 skip,
                                                    qint64 count, const GeneralLedgerAccount* whole) const
{
    // From the last run of 1,000 before `skip` (or the range's start), read on past the
    // rest of the skipped ones.
    Window out;
    const qint64 runs = skip / GeneralLedgerPart::kLinesPerPart;
    const PartStart* at = runs > 0 ? partStart(accountId, range, runs, whole) : nullptr;
    if (at) {
        out.skipped = at->through;
        skip -= runs * GeneralLedgerPart::kLinesPerPart;
    }
    std::vector<Json> args;
    const QString where = afterStart(accountId, range, at, args);
    args.push_back(Json(static_cast<std::int64_t>(skip + count)));
    const QString sql = QStringLiteral(
                            "SELECT p.kind, p.sourceId, p.serialNo, p.date, p.accountId, p.debit, p.credit, "
                            "CASE p.kind WHEN 0 THEN COALESCE(NULLIF(l.note, ''), e.note) ELSE b.note END AS note, "
                            "CASE p.kind WHEN 1 THEN b.fromAccount WHEN 2 THEN b.toAccount END AS other "
                            "FROM (SELECT * FROM ledger_postings p WHERE %1 ORDER BY %2 LIMIT ?) p "
                            "LEFT JOIN journal_entry_lines l ON p.kind = 0 AND l.rowid = p.lineRow "
                            "LEFT JOIN journal_entries e ON p.kind = 0 AND e.id = p.sourceId "
                            "LEFT JOIN bonds b ON p.kind <> 0 AND b.rowid = p.lineRow ORDER BY %2")
                            .arg(where, kLedgerOrder);
    out.postings.reserve(std::size_t(std::max<qint64>(count, 0)));
    qint64 seen = 0;
    // Read in place: a thousand rows are cheaper to read than to build as objects first.
    database().each(sql, args, [&](const SqliteDatabase::Row& row) {
        const qint64 debit = cents(row, 5);
        const qint64 credit = cents(row, 6);
        if (seen++ < skip) {
            out.skipped.debitCents += debit;
            out.skipped.creditCents += credit;
            return;
        }
        out.postings.push_back({.source = cents(row, 0) == 0 ? PostingSource::JournalLine : PostingSource::Voucher,
                                .sourceId = text(row, 1),
                                .serialNo = text(row, 2),
                                .date = text(row, 3),
                                .accountId = text(row, 4),
                                .debitCents = debit,
                                .creditCents = credit,
                                .note = text(row, 7),
                                .otherAccountId = text(row, 8)});
    });
    return out;
}

QHash<QString, QStringList> GeneralLedgerBook::entryAccounts(const std::vector<LedgerPosting>& postings) const
{
    QStringList ids;
    for (const LedgerPosting& p : postings)
        if (p.source == PostingSource::JournalLine && p.note.trimmed().isEmpty()) ids << p.sourceId;
    ids.removeDuplicates();
    QHash<QString, QStringList> out;
    if (ids.isEmpty()) return out;
    std::vector<Json> args;
    args.reserve(std::size_t(ids.size()));
    for (const QString& id : ids) args.push_back(jText(id));
    const QString marks = QStringLiteral("?,").repeated(ids.size()).chopped(1);
    out.reserve(ids.size());
    database().each(QStringLiteral("SELECT sourceId, accountId FROM ledger_postings "
                                   "WHERE kind = 0 AND sourceId IN (%1) ORDER BY sourceId, lineRow")
                        .arg(marks),
                    args, [&](const SqliteDatabase::Row& row) {
                        QStringList& accounts = out[text(row, 0)];
                        const QString account = text(row, 1);
                        if (!accounts.contains(account)) accounts << account;
                    });
    return out;
}

bool GeneralLedgerFilter::passes(const GeneralLedgerAccount& account) const
{
    if (onlyWithMovements && account.lineCount == 0) return false;
    if (accountType != QLatin1String("all") && GeneralLedgerBook::mainType(account.accountNo) != accountType) return false;
    return search.isEmpty() || account.accountNo.contains(search) || account.name.contains(search, Qt::CaseInsensitive);
}

GeneralLedgerBook::GeneralLedgerBook(SqliteDatabase& database, LedgerReader& reader)
    : DataAccessHelper(database, nullptr), m_reader(reader)
{
}

QString GeneralLedgerBook::mainType(const QString& accountNo)
{
    switch (accountNo.isEmpty() ? QChar().unicode() : accountNo.at(0).unicode()) {
    case u'1': return QStringLiteral("assets");
    case u'2': return QStringLiteral("liabilities");
    case u'3': return QStringLiteral("equity");
    case u'4': return QStringLiteral("revenue");
    case u'5': return QStringLiteral("expenses");
    case u'6': return QStringLiteral("trading");
    default: return QStringLiteral("other");
    }
}

std::vector<GeneralLedgerAccount> GeneralLedgerBook::accounts(const std::vector<Account>& chart, const LedgerRange& range) const
{
    forgetPartStarts();
    m_readAt = ledgerStamp();
    const QHash<QString, AccountMovement> before = m_reader.movements(range.before());
    // With how many lines each account has in the range: where the parts of the detailed
    // ledger fall.
    const QHash<QString, AccountMovement> within = m_reader.movements(range);

    std::vector<GeneralLedgerAccount> out;
    for (const Account& a : chart) {
        if (a.isPrimary || !a.id) continue;
        GeneralLedgerAccount g{.accountId = *a.id, .accountNo = a.accountNo, .name = a.name,
                               .debtor = a.type == QLatin1String("debtor")};
        const AccountMovement open = before.value(*a.id);
        const AccountMovement move = within.value(*a.id);
        g.openingCents = inNature(g.debtor, open.debitCents, open.creditCents);
        g.debitCents = move.debitCents;
        g.creditCents = move.creditCents;
        g.closingCents = g.openingCents + inNature(g.debtor, move.debitCents, move.creditCents);
        g.lineCount = move.postings;
        out.push_back(std::move(g));
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const GeneralLedgerAccount& x, const GeneralLedgerAccount& y) { return x.accountNo < y.accountNo; });
    return out;
}

std::vector<GeneralLedgerAccount> GeneralLedgerBook::narrowed(const std::vector<GeneralLedgerAccount>& accounts,
                                                              const GeneralLedgerFilter& filter)
{
    std::vector<GeneralLedgerAccount> out;
    std::copy_if(accounts.begin(), accounts.end(), std::back_inserter(out),
                 [&filter](const GeneralLedgerAccount& a) { return filter.passes(a); });
    return out;
}

GeneralLedgerPart GeneralLedgerBook::part(const std::vector<GeneralLedgerAccount>& listed, const std::vector<Account>& chart,
                                          const LedgerRange& range, qint64 offset) const
{
    constexpr qint64 kSize = GeneralLedgerPart::kLinesPerPart;
    GeneralLedgerPart part;
    for (const GeneralLedgerAccount& a : listed) part.total += a.lineCount;
    offset = std::clamp<qint64>(offset, 0, std::max<qint64>(0, part.total - 1));
    offset -= offset % kSize;
    const qint64 end = std::min(offset + kSize, part.total);
    const bool lastPart = end >= part.total;
    if (end > offset) {
        part.first = offset + 1;
        part.last = end;
    }

    QHash<QString, QString> names;
    for (const Account& a : chart)
        if (a.id) names.insert(*a.id, a.name);
    // The listed figures still hold while nothing was written since they were read.
    const bool unchanged = m_readAt && *m_readAt == ledgerStamp();

    qint64 at = 0;  // where the account's lines start among all the listed lines
    for (const GeneralLedgerAccount& a : listed) {
        const qint64 start = at;
        at += a.lineCount;
        if (a.lineCount == 0) {
            if (start >= offset && (start < end || lastPart))
                part.sections.push_back({.account = a, .carriedCents = a.openingCents});
            continue;
        }
        const qint64 from = std::max(offset, start);
        const qint64 to = std::min(end, at);
        if (from >= to) continue;
        GeneralLedgerSection s{.account = a, .startsHere = from == start, .endsHere = to == at};
        const auto [earlier, postings] = window(a.accountId, range, from - start, to - from, unchanged ? &a : nullptr);
        qint64 balance = a.openingCents + inNature(a.debtor, earlier.debitCents, earlier.creditCents);
        s.carriedCents = balance;
        const QHash<QString, QStringList> entries = entryAccounts(postings);
        s.lines.reserve(postings.size());
        for (const LedgerPosting& p : postings) {
            balance += inNature(a.debtor, p.debitCents, p.creditCents);
            GeneralLedgerLine line{.date = p.date.left(10), .voucher = p.source == PostingSource::Voucher, .note = p.note,
                                   .reference = p.serialNo, .debitCents = p.debitCents, .creditCents = p.creditCents,
                                   .balanceCents = balance};
            if (line.voucher) {
                line.otherName = names.value(p.otherAccountId);
            } else {
                QStringList others = entries.value(p.sourceId);
                others.removeAll(p.accountId);
                if (!others.isEmpty()) {
                    line.otherName = names.value(others.first());
                    line.moreOthers = int(others.size()) - 1;
                }
            }
            s.lines.push_back(std::move(line));
        }
        part.sections.push_back(std::move(s));
    }
    return part;
}

}  // namespace korval
