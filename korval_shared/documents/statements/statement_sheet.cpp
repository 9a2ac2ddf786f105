/*
 * Lays out statements on A4 pages: small builders make the texts, amounts, lines and table cells,
 * and flow places them. It measures each block at the page's inner width, fills a page until the
 * next block or table row would not fit, and collects the finished pages. Only then are the pages
 * added to the document, because every foot states the total page count.
 */
#include "korval_shared/documents/statements/statement_sheet.h"
#include "korval_shared/l10n/bidi_isolate.h"

#include <algorithm>
#include <cstdlib>

namespace korval::statement_sheet {

using namespace pdf;

namespace {

const double kMargin = cm(2);
// Blocks are measured at this width. It must match the width left between the page margins, or the
// heights that flow adds up would not hold on the page.
const double kWidth = kA4.width() - 2 * kMargin;
// Measured rows are laid out again on their page; a little room is kept for rounding.
constexpr double kSlack = 6;
const Side kRule = Side::solid(0.5, QColor(0x75, 0x75, 0x75));

W tableOf(const std::vector<double>& columns, std::vector<TableRow> rows)
{
    return table({.columns = columns, .border = kRule}, std::move(rows));
}

}  // namespace

// The sign is written apart from the digits because whole units alone would lose it: -5 cents has
// 0 units and 5 cents, padded to two digits, and gives "-0.05".
QString money(qint64 cents)
{
    const qint64 whole = std::llabs(cents) / 100;
    const qint64 part = std::llabs(cents) % 100;
    return (cents < 0 ? QStringLiteral("-") : QString()) + QString::number(whole) + QLatin1Char('.') +
           QStringLiteral("%1").arg(part, 2, 10, QLatin1Char('0'));
}

QString deducted(qint64 cents) { return QLatin1Char('(') + money(cents) + QLatin1Char(')'); }

// Inside the Arabic line a date keeps its own order.
QString dateText(const QDate& day) { return isolated(day.toString(QStringLiteral("yyyy-MM-dd")), true); }

// A line height of 0 counts as not set and becomes 1.2; any other value is kept.
W para(const QString& content, TextOpts opts)
{
    if (opts.lineHeight == 0) opts.lineHeight = 1.2;
    return pdf::text(content, opts);
}

// Direction and shrinking are set here whatever the caller passed, so a figure keeps its sign in
// front even when the options came from a right-to-left line.
W amount(const QString& figure, TextOpts opts)
{
    opts.dir = Dir::Ltr;
    opts.shrinkToFit = true;
    return para(figure, opts);
}

QString periodText(const Period& period)
{
    return QStringLiteral("للفترة من ") + dateText(period.first) + QStringLiteral(" إلى ") + dateText(period.last);
}

W heading(const QString& title, const Period& period)
{
    return column({.cross = CrossAxis::Stretch},
                  {para(title, {.size = 24, .bold = true, .align = Align::Center, .dir = Dir::Rtl}), gap(10),
                   para(periodText(period), {.size = 14, .align = Align::Center, .dir = Dir::Rtl}), gap(30)});
}

// The height is the same kFootHeight that bodyHeight sets aside. The page numbers are isolated
// together, since the Arabic around them would otherwise turn "2 / 5" into "5 / 2".
W pageFoot(const PageMarks& marks, int page, int pageCount)
{
    const TextOpts small{.size = 9, .color = QColor(0x61, 0x61, 0x61), .dir = Dir::Rtl, .shrinkToFit = true};
    return box({.height = kFootHeight, .padding = {0, 4, 0, 0}, .border = {.top = Side::solid(0.5, QColor(0x9E, 0x9E, 0x9E))},
                .valign = VAlign::Center, .expand = true},
               row({.main = MainAxis::SpaceBetween, .cross = CrossAxis::Center, .spacing = 12},
                   {flexible(2, para(marks.title, small)), flexible(3, para(marks.period, small)),
                    para(QStringLiteral("الصفحة ") + isolated(QStringLiteral("%1 / %2").arg(page).arg(pageCount), true), small)}));
}

// Takes all pages at once, as the count must be known before the first foot is made. The flexible
// gap takes up the height left under the content and pushes the foot to the bottom of a short
// page.
void addMarkedPages(Document& doc, std::vector<std::vector<W>> pages, const PageMarks& marks, const Insets& margins)
{
    const int count = static_cast<int>(pages.size());
    for (int i = 0; i < count; ++i)
        doc.addPage(Page::fixedPage(kA4, margins,
                                    column({.cross = CrossAxis::Stretch},
                                           {column({.cross = CrossAxis::Stretch}, std::move(pages[std::size_t(i)])),
                                            flex(1, gap(0)), pageFoot(marks, i + 1, count)})));
}

W labelLine(const QString& label, const QString& figure, TextOpts opts)
{
    TextOpts labelOpts = opts;
    labelOpts.dir = Dir::Rtl;
    return row({.main = MainAxis::SpaceBetween, .cross = CrossAxis::Center, .spacing = 12},
               {flexible(1, para(label, labelOpts)), amount(figure, opts)});
}

W cell(const QString& value, bool bold, Align align, QColor color, Dir dir)
{
    return box({.padding = {4, 3, 4, 3}, .align = align, .valign = VAlign::Center},
               para(value, {.size = 10, .bold = bold, .color = color, .align = align, .dir = dir}));
}

// Cells in reading order date, note, amount become amount, note, date, left first. A table's
// widths must go through readingColumns as well, or they would belong to the wrong columns.
TableRow readingRow(std::vector<W> cells, std::optional<QColor> background)
{
    std::reverse(cells.begin(), cells.end());
    return {std::move(cells), std::nullopt, background};
}

std::vector<double> readingColumns(std::vector<double> widths)
{
    std::reverse(widths.begin(), widths.end());
    return widths;
}

double bodyHeight() { return kA4.height() - 2 * kMargin - kFootHeight; }

// Blocks are taken by value because table rows are moved out of them.
Document flow(const QByteArray& font, const QString& documentTitle, std::vector<Block> blocks, const PageMarks& marks)
{
    Document doc(font, documentTitle);
    const double room = bodyHeight() - kSlack;
    std::vector<std::vector<W>> pages;
    std::vector<W> page;
    double used = 0;
    // A moved-from vector has no promised content, so it is cleared before it is filled again.
    const auto turnPage = [&] {
        pages.push_back(std::move(page));
        page.clear();
        used = 0;
    };
    for (Block& block : blocks) {
        if (block.widget) {
            const double h = doc.measure(block.widget, kWidth).height();
            // With 700 of room, 650 used and a block of 60, the block starts a new page. On an
            // empty page it is placed whatever its height, so an oversized block leaves no blank
            // page before it.
            if (used > 0 && used + h > room) turnPage();
            page.push_back(block.widget);
            used += h;
            continue;
        }
        if (!block.table) continue;
        FlowTable& t = *block.table;
        const double headHeight = t.head.empty() ? 0 : doc.measure(tableOf(t.columns, t.head), kWidth).height();
        std::vector<TableRow> part;
        double partHeight = 0;
        // Writes the rows gathered so far as one table under the head. The head is copied, not
        // moved, because each further page needs it again.
        const auto closePart = [&] {
            std::vector<TableRow> all = t.head;
            all.insert(all.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
            page.push_back(tableOf(t.columns, std::move(all)));
            used += headHeight + partHeight;
            part.clear();
            partHeight = 0;
        };
        // A page with no room for the head and one row leaves the table to the next.
        for (TableRow& r : t.body) {
            const double h = doc.measure(tableOf(t.columns, {r}), kWidth).height();
            // Room 700, 600 used, head 30 and rows of 40: the first row reaches 670 and stays, the
            // second would reach 710. The gathered rows must be closed before the page is turned,
            // or they would land on the next one.
            if (used + headHeight + partHeight + h > room && (used > 0 || !part.empty())) {
                if (!part.empty()) closePart();
                turnPage();
            }
            part.push_back(std::move(r));
            partHeight += h;
        }
        // Writes the rows left after the last break. A table without rows still prints its head,
        // and the check below moves that head to a new page if it does not fit.
        if (!part.empty() || t.body.empty()) {
            if (used + headHeight > room && used > 0) turnPage();
            closePart();
        }
    }
    // Without any blocks, one empty page with its foot is still made.
    if (!page.empty() || pages.empty()) turnPage();
    addMarkedPages(doc, std::move(pages), marks, Insets::all(kMargin));
    return doc;
}

}  // namespace korval::statement_sheet
