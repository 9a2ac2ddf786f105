// The account statement and the sales and purchases reports of InvoiceA4.
#include "korval_shared/utils/extensions.h"
#include "korval_shared/documents/invoice_a4.h"
#include "korval_shared/l10n/posting_notes.h"
#include "korval_shared/utils/app_paths.h"
#include "korval_shared/utils/trade_figures.h"

#include <array>
#include <cmath>
#include <stdexcept>

namespace korval {

using namespace pdf;

namespace {

const QColor kOpeningShade(0xf0, 0xf0, 0xf0);
const QColor kClosingShade(0xe0, 0xe0, 0xe0);
const QString kNone = QStringLiteral("--");

using a4::docText;

W shopName(const Device& shop)
{
    return docText(shop.shopName, {.size = 14, .bold = true, .align = Align::Center, .dir = Dir::Auto});
}

W blackRule() { return rule({.thickness = 1, .band = 2, .color = Qt::black}); }

W period(const DateTime& start, const DateTime& end)
{
    return row({.main = MainAxis::SpaceBetween, .cross = CrossAxis::Center},
               {docText(InvoiceA4::dateText(start), {.size = 14, .bold = true, .dir = Dir::Ltr}),
                docText(QStringLiteral("إلى"), {.size = 14, .bold = true, .dir = Dir::Rtl}),
                docText(InvoiceA4::dateText(end), {.size = 14, .bold = true, .dir = Dir::Ltr})});
}

W centred(const QString& title) { return docText(title, {.size = 14, .bold = true, .align = Align::Center, .dir = Dir::Rtl}); }

// A table cell of a fixed height, its content centred across and placed by `valign`.
W cell(double height, W content, VAlign valign = VAlign::Center, double rightSpace = 0)
{
    return box({.height = height, .padding = {2, 3, 2 + rightSpace, 3}, .align = Align::Center, .valign = valign, .clip = true},
               std::move(content));
}

// `oneLine` keeps the text on one line, made smaller when it does not fit (amounts,
// numbers, dates).
W cellText(const QString& value, bool oneLine = false, Dir dir = Dir::Auto)
{
    return docText(value, {.size = 12, .bold = true, .align = Align::Center, .dir = dir, .shrinkToFit = oneLine});
}

// ---- Account statement ---------------------------------------------------------------------

namespace statement {

// Lower than a 50 pt heading, 45 pt lines and 40 pt balance rows: with those a first page
// of 14 lines runs off the page.
constexpr double kHeadingHeight = 40;
constexpr double kLineRowHeight = 42;
constexpr double kBalanceRowHeight = 36;

QString debitOrCredit(double amount) { return amount > 0 ? DoubleActions::formatCurrency(amount) : kNone; }

// Cells from the left: description, entry and date, debit, credit, balance.
TableRow heading()
{
    const auto head = [](W content) { return cell(kHeadingHeight, std::move(content), VAlign::Top); };
    return {{head(cellText(QStringLiteral("البيان"))),
             head(column({.cross = CrossAxis::Center}, {cellText(QStringLiteral("القيد")), cellText(QStringLiteral("التاريخ"))})),
             head(cellText(QStringLiteral("مدين"))), head(cellText(QStringLiteral("دائن"))),
             head(cellText(QStringLiteral("الرصيد")))}};
}

TableRow balanceRow(const QString& label, double balance, const QColor& shade)
{
    const auto c = [](W content, double rightSpace = 0) {
        return cell(kBalanceRowHeight, std::move(content), VAlign::Center, rightSpace);
    };
    return {{c(cellText(label, false, Dir::Rtl), 8), c(cellText(kNone)), c(cellText(kNone)), c(cellText(kNone)),
             c(cellText(DoubleActions::formatCurrency(balance), true, Dir::Ltr))},
            std::nullopt,
            shade};
}

TableRow lineRow(const Segment& segment)
{
    // The statement is Arabic: the program's own notes print in Arabic.
    JournalEntry described = segment.entry;
    if (described.note) described.note = printedPostingNote(*described.note, true);
    W description = docText(ledgerNarration(described, segment.line),
                         {.size = 12, .bold = true, .align = Align::Right, .dir = Dir::Rtl, .maxLines = 2});
    W entry = column({.cross = CrossAxis::Center},
                     {cellText(segment.entry.serialNo, true),
                      rule({.thickness = 1, .band = 3, .color = Qt::black, .style = LineStyle::Dashed}),
                      cellText(InvoiceA4::dateText(segment.entry.date), true, Dir::Ltr)});
    return {{cell(kLineRowHeight, description, VAlign::Center, 8), cell(kLineRowHeight, entry, VAlign::Top, 8),
             cell(kLineRowHeight, cellText(debitOrCredit(segment.line.debit), true, Dir::Ltr)),
             cell(kLineRowHeight, cellText(debitOrCredit(segment.line.credit), true, Dir::Ltr)),
             cell(kLineRowHeight, cellText(DoubleActions::formatCurrency(segment.balance), true, Dir::Ltr))}};
}

}  // namespace statement

// ---- Sales and purchases reports -------------------------------------------------------------

namespace report {

constexpr double kHeadingHeight = 35;
constexpr double kRowHeight = 45;

// One listed document, its amounts as they count in the totals.
struct Line {
    QString invoiceNo;
    DateTime createdAt;
    std::optional<double> qty;  // none for a note, which moves no goods
    double total = 0;
    double tax = 0;
    double discount = 0;
};

struct Totals {
    double qty = 0;
    double net = 0;
    double discount = 0;
    double tax = 0;
    double total = 0;
    // The returns among the rows, as stored (negative), and their number.
    double returnsTotal = 0;
    int returnsCount = 0;
};

// What every page of a report shows above its table.
struct Heading {
    QString title;
    std::optional<User> user;
    std::optional<Account> account;
};

// Cells from the left: total, tax, discount, net, quantity, date, number. Amounts are
// single words: too wide for their cell they are made smaller, never cut.
TableRow tableRow(double height, const std::array<QString, 7>& values, std::optional<QColor> shade = std::nullopt)
{
    std::vector<W> cells;
    for (const QString& value : values) cells.push_back(cell(height, cellText(value)));
    return {std::move(cells), std::nullopt, shade};
}

W table(const std::vector<Line>& lines, const std::optional<Totals>& totals)
{
    std::vector<TableRow> rows;
    rows.push_back(tableRow(kHeadingHeight,
                            {QStringLiteral("إجمالي الفاتورة"), QStringLiteral("الضريبة"), QStringLiteral("الخصم"),
                             QStringLiteral("المجموع الصافي"), QStringLiteral("الكمية"), QStringLiteral("التاريخ"),
                             QStringLiteral("رقم الفاتورة")}));
    // A row's net is its total less its tax, as the totals row sums it.
    for (const Line& line : lines)
        rows.push_back(tableRow(kRowHeight,
                                {fixedDecimals(line.total, 2), DoubleActions::formatCurrency(line.tax),
                                 DoubleActions::formatCurrency(line.discount),
                                 DoubleActions::formatCurrency(line.total - line.tax),
                                 line.qty ? fixedDecimals(*line.qty, 2) : kNone, InvoiceA4::dateText(line.createdAt),
                                 line.invoiceNo}));
    if (totals)
        rows.push_back(tableRow(kRowHeight,
                                {DoubleActions::formatCurrency(totals->total), DoubleActions::formatCurrency(totals->tax),
                                 DoubleActions::formatCurrency(totals->discount), DoubleActions::formatCurrency(totals->net),
                                 fixedDecimals(totals->qty, 2), kNone, QStringLiteral("الإجمالي")},
                                kClosingShade));
    return pdf::table({.columns = {29.4, 25.2, 25.2, 29.4, 21, 25.2, 29.4}, .border = Side::solid(2)}, std::move(rows));
}

// Whole cents of an amount as a row prints it.
qint64 printedCents(double amount) { return std::llround(amount * 100); }

// Writes a report's pages as its documents come, holding one page of rows. The number
// of documents, known before the first, numbers the pages: 11 rows a page and one page
// more, so that the last may hold only the totals. Each row is rounded to the cent as
// printed and the totals row is the sum of those rows, so the page adds up whatever
// fractions the stored amounts carry.
class PageWriter {
public:
    PageWriter(PageStream& out, const Device& shop, const DateTime& start, const DateTime& end, Heading heading, int count)
        : m_out(out), m_shop(shop), m_start(start), m_end(end), m_heading(std::move(heading)), m_count(count),
          m_pageCount(count / int(InvoiceA4::kReportRowsPerPage) + 1)
    {
        m_lines.reserve(InvoiceA4::kReportRowsPerPage);
    }

    // The sales and purchases have the same fields; one listing serves both.
    template <class Listed>
    void add(const Listed& doc, const UnitFactors& factors)
    {
        if (++m_listed > m_count) throw std::runtime_error("the documents changed while the report was written");
        const std::optional<double> docQty = documentQty(doc, factors);
        const qint64 rowTotal = printedCents(signedFigure(doc.type, doc.total));
        const qint64 rowTax = printedCents(signedFigure(doc.type, doc.tax));
        const qint64 rowDiscount = printedCents(signedFigure(doc.type, doc.discount));
        const std::optional<double> rowQty = docQty ? std::optional<double>(printedCents(*docQty) / 100.0) : std::nullopt;
        m_lines.push_back({doc.invoiceNo, doc.createdAt, rowQty, rowTotal / 100.0, rowTax / 100.0, rowDiscount / 100.0});
        m_qty += docQty ? printedCents(*docQty) : 0;
        if (documentTypeOf(doc.type) == DocumentType::Return) {
            m_returnsTotal += printedCents(doc.total);
            ++m_returnsCount;
        }
        m_total += rowTotal;
        m_tax += rowTax;
        m_discount += rowDiscount;
        if (m_lines.size() == InvoiceA4::kReportRowsPerPage) writePage(std::nullopt);
    }

    // The last page, with the totals row.
    void finish()
    {
        if (m_listed != m_count) throw std::runtime_error("the documents changed while the report was written");
        writePage(Totals{m_qty / 100.0, (m_total - m_tax) / 100.0, m_discount / 100.0, m_tax / 100.0, m_total / 100.0,
                         m_returnsTotal / 100.0, m_returnsCount});
    }

private:
    void writePage(const std::optional<Totals>& totals)
    {
        const int page = m_out.pageCount() + 1;
        W header = InvoiceA4::headerBox({
            InvoiceA4::halvedLine(InvoiceA4::labelAndValue(QStringLiteral("الصفحه"), InvoiceA4::pageText(page, m_pageCount)),
                                  m_heading.user ? InvoiceA4::labelAndValue(QStringLiteral("المستخدم"), m_heading.user->name)
                                                 : nullptr),
            blackRule(),
            InvoiceA4::halvedLine(centred(m_heading.title), period(m_start, m_end)),
            m_heading.account ? InvoiceA4::halvedLine(
                                    InvoiceA4::labelAndValue(QStringLiteral("رقم الحساب"), m_heading.account->accountNo),
                                    InvoiceA4::labelAndValue(QStringLiteral("الحساب"), m_heading.account->name))
                              : nullptr,
        });
        m_out.addPage(InvoiceA4::page(
            Insets::all(20),
            column({.cross = CrossAxis::Stretch},
                   {shopName(m_shop), header, gap(15), table(m_lines, totals), returnsBeside(totals)})));
        m_lines.clear();
    }

    PageStream& m_out;
    const Device& m_shop;
    const DateTime& m_start;
    const DateTime& m_end;
    Heading m_heading;
    int m_count;
    int m_pageCount;
    int m_listed = 0;
    std::vector<Line> m_lines;  // the page's rows so far
    qint64 m_qty = 0, m_total = 0, m_tax = 0, m_discount = 0, m_returnsTotal = 0;
    int m_returnsCount = 0;

    // Under the totals row, which holds them with their sign: the returns apart.
    static W returnsBeside(const std::optional<Totals>& totals)
    {
        if (!totals) return nullptr;
        return box({.padding = {0, 8, 0, 0}, .expand = true},
                   InvoiceA4::halvedLine(InvoiceA4::labelAndValue(QStringLiteral("إجمالي المرتجعات"),
                                                                  DoubleActions::formatCurrency(totals->returnsTotal)),
                                         InvoiceA4::labelAndValue(QStringLiteral("عدد المرتجعات"),
                                                                  QString::number(totals->returnsCount))));
    }
};

template <class Listed, class Figures>
QString write(const Device& shop, const DateTime& start, const DateTime& end, const QByteArray& font, const QString& title,
              const Figures& data, const TradeDocuments<Listed>& documents)
{
    const QString path = appSupportPath(QStringLiteral("sheet_1.pdf"));
    PageStream out(font, path, title);
    PageWriter pages(out, shop, start, end, Heading{title, data.user, data.account}, data.count);
    documents([&pages](const Listed& doc, const UnitFactors& factors) { pages.add(doc, factors); });
    pages.finish();
    out.finish();
    return path;
}

// The documents a report's figures hold as a list, as a source.
template <class Listed>
TradeDocuments<Listed> listed(const std::vector<Listed>& docs, const UnitFactors& factors)
{
    return [&docs, &factors](const TradeDocumentSink<Listed>& each) {
        for (const Listed& doc : docs) each(doc, factors);
    };
}

}  // namespace report

}  // namespace

// ---- Account statement ---------------------------------------------------------------------------

Document InvoiceA4::accountStatementDocument(const Device& shop, const DateTime& end, const QByteArray& font,
                                             const DateTime& start, const StatementUtils& statement,
                                             const QString& userName)
{
    const auto chunks = Subliting::chunkArray(statement.segments, kStatementRowsPerPage);
    const int pageCount = static_cast<int>(chunks.size());
    Document doc(font, QStringLiteral("Account statement ") + statement.account.accountNo);
    for (int i = 0; i < pageCount; ++i) {
        std::vector<TableRow> rows;
        rows.reserve(chunks[static_cast<std::size_t>(i)].size() + 3);
        rows.push_back(statement::heading());
        if (i == 0) rows.push_back(statement::balanceRow(QStringLiteral("الرصيد الافتتاحي"), statement.openingBalance, kOpeningShade));
        for (const Segment& segment : chunks[static_cast<std::size_t>(i)]) rows.push_back(statement::lineRow(segment));
        if (i + 1 == pageCount)
            rows.push_back(statement::balanceRow(QStringLiteral("الرصيد الختامي"), statement.closingBalance, kClosingShade));

        W header = headerBox({
            halvedLine(labelAndValue(QStringLiteral("الصفحه"), pageText(i + 1, pageCount)),
                       labelAndValue(QStringLiteral("المستخدم"), userName)),
            blackRule(),
            halvedLine(centred(QStringLiteral("كشف حساب")), period(start, end)),
            halvedLine(labelAndValue(QStringLiteral("رقم الحساب"), statement.account.accountNo),
                       labelAndValue(QStringLiteral("الحساب"), statement.account.name)),
        });
        doc.addPage(page(Insets::all(20),
                         column({.cross = CrossAxis::Stretch},
                                {shopName(shop), header, gap(15), table({.border = Side::solid(2)}, std::move(rows))})));
    }
    return doc;
}

QString InvoiceA4::createAccountStatement(const Device& shop, const DateTime& end, const QByteArray& font,
                                          const DateTime& start, const StatementUtils& statement, const QString& userName)
{
    Document doc = accountStatementDocument(shop, end, font, start, statement, userName);
    return save(doc, QStringLiteral("sheet_1.pdf"));
}

// ---- Sales and purchases reports ------------------------------------------------------------------

QString InvoiceA4::createSalesReport(const Device& shop, const DateTime& end, const QByteArray& font,
                                     const SalesUtils& report, const DateTime& start, const TradeDocuments<Sell>& documents)
{
    return report::write(shop, start, end, font, QStringLiteral("المبيعات"), report.data, documents);
}

QString InvoiceA4::createSalesReport(const Device& shop, const DateTime& end, const QByteArray& font,
                                     const SalesUtils& report, const DateTime& start)
{
    return createSalesReport(shop, end, font, report, start, report::listed(report.data.sales, report.data.unitFactors));
}

QString InvoiceA4::createPurchasesReport(const Device& shop, const DateTime& end, const QByteArray& font,
                                         const PurchasesUtils& report, const DateTime& start,
                                         const TradeDocuments<Buy>& documents)
{
    return report::write(shop, start, end, font, QStringLiteral("المشتريات"), report.data, documents);
}

QString InvoiceA4::createPurchasesReport(const Device& shop, const DateTime& end, const QByteArray& font,
                                         const PurchasesUtils& report, const DateTime& start)
{
    return createPurchasesReport(shop, end, font, report, start,
                                 report::listed(report.data.purchases, report.data.unitFactors));
}

}  // namespace korval
