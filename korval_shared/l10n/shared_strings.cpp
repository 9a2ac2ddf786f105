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

QString SEn::labelTooSmallForBarcode(double minWidthCm, double minHeightCm) const
{
    return QStringLiteral("The label is too small for this barcode: it needs at least %1 x %2 cm.")
        .arg(minWidthCm, 0, 'f', 1)
        .arg(minHeightCm, 0, 'f', 1);
}

QString SAr::localeName() const { return QStringLiteral("ar"); }
QString SAr::noItemsInCart() const { return QStringLiteral("لا توجد عناصر في السلة"); }
QString SAr::totalPriceMustBeGreaterThanZero() const
{
    return QStringLiteral("يجب أن يكون السعر الإجمالي أكبر من الصفر");
}

QString SAr::labelTooSmallForBarcode(double minWidthCm, double minHeightCm) const
{
    return QStringLiteral("الملصق أصغر من أن يحمل هذا الباركود: يلزمه %1 × %2 سم على الأقل.")
        .arg(minWidthCm, 0, 'f', 1)
        .arg(minHeightCm, 0, 'f', 1);
}

}  // namespace korval::shared
