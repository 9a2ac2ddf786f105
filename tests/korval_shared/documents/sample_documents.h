#pragma once
// Documents as a shop stores them, with the amounts that trip a layout up: a price with
// its tax that splits into fractions of a cent (7.99 at 15 %), a cheap item in bulk
// (0.35 × 17), a weighed quantity, a supplier's price times a carton (260.0348 × 48) and
// a seven-digit price; in English and in Arabic.
#include "korval_shared/documents/document_totals.h"
#include "korval_shared/models/bond.h"
#include "korval_shared/models/buy.h"
#include "korval_shared/models/price_preview.h"
#include "korval_shared/models/purchase_order.h"
#include "korval_shared/utils/line_money.h"
#include "korval_shared/utils/session_utils.h"

#include "document_test_support.h"

namespace korval::test::samples {

inline QString tr(bool arabic, const char* english, const char* ar)
{
    return QString::fromUtf8(arabic ? ar : english);
}

inline Device shop(bool arabic)
{
    Device d = cafeShop({QStringLiteral("0500000001"), QStringLiteral("+966 11 000 0000")});
    d.shopName = tr(arabic, "Korval Market", "أسواق كورفال");
    d.shopNameEn = QStringLiteral("Korval Market");
    d.address = tr(arabic, "1 Market Street, Riyadh", "١ شارع السوق، الرياض");
    d.regNo = QStringLiteral("1010101010");
    d.note = tr(arabic, "Goods are exchanged within 7 days with the receipt.",
                "تستبدل البضاعة خلال 7 أيام مع الفاتورة.");
    return d;
}

// Prices with their tax, as the catalogue holds them, at 15 %.
inline std::vector<SellItem> saleLines(bool arabic)
{
    return {cartLine(tr(arabic, "Orange juice", "عصير برتقال"), tr(arabic, "Bottle", "علبة"), 3, 7.99, 15),
            cartLine(tr(arabic, "Salted nuts", "مكسرات مملحة"), tr(arabic, "Bag", "كيس"), 17, 0.35, 15),
            cartLine(tr(arabic, "White cheese", "جبنة بيضاء"), tr(arabic, "kg", "كيلو"), 1.35, 42, 15, 2.5 / 1.15),
            cartLine(tr(arabic, "Basmati rice", "أرز بسمتي"), tr(arabic, "Sack", "كيس"), 2, 49.95, 15, 5 / 1.15),
            cartLine(tr(arabic, "Gold watch", "ساعة ذهبية"), QString(), 1, 1234567.89, 15)};
}

inline std::vector<SellFee> saleFees(bool arabic)
{
    return {saleFee(QStringLiteral("خدمة التوصيل"), arabic ? QString() : QStringLiteral("Home delivery"), 15, 2.25),
            saleFee(QStringLiteral("خصم العضوية"), arabic ? QString() : QStringLiteral("Member discount"), 5, 0.75, true)};
}

// Lines whose unit price with tax, in cents, × the quantity misses the total stored:
// three nuts at 0.333 before tax are stored 1.00 + 0.15 tax, where 0.38 × 3 is 1.14.
inline Sell saleBeforeTax(bool arabic)
{
    Sell s = postedSale({cartLine(tr(arabic, "Salted nuts", "مكسرات مملحة"), tr(arabic, "Bag", "كيس"), 3, 0.38295, 15),
                         cartLine(tr(arabic, "Orange juice", "عصير برتقال"), tr(arabic, "Bottle", "علبة"), 3, 7.99, 15)});
    s.customerName = tr(arabic, "Jane Buyer", "عبدالرحمن الغامدي");
    return s;
}

// Paid part by card, part in cash.
inline Sell sale(bool arabic)
{
    Sell s = postedSale(saleLines(arabic), saleFees(arabic), 1000000.0);
    s.customerName = tr(arabic, "Jane Buyer", "عبدالرحمن الغامدي");
    s.customerTaxNo = QStringLiteral("311111111111113");
    return s;
}

// Two of the sale's lines taken back: stored with their quantities and amounts negative.
inline Sell saleReturn(bool arabic)
{
    const std::vector<SellItem> lines = saleLines(arabic);
    Sell r = postedSale({lines[0], lines[1]});
    r.invoiceNo = QStringLiteral("000000322");
    r.type = QStringLiteral("Return");
    r.invoiceId = QStringLiteral("sale-321");
    for (SellItem& l : r.items) l.qty = -l.qty;
    r.total = -r.total;
    r.tax = -r.tax;
    r.discount = -r.discount;
    r.cash = r.total;
    r.paid = r.total;
    return r;
}

// A supplier's prices before tax, under a discount. The buy screen splits a unit's price
// with its tax, so the price stored has fractions of a cent (299.04 at 15 % is
// 260.0347…); the figures are stored as the buy screen stores them (line_money).
inline Buy purchase(bool arabic)
{
    Buy b;
    b.invoiceNo = QStringLiteral("000000042");
    b.userName = tr(arabic, "Buyer One", "سالم");
    b.supplierName = tr(arabic, "Acme Supplies", "مؤسسة التوريدات");
    b.supplierTaxNo = QStringLiteral("399999999999993");
    b.type = QStringLiteral("Cash");
    b.createdAt = *DateTime::local(2025, 3, 7, 16, 5);
    const auto line = [&](const char* en, const char* ar, double qty, double withTax) {
        BuyItem l;
        l.name = tr(arabic, en, ar);
        l.unitName = tr(arabic, "Carton", "كرتون");
        l.qty = qty;
        const BuyItem::PriceSplit split = BuyItem::splitTaxInclusive(withTax, 15);
        l.price = split.price;
        l.tax = split.tax;
        return l;
    };
    // 260.0348, 0.3478, 7.9913 and 1,234,567.887 a unit before tax, to 4 decimals.
    b.items = {line("Mineral water", "مياه معدنية", 48, 299.04), line("Paper cups", "أكواب ورقية", 17, 0.40),
               line("Olive oil", "زيت زيتون", 3, 9.19), line("Espresso machine", "آلة قهوة", 1, 1419753.07)};
    b.discount = 100;
    const LineMoney stored = purchaseMoney(b.items, b.discount);
    b.tax = stored.tax;
    b.total = stored.total();
    b.cash = b.total;
    return b;
}

// Two of the purchase's lines sent back: stored with positive quantities and the
// amounts negative, the discount and tax in proportion.
inline Buy purchaseReturn(bool arabic)
{
    const Buy bought = purchase(arabic);
    Buy r = bought;
    r.invoiceNo = QStringLiteral("000000043");
    r.invoiceId = QStringLiteral("purchase-42");
    r.type = QStringLiteral("Return");
    r.items = {bought.items[1], bought.items[2]};
    const double discount = 1;
    const LineMoney stored = purchaseMoney(r.items, discount);
    r.discount = -discount;
    r.tax = -stored.tax;
    r.total = -stored.total();
    r.cash = r.total;
    return r;
}

inline PurchaseOrder purchaseOrder(bool arabic)
{
    const Buy bought = purchase(arabic);
    PurchaseOrder o;
    o.orderNo = QStringLiteral("PO-20250307-0007");
    o.userName = bought.userName;
    o.supplierName = bought.supplierName;
    o.createdAt = bought.createdAt;
    for (const BuyItem& l : bought.items) o.items.push_back(PurchaseOrderItem::fromBuyItem(l));
    o.discount = bought.discount;
    o.tax = bought.tax;
    o.total = bought.total;
    o.notes = tr(arabic, "Deliver before 2025-03-10, gate 4.", "التسليم قبل 2025-03-10 من البوابة 4.");
    return o;
}

// A quotation of the sale's lines, priced as the cart prices them.
inline PricePreview pricePreview(bool arabic)
{
    const Sell quoted = postedSale(saleLines(arabic));
    PricePreview p;
    p.previewNo = QStringLiteral("PV-20250307-0003");
    p.userName = quoted.userName;
    p.customerName = tr(arabic, "Jane Buyer", "عبدالرحمن الغامدي");
    p.createdAt = quoted.createdAt;
    for (const SellItem& l : quoted.items) p.items.push_back(PricePreviewItem::fromSellItem(l));
    p.tax = quoted.tax;
    p.discount = quoted.discount;
    p.total = quoted.total;
    return p;
}

// A shift with a seven-figure till.
inline SessionUtils shift(bool arabic)
{
    SessionUtils s;
    s.generateData({shiftSale("u1", arabic ? "سارة" : "Sara", "Cash", 1234567.89, 1234567.89, 0, 161030.59),
                    shiftSale("u2", arabic ? "عمر" : "Omar", "E-Payment", 999999.99, 0, 999999.99, 130434.78),
                    shiftSale("u2", arabic ? "عمر" : "Omar", "Delayed", 46, 0, 0, 6)});
    return s;
}

// A payment whose note carries a date and an invoice number.
inline Bond voucher(bool arabic)
{
    Bond b;
    b.serialNo = QStringLiteral("000000017");
    b.type = QStringLiteral("supplier_payment");
    b.price = 1234567.89;
    b.userName = tr(arabic, "Buyer One", "سالم");
    b.createdAt = *DateTime::local(2025, 3, 7, 16, 5);
    b.note = tr(arabic, "Paid for invoice 000000042 dated 2025-03-01.", "سداد الفاتورة 000000042 بتاريخ 2025-03-01");
    return b;
}

}  // namespace korval::test::samples
