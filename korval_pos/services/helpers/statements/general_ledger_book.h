#pragma once
// The general ledger's figures, read through the ledger reader: each posting account
// with its opening (the postings before the range), the range's debits and credits and
// its closing, all in the account's nature; and the detailed ledger one part of lines at
// a time, each part's running balances started where the part begins.
#include "korval_pos/services/helpers/accounting/ledger_reader.h"
#include "korval_shared/documents/statements/general_ledger_sheet.h"

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace korval {

struct Account;

// Narrows what one load listed, without reading again.
struct GeneralLedgerFilter {
    QString search;  // in the number as typed, or in the name whatever the case
    QString accountType = QStringLiteral("all");  // "all", "assets", ... "expenses"
    bool onlyWithMovements = false;

    bool passes(const GeneralLedgerAccount& account) const;
};

class GeneralLedgerBook : public DataAccessHelper {
public:
    GeneralLedgerBook(SqliteDatabase& database, LedgerReader& reader);

    // "assets", "liabilities", "equity", "revenue", "expenses", "trading" or "other",
    // by the number's first digit.
    static QString mainType(const QString& accountNo);

    // Every posting account of the chart (groups hold no postings of their own), by
    // number in text order, with its figures over the range.
    std::vector<GeneralLedgerAccount> accounts(const std::vector<Account>& chart, const LedgerRange& range) const;
    static std::vector<GeneralLedgerAccount> narrowed(const std::vector<GeneralLedgerAccount>& accounts,
                                                      const GeneralLedgerFilter& filter);

    // Lines `offset` + 1 to `offset` + 1,000 of the listed accounts' lines, taken account
    // after account, each account's by date and number. An account without lines goes
    // with the part its place falls in. The chart names the other side of a voucher.
    GeneralLedgerPart part(const std::vector<GeneralLedgerAccount>& listed, const std::vector<Account>& chart,
                           const LedgerRange& range, qint64 offset) const;

    // Parts are found from the postings that close each 1,000 of an account's lines,
    // remembered per account and range as they are found; a new read of the accounts
    // forgets them. They are found from the blocks of 1,000 lines the file keeps for each
    // account ("ledger_line_blocks"), which the reads fill as they pass.
    void forgetPartStarts() const { m_starts.clear(); }

private:
    // A posting's place in an account's ledger order.
    struct PostingKey {
        QString date;
        QString serialNo;
        qint64 kind = 0;
        qint64 lineRow = 0;
    };
    // The posting that ends a run of 1,000 of an account's lines in the range, with the
    // sums of the range's lines through it.
    struct PartStart {
        PostingKey key;
        AccountMovement through;
    };
    // Where the account's `run`-th run of 1,000 lines in the range ends (none when it has
    // fewer lines), found from the account's stored blocks.
    const PartStart* partStart(const QString& accountId, const LedgerRange& range, qint64 run) const;
    // An account's first `lines` postings (from its very first whatever the range, unless
    // walked from a date): the key of the last of them and their sums.
    struct Mark {
        PostingKey key;
        qint64 lines = 0;
        AccountMovement through;
    };
    // The stored block with the most lines, at most `lines` (the account's start when
    // none); with `before`, the last block whose posting is dated before it instead.
    Mark storedMark(const QString& accountId, qint64 lines, const QString& before = {}) const;
    // On from `from` along the account's index (from the start of `dates` without one), at
    // most `lines` more postings dated within `dates`; fewer when they end first. Counted
    // from the account's first posting (and `from` one of its blocks or its start), with
    // `readAt` the blocks passed on the way are stored unless the file changed since then.
    Mark walk(const QString& accountId, const Mark& from, qint64 lines, const LedgerRange& dates,
              const std::pair<qint64, qint64>* readAt) const;
    // The account's first `lines` postings, from the block below and at most 999 more.
    Mark mark(const QString& accountId, qint64 lines) const;
    // The account's postings dated before `date`, from the last block dated before it;
    // none when more than `atMost` of them lie after that block.
    std::optional<Mark> markBefore(const QString& accountId, const QString& date, qint64 atMost) const;
    void storeBlocks(const QString& accountId, const std::vector<Mark>& blocks,
                     const std::pair<qint64, qint64>& readAt) const;
    // What changes with every write to the file, from this connection or another.
    std::pair<qint64, qint64> ledgerStamp() const;
    // The account's postings in the range after `start` (from the range's start without
    // one): the condition on "ledger_postings" p, its arguments added to `args`.
    static QString afterStart(const QString& accountId, const LedgerRange& range, const PostingKey* start,
                              std::vector<Json>& args);
    // `count` of an account's postings after its first `skip`, and the sums of those skipped.
    struct Window {
        AccountMovement skipped;
        std::vector<LedgerPosting> postings;
    };
    Window window(const QString& accountId, const LedgerRange& range, qint64 skip, qint64 count) const;

    // The accounts of each journal entry among the postings whose line has no note: what
    // such a line names.
    QHash<QString, QStringList> entryAccounts(const std::vector<LedgerPosting>& postings) const;

    LedgerReader& m_reader;
    mutable QHash<QString, std::map<qint64, PartStart>> m_starts;  // by account and range, then run
    // Whether the file keeps blocks: a read-only one from before them does not.
    mutable std::optional<bool> m_blocksKept;
};

}  // namespace korval
