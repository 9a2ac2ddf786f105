/*
 * Builds three Arabic PDF reports from one filled BalancesGuideContent: a chart of accounts, a
 * trial balance and a class summary. The public entry picks one builder by the report type; that
 * builder turns the content into a vector of blocks, starting with the heading, and hands it to
 * flow, whose result becomes the PDF bytes. Nothing is kept between calls. Amounts stay in integer
 * cents until they are formatted for print, so the totals and the balance check are exact.
 */
#include "korval_shared/documents/statements/balances_guide_document.h"

namespace korval {

using namespace pdf;
using namespace statement_sheet;

namespace {

const QColor kMainShade(0xE3, 0xF2, 0xFD);
const QColor kBand(0xBB, 0xDE, 0xFB);
const QColor kLine(0xE0, 0xE0, 0xE0);

QString natureText(bool debtor) { return debtor ? QStringLiteral("مدين") : QStringLiteral("دائن"); }

QByteArray guide(const BalancesGuideContent& c, const QByteArray& font)
{
    const QString title = QStringLiteral("دليل الحسابات والأرصدة");
    std::vector<Block> blocks{whole(heading(title, c.period))};
    // Worked out once and used by each class's table, so the columns line up down the document.
    const auto columns = readingColumns({2, 4, 2, 2});
    for (const GuideGroup& g : c.groups) {
        blocks.push_back(whole(column({para(BalancesGuideDocument::groupName(g.digit), {.size = 18, .bold = true, .color = kBlue, .dir = Dir::Rtl}),
                                       gap(10)})));
        // A class without accounts says so instead of printing an empty table.
        if (g.accounts.empty()) {
            blocks.push_back(whole(column({para(QStringLiteral("لا توجد حسابات في هذه المجموعة"),
                                                {.size = 11, .color = QColor(0x61, 0x61, 0x61), .dir = Dir::Rtl}),
                                           gap(20)})));
            continue;
        }
        // A new table for each class, because the finished one is moved into the blocks at the end
        // of the pass.
        FlowTable t{.columns = columns,
                    .head = {readingRow({cell(QStringLiteral("رقم الحساب"), true), cell(QStringLiteral("اسم الحساب"), true),
                                         cell(QStringLiteral("الرصيد"), true), cell(QStringLiteral("النوع"), true)},
                                        kHeadShade)}};
        for (const GuideAccount& a : g.accounts) {
            // The third inset grows by 8 for each level below the class account, which indents the
            // name: depth 0 gives 4, depth 1 gives 12 and depth 3 gives 28.
            W name = box({.padding = {4, 3, 4 + 8.0 * a.depth, 3}, .valign = VAlign::Center},
                         para(a.name, {.size = 10, .bold = a.isPrimary, .dir = Dir::Rtl}));
            // Primary accounts stand out by bold text and a shaded row; the others pass nullopt
            // and get no background. The nature cell stays in normal weight in both cases.
            t.body.push_back(readingRow({cell(a.accountNo, a.isPrimary, Align::Center, Qt::black, Dir::Ltr), name,
                                         cell(money(a.cents), a.isPrimary, Align::Center, Qt::black, Dir::Ltr),
                                         cell(natureText(a.debtor))},
                                        a.isPrimary ? std::optional<QColor>(kMainShade) : std::nullopt));
        }
        blocks.push_back(rows(std::move(t)));
        blocks.push_back(whole(gap(20)));
    }
    return flow(font, QStringLiteral("Accounts guide"), std::move(blocks), {title, periodText(c.period)}).toPdf();
}

QByteArray trial(const BalancesGuideContent& c, const QByteArray& font)
{
    std::vector<Block> blocks{whole(heading(QStringLiteral("ميزان المراجعة"), c.period))};
    const auto columns = readingColumns({2, 4, 2, 2});
    FlowTable t{.columns = columns,
                .head = {readingRow({cell(QStringLiteral("رقم الحساب"), true), cell(QStringLiteral("اسم الحساب"), true),
                                     cell(QStringLiteral("مدين"), true), cell(QStringLiteral("دائن"), true)},
                                    kHeadShade)}};
    // Prints a side only when it is above zero, so a row with 1500 cents in debit and 0 in credit
    // shows one figure and one blank cell.
    const auto side = [](qint64 cents) { return cell(cents > 0 ? money(cents) : QString(), false, Align::Center, Qt::black, Dir::Ltr); };
    for (const TrialRow& r : c.trial)
        t.body.push_back(readingRow({cell(r.accountNo, false, Align::Center, Qt::black, Dir::Ltr),
                                     cell(r.name, false, Align::Start, Qt::black, Dir::Rtl), side(r.debitCents),
                                     side(r.creditCents)}));
    // Summed from the content's rows and not from the printed cells. Both sums are used twice, for
    // the totals row and for the verdict below it, so the two cannot disagree.
    const qint64 debit = c.totalDebit(), credit = c.totalCredit();
    t.body.push_back(readingRow({cell(QString()), cell(QStringLiteral("الإجمالي"), true),
                                 cell(money(debit), true, Align::Center, Qt::black, Dir::Ltr),
                                 cell(money(credit), true, Align::Center, Qt::black, Dir::Ltr)},
                                kHeadShade));
    blocks.push_back(rows(std::move(t)));
    // Compares whole cents with no tolerance: a difference of one cent is enough for the red line.
    // An empty trial gives 0 on both sides and counts as balanced.
    const bool balanced = debit == credit;
    blocks.push_back(whole(column({gap(12), para(balanced ? QStringLiteral("متوازن") : QStringLiteral("غير متوازن"),
                                                 {.size = 14, .bold = true, .color = balanced ? kGreen : kRed,
                                                  .align = Align::Center, .dir = Dir::Rtl})})));
    return flow(font, QStringLiteral("Trial balance"), std::move(blocks), {QStringLiteral("ميزان المراجعة"), periodText(c.period)})
        .toPdf();
}

QByteArray summary(const BalancesGuideContent& c, const QByteArray& font)
{
    std::vector<Block> blocks{whole(heading(QStringLiteral("ملخص أرصدة الحسابات"), c.period))};
    for (const GuideGroup& g : c.groups) {
        // The class name and balance form the band at the top of the box. A class without an
        // account of its own has no balance and prints as zero.
        std::vector<W> lines{box({.padding = Insets::symmetric(10, 8), .background = kBand, .expand = true},
                                 labelLine(BalancesGuideDocument::groupName(g.digit), money(g.cents.value_or(0)),
                                           {.size = 16, .bold = true}))};
        for (std::size_t i = 0; i < g.headings.size(); ++i) {
            // The line goes before each heading but the first, so it separates headings and never
            // doubles the edge under the band.
            if (i > 0) lines.push_back(rule({.thickness = 0.5, .color = kLine}));
            // In the class's nature, so that the box is the signed sum of its lines: a
            // purchase return (a credit) among the expenses prints with its minus.
            const GuideAccount& h = g.headings[i];
            // A heading of the class's own nature keeps its sign and one of the other nature is
            // negated. In a debtor class, headings of 90000 debit and 5000 credit print as 90000
            // and -5000, which add up to 85000.
            lines.push_back(box({.padding = Insets::symmetric(12, 5), .expand = true},
                                labelLine(QStringLiteral("  • ") + h.name, money(h.debtor == g.debtor ? h.cents : -h.cents),
                                          {.size = 12})));
        }
        blocks.push_back(whole(column({box({.border = Border::all(Side::solid(1, QColor(0x90, 0x90, 0x90))), .radius = 8,
                                            .expand = true, .clip = true},
                                           column({.cross = CrossAxis::Stretch}, std::move(lines))),
                                       gap(20)})));
    }
    return flow(font, QStringLiteral("Balances summary"), std::move(blocks),
                {QStringLiteral("ملخص أرصدة الحسابات"), periodText(c.period)})
        .toPdf();
}

}  // namespace

qint64 BalancesGuideContent::totalDebit() const
{
    qint64 sum = 0;
    for (const TrialRow& r : trial) sum += r.debitCents;
    return sum;
}

qint64 BalancesGuideContent::totalCredit() const
{
    qint64 sum = 0;
    for (const TrialRow& r : trial) sum += r.creditCents;
    return sum;
}

// Turns the digit into an index one lower, so "1" reads the first name and "6" the last. Text that
// is not a number, or a number outside 1 to 6, gives an empty string before the array is touched.
// The upper bound must change together with the number of names.
QString BalancesGuideDocument::groupName(const QString& digit)
{
    static const char* names[] = {"الأصول", "الخصوم", "حقوق الملكية", "الإيرادات", "المصروفات", "البضاعة"};
    bool ok = false;
    const int d = digit.toInt(&ok);
    return ok && d >= 1 && d <= 6 ? QString::fromUtf8(names[d - 1]) : QString();
}

// The match is exact and case-sensitive, and an unknown type is not an error: "Chart" would
// produce the summary.
QByteArray BalancesGuideDocument::pdf(const BalancesGuideContent& content, const QString& reportType, const QByteArray& font)
{
    if (reportType == QLatin1String("chart")) return guide(content, font);
    if (reportType == QLatin1String("trial")) return trial(content, font);
    return summary(content, font);
}

}  // namespace korval
