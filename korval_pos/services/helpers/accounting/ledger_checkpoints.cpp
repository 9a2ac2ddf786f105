/*
 * Works out the cut-offs worth having and stores, for each, every account's debit, credit and
 * posting count before it. keepUp compares the wanted cut-offs with the stored ones and has make
 * build the missing ones in rising order, so that each can start from the one before. Cut-offs and
 * posting dates are compared as texts, so both must be written in one form that sorts by time.
 */
#include "korval_pos/services/helpers/accounting/ledger_checkpoints.h"

#include "korval_pos/services/helpers/accounting/ledger_reader.h"
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/value_readers.h"

#include <QSet>

#include <algorithm>

namespace korval {

namespace {

// Taken from a one-day range, so a cut-off is written just as the bounds of a day range are. It is
// empty when that midnight cannot be made, and wanted then leaves it out.
QString midnightOf(const QDate& day) { return LedgerRange::days(day, day).from; }

}  // namespace

LedgerCheckpoints::LedgerCheckpoints(SqliteDatabase& database) : DataAccessHelper(database, nullptr) {}

QStringList LedgerCheckpoints::cutoffs() const
{
    QStringList out;
    for (const Json& row : database().query(QStringLiteral("SELECT cutoff FROM ledger_checkpoints ORDER BY cutoff")))
        out << Read::requiredText(row, "cutoff");
    return out;
}

QStringList LedgerCheckpoints::wanted(const QDate& today) const
{
    const auto first = database().queryOne(QStringLiteral("SELECT MIN(date) AS d FROM ledger_postings"));
    const QString firstDate = first ? Read::lenientText(*first, "d") : QString();
    if (firstDate.isEmpty()) return {};
    // Today's own midnight is still allowed, so a closed period that ended yesterday gets its
    // cut-off today.
    const QString last = midnightOf(today);
    // Only a cut-off with postings before it saves anything.
    const auto useful = [&](const QString& cutoff) { return !cutoff.isEmpty() && cutoff > firstDate && cutoff <= last; };
    // A period ending on 31 December and the new year give the same cut-off; the set keeps it
    // once.
    QSet<QString> out;
    const auto firstDay = DateTime::parse(firstDate);
    // With a first posting in 2021 and today in 2024, this tries 2022, 2023 and 2024. If the first
    // date cannot be parsed, only the current year is tried.
    for (int year = firstDay ? firstDay->toLocal().date().year() + 1 : today.year(); year <= today.year(); ++year)
        if (const QString at = midnightOf(QDate(year, 1, 1)); useful(at)) out.insert(at);
    for (const Json& row : database().query(
             QStringLiteral("SELECT endDate FROM financial_periods WHERE status IN ('closed', 'locked')"))) {
        const auto end = DateTime::parse(Read::lenientText(row, "endDate"));
        if (!end) continue;
        // Sums stop short of the cut-off, so a period ending on 31 March needs 1 April to include
        // its last day.
        if (const QString at = midnightOf(end->toLocal().date().addDays(1)); useful(at)) out.insert(at);
    }
    QStringList sorted(out.begin(), out.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

int LedgerCheckpoints::keepUp(const QDate& today, const std::function<void(int done, int of)>& made)
{
    // This comes before any query, since a read-only file may lack the checkpoint tables.
    if (database().isReadOnly()) return 0;
    const QStringList have = cutoffs();
    QStringList missing;
    for (const QString& cutoff : wanted(today))
        if (!have.contains(cutoff)) missing << cutoff;
    // Each one commits by itself, so after a failure the earlier ones stay and the next call makes
    // the rest.
    for (qsizetype i = 0; i < missing.size(); ++i) {
        make(missing[i]);
        if (made) made(static_cast<int>(i + 1), static_cast<int>(missing.size()));
    }
    return static_cast<int>(missing.size());
}

void LedgerCheckpoints::make(const QString& cutoff)
{
    SqliteDatabase::Transaction tx(database());
    // Strictly below, so that remaking a stored cut-off does not start from its own sums.
    const auto below =
        database().queryOne(QStringLiteral("SELECT MAX(cutoff) AS c FROM ledger_checkpoints WHERE cutoff < ?"), {jText(cutoff)});
    const QString from = below ? Read::lenientText(*below, "c") : QString();
    // Both deletes let a cut-off be made again without doubling its sums or keeping accounts that
    // no longer have postings.
    database().execute(QStringLiteral("DELETE FROM ledger_checkpoints WHERE cutoff = ?"), {jText(cutoff)});
    database().execute(QStringLiteral("DELETE FROM ledger_checkpoint_sums WHERE cutoff = ?"), {jText(cutoff)});
    // The checkpoint below plus the postings from its cut-off to this one. Until its
    // cut-off is stored the triggers leave it alone, and nothing else writes meanwhile.
    database().execute(
        QStringLiteral("INSERT INTO ledger_checkpoint_sums (cutoff, accountId, debit, credit, n) "
                       "SELECT ?1, accountId, SUM(d), SUM(c), SUM(n) FROM ("
                       "SELECT accountId, debit AS d, credit AS c, n FROM ledger_checkpoint_sums WHERE cutoff = ?2 "
                       "UNION ALL SELECT accountId, SUM(debit), SUM(credit), COUNT(*) FROM ledger_postings "
                       "WHERE date >= ?2 AND date < ?1 GROUP BY accountId) GROUP BY accountId"),
        {jText(cutoff), jText(from)});
    database().execute(QStringLiteral("INSERT INTO ledger_checkpoints (cutoff) VALUES (?)"), {jText(cutoff)});
    tx.commit();
}

}  // namespace korval
