#pragma once
// The user texts of the shared code, one implementation per language, kept as the
// application keeps its own (korval_shared/l10n/text_table.h).
#include "korval_shared/l10n/text_table.h"

#define KORVAL_SHARED_TEXTS(X) \
    /* cart checkout refusals */ \
    X(noItemsInCart, "No items in cart", "لا توجد عناصر في السلة") \
    X(totalPriceMustBeGreaterThanZero, "Total price must be greater than zero", \
      "يجب أن يكون السعر الإجمالي أكبر من الصفر") \
    /* a receipt printed without storing its sale */ \
    X(receiptNotSaved, "Not saved", "غير محفوظة") \
    /* barcode labels; %1 x %2: the smallest label, in cm */ \
    X(labelTooSmallForBarcodeFormat, "The label is too small for this barcode: it needs at least %1 x %2 cm.", \
      "الملصق أصغر من أن يحمل هذا الباركود: يلزمه %1 × %2 سم على الأقل.")

namespace korval::shared {

class S {
public:
    virtual ~S() = default;

    // The texts of the active view's language; nullptr before any view exists and
    // when the view carries no localisation.
    static const S* of();
    static const S& english();
    static const S& arabic();

    virtual QString localeName() const = 0;  // "en" or "ar"

    KORVAL_SHARED_TEXTS(KORVAL_DECLARE_TEXT)

    QString labelTooSmallForBarcode(double minWidthCm, double minHeightCm) const
    {
        return labelTooSmallForBarcodeFormat().arg(minWidthCm, 0, 'f', 1).arg(minHeightCm, 0, 'f', 1);
    }
};

class SEn final : public S {
public:
    QString localeName() const override { return QStringLiteral("en"); }
    KORVAL_SHARED_TEXTS(KORVAL_ENGLISH_TEXT)
};

class SAr final : public S {
public:
    QString localeName() const override { return QStringLiteral("ar"); }
    KORVAL_SHARED_TEXTS(KORVAL_ARABIC_TEXT)
};

}  // namespace korval::shared
