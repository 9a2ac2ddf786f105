#include "korval_pos/l10n/refusal_text.h"

#include "korval_pos/l10n/bidi_isolate.h"
#include "korval_pos/l10n/role_names.h"

namespace korval {

namespace {

// The format with the refusal's values filled in, each isolated in Arabic text.
QString filled(QString format, const Refusal& refusal, const S& texts)
{
    for (const QString& value : refusal.args) format = format.arg(isolated(value, !texts.isEnglish()));
    return format;
}

}  // namespace

QString refusalText(const Refusal& refusal, const S& s)
{
    switch (refusal.code) {
    case RefusalCode::MissingRole:
        return s.missingRoleFormat().arg(roles::translate(refusal.args.value(0), s));
    case RefusalCode::SaleWithoutLines:
        return s.saleWithoutLines();
    case RefusalCode::SaleTotalNegative:
        return s.saleTotalNegative();
    case RefusalCode::PaymentNegative:
        return s.paymentNegative();
    case RefusalCode::SaleDiscountMismatch:
        return s.saleDiscountMismatch();
    case RefusalCode::LineQuantityNotPositive:
        return filled(s.lineQuantityFormat(), refusal, s);
    case RefusalCode::LinePriceNotPositive:
        return filled(s.linePriceFormat(), refusal, s);
    case RefusalCode::CreditLimitExceeded:
        return filled(s.creditLimitFormat(), refusal, s);
    case RefusalCode::InsufficientStock:
        return filled(s.insufficientStockFormat(), refusal, s);
    case RefusalCode::AccountMissing:
        return filled(s.accountMissingFormat(), refusal, s);
    case RefusalCode::DocumentNotPosted:
        return s.documentNotPosted();  // the detail is for the log
    case RefusalCode::CorrectionRefused:
        return s.correctionRefusedFormat().arg(refusal.args.join(QStringLiteral(", ")));
    case RefusalCode::UsernameTaken:
        return s.usernameExists();
    case RefusalCode::RecordMissing:
        return s.recordMissing();
    case RefusalCode::CategoryNameTaken:
        return s.categoryNameTaken();
    case RefusalCode::UnitNameTaken:
        return s.unitNameTaken();
    case RefusalCode::UnitEnglishNameTaken:
        return s.unitEnglishNameTaken();
    case RefusalCode::ItemNameTaken:
        return s.itemNameTaken();
    }
    return s.unknownError();
}

MessageData refusalCard(const Refusal& refusal, const S& s)
{
    switch (refusal.code) {
    case RefusalCode::CreditLimitExceeded:
        return {s.creditLimitTitle(), refusalText(refusal, s)};
    case RefusalCode::SaleWithoutLines:
    case RefusalCode::SaleTotalNegative:
    case RefusalCode::PaymentNegative:
    case RefusalCode::SaleDiscountMismatch:
    case RefusalCode::LineQuantityNotPositive:
    case RefusalCode::LinePriceNotPositive:
    case RefusalCode::InsufficientStock:
        return {s.salesTitle(), refusalText(refusal, s)};
    default:
        return {s.refusedTitle(), refusalText(refusal, s)};
    }
}

}  // namespace korval
