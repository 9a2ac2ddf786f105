#pragma once
// The purchases report's figures: the chosen filters, the listed purchases and their
// sums. Purchase returns (type exactly "Return") count negative, whatever sign they
// were stored with, and also on their own.
#include "korval_shared/models/account.h"
#include "korval_shared/models/buy.h"
#include "korval_shared/models/user.h"
#include "korval_shared/utils/trade_figures.h"

#include <optional>
#include <vector>

namespace korval {

struct PurchaseData {
    std::optional<User> user{};
    std::optional<Account> account{};  // the supplier
    double cash = 0;
    double ePayment = 0;
    double tax = 0;
    double discount = 0;
    double net = 0;  // total - tax
    double total = 0;
    double returnsTotal = 0;
    int returnsCount = 0;
    int count = 0;    // the documents listed
    double qty = 0;   // the goods they moved in primary units (totalQty)
    // The documents the figures came from when they were given as a list; figures read
    // from a source keep none.
    std::vector<Buy> purchases{};
    UnitFactors unitFactors{};  // of the listed lines' units, for quantities in primary units

    // The lines' quantities over every listed document in primary units; returned
    // goods come off. A listed document's own, the same way.
    double totalQty() const { return qty; }
    std::optional<double> qtyOf(const Buy& purchase) const { return documentQty(purchase, unitFactors); }
};

class PurchasesUtils {
public:
    PurchaseData data;

    // Refills `data` from scratch.
    void generateData(std::vector<Buy> purchases, const std::optional<Account>& account,
                      const std::optional<User>& user, UnitFactors unitFactors = {});
    // The same from a source, run once: the documents are summed as they come and not
    // kept. A failing source leaves `data` as it was.
    void generateFrom(const TradeDocuments<Buy>& purchases, const std::optional<Account>& account,
                      const std::optional<User>& user);
};

}  // namespace korval
