/*
 * Builds three PDF reports on cost centres: a budget table, a breakdown of spending by account,
 * and one performance card per centre. Each report makes a list of blocks in reading order and
 * gives it to a shared paginator, which measures them, fills pages from the top and repeats a
 * table's head after a break. Centres, their actual amounts and their lines are matched by index,
 * so those lists must keep the same order. Variance is budget less actual throughout, so a
 * negative one means overspending.
 */
#include "korval_shared/documents/statements/cost_centre_documents.h"

#include "korval_shared/documents/pdf_kit/pdf_kit.h"
#include "korval_shared/documents/statements/statement_sheet.h"
#include "korval_shared/l10n/bidi_isolate.h"

#include <algorithm>
#include <functional>

namespace korval {

using namespace pdf;

namespace {

const QColor kWithin(0x4C, 0xAF, 0x50);
const QColor kOver(0xF4, 0x43, 0x36);
const QColor kWithinBand(0xC8, 0xE6, 0xC9);
const QColor kOverBand(0xFF, 0xCD, 0xD2);
const QColor kHeadShade(0xEE, 0xEE, 0xEE);
const QColor kBannerShade(0xE3, 0xF2, 0xFD);
const QColor kQuiet(0x61, 0x61, 0x61);
const Insets kMargins = Insets::all(cm(2));
const double kBodyWidth = kA4.width() - kMargins.horizontal();
// The foot's height is taken off as well, so that a page filled to this limit still has room for
// the marks added below it.
const double kBodyHeight = kA4.height() - kMargins.vertical() - statement_sheet::kFootHeight;

QColor budgetColour(bool within) { return within ? kWithin : kOver; }

// Dates, codes and amounts keep their left-to-right order inside the Arabic lines.
W latin(const QString& value, TextOpts opts)
{
    // The options arrive by value, so setting the direction here does not touch the caller's copy,
    // which heading and centreTitle use again for Arabic text.
    opts.dir = Dir::Ltr;
    return text(value, opts);
}

W heading(const QString& title, const CostCentreFigures& f)
{
    const TextOpts quiet{.size = 12, .color = kQuiet};
    return column({.cross = CrossAxis::Stretch, .spacing = 6},
                  {text(title, {.size = 18, .bold = true, .align = Align::Center}),
                   row({.main = MainAxis::Center, .spacing = 4},
                       {text(QStringLiteral("للفترة من"), quiet), latin(f.firstDay, quiet), text(QStringLiteral("إلى"), quiet),
                        latin(f.lastDay, quiet)}),
                   gap(10)});
}

// "CC001 - الإدارة العامة", the code first as the page reads.
W centreTitle(const CostCentre& c, double size)
{
    const TextOpts bold{.size = size, .bold = true};
    return row({.spacing = 4}, {latin(c.code, bold), text(QStringLiteral("-"), bold), text(c.name, bold)});
}

W cellText(const QString& value, TextOpts opts = {})
{
    // Size 12 is replaced by 11, also when a caller asks for it outright; other sizes, such as the
    // 10 of the variance cell, are kept.
    if (opts.size == 12) opts.size = 11;
    opts.lineHeight = 1.3;
    return box({.padding = Insets::all(8), .expand = true}, text(value, opts));
}

// An amount or a share: one line, made smaller when it does not fit.
W cellFigure(const QString& value, TextOpts opts = {})
{
    opts.dir = Dir::Ltr;
    opts.align = Align::Center;
    opts.shrinkToFit = true;
    return cellText(value, opts);
}

// One row of a table whose first column stands at the right, as the page reads.
W tableRow(const std::vector<double>& widths, std::vector<W> cells, std::optional<QColor> background = std::nullopt)
{
    // Widths and cells must be reversed together: {6, 2, 2} becomes {2, 2, 6} and the first cell
    // moves to the last, wide column at the right. Callers therefore list both in reading order.
    std::vector<double> columns(widths.rbegin(), widths.rend());
    std::reverse(cells.begin(), cells.end());
    return table({.columns = std::move(columns), .border = Side::solid(0.5, QColor(0x9E, 0x9E, 0x9E)), .valign = VAlign::Fill},
                 {TableRow{.cells = std::move(cells), .background = background}});
}

W headRow(const std::vector<double>& widths, const QStringList& titles)
{
    std::vector<W> cells;
    for (const QString& t : titles) cells.push_back(cellText(t, {.bold = true, .align = Align::Center}));
    return tableRow(widths, std::move(cells), kHeadShade);
}

// Pass false for figure when the value is a word, as in the performance verdict, so that it is not
// forced into left-to-right order.
W labelled(const QString& label, const QString& value, QColor colour = Qt::black, bool figure = true)
{
    const TextOpts valueOpts{.size = 12, .bold = true, .color = colour, .lineHeight = 1.3};
    return row({.main = MainAxis::SpaceBetween},
               {text(label, {.size = 12, .bold = true, .lineHeight = 1.3}),
                figure ? latin(value, valueOpts) : text(value, valueOpts)});
}

// A piece of the flow and, when a page break falls just before it, what is repeated
// above it on the new page (a table's head row).
struct Block {
    W widget;
    // Left null for a block that is not a table row; then nothing is repeated above it.
    W repeatedHead;
    // Applies only between two blocks on the same page; a block that opens a page starts at the
    // top without it.
    double gapBefore = 0;
};

// Fills pages greedily: a block goes on the current page if the height used, its gap and its own
// height fit within the body, and otherwise opens a new one. With a body of 700 and 650 used, a
// block of 40 with a gap of 16 needs 706 and moves on, while without the gap it would stay.
QByteArray paged(const QString& title, const CostCentreFigures& f, const std::vector<Block>& blocks, const QByteArray& font)
{
    Document doc(font, title);
    std::vector<std::vector<W>> pages;
    std::vector<W> page;
    double used = 0;
    // The clear is needed after the move, which leaves the vector in an unspecified state; the
    // next page must start empty.
    const auto flush = [&] {
        pages.push_back(std::move(page));
        page.clear();
        used = 0;
    };
    for (const Block& b : blocks) {
        const double height = doc.measure(b.widget, kBodyWidth).height();
        // The test for an empty page lets a block taller than the body be placed on a page of its
        // own instead of producing a blank page before it.
        if (!page.empty() && used + b.gapBefore + height > kBodyHeight) {
            flush();
            if (b.repeatedHead) {
                page.push_back(b.repeatedHead);
                // The repeated head takes up room too, so its height counts towards what still
                // fits on the new page.
                used += doc.measure(b.repeatedHead, kBodyWidth).height();
            }
        } else if (!page.empty() && b.gapBefore > 0) {
            page.push_back(gap(b.gapBefore));
            used += b.gapBefore;
        }
        page.push_back(b.widget);
        used += height;
    }
    // Stores the last, partly filled page. The second condition gives a document of one empty page
    // when there are no blocks at all.
    if (!page.empty() || pages.empty()) flush();
    // Every page says what it is: a later page holds no heading of its own.
    const QString period = QStringLiteral("للفترة من ") + isolated(f.firstDay, true) + QStringLiteral(" إلى ") +
                           isolated(f.lastDay, true);
    // These must be the margins from which the body size was derived, or the pages would be
    // measured for one area and laid out in another.
    statement_sheet::addMarkedPages(doc, std::move(pages), {title, period}, kMargins);
    return doc.toPdf();
}

}  // namespace

QByteArray CostCentreDocuments::build(const CostCentreFigures& figures, const QString& reportType, const QByteArray& font)
{
    if (reportType == QLatin1String("summary")) return summary(figures, font);
    if (reportType == QLatin1String("detailed")) return detailed(figures, font);
    return performance(figures, font);
}

QByteArray CostCentreDocuments::summary(const CostCentreFigures& f, const QByteArray& font)
{
    // One width for each of the six titles and cells, in reading order; the three lists must
    // change together.
    const std::vector<double> widths{2, 4, 2, 2, 2, 2};
    const QString title = QStringLiteral("ملخص أرصدة مراكز التكلفة");
    const W head = headRow(widths, {QStringLiteral("رمز المركز"), QStringLiteral("اسم مركز التكلفة"), QStringLiteral("القسم"),
                                    QStringLiteral("الميزانية"), QStringLiteral("الفعلي"), QStringLiteral("الانحراف")});
    // The head row stands here as a block of its own with no head to repeat, while the data rows
    // below carry it for later pages.
    std::vector<Block> blocks{{heading(title, f)}, {head}};
    for (std::size_t i = 0; i < f.centres.size(); ++i) {
        const CostCentre& c = f.centres[i];
        const qint64 actual = f.actualCents(i);
        // A budget of 100000 and spending of 120000 leave -20000, printed in the over-budget
        // colour; spending exactly the budget leaves 0 and stays within.
        const qint64 variance = c.budgetCents - actual;
        // A share needs a positive budget as its base, so a centre without one shows a fixed zero
        // share beside its real variance.
        const QString share = c.budgetCents > 0 ? CostCentres::percent(variance, c.budgetCents) : QStringLiteral("0.0%");
        blocks.push_back(
            {tableRow(widths,
                      {cellFigure(c.code), cellText(c.name), cellText(c.department),
                       cellFigure(CostCentres::money(c.budgetCents)),
                       cellFigure(CostCentres::money(actual), {.color = budgetColour(actual <= c.budgetCents)}),
                       // The share under the amount: the column is too narrow for both on one line.
                       cellText(CostCentres::money(variance) + QStringLiteral("\n(") + share + QLatin1Char(')'),
                                {.size = 10, .color = budgetColour(variance >= 0), .align = Align::Center, .dir = Dir::Ltr})}),
             head});
    }
    const qint64 budgets = f.totalBudgetCents(), actuals = f.totalActualCents();
    // Coloured by the totals alone: one centre may be over its budget while the sum is still
    // within. The box carries no head, so none is repeated above it if it falls on a new page.
    blocks.push_back({box({.padding = Insets::all(12), .border = Border::all(Side::solid(1)), .expand = true},
                          column({.cross = CrossAxis::Stretch, .spacing = 8},
                                 {labelled(QStringLiteral("إجمالي الميزانيات:"), CostCentres::money(budgets)),
                                  labelled(QStringLiteral("إجمالي المصروف الفعلي:"), CostCentres::money(actuals)),
                                  labelled(QStringLiteral("إجمالي الانحراف:"), CostCentres::money(budgets - actuals),
                                           budgetColour(actuals <= budgets))})),
                      nullptr, 20});
    return paged(title, f, blocks, font);
}

QByteArray CostCentreDocuments::detailed(const CostCentreFigures& f, const QByteArray& font)
{
    const std::vector<double> widths{6, 2, 2};
    const QString title = QStringLiteral("التحليل التفصيلي لمراكز التكلفة");
    const W head = headRow(widths, {QStringLiteral("الحساب"), QStringLiteral("المبلغ"), QStringLiteral("النسبة")});
    std::vector<Block> blocks{{heading(title, f)}};
    for (std::size_t i = 0; i < f.centres.size(); ++i) {
        const CostCentre& c = f.centres[i];
        // Shown in the banner and also the base of the line shares, so a line of 2500 in a total
        // of 10000 is a quarter.
        const qint64 total = f.actualCents(i);
        const W banner = box({.padding = Insets::symmetric(10, 8), .background = kBannerShade, .expand = true},
                             row({.main = MainAxis::SpaceBetween},
                                 {centreTitle(c, 13),
                                  row({.spacing = 4}, {text(QStringLiteral("الإجمالي:"), {.size = 13, .bold = true}),
                                                       latin(CostCentres::money(total), {.size = 13, .bold = true})})}));
        // The first banner follows the heading directly, whose own trailing gap already separates
        // them; later ones stand 16 apart from the centre before.
        blocks.push_back({banner, nullptr, i == 0 ? 0.0 : 16.0});
        const std::vector<CostCentreLine> none;
        // The list of lines may be shorter than the list of centres; a centre beyond its end is
        // treated as one without movements. The empty vector is a named local so that the
        // reference has something that lives through the pass.
        const std::vector<CostCentreLine>& lines = i < f.lines.size() ? f.lines[i] : none;
        // Skips the table head as well, so a centre without lines shows its banner and one
        // sentence.
        if (lines.empty()) {
            blocks.push_back({text(QStringLiteral("لا توجد معاملات لهذا المركز في الفترة المحددة"),
                                   {.size = 11, .color = kQuiet}),
                              nullptr, 6});
            continue;
        }
        blocks.push_back({head, nullptr, 4});
        // Each row carries the head, so wherever the break falls among them, the columns are
        // titled again on the next page.
        for (const CostCentreLine& l : lines)
            blocks.push_back({tableRow(widths, {cellText(l.key), cellFigure(CostCentres::money(l.cents)),
                                                cellFigure(CostCentres::percent(l.cents, total))}),
                              head});
    }
    return paged(title, f, blocks, font);
}

QByteArray CostCentreDocuments::performance(const CostCentreFigures& f, const QByteArray& font)
{
    const QString title = QStringLiteral("تقرير أداء مراكز التكلفة");
    std::vector<Block> blocks{{heading(title, f)}};
    for (std::size_t i = 0; i < f.centres.size(); ++i) {
        const CostCentre& c = f.centres[i];
        const qint64 actual = f.actualCents(i);
        const qint64 variance = c.budgetCents - actual;
        // Spending exactly the budget counts as within. This one flag decides the band, the
        // colours and the verdict, so a card cannot contradict itself.
        const bool within = variance >= 0;
        // The card goes in as a single block, so a page break falls between cards and not through
        // one.
        const W card = box(
            {.border = Border::all(Side::solid(1, QColor(0x9E, 0x9E, 0x9E))), .expand = true},
            column({.cross = CrossAxis::Stretch},
                   {box({.padding = Insets::symmetric(10, 8), .background = within ? kWithinBand : kOverBand, .expand = true},
                        centreTitle(c, 13)),
                    box({.padding = Insets::symmetric(12, 8), .expand = true},
                        column({.cross = CrossAxis::Stretch, .spacing = 1},
                               {labelled(QStringLiteral("الميزانية المخصصة:"), CostCentres::money(c.budgetCents)),
                                labelled(QStringLiteral("المصروف الفعلي:"), CostCentres::money(actual)),
                                labelled(QStringLiteral("الانحراف:"), CostCentres::money(variance), budgetColour(within)),
                                labelled(QStringLiteral("معدل الاستخدام:"), CostCentres::percent(actual, c.budgetCents)),
                                labelled(QStringLiteral("تقييم الأداء:"),
                                         within ? QStringLiteral("ممتاز") : QStringLiteral("يحتاج تحسين"),
                                         budgetColour(within), false)}))}));
        blocks.push_back({card, nullptr, i == 0 ? 0.0 : 12.0});
    }
    return paged(title, f, blocks, font);
}

}  // namespace korval
