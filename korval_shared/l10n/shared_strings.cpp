#include "korval_shared/l10n/shared_strings.h"

#include "korval_shared/l10n/active_language.h"

namespace korval::shared {

const S& S::english()
{
    static const SEn texts;
    return texts;
}

const S& S::arabic()
{
    static const SAr texts;
    return texts;
}

const S* S::of()
{
    switch (ActiveLanguage::current()) {
    case UiLanguage::English: return &english();
    case UiLanguage::Arabic: return &arabic();
    default: return nullptr;
    }
}

QString SEn::localeName() const { return QStringLiteral("en"); }
QString SEn::noItemsInCart() const { return QStringLiteral("No items in cart"); }
QString SEn::totalPriceMustBeGreaterThanZero() const { return QStringLiteral("Total price must be greater than zero"); }

QString SAr::localeName() const { return QStringLiteral("ar"); }
QString SAr::noItemsInCart() const { return QStringLiteral("لا توجد عناصر في السلة"); }
QString SAr::totalPriceMustBeGreaterThanZero() const
{
    return QStringLiteral("يجب أن يكون السعر الإجمالي أكبر من الصفر");
}

}  // namespace korval::shared
