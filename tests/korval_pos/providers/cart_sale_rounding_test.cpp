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

// 40 lines of three nuts at 0.333 before tax, 15 % tax (0.04995 a nut). Per line the
// receipt prints net 0.999 → 1.00 and tax 0.14985 → 0.15: 1.15 a line, 46.00 in all,
// where the unrounded lines come to 45.954.
// With 2.00 off the cart, each line takes 0.05 of it: 1.10 a line, net 0.96 and tax
// 0.14, the one split of 1.10 that three nuts at one unit net can come to. Net 38.40,
// tax 5.60, total 44.00; the discounts before tax 40 × 0.04 = 1.60, so revenue is
// credited 38.40 + 1.60 = 40.00.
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
                         ::testing::Values(RoundingCase{"", 46.00, 40.00, 6.00, 0, 40.00},
                                           RoundingCase{"2.00", 44.00, 38.40, 5.60, 1.60, 40.00}));

}  // namespace
}  // namespace korval::test
