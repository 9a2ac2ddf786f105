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
      "الملصق أصغر من أن يحمل هذا الباركود: يلزمه %1 × %2 سم على الأقل.") \
    /* the notes the program writes on its own postings, as documents print them; the */ \
    /* English rows are the stored texts */ \
    X(postingCash, "Cash", "نقدي") \
    X(postingEPayment, "E-Payment", "دفع إلكتروني") \
    X(postingReceivable, "AR", "ذمم العميل") \
    X(postingReceivableRaise, "AR raise", "زيادة ذمم العميل") \
    X(postingReceivableReduction, "AR reduction", "تخفيض ذمم العميل") \
    X(postingCartDiscount, "Cart discount", "خصم السلة") \
    X(postingItemsRevenue, "Items revenue", "إيراد الأصناف") \
    X(postingItemsVat, "Items VAT", "ضريبة الأصناف") \
    X(postingAdditionalRevenue, "Additional revenue", "إيراد إضافي") \
    X(postingSalesReturns, "Sales returns", "مردودات المبيعات") \
    X(postingSalesReturnsVat, "Sales returns VAT", "ضريبة مردودات المبيعات") \
    X(postingCashRefund, "Cash refund", "استرداد نقدي") \
    X(postingDelayedPayment, "Delayed Payment", "دفع آجل") \
    X(postingCashPortion, "Cash Portion", "الجزء النقدي") \
    X(postingEPaymentPortion, "E-Payment Portion", "جزء الدفع الإلكتروني") \
    /* %1: a document's number */ \
    X(postingSaleFormat, "Sale %1", "بيع %1") \
    X(postingReturnFormat, "Return %1", "مرتجع %1") \
    X(postingCreditNoteFormat, "Credit Note %1", "إشعار دائن %1") \
    X(postingDebitNoteFormat, "Debit Note %1", "إشعار مدين %1") \
    X(postingPurchaseFormat, "Purchase %1", "شراء %1") \
    X(postingPurchaseReturnFormat, "Purchase Return %1", "مرتجع شراء %1") \
    /* %1: a fee's name */ \
    X(postingFeeVatFormat, "%1 VAT", "ضريبة %1") \
    /* %1: a quantity, %2: a product's name; then %1: a unit cost */ \
    X(postingProduceFormat, "Produce %1 × %2", "إنتاج %1 × %2") \
    X(postingUnitCostFormat, "(unit cost %1)", "(تكلفة الوحدة %1)")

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
