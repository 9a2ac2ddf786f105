#include "korval_pos/widgets/sales/sale_type_style.h"

#include "korval_pos/l10n/strings.h"

namespace korval {

SaleTypeStyle saleTypeStyle(const QString& storedType)
{
    const S& s = S::of();
    if (storedType == QLatin1String("Cash")) return {s.payCash(), QStringLiteral("¤"), QColor(0x2E, 0x7D, 0x32)};
    if (storedType == QLatin1String("E-Payment")) return {s.payDeposit(), QStringLiteral("▭"), QColor(0x15, 0x65, 0xC0)};
    if (storedType == QLatin1String("Dual")) return {s.payDual(), QStringLiteral("⇄"), QColor(0x6A, 0x1B, 0x9A)};
    if (storedType == QLatin1String("Delayed")) return {s.payDelayed(), QStringLiteral("◷"), QColor(0xEF, 0x6C, 0x00)};
    if (storedType == QLatin1String("Return")) return {s.salesTypeReturn(), QStringLiteral("↩"), QColor(0xC6, 0x28, 0x28)};
    if (storedType == QLatin1String("CreditNote"))
        return {s.salesTypeCreditNote(), QStringLiteral("▤"), QColor(0x6D, 0x4C, 0x41)};
    if (storedType == QLatin1String("DebitNote"))
        return {s.salesTypeDebitNote(), QStringLiteral("▤"), QColor(0x54, 0x6E, 0x7A)};
    return {s.payCash(), QStringLiteral("▤"), QColor(0x75, 0x75, 0x75)};
}

bool isSaleCorrection(const QString& storedType)
{
    return storedType == QLatin1String("Return") || storedType == QLatin1String("CreditNote") ||
           storedType == QLatin1String("DebitNote");
}

std::vector<SaleTypeFilter> saleTypeFilters()
{
    const S& s = S::of();
    return {{QStringLiteral("all"), s.salesAllTypes(), std::nullopt},
            {QStringLiteral("cash"), s.payCash(), QStringLiteral("Cash")},
            {QStringLiteral("ePayment"), s.payDeposit(), QStringLiteral("E-Payment")},
            {QStringLiteral("delayed"), s.payDelayed(), QStringLiteral("Delayed")},
            {QStringLiteral("return"), s.salesTypeReturn(), QStringLiteral("Return")},
            {QStringLiteral("credit"), s.salesTypeCreditNote(), QStringLiteral("CreditNote")},
            {QStringLiteral("debit"), s.salesTypeDebitNote(), QStringLiteral("DebitNote")},
            {QStringLiteral("dual"), s.payDual(), QStringLiteral("Dual")}};
}

std::vector<SaleTypeFilter> purchaseTypeFilters()
{
    std::vector<SaleTypeFilter> filters = saleTypeFilters();
    std::erase_if(filters, [](const SaleTypeFilter& f) {
        return f.storedType == QLatin1String("CreditNote") || f.storedType == QLatin1String("DebitNote");
    });
    return filters;
}

}  // namespace korval
