#pragma once
// What a payment dialog answers to checkout. `save` is off only for a receipt printed
// without storing the sale ("Print Only"): nothing is stored, moved or posted then.
#include <optional>

namespace korval {

struct TransactionResult {
    double total = 0;
    std::optional<double> cash;  // "Dual": the cash part; "Cash": the amount tendered
    bool print = false;
    bool save = true;
};

}  // namespace korval
