// A month of trade as a shop makes it, reported from the reports centre: every row the
// A4 report prints is its document's amounts with the document's sign, the totals row is
// the sum of the printed rows, the returns beside it are the sum and the count of the
// return rows, and the figures the screen keeps are the printed ones, all in whole cents.
#include "reports_shop.h"

#include "korval_pos/services/helpers/purchasing/purchase_helper.h"
#include "korval_shared/models/buy_cart.h"
#include "korval_shared/utils/line_money.h"
#include "test_fixtures/shop_owner.h"
#include "test_fixtures/standard_chart.h"

#include <QRegularExpression>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>

namespace korval::test {
namespace {

// Total, tax, discount, net and quantity of a row, in cents (a quantity of 1.5 is 150);
// no quantity on a note.
struct MonthRow {
    std::array<qint64, 4> money{};
    std::optional<qint64> qty;
    bool operator==(const MonthRow&) const = default;
};

std::ostream& operator<<(std::ostream& out, const MonthRow& row)
{
    out << row.money[0] << " " << row.money[1] << " " << row.money[2] << " " << row.money[3] << " ";
    return row.qty ? out << *row.qty : out << "--";
}

qint64 monthCents(double amount) { return std::llround(amount * 100); }

// A report as printed: its rows by document number in their order, the totals row and
// the returns' total and count printed beside it.
struct PrintedMonth {
    QStringList numbers;
    std::map<QString, MonthRow> rows;
    std::optional<MonthRow> totals;
    std::optional<qint64> returnsTotal;
    std::optional<int> returnsCount;
    int pages = 0;
};

PrintedMonth readPrintedMonth(const QString& file)
{
    // Read from the left: total, tax, discount, net, quantity, then the date and the
    // number of a document, or "--" and the totals' label.
    static const QRegularExpression row(QStringLiteral("^%1 %1 %1 %1 (%1|--) (\\d{4}-\\d\\d-\\d\\d|--)(?: (\\S+))?")
                                            .arg(QStringLiteral("(-?[\\d,]+\\.\\d\\d)")));
    static const QRegularExpression beside(QStringLiteral("(-?[\\d,]+\\.\\d\\d)"));
    static const QRegularExpression count(QStringLiteral("(?:^|\\s)(\\d+)(?:\\s|$)"));
    const auto cents = [](QString text) { return std::llround(text.remove(u',').toDouble() * 100); };
    PrintedMonth out;
    const PdfProbe pdf = PdfProbe::fromFile(file);
    out.pages = pdf.pages();
    bool afterTotals = false;
    for (int p = 0; p < pdf.pages(); ++p) {
        for (const QString& line : pdf.lines(p)) {
            const QRegularExpressionMatch m = row.match(line);
            if (m.hasMatch()) {
                MonthRow printed;
                for (int c = 0; c < 4; ++c) printed.money[std::size_t(c)] = cents(m.captured(c + 1));
                if (m.captured(5) != QLatin1String("--")) printed.qty = cents(m.captured(5));
                if (m.captured(7) == QLatin1String("--")) {
                    out.totals = printed;
                    afterTotals = true;
                } else {
                    out.numbers << m.captured(8);
                    out.rows[m.captured(8)] = printed;
                }
                continue;
            }
            // The first line under the totals row: the returns' total and their count.
            if (afterTotals && !out.returnsTotal) {
                const QRegularExpressionMatch total = beside.match(line);
                if (!total.hasMatch()) continue;
                out.returnsTotal = cents(total.captured(1));
                QString rest = line;
                rest.remove(total.capturedStart(1), total.capturedLength(1));
                const QRegularExpressionMatch n = count.match(rest);
                if (n.hasMatch()) out.returnsCount = n.captured(1).toInt();
            }
        }
    }
    return out;
}

class TradeReportMonthTest : public ReportsShop {
protected:
    void SetUp() override
    {
        ReportsShop::SetUp();
        // Juice by the bottle or the pack of six, chocolate by the bar, olives by weight.
        db().executeScript(QStringLiteral(
            "INSERT INTO items (id, name, nameEn, unit, qty, lowStockThreshold, qtyReminderEnabled) VALUES"
            "  ('juice', 'عصير', 'Juice', 'juice-bottle', 100000, 0, 0),"
            "  ('choc', 'شوكولاتة', 'Chocolate', 'choc-bar', 100000, 0, 0),"
            "  ('olive', 'زيتون', 'Olives', 'olive-kg', 100000, 0, 0);"
            "INSERT INTO item_units (id, item, name, qty) VALUES ('juice-bottle', 'juice', 'Bottle', 1),"
            "  ('juice-pack', 'juice', 'Pack', 6), ('choc-bar', 'choc', 'Bar', 1), ('olive-kg', 'olive', 'kg', 1);"));
    }

    // Documents are made now, within the days a return may be made in, and then dated
    // as the month had them.
    void stampLater(Sell& document, const DateTime& at)
    {
        document.createdAt = at;
        m_stamps.emplace_back(*document.id, at);
    }
    void stampAll()
    {
        for (const auto& [id, at] : m_stamps)
            db().execute(QStringLiteral("UPDATE sales SET createdAt = ? WHERE id = ?"), {jText(at.toIso()), jText(id)});
    }
    std::vector<std::pair<QString, DateTime>> m_stamps;

    static double factorOf(const QString& unit) { return unit == QLatin1String("juice-pack") ? 6 : 1; }

    // A line at a price with its 15 % VAT, less a discount per unit given with its tax.
    static SellItem good(const char* item, const char* unit, double qty, double inclusive, double discountWithTax = 0)
    {
        SellItem line{.item = QString::fromLatin1(item), .name = QString::fromLatin1(item), .unit = QString::fromLatin1(unit),
                      .unitName = QString::fromLatin1(unit), .qty = qty, .itemTaxPerc = 15};
        line.setPriceWithTax(inclusive);
        line.setDiscountWithTax(discountWithTax);
        return line;
    }

    // Sale `i` of the month: a few lines at odd prices, a discount on some, fees on
    // some, paid each of the four ways in turn (on account to one of two customers).
    Sell monthSale(int i, const DateTime& at)
    {
        Sell sale{.user = *clerk.id, .userName = clerk.name,
                  .items = {good("juice", i % 5 == 0 ? "juice-pack" : "juice-bottle", 1 + i % 4, 7.99 + 0.13 * i,
                                 i % 3 == 0 ? 0.80 : 0),
                            good("choc", "choc-bar", 5, 1.15),
                            good("olive", "olive-kg", 0.25 * (1 + i % 7), 9.99 + 0.07 * (i % 11), i % 4 == 1 ? 0.35 : 0)}};
        if (i % 6 == 2) {
            const SaleMoney lines = saleMoney(sale.items, {});
            sale.fees.push_back(SellFee{.name = QStringLiteral("Service"), .amount = roundMoney(0.1 * lines.lines.net),
                                        .tax = roundMoney(0.015 * lines.lines.net),
                                        .accountId = standardAccountId(QStringLiteral("421")), .taxable = true});
            sale.fees.push_back(SellFee{.name = QStringLiteral("Packing"), .amount = 1.25,
                                        .accountId = standardAccountId(QStringLiteral("421")), .refundable = false});
        }
        if (i % 9 == 4)
            sale.fees.push_back(SellFee{.name = QStringLiteral("Loyalty"), .amount = 1.37, .tax = 0.21,
                                        .accountId = standardAccountId(QStringLiteral("423")), .taxable = true,
                                        .isDiscount = true});
        const SaleMoney money = saleMoney(sale.items, sale.fees);
        sale.total = money.total();
        sale.discount = money.discount();
        switch (i % 4) {
        case 0: sale.type = QStringLiteral("Cash"), sale.cash = sale.total; break;
        case 1: sale.type = QStringLiteral("E-Payment"), sale.ePayment = sale.total; break;
        case 2: sale.type = QStringLiteral("Dual"), sale.cash = 3.33, sale.ePayment = roundMoney(sale.total - 3.33); break;
        default:
            sale.type = QStringLiteral("Delayed");
            sale.customer = i % 8 == 3 ? QStringLiteral("cus-1") : QStringLiteral("cus-2");
            sale.customerName = QStringLiteral("Customer");
        }
        const Outcome<Sell> stored = service().salesHelper->createSale(clerk, sale);
        EXPECT_TRUE(stored) << i;
        if (!stored) return {};
        Sell made = *service().salesHelper->findSale(*stored->id);
        stampLater(made, at);
        return made;
    }
    // A note on the sale's first line: `perUnit` (with its tax) on `qty` of its units.
    Sell note(DocumentType kind, const Sell& sale, double qty, double perUnit, const DateTime& at)
    {
        SellItem line = sale.items.front().copyWith(qty);
        line.discount = 0;
        line.setPriceWithTax(perUnit);
        const Outcome<Sell> made = kind == DocumentType::CreditNote
                                       ? service().salesHelper->createCreditNote(clerk, *sale.id, {line}, QStringLiteral("price"))
                                       : service().salesHelper->createDebitNote(clerk, *sale.id, {line}, QStringLiteral("price"));
        EXPECT_TRUE(made) << sale.invoiceNo.toStdString();
        if (!made) return {};
        Sell document = *made;
        stampLater(document, at);
        return document;
    }
    // `qty` of the sale's line `index` back, or the whole sale as far as it is held.
    Sell giveBack(const Sell& sale, std::optional<std::pair<std::size_t, double>> part, const DateTime& at)
    {
        const Outcome<Sell> made =
            part ? service().salesHelper->processReturn(clerk, *sale.id, {sale.items[part->first].copyWith(part->second)},
                                                        QStringLiteral("part"), ReturnKind::Lines)
                 : service().salesHelper->processReturn(clerk, *sale.id, {}, QStringLiteral("whole"), ReturnKind::WholeDocument);
        EXPECT_TRUE(made) << sale.invoiceNo.toStdString();
        if (!made) return {};
        Sell document = *made;
        stampLater(document, at);
        return document;
    }

    // What a row of the document must print: its stored amounts, a return's as stored
    // (negative), a credit note's taken off, a debit note's added; the goods in the
    // units the items are counted in, none for a note.
    MonthRow expectedRow(const Sell& doc) const
    {
        const bool credit = doc.type == QLatin1String("CreditNote");
        const bool isNote = credit || doc.type == QLatin1String("DebitNote");
        const int sign = credit ? -1 : 1;
        MonthRow row{{sign * monthCents(doc.total), sign * monthCents(doc.tax), sign * monthCents(doc.discount),
                      sign * (monthCents(doc.total) - monthCents(doc.tax))},
                     std::nullopt};
        if (!isNote) {
            double qty = 0;
            for (const SellItem& line : doc.items) qty += line.qty * factorOf(line.unit);
            row.qty = monthCents(qty);
        }
        return row;
    }

    // Presses Generate on the tab for May 2024 and reads the report back.
    template <class Screen>
    PrintedMonth generateMay(Screen* screen)
    {
        screen->frame()->pickStart(QDate(2024, 5, 1));
        screen->frame()->pickEnd(QDate(2024, 5, 31));
        ViewInvoice* preview = generate(screen->frame());
        EXPECT_NE(preview, nullptr);
        return preview ? readPrintedMonth(preview->file()) : PrintedMonth{};
    }

    // The printed report against the documents that lie in May and the figures the
    // screen kept: each row as its document, in date order; the totals row the sum of
    // the rows; the returns beside it the sum and count of the return rows.
    template <class Figures, class Document>
    void expectMonthPrinted(const PrintedMonth& printed, const std::vector<Document>& may, const Figures& figures,
                            const std::function<MonthRow(const Document&)>& expected)
    {
        ASSERT_EQ(printed.pages, int(may.size()) / 11 + 1);
        QStringList numbers;
        MonthRow sum{{}, 0};
        qint64 returnsSum = 0;
        int returns = 0;
        for (const Document& doc : may) {
            numbers << doc.invoiceNo;
            const MonthRow want = expected(doc);
            const auto found = printed.rows.find(doc.invoiceNo);
            if (found == printed.rows.end()) {
                ADD_FAILURE() << "not printed: " << doc.invoiceNo.toStdString();
                continue;
            }
            EXPECT_EQ(found->second, want) << doc.type.toStdString() << " " << doc.invoiceNo.toStdString();
            const MonthRow& row = found->second;
            EXPECT_EQ(row.money[3], row.money[0] - row.money[1]) << doc.invoiceNo.toStdString();  // net: total less tax
            for (std::size_t c = 0; c < 4; ++c) sum.money[c] += row.money[c];
            *sum.qty += row.qty.value_or(0);
            if (doc.type == QLatin1String("Return")) {
                returnsSum += row.money[0];
                ++returns;
            }
        }
        EXPECT_EQ(printed.numbers, numbers);
        ASSERT_TRUE(printed.totals);
        EXPECT_EQ(*printed.totals, sum);
        EXPECT_EQ(printed.returnsTotal, returnsSum);
        EXPECT_EQ(printed.returnsCount, returns);

        // The screen's figures are the printed ones.
        EXPECT_EQ(figures.count, int(may.size()));
        const std::array<double, 4> kept{figures.total, figures.tax, figures.discount, figures.net};
        for (std::size_t c = 0; c < 4; ++c) {
            EXPECT_NEAR(kept[c] * 100, std::round(kept[c] * 100), 1e-6) << c;  // whole cents
            EXPECT_EQ(monthCents(kept[c]), sum.money[c]) << c;
        }
        EXPECT_EQ(monthCents(figures.totalQty()), *sum.qty);
        EXPECT_EQ(monthCents(figures.returnsTotal), returnsSum);
        EXPECT_EQ(figures.returnsCount, returns);
    }

    const DateTime mayFirst = day(2024, 5, 1);
    const DateTime juneFirst = day(2024, 6, 1);
};

TEST_F(TradeReportMonthTest, TheSalesReportsTotalsAreTheSignedSumsOfItsPrintedRows)
{
    // 63 sales over May, from its first moment to its last second.
    std::vector<Sell> sales;
    for (int i = 0; i < 63; ++i) {
        const DateTime at = i == 0 ? mayFirst : i == 62 ? day(2024, 5, 31, 23, 59, 59, 500) : day(2024, 5, 1 + i / 2, 9 + i % 2 * 8, i % 60);
        sales.push_back(monthSale(i, at));
        ASSERT_TRUE(sales.back().id);
    }
    // Five returns, in part and whole, two of them after a note; five notes, one after
    // a return.
    const auto later = [](const Sell& sale, int days) { return sale.createdAt.addMs(qint64(days) * 86400000 + 3600000); };
    note(DocumentType::CreditNote, sales[20], 1, 0.35, later(sales[20], 1));
    giveBack(sales[20], std::pair{std::size_t(0), 1.0}, later(sales[20], 2));
    note(DocumentType::DebitNote, sales[30], 1, 1.00, later(sales[30], 1));
    giveBack(sales[30], std::nullopt, later(sales[30], 2));
    giveBack(sales[3], std::pair{std::size_t(2), 0.25}, later(sales[3], 1));
    note(DocumentType::CreditNote, sales[3], 1, 0.30, later(sales[3], 2));
    giveBack(sales[11], std::nullopt, later(sales[11], 3));  // on account
    giveBack(sales[44], std::pair{std::size_t(0), 1.0}, later(sales[44], 1));  // of a sale with fees
    note(DocumentType::CreditNote, sales[51], 2, 0.45, later(sales[51], 1));    // on account
    note(DocumentType::DebitNote, sales[56], 1, 0.55, later(sales[56], 2));     // paid at the till
    // Just outside: the last moment of April and the first of June, a note and a return
    // made then, and a table's open order.
    const Sell april = monthSale(63, day(2024, 4, 30, 23, 59, 59, 999));
    monthSale(64, juneFirst);
    note(DocumentType::CreditNote, april, 1, 0.25, day(2024, 4, 30, 23, 59, 59, 999));
    giveBack(sales[61], std::pair{std::size_t(1), 2.0}, juneFirst);
    openOrder();
    db().execute(QStringLiteral("UPDATE sales SET createdAt = ? WHERE status = 'open'"), {jText(day(2024, 5, 10, 12).toIso())});
    stampAll();

    std::vector<Sell> may;
    for (const Sell& doc : service().salesHelper->findSales(Filter::all()))
        if (doc.status != QLatin1String("open") && doc.createdAt >= mayFirst && doc.createdAt < juneFirst) may.push_back(doc);
    std::stable_sort(may.begin(), may.end(), [](const Sell& a, const Sell& b) { return a.createdAt < b.createdAt; });
    ASSERT_EQ(may.size(), 73u);

    ReportsScreen* centre = openCentre(clerk);
    ASSERT_NE(centre, nullptr);
    auto* screen = tab<SalesReportScreen>(centre, ReportsScreen::Sales);
    centre->select(ReportsScreen::Sales);
    const PrintedMonth printed = generateMay(screen);
    expectMonthPrinted<SalesData, Sell>(printed, may, screen->salesReport().data,
                                        [this](const Sell& doc) { return expectedRow(doc); });
}

TEST_F(TradeReportMonthTest, ThePurchasesReportsTotalsAreTheSignedSumsOfItsPrintedRows)
{
    Account supplier = sampleAccount(QStringLiteral("sup-1"), QStringLiteral("21101"), QStringLiteral("creditor"), QStringLiteral("211"));
    ASSERT_TRUE(service().accountHelper->createAccount(shopOwner(), supplier));
    const User buyer = addUser(QStringLiteral("Salma"), QStringLiteral("salma"), QStringLiteral("pw"),
                               {QStringLiteral("buy"), QStringLiteral("purchases"), QStringLiteral("reports")});
    PurchaseHelper& purchases = *service().purchaseHelper;
    std::vector<std::pair<QString, DateTime>> buyStamps;  // dated once the returns are made
    // Sixteen purchases at odd prices with a typed discount, paid each way in turn, and
    // three returns; one purchase and one return just outside May.
    std::vector<Buy> bought;
    for (int i = 0; i < 18; ++i) {
        BuyCart cart;
        cart.supplier = *service().ledger().accountById(QStringLiteral("sup-1"));
        for (const auto& [item, unit, price, qty] : {std::tuple{"juice", "juice-pack", 31.17 + 0.11 * i, 3.0 + i % 4},
                                                     std::tuple{"olive", "olive-kg", 6.49 + 0.03 * i, 0.75 * (1 + i % 5)}}) {
            const BuyItem::PriceSplit split = BuyItem::splitTaxInclusive(price, 15);
            cart.items.push_back(BuyItem{.item = QString::fromLatin1(item), .name = QString::fromLatin1(item),
                                         .unit = QString::fromLatin1(unit), .unitName = QString::fromLatin1(unit), .qty = qty,
                                         .price = split.price, .tax = split.tax});
        }
        cart.discountText = fixedDecimals(0.37 * (i % 5), 2);
        const Outcome<Buy> stored =
            purchases.createPurchase(buyer, cart.toPurchase(PaymentKind::all()[std::size_t(i % 4)], *buyer.id, buyer.name));
        ASSERT_TRUE(stored) << i;
        const DateTime at = i == 16 ? day(2024, 4, 30, 23, 59, 59, 999) : i == 17 ? juneFirst : day(2024, 5, 1 + i, 11, i);
        buyStamps.emplace_back(*stored->id, at);
        bought.push_back(*stored);
    }
    const auto giveBackBuy = [&](const Buy& buy, std::optional<std::pair<std::size_t, double>> part, const DateTime& at) {
        std::vector<BuyItem> lines;
        if (part) {
            BuyItem line = buy.items[part->first];
            line.qty = part->second;
            lines.push_back(line);
        }
        const Outcome<Buy> made = purchases.processReturn(buyer, *buy.id, lines, QStringLiteral("damaged"),
                                                          part ? ReturnKind::Lines : ReturnKind::WholeDocument);
        ASSERT_TRUE(made) << buy.invoiceNo.toStdString();
        buyStamps.emplace_back(*made->id, at);
    };
    giveBackBuy(bought[2], std::pair{std::size_t(0), 1.0}, day(2024, 5, 20, 10));
    giveBackBuy(bought[5], std::nullopt, day(2024, 5, 21, 10));
    giveBackBuy(bought[9], std::pair{std::size_t(1), 0.75}, day(2024, 5, 31, 23, 59, 59));
    giveBackBuy(bought[12], std::pair{std::size_t(0), 1.0}, juneFirst);
    for (const auto& [id, at] : buyStamps)
        db().execute(QStringLiteral("UPDATE purchases SET createdAt = ? WHERE id = ?"), {jText(at.toIso()), jText(id)});

    std::vector<Buy> may;
    for (const Json& row : db().query(QStringLiteral("SELECT id FROM purchases ORDER BY rowid"))) {
        const std::optional<Buy> doc = purchases.findPurchase(qs(row["id"].get<std::string>()));
        ASSERT_TRUE(doc);
        if (doc->createdAt >= mayFirst && doc->createdAt < juneFirst) may.push_back(*doc);
    }
    std::stable_sort(may.begin(), may.end(), [](const Buy& a, const Buy& b) { return a.createdAt < b.createdAt; });
    ASSERT_EQ(may.size(), 19u);

    ReportsScreen* centre = openCentre(buyer);
    ASSERT_NE(centre, nullptr);
    auto* screen = tab<PurchasesReportScreen>(centre, ReportsScreen::Purchases);
    centre->select(ReportsScreen::Purchases);
    const PrintedMonth printed = generateMay(screen);
    expectMonthPrinted<PurchaseData, Buy>(printed, may, screen->purchasesReport().data, [](const Buy& doc) {
        double qty = 0;
        for (const BuyItem& line : doc.items) qty += line.qty * factorOf(line.unit);
        // A return's lines keep their quantities; the goods went back to the supplier.
        if (doc.type == QLatin1String("Return")) qty = -std::abs(qty);
        return MonthRow{{monthCents(doc.total), monthCents(doc.tax), monthCents(doc.discount),
                         monthCents(doc.total) - monthCents(doc.tax)},
                        monthCents(qty)};
    });
}

}  // namespace
}  // namespace korval::test
