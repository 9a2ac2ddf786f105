#pragma once
// The seven kinds of quick voucher: the journal type each writes, its title, mark and
// colour, and which accounts may stand on each side. The credited (source) account and
// the debited (target) account are offered by their sub-type, compared exactly; the
// compound kind takes any account on any line.
#include <QColor>
#include <QString>
#include <QStringList>

#include <array>

namespace korval {

class QuickVoucherTexts;
struct Account;

enum class VoucherKind { Transfer, Receipt, Payment, Expense, Deposit, Withdrawal, Compound };

struct VoucherKindDef {
    VoucherKind kind;
    QString typeCode;
    QString (QuickVoucherTexts::*title)() const;
    QString icon;
    QColor colour;
    QStringList fromSubTypes;  // empty: any
    QStringList toSubTypes;    // empty: any

    bool isCompound() const { return kind == VoucherKind::Compound; }
    bool takesFrom(const Account& account) const;
    bool takesTo(const Account& account) const;
};

// In the order of the chip strip.
const std::array<VoucherKindDef, 7>& voucherKinds();
const VoucherKindDef& voucherKind(VoucherKind kind);

}  // namespace korval
