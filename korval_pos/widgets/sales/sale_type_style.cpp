/*
 * Maps stored type strings to the label, icon and colour of a pill, and builds the entries of the
 * type filters. A string is tried first as a payment kind, then as a correcting document, and ends
 * as a grey pill if neither lookup knows it. Texts are fetched on each call, so results already
 * handed out keep their old language until they are asked for again.
 */
#include "korval_pos/widgets/sales/sale_type_style.h"

#include "korval_pos/l10n/sales_texts.h"
#include "korval_pos/l10n/sell_texts.h"

namespace korval {

QString paymentLabel(PaymentKind kind)
{
    const SellTexts& s = SellTexts::of();
    switch (kind) {
    case PaymentKind::Cash: return s.payCash();
    case PaymentKind::EPayment: return s.payDeposit();
    case PaymentKind::Dual: return s.payDual();
    case PaymentKind::Delayed: return s.payDelayed();
    }
    // Reached when the kind matches none of the four cases; the caller then gets an empty label
    // instead of running off the end of the function.
    return {};
}

SaleTypeStyle saleTypeStyle(const QString& storedType)
{
    const SalesTexts& s = SalesTexts::of();
    const SellTexts& sell = SellTexts::of(s);
    if (const std::optional<PaymentKind> kind = PaymentKind::fromStored(storedType)) {
        switch (*kind) {
        case PaymentKind::Cash: return {paymentLabel(*kind), QStringLiteral("¤"), QColor(0x2E, 0x7D, 0x32)};
        case PaymentKind::EPayment: return {paymentLabel(*kind), QStringLiteral("▭"), QColor(0x15, 0x65, 0xC0)};
        case PaymentKind::Dual: return {paymentLabel(*kind), QStringLiteral("⇄"), QColor(0x6A, 0x1B, 0x9A)};
        case PaymentKind::Delayed: return {paymentLabel(*kind), QStringLiteral("◷"), QColor(0xEF, 0x6C, 0x00)};
        }
    }
    if (const std::optional<DocumentType> type = documentTypeOf(storedType)) {
        switch (*type) {
        case DocumentType::Return: return {s.salesTypeReturn(), QStringLiteral("↩"), QColor(0xC6, 0x28, 0x28)};
        case DocumentType::CreditNote: return {s.salesTypeCreditNote(), QStringLiteral("▤"), QColor(0x6D, 0x4C, 0x41)};
        case DocumentType::DebitNote: return {s.salesTypeDebitNote(), QStringLiteral("▤"), QColor(0x54, 0x6E, 0x7A)};
        }
    }
    // Shares its label with cash and its icon with the two notes, so the grey is what sets an
    // unknown type apart from both.
    return {sell.payCash(), QStringLiteral("▤"), QColor(0x75, 0x75, 0x75)};
}

bool isSaleCorrection(const QString& storedType) { return isCorrection(storedType); }

std::vector<SaleTypeFilter> saleTypeFilters()
{
    const SellTexts& s = SellTexts::of();
    const SalesTexts& sales = SalesTexts::of(s);
    // The stored values come from the same types that saleTypeStyle reads, while the keys are
    // separate names. "all" carries no stored value.
    return {{QStringLiteral("all"), sales.salesAllTypes(), std::nullopt},
            {QStringLiteral("cash"), s.payCash(), PaymentKind(PaymentKind::Cash).stored()},
            {QStringLiteral("ePayment"), s.payDeposit(), PaymentKind(PaymentKind::EPayment).stored()},
            {QStringLiteral("delayed"), s.payDelayed(), PaymentKind(PaymentKind::Delayed).stored()},
            {QStringLiteral("return"), sales.salesTypeReturn(), storedType(DocumentType::Return)},
            {QStringLiteral("credit"), sales.salesTypeCreditNote(), storedType(DocumentType::CreditNote)},
            {QStringLiteral("debit"), sales.salesTypeDebitNote(), storedType(DocumentType::DebitNote)},
            {QStringLiteral("dual"), s.payDual(), PaymentKind(PaymentKind::Dual).stored()}};
}

std::vector<SaleTypeFilter> purchaseTypeFilters()
{
    std::vector<SaleTypeFilter> filters = saleTypeFilters();
    // The "all" entry has no stored type, so it compares unequal to both notes and stays. Of the
    // eight entries "credit" and "debit" go, and the rest keep their order.
    std::erase_if(filters, [](const SaleTypeFilter& f) {
        const std::optional<DocumentType> type = f.storedType ? documentTypeOf(*f.storedType) : std::nullopt;
        return type == DocumentType::CreditNote || type == DocumentType::DebitNote;
    });
    return filters;
}

}  // namespace korval
