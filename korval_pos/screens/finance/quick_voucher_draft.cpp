/*
 * Judges from whole cents and chosen accounts whether a voucher draft may be saved, with canSave
 * picking the two-account rules or the line-by-line rules by the draft's kind.
 */
#include "korval_pos/screens/finance/quick_voucher_draft.h"

#include <cmath>

namespace korval {

// Rounds to the nearest cent instead of cutting off: 19.99 times 100 can land just under 1999 as a
// double, and a plain cast would then give 1998.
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

const Account* QuickVoucherDraft::repeatedAccount() const
{
    // Each line is compared with the ones before it, so the later line of a pair is reported. The
    // pointer leads into lines and holds only until they change.
    for (std::size_t i = 0; i < lines.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (lines[i].account && lines[j].account && lines[i].account->id == lines[j].account->id)
                return &*lines[i].account;
    return nullptr;
}

bool QuickVoucherDraft::canSaveCompound() const
{
    if (!compoundBalanced() || repeatedAccount()) return false;
    for (const QuickVoucherLine& line : lines) {
        if (!line.account || !line.readable) return false;
        // Exactly one side must be above zero: 500 and 0 pass, while 0 and 0, or 500 and 500, make
        // both tests equal and are refused.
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
