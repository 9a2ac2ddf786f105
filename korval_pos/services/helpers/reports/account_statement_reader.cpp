/*
 * Lists the accounts with their balances and builds the statement of one account from ledger
 * postings. For a statement it sums what came before the range, fetches the postings of every
 * document that touches the account, looks up names and notes in one query each, folds the
 * postings into entries and hands these with the opening to StatementUtils. The reader keeps only
 * a reference to the ledger reader, which must outlive it.
 */
#include "korval_pos/services/helpers/reports/account_statement_reader.h"

#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_shared/utils/value_readers.h"

#include <QSet>

namespace korval {

namespace {

// Dividing by 100.0 keeps the fraction: 1250 cents give 12.5, where whole-number division would
// give 12.
double statementAmount(qint64 cents) { return cents / 100.0; }

// Names of the accounts by id, in one query.
QHash<QString, QString> statementAccountNames(SqliteDatabase& db, const QSet<QString>& ids)
{
    QHash<QString, QString> names;
    // No query is run for an empty set, which is what a range without postings leads to.
    if (ids.isEmpty()) return names;
    std::vector<Json> args;
    args.reserve(std::size_t(ids.size()));
    for (const QString& id : ids) args.push_back(jText(id));
    // The placeholders are counted from the bound arguments, so the two match, and the ids never
    // become part of the SQL text.
    const QString sql = QStringLiteral("SELECT id, name FROM accounts WHERE id IN (") +
                        SqlText::placeholders(int(args.size())).text() + QLatin1Char(')');
    for (const Json& row : db.query(sql, args)) names.insert(Read::lenientText(row, "id"), Read::lenientText(row, "name"));
    return names;
}

// The notes of the journal entries by id, in one query: a row is described by its
// entry ("Sale 000001245"), not by its line ("AR"), so that it names its document.
QHash<QString, QString> entryNotes(SqliteDatabase& db, const QSet<QString>& ids)
{
    QHash<QString, QString> notes;
    if (ids.isEmpty()) return notes;
    std::vector<Json> args;
    args.reserve(std::size_t(ids.size()));
    for (const QString& id : ids) args.push_back(jText(id));
    const QString sql = QStringLiteral("SELECT id, note FROM journal_entries WHERE id IN (") +
                        SqlText::placeholders(int(args.size())).text() + QLatin1Char(')');
    // An entry that is not found is simply absent from the map, and a later value() gives an empty
    // note.
    for (const Json& row : db.query(sql, args)) notes.insert(Read::lenientText(row, "id"), Read::lenientText(row, "note"));
    return notes;
}

}  // namespace

AccountStatementReader::AccountStatementReader(SqliteDatabase& database, const LedgerReader& ledger)
    : DataAccessHelper(database, nullptr), m_ledger(ledger)
{
}

std::vector<StatementAccountChoice> AccountStatementReader::accounts(const QString& search) const
{
    const QString text = searchText(search);
    std::vector<Json> rows;
    if (text.isEmpty()) {
        rows = selectRows(QStringLiteral("accounts"), Filter("isPrimary = 0"), Page{.orderBy = "rowid"});
    } else {
        // The brackets around the OR terms keep isPrimary = 0 in force for each of them; without
        // them a group with a matching name would come through, as AND binds tighter than OR. The
        // arguments follow the order of the question marks: two patterns, then two exact texts.
        const SqlText like = SqlText(" LIKE ?") + kLikeEscape;
        rows = selectRows(QStringLiteral("accounts"),
                          Filter(SqlText("isPrimary = 0 AND (accountNo") + like + SqlText(" OR name") + like +
                                     SqlText(" OR phone = ? OR taxNo = ?)"),
                                 {likeContains(text), likeContains(text), jText(text), jText(text)}),
                          Page{.orderBy = "rowid"});
    }
    std::vector<StatementAccountChoice> out;
    out.reserve(rows.size());
    QStringList ids;
    for (const Json& row : rows) {
        // The figure starts at 0 and is filled in below, once the ids of all rows are gathered and
        // the ledger can be asked for them in one call.
        out.push_back({Account::fromMap(row), 0});
        ids << out.back().account.id.value_or(QString());
    }
    if (out.empty()) return out;
    const QHash<QString, AccountMovement> moves = m_ledger.movements(ids, LedgerRange{});
    // Movements are matched by id, so an account missing from the result gets an empty movement.
    for (StatementAccountChoice& choice : out)
        choice.figureCents = ledger_figures::inNature(choice.account, moves.value(choice.account.id.value_or(QString())));
    return out;
}

Outcome<Done> AccountStatementReader::read(const User& actor, const Account& account, const LedgerRange& range,
                                           StatementUtils& into) const
{
    if (auto refused = missingRole(actor, {kRole})) return *refused;
    const QString id = account.id.value_or(QString());
    const QStringList ids{id};
    // The opening covers only the postings before the range, so none is counted both there and in
    // the rows.
    const qint64 opening = ledger_figures::inNature(account, m_ledger.movements(ids, range.before()).value(id));

    // Every document that posts to the account, with all its postings: the account's
    // own are the rows, the others name the other side.
    const std::vector<LedgerPosting> postings = m_ledger.documentsTouching(ids, range);
    // One pass collects the ids for both lookups. Only journal lines add to the entries, since a
    // voucher brings its own note.
    QSet<QString> others, entries;
    for (const LedgerPosting& p : postings) {
        if (p.accountId != id) others.insert(p.accountId);
        if (p.source == PostingSource::JournalLine) entries.insert(p.sourceId);
    }
    QHash<QString, QString> names = statementAccountNames(database(), others);
    const QHash<QString, QString> notes = entryNotes(database(), entries);
    // The account's own id was kept out of the lookup, so its name comes from the given record.
    names.insert(id, account.name);

    std::vector<JournalEntry> documents;
    // The head has no increment because the inner loop moves i on. That loop takes at least the
    // first posting, which matches itself, so the outer one always ends.
    for (std::size_t i = 0; i < postings.size();) {
        const LedgerPosting& first = postings[i];
        JournalEntry entry{.id = first.sourceId, .serialNo = first.serialNo};
        if (const std::optional<DateTime> date = DateTime::parse(first.date)) entry.date = *date;
        // A voucher's note is its own; a journal entry's is the entry's.
        const QString note = first.source == PostingSource::JournalLine ? notes.value(first.sourceId) : first.note;
        // Neighbouring postings with the same id and source make one document, so the grouping
        // relies on each document's postings arriving together. Two lines of entry E1 followed by
        // two of voucher V7 move i from 0 to 2 to 4 and give two documents. Comparing the source
        // as well keeps an entry and a voucher with equal ids apart.
        for (; i < postings.size() && postings[i].sourceId == first.sourceId && postings[i].source == first.source; ++i) {
            const LedgerPosting& p = postings[i];
            entry.lines.push_back(JournalEntryLine{.accountId = p.accountId,
                                                   .accountName = names.value(p.accountId),
                                                   .debit = statementAmount(p.debitCents),
                                                   .credit = statementAmount(p.creditCents)});
        }
        // A note of blanks counts as none, but any other is stored untrimmed.
        if (!note.trimmed().isEmpty()) entry.note = note;
        documents.push_back(std::move(entry));
    }
    // The target is first touched here, after every query, so one that throws leaves the previous
    // statement as it was.
    into.generateFromOpening(documents, account, opening);
    return Done{};
}

}  // namespace korval
