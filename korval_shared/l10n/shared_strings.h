#pragma once
// The user texts of the shared code, one implementation per language.
#include <QString>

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

    // Cart checkout refusals.
    virtual QString noItemsInCart() const = 0;
    virtual QString totalPriceMustBeGreaterThanZero() const = 0;

    // Barcode labels.
    virtual QString labelTooSmallForBarcode(double minWidthCm, double minHeightCm) const = 0;
};

class SEn final : public S {
public:
    QString localeName() const override;
    QString noItemsInCart() const override;
    QString totalPriceMustBeGreaterThanZero() const override;
    QString labelTooSmallForBarcode(double minWidthCm, double minHeightCm) const override;
};

class SAr final : public S {
public:
    QString localeName() const override;
    QString noItemsInCart() const override;
    QString totalPriceMustBeGreaterThanZero() const override;
    QString labelTooSmallForBarcode(double minWidthCm, double minHeightCm) const override;
};

}  // namespace korval::shared
