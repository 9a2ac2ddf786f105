// Which centre an expense posting goes to, and how the cost-centre figures print.
#include "korval_shared/documents/statements/cost_centre_figures.h"

#include "korval_shared/documents/statements/balances_guide_document.h"
#include "korval_shared/documents/statements/cash_flow_document.h"
#include "korval_shared/documents/statements/cost_centre_documents.h"

#include "../document_test_support.h"
#include "../printed_amounts.h"
#include "pdf_probe.h"

#include <gtest/gtest.h>

namespace korval::test {
namespace {

// The id is derived from the number ("5101" gives "acc-5101"), and a null parentNo leaves the
// parent unset. Each account gets the same type and subType, the till and the sales account
// included, so the cases below can only be told apart by number, name or parent.
Account account(const char* no, const char* name, const char* parentNo)
{
    Account a;
    a.id = QStringLiteral("acc-") + QString::fromUtf8(no);
    a.accountNo = QString::fromUtf8(no);
    a.name = QString::fromUtf8(name);
    a.type = QStringLiteral("debtor");
    a.subType = QStringLiteral("profits_and_losses");
    if (parentNo) a.parentNo = QString::fromUtf8(parentNo);
    return a;
}

// Checks the order of the rules: a known centre on the line wins, then a marker in the note, then
// the chart of accounts read from the expense and the account on the other side. A rule is reached
// only when the ones before it give no answer.
TEST(CostCentreRules, ALineCentreThenTheNoteMarkerThenTheChartDecide)
{
    const Account rent = account("5101", "إيجار المحل", "51");
    const Account wages = account("5102", "أجر العمال", "51");
    const Account software = account("5103", "برمجة النظام", "51");
    const Account marketing = account("5301", "مصروفات تسويق", "53");
    const Account operations = account("5201", "تشغيل", "52");
    const Account loose = account("5901", "متفرقات", "59");
    const Account cash = account("12101", "الخزينة", "121");
    const Account sales = account("421", "المبيعات", "4");
    const Account salaries = account("5111", "راتب المدير", "51");
    const Account payroll = account("5112", "الرواتب والأجور", "51");
    // The other side is a pointer because it may be absent: null stands for a posting with no
    // opposite account. The expense is a reference to one of the accounts above, which outlive the
    // table.
    struct Case {
        const char* name;
        QString lineCentre;
        QString note;
        const Account& expense;
        const Account* other;
        QString centre;
    };
    const QString marker = QStringLiteral("مركز التكلفة:");
    // A marker in the note settles the matter even when no known code follows it: rent with
    // "CC007" expects an empty centre, not the CC001 that 5101 gets from the chart. Without the
    // colon the note is ignored, so 5301 gets CC002 from the chart although the note says CC004.
    // The other side counts too: 5201 is CC003 against the till but CC002 against 5301.
    const Case cases[] = {
        {"marker, space, code", {}, marker + QStringLiteral(" CC004"), rent, &cash, "CC004"},
        {"marker straight before the code", {}, QStringLiteral("دفعة ") + marker + QStringLiteral("CC006 نهاية"), rent, nullptr, "CC006"},
        {"marker with an Arabic word", {}, marker + QStringLiteral(" الإدارة"), rent, &cash, ""},
        {"marker with a lower-case code", {}, marker + QStringLiteral(" cc004"), rent, &cash, ""},
        {"marker with an unknown code", {}, marker + QStringLiteral(" CC007"), rent, &cash, ""},
        {"no colon is no marker", {}, QStringLiteral("مركز التكلفة CC004"), marketing, &cash, "CC002"},
        {"the line's centre beats the note", QStringLiteral("CC003"), marker + QStringLiteral(" CC004"), rent, nullptr, "CC003"},
        {"an unknown line centre falls to the note", QStringLiteral("X1"), marker + QStringLiteral(" CC005"), rent, nullptr, "CC005"},
        {"under 51 with a wage word", {}, {}, wages, &cash, "CC005"},
        {"under 51 with a salary word", {}, {}, salaries, nullptr, "CC005"},
        {"under 51 with the plural words", {}, {}, payroll, &cash, "CC005"},
        {"under 51 with a software word", {}, {}, software, nullptr, "CC004"},
        {"under 51 otherwise", {}, {}, rent, &cash, "CC001"},
        {"53 before 52", {}, {}, operations, &marketing, "CC002"},
        {"52", {}, {}, operations, &cash, "CC003"},
        {"300 to 5301", {}, {}, marketing, &cash, "CC002"},
        {"a revenue account on the other side", {}, {}, loose, &sales, "CC002"},
        {"nothing else", {}, {}, loose, &cash, "CC001"},
        {"a journal line has no other side", {}, {}, loose, nullptr, "CC001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CostCentres::centreOf(c.lineCentre, c.note, c.expense, c.other), c.centre);
    }
}

// Amounts under one key of one centre merge into a single line, and an unknown centre is refused
// without touching the totals.
TEST(CostCentreRules, FiguresSumByKeyAndPrintInWholeCents)
{
    CostCentreFigures f{.centres = CostCentres::all()};
    // The second "تسويق" amount joins the first: 30000 - 5000 = 25000. With 1050 for the other key
    // the centre comes to 26050, which is also the grand total, since the 100 for CC009 is turned
    // away.
    EXPECT_TRUE(f.add(QStringLiteral("CC002"), QStringLiteral("تسويق"), 30000));
    EXPECT_TRUE(f.add(QStringLiteral("CC002"), QStringLiteral("إعلانات"), 1050));
    EXPECT_TRUE(f.add(QStringLiteral("CC002"), QStringLiteral("تسويق"), -5000));
    EXPECT_FALSE(f.add(QStringLiteral("CC009"), QStringLiteral("تسويق"), 100));
    // Stops here when the line count is wrong, because the next checks index into this list. Index
    // 1 is CC002's place among the centres.
    ASSERT_EQ(f.lines[1].size(), 2u);
    EXPECT_EQ(f.lines[1][0].key, QStringLiteral("تسويق"));
    EXPECT_EQ(f.lines[1][0].cents, 25000);
    EXPECT_EQ(f.actualCents(1), 26050);
    EXPECT_EQ(f.totalActualCents(), 26050);
    EXPECT_EQ(f.totalBudgetCents(), 29000000);

    // These figures print without thousands separators. For -5 the sign must survive although the
    // whole part is zero, and -500000 of 7500000 is -6.67 percent, rounded to -6.7. A zero budget
    // gives 0.0% instead of a division by zero.
    EXPECT_EQ(CostCentres::money(5000000), "50000.00");
    EXPECT_EQ(CostCentres::money(-500000), "-5000.00");
    EXPECT_EQ(CostCentres::money(-5), "-0.05");
    EXPECT_EQ(CostCentres::percent(-500000, 7500000), "-6.7%");
    EXPECT_EQ(CostCentres::percent(3750000, 5000000), "75.0%");
    EXPECT_EQ(CostCentres::percent(10, 0), "0.0%");
}

}  // namespace
}  // namespace korval::test

namespace korval::test {
namespace {

// Whatever page of a statement a reader holds, it says what it is: the cost-centre
// documents, the cash flow and the accounts guide carry their period and "n / m" on
// every page, also the later ones that hold no heading of their own.
TEST(StatementPages, EveryPageCarriesItsPeriodAndPageNumber)
{
    // The centres are repeated three times only to fill more than one page.
    CostCentreFigures centres{.firstDay = QStringLiteral("2025-01-01"), .lastDay = QStringLiteral("2025-03-31")};
    for (int repeat = 0; repeat < 3; ++repeat)
        for (const CostCentre& c : CostCentres::all()) centres.centres.push_back(c);
    // Lines are matched to centres by index, so both lists need the same length before the loop
    // fills them.
    centres.lines.resize(centres.centres.size());
    for (std::size_t i = 0; i < centres.centres.size(); ++i)
        for (int k = 0; k < 8; ++k) centres.lines[i].push_back({QStringLiteral("Account %1").arg(k), 1000 * (k + 1)});

    // Seventy items make the details run over a page. The day is 1 + i % 28, so it stays within 1
    // to 28 and is a valid February date for every i.
    CashFlowContent flow{.period = {QDate(2025, 1, 1), QDate(2025, 3, 31)}};
    for (int i = 0; i < 70; ++i)
        flow.items.push_back({.date = QDate(2025, 2, 1 + i % 28), .counterpart = QStringLiteral("Customer %1").arg(i), .cents = 1000 + i});

    BalancesGuideContent guide{.period = {QDate(2025, 1, 1), QDate(2025, 3, 31)}};
    for (const char* d : {"1", "2", "3", "4", "5", "6"}) {
        GuideGroup g{.digit = QString::fromLatin1(d)};
        // Group 6 stays empty, so the guide also has to print a group without accounts. The other
        // five hold 14 each, numbered from 110 to 123 in group 1.
        if (*d != '6')
            for (int k = 0; k < 14; ++k)
                g.accounts.push_back({QStringLiteral("%1%2").arg(QLatin1String(d)).arg(k + 10), QStringLiteral("Account %1").arg(k), false,
                                      true, 100 * k, 1});
        guide.groups.push_back(g);
    }

    const struct {
        const char* name;
        QByteArray pdf;
    } documents[] = {
        {"cost-centre performance", CostCentreDocuments::performance(centres, font())},
        {"cost-centre detailed", CostCentreDocuments::detailed(centres, font())},
        {"cash flow details", CashFlowDocument::pdf(flow, QStringLiteral("detailed"), font())},
        {"accounts guide", BalancesGuideDocument::pdf(guide, QStringLiteral("chart"), font())},
    };
    for (const auto& d : documents) {
        SCOPED_TRACE(d.name);
        const PdfProbe probe(d.pdf);
        // With a single page the loop below would say nothing about continuation pages, so such a
        // document fails at once.
        ASSERT_GE(probe.pages(), 2);
        for (int p = 0; p < probe.pages(); ++p) {
            SCOPED_TRACE(p);
            const std::vector<QString> lines = probe.lines(p);
            const auto holds = [&](const char* needle) {
                return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(QLatin1String(needle)); });
            };
            EXPECT_TRUE(holds("2025-01-01") && holds("2025-03-31"));
            // Pages are counted from 0 by the probe but from 1 in print, hence p + 1.
            EXPECT_TRUE(printed::holdsPageOf(lines, p + 1, probe.pages()));
        }
    }
}

}  // namespace
}  // namespace korval::test
