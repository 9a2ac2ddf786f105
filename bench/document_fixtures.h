#pragma once
// The shop and sale the document benchmarks print.
#include "korval_shared/models/device.h"
#include "korval_shared/models/sell.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"

#include <QByteArray>
#include <QGuiApplication>

namespace korval::bench {

inline Device shop()
{
    Device d;
    d.shopName = QStringLiteral("متجر كورفال");
    d.shopNameEn = QStringLiteral("Korval Market");
    d.address = QStringLiteral("الرياض، شارع الملك فهد");
    d.addressEn = QStringLiteral("King Fahd Road, Riyadh");
    d.taxNo = QStringLiteral("300000000000003");
    d.regNo = QStringLiteral("1010101010");
    d.contacts = {QStringLiteral("0500000001"), QStringLiteral("0500000002")};
    d.note = QStringLiteral("شكراً لزيارتكم");
    return d;
}

// Arabic and Latin names, units and two kitchen categories, 15% tax.
inline Sell sale(int lines)
{
    Sell s;
    s.invoiceNo = QStringLiteral("000000123");
    s.userName = QStringLiteral("Cashier One");
    s.type = QStringLiteral("Cash");
    s.customerName = QStringLiteral("محمد أحمد");
    s.customerTaxNo = QStringLiteral("311111111111113");
    for (int i = 0; i < lines; ++i) {
        SellItem l;
        l.name = i % 2 ? QStringLiteral("برجر لحم مشوي %1").arg(i) : QStringLiteral("Orange juice %1").arg(i);
        l.unitName = i % 3 ? QStringLiteral("حبة") : QString();
        l.category = i % 2 ? QStringLiteral("grill") : QStringLiteral("drinks");
        l.qty = 1 + i % 4;
        l.price = 10 + i;
        l.tax = l.price * 0.15;
        s.items.push_back(l);
        s.total += l.totalPrice();
        s.tax += l.tax * l.qty;
    }
    s.cash = s.total;
    return s;
}

inline const QByteArray& font()
{
    static const QByteArray bytes = pdf::bundledFont(pdf::BundledFont::Regular);
    return bytes;
}

// The documents lay out text with Qt's fonts, so they need a GUI application.
}  // namespace korval::bench
