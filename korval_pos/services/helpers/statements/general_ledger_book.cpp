/*
 * Reads the general ledger from ledger_postings: first a summary per account, then the detailed
 * lines in parts of a fixed size. accounts() gives the balances and line counts, narrowed()
 * filters them, and part() uses the counts to find which accounts fall in a part, reading their
 * lines through window(). To avoid counting from an account's first posting each time, running
 * totals are kept at two levels: part starts in memory, by account and range, and blocks in the
 * ledger_line_blocks table. The range given to part() must be the one the summaries were made
 * with, as its offsets rest on their line counts.
 */
#include "korval_pos/services/helpers/statements/general_ledger_book.h"

#include "korval_shared/models/account.h"
#include "korval_shared/utils/log.h"
#include "korval_shared/utils/value_readers.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>

namespace korval {

namespace {

// The row comparisons that resume after a key list these columns in this same order. If the two
// differed, lines would be skipped or read twice where one stretch meets the next.
const QString kLedgerOrder = QStringLiteral("p.date, p.serialNo, p.kind, p.lineRow");

// Debits of 500 and credits of 200 give 300 for a debtor account and -300 for any other.
qint64 inNature(bool debtor, qint64 debit, qint64 credit) { return debtor ? debit - credit : credit - debit; }

// Postings keep whole cents as integers, exact as doubles far beyond any shop's sums.
qint64 cents(const SqliteDatabase::Row& row, int column) { return std::llround(row.real(column)); }
QString text(const SqliteDatabase::Row& row, int column) { return QString::fromStdString(row.text(column)); }

}  // namespace

// Builds the WHERE text and appends its values to `args` in the order of the "?" marks, so the
// caller can add its own LIMIT value after them.
QString GeneralLedgerBook::afterStart(const QString& accountId, const LedgerRange& range, const PostingKey* start,
                                      std::vector<Json>& args)
{
    // A range that holds nothing still binds the account id, which keeps marks and values equal in
    // number.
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
    // The end is exclusive and applies with either lower bound; a start key says nothing about
    // where the range stops.
    if (!range.to.isEmpty()) {
        where += QStringLiteral(" AND p.date < ?");
        args.push_back(jText(range.to));
    }
    return where;
}

// Two counters are needed to notice a change: sqlite3_total_changes64 counts rows changed through
// this connection, while data_version moves when another connection commits.
std::pair<qint64, qint64> GeneralLedgerBook::ledgerStamp() const
{
    const auto version = database().queryOne(QStringLiteral("PRAGMA data_version"));
    return {sqlite3_total_changes64(database().handle()), version ? Read::integer64(*version, "data_version") : -1};
}

// Gives the key of the last line of the first `run` parts of the range, with the totals up to it.
// Null means the range has no such line or holds nothing; window() then reads from the range's
// start. The pointer leads into a std::map, whose elements stay in place when other runs are
// added.
const GeneralLedgerBook::PartStart* GeneralLedgerBook::partStart(const QString& accountId, const LedgerRange& range,
                                                                  qint64 run) const
{
    if (range.holdsNothing) return nullptr;
    std::map<qint64, PartStart>& starts = m_starts[accountId + QLatin1Char('\n') + range.from + QLatin1Char('\n') + range.to];
    if (const auto found = starts.find(run); found != starts.end()) return &found->second;
    const qint64 inRange = run * GeneralLedgerPart::kLinesPerPart;
    // Counted from the account's first posting: the lines before the range, then the
    // run's last line after them. Each from the stored block below it.
    Mark opening;
    if (!range.from.isEmpty()) {
        const std::optional<Mark> before = markBefore(accountId, range.from, inRange);
        if (!before) {
            // Far more lines before the range than the run holds, and no block kept near
            // its start yet (the walk towards it kept those it passed): the run is counted
            // from the range's start instead.
            const Mark end = walk(accountId, Mark{}, inRange, {range.from, range.to}, nullptr);
            // Fewer lines than asked for means that the range ends before this run does.
            if (end.lines != inRange) return nullptr;
            return &starts.emplace(run, PartStart{end.key, end.through}).first->second;
        }
        opening = *before;
    }
    const qint64 lines = opening.lines + inRange;
    const Mark end = mark(accountId, lines);
    // The count takes no notice of the range's end, so a line found at or past it belongs to a
    // later period and is refused.
    if (end.lines != lines || (!range.to.isEmpty() && end.key.date >= range.to)) return nullptr;
    // The totals before the range are taken off again, because part() adds these sums to an
    // opening balance that already contains them.
    return &starts
                .emplace(run, PartStart{end.key,
                                        {end.through.debitCents - opening.through.debitCents,
                                         end.through.creditCents - opening.through.creditCents}})
                .first->second;
}

// Finds the nearest stored block to start from: the last one dated before `before` when that is
// given, in which case `lines` plays no part, otherwise the last with at most `lines` lines. An
// empty Mark, with zero lines, means counting from the account's first posting.
GeneralLedgerBook::Mark GeneralLedgerBook::storedMark(const QString& accountId, qint64 lines, const QString& before) const
{
    // Whether the table exists is asked once and remembered. Without it the lookups give an empty
    // Mark, and the walks simply take longer.
    if (!m_blocksKept)
        m_blocksKept = database()
                           .queryOne(QStringLiteral("SELECT 1 AS one FROM sqlite_master WHERE type = 'table' "
                                                    "AND name = 'ledger_line_blocks'"))
                           .has_value();
    if (!*m_blocksKept) return {};
    const QString columns = QStringLiteral("SELECT date, serialNo, kind, lineRow, lines, debit, credit FROM ledger_line_blocks ");
    const auto row =
        before.isEmpty()
            ? database().queryOne(columns + QStringLiteral("WHERE accountId = ? AND lines <= ? ORDER BY lines DESC LIMIT 1"),
                                  {jText(accountId), Json(static_cast<std::int64_t>(lines))})
            : database().queryOne(columns + QStringLiteral("WHERE accountId = ? AND date < ? "
                                                           "ORDER BY date DESC, serialNo DESC, kind DESC, lineRow DESC LIMIT 1"),
                                  {jText(accountId), jText(before)});
    if (!row) return {};
    return {{Read::lenientText(*row, "date"), Read::lenientText(*row, "serialNo"), Read::integer64(*row, "kind"),
             Read::integer64(*row, "lineRow")},
            Read::integer64(*row, "lines"),
            {Read::integer64(*row, "debit"), Read::integer64(*row, "credit")}};
}

// Reads up to `lines` postings on from a mark, adding to its count and totals; a smaller count in
// the result shows that the postings ran out. `readAt` is the ledger's stamp from before the read
// and turns on the storing of blocks. It must be null when the count does not begin at the
// account's first posting, since the table's line numbers do.
GeneralLedgerBook::Mark GeneralLedgerBook::walk(const QString& accountId, const Mark& from, qint64 lines,
                                                const LedgerRange& dates, const std::pair<qint64, qint64>* readAt) const
{
    constexpr qint64 kSize = GeneralLedgerPart::kLinesPerPart;
    std::vector<Json> args{jText(accountId)};
    QString sql = QStringLiteral("SELECT p.date, p.serialNo, p.kind, p.lineRow, p.debit, p.credit FROM ledger_postings p "
                                 "WHERE p.accountId = ?");
    // A mark of zero lines has no key to resume after, so only then does the start date serve as
    // the lower bound.
    if (from.lines > 0) {
        sql += QStringLiteral(" AND (p.date, p.serialNo, p.kind, p.lineRow) > (?, ?, ?, ?)");
        args.push_back(jText(from.key.date));
        args.push_back(jText(from.key.serialNo));
        args.push_back(Json(static_cast<std::int64_t>(from.key.kind)));
        args.push_back(Json(static_cast<std::int64_t>(from.key.lineRow)));
    } else if (!dates.from.isEmpty()) {
        sql += QStringLiteral(" AND p.date >= ?");
        args.push_back(jText(dates.from));
    }
    if (!dates.to.isEmpty()) {
        sql += QStringLiteral(" AND p.date < ?");
        args.push_back(jText(dates.to));
    }
    sql += QStringLiteral(" ORDER BY p.date, p.serialNo, p.kind, p.lineRow LIMIT ?");
    args.push_back(Json(static_cast<std::int64_t>(lines)));
    Mark at = from;
    std::string date, serialNo;  // the last posting's, turned into texts once at the end
    std::vector<Mark> blocks;
    database().each(sql, args, [&](const SqliteDatabase::Row& row) {
        date.assign(row.textView(0));
        serialNo.assign(row.textView(1));
        at.key.kind = std::llround(row.real(2));
        at.key.lineRow = std::llround(row.real(3));
        at.through.debitCents += cents(row, 4);
        at.through.creditCents += cents(row, 5);
        if (++at.lines % kSize == 0 && readAt) {
            at.key.date = QString::fromStdString(date);
            at.key.serialNo = QString::fromStdString(serialNo);
            blocks.push_back(at);
        }
    });
    // When no row was read the two texts are empty, and the key of the starting mark must stay as
    // it was.
    if (at.lines != from.lines) {
        at.key.date = QString::fromStdString(date);
        at.key.serialNo = QString::fromStdString(serialNo);
    }
    if (!blocks.empty()) storeBlocks(accountId, blocks, *readAt);
    return at;
}

// Keeps the blocks a walk passed, so that later walks can start nearer. A read-only database is
// left alone, and a failed write is logged without failing the read that led here.
void GeneralLedgerBook::storeBlocks(const QString& accountId, const std::vector<Mark>& blocks,
                                    const std::pair<qint64, qint64>& readAt) const
{
    SqliteDatabase& db = database();
    if (db.isReadOnly()) return;
    // Only a cache: when it cannot be written now, the next read finds the blocks again.
    try {
        SqliteDatabase::Transaction tx(db);
        // A posting written since the walk read them may have moved them.
        if (ledgerStamp() != readAt) return;
        // A block already stored is left as it is. The inserts themselves raise the change count
        // in the stamp, so one stamp serves one store; mark() and markBefore() each take a new
        // one.
        for (const Mark& b : blocks)
            db.execute(QStringLiteral("INSERT OR IGNORE INTO ledger_line_blocks (accountId, date, serialNo, kind, lineRow, "
                                      "lines, debit, credit) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                       {jText(accountId), jText(b.key.date), jText(b.key.serialNo), Json(static_cast<std::int64_t>(b.key.kind)),
                        Json(static_cast<std::int64_t>(b.key.lineRow)), Json(static_cast<std::int64_t>(b.lines)),
                        Json(static_cast<std::int64_t>(b.through.debitCents)),
                        Json(static_cast<std::int64_t>(b.through.creditCents))});
        tx.commit();
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[ledger] blocks of an account not stored: ") + QString::fromUtf8(e.what()));
    }
}

GeneralLedgerBook::Mark GeneralLedgerBook::mark(const QString& accountId, qint64 lines) const
{
    const std::pair<qint64, qint64> readAt = ledgerStamp();
    const Mark below = storedMark(accountId, lines);
    return below.lines == lines ? below : walk(accountId, below, lines - below.lines, {}, &readAt);
}

// Counts the account's lines dated before `date`, reading no more than `atMost` of them past the
// nearest block.
std::optional<GeneralLedgerBook::Mark> GeneralLedgerBook::markBefore(const QString& accountId, const QString& date,
                                                                     qint64 atMost) const
{
    const std::pair<qint64, qint64> readAt = ledgerStamp();
    const Mark below = storedMark(accountId, 0, date);
    const Mark at = walk(accountId, below, atMost, {QString(), date}, &readAt);
    // A walk that used up its allowance may have stopped short of the date, so its count cannot be
    // relied on. The blocks it passed may have been stored, and then the next call starts closer.
    if (at.lines - below.lines >= atMost) return std::nullopt;
    return at;
}

// Returns `count` lines after the first `skip` of the range, along with the debit and credit sums
// of those skipped, from which the caller works out the balance carried in.
GeneralLedgerBook::Window GeneralLedgerBook::window(const QString& accountId, const LedgerRange& range, qint64 skip,
                                                    qint64 count) const
{
    // From the last run of 1,000 before `skip` (or the range's start), read on past the
    // rest of the skipped ones.
    Window out;
    // Skipping 2,300 lines uses the start after run 2 and reads past the remaining 300. Without a
    // part start `skip` stays whole, and the skipped lines are all read from the range's start.
    const qint64 runs = skip / GeneralLedgerPart::kLinesPerPart;
    const PartStart* at = runs > 0 ? partStart(accountId, range, runs) : nullptr;
    if (at) {
        out.skipped = at->through;
        skip -= runs * GeneralLedgerPart::kLinesPerPart;
    }
    std::vector<Json> args;
    const QString where = afterStart(accountId, range, at ? &at->key : nullptr, args);
    args.push_back(Json(static_cast<std::int64_t>(skip + count)));
    // The limit is applied inside, before the joins, so notes are looked up just for the rows
    // taken; the outer query sorts again because a join promises no order. `lineRow` is a rowid in
    // journal_entry_lines for kind 0 and in bonds otherwise. A journal line with an empty note
    // takes its entry's, and a bond gives as `other` its fromAccount for kind 1 and its toAccount
    // for kind 2.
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
        // Rows still to be skipped are read for their amounts, which join those already counted up
        // to the part start.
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

// Lists the accounts of each journal entry in line order, without repeats, for naming the other
// side of a line. Entries are looked up only for lines with a blank note, so a line with a note of
// its own may find no accounts here.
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
    // Three ids give "?,?,?,", and the last comma is cut off. part() passes the postings of one
    // window, which keeps the list within a part's size.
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

// The search matches anywhere in the number or the name, ignoring letter case in the name.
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

// The first digit of the number decides the type; an empty number or any other first character
// gives "other".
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
    // Part starts found earlier hold keys and totals of an earlier reading and must not be mixed
    // with the counts read here.
    forgetPartStarts();
    const QHash<QString, AccountMovement> before = m_reader.movements(range.before());
    // With how many lines each account has in the range: where the parts of the detailed
    // ledger fall.
    const QHash<QString, AccountMovement> within = m_reader.movements(range);

    std::vector<GeneralLedgerAccount> out;
    for (const Account& a : chart) {
        if (!a.id) continue;
        const AccountMovement open = before.value(*a.id);
        const AccountMovement move = within.value(*a.id);
        // A heading takes no postings; one an older file posted to anyway is listed, so
        // that the ledger's totals stay the trial balance's.
        if (a.isPrimary && open.postings == 0 && move.postings == 0 && open.debitCents == 0 && open.creditCents == 0)
            continue;
        GeneralLedgerAccount g{.accountId = *a.id, .accountNo = a.accountNo, .name = a.name,
                               .debtor = a.type == QLatin1String("debtor")};
        // An account that is not a debtor, with 1,000 opening, 300 debited and 500 credited,
        // closes at 1,200.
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

// The order is kept. Offsets in part() count over the narrowed list, so the same filter must be
// used from one part to the next.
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

    qint64 at = 0;  // where the account's lines start among all the listed lines
    for (const GeneralLedgerAccount& a : listed) {
        const qint64 start = at;
        at += a.lineCount;
        if (a.lineCount == 0) {
            // An account without lines appears in the part where its place falls. One standing
            // after the very last line has a start equal to `end`, so the last part must take it
            // in or it would appear nowhere.
            if (start >= offset && (start < end || lastPart))
                part.sections.push_back({.account = a, .carriedCents = a.openingCents});
            continue;
        }
        const qint64 from = std::max(offset, start);
        const qint64 to = std::min(end, at);
        if (from >= to) continue;
        GeneralLedgerSection s{.account = a, .startsHere = from == start, .endsHere = to == at};
        const auto [earlier, postings] = window(a.accountId, range, from - start, to - from);
        // The balance carried in is the opening one plus the range's lines shown in earlier parts,
        // so the running balance goes on without a break from part to part.
        qint64 balance = a.openingCents + inNature(a.debtor, earlier.debitCents, earlier.creditCents);
        s.carriedCents = balance;
        const QHash<QString, QStringList> entries = entryAccounts(postings);
        s.lines.reserve(postings.size());
        for (const LedgerPosting& p : postings) {
            balance += inNature(a.debtor, p.debitCents, p.creditCents);
            GeneralLedgerLine line{.date = p.date.left(10), .voucher = p.source == PostingSource::Voucher, .note = p.note,
                                   .reference = p.serialNo, .debitCents = p.debitCents, .creditCents = p.creditCents,
                                   .balanceCents = balance};
            // A voucher has one account opposite it. An entry may have several: seen from A, an
            // entry over A, B and C names B and counts one more.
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
