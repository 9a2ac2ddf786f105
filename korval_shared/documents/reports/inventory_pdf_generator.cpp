/*
 * Lays out the inventory report as a PDF, as one roll page or as A4 pages. generate picks the
 * layout, builds the Document and saves it. The roll is a single column of header, summary, items
 * and footer. The A4 layout takes two passes: it measures header and footer to learn the height
 * left for the body, lets PageFlow share the summary and tables out over pages, and only then adds
 * the pages, because each footer shows the page count. Tables are described first column first and
 * turned round just before drawing.
 */
#include "korval_shared/documents/reports/inventory_pdf_generator.h"

#include "korval_shared/documents/invoice_80.h"
#include "korval_shared/documents/invoice_a4.h"
#include "korval_shared/l10n/bidi_isolate.h"
#include "korval_shared/utils/extensions.h"

#include <algorithm>

#include <memory>
#include <stdexcept>

namespace korval {

using namespace pdf;

namespace {

const QColor kBlue(0x21, 0x96, 0xF3);
const QColor kDarkGrey(0x61, 0x61, 0x61);
const QColor kGrey(0x9E, 0x9E, 0x9E);
const QColor kSummaryShade(0xF5, 0xF5, 0xF5);
const QColor kHeadShade(0xEE, 0xEE, 0xEE);
// Used on all four sides of the A4 page and again when the body's width and height are worked out,
// so both must go on using this one value.
constexpr double kA4Margin = 40;
const QString kArrow = QStringLiteral(" → ");

// One strong right-to-left character is enough: DirR covers Hebrew letters, DirAL Arabic ones.
// Arabic-Indic digits have a class of their own, so a text made only of them does not count.
bool hasRightToLeft(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return c.direction() == QChar::DirR || c.direction() == QChar::DirAL;
    });
}

// "شاي 2 / Tea 2": the Latin half keeps its own order beside the Arabic one (else its
// number runs ahead of its words).
QString halvesInOrder(const QString& content)
{
    // Only a joined name with some right-to-left text needs the work; "Tea / Coffee" comes back
    // unchanged.
    if (!content.contains(QStringLiteral(" / ")) || !hasRightToLeft(content)) return content;
    QStringList parts = content.split(QStringLiteral(" / "));
    for (QString& part : parts)
        if (!hasRightToLeft(part)) part = isolated(part, true);
    return parts.join(QStringLiteral(" / "));
}

// Builds the text of both layouts. A direction left at Inherit becomes Auto and a line height left
// at 0 becomes the A4 invoice's; a caller's own choice of either is kept.
W say(const QString& content, TextOpts opts = {})
{
    if (opts.dir == Dir::Inherit) opts.dir = Dir::Auto;
    if (opts.lineHeight == 0) opts.lineHeight = InvoiceA4::kLineHeight;
    return text(halvesInOrder(content), opts);
}

QString money(double v) { return DoubleActions::formatCurrency(v); }

// The items' figures are their lines' quantity × price, before VAT and discounts; the
// sales documents' totals carry both. Each figure says which it is, and the margin is
// the items' margin against the documents' total.
const QString kItemSales = QStringLiteral("مبيعات الأصناف قبل الضريبة / Item sales before VAT");
const QString kItemPurchases = QStringLiteral("مشتريات الأصناف قبل الضريبة / Item purchases before VAT");
const QString kSalesInvoices = QStringLiteral("فواتير المبيعات شاملة الضريبة / Sales invoices incl. VAT");
const QString kMargin = QStringLiteral("هامش الربح من فواتير المبيعات / Margin on sales invoices");
// The value must already be a percentage, as it is not multiplied here: 25 gives "25.0%".
QString percent(double v) { return fixedDecimals(v, 1) + QLatin1Char('%'); }
QString minuteText(const DateTime& at) { return at.toQDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")); }

// An English name that is empty counts as missing here, so that no " / " is left hanging after the
// shop's name.
QString shopNameOf(const Device& shop)
{
    return shop.shopNameEn && !shop.shopNameEn->isEmpty() ? shop.shopName + QStringLiteral(" / ") + *shop.shopNameEn
                                                          : shop.shopName;
}

// A filter's name: an English name that is there, even empty, is joined.
template <class Record>
QString filterName(const Record& r)
{
    return r.nameEn ? r.name + QStringLiteral(" / ") + *r.nameEn : r.name;
}

QString periodText(const InventoryReportData& data)
{
    return InvoiceA4::dateText(data.startDate) + kArrow + InvoiceA4::dateText(data.endDate);
}

// Tries the caller's font first and the bundled one only after a std::runtime_error. Other
// exceptions, and an error raised with the bundled font, go on to the caller.
Document documentIn(const QByteArray& font, const QString& title)
{
    try {
        return Document(font, title);
    } catch (const std::runtime_error&) {
        return Document(bundledFont(BundledFont::Regular), title);
    }
}

// ---- the roll -------------------------------------------------------------------------------

W ends(const QString& start, const QString& end, double size, bool boldEnd)
{
    return row({.main = MainAxis::SpaceBetween, .cross = CrossAxis::Start, .spacing = 4},
               {say(start, {.size = size}), say(end, {.size = size, .bold = boldEnd})});
}

W rollRule() { return rule({.thickness = 1, .band = 9, .color = Qt::black}); }

// Names the selected category only, while the A4 header adds the selected item too. The period is
// set left to right, so that the start date stays ahead of the arrow and the end date.
W rollHeader(const Device& shop, const InventoryReportData& data)
{
    std::vector<W> parts = {
        say(shopNameOf(shop), {.size = 12, .bold = true, .align = Align::Center}),
        gap(4),
        say(QStringLiteral("تقرير المخزون\nINVENTORY REPORT"), {.size = 10, .bold = true, .align = Align::Center}),
        gap(6),
        say(periodText(data), {.size = 9, .align = Align::Center, .dir = Dir::Ltr}),
    };
    if (data.selectedCategory) {
        parts.push_back(say(QStringLiteral("الفئة / Category:"), {.size = 9, .align = Align::Center}));
        parts.push_back(say(filterName(*data.selectedCategory), {.size = 9, .align = Align::Center}));
    }
    parts.push_back(rollRule());
    return column({.cross = CrossAxis::Center}, std::move(parts));
}

// The figures come ready from the totals and are not summed from the printed lines, so cutting the
// item list at kRollItems does not change them.
W rollSummary(const InventoryTotals& t)
{
    return column({.cross = CrossAxis::Stretch},
                  {say(QStringLiteral("الملخص / SUMMARY"), {.size = 11, .bold = true}), gap(4),
                   ends(QStringLiteral("إجمالي الأصناف / Total Items:"), QString::number(t.totalItems), 10, true),
                   ends(QStringLiteral("قيمة المخزون / Stock Value:"), money(t.totalCurrentValue), 10, true),
                   ends(kItemSales + QLatin1Char(':'), money(t.totalItemLineRevenue), 10, true),
                   ends(kItemPurchases + QLatin1Char(':'), money(t.totalPurchaseAmount), 10, true),
                   ends(kSalesInvoices + QLatin1Char(':'), money(t.totalSalesAmount), 10, true),
                   ends(kMargin + QLatin1Char(':'), percent(t.totalGrossMargin), 10, true), rollRule()});
}

W rollItems(const InventoryReportData& data)
{
    std::vector<W> parts = {say(QStringLiteral("الأصناف / ITEMS"), {.size = 11, .bold = true}), gap(4)};
    // With 23 items the loop prints 20 and a closing line reports 23 - 20 = 3 more. With 20 or
    // fewer the closing line is left out.
    const std::size_t shown = std::min(data.itemReports.size(), InventoryPdfGenerator::kRollItems);
    for (std::size_t i = 0; i < shown; ++i) {
        // The reference is followed without a check, so each entry must point to a report.
        const InventoryItemReport& r = *data.itemReports[i];
        parts.push_back(say(r.bilingualItemName, {.size = 9, .bold = true}));  // whole, on as many lines as it takes
        parts.push_back(ends(QStringLiteral("الكمية: ") + fixedDecimals(r.currentQty, 1) + QLatin1Char(' ') +
                                 r.bilingualPrimaryUnit,
                             QStringLiteral("المبيعات قبل الضريبة: ") + money(r.totalSalesPrice), 8, false));
        parts.push_back(ends(QStringLiteral("ع.المبيعات: ") + QString::number(r.salesCount),
                             QStringLiteral("ع.المشتريات: ") + QString::number(r.purchasesCount), 8, false));
        parts.push_back(gap(2));
    }
    if (data.itemReports.size() > shown)
        parts.push_back(say(QStringLiteral("... و ") + QString::number(data.itemReports.size() - shown) +
                                QStringLiteral(" صنف آخر"),
                            {.size = 8}));
    return column({.cross = CrossAxis::Stretch}, std::move(parts));
}

// The time is handed in and not read here, so that the printed minute and the number in the file
// name come from the one clock reading in generate.
W rollFooter(const QString& userName, const DateTime& now)
{
    return column({.cross = CrossAxis::Center},
                  {rollRule(), say(QStringLiteral("Generated: ") + minuteText(now), {.size = 8, .align = Align::Center}),
                   say(QStringLiteral("by ") + userName, {.size = 8, .align = Align::Center})});
}

// ---- A4 -----------------------------------------------------------------------------------------

W a4Header(const Device& shop, const InventoryReportData& data)
{
    // The period opens the scope line, and the chosen category and item follow it, joined by bars.
    // With neither chosen the line is the period alone, without a bar.
    QStringList scope = {periodText(data)};
    if (data.selectedCategory) scope << filterName(*data.selectedCategory);
    if (data.selectedItem) scope << filterName(*data.selectedItem);
    W first = column({.cross = CrossAxis::Start, .shrink = true},
                     {say(QStringLiteral("تقرير المخزون / Inventory Report"), {.size = 11, .bold = true, .color = kBlue}),
                      gap(2), say(minuteText(data.generatedAt), {.size = 9, .color = kDarkGrey, .dir = Dir::Ltr})});
    W second = column({.cross = CrossAxis::End, .shrink = true},
                      {say(shopNameOf(shop), {.size = 14, .bold = true}), gap(2),
                       say(scope.join(QStringLiteral("  |  ")), {.size = 9, .color = kDarkGrey})});
    return box({.margin = {0, 0, 0, 10}, .padding = {0, 0, 0, 6}, .border = {.bottom = Side::solid(0.5, kGrey)}, .expand = true},
               row({.main = MainAxis::SpaceBetween, .cross = CrossAxis::Start, .spacing = 12}, {first, second}));
}

W a4Footer(int page, int pageCount, const QString& userName)
{
    // The user's name is added after the arg calls, so a "%1" inside it is printed as it stands
    // and not taken for a place to fill in.
    return box({.align = Align::Right, .expand = true},
               say(QStringLiteral("Page %1 of %2 - Generated by ").arg(page).arg(pageCount) + userName,
                   {.size = 10, .color = kGrey}));
}

W summaryCell(const QString& label, const QString& value)
{
    // The label's halves on lines of their own: wrapped as one, their words interleave.
    std::vector<W> lines;
    for (const QString& half : label.split(QStringLiteral(" / ")))
        lines.push_back(say(half, {.size = 10, .color = kDarkGrey, .dir = hasRightToLeft(half) ? Dir::Rtl : Dir::Ltr}));
    // Set left to right, so that a negative figure keeps its sign ahead of its digits on the
    // right-to-left page.
    lines.push_back(say(value, {.size = 12, .bold = true, .dir = Dir::Ltr}));
    return column({.cross = CrossAxis::Start}, std::move(lines));
}

W a4Summary(const InventoryTotals& t)
{
    // Gives each cell an equal third of the width, so that the cells of the three lines stand
    // under each other. A line with two figures passes an empty space to hold its last third.
    const auto line = [](W a, W b, W c) {
        return row({.cross = CrossAxis::Start, .spacing = 8}, {flex(1, std::move(a)), flex(1, std::move(b)), flex(1, std::move(c))});
    };
    W first = line(summaryCell(QStringLiteral("الأصناف / Items"), QString::number(t.totalItems)),
                   summaryCell(QStringLiteral("قيمة المخزون / Stock Value"), money(t.totalCurrentValue)),
                   summaryCell(QStringLiteral("معدل الدوران / Turnover"), fixedDecimals(t.overallTurnoverRate, 2)));
    W second = line(summaryCell(kItemSales, money(t.totalItemLineRevenue)),
                    summaryCell(kItemPurchases, money(t.totalPurchaseAmount)), space(0, 0));
    W third = line(summaryCell(kSalesInvoices, money(t.totalSalesAmount)), summaryCell(kMargin, percent(t.totalGrossMargin)),
                   space(0, 0));
    return box({.padding = Insets::all(10), .radius = 6, .background = kSummaryShade, .expand = true},
               column({.cross = CrossAxis::Stretch},
                      {say(QStringLiteral("ملخص التقرير / Report Summary"), {.size = 11, .bold = true}), gap(6), first,
                       gap(4), second, gap(4), third}));
}

W cellOf(const QString& value, bool head)
{
    const Insets padding{4, head ? 6.0 : 5.0, 4, head ? 6.0 : 5.0};
    // A bilingual name is its two halves, each whole on lines of its own: wrapped as one
    // paragraph the Arabic words and the English ones interleave.
    const QStringList halves = value.split(QStringLiteral(" / "));
    // Splits only a value of exactly two parts, the first with right-to-left text and the second
    // without. "Tea / Coffee" or a name of three parts goes on to the single paragraph below.
    if (halves.size() == 2 && hasRightToLeft(halves[0]) && !hasRightToLeft(halves[1]))
        return box({.padding = padding},
                   column({.cross = CrossAxis::Stretch},
                          {say(halves[0], {.size = 8, .bold = head, .align = Align::Right, .dir = Dir::Rtl}),
                           say(halves[1], {.size = 8, .bold = head, .align = Align::Right, .dir = Dir::Ltr})}));
    // A figure keeps its sign ahead of its digits: its own direction, not the page's.
    return box({.padding = padding},
               say(value, {.size = 8, .bold = head, .align = Align::Right, .dir = head ? Dir::Rtl : Dir::Auto}));
}

// The kit keeps a table's first column at the left: the columns go in reverse so that
// the first reads at the right edge, as the rest of the page does.
TableRow reversedRow(const QStringList& values, bool head)
{
    TableRow r;
    // The index is signed because the loop ends when i reaches -1; an empty list starts there and
    // gives a row without cells.
    for (qsizetype i = values.size() - 1; i >= 0; --i) r.cells.push_back(cellOf(values[i], head));
    if (head) r.background = kHeadShade;
    return r;
}

// Turns the widths round to match reversedRow: {3, 1, 2, 2, 2} becomes {2, 2, 2, 1, 3}. A column
// that has no width given keeps the 1 set at the start, and widths beyond the column count are
// ignored.
std::vector<double> reversedWidths(const std::vector<double>& widths, std::size_t columns)
{
    std::vector<double> out(columns, 1);
    for (std::size_t i = 0; i < columns; ++i) {
        const std::size_t from = columns - 1 - i;
        if (from < widths.size()) out[i] = widths[from];
    }
    return out;
}

// A table in reading order. The number of heads sets the number of columns, and each row must list
// its values in the order of the heads, as PageFlow turns widths, heads and rows round in the same
// way.
struct TableSpec {
    std::vector<double> widths;  // first column first
    QStringList heads;
    std::vector<QStringList> rows;
};

// The widths, the heads and the values of a row are matched by position only: a column added or
// moved in one of them must be changed in all three.
TableSpec categoryTable(const std::vector<CategorySummary>& summaries)
{
    TableSpec t{{3, 1, 2, 2, 2},
                {QStringLiteral("الفئة / Category"), QStringLiteral("الأصناف / Items"), QStringLiteral("قيمة المخزون / Stock Value"),
                 QStringLiteral("المبيعات قبل الضريبة / Sales before VAT"),
                 QStringLiteral("المشتريات قبل الضريبة / Purchases before VAT")},
                {}};
    for (const CategorySummary& s : summaries)
        t.rows.push_back({s.bilingualCategoryName, QString::number(s.itemCount), money(s.totalCurrentValue),
                          money(s.totalSalesAmount), money(s.totalPurchaseAmount)});
    return t;
}

// Takes every item report, without the roll's limit; PageFlow does the splitting. As in
// categoryTable, widths, heads and values must keep the same order.
TableSpec itemsTable(const std::vector<InventoryItemRef>& items)
{
    TableSpec t{{3, 1, 1.5, 1.5, 1.5, 1.5, 1.5, 1},
                {QStringLiteral("اسم الصنف / Item Name"), QStringLiteral("الوحدة / Unit"),
                 QStringLiteral("الكمية الحالية / Current Qty"), QStringLiteral("عدد المبيعات / Sales Count"),
                 QStringLiteral("عدد المشتريات / Purchase Count"), QStringLiteral("المبيعات قبل الضريبة / Sales before VAT"),
                 QStringLiteral("المشتريات قبل الضريبة / Purchases before VAT"), QStringLiteral("هامش الربح % / Margin %")},
                {}};
    for (const InventoryItemRef& r : items)
        t.rows.push_back({r->bilingualItemName, r->bilingualPrimaryUnit, fixedDecimals(r->currentQty, 1),
                          QString::number(r->salesCount), QString::number(r->purchasesCount), money(r->totalSalesPrice),
                          money(r->totalPurchasePrice), percent(r->grossMargin)});
    return t;
}

// Lays blocks down the pages: a block that does not fit starts the next page; a table
// that reaches the bottom goes on at the top of the next under its head row again.
class PageFlow {
public:
    // Keeps a reference to the document, which must outlive the flow and is only asked to measure.
    // The height is the room for the body on one page, with header and footer already taken off.
    PageFlow(const Document& doc, double width, double height) : m_doc(doc), m_width(width), m_height(height) {}

    void block(W widget)
    {
        const double h = m_doc.measure(widget, m_width).height();
        // With a height of 700, 650 used and a block of 80, 730 is too much, so the block opens a
        // new page and m_used becomes 80. A block taller than a page is still placed, alone at the
        // top: without the empty check it would leave a blank page before it.
        if (m_used + h > m_height && !m_current.empty()) nextPage();
        m_current.push_back(std::move(widget));
        m_used += h;
    }

    // Cuts the rows into tables of at most kChunk rows, and cuts such a table again where the page
    // ends. Rows are measured one by one before they are placed, and each piece starts with a copy
    // of the same head row.
    void table(const TableSpec& spec)
    {
        const std::vector<double> widths = reversedWidths(spec.widths, std::size_t(spec.heads.size()));
        const TableRow head = reversedRow(spec.heads, true);
        const double headHeight = rowHeight(widths, spec.heads, true);
        std::size_t next = 0;
        bool firstTable = true;
        // The body runs once even when there are no rows, so an empty table still shows its head.
        do {
            // One table of at most 15 rows, opened by the head row.
            if (!firstTable) spacer(2);
            firstTable = false;
            // The end of this table: 32 rows give ends of 15, 30 and 32, so tables of 15, 15 and 2
            // rows.
            const std::size_t end = std::min(spec.rows.size(), next + kChunk);
            const double firstRow = next < end ? rowHeight(widths, spec.rows[next], false) : 0;
            // The head must fit together with the first row, or it would stand alone at the bottom
            // of the page.
            if (m_used + headHeight + firstRow > m_height && !m_current.empty()) nextPage();
            std::vector<TableRow> run = {head};
            double runHeight = headHeight;
            for (; next < end; ++next) {
                const double h = rowHeight(widths, spec.rows[next], false);
                // m_used does not yet include the waiting run, so both are added. With a height of
                // 700, 600 used, a head of 20 and rows of 30, two rows reach 680 and the third
                // would reach 710: the two are placed and the third follows a new head on the next
                // page. The size test wants a row besides the head, so a row too tall for any page
                // is placed and not put off again and again.
                if (m_used + runHeight + h > m_height && run.size() > 1) {
                    place(widths, std::move(run), runHeight);
                    nextPage();
                    // The run was moved away by place, so it is filled anew, and its height starts
                    // again from the head's.
                    run = {head};
                    runHeight = headHeight;
                }
                run.push_back(reversedRow(spec.rows[next], false));
                runHeight += h;
            }
            if (!run.empty()) place(widths, std::move(run), runHeight);
        } while (next < spec.rows.size());
    }

    // Adds no gap at the top of a page, where it would only push the content down. The gap itself
    // never turns the page; it counts towards m_used, so the next block or table does that if need
    // be.
    void spacer(double height)
    {
        if (m_current.empty()) return;
        m_current.push_back(gap(height));
        m_used += height;
    }

    // Closes the page in progress, and makes one empty page when nothing was laid at all, so the
    // result has at least one page. The pages are moved out, so this is the last call on a flow.
    std::vector<std::vector<W>> finish()
    {
        if (!m_current.empty() || m_pages.empty()) nextPage();
        return std::move(m_pages);
    }

private:
    static constexpr std::size_t kChunk = InventoryPdfGenerator::kTableRows;

    // A text without a space is one line (too wide, it is set smaller, never broken):
    // such cells are measured as one short word, so that only texts that may wrap are
    // shaped twice.
    double rowHeight(const std::vector<double>& widths, const QStringList& values, bool head) const
    {
        QStringList measured;
        for (const QString& v : values) measured << (v.contains(QLatin1Char(' ')) ? v : QStringLiteral("0"));
        // Measured as a table of one row with the widths and border that place uses, so that texts
        // wrap here as they will on the page. The values come in reading order, as reversedRow
        // turns them.
        return m_doc.measure(pdf::table({.columns = widths, .border = Side::solid(0.5, kGrey)}, {reversedRow(measured, head)}),
                             m_width)
            .height();
    }
    // Adds a finished table without checking for room: table has done that and passes the summed
    // height of the rows.
    void place(const std::vector<double>& widths, std::vector<TableRow> rows, double height)
    {
        m_current.push_back(pdf::table({.columns = widths, .border = Side::solid(0.5, kGrey)}, std::move(rows)));
        m_used += height;
    }
    void nextPage()
    {
        m_pages.push_back(std::move(m_current));
        // A moved-from vector has no promised content, so it is cleared before the next page is
        // gathered.
        m_current.clear();
        m_used = 0;
    }

    const Document& m_doc;
    double m_width;
    double m_height;
    // Height taken on the current page. It must grow with each widget added to m_current and go
    // back to 0 with a new page, as all the fitting tests rest on it.
    double m_used = 0;
    std::vector<W> m_current;
    std::vector<std::vector<W>> m_pages;
};

}  // namespace

QString InventoryPdfGenerator::fileName(bool a4, qint64 ms)
{
    return (a4 ? QStringLiteral("inventory_report_") : QStringLiteral("inventory_report_80mm_")) + QString::number(ms) +
           QStringLiteral(".pdf");
}

// Puts the four parts in one column on a single roll page, so nothing is split over pages here and
// the item limit in rollItems keeps the list short.
Document InventoryPdfGenerator::rollDocument(const Device& shop, const QByteArray& font, const InventoryReportData& data,
                                             const QString& userName, const DateTime& now)
{
    Document doc = documentIn(font, QStringLiteral("Inventory report"));
    doc.addPage(Page::rollPage(Invoice80::kRollWidth, Insets::all(8),
                               column({.cross = CrossAxis::Stretch, .spacing = 10},
                                      {rollHeader(shop, data), rollSummary(data.totals), rollItems(data),
                                       rollFooter(userName, now)}),
                               Dir::Rtl));
    return doc;
}

// Measures, flows, then builds. The flow must finish before the first page is added, since each
// footer shows the total number of pages.
Document InventoryPdfGenerator::a4Document(const Device& shop, const QByteArray& font, const InventoryReportData& data,
                                           const QString& userName)
{
    Document doc = documentIn(font, QStringLiteral("Inventory report"));
    const double width = kA4.width() - 2 * kA4Margin;
    // Measured at the width the header will have on the page, as a long shop name or scope may
    // wrap and take height from the body.
    const double headerHeight = doc.measure(a4Header(shop, data), width).height();
    // The page count is not known yet, so the footer is measured with four-digit numbers to leave
    // room for long ones.
    const double footerHeight = doc.measure(a4Footer(9999, 9999, userName), width).height();
    // A little room to spare: the rows of a table share their rules.
    const double bodyHeight = kA4.height() - 2 * kA4Margin - headerHeight - footerHeight - 12;

    PageFlow flow(doc, width, bodyHeight);
    flow.block(a4Summary(data.totals));
    flow.spacer(20);
    // Without category summaries the whole section goes, title and gaps included. The items
    // section is always there, with only a head row when there are no items.
    if (!data.categorySummaries.empty()) {
        flow.block(say(QStringLiteral("ملخص الفئات / Category Summary"), {.size = 14, .bold = true}));
        flow.spacer(10);
        flow.table(categoryTable(data.categorySummaries));
        flow.spacer(20);
    }
    flow.block(say(QStringLiteral("تفاصيل الأصناف / Items Detail"), {.size = 14, .bold = true}));
    flow.spacer(10);
    flow.table(itemsTable(data.itemReports));

    const std::vector<std::vector<W>> pages = flow.finish();
    for (std::size_t p = 0; p < pages.size(); ++p) {
        // The header is built again for each page with the same data, so it has the height
        // measured above.
        W header = a4Header(shop, data);
        std::vector<W> body = pages[p];
        // The flexible gap between body and footer takes up the height that is left, which keeps
        // the footer at the bottom of a page that is not full.
        doc.addPage(Page::fixedPage(
            kA4, Insets::all(kA4Margin),
            column({.cross = CrossAxis::Stretch},
                   {header, column({.cross = CrossAxis::Stretch}, std::move(body)), flex(1, gap(0)),
                    a4Footer(int(p) + 1, int(pages.size()), userName)}),
            Dir::Rtl));
    }
    return doc;
}

QString InventoryPdfGenerator::generate(const Device& shop, const QByteArray& font, const QString& format,
                                        const InventoryReportData& data, const QString& userName)
{
    // Read once, for the roll's footer and the file name alike. The A4 header prints the time the
    // data was generated instead.
    const DateTime now = DateTime::now();
    // The comparison is exact and minds case: "a4" gives the roll.
    const bool a4 = format == QLatin1String("A4");
    Document doc = a4 ? a4Document(shop, font, data, userName) : rollDocument(shop, font, data, userName, now);
    return InvoiceA4::save(doc, fileName(a4, now.msSinceEpoch()));
}

}  // namespace korval
