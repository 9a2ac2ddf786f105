/*
 * Turns a journal record's type code and serial number into what the journal shows: a chip colour,
 * the ordered list of filter codes and the number text. Each function stands alone; the two tables
 * are built on first use and shared by later calls. The colour table and the filter list are
 * separate and hold different codes, so a new type has to be considered for both.
 */
#include "korval_pos/widgets/accounts/journal_type_look.h"

#include "korval_pos/l10n/arabic_digits.h"
#include "korval_pos/l10n/journal_texts.h"
#include "korval_pos/services/helpers/accounting/journal_list_helper.h"
#include "korval_shared/models/journal_type.h"

#include <QHash>

namespace korval {

QColor journalTypeColour(const QString& code)
{
    static const QColor green(0x00, 0x6C, 0x49);
    static const QColor red(0xBA, 0x1A, 0x1A);
    static const QColor amber(0x85, 0x53, 0x00);
    static const QColor teal(0x00, 0x6A, 0x63);
    static const QColor grey(0x3E, 0x49, 0x47);
    static const QHash<QString, QColor> colours = {
        {QStringLiteral("sale"), green},
        {QStringLiteral("sale_return"), red},
        {QStringLiteral("purchase"), amber},
        {QStringLiteral("purchase_return"), red},
        {QStringLiteral("customer_payment"), green},
        {QStringLiteral("supplier_payment"), amber},
        {QStringLiteral("cash_in"), green},
        {QStringLiteral("cash_out"), amber},
        {QStringLiteral("expense"), amber},
        {QStringLiteral("depreciation"), amber},
        {QStringLiteral("asset_disposal"), red},
        {QStringLiteral("opening"), teal},
        {QStringLiteral("closing"), teal},
        {QStringLiteral("adjustment"), teal},
    };
    // The table is keyed by family, not by the raw code, so codes of one family share a colour. A
    // family without an entry falls back to grey.
    return colours.value(journalTypeFamily(code), grey);
}

// The reference is to a static list that lives as long as the program, so callers may keep it.
const QStringList& journalFilterTypes()
{
    static const QStringList codes = {
        QStringLiteral("sale"),          QStringLiteral("sale_return"),      QStringLiteral("purchase"),
        QStringLiteral("purchase_return"), QStringLiteral("customer_payment"), QStringLiteral("supplier_payment"),
        QStringLiteral("cash_in"),       QStringLiteral("cash_out"),         QStringLiteral("cash_transfer"),
        QStringLiteral("expense"),       QStringLiteral("manual"),           QStringLiteral("opening"),
        QStringLiteral("closing"),       QStringLiteral("adjustment"),
    };
    return codes;
}

QString journalNumberText(const JournalEntry& entry)
{
    const QString digits = arabicIndicDigits(entry.serialNo);
    // The voucher wording comes from the Arabic texts whatever the interface language, to match
    // the digits.
    return JournalListHelper::isVoucher(entry) ? JournalTexts::arabic().voucherNumberFormat().arg(digits) : digits;
}

}  // namespace korval
