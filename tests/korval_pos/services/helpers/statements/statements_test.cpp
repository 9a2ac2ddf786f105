// The balances guide, the income statement and the cash-flow statement over a real
// shop: figures from the postings of real documents, and the identities between them
// read back from the printed PDFs.
#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"
#include "korval_pos/services/helpers/posting_fixture.h"
#include "korval_pos/services/helpers/statements/balances_guide.h"
#include "korval_pos/services/helpers/statements/cash_flow_statement.h"
#include "korval_pos/services/helpers/statements/chart_figures.h"
#include "korval_pos/services/helpers/statements/income_statement.h"
#include "korval_pos/services/helpers/statements/statement_range.h"
#include "pdf_probe.h"
#include "statement_postings.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace korval::test {
namespace {

const QByteArray& font()
{
    static const QByteArray bytes = pdf::bundledFont(pdf::BundledFont::Regular);
    return bytes;
}

// The amounts printed on a line, left to right.
QStringList amountsOf(const QString& line)
{
    static const QRegularExpression amount(QStringLiteral("-?\\d+\\.\\d\\d(?!\\d)"));
    QStringList out;
    for (auto it = amount.globalMatch(line); it.hasNext();) out << it.next().captured(0);
    return out;
}

// Every printed line of every page.
std::vector<QString> allLines(const PdfProbe& probe)
{
    std::vector<QString> out;
    for (int p = 0; p < probe.pages(); ++p)
        for (const QString& line : probe.lines(p)) out.push_back(line);
    return out;
}

QString lineWith(const std::vector<QString>& lines, const QString& needle)
{
    for (const QString& line : lines)
        if (line.contains(needle)) return line;
    return {};
}

// The printed row of an account: the line holding its number as a word.
QString rowOf(const std::vector<QString>& lines, const QString& accountNo)
{
    const QRegularExpression word(QStringLiteral("(^|\\s)") + accountNo + QStringLiteral("(\\s|$)"));
    for (const QString& line : lines)
        if (line.contains(word)) return line;
    return {};
}

qint64 cents(const QString& amount) { return qRound64(amount.toDouble() * 100); }

class StatementsTest : public PostingFixture {
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        // Salaries and petty expenses take postings, as in the shop's own chart.
        db().execute(QStringLiteral("UPDATE accounts SET isPrimary = 0 WHERE accountNo IN ('511', '518')"));
        service().ledger().reloadAccounts();
        m_shop.emplace(service());
        shop().addTea();
    }
    LedgerReader& reader() { return *service().ledgerReader; }
    BalancesGuide guide() { return BalancesGuide(service().ledger(), reader()); }
    IncomeStatement income() { return IncomeStatement(service().ledger(), reader()); }
    CashFlowStatement cashFlow() { return CashFlowStatement(service().ledger(), reader()); }
    static LedgerRange thisYear()
    {
        const QDate today = QDate::currentDate();
        return LedgerRange::days(QDate(today.year(), 1, 1), today);
    }
    // Cash on hand by the ledger: every account under 121 and 122.
    qint64 cashBalance(const LedgerRange& upTo)
    {
        const ChartFigures chart(service().ledger().accounts(), reader().movements(upTo));
        return chart.asDebit(QStringLiteral("121")) + chart.asDebit(QStringLiteral("122"));
    }

    StatementPostings& shop() { return *m_shop; }
    std::optional<StatementPostings> m_shop;
};

TEST(StatementRangeTest, OpensOnTheFirstOfJanuaryOfTheYearOf91DaysAgoAndPickedDaysAreWhole)
{
    const struct {
        QDateTime now;
        QDate first;
    } cases[] = {
        {QDateTime(QDate(2025, 3, 10), QTime(14, 0)), QDate(2024, 1, 1)},
        {QDateTime(QDate(2025, 6, 15), QTime(8, 30)), QDate(2025, 1, 1)},
        {QDateTime(QDate(2025, 4, 1), QTime(9, 0)), QDate(2024, 1, 1)},
        {QDateTime(QDate(2025, 4, 2), QTime(9, 0)), QDate(2025, 1, 1)},
        {QDateTime(QDate(2024, 3, 31), QTime(23, 0)), QDate(2023, 1, 1)},  // leap year: 91 days back is 31 Dec
        {QDateTime(QDate(2024, 4, 1), QTime(0, 0)), QDate(2024, 1, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now.toString(Qt::ISODate).toStdString());
        const StatementRange r = StatementRange::opening(c.now);
        EXPECT_EQ(r.range.from, c.first.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00.000"));
        EXPECT_EQ(r.range.to, c.now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
        EXPECT_EQ(r.days.first, c.first);
        EXPECT_EQ(r.days.last, c.now.date());
    }
    // Picked backwards or forwards, from the first day's midnight through the last day.
    const StatementRange picked = StatementRange::picked(QDate(2025, 1, 31), QDate(2025, 1, 5));
    EXPECT_EQ(picked.range.from, QStringLiteral("2025-01-05T00:00:00.000"));
    EXPECT_EQ(picked.range.to, QStringLiteral("2025-02-01T00:00:00.000"));
    EXPECT_EQ(periodOf(picked.range).first, QDate(2025, 1, 5));
    EXPECT_EQ(periodOf(picked.range).last, QDate(2025, 1, 31));
}

TEST_F(StatementsTest, TheWorkedSaleGivesNetSalesOf18AndATrialBalanceOf2270OnBothSides)
{
    shop().sellTwoTeas();
    const IncomeStatementContent is = income().read(thisYear());
    EXPECT_EQ(is.sales, 2000);
    EXPECT_EQ(is.salesReturns, 0);
    EXPECT_EQ(is.salesDiscount, 200);
    EXPECT_EQ(is.netSales, 1800);
    EXPECT_EQ(is.netProfit(), 1800);

    const BalancesGuideContent g = guide().read(thisYear());
    ASSERT_EQ(g.trial.size(), 4u);
    const struct {
        const char* no;
        qint64 debit, credit;
    } rows[] = {{"12101", 2070, 0}, {"216", 0, 270}, {"421", 0, 2000}, {"423", 200, 0}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(g.trial[i].accountNo, QLatin1String(rows[i].no));
        EXPECT_EQ(g.trial[i].debitCents, rows[i].debit);
        EXPECT_EQ(g.trial[i].creditCents, rows[i].credit);
    }
    EXPECT_EQ(g.totalDebit(), 2270);
    EXPECT_EQ(g.totalCredit(), 2270);

    // On paper: the sales lines, and the totals row with both sides.
    const PdfProbe sales(income().build(thisYear(), font()));
    ASSERT_TRUE(sales.ok());
    QStringList printed;
    for (const QString& line : allLines(sales)) printed << amountsOf(line);
    EXPECT_EQ(printed.mid(0, 4), (QStringList{"20.00", "0.00", "2.00", "18.00"}));
    const PdfProbe trial(guide().build(thisYear(), QStringLiteral("trial"), font()));
    ASSERT_EQ(trial.pages(), 1);
    const std::vector<QString> lines = trial.lines(0);
    EXPECT_EQ(amountsOf(lineWith(lines, QStringLiteral("22.70"))), (QStringList{"22.70", "22.70"}));
    EXPECT_EQ(amountsOf(rowOf(lines, QStringLiteral("12101"))), QStringList{"20.70"});

    // The guide prints each class with every account below it, groups in their nature,
    // in number order; the accounts cache keeps its own order.
    std::reverse(service().ledger().accounts().begin(), service().ledger().accounts().end());
    QStringList cached;
    for (const Account& a : service().ledger().accounts()) cached << a.accountNo;
    const PdfProbe chart(guide().build(thisYear(), QStringLiteral("chart"), font()));
    QStringList after;
    for (const Account& a : service().ledger().accounts()) after << a.accountNo;
    EXPECT_EQ(after, cached);
    const std::vector<QString> chartLines = allLines(chart);
    EXPECT_EQ(amountsOf(rowOf(chartLines, QStringLiteral("12101"))), QStringList{"20.70"});
    EXPECT_EQ(amountsOf(rowOf(chartLines, QStringLiteral("42"))), QStringList{"18.00"});
    EXPECT_EQ(amountsOf(rowOf(chartLines, QStringLiteral("423"))), QStringList{"2.00"});
}

TEST_F(StatementsTest, SalesLessReturnsAndPurchasesLessTheirReturnsAreNetted)
{
    // 100 of sales into cash, 30 back out to sales returns: net sales 70.
    shop().voucher("421", "12101", 100, QDate(2025, 2, 3));
    shop().voucher("12101", "422", 30, QDate(2025, 2, 4));
    const LedgerRange february = LedgerRange::days(QDate(2025, 2, 1), QDate(2025, 2, 28));
    const IncomeStatementContent feb = income().read(february);
    EXPECT_EQ(feb.sales, 10000);
    EXPECT_EQ(feb.salesReturns, 3000);
    EXPECT_EQ(feb.salesDiscount, 0);
    EXPECT_EQ(feb.netSales, 7000);
    QStringList printed;
    for (const QString& line : allLines(PdfProbe(income().build(february, font())))) printed << amountsOf(line);
    EXPECT_EQ(printed.mid(0, 4), (QStringList{"100.00", "30.00", "0.00", "70.00"}));

    // Another account under 42 is printed among the sales lines, which still add up.
    Account service = sampleAccount(QStringLiteral("acc-424"), QStringLiteral("424"), QStringLiteral("creditor"), QStringLiteral("42"));
    service.name = QStringLiteral("رسوم الخدمة");
    service.subType = QStringLiteral("trading");
    insertAccounts({service});
    shop().voucher("424", "12101", 5, QDate(2025, 2, 10));
    EXPECT_EQ(income().read(february).netSales, 7500);
    printed.clear();
    for (const QString& line : allLines(PdfProbe(income().build(february, font())))) printed << amountsOf(line);
    EXPECT_EQ(printed.mid(0, 5), (QStringList{"100.00", "30.00", "0.00", "5.00", "75.00"}));

    // 10 pieces at 115.00 with VAT, one returned: 1,150.00 less 115.00 is 1,035.00, the
    // returns posted to 521 (outside 54) and taken off once.
    shop().buyAndReturn(10, 115, 1);
    const IncomeStatementContent now = income().read(thisYear());
    EXPECT_EQ(now.purchases(), 115000);
    EXPECT_EQ(now.purchaseReturns, 11500);
    EXPECT_EQ(now.netPurchases, 103500);
    EXPECT_EQ(now.costOfGoodsSold(), 103500);
    EXPECT_TRUE(std::none_of(now.expenses.begin(), now.expenses.end(),
                             [](const NamedAmount& a) { return a.cents == 11500 || a.cents == -11500; }));
    printed.clear();
    for (const QString& line : allLines(PdfProbe(income().build(thisYear(), font())))) printed << amountsOf(line);
    // Sales block (five lines with 424's), opening stock, purchases, returns, net purchases.
    ASSERT_GE(printed.size(), 9);
    EXPECT_EQ(printed.mid(6, 3), (QStringList{"1150.00", "115.00", "1035.00"}));
}

// Other revenues count in the net profit whatever their sign, and show whenever they are
// not zero: a refund out of them prints its own section with a minus.
TEST_F(StatementsTest, OtherRevenuesShowWheneverTheyAreNotZero)
{
    Account other = sampleAccount(QStringLiteral("acc-43"), QStringLiteral("43"), QStringLiteral("creditor"), QStringLiteral("4"));
    other.subType = QStringLiteral("profits_and_losses");
    other.isPrimary = true;
    Account rent = sampleAccount(QStringLiteral("acc-431"), QStringLiteral("431"), QStringLiteral("creditor"), QStringLiteral("43"));
    rent.subType = QStringLiteral("profits_and_losses");
    insertAccounts({other, rent});
    const LedgerRange march = LedgerRange::days(QDate(2025, 3, 1), QDate(2025, 3, 31));
    const LedgerRange april = LedgerRange::days(QDate(2025, 4, 1), QDate(2025, 4, 30));
    shop().voucher("12101", "431", 40, QDate(2025, 3, 2));  // money back out of other revenue
    shop().voucher("431", "12101", 65, QDate(2025, 4, 2));
    const struct {
        LedgerRange range;
        qint64 other;
        const char* printed;
    } cases[] = {{march, -4000, "-40.00"}, {april, 6500, "65.00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printed);
        const IncomeStatementContent is = income().read(c.range);
        EXPECT_EQ(is.otherRevenuesTotal(), c.other);
        EXPECT_EQ(is.netProfit(), c.other);
        QStringList printed;
        for (const QString& line : allLines(PdfProbe(income().build(c.range, font())))) printed << amountsOf(line);
        // The line of 43 and its total, then the net profit last.
        EXPECT_EQ(printed.count(QString::fromLatin1(c.printed)), 3) << printed.join(' ').toStdString();
        EXPECT_EQ(printed.last(), QString::fromLatin1(c.printed));
    }
    // Nothing in the range: no section, the net profit 0.00 after the expenses.
    QStringList printed;
    for (const QString& line : allLines(PdfProbe(income().build(LedgerRange::days(QDate(2025, 5, 1), QDate(2025, 5, 31)), font()))))
        printed << amountsOf(line);
    EXPECT_FALSE(printed.contains(QStringLiteral("-40.00")));
    EXPECT_EQ(printed.last(), QStringLiteral("0.00"));
}

TEST_F(StatementsTest, ADebtorAccountBelowZeroStandsOnTheCreditSide)
{
    shop().voucher("12102", "541", 30, QDate::currentDate());
    const BalancesGuideContent g = guide().read(thisYear());
    ASSERT_EQ(g.trial.size(), 2u);
    EXPECT_EQ(g.trial[0].accountNo, QStringLiteral("12102"));
    EXPECT_EQ(g.trial[0].debitCents, 0);
    EXPECT_EQ(g.trial[0].creditCents, 3000);

    // Printed in the credit column: the leftmost fifth of the table (the page runs right
    // to left), where the debit column is the next fifth.
    const PdfProbe trial(guide().build(thisYear(), QStringLiteral("trial"), font()));
    const double left = pdf::cm(2), fifth = (pdf::kA4.width() - 2 * pdf::cm(2)) / 5;
    std::vector<QRectF> thirties;
    for (const PdfProbe::Word& w : trial.words(0))
        if (w.text == QLatin1String("30.00")) thirties.push_back(w.box);
    ASSERT_EQ(thirties.size(), 4u);  // two rows, then the totals
    const QRectF first = *std::min_element(thirties.begin(), thirties.end(), [](const QRectF& a, const QRectF& b) { return a.top() < b.top(); });
    EXPECT_GT(first.left(), left);
    EXPECT_LT(first.right(), left + fifth);
}

// Beginning cash 1,000.00 from capital; in the range 500.00 taken for sales, 200.00 paid
// for petty expenses and 50.00 moved between cash accounts.
TEST_F(StatementsTest, CashFlowOf500In200OutOn1000GivesOperating300AndEndingCash1300)
{
    shop().addEquity();
    shop().voucher("31", "12101", 1000, QDate(2025, 1, 10));
    shop().voucher("421", "12101", 500, QDate(2025, 2, 3));
    shop().voucher("12101", "518", 200, QDate(2025, 2, 5));
    shop().voucher("12101", "12102", 50, QDate(2025, 2, 6));
    const LedgerRange february = LedgerRange::days(QDate(2025, 2, 1), QDate(2025, 2, 28));
    const CashFlowContent c = cashFlow().read(february);
    ASSERT_EQ(c.items.size(), 2u);
    EXPECT_EQ(c.items[0].cents, 50000);
    EXPECT_EQ(c.items[0].counterpart, QStringLiteral("المبيعات"));
    EXPECT_EQ(c.items[1].cents, -20000);
    EXPECT_EQ(c.total(CashActivity::Operating), 30000);
    EXPECT_EQ(c.total(CashActivity::Investing), 0);
    EXPECT_EQ(c.total(CashActivity::Financing), 0);
    EXPECT_EQ(c.beginningCash, 100000);
    EXPECT_EQ(c.endingCash, 130000);
    EXPECT_EQ(c.endingCash, cashBalance(february.through()));
    EXPECT_EQ(CashFlowDocument::description(c.items[1]), QStringLiteral("دفع إلى النثريات"));

    // January: the capital is financing, from nothing to 1,000.00.
    const CashFlowContent jan = cashFlow().read(LedgerRange::days(QDate(2025, 1, 1), QDate(2025, 1, 31)));
    EXPECT_EQ(jan.total(CashActivity::Financing), 100000);
    EXPECT_EQ(jan.beginningCash, 0);
    EXPECT_EQ(jan.endingCash, 100000);

    // The statement ends on net change, beginning and ending cash.
    QStringList printed;
    for (const QString& line : allLines(PdfProbe(cashFlow().build(february, QStringLiteral("statement"), font()))))
        printed << amountsOf(line);
    EXPECT_EQ(printed, (QStringList{"500.00", "-200.00", "300.00", "0.00", "0.00", "300.00", "1000.00", "1300.00"}));
    // The detailed list prints magnitudes; the analysis its indicators and shares.
    printed.clear();
    for (const QString& line : allLines(PdfProbe(cashFlow().build(february, QStringLiteral("detailed"), font()))))
        printed << amountsOf(line);
    EXPECT_EQ(printed, (QStringList{"300.00", "500.00", "200.00", "0.00", "0.00"}));
    const PdfProbe analysis(cashFlow().build(february, QStringLiteral("analysis"), font()));
    const std::vector<QString> lines = allLines(analysis);
    EXPECT_EQ(amountsOf(lineWith(lines, QStringLiteral("500.00"))), QStringList{"500.00"});
    EXPECT_EQ(amountsOf(lineWith(lines, QStringLiteral("200.00"))), QStringList{"200.00"});
    EXPECT_FALSE(lineWith(lines, QStringLiteral("60.0%")).isEmpty());  // margin 300 / 500
    EXPECT_FALSE(lineWith(lines, QStringLiteral("0.30")).isEmpty());   // turnover 300 / 1000
    // Poppler mirrors the brackets of a figure inside Arabic: the share is read beside it.
    EXPECT_TRUE(lineWith(lines, QStringLiteral("300.00")).contains(QStringLiteral("100.0%")));
    EXPECT_EQ(CashFlowDocument::share(0, 30000), QStringLiteral("0.0"));
    EXPECT_EQ(CashFlowDocument::share(0, 0), QStringLiteral("0.0"));
}

// A compound payment is one item per account it paid; a sale's discount comes off its
// largest item, so that each document's items add up to the cash it moved.
TEST_F(StatementsTest, CashFlowSplitsACompoundPaymentByTheAccountsItPaid)
{
    const auto line = [&](const char* no, double debit, double credit) {
        return JournalEntryLine{.accountId = shop().idOf(QString::fromLatin1(no)), .accountNo = QString::fromLatin1(no),
                                .debit = debit, .credit = credit};
    };
    const auto post = [&](std::vector<JournalEntryLine> lines) {
        const JournalEntry entry{.serialNo = service().counters().getCurrentJournalEntryNo(),
                                 .createdAt = DateTime::now(), .type = QStringLiteral("manual"),
                                 .user = QStringLiteral("u1"), .userName = QStringLiteral("Amal"), .lines = std::move(lines)};
        ASSERT_TRUE(service().journalEntryHelper->createJournalEntry(shop().keeper, entry));
    };
    // 20.00 out of the till: 12.00 to salaries, 8.00 to petty expenses.
    post({line("12101", 0, 20), line("511", 12, 0), line("518", 8, 0)});
    // The same paid from two cash accounts.
    post({line("12101", 0, 15), line("12102", 0, 5), line("511", 12, 0), line("518", 8, 0)});
    // 12101 D 20.70, 423 D 2.00, 421 C 20.00, 216 C 2.70.
    ASSERT_TRUE(shop().sellTwoTeas());

    const CashFlowContent c = cashFlow().read(thisYear());
    const struct {
        const char* name;
        qint64 cents;
    } want[] = {{"الرواتب", -1200}, {"النثريات", -800}, {"الرواتب", -1200}, {"النثريات", -800},
                {"المبيعات", 1800}, {"ضريبة القيمة المضافة", 270}};
    ASSERT_EQ(c.items.size(), std::size(want));
    for (std::size_t i = 0; i < c.items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(c.items[i].counterpart, QString::fromUtf8(want[i].name));
        EXPECT_EQ(c.items[i].cents, want[i].cents);
        EXPECT_EQ(c.items[i].activity, CashActivity::Operating);
    }
    EXPECT_EQ(c.netChange(), 2070 - 4000);
    EXPECT_EQ(c.endingCash - c.beginningCash, c.netChange());
    // Printed: the electricity-and-telephone kind of voucher shows both of its lines.
    QStringList printed;
    for (const QString& printedLine : allLines(PdfProbe(cashFlow().build(thisYear(), QStringLiteral("statement"), font()))))
        printed << amountsOf(printedLine);
    EXPECT_EQ(printed.mid(0, 6), (QStringList{"-12.00", "-8.00", "-12.00", "-8.00", "18.00", "2.70"}));
}

TEST_F(StatementsTest, CounterpartsAreClassifiedByTheFirstRuleTheyMeet)
{
    const auto account = [](const char* no, const char* parent, const char* subType, const char* name) {
        Account a{.name = QString::fromUtf8(name), .accountNo = QString::fromLatin1(no), .subType = QString::fromLatin1(subType)};
        if (*parent) a.parentNo = QString::fromLatin1(parent);
        return a;
    };
    const struct {
        Account counterpart;
        CashActivity activity;
    } cases[] = {
        {account("511", "51", "profits_and_losses", "الرواتب"), CashActivity::Operating},
        {account("12501", "125", "customer", "استثمار العميل"), CashActivity::Operating},  // the customer rule first
        {account("1101", "11", "budget", "مبنى"), CashActivity::Investing},
        {account("119", "1", "budget", "آلات"), CashActivity::Investing},
        {account("131", "13", "budget", "أصول ثابتة أخرى"), CashActivity::Investing},
        {account("2201", "22", "loan", "قرض"), CashActivity::Financing},
        {account("31", "3", "capital", "رأس المال"), CashActivity::Financing},
        {account("35", "", "equity", "جاري الشريك"), CashActivity::Financing},
        {account("", "", "", ""), CashActivity::Operating},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counterpart.accountNo.toStdString());
        EXPECT_EQ(CashFlowDocument::activityOf(c.counterpart), c.activity);
    }
}

// Each class's box in the summary is the signed sum of the lines printed under it: a
// heading of the other nature (purchase returns among the expenses, returns and
// discounts among the sales) prints with its minus.
TEST_F(StatementsTest, EverySummaryBoxIsTheSignedSumOfItsPrintedLines)
{
    shop().sellTwoTeas();
    shop().buyAndReturn(10, 115, 1);
    shop().voucher("12101", "518", 12.34, QDate::currentDate());
    const BalancesGuideContent g = guide().read(thisYear());
    const PdfProbe summary(guide().build(thisYear(), QStringLiteral("summary"), font()));
    ASSERT_TRUE(summary.ok());
    // A box's band holds one amount and no bullet; its headings follow, each "•".
    std::vector<std::pair<qint64, qint64>> boxes;  // printed box, sum of its lines
    QStringList minus;
    for (const QString& line : allLines(summary)) {
        const QStringList amounts = amountsOf(line);
        if (amounts.size() != 1) continue;
        if (!line.contains(QChar(0x2022))) {
            boxes.push_back({cents(amounts[0]), 0});
        } else {
            ASSERT_FALSE(boxes.empty());
            boxes.back().second += cents(amounts[0]);
            if (amounts[0].startsWith(QLatin1Char('-'))) minus << amounts[0];
        }
    }
    ASSERT_EQ(boxes.size(), g.groups.size());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(g.groups[i].digit.toStdString());
        EXPECT_EQ(boxes[i].first, g.groups[i].cents.value_or(0));
        if (!g.groups[i].headings.empty()) { EXPECT_EQ(boxes[i].first, boxes[i].second); }
    }
    // 115.00 of returns under the expenses (5) box: 1150.00 − 115.00 + 12.34.
    EXPECT_EQ(boxes.at(4).first, 115000 - 11500 + 1234);
    EXPECT_TRUE(minus.contains(QStringLiteral("-115.00"))) << minus.join(' ').toStdString();
}

// A shop after days of every kind of document, with capital from before the range:
// the statements agree with each other and with the ledger, as printed.
TEST_F(StatementsTest, ThePrintedStatementsAgreeWithEachOtherAndTheLedger)
{
    shop().addEquity();
    shop().voucher("31", "12101", 5000, QDate(2025, 1, 2));
    addSupplier();
    for (int day = 1; day <= 6; ++day) {
        SCOPED_TRACE(day);
        const std::optional<Sell> sold = shop().sellTwoTeas();
        ASSERT_TRUE(sold);
        if (day % 2 == 0) {
            ASSERT_TRUE(service().salesHelper->processReturn(shop().keeper, *sold->id, {}, QStringLiteral("whole"),
                                                             ReturnKind::WholeDocument));
        }
        shop().buyAndReturn(3 + day, 9.99 + day, day % 3);
        shop().voucher("12101", "518", 2.5 * day + 0.07, QDate::currentDate());
        shop().voucher("12101", "12102", 10, QDate::currentDate());
    }
    const QDate today = QDate::currentDate();
    const LedgerRange range = LedgerRange::days(QDate(2025, 1, 3), today);

    // Trial balance: debit equals credit on the totals row.
    const PdfProbe trial(guide().build(range, QStringLiteral("trial"), font()));
    const std::vector<QString> trialLast = trial.lines(trial.pages() - 1);
    QStringList totals;
    for (const QString& line : trialLast)
        if (amountsOf(line).size() == 2) totals = amountsOf(line);
    ASSERT_EQ(totals.size(), 2);
    EXPECT_EQ(totals[0], totals[1]);
    EXPECT_EQ(cents(totals[0]), guide().read(range).totalDebit());

    // Net profit, the last amount printed, is the change in assets less liabilities and equity.
    QStringList printed;
    for (const QString& line : allLines(PdfProbe(income().build(range, font())))) printed << amountsOf(line);
    ASSERT_FALSE(printed.isEmpty());
    const ChartFigures moved(service().ledger().accounts(), reader().movements(range));
    const qint64 change = moved.asDebit(QStringLiteral("1")) - moved.asCredit(QStringLiteral("2")) - moved.asCredit(QStringLiteral("3"));
    EXPECT_NE(change, 0);
    EXPECT_EQ(cents(printed.last()), change);

    // Beginning and ending cash are the cash accounts' ledger balances; the net change
    // between them is the sum of the items.
    printed.clear();
    for (const QString& line : allLines(PdfProbe(cashFlow().build(range, QStringLiteral("statement"), font()))))
        printed << amountsOf(line);
    ASSERT_GE(printed.size(), 3);
    const qint64 beginning = cents(printed[printed.size() - 2]), ending = cents(printed.last());
    EXPECT_EQ(beginning, cashBalance(range.before()));
    EXPECT_EQ(beginning, 500000);
    EXPECT_EQ(ending, cashBalance(range.through()));
    EXPECT_EQ(cents(printed[printed.size() - 3]), ending - beginning);
}

TEST_F(StatementsTest, SixtyRowsFlowOntoASecondPageWithTheHeadRowsAgain)
{
    std::vector<Account> many;
    for (int n = 1; n <= 59; ++n) {
        Account a = sampleAccount(QStringLiteral("cash-%1").arg(n), QStringLiteral("121%1").arg(n + 10, 2, 10, QLatin1Char('0')),
                                  QStringLiteral("debtor"), QStringLiteral("121"));
        many.push_back(a);
    }
    insertAccounts(many);
    for (int n = 1; n <= 59; ++n) shop().voucher("421", QStringLiteral("121%1").arg(n + 10, 2, 10, QLatin1Char('0')).toLatin1().constData(), n, QDate::currentDate());
    const BalancesGuideContent g = guide().read(thisYear());
    ASSERT_EQ(g.trial.size(), 60u);  // 59 cash accounts and sales

    const PdfProbe trial(guide().build(thisYear(), QStringLiteral("trial"), font()));
    ASSERT_EQ(trial.pages(), 2);
    int rowsFound = 0;
    for (int p = 0; p < 2; ++p)
        for (const TrialRow& r : g.trial)
            if (!rowOf(trial.lines(p), r.accountNo).isEmpty()) ++rowsFound;
    EXPECT_EQ(rowsFound, 60);
    // The second page starts with the head row (no account number, no amount) and ends
    // with the totals.
    const std::vector<QString> second = trial.lines(1);
    ASSERT_FALSE(second.empty());
    EXPECT_TRUE(amountsOf(second.front()).isEmpty());
    const QString total = statement_sheet::money(g.totalDebit());
    QStringList totals;
    for (const QString& line : second)
        if (amountsOf(line).size() == 2) totals = amountsOf(line);
    EXPECT_EQ(totals, (QStringList{total, total}));
}

}  // namespace
}  // namespace korval::test
