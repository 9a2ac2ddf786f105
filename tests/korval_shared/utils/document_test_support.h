#pragma once
// What the document and figures tests share: the font the documents lay out with, the
// roll documents' shop and a shift's sale.
#include "korval_shared/models/device.h"
#include "korval_shared/models/sell.h"
#include "korval_shared/utils/pdf_kit/pdf_kit.h"

#include <QByteArray>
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

}  // namespace korval::test
