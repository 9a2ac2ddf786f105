// Which centre an expense posting goes to, and how the cost-centre figures print.
#include "korval_shared/documents/statements/cost_centre_figures.h"

#include <gtest/gtest.h>

namespace korval::test {
namespace {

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
    struct Case {
        const char* name;
        QString lineCentre;
        QString note;
        const Account& expense;
        const Account* other;
        QString centre;
    };
    const QString marker = QStringLiteral("مركز التكلفة:");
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

TEST(CostCentreRules, FiguresSumByKeyAndPrintInWholeCents)
{
    CostCentreFigures f{.centres = CostCentres::all()};
    EXPECT_TRUE(f.add(QStringLiteral("CC002"), QStringLiteral("تسويق"), 30000));
    EXPECT_TRUE(f.add(QStringLiteral("CC002"), QStringLiteral("إعلانات"), 1050));
    EXPECT_TRUE(f.add(QStringLiteral("CC002"), QStringLiteral("تسويق"), -5000));
    EXPECT_FALSE(f.add(QStringLiteral("CC009"), QStringLiteral("تسويق"), 100));
    ASSERT_EQ(f.lines[1].size(), 2u);
    EXPECT_EQ(f.lines[1][0].key, QStringLiteral("تسويق"));
    EXPECT_EQ(f.lines[1][0].cents, 25000);
    EXPECT_EQ(f.actualCents(1), 26050);
    EXPECT_EQ(f.totalActualCents(), 26050);
    EXPECT_EQ(f.totalBudgetCents(), 29000000);

    EXPECT_EQ(CostCentres::money(5000000), "50000.00");
    EXPECT_EQ(CostCentres::money(-500000), "-5000.00");
    EXPECT_EQ(CostCentres::money(-5), "-0.05");
    EXPECT_EQ(CostCentres::percent(-500000, 7500000), "-6.7%");
    EXPECT_EQ(CostCentres::percent(3750000, 5000000), "75.0%");
    EXPECT_EQ(CostCentres::percent(10, 0), "0.0%");
}

}  // namespace
}  // namespace korval::test
