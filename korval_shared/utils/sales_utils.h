#pragma once
// The figures of a sales report over a period: the sums of the documents it lists, with
// returns and credit notes taken off. The A4 sales report prints them.
#include "korval_shared/models/account.h"
#include "korval_shared/models/sell.h"
#include "korval_shared/models/user.h"
#include "korval_shared/utils/trade_figures.h"

#include <optional>
#include <vector>

namespace korval {

struct SalesData {
    std::optional<User> user;        // the report's user filter
    std::optional<Account> account;  // the report's customer filter
    // Sums over every document; returns and credit notes count negative (trade_figures.h).
    double cash = 0;
    double ePayment = 0;
    double tax = 0;
    double discount = 0;
    double net = 0;  // total less tax
    double total = 0;
    // Returns ("Return" exactly) also on their own, as stored.
    double returnsTotal = 0;
    int returnsCount = 0;
    int count = 0;    // the documents listed
    double qty = 0;   // the goods they moved in primary units (totalQty)
    // The documents the figures came from when they were given as a list; figures read
    // from a source keep none.
    std::vector<Sell> sales;
    UnitFactors unitFactors;  // of the listed lines' units, for quantities in primary units

    // The quantities the documents moved in primary units: returned goods come off,
    // notes move none. A listed document's own, the same way.
    double totalQty() const { return qty; }
    std::optional<double> qtyOf(const Sell& sale) const { return documentQty(sale, unitFactors); }
};

class SalesUtils {
public:
    SalesData data;

    // Replaces `data` with the figures of `sales`.
    void generateData(std::vector<Sell> sales, const std::optional<Account>& account,
                      const std::optional<User>& user, UnitFactors unitFactors = {});
    // The same from a source, run once: the documents are summed as they come and not
    // kept. A failing source leaves `data` as it was.
    void generateFrom(const TradeDocuments<Sell>& sales, const std::optional<Account>& account,
                      const std::optional<User>& user);
};

}  // namespace korval
