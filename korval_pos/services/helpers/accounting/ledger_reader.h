#pragma once
// The one reader of the ledger. Every statement, the general ledger, the account
// statement and period closing sum the postings themselves (journal lines and
// vouchers), never the balances stored on accounts, so they agree with each other. A
// voucher debits its price to `toAccount` and credits `fromAccount`. Amounts are whole
// cents.
//
// The postings live in a local table ("ledger_postings", never synced) that triggers on
// journal lines, journal entries and vouchers keep in step: each posting carries its
// entry's `date` (a voucher its `createdAt`), so a range of one account, or of the
// whole ledger, is one index range.
#include "korval_pos/services/helpers/data_access_helper.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korval {

class DateTime;
struct Account;

// Stored ISO texts ("yyyy-MM-ddTHH:mm:ss.mmm", local time): `from` is included, `to`
// is not. An empty `from` reads from the first posting, an empty `to` to the last.
struct LedgerRange {
    QString from;
    QString to;
    bool holdsNothing = false;  // no posting is in it, whatever its dates

    static LedgerRange of(const DateTime& from, const DateTime& toExclusive);
    // From 00:00 of `first` up to, not including, 00:00 of the day after `last`.
    static LedgerRange days(const QDate& first, const QDate& last);
    // Everything before this range: the postings its opening sums (none before a range
    // that starts with the first posting).
    LedgerRange before() const { return {QString(), from, holdsNothing || from.isEmpty()}; }
    // Everything up to this range's end: the postings its closing sums.
    LedgerRange through() const { return {QString(), to, holdsNothing}; }
};

struct AccountMovement {
    qint64 debitCents = 0;
    qint64 creditCents = 0;
    qint64 postings = 0;  // how many postings the sums hold (LedgerReader::movements)
};

enum class PostingSource { JournalLine, Voucher };

// One entry or voucher as the cash flow reads it: its date and each account's net
// movement in it (debit − credit), accounts in the order of their first line. The texts
// are valid during the call that hands it over.
struct DocumentMoves {
    struct Move {
        std::string accountId;
        qint64 cents = 0;
    };
    std::string_view date;
    std::span<const Move> moves;
};

struct LedgerPosting {
    PostingSource source = PostingSource::JournalLine;
    QString sourceId;  // the journal entry's or the voucher's id
    QString serialNo;  // its number
    QString date;      // ISO text, as stored
    QString accountId;
    qint64 debitCents = 0;
    qint64 creditCents = 0;
    QString costCenter;      // a journal line's cost centre; empty for vouchers
    QString note;            // the line's note, else its entry's; a voucher's note
    QString otherAccountId;  // a voucher's other side; empty for journal lines
};

class LedgerReader : public DataAccessHelper {
public:
    explicit LedgerReader(SqliteDatabase& database);

    // Debit and credit per account over the range, and how many postings, in one query;
    // accounts without postings in it are absent. Without `accountIds`, the accounts of the chart (a
    // posting to an id the chart no longer holds is left out); with them, those. A range
    // from the first posting (an opening, a closing) starts from the nearest checkpoint
    // (LedgerCheckpoints) at or before its end, when there is one, and sums only the
    // postings after it.
    QHash<QString, AccountMovement> movements(const LedgerRange& range) const;
    QHash<QString, AccountMovement> movements(const QStringList& accountIds, const LedgerRange& range) const;

    // The postings of the given accounts (every account when the list is empty) in the
    // range, by date, then number, then the order they were stored; `limit` < 0 reads
    // to the end.
    std::vector<LedgerPosting> postings(const QStringList& accountIds, const LedgerRange& range, qint64 offset = 0,
                                        qint64 limit = -1) const;
    qint64 countPostings(const QStringList& accountIds, const LedgerRange& range) const;
    // The sums of the first `count` of those postings, in the same order: with the
    // opening, the running balance where a page of them starts.
    AccountMovement sumOfFirst(const QStringList& accountIds, const LedgerRange& range, qint64 count) const;

    // Every posting of each entry or voucher in the range that posts to at least one of
    // the accounts (the cash flow's documents), grouped by document in date order.
    std::vector<LedgerPosting> documentsTouching(const QStringList& accountIds, const LedgerRange& range) const;
    // The same documents one at a time, with no more than their moves: a year of them is
    // read without being held. It reads every posting of the range once, in date order.
    void eachDocumentTouching(const QStringList& accountIds, const LedgerRange& range,
                              const std::function<void(const DocumentMoves&)>& document) const;

private:
    QHash<QString, AccountMovement> movementsFromStart(const QStringList& accountIds, const QString& to) const;
    QHash<QString, AccountMovement> summedFromStart(const QString& accounts, const std::vector<Json>& accountArgs,
                                                    const QString& to) const;
    QHash<QString, AccountMovement> chartMovements(const LedgerRange& range) const;
    bool checkpointsKept() const;

    mutable std::optional<bool> m_checkpointsKept;
};

// Figures in each account's nature: a "debtor" account's is debit − credit, any other's
// credit − debit.
namespace ledger_figures {

qint64 inNature(const Account& account, const AccountMovement& movement);

// Every account of the chart (by id) to its figure: a posting account's from its own
// movement, a group's as the sum of its children's (by `parentNo`), each child's figure
// turned into the group's nature (a child of the other nature subtracts). The chart
// is not reordered; a loop in it stops at the repeat.
QHash<QString, qint64> byAccount(const std::vector<Account>& chart, const QHash<QString, AccountMovement>& movements);

}  // namespace ledger_figures

}  // namespace korval
