// The account statement and the sales and purchases reports of InvoiceA4.
#include "korval_shared/utils/extensions.h"
#include "korval_shared/documents/invoice_a4.h"
#include "korval_shared/l10n/posting_notes.h"
#include "korval_shared/utils/trade_figures.h"

#include <array>
#include <cmath>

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
};

struct Content {
    QString title;
    std::optional<User> user;
    std::optional<Account> account;
    std::vector<Line> lines;
    Totals totals;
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

// The sales and purchases figures have the same fields; one listing serves both. Each
// row is rounded to the cent as printed and the totals row is the sum of those rows, so
// the page adds up whatever fractions the stored amounts carry.
template <class Figures, class Listed>
Content content(const QString& title, const Figures& data, const std::vector<Listed>& docs)
{
    Content c{.title = title, .user = data.user, .account = data.account};
    qint64 qty = 0, total = 0, tax = 0, discount = 0;
    for (const Listed& doc : docs) {
        const std::optional<double> docQty = data.qtyOf(doc);
        const qint64 rowTotal = printedCents(signedFigure(doc.type, doc.total));
        const qint64 rowTax = printedCents(signedFigure(doc.type, doc.tax));
        const qint64 rowDiscount = printedCents(signedFigure(doc.type, doc.discount));
        const std::optional<double> rowQty = docQty ? std::optional<double>(printedCents(*docQty) / 100.0) : std::nullopt;
        c.lines.push_back({doc.invoiceNo, doc.createdAt, rowQty, rowTotal / 100.0, rowTax / 100.0, rowDiscount / 100.0});
        qty += docQty ? printedCents(*docQty) : 0;
        total += rowTotal;
        tax += rowTax;
        discount += rowDiscount;
    }
    c.totals = {qty / 100.0, (total - tax) / 100.0, discount / 100.0, tax / 100.0, total / 100.0};
    return c;
}

Document document(const Device& shop, const DateTime& start, const DateTime& end, const QByteArray& font, Content content)
{
    const auto chunks = Subliting::chunkArray(content.lines, InvoiceA4::kReportRowsPerPage);
    const int pageCount = static_cast<int>(chunks.size());
    Document doc(font, content.title);
    for (int i = 0; i < pageCount; ++i) {
        W header = InvoiceA4::headerBox({
            InvoiceA4::halvedLine(InvoiceA4::labelAndValue(QStringLiteral("الصفحه"), InvoiceA4::pageText(i + 1, pageCount)),
                                  content.user ? InvoiceA4::labelAndValue(QStringLiteral("المستخدم"), content.user->name)
                                               : nullptr),
            blackRule(),
            InvoiceA4::halvedLine(centred(content.title), period(start, end)),
            content.account ? InvoiceA4::halvedLine(
                                  InvoiceA4::labelAndValue(QStringLiteral("رقم الحساب"), content.account->accountNo),
                                  InvoiceA4::labelAndValue(QStringLiteral("الحساب"), content.account->name))
                            : nullptr,
        });
        const bool last = i + 1 == pageCount;
        doc.addPage(InvoiceA4::page(
            Insets::all(20), column({.cross = CrossAxis::Stretch},
                                    {shopName(shop), header, gap(15),
                                     table(chunks[static_cast<std::size_t>(i)],
                                           last ? std::optional<Totals>(content.totals) : std::nullopt)})));
    }
    return doc;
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
        std::vector<TableRow> rows = {statement::heading()};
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

Document InvoiceA4::salesReportDocument(const Device& shop, const DateTime& end, const QByteArray& font,
                                        const SalesUtils& report, const DateTime& start)
{
    return report::document(shop, start, end, font,
                            report::content(QStringLiteral("المبيعات"), report.data, report.data.sales));
}

QString InvoiceA4::createSalesReport(const Device& shop, const DateTime& end, const QByteArray& font,
                                     const SalesUtils& report, const DateTime& start)
{
    Document doc = salesReportDocument(shop, end, font, report, start);
    return save(doc, QStringLiteral("sheet_1.pdf"));
}

Document InvoiceA4::purchasesReportDocument(const Device& shop, const DateTime& end, const QByteArray& font,
                                            const PurchasesUtils& report, const DateTime& start)
{
    return report::document(shop, start, end, font,
                            report::content(QStringLiteral("المشتريات"), report.data, report.data.purchases));
}

QString InvoiceA4::createPurchasesReport(const Device& shop, const DateTime& end, const QByteArray& font,
                                         const PurchasesUtils& report, const DateTime& start)
{
    Document doc = purchasesReportDocument(shop, end, font, report, start);
    return save(doc, QStringLiteral("sheet_1.pdf"));
}

}  // namespace korval
