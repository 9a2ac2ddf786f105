#include "korval_shared/utils/sales_utils.h"
#include "korval_shared/utils/session_utils.h"

#include "korval_shared/documents/document_test_support.h"

#include <gtest/gtest.h>

using namespace korval;
using korval::test::shiftSale;

namespace {

// A shift of three users: sales of every payment type, a return (stored negative), a
// credit note and a debit note (stored positive), and a type written in another case.
std::vector<Sell> shift()
{
    return {
        shiftSale("u1", "Sara", "Cash", 115, 115, 0, 15, 115, {3}, 5),
        shiftSale("u2", "علي", "E-Payment", 57.5, 0, 57.5, 7.5, 57.5, {1}),
        shiftSale("u1", "Sara B", "Dual", 100, 40, 60, 13, 100, {2}),
        shiftSale("u2", "علي", "Delayed", 100, 0, 0, 13, std::nullopt, {1}),
        shiftSale("u1", "Sara", "Return", -50, -50, 0, -6.5, -50, {-1}, -1),
        shiftSale("u2", "علي", "CreditNote", 20, 0, 0, 3, 20),
        shiftSale("u3", "Omar", "DebitNote", 10, 0, 0, 1.3, 0),
        shiftSale("u3", "Omar", "return", 5, 5, 0, 0, 5),
    };
}

}  // namespace

TEST(SessionUtilsTest, ShiftTotalsTakeRefundsOffAsTheUserRowsDo)
{
    SessionUtils s;
    s.generateData(shift());

    // Every document; the return and the credit note come off.
    EXPECT_NEAR(s.total, 317.5, 1e-9);
    EXPECT_NEAR(s.cash, 110, 1e-9);
    EXPECT_NEAR(s.ePayment, 117.5, 1e-9);
    EXPECT_NEAR(s.tax, 40.3, 1e-9);
    // On account: the delayed sale, the debit note put on the account, and the credit
    // note whose sale is not known here (it paid nothing back in cash).
    EXPECT_NEAR(s.delayed, 100 + 10 - 20, 1e-9);
    EXPECT_NEAR(s.cash + s.ePayment + s.delayed, s.total, 1e-9);
    EXPECT_NEAR(s.paid, 207.5, 1e-9);
    EXPECT_NEAR(s.returnsTotal, -30, 1e-9);
    EXPECT_EQ(s.returnsCount, 2);

    // A refund lowers its user's takings whichever sign it was stored with.
    const struct { const char* user; const char* name; double cash, ePayment, tax; } expected[] = {
        {"u1", "Sara", 115 + 40 - 50, 60, 15 + 13 - 6.5},
        {"u2", "علي", 0, 57.5, 7.5 + 13 - 3},
        {"u3", "Omar", 5, 0, 1.3},
    };
    ASSERT_EQ(s.userRows.size(), 3u);
    double cash = 0;
    double ePayment = 0;
    double tax = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const SessionData& row = s.userRows[i];
        EXPECT_EQ(row.user, QString::fromUtf8(expected[i].user));
        EXPECT_EQ(row.userName, QString::fromUtf8(expected[i].name));
        EXPECT_NEAR(row.cash, expected[i].cash, 1e-9) << i;
        EXPECT_NEAR(row.ePayment, expected[i].ePayment, 1e-9) << i;
        EXPECT_NEAR(row.tax, expected[i].tax, 1e-9) << i;
        cash += row.cash;
        ePayment += row.ePayment;
        tax += row.tax;
    }
    // The totals are the rows' sums.
    EXPECT_NEAR(s.cash, cash, 1e-9);
    EXPECT_NEAR(s.ePayment, ePayment, 1e-9);
    EXPECT_NEAR(s.tax, tax, 1e-9);

    // A refill starts from zero.
    s.generateData({shiftSale("u9", "Lone", "Return", -10, -10, 0, -1, -10)});
    EXPECT_EQ(s.total, -10);
    EXPECT_EQ(s.cash, -10);
    EXPECT_EQ(s.delayed, 0);
    EXPECT_EQ(s.returnsCount, 1);
    ASSERT_EQ(s.userRows.size(), 1u);  // a user with only a return still has a row
    EXPECT_NEAR(s.userRows[0].cash, -10, 1e-9);
    s.generateData({});
    EXPECT_TRUE(s.userRows.empty());
    EXPECT_EQ(s.returnsCount, 0);
    EXPECT_EQ(s.returnsTotal, 0);
}

TEST(SalesUtilsTest, ReportTotalsTakeReturnsAndCreditNotesOff)
{
    Account customer;
    customer.name = QStringLiteral("Customer A");
    User cashier;
    cashier.name = QStringLiteral("Sara");
    SalesUtils s;
    s.generateData(shift(), customer, cashier);

    const SalesData& d = s.data;
    EXPECT_NEAR(d.cash, 110, 1e-9);
    EXPECT_NEAR(d.ePayment, 117.5, 1e-9);
    EXPECT_NEAR(d.tax, 40.3, 1e-9);
    EXPECT_NEAR(d.discount, 4, 1e-9);
    EXPECT_NEAR(d.total, 317.5, 1e-9);
    EXPECT_NEAR(d.net, 317.5 - 40.3, 1e-9);
    EXPECT_NEAR(d.returnsTotal, -50, 1e-9);
    EXPECT_EQ(d.returnsCount, 1);
    EXPECT_NEAR(d.totalQty(), 3 + 1 + 2 + 1 - 1, 1e-9);
    EXPECT_EQ(d.sales.size(), 8u);
    ASSERT_TRUE(d.account && d.user);
    EXPECT_EQ(d.account->name, QStringLiteral("Customer A"));
    EXPECT_EQ(d.user->name, QStringLiteral("Sara"));

    s.generateData({}, std::nullopt, std::nullopt);
    EXPECT_EQ(s.data.total, 0);
    EXPECT_EQ(s.data.returnsCount, 0);
    EXPECT_EQ(s.data.totalQty(), 0);
    EXPECT_FALSE(s.data.user || s.data.account);
}
