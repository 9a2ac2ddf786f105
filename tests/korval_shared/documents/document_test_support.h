#pragma once
// What the document and figures tests share: the font the documents lay out with, the
// roll documents' shop, a shift's sale and sales posted the way posting stores them.
#include "korval_shared/documents/document_totals.h"
#include "korval_shared/models/device.h"
#include "korval_shared/models/sell.h"
#include "korval_shared/utils/extensions.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace korval::test {

inline QByteArray font() { return pdf::bundledFont(pdf::BundledFont::Regular); }

inline Device cafeShop(const QStringList& contacts)
{
    Device d;
    d.shopName = QStringLiteral("Korval Cafe");
    d.address = QStringLiteral("1 Market Street");
    d.taxNo = QStringLiteral("300000000000003");
    d.contacts = contacts;
    d.note = QStringLiteral("Come again soon");
    return d;
}

// A sale as the shift and sales figures read it: who sold, the amounts and the lines'
// quantities.
inline Sell shiftSale(const char* user, const char* userName, const char* type, double total, double cash,
                      double ePayment, double tax, std::optional<double> paid = std::nullopt, std::vector<double> qtys = {}, double discount = 0)
{
    Sell s;
    s.user = QString::fromUtf8(user);
    s.userName = QString::fromUtf8(userName);
    s.type = QString::fromUtf8(type);
    s.total = total;
    s.cash = cash;
    s.ePayment = ePayment;
    s.tax = tax;
    s.discount = discount;
    s.paid = paid;
    for (double q : qtys) {
        SellItem line;
        line.qty = q;
        s.items.push_back(line);
    }
    return s;
}

// A cart line as the sell screen makes it from a tax-inclusive price: the price and the
// tax of one unit before the line's discount, which is per unit before tax too.
inline SellItem cartLine(const QString& name, const QString& unit, double qty, double inclusivePrice, double taxPercent,
                         double discount = 0)
{
    SellItem l;
    l.name = name;
    l.unitName = unit;
    l.qty = qty;
    l.price = inclusivePrice * 100 / (taxPercent + 100);
    l.tax = inclusivePrice - inclusivePrice / (1 + taxPercent / 100);
    l.discount = discount;
    return l;
}

inline SellFee saleFee(const QString& name, const QString& nameEn, double amount, double tax, bool isDiscount = false)
{
    SellFee f;
    f.name = name;
    f.nameEn = nameEn;
    f.amount = amount;
    f.tax = tax;
    f.taxable = tax != 0;
    f.isDiscount = isDiscount;
    return f;
}

// A sale stored as posting stores it: per unit the customer pays the price less the
// discount with the tax on that, in cents, and each line that times its quantity;
// fees add, discount fees take off, both with their tax; the discount is the lines'
// discounts with their tax. Paid in cash, or split when `ePayment` is given.
inline Sell postedSale(std::vector<SellItem> lines, std::vector<SellFee> fees = {}, std::optional<double> ePayment = std::nullopt)
{
    const auto cents = [](double v) { return roundMoney(v); };
    Sell s;
    s.invoiceNo = QStringLiteral("000000321");
    s.user = QStringLiteral("u1");
    s.userName = QStringLiteral("Cashier One");
    s.createdAt = *DateTime::local(2025, 3, 7, 16, 5);
    for (const SellItem& l : lines) {
        const SaleLineFigures f = saleLineFigures(l);
        s.total += f.total;
        s.tax += f.tax;
        s.discount += l.unitAmounts().discountWithTax * l.qty;
    }
    for (const SellFee& f : fees) {
        const double sign = f.isDiscount ? -1 : 1;
        s.total += sign * (f.amount + f.tax);
        s.tax += sign * f.tax;
    }
    s.total = cents(s.total);
    s.tax = cents(s.tax);
    s.discount = cents(s.discount);
    s.items = std::move(lines);
    s.fees = std::move(fees);
    s.type = ePayment ? QStringLiteral("Dual") : QStringLiteral("Cash");
    s.ePayment = ePayment.value_or(0);
    s.cash = s.total - s.ePayment;
    s.paid = s.cash;
    return s;
}

// Thirty lines of a grocery: tax-inclusive prices at 15 %, weighed and counted
// quantities, per-unit discounts on some lines.
inline std::vector<SellItem> groceryLines(int count = 30)
{
    const struct {
        const char* name;
        const char* unit;
        double qty;
        double price;
        double discount;
    } goods[] = {
        {"حليب طازج", "لتر", 2, 6.25, 0},         {"Basmati rice", "Bag", 1, 49.95, 5},
        {"تمر سكري", "كيلو", 0.75, 38.5, 0},      {"Olive oil", "Bottle", 3, 27.45, 1.25},
        {"خبز", "", 4, 1.5, 0},                    {"Eggs", "Tray", 1, 17.99, 0},
        {"جبنة بيضاء", "كيلو", 1.25, 42, 2.5},     {"Tomatoes", "kg", 2.4, 4.75, 0},
        {"شاي أحمر", "علبة", 2, 12.5, 0.5},        {"Sugar", "Bag", 1, 9.95, 0},
        {"قهوة عربية", "كيلو", 0.5, 85, 7.5},       {"Water 330ml", "Carton", 2, 14.25, 1},
        {"عصير برتقال", "لتر", 3, 7.99, 0},        {"Chicken breast", "kg", 1.8, 29.9, 0},
        {"لبن", "", 6, 2.25, 0.15},                {"Detergent", "Bottle", 1, 24.75, 3},
        {"مناديل", "علبة", 5, 3.5, 0},             {"Dates paste", "Pack", 2, 11.4, 0},
        {"زعتر", "", 1, 16.5, 1.5},                {"Cucumbers", "kg", 1.35, 5.25, 0},
        {"صابون", "قطعة", 4, 2.99, 0.25},           {"Pasta", "Pack", 3, 4.45, 0},
        {"عسل سدر", "جرة", 1, 149.99, 15},         {"Yoghurt", "Cup", 8, 1.75, 0},
        {"بسكويت", "علبة", 2, 8.6, 0},              {"Lentils", "Bag", 1, 13.2, 0.8},
        {"زيت ذرة", "لتر", 1.5, 19.95, 0},         {"Frozen peas", "Bag", 2, 9.1, 0},
        {"هيل", "", 0.25, 120, 10},                {"Paper towels", "Pack", 1, 21.35, 2},
    };
    std::vector<SellItem> lines;
    for (int i = 0; i < count; ++i) {
        const auto& g = goods[i % 30];
        lines.push_back(cartLine(QString::fromUtf8(g.name), QString::fromUtf8(g.unit), g.qty, g.price, 15, g.discount));
    }
    return lines;
}

}  // namespace korval::test
