/*
 * Checks the figures that the sales, purchase and statement reports compute from documents and
 * journal entries against values written out in the tests. Small builders make the input and set
 * just the fields the sums depend on. The report tests call generateData on a utils object and
 * read the public results it leaves there, so a second call on the same object also shows whether
 * the old sums were cleared. Ledger narration and the side of a balance are plain functions,
 * tested from tables of cases.
 */
#include "korval_shared/utils/purchases_utils.h"
#include "korval_shared/utils/sales_utils.h"
#include "korval_shared/utils/statement_utils.h"

#include <gtest/gtest.h>

using namespace korval;

namespace {

// A sale and a purchase carry the same amounts and lines.
template <class Document>
Document documentOf(const QString& type, double cash, double ePayment, double tax, double discount, double total,
                    std::vector<double> quantities)
{
    // Starts from a default document, so what is not passed, such as the unit of a line, keeps its
    // default. Amounts and quantities keep the sign the caller gives, also for a return.
    Document d;
    d.type = type;
    d.cash = cash;
    d.ePayment = ePayment;
    d.tax = tax;
    d.discount = discount;
    d.total = total;
    for (double q : quantities) d.items.push_back({.qty = q});
    return d;
}

const auto saleOf = documentOf<Sell>;
const auto purchaseOf = documentOf<Buy>;

JournalEntryLine lineOn(const QString& accountId, const QString& name, double debit, double credit)
{
    JournalEntryLine l;
    l.accountId = accountId;
    l.accountName = name;
    l.debit = debit;
    l.credit = credit;
    return l;
}

// Leaving the note out gives an entry with no note at all, a different input from a blank note;
// the narration test uses both.
JournalEntry entryOf(const QString& serial, std::vector<JournalEntryLine> lines, std::optional<QString> note = std::nullopt)
{
    JournalEntry e;
    e.serialNo = serial;
    e.lines = std::move(lines);
    e.note = std::move(note);
    return e;
}

}  // namespace

TEST(ReportDataTest, SalesSumsTakeRefundsOffAndCountTheGoodsMoved)
{
    SalesUtils utils;
    // A sale, a return, a credit note (taken off, though stored positive) and a type in
    // another case.
    const std::vector<Sell> sales = {saleOf("Cash", 115, 0, 15, 10, 115, {2, 1}),
                                     saleOf("Return", -50, 0, -6.52, 0, -50, {-1}),
                                     saleOf("CreditNote", 0, 0, 3, 0, 20, {}),
                                     saleOf("return", 10, 5, 0, 0, 15, {0.5})};
    const Account customer{.id = QStringLiteral("acc-1"), .name = QStringLiteral("Customer"), .accountNo = QStringLiteral("12501")};
    const User user{.id = QStringLiteral("u1"), .name = QStringLiteral("Sam")};
    utils.generateData(sales, customer, user);
    // A reference into utils, so it shows the new figures after the next generateData; the checks
    // on d have to come before the refill.
    const SalesData& d = utils.data;
    // 115 - 50 - 0 + 10. The lower-case "return" is added, not taken off, since type names match
    // by exact case. The total shows the same: 115 - 50 - 20 + 15 = 60.
    EXPECT_DOUBLE_EQ(d.cash, 75);
    EXPECT_DOUBLE_EQ(d.ePayment, 5);
    EXPECT_DOUBLE_EQ(d.tax, 15 - 6.52 - 3);
    EXPECT_DOUBLE_EQ(d.discount, 10);
    EXPECT_DOUBLE_EQ(d.net, 100 - 43.48 - 17 + 15);  // total - tax, the discount not added back
    EXPECT_DOUBLE_EQ(d.total, 60);
    // The credit note lowers the sums above, but it is in neither the returns total nor the
    // returns count.
    EXPECT_DOUBLE_EQ(d.returnsTotal, -50);
    EXPECT_EQ(d.returnsCount, 1);
    EXPECT_DOUBLE_EQ(d.totalQty(), 2.5);
    EXPECT_EQ(d.sales.size(), 4u);
    ASSERT_TRUE(d.user && d.account);
    EXPECT_EQ(d.user->name, QStringLiteral("Sam"));
    EXPECT_EQ(d.account->accountNo, QStringLiteral("12501"));

    // A second fill starts from zero and forgets the filters.
    utils.generateData({}, std::nullopt, std::nullopt);
    EXPECT_DOUBLE_EQ(utils.data.total, 0);
    EXPECT_EQ(utils.data.returnsCount, 0);
    EXPECT_DOUBLE_EQ(utils.data.totalQty(), 0);
    EXPECT_FALSE(utils.data.user || utils.data.account);
    EXPECT_TRUE(utils.data.sales.empty());
}

TEST(ReportDataTest, PurchaseSumsTakeReturnsOff)
{
    PurchasesUtils utils;
    utils.generateData({purchaseOf("Cash", 115, 0, 15, 10, 115, {2}), purchaseOf("Dual", 50, 65, 15, 0, 115, {5}),
                        purchaseOf("Return", -23, 0, -3, 0, -23, {1})},
                       std::nullopt, std::nullopt);
    const PurchaseData& d = utils.data;
    // 115 + 50 - 23. The total goes the same way, 115 + 115 - 23 = 207, and less the tax of 27 it
    // gives the net of 180.
    EXPECT_DOUBLE_EQ(d.cash, 142);
    EXPECT_DOUBLE_EQ(d.ePayment, 65);
    EXPECT_DOUBLE_EQ(d.tax, 27);
    EXPECT_DOUBLE_EQ(d.discount, 10);
    EXPECT_DOUBLE_EQ(d.net, 180);
    EXPECT_DOUBLE_EQ(d.total, 207);
    EXPECT_DOUBLE_EQ(d.returnsTotal, -23);
    EXPECT_EQ(d.returnsCount, 1);
    EXPECT_DOUBLE_EQ(d.totalQty(), 6);  // a return's lines, stored positive, come off
}

TEST(ReportDataTest, StatementRunsTheBalanceBySideOfTheAccount)
{
    const std::vector<JournalEntry> earlier = {
        entryOf("1", {lineOn("acc-a", "Cash", 100, 0), lineOn("acc-b", "Sales", 0, 100)}),
        entryOf("2", {lineOn("acc-a", "Cash", 0, 30), lineOn("acc-c", "Rent", 30, 0)})};
    const std::vector<JournalEntry> period = {
        entryOf("3", {lineOn("acc-a", "Cash", 50, 0), lineOn("acc-b", "Sales", 0, 50)}),
        entryOf("4", {lineOn("acc-c", "Rent", 200, 0), lineOn("acc-a", "Cash", 0, 200)}),
        entryOf("5", {lineOn("acc-b", "Sales", 0, 10), lineOn("acc-c", "Rent", 10, 0)})};

    // The same entries are run for both natures of account. A debtor's balance is debit less
    // credit: 100 - 30 = 70 before the period, then 70 + 50 = 120 and 120 - 200 = -80. A
    // creditor's figures have the opposite signs.
    const struct {
        const char* type;
        double opening;
        double rows[2];
        double closing;
    } cases[] = {{"debtor", 70, {120, -80}, -80}, {"creditor", -70, {-120, 80}, 80}};
    for (const auto& c : cases) {
        StatementUtils statement;
        statement.generateData(period, Account{.id = QStringLiteral("acc-a"), .type = QString::fromLatin1(c.type)}, earlier);
        EXPECT_DOUBLE_EQ(statement.openingBalance, c.opening) << c.type;
        // Entry 5 has no line on acc-a and gives no row. The rows are indexed next, so a wrong
        // count must end the test here.
        ASSERT_EQ(statement.segments.size(), 2u) << c.type;
        EXPECT_EQ(statement.segments[0].entry.serialNo, QStringLiteral("3"));
        EXPECT_DOUBLE_EQ(statement.segments[0].balance, c.rows[0]) << c.type;
        EXPECT_EQ(statement.segments[1].entry.serialNo, QStringLiteral("4"));
        EXPECT_DOUBLE_EQ(statement.segments[1].line.credit, 200);
        EXPECT_DOUBLE_EQ(statement.segments[1].balance, c.rows[1]) << c.type;
        EXPECT_DOUBLE_EQ(statement.closingBalance, c.closing) << c.type;
    }

    // Two lines of the account in one entry give two rows; without rows the closing
    // balance is the opening one; a refill starts from zero.
    StatementUtils statement;
    statement.generateData({entryOf("6", {lineOn("acc-a", "Cash", 5, 0), lineOn("acc-a", "Cash", 0, 2)})},
                           Account{.id = QStringLiteral("acc-a"), .type = QStringLiteral("debtor")}, {});
    ASSERT_EQ(statement.segments.size(), 2u);
    EXPECT_DOUBLE_EQ(statement.closingBalance, 3);
    // Had the 3 of the fill before been kept, this would close at 73.
    statement.generateData({}, Account{.id = QStringLiteral("acc-a"), .type = QStringLiteral("debtor")}, earlier);
    EXPECT_TRUE(statement.segments.empty());
    EXPECT_DOUBLE_EQ(statement.closingBalance, 70);
    // An account without an id owns no line, also not those with an empty account id.
    statement.generateData({entryOf("7", {lineOn("", "?", 5, 0)})}, Account{.type = QStringLiteral("debtor")}, {});
    EXPECT_TRUE(statement.segments.empty());
    EXPECT_DOUBLE_EQ(statement.closingBalance, 0);
}

TEST(ReportDataTest, LedgerNarrationNamesTheOtherSide)
{
    const JournalEntryLine debit = lineOn("acc-a", "Cash", 50, 0);
    const JournalEntryLine credit = lineOn("acc-a", "Cash", 0, 50);
    // A note with text wins, trimmed at both ends. Without one, the text names the account on the
    // opposite side, with one preposition for a debit line and another for a credit line. Further
    // lines on that side are given as a count, so Rent, Power and Water make "Rent +2". A dash
    // stands where no other account can be named: the opposite line is on the same account, or the
    // entry has one line.
    const struct {
        JournalEntry entry;
        JournalEntryLine line;
        const char* expected;
    } cases[] = {
        {entryOf("1", {debit}, QStringLiteral("  Opening stock \n")), debit, "Opening stock"},
        {entryOf("2", {debit, lineOn("acc-b", "Sales", 0, 50)}), debit, "من Sales"},
        {entryOf("3", {credit, lineOn("acc-b", "Sales", 50, 0)}, QStringLiteral("   ")), credit, "إلى Sales"},
        {entryOf("4", {lineOn("acc-b", "Rent", 20, 0), credit, lineOn("acc-c", "Power", 20, 0), lineOn("acc-d", "Water", 10, 0)}),
         credit, "إلى Rent +2"},
        {entryOf("5", {debit, lineOn("acc-a", "Cash", 0, 50)}), debit, "—"},
        {entryOf("6", {debit}, QStringLiteral(" ")), debit, "—"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ledgerNarration(c.entry, c.line), QString::fromUtf8(c.expected)) << c.entry.serialNo.toStdString();
}

TEST(ReportDataTest, PurchaseFiguresOfTheWorkedCasesAndQuantitiesInPrimaryUnits)
{
    // Net is total less tax, 115 - 15 = 100, and the discount of 10 plays no part. The return has
    // no tax, so its net equals the returns total.
    const struct {
        const char* name;
        Buy purchase;
        double net, returnsTotal;
        int returnsCount;
    } cases[] = {
        {"cash with tax and discount", purchaseOf("Cash", 115, 0, 15, 10, 115, {1}), 100, 0, 0},
        {"a return", purchaseOf("Return", -20, 0, 0, 0, -20, {1}), -20, -20, 1},
    };
    for (const auto& c : cases) {
        PurchasesUtils utils;
        utils.generateData({c.purchase}, std::nullopt, std::nullopt);
        EXPECT_DOUBLE_EQ(utils.data.net, c.net) << c.name;
        EXPECT_DOUBLE_EQ(utils.data.returnsTotal, c.returnsTotal) << c.name;
        EXPECT_EQ(utils.data.returnsCount, c.returnsCount) << c.name;
    }

    // 2 boxes of 12 and 5 pieces: 29 pieces; a unit the factors do not know counts 1.
    Buy buy = purchaseOf("Cash", 0, 0, 0, 0, 0, {2, 5});
    buy.items[0].unit = QStringLiteral("box");
    buy.items[1].unit = QStringLiteral("piece");
    PurchasesUtils utils;
    // 2 x 12 + 5 x 1 = 29. The next fill passes no factor for the box, so the boxes count as they
    // stand, 2 + 5 = 7; the 12 is not remembered from this call.
    utils.generateData({buy}, std::nullopt, std::nullopt, UnitFactors{{{QStringLiteral("box"), 12}, {QStringLiteral("piece"), 1}}});
    EXPECT_DOUBLE_EQ(utils.data.totalQty(), 29);
    utils.generateData({buy}, std::nullopt, std::nullopt, UnitFactors{{{QStringLiteral("piece"), 1}}});
    EXPECT_DOUBLE_EQ(utils.data.totalQty(), 7);
}

TEST(ReportDataTest, ABalanceStandsOnTheSideItsNatureAndSignGive)
{
    // A positive balance stands on the account's own side and a negative one on the opposite side,
    // so a debtor at -8000 is a credit. Zero stands on neither.
    const struct {
        const char* type;
        qint64 cents;
        BalanceSide side;
    } cases[] = {{"debtor", 7000, BalanceSide::Debit},     {"debtor", -8000, BalanceSide::Credit},
                 {"creditor", 8000, BalanceSide::Credit},  {"creditor", -7000, BalanceSide::Debit},
                 {"debtor", 0, BalanceSide::None},         {"creditor", 0, BalanceSide::None}};
    for (const auto& c : cases) EXPECT_EQ(balanceSide(QString::fromLatin1(c.type), c.cents), c.side) << c.type << c.cents;
}
