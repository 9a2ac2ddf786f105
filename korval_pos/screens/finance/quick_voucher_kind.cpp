/*
 * Holds the fixed table of voucher kinds and answers whether an account's sub-type fits a side of
 * a kind. The form filters its pickers by these lists and the poster asks the same questions again
 * before it stores, so a change to a row reaches both.
 */
#include "korval_pos/screens/finance/quick_voucher_kind.h"

#include "korval_pos/l10n/quick_voucher_texts.h"
#include "korval_shared/models/account.h"

namespace korval {

namespace {

bool subTypeIn(const QStringList& allowed, const Account& account)
{
    // An empty list lets every account through, which is how the compound row, with two empty
    // lists, sets no limit.
    return allowed.isEmpty() || allowed.contains(account.subType, Qt::CaseSensitive);
}

}  // namespace

bool VoucherKindDef::takesFrom(const Account& account) const { return subTypeIn(fromSubTypes, account); }
bool VoucherKindDef::takesTo(const Account& account) const { return subTypeIn(toSubTypes, account); }

const std::array<VoucherKindDef, 7>& voucherKinds()
{
    const QStringList money{QStringLiteral("cash"), QStringLiteral("bank"), QStringLiteral("budget")};
    const QStringList owners{QStringLiteral("equity"), QStringLiteral("capital"), QStringLiteral("loan")};
    // Built on the first call and kept for the life of the program, so references to its rows may
    // be held. The rows must stand in the order of the enum, because voucherKind finds them by
    // position.
    static const std::array<VoucherKindDef, 7> kinds{{
        {VoucherKind::Transfer, QStringLiteral("cash_transfer"), &QuickVoucherTexts::kindTransfer, QStringLiteral("⇄"),
         QColor(0x3B, 0x82, 0xF6), money, money},
        {VoucherKind::Receipt, QStringLiteral("customer_payment"), &QuickVoucherTexts::kindReceipt, QStringLiteral("↙"),
         QColor(0x10, 0xB9, 0x81),
         {QStringLiteral("customer"), QStringLiteral("receivable"), QStringLiteral("debtor"), QStringLiteral("budget")},
         money},
        {VoucherKind::Payment, QStringLiteral("supplier_payment"), &QuickVoucherTexts::kindPayment, QStringLiteral("↗"),
         QColor(0xEF, 0x44, 0x44), money,
         {QStringLiteral("supplier"), QStringLiteral("payable"), QStringLiteral("creditor"), QStringLiteral("budget")}},
        {VoucherKind::Expense, QStringLiteral("expense"), &QuickVoucherTexts::kindExpense, QStringLiteral("✎"),
         QColor(0xF5, 0x9E, 0x0B), money, {QStringLiteral("expense"), QStringLiteral("profits_and_losses")}},
        {VoucherKind::Deposit, QStringLiteral("cash_in"), &QuickVoucherTexts::kindDeposit, QStringLiteral("↓"),
         QColor(0x63, 0x66, 0xF1), owners, money},
        {VoucherKind::Withdrawal, QStringLiteral("cash_out"), &QuickVoucherTexts::kindWithdrawal, QStringLiteral("↑"),
         QColor(0x8B, 0x5C, 0xF6), money, owners},
        {VoucherKind::Compound, QStringLiteral("manual"), &QuickVoucherTexts::kindCompound, QStringLiteral("☰"),
         QColor(0x0E, 0xA5, 0xE9), {}, {}},
    }};
    return kinds;
}

// The enum value is the index: Transfer is 0 and Compound is 6. A kind added or moved in the enum
// without the same change in the table would fetch another kind's row.
const VoucherKindDef& voucherKind(VoucherKind kind) { return voucherKinds()[static_cast<std::size_t>(kind)]; }

}  // namespace korval
