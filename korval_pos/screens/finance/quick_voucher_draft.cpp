#include "korval_pos/screens/finance/quick_voucher_draft.h"

#include <cmath>

namespace korval {

long long centsOf(double amount) { return std::llround(amount * 100.0); }

bool QuickVoucherDraft::sameAccount() const { return from && to && from->id == to->id; }

bool QuickVoucherDraft::canSaveTwoLine() const
{
    return from && to && !sameAccount() && amountReadable && amountCents > 0;
}

long long QuickVoucherDraft::totalDebitCents() const
{
    long long sum = 0;
    for (const QuickVoucherLine& line : lines) sum += line.debitCents;
    return sum;
}

long long QuickVoucherDraft::totalCreditCents() const
{
    long long sum = 0;
    for (const QuickVoucherLine& line : lines) sum += line.creditCents;
    return sum;
}

bool QuickVoucherDraft::compoundBalanced() const { return deltaCents() == 0 && totalDebitCents() > 0; }

bool QuickVoucherDraft::canSaveCompound() const
{
    if (!compoundBalanced()) return false;
    for (const QuickVoucherLine& line : lines) {
        if (!line.account || !line.readable) return false;
        if ((line.debitCents > 0) == (line.creditCents > 0)) return false;
    }
    return true;
}

bool QuickVoucherDraft::canSave() const
{
    return definition().isCompound() ? canSaveCompound() : canSaveTwoLine();
}

bool QuickVoucherDraft::amountExceedsBalance() const
{
    if (!from) return false;
    const long long balance = centsOf(from->balance);
    return from->type == QLatin1String("debtor") ? amountCents > balance : amountCents > std::llabs(balance);
}

}  // namespace korval
