// A cart of many lines at an odd price, posted: the cart's total, the stored sale, its
// journal and the 80 mm receipt all come to the same cents, and the receipt's total is
// the sum of the rows printed above it.
#include "sell_shop_fixture.h"

#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_shared/documents/document_totals.h"
#include "korval_shared/documents/invoice_80.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"
#include "korval_shared/utils/extensions.h"

#include "pdf_probe.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace korval::test {
namespace {

// 40 lines of three nuts at 0.333 before tax, 15 % tax (0.04995 a nut): a nut is charged
// 0.38295 → 0.38 with its tax, as the shelf price says, and the receipt prints 0.38 × 3
// = 1.14 a line, of which tax 0.1487 → 0.15 and net 0.99: 45.60 in all, tax 6.00.
// With 2.00 off the cart, spread: 0.01 a nut off the first 39 lines (0.37145 → 0.37 a
// nut, 1.11 a line, tax 0.14, net 0.97) and 0.19 a nut off the last (0.16445 → 0.16,
// 0.48, tax 0.06, net 0.42): net 38.25, tax 5.52, total 43.77; the discounts before tax
// 39 × 0.03 + 0.57 = 1.74, so revenue is credited 38.25 + 1.74 = 39.99.
struct RoundingCase {
    const char* cartDiscount;
    double total;
    double net;
    double tax;
    double discountDebit;
    double revenue;
};

class CartSaleRoundingTest : public SellShopFixture, public ::testing::WithParamInterface<RoundingCase> {
protected:
    void SetUp() override
    {
        SellShopFixture::SetUp();
        db().executeScript(QStringLiteral(
            "INSERT INTO items (id, name, nameEn, taxPerc, type, unit, category, qty, lowStockThreshold, qtyReminderEnabled)"
            "  VALUES ('nuts', 'مكسرات', 'Nuts', 15, 'goods', 'nuts-piece', 'cat-sweets', 500, 0, 0);"
            "INSERT INTO item_units (id, item, name, nameEn, price, qty) VALUES ('nuts-piece', 'nuts', 'حبة', 'Piece', 0.38, 1);"));
        startServices();
    }
    static SellItem nuts()
    {
        return SellItem{.item = QStringLiteral("nuts"), .category = QStringLiteral("cat-sweets"),
                        .name = QStringLiteral("مكسرات"), .unit = QStringLiteral("nuts-piece"),
                        .unitName = QStringLiteral("Piece"), .qty = 3, .price = 0.333, .tax = 0.333 * 0.15};
    }
    double balanceOf(const char* accountNo)
    {
        return std::abs(
            (*db().queryOne(QStringLiteral("SELECT balance FROM accounts WHERE accountNo = ?"), {accountNo}))["balance"]
                .get<double>());
    }
};

TEST_P(CartSaleRoundingTest, TheCartTheSaleTheJournalAndTheReceiptAgreeToTheCent)
{
    const RoundingCase c = GetParam();
    tabs().createTab();
    tabs().updateActiveTabItems(std::vector<SellItem>(40, nuts()));
    tabs().updateActiveTabDiscount(QString::fromLatin1(c.cartDiscount));
    const SellTab& tab = *tabs().activeTab();
    EXPECT_NEAR(tabs().totals(tab).totalDue, c.total, 1e-9);

    Sell sale = tabs().saleFromTab(tab);
    sale.type = QStringLiteral("Cash");
    sale.cash = sale.total;
    sale.user = seller.id.value_or(QString());
    const Outcome<Sell> posted = service().salesHelper->createSale(seller, sale);
    ASSERT_TRUE(posted) << posted.refusal().args.value(0).toStdString();
    EXPECT_NEAR(posted->total, c.total, 1e-9);

    EXPECT_NEAR(balanceOf("12101"), c.total, 1e-6);  // cash
    EXPECT_NEAR(balanceOf("216"), c.tax, 1e-6);      // VAT
    EXPECT_NEAR(balanceOf("423"), c.discountDebit, 1e-6);
    EXPECT_NEAR(balanceOf("421"), c.revenue, 1e-6);

    const DocumentTotals printed = saleTotals(*posted);
    EXPECT_NEAR(printed.net, c.net, 1e-9);
    EXPECT_NEAR(printed.tax, c.tax, 1e-9);
    EXPECT_EQ(printed.adjustment, 0);
    EXPECT_NEAR(printed.total, c.total, 1e-9);

    ScopedAppSupportDir dir;
    const PdfProbe receipt =
        PdfProbe::fromFile(Invoice80::createSell(QStringLiteral("SAR"), Device{}, pdf::bundledFont(pdf::BundledFont::Regular),
                                                 std::nullopt, *posted));
    ASSERT_TRUE(receipt.ok());
    const QString text = receipt.text();
    for (const char* row : {"Rounding", "Adjustment"}) EXPECT_FALSE(text.contains(QString::fromLatin1(row))) << row;
    for (double figure : {c.net, c.tax, c.total})
        EXPECT_TRUE(PdfProbe::reads(text, fixedDecimals(figure, 2))) << figure;
}

INSTANTIATE_TEST_SUITE_P(OddPrices, CartSaleRoundingTest,
                         ::testing::Values(RoundingCase{"", 45.60, 39.60, 6.00, 0, 39.60},
                                           RoundingCase{"2.00", 43.77, 38.25, 5.52, 1.74, 39.99}));

}  // namespace
}  // namespace korval::test
