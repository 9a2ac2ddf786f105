// Every document's item rows work out from what they print, and every total from the
// rows above it, read back from the written PDF as a person reads the paper: the unit
// price × the quantity is the row's total to the cent; the totals block adds up; its
// total is the one stored.
#include "korval_shared/documents/document_totals.h"
#include "korval_shared/documents/invoice_80.h"
#include "korval_shared/documents/invoice_a4.h"
#include "korval_shared/l10n/active_language.h"
#include "korval_shared/utils/line_money.h"

#include "pdf_probe.h"
#include "printed_amounts.h"
#include "sample_documents.h"
#include "test_support.h"

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

using namespace korval;
using korval::test::PdfProbe;
using namespace korval::test::printed;
namespace samples = korval::test::samples;

namespace {

// What a line of a totals block is: added, subtracted (a cart discount), the total, or
// something printed under the total (the discount the lines carried, the payment split).
// Discount: a purchase's cart discount, printed with the sign it adds with.
enum class Role { Add, Subtract, Discount, Total, Under };

enum class RowKind {
    Roll,        // total, price, quantity
    A4Sale,      // total (or amount before tax), tax, price (with its tax, or before), quantity
    A4Purchase,  // total, price, quantity, each amount beside its currency mark
};

struct Case {
    const char* name;
    std::function<QString(bool arabic)> write;
    RowKind kind;
    std::size_t rows;
    std::vector<Role> totals;
    // How the rows reach the first total: the rows' totals are before tax (purchases,
    // sales whose lines do not work out with their tax), or with their tax (sales: the
    // fees with their tax add to them).
    bool rowsBeforeTax;
    double feesWithTax = 0;
    std::function<double(bool arabic)> stored;  // the document's stored total
};

QString currency() { return QStringLiteral("<svg/>"); }

std::vector<QString> readLines(const QString& path)
{
    const PdfProbe probe = PdfProbe::fromFile(path);
    EXPECT_TRUE(probe.ok()) << path.toStdString();
    return withoutArabic(visualLines(probe));
}

const std::vector<Case>& cases()
{
    using test::font;
    const auto sale = [](bool ar) { return samples::sale(ar).total; };
    const auto saleReturn = [](bool ar) { return samples::saleReturn(ar).total; };
    const auto purchase = [](bool ar) { return samples::purchase(ar).total; };
    const auto purchaseReturn = [](bool ar) { return samples::purchaseReturn(ar).total; };
    // Delivery 15 + 2.25 tax, less a member discount of 5 + 0.75.
    const double fees = 17.25 - 5.75;
    using R = Role;
    static const std::vector<Case> all = {
        {"sale receipt",
         [](bool ar) { return Invoice80::createSell(currency(), samples::shop(ar), font(), std::nullopt, samples::sale(ar)); },
         RowKind::Roll, 5, {R::Add, R::Add, R::Add, R::Add, R::Total, R::Under, R::Under, R::Under}, false, fees, sale},
        {"sale return receipt",
         [](bool ar) {
             return Invoice80::createSell(currency(), samples::shop(ar), font(), std::nullopt, samples::saleReturn(ar),
                                          std::nullopt, QStringLiteral("000000321"));
         },
         // Under the total, what the till paid out.
         RowKind::Roll, 2, {R::Add, R::Add, R::Total, R::Under}, false, 0, saleReturn},
        {"tax invoice",
         [](bool ar) { return InvoiceA4::createSell(samples::shop(ar), font(), std::nullopt, samples::sale(ar)); },
         // The fees stand among the rows, their tax in the tax column.
         RowKind::A4Sale, 7, {R::Add, R::Add, R::Add, R::Add, R::Total, R::Under, R::Under, R::Under}, false, 0, sale},
        {"sale return invoice",
         [](bool ar) {
             return InvoiceA4::createSell(samples::shop(ar), font(), std::nullopt, samples::saleReturn(ar), std::nullopt,
                                          QStringLiteral("000000321"));
         },
         RowKind::A4Sale, 2, {R::Add, R::Add, R::Total, R::Under}, false, 0, saleReturn},
        {"sale receipt priced before tax",
         [](bool ar) {
             return Invoice80::createSell(currency(), samples::shop(ar), font(), std::nullopt, samples::saleBeforeTax(ar));
         },
         RowKind::Roll, 2, {R::Add, R::Add, R::Total}, true, 0, [](bool ar) { return samples::saleBeforeTax(ar).total; }},
        {"tax invoice priced before tax",
         [](bool ar) { return InvoiceA4::createSell(samples::shop(ar), font(), std::nullopt, samples::saleBeforeTax(ar)); },
         RowKind::A4Sale, 2, {R::Add, R::Add, R::Total}, true, 0, [](bool ar) { return samples::saleBeforeTax(ar).total; }},
        {"price preview",
         [](bool ar) {
             return Invoice80::createPricePreview(currency(), samples::shop(ar), font(), std::nullopt, samples::pricePreview(ar));
         },
         RowKind::Roll, 5, {R::Add, R::Add, R::Total, R::Under}, false, 0, [](bool ar) { return samples::pricePreview(ar).total; }},
        {"purchase receipt",
         [](bool ar) { return Invoice80::createBuy(samples::purchase(ar), currency(), samples::shop(ar), font(), std::nullopt); },
         RowKind::Roll, 4, {R::Add, R::Discount, R::Add, R::Total}, true, 0, purchase},
        {"purchase invoice",
         [](bool ar) { return InvoiceA4::createBuy(samples::purchase(ar), samples::shop(ar), std::nullopt); },
         RowKind::A4Purchase, 4, {R::Add, R::Discount, R::Add, R::Total}, true, 0, purchase},
        {"purchase return receipt",
         [](bool ar) {
             return Invoice80::createBuy(samples::purchaseReturn(ar), currency(), samples::shop(ar), font(), std::nullopt,
                                         QStringLiteral("000000042"));
         },
         RowKind::Roll, 2, {R::Add, R::Discount, R::Add, R::Total}, true, 0, purchaseReturn},
        {"purchase return invoice",
         [](bool ar) {
             return InvoiceA4::createBuy(samples::purchaseReturn(ar), samples::shop(ar), std::nullopt, QStringLiteral("000000042"));
         },
         RowKind::A4Purchase, 2, {R::Add, R::Discount, R::Add, R::Total}, true, 0, purchaseReturn},
        {"purchase order",
         [](bool ar) {
             return Invoice80::createPurchaseOrder(currency(), samples::shop(ar), font(), std::nullopt, samples::purchaseOrder(ar));
         },
         RowKind::Roll, 4, {R::Add, R::Discount, R::Add, R::Total}, true, 0,
         [](bool ar) { return samples::purchaseOrder(ar).total; }},
    };
    return all;
}

}  // namespace

TEST(PrintedRowsTest, EveryRowWorksOutAndEveryTotalIsTheSumOfItsRows)
{
    const UiLanguage previous = ActiveLanguage::current();
    for (const Case& c : cases()) {
        for (const bool arabic : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (arabic ? " (ar)" : " (en)"));
            ActiveLanguage::set(arabic ? UiLanguage::Arabic : UiLanguage::English);
            test::ScopedAppSupportDir dir;
            const std::vector<QString> lines = readLines(c.write(arabic));
            const auto all = [&] {
                QString joined;
                for (const QString& l : lines) joined += l + QLatin1Char('\n');
                return joined.toStdString();
            };

            // The rows: price × quantity is the total to the cent.
            const int amounts = c.kind == RowKind::A4Sale ? 3 : 2;
            const std::vector<ItemRow> rows = itemRows(lines, amounts);
            ASSERT_EQ(rows.size(), c.rows) << all();
            long long rowTotals = 0;
            long long rowTaxes = 0;
            for (const ItemRow& r : rows) {
                const double price = r.amounts.back();
                EXPECT_EQ(workedOut(price, r.qty), cents(r.amounts[0])) << price << " x " << r.qty << "\n" << all();
                // Two decimals wherever they work out: never 29.7658 for 29.77.
                const double inCents = std::round(price * 100) / 100;
                if (workedOut(inCents, r.qty) == cents(r.amounts[0])) {
                    EXPECT_NEAR(price, inCents, 1e-9) << price << "\n" << all();
                }
                rowTotals += cents(r.amounts[0]);
                if (c.kind == RowKind::A4Sale) rowTaxes += cents(r.amounts[1]);
            }

            // The totals block: its rows add up to its total, which is the stored one.
            const std::vector<double> totals = totalsAfter(lines, amounts);
            ASSERT_EQ(totals.size(), c.totals.size()) << all();
            long long sum = 0;
            long long total = 0;
            for (std::size_t i = 0; i < totals.size(); ++i) {
                if (c.totals[i] == Role::Add || c.totals[i] == Role::Discount) sum += cents(totals[i]);
                if (c.totals[i] == Role::Subtract) sum -= cents(totals[i]);
                if (c.totals[i] == Role::Total) total = cents(totals[i]);
            }
            EXPECT_EQ(sum, total) << all();
            EXPECT_EQ(total, cents(c.stored(arabic))) << all();
            for (const char* reconciling : {"Adjustment", "Rounding"})
                EXPECT_FALSE(amountBeside(lines, QString::fromLatin1(reconciling))) << reconciling << "\n" << all();

            // The rows, with their tax, reach the totals: on a sale they and the fees are
            // its total. (A purchase's rows carry their tax before the cart discount,
            // which its totals take off with the tax on it.)
            const bool purchase = std::find(c.totals.begin(), c.totals.end(), Role::Discount) != c.totals.end();
            if (!purchase) EXPECT_EQ(rowTotals + cents(c.feesWithTax), total) << all();
            else EXPECT_GE(std::llabs(rowTotals), std::llabs(cents(totals[0]))) << all();
            // The tax invoice's tax column is the tax row, the row above the total.
            if (c.kind == RowKind::A4Sale) {
                const auto totalAt = std::find(c.totals.begin(), c.totals.end(), Role::Total) - c.totals.begin();
                ASSERT_GT(totalAt, 0);
                EXPECT_EQ(rowTaxes, cents(totals[std::size_t(totalAt - 1)])) << all();
            }
        }
    }
    ActiveLanguage::set(previous);
}

TEST(PrintedRowsTest, EveryRowPrintsItsUnitPriceWithTaxAndItsTotalAsStoredWorkingOutToTheCent)
{
    // A sale line is stored with its net and tax each rounded (line_money); every row,
    // on every sale document, prints what one unit is charged with its tax, in cents
    // where that works out, and the line's total as stored: price × quantity is that
    // total to the cent.
    const struct {
        double withTax;
        double rate;
        double discountWithTax;
        double qty;
        const char* price;
    } sales[] = {
        {7.99, 15, 0, 3, "7.99"},
        {0.35, 15, 0, 17, "0.35"},
        {42, 15, 2.5, 1.35, "39.50"},
        {1.15, 15, 0, 1.5, "1.149"},  // stored 1.50 + 0.22: 1.72, where 1.15 × 1.5 is 1.73
        {1234567.89, 15, 0, 1, "1,234,567.89"},
        {10, 0, 0, 2.5, "10.00"},
        {7.99, 15, 0, -3, "7.99"},     // a return's line
        {0.38295, 15, 0, 3, "0.383"},  // stored 1.00 + 0.15, where 0.38 × 3 is 1.14
        {10, 15, 0, 1000, "10.00"},
    };
    for (const auto& s : sales) {
        SCOPED_TRACE(std::to_string(s.withTax) + " x " + std::to_string(s.qty));
        const SellItem line = test::cartLine(QStringLiteral("x"), QString(), s.qty, s.withTax, s.rate, s.discountWithTax / (1 + s.rate / 100));
        const LineMoney stored = lineMoney(line);
        const PrintedRow row = saleRow(line);
        EXPECT_EQ(row.price.text(), QString::fromLatin1(s.price));
        EXPECT_DOUBLE_EQ(row.amount, stored.total());
        EXPECT_DOUBLE_EQ(row.tax, stored.tax);
        EXPECT_EQ(workedOut(row.price.value, s.qty), cents(row.amount));
    }

    // A purchase line is priced before tax; it prints with its tax as stored: the unit
    // price with tax × the quantity, its tax split out of that. 299.04 with its tax is
    // 260.0347… and 39.0052… a unit: 48 of them 14,353.92, of which 1,872.25 tax.
    const BuyItem::PriceSplit water = BuyItem::splitTaxInclusive(299.04, 15);
    const struct {
        double price;
        double tax;
        double qty;
        const char* printed;
        double amount;
    } bought[] = {
        {water.price, water.tax, 48, "299.04", 14353.92},
        {0.35, 0, 17, "0.35", 5.95},
        {2.25, 0, 0.5, "2.25", 1.13},    // 1.125 up
        {2.25, 0, -0.5, "2.25", -1.13},
        {0.333, 0.04995, 3, "0.383", 1.15},  // 0.38 × 3 would be 1.14
        {1.5, 0.225, 4, "1.725", 6.90},      // 1.73 × 4 would be 6.92
    };
    for (const auto& b : bought) {
        SCOPED_TRACE(b.printed);
        const PrintedRow row = pricedRow(b.price, b.tax, b.qty);
        EXPECT_EQ(row.price.text(), QString::fromLatin1(b.printed));
        EXPECT_DOUBLE_EQ(row.amount, b.amount);
        EXPECT_DOUBLE_EQ(row.amount - row.tax, purchaseLineMoney(b.price, b.tax, b.qty).grossNet);  // as stored
        EXPECT_EQ(workedOut(row.price.value, b.qty), cents(row.amount));
    }
}

// A weighed line: 1.5 kg at 161.70 + 15 % is 242.55 + 36.38 (36.3825) = 278.93 stored;
// one kilogram comes to 185.955, 185.96 in cents, and 185.96 × 1.5 is 278.94. Every
// paper prints the kilogram at 185.955, so that its price × its weight is its row, and
// the other line at its two decimals.
TEST(PrintedRowsTest, AWeighedLinesPriceTimesItsWeightIsItsRowToTheCent)
{
    const SellItem lamb = test::cartLine(QStringLiteral("Lamb"), QStringLiteral("Kilogram"), 1.5, 185.955, 15);
    const SellItem bread = test::cartLine(QStringLiteral("Bread"), QStringLiteral("Piece"), 4, 1.5, 15);
    ASSERT_DOUBLE_EQ(saleLineFigures(lamb).total, 278.93);
    ASSERT_NE(workedOut(185.96, 1.5), cents(278.93));  // the fault the rows had
    const Sell sale = test::postedSale({lamb, bread});
    const UiLanguage previous = ActiveLanguage::current();
    for (const bool arabic : {false, true}) {
        ActiveLanguage::set(arabic ? UiLanguage::Arabic : UiLanguage::English);
        const struct {
            const char* name;
            std::function<QString()> write;
            int amounts;
        } papers[] = {
            {"receipt", [&] { return Invoice80::createSell(currency(), samples::shop(arabic), test::font(), std::nullopt, sale); }, 2},
            {"tax invoice", [&] { return InvoiceA4::createSell(samples::shop(arabic), test::font(), std::nullopt, sale); }, 3},
        };
        for (const auto& paper : papers) {
            SCOPED_TRACE(std::string(paper.name) + (arabic ? " (ar)" : " (en)"));
            test::ScopedAppSupportDir dir;
            const std::vector<QString> lines = readLines(paper.write());
            const std::vector<ItemRow> rows = itemRows(lines, paper.amounts);
            ASSERT_EQ(rows.size(), 2u);
            std::vector<std::pair<double, double>> printed;  // price, total
            for (const ItemRow& r : rows) {
                printed.push_back({r.amounts.back(), r.amounts[0]});
                EXPECT_EQ(workedOut(r.amounts.back(), r.qty), cents(r.amounts[0])) << r.amounts.back() << " x " << r.qty;
            }
            std::sort(printed.begin(), printed.end());
            EXPECT_DOUBLE_EQ(printed[0].first, 1.5);
            EXPECT_DOUBLE_EQ(printed[0].second, 6.0);
            EXPECT_DOUBLE_EQ(printed[1].first, 185.955);
            EXPECT_DOUBLE_EQ(printed[1].second, 278.93);
        }
    }
    ActiveLanguage::set(previous);
}
