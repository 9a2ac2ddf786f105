/*
 * Prints an income statement as a PDF from amounts that are already summed. The content supplies
 * its stored figures and derives the rest (purchases, cost of goods sold, gross and net profit)
 * from them, while the two totals here add up the named lists. The statement is built as a list of
 * blocks in printing order, and flow spreads these over the pages and marks each one.
 */
#include "korval_shared/documents/statements/income_statement_document.h"

namespace korval {

using namespace pdf;
using namespace statement_sheet;

namespace {

W section(const QString& title) { return column({para(title, {.size = 16, .bold = true, .dir = Dir::Rtl}), gap(10)}); }
W line(const QString& label, const QString& figure, bool bold = false)
{
    return column({labelLine(label, figure, {.size = 12, .bold = bold}), gap(4)});
}
W divider() { return column({gap(2), rule({.thickness = 1}), gap(4)}); }

}  // namespace

// Signed sum, so a negative entry lowers it: 500 and -200 cents give 300. An empty list gives 0,
// which also leaves the whole section out of the print.
qint64 IncomeStatementContent::otherRevenuesTotal() const
{
    qint64 sum = 0;
    for (const NamedAmount& a : otherRevenues) sum += a.cents;
    return sum;
}

qint64 IncomeStatementContent::expensesTotal() const
{
    qint64 sum = 0;
    for (const NamedAmount& a : expenses) sum += a.cents;
    return sum;
}

// Nearly every line is a block of its own, so a page may end after any of them and a long list
// simply runs on.
QByteArray IncomeStatementDocument::pdf(const IncomeStatementContent& c, const QByteArray& font)
{
    std::vector<Block> blocks{
        whole(heading(QStringLiteral("قائمة الدخل"), c.period)),
        whole(section(QStringLiteral("المبيعات:"))),
        whole(line(QStringLiteral("المبيعات"), money(c.sales))),
        whole(line(QStringLiteral("ناقص: مردودات المبيعات"), deducted(c.salesReturns))),
        whole(line(QStringLiteral("ناقص: الخصم على المبيعات"), deducted(c.salesDiscount))),
    };
    // Whatever else 42 holds is printed, so that its lines add up to net sales.
    for (const NamedAmount& a : c.otherSales) blocks.push_back(whole(line(a.name, money(a.cents))));
    // Purchases are rebuilt from the net figure: net 900 and returns 100 print as 1000, (100) and
    // 900. With opening stock 200 and closing stock 300, the cost of goods sold is 200 + 900 - 300
    // = 800.
    for (W w : {divider(),
                column({line(QStringLiteral("صافي المبيعات"), money(c.netSales), true), gap(20)}),
                section(QStringLiteral("تكلفة البضاعة المباعة:")),
                line(QStringLiteral("بضاعة أول المدة"), money(c.openingStock)),
                line(QStringLiteral("المشتريات"), money(c.purchases())),
                line(QStringLiteral("ناقص: مردودات المشتريات"), deducted(c.purchaseReturns)),
                line(QStringLiteral("صافي المشتريات"), money(c.netPurchases)),
                line(QStringLiteral("ناقص: بضاعة آخر المدة"), deducted(c.closingStock)),
                divider(),
                line(QStringLiteral("تكلفة البضاعة المباعة"), money(c.costOfGoodsSold()), true),
                divider(),
                column({line(QStringLiteral("مجمل الربح"), money(c.grossProfit()), true), gap(20)}),
    })
        blocks.push_back(whole(w));
    // Other revenues enter the net profit whatever their sign, so they show whenever
    // they are not zero.
    if (c.otherRevenuesTotal() != 0) {
        blocks.push_back(whole(section(QStringLiteral("إيرادات أخرى:"))));
        for (const NamedAmount& a : c.otherRevenues) blocks.push_back(whole(line(a.name, money(a.cents))));
        blocks.push_back(whole(divider()));
        blocks.push_back(whole(column({line(QStringLiteral("إجمالي الإيرادات الأخرى"), money(c.otherRevenuesTotal()), true), gap(20)})));
    }
    // Unlike other revenues, this section has no condition: without expenses it still prints its
    // title and a total of 0.00.
    blocks.push_back(whole(section(QStringLiteral("المصروفات التشغيلية:"))));
    for (const NamedAmount& a : c.expenses) blocks.push_back(whole(line(a.name, money(a.cents))));
    blocks.push_back(whole(divider()));
    blocks.push_back(whole(column({line(QStringLiteral("إجمالي المصروفات"), money(c.expensesTotal()), true), gap(20)})));
    // The heavy rule and the net profit share one block, so a page break cannot part them.
    blocks.push_back(whole(column({rule({.thickness = 2, .band = 4, .color = Qt::black}), gap(6),
                                   labelLine(QStringLiteral("صافي الربح"), money(c.netProfit()), {.size = 18, .bold = true})})));
    return flow(font, QStringLiteral("Income statement"), std::move(blocks),
                {QStringLiteral("قائمة الدخل"), periodText(c.period)})
        .toPdf();
}

}  // namespace korval
