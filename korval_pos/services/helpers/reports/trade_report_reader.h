#pragma once
// What the sales and purchases reports read: a period's documents with their lines and
// the factors of the lines' units, in one query whatever the number of documents, and
// the users, customers and suppliers their filters offer. Open table orders are in no
// report. Producing a report needs "reports", checked at every read of documents.
#include "korval_pos/services/helpers/accounting/ledger_reader.h"
#include "korval_pos/services/helpers/data_access_helper.h"
#include "korval_pos/services/outcome.h"
#include "korval_shared/models/account.h"
#include "korval_shared/models/buy.h"
#include "korval_shared/models/sell.h"
#include "korval_shared/models/user.h"
#include "korval_shared/utils/trade_figures.h"

#include <optional>
#include <vector>

namespace korval {

struct TradeReportFilter {
    LedgerRange range;  // "createdAt" from `range.from` up to, not including, `range.to`
    std::optional<QString> userId;
    std::optional<QString> accountId;  // the customer or the supplier
};

// The documents carry what a report reads: id, number, customer or supplier, user,
// type, amounts and date; their lines the item, the unit and the quantity.
template <class Document>
struct TradeReportDocuments {
    std::vector<Document> documents;  // by date, then in the order stored; each with its lines
    UnitFactors unitFactors;          // of every unit the lines name that is still stored
};

class TradeReportReader : public DataAccessHelper {
public:
    static inline const QString kRole = QStringLiteral("reports");

    explicit TradeReportReader(SqliteDatabase& database);

    // Refused (MissingRole) without "reports". A failing query reaches the caller.
    Outcome<TradeReportDocuments<Sell>> sales(const User& actor, const TradeReportFilter& filter) const;
    Outcome<TradeReportDocuments<Buy>> purchases(const User& actor, const TradeReportFilter& filter) const;

    // The filters' choices, newest first; `search` is matched literally: users by name,
    // accounts by number or name containing it, or phone or tax number equal to it. A
    // failing query reaches the caller.
    std::vector<User> users(const QString& search) const;
    // The accounts directly under the parent numbered `parentNo` (customers under "125",
    // suppliers under "211"); none without a parent.
    std::vector<Account> childAccounts(const std::optional<QString>& parentNo, const QString& search) const;
};

}  // namespace korval
