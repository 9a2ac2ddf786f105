// Amounts on the 80 mm roll: a 9-digit amount (999,999,999.99) prints at the body size
// or larger in every amount column, read back from the PDF by the size of its words, and clear of
// the column rules when drawn at a thermal printer's 203 dpi.
#include "korval_shared/documents/invoice_80.h"
#include "korval_shared/l10n/active_language.h"
#include "korval_shared/utils/line_money.h"

#include "pdf_probe.h"
#include "printed_amounts.h"
#include "sample_documents.h"
#include "test_support.h"

#include <QImage>
#include <QRegularExpression>

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

using namespace korval;
using korval::test::PdfProbe;
namespace samples = korval::test::samples;

namespace {

constexpr double kThermalScale = 203.0 / 72;
constexpr double kNine = 999999999.99;

struct RollCase {
    const char* name;
    std::function<QString(bool arabic)> write;
    int amounts;  // the 9-digit amounts the document prints in its columns
};

QString currency() { return QStringLiteral("<svg/>"); }

// One line of 999,999,999.99 without tax beside the sample's own.
Sell bigSale(bool arabic)
{
    std::vector<SellItem> lines = samples::saleLines(arabic);
    lines.resize(2);
    lines.push_back(test::cartLine(samples::tr(arabic, "Machine", "آلة"), QString(), 1, kNine, 0));
    return test::postedSale(std::move(lines));
}

Buy bigPurchase(bool arabic)
{
    Buy b = samples::purchase(arabic);
    b.items.resize(1);
    BuyItem big = b.items.front();
    big.qty = 1;
    big.price = kNine;
    big.tax = 0;
    b.items.push_back(big);
    b.discount = 0;
    const LineMoney first = purchaseLineMoney(b.items[0]);
    b.tax = first.grossTax;
    b.total = roundMoney(first.grossNet + kNine + b.tax);
    b.cash = b.total;
    return b;
}

const std::vector<RollCase>& cases()
{
    using test::font;
    static const std::vector<RollCase> all = {
        // The line's total and its price.
        {"sale receipt", [](bool ar) { return Invoice80::createSell(currency(), samples::shop(ar), font(), std::nullopt, bigSale(ar)); },
         2},
        {"purchase receipt",
         [](bool ar) { return Invoice80::createBuy(bigPurchase(ar), currency(), samples::shop(ar), font(), std::nullopt); }, 2},
        {"purchase order",
         [](bool ar) {
             PurchaseOrder o = samples::purchaseOrder(ar);
             o.items.push_back(PurchaseOrderItem::fromBuyItem(bigPurchase(ar).items.back()));
             return Invoice80::createPurchaseOrder(currency(), samples::shop(ar), font(), std::nullopt, o);
         },
         2},
        // A user's cash and the shift's cash.
        {"shift report",
         [](bool ar) {
             SessionUtils s;
             s.generateData({test::shiftSale("u1", ar ? "سارة" : "Sara", "Cash", kNine, kNine, 0, 0)});
             return Invoice80::createSession(currency(), samples::shop(ar), *DateTime::local(2025, 3, 7, 21, 5), font(), s,
                                             *DateTime::local(2025, 3, 7, 8, 0));
         },
         2},
    };
    return all;
}

bool dark(const QImage& image, int x, int y)
{
    return x >= 0 && y >= 0 && x < image.width() && y < image.height() && qGray(image.pixel(x, y)) < 128;
}

}  // namespace

TEST(RollAmountsTest, NineDigitAmountsPrintAtTheBodySizeClearOfTheirRules)
{
    const UiLanguage previous = ActiveLanguage::current();
    static const QRegularExpression dateWord(QStringLiteral("^\\d{4}/\\d\\d/\\d\\d$"));
    const QString nine = DoubleActions::formatCurrency(kNine);
    for (const RollCase& c : cases()) {
        for (const bool arabic : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (arabic ? " (ar)" : " (en)"));
            ActiveLanguage::set(arabic ? UiLanguage::Arabic : UiLanguage::English);
            test::ScopedAppSupportDir dir;
            const PdfProbe probe = PdfProbe::fromFile(c.write(arabic));
            ASSERT_TRUE(probe.ok());
            const std::vector<PdfProbe::Word> words = probe.words();

            // The body size: the date of an information row.
            double body = 0;
            for (const PdfProbe::Word& w : words)
                if (dateWord.match(w.text).hasMatch()) body = w.box.height();
            ASSERT_GT(body, 0);

            const QImage thermal = probe.render(0, kThermalScale);
            int found = 0;
            for (const PdfProbe::Word& w : words) {
                if (w.text != nine) continue;
                ++found;
                EXPECT_GE(w.box.height(), body - 0.2) << "printed smaller than the body";
                // A pixel outside the word's box either side, over its height, is paper.
                const int left = static_cast<int>(std::floor(w.box.left() * kThermalScale)) - 1;
                const int right = static_cast<int>(std::ceil(w.box.right() * kThermalScale)) + 1;
                const int top = static_cast<int>(std::ceil(w.box.top() * kThermalScale));
                const int bottom = static_cast<int>(std::floor(w.box.bottom() * kThermalScale));
                for (int y = top; y <= bottom; ++y) {
                    EXPECT_FALSE(dark(thermal, left, y)) << "touches its left rule at " << y;
                    EXPECT_FALSE(dark(thermal, right, y)) << "touches its right rule at " << y;
                }
            }
            EXPECT_GE(found, c.amounts);
        }
    }
    ActiveLanguage::set(previous);
}
