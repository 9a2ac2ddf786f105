// A shop after a month of every kind of document at odd tax-inclusive prices: sales of
// each payment kind with line discounts and fees, returns in parts and whole, credit and
// debit notes, discounted purchases and their returns, and vouchers. No amount of any
// document, fee, journal line, voucher or balance holds a fraction of a cent, and every
// line comes to whole cents.
#include "korval_pos/services/helpers/posting_fixture.h"

#include "korval_pos/services/helpers/accounting/bond_helper.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/purchasing/purchase_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_shared/models/buy_cart.h"
#include "korval_shared/utils/line_money.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korval::test {
namespace {

// Posts thirty days of sales, returns, notes, purchases and vouchers through the service's
// helpers, then reads the stored amounts back and looks for fractions of a cent. Each day's prices
// and quantities come from the day number, so a failure repeats exactly and the trace names its
// day. A day's later documents build on what the earlier ones stored: returns and notes take their
// lines from the sale or purchase just created. The final checks run over the tables column by
// column, then over each sales document against its own lines and fees.
bool isCents(double v) { return std::abs(v * 100 - std::round(v * 100)) < 1e-6; }

class MonthOfDocumentsTest : public PostingFixture {
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        addTea();
        addSupplier();
        // The month sells 990 pieces, 31 to 35 a day, against the 100 that addTea puts in stock.
        db().execute(QStringLiteral("UPDATE items SET qty = 100000 WHERE id = 'tea'"));
    }
    static SellItem tea(double inclusive, double qty, double discountWithTax)
    {
        // The price given includes 15% tax: 1.15 splits into 1.00 and 0.15, but 1.50 into 1.3043…
        // and 0.1956…. Neither part is rounded here, so the fractions reach the code under test.
        SellItem l{.item = QStringLiteral("tea"), .name = QStringLiteral("Tea"), .unit = QStringLiteral("tea-piece"),
                   .unitName = QStringLiteral("Piece"), .qty = qty, .price = inclusive * 100 / 115,
                   .tax = inclusive - inclusive / 1.15};
        l.setDiscountWithTax(discountWithTax);
        return l;
    }
    const User keeper{.id = QStringLiteral("u1"), .name = QStringLiteral("Amal"),
                      .roles = {QStringLiteral("sell"), QStringLiteral("sellEdit"), QStringLiteral("sales"),
                                QStringLiteral("buy"), QStringLiteral("purchases"), QStringLiteral("bonds")}};
};

TEST_F(MonthOfDocumentsTest, NoAmountHoldsAFractionOfACent)
{
    SalesHelper& sales = *service().salesHelper;
    PurchaseHelper& purchases = *service().purchaseHelper;
    const char* kinds[] = {"Cash", "E-Payment", "Dual", "Delayed"};
    // Petty expenses take the daily vouchers, as in the shop's own chart: no heading does.
    db().execute(QStringLiteral("UPDATE accounts SET isPrimary = 0 WHERE accountNo = '518'"));
    // The update above went straight to the table, past the ledger, which keeps its own copy of
    // the accounts. Without the reload it would still take 518 for a heading when the vouchers
    // post to it.
    service().ledger().reloadAccounts();
    for (int day = 1; day <= 30; ++day) {
        SCOPED_TRACE(day);
        // Prices that split into fractions of a cent, a different set each day.
        const double a = 0.37 + 1.13 * day, b = 4.99 + 0.07 * day, c = 19.9 - 0.29 * (day % 7);
        // The service fee is a tenth of a + b and its tax 15% of that, each rounded by itself: on
        // day 1 a + b is 6.56, so 0.656 becomes 0.66 and 0.0984 becomes 0.10.
        Sell sale{.customer = standardAccountId(QStringLiteral("125")), .user = QStringLiteral("u1"),
                  .userName = QStringLiteral("Amal"), .type = QString::fromLatin1(kinds[day % 4]),
                  .items = {tea(a, 1 + day % 5, 0.1 * (day % 3)), tea(b, 7, 0), tea(c, 23, 0.01 * day)},
                  .fees = {SellFee{.name = QStringLiteral("Service"), .amount = roundMoney(0.1 * (a + b)),
                                   .tax = roundMoney(0.015 * (a + b)),
                                   .accountId = standardAccountId(QStringLiteral("421")), .taxable = true},
                           SellFee{.name = QStringLiteral("Promo"), .amount = 1.37, .tax = 0.21,
                                   .accountId = standardAccountId(QStringLiteral("423")), .taxable = true,
                                   .isDiscount = true}}};
        // The total and discount come from the same saleMoney that the last loop applies to the
        // stored lines. No tax is set on the sale here, yet that loop expects the stored document
        // to hold it.
        const SaleMoney money = saleMoney(sale.items, sale.fees);
        sale.total = money.total();
        sale.discount = money.discount();
        if (sale.type == QLatin1String("Cash")) sale.cash = sale.total;
        if (sale.type == QLatin1String("E-Payment")) sale.ePayment = sale.total;
        // The rest is rounded because subtracting 3.33 in binary can leave a tiny remainder. A
        // Delayed sale matches none of these branches and goes in with nothing paid.
        if (sale.type == QLatin1String("Dual")) {
            sale.cash = 3.33;
            sale.ePayment = roundMoney(sale.total - 3.33);
        }
        const Outcome<Sell> stored = sales.createSale(keeper, sale);
        ASSERT_TRUE(stored);

        // The notes correct the price of the second line to a third of b before tax: on day 1,
        // 5.06 / 1.15 / 3 is 1.4666…, with 0.22 tax.
        SellItem cheaper = stored->items[1];
        cheaper.price = b / 1.15 / 3;
        cheaper.tax = cheaper.price * 0.15;
        cheaper.discount = 0;
        // A sale is either returned whole, with no lines listed, or returned in part and then
        // given both notes. Every third day against four payment kinds repeats after twelve days,
        // so each kind meets both branches.
        if (day % 3 == 0) {
            ASSERT_TRUE(sales.processReturn(keeper, *stored->id, {}, QStringLiteral("whole"),
                                            ReturnKind::WholeDocument));
        } else {
            ASSERT_TRUE(sales.processReturn(keeper, *stored->id, {stored->items[2].copyWith(1 + day % 4)},
                                            QStringLiteral("part"), ReturnKind::Lines));
            ASSERT_TRUE(sales.createCreditNote(keeper, *stored->id, {cheaper.copyWith(1.0)}, QStringLiteral("price")));
            ASSERT_TRUE(sales.createDebitNote(keeper, *stored->id, {cheaper.copyWith(2.0)}, QStringLiteral("price")));
        }

        BuyCart cart;
        cart.supplier = *service().ledger().accountById(QStringLiteral("sup-1"));
        // Factors of 0.61 and 0.58 push the cost below a cent: on day 1 the two prices are 0.915
        // and 2.9348, tax included.
        for (const auto& [price, qty] : {std::pair{a * 0.61, 13.0}, std::pair{b * 0.58, 7.0}}) {
            const BuyItem::PriceSplit split = BuyItem::splitTaxInclusive(price, 15);
            cart.items.push_back(BuyItem{.item = QStringLiteral("tea"), .name = QStringLiteral("Tea"),
                                         .unit = QStringLiteral("tea-piece"), .unitName = QStringLiteral("Piece"),
                                         .qty = qty, .price = split.price, .tax = split.tax});
        }
        cart.discountText = fixedDecimals(0.37 * day, 2);
        // The index runs one ahead of the sale's and wraps at four, so purchases go through four
        // payment kinds as well.
        const Outcome<Buy> bought = purchases.createPurchase(keeper, cart.toPurchase(PaymentKind::all()[(day + 1) % 4],
                                                                                      QStringLiteral("u1"),
                                                                                      QStringLiteral("Amal")));
        ASSERT_TRUE(bought);
        // The two lines take turns, and 1 to 3 pieces go back, fewer than the 13 or 7 bought.
        BuyItem back = bought->items[day % 2];
        back.qty = 1 + day % 3;
        ASSERT_TRUE(purchases.processReturn(keeper, *bought->id, {back}, QStringLiteral("damaged"),
                                            day % 5 == 0 ? ReturnKind::WholeDocument : ReturnKind::Lines));

        ASSERT_TRUE(service().bondHelper->createBond(
            keeper, Bond{.fromAccount = standardAccountId(QStringLiteral("12101")),
                         .toAccount = standardAccountId(QStringLiteral("518")), .user = QStringLiteral("u1"),
                         .userName = QStringLiteral("Amal"), .type = QStringLiteral("payment"),
                         .price = roundMoney(2.5 * day + 0.07), .createdAt = DateTime::now()}));
    }

    const struct {
        const char* table;
        std::vector<const char*> columns;
    } amounts[] = {
        {"sales", {"cash", "ePayment", "tax", "discount", "total", "paid"}},
        {"sell_fees", {"amount", "tax"}},
        {"purchases", {"cash", "ePayment", "tax", "discount", "total"}},
        {"journal_entry_lines", {"debit", "credit"}},
        {"bonds", {"price"}},
        {"accounts", {"balance"}},
    };
    int checked = 0;
    for (const auto& t : amounts) {
        for (const char* column : t.columns) {
            // Nulls are left out because reading one as a double would throw.
            for (const Json& row : db().query(QStringLiteral("SELECT %1 AS v FROM %2 WHERE %1 IS NOT NULL")
                                                  .arg(QLatin1String(column), QLatin1String(t.table)))) {
                const double v = row["v"].get<double>();
                EXPECT_TRUE(isCents(v)) << t.table << "." << column << " = " << fixedDecimals(v, 6).toStdString();
                ++checked;
            }
        }
    }
    // An empty table yields no values and so no failures; this lower bound keeps the loop above
    // from passing on nothing.
    EXPECT_GT(checked, 1000);

    // Each document's lines come to whole cents and add up to it.
    for (const Sell& document : sales.findSales(Filter::all())) {
        // The tolerance allows for binary noise only; a difference of one cent is ten million
        // times larger.
        const SaleMoney money = saleMoney(document.items, document.fees);
        EXPECT_NEAR(money.total(), document.total, 1e-9) << document.type.toStdString() << " " << document.invoiceNo.toStdString();
        EXPECT_NEAR(money.tax(), document.tax, 1e-9) << document.type.toStdString() << " " << document.invoiceNo.toStdString();
    }
}

}  // namespace
}  // namespace korval::test
