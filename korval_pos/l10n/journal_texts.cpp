/*
 * Supplies the journal's texts and the two lookups that need more than a plain row. A type code is
 * reduced to its family and matched to a text member, and a count is turned into Arabic-Indic
 * digits before it enters its format.
 */
#include "korval_pos/l10n/journal_texts.h"

#include "korval_pos/l10n/arabic_digits.h"
#include "korval_shared/l10n/active_language.h"
#include "korval_shared/models/journal_type.h"

#include <QHash>

namespace korval {

KORVAL_TEXT_CLASSES(JournalTexts, KORVAL_COMMON_TEXTS, KORVAL_JOURNAL_TEXTS)

QString JournalTexts::typeLabel(const QString& code) const
{
    using Label = QString (JournalTexts::*)() const;
    // Built once, on the first call. The values are pointers to members and hold no text, so the
    // one table serves every JournalTexts object. A new type needs a row in the header and an
    // entry here.
    static const QHash<QString, Label> labels = {
        {QStringLiteral("sale"), &JournalTexts::typeSale},
        {QStringLiteral("sale_return"), &JournalTexts::typeSaleReturn},
        {QStringLiteral("purchase"), &JournalTexts::typePurchase},
        {QStringLiteral("purchase_return"), &JournalTexts::typePurchaseReturn},
        {QStringLiteral("customer_payment"), &JournalTexts::typeCustomerPayment},
        {QStringLiteral("supplier_payment"), &JournalTexts::typeSupplierPayment},
        {QStringLiteral("cash_in"), &JournalTexts::typeCashIn},
        {QStringLiteral("cash_out"), &JournalTexts::typeCashOut},
        {QStringLiteral("cash_transfer"), &JournalTexts::typeCashTransfer},
        {QStringLiteral("expense"), &JournalTexts::typeExpense},
        {QStringLiteral("depreciation"), &JournalTexts::typeDepreciation},
        {QStringLiteral("asset_disposal"), &JournalTexts::typeAssetDisposal},
        {QStringLiteral("debit_note"), &JournalTexts::typeDebitNote},
        {QStringLiteral("manual"), &JournalTexts::typeManual},
        {QStringLiteral("opening"), &JournalTexts::typeOpening},
        {QStringLiteral("closing"), &JournalTexts::typeClosing},
        {QStringLiteral("adjustment"), &JournalTexts::typeAdjustment},
        {QStringLiteral("cogs"), &JournalTexts::typeCogs},
        {QStringLiteral("cogs_reversal"), &JournalTexts::typeCogsReversal},
    };
    // The lookup uses the family, so several codes can share one label without entries of their
    // own.
    const auto it = labels.constFind(journalTypeFamily(code));
    // An unknown type shows the code as it was passed in, not its family. The brackets around the
    // member pointer are needed because a call binds tighter than ->*.
    return it == labels.constEnd() ? code : (this->**it)();
}

QString JournalTexts::journalCount(long long n) const
{
    // The digits are converted first, because passing n straight to arg() would print 200 in
    // Western digits.
    return journalCountFormat().arg(arabicIndicDigits(QString::number(n)));
}

}  // namespace korval
