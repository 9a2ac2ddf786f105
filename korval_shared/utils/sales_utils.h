#pragma once
// The sales report's figures: the chosen filters, the listed sale documents and their
// sums. Returns (type exactly "Return") count apart; credit and debit notes are summed
// like sales.
#include "korval_shared/models/account.h"
#include "korval_shared/models/sell.h"
#include "korval_shared/models/user.h"

#include <optional>
#include <vector>

namespace korval {

struct SalesData {
    std::optional<User> user{};
    std::optional<Account> account{};
    double cash = 0;
    double ePayment = 0;
    double tax = 0;
    double discount = 0;
    double net = 0;  // total - tax; the discount is not added back
    double total = 0;
    double returnsTotal = 0;
    int returnsCount = 0;
    std::vector<Sell> sales{};

    // The lines' quantities over every listed document, returns included, each in its
    // line's own unit.
    double totalQty() const;
};

class SalesUtils {
public:
    SalesData data;

    // Refills `data` from scratch.
    void generateData(const std::vector<Sell>& sales, const std::optional<Account>& account,
                      const std::optional<User>& user);
};

}  // namespace korval
