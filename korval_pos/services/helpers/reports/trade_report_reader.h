#pragma once
// What the sales and purchases reports read: a period's documents with their lines and
// the factors of the lines' units, in one query whatever the number of documents, handed
// on one at a time so that a year of them is never held, and the users, customers and
// suppliers their filters offer. Open table orders are in no report. Producing a report
// needs "reports", checked when a report's source is made.
#include "korval_pos/services/helpers/accounting/ledger_reader.h"
#include "korval_pos/services/helpers/data_access_helper.h"
#include "korval_pos/services/outcome.h"
#include "korval_shared/models/account.h"
#include "korval_shared/models/buy.h"
#include "korval_shared/models/sell.h"
#include "korval_shared/models/user.h"
#include "korval_shared/utils/trade_figures.h"

#include <memory>
#include <optional>
#include <vector>

namespace korval {

struct TradeReportFilter {
    LedgerRange range;  // "createdAt" from `range.from` up to, not including, `range.to`
    std::optional<QString> userId;
    std::optional<QString> accountId;  // the customer or the supplier
};

class TradeReportReader : public DataAccessHelper {
public:
    static inline const QString kRole = QStringLiteral("reports");

    explicit TradeReportReader(SqliteDatabase& database);

    // The source of a report's documents, refused (MissingRole) without "reports". Its
    // first run reads the documents in one query, by date, then in the order stored, and
    // hands them on one at a time with what a report reads of them (id, number, customer
    // or supplier, user, type, amounts and date; their lines' unit and quantity) and the
    // factors of their lines' units that are still stored. Every later run hands on the
    // same documents again, read a few hundred a query, and none stored since: the
    // figures of the first and the pages of the second list the same documents while no
    // read holds the file for the pages' minutes. A failing query is thrown from the run.
    // The source reads this reader's database, which must outlive it.
    Outcome<TradeDocuments<Sell>> sales(const User& actor, const TradeReportFilter& filter) const;
    Outcome<TradeDocuments<Buy>> purchases(const User& actor, const TradeReportFilter& filter) const;

    // The shop's file, for a reader of a worker's own.
    QString filePath() const;

    // The filters' choices, newest first; `search` is matched literally: users by name,
    // accounts by number or name containing it, or phone or tax number equal to it. A
    // failing query reaches the caller.
    std::vector<User> users(const QString& search) const;
    // The accounts directly under the parent numbered `parentNo` (customers under "125",
    // suppliers under "211"); none without a parent.
    std::vector<Account> childAccounts(const std::optional<QString>& parentNo, const QString& search) const;
};

// A report read away from the UI thread: a read-only connection of its own to the shop's
// file and a reader over it, sharing nothing with the UI thread's connection. Its reads
// hold no snapshot between them, so the till's log is copied back and restarted while a
// report is drawn, and it is cut when the reader ends. Opened and used on the worker;
// throws SqliteError when the file cannot be opened.
class DetachedTradeReportReader {
public:
    explicit DetachedTradeReportReader(const QString& filePath);
    ~DetachedTradeReportReader();
    const TradeReportReader& reader() const { return *m_reader; }
    // Between two reads: the log the till wrote meanwhile is copied back and cut.
    void cutLog() const;

private:
    std::unique_ptr<SqliteDatabase> m_database;
    std::unique_ptr<TradeReportReader> m_reader;
};

}  // namespace korval
