/*
 * Turns a broken number rule into the short text a field shows, filling in the rule's own limits
 * where the text has a place for them.
 */
#include "korval_pos/l10n/number_fault_text.h"

#include "korval_shared/l10n/bidi_isolate.h"
#include "korval_shared/utils/extensions.h"

namespace korval {

namespace {

QString largestText(const NumberRule& rule)
{
    // Grouped as the shop reads large numbers: "1,000,000", "999,999,999.99".
    QString text = DoubleActions::formatCurrency(rule.maximum);
    // A whole limit drops its empty decimals, "1,000,000.00" becoming "1,000,000"; amounts keep
    // them.
    if (rule.kind != NumberRule::Kind::Amount && text.endsWith(QStringLiteral(".00"))) text.chop(3);
    return text;
}

}  // namespace

QString numberFaultText(NumberFault fault, const NumberRule& rule, const KitTexts& texts)
{
    // There is no default case, so a compiler that checks enum switches can point out a new fault
    // without a text.
    switch (fault) {
    case NumberFault::None:
    case NumberFault::Blank:
        return {};
    case NumberFault::Incomplete:
        return texts.numberEnterOne();
    case NumberFault::NotANumber:
        return texts.numberDigitsOnly();
    case NumberFault::GroupingMark:
        return texts.numberUsePoint();
    case NumberFault::TwoSeparators:
        return texts.numberOneSeparator();
    case NumberFault::NegativeRefused:
        return texts.numberNoNegative();
    case NumberFault::TooManyDecimals:
        // With decimals 0 the text asks for whole numbers; with 3 it reads "At most 3 decimals".
        return rule.decimals == 0 ? texts.numberWholeOnly() : texts.numberDecimalsFormat().arg(rule.decimals);
    case NumberFault::TooLarge:
        return texts.numberMaximumFormat().arg(isolated(largestText(rule), !texts.isEnglish()));
    }
    return {};
}

}  // namespace korval
