#pragma once
// Totals over a list of sale lines, summed in list order; 0 for no lines. The list
// may hold the lines themselves or pointers to them (a cart tab shares its lines).
#include "korval_shared/models/sell_item.h"

namespace korval {

struct SellItemList {
    // Line totals after line discounts, tax included.
    template <typename Lines>
    static double totalInvoice(const Lines& lines)
    {
        double total = 0;
        for (const auto& l : lines) total += line(l).totalPrice();
        return total;
    }

    // Tax of the lines after their discounts.
    template <typename Lines>
    static double totalTax(const Lines& lines)
    {
        double total = 0;
        for (const auto& l : lines) total += line(l).taxAfterDisc() * line(l).qty;
        return total;
    }

    // Price × quantity, before discount and tax.
    template <typename Lines>
    static double totalNet(const Lines& lines)
    {
        double total = 0;
        for (const auto& l : lines) total += line(l).price * line(l).qty;
        return total;
    }

    // The line discounts with their tax.
    template <typename Lines>
    static double totalDiscTaxInclusive(const Lines& lines)
    {
        double total = 0;
        for (const auto& l : lines) total += line(l).unitAmounts().discountWithTax * line(l).qty;
        return total;
    }

private:
    static const SellItem& line(const SellItem& l) { return l; }
    template <typename Pointer>
    static const SellItem& line(const Pointer& p) { return *p; }
};

}  // namespace korval
