#pragma once
// What the quick voucher form holds, in whole cents, and the rules that say when it may
// be saved. A simple kind moves one amount from a source account (credited) to a target
// account (debited); the compound kind lists its own debit and credit lines.
#include "korval_pos/screens/finance/quick_voucher_kind.h"
#include "korval_shared/models/account.h"

#include <optional>
#include <vector>

namespace korval {

struct QuickVoucherLine {
    std::optional<Account> account;
    long long debitCents = 0;
    long long creditCents = 0;
    // A typed amount that does not read as money holds the line back.
    bool readable = true;
};

struct QuickVoucherDraft {
    VoucherKind kind = VoucherKind::Transfer;
    std::optional<Account> from;
    std::optional<Account> to;
    long long amountCents = 0;
    bool amountReadable = true;
    std::vector<QuickVoucherLine> lines;
    QString note;

    const VoucherKindDef& definition() const { return voucherKind(kind); }

    bool sameAccount() const;
    bool canSaveTwoLine() const;
    long long totalDebitCents() const;
    long long totalCreditCents() const;
    long long deltaCents() const { return totalDebitCents() - totalCreditCents(); }
    bool compoundBalanced() const;
    // The account of a compound line that an earlier line names already, if any.
    const Account* repeatedAccount() const;
    bool canSaveCompound() const;
    bool canSave() const;
    // A warning only: the source account would go past what it holds.
    bool amountExceedsBalance() const;
};

// Whole cents of an amount as stored (a double of two decimals).
long long centsOf(double amount);

}  // namespace korval
