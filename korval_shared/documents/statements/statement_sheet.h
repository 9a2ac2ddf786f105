#pragma once
// What the statement documents share: A4 pages running right to left with 2 cm margins,
// the title over the period line, amounts written from whole cents (two decimals, a
// point, a leading "-", no grouping), and the flow that carries a statement over as many
// pages as it needs: a block that does not fit starts the next page, and a table breaks
// between its rows, repeating its head rows at the top of each page.
#include "korval_shared/documents/pdf_kit/pdf_kit.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <vector>

namespace korval::statement_sheet {

// The days a statement covers, both included.
struct Period {
    QDate first;
    QDate last;
};

inline const QColor kHeadShade(0xE0, 0xE0, 0xE0);
inline const QColor kGreen(0x4C, 0xAF, 0x50);
inline const QColor kRed(0xF4, 0x43, 0x36);
inline const QColor kOrange(0xFF, 0x98, 0x00);
inline const QColor kBlue(0x15, 0x65, 0xC0);

// "1234.50", "-0.05".
QString money(qint64 cents);
// "(12.00)": an amount taken off.
QString deducted(qint64 cents);
// "yyyy-MM-dd", Western digits.
QString dateText(const QDate& day);

// A text with the documents' line spacing.
pdf::W para(const QString& content, pdf::TextOpts opts = {});
// An amount, kept left to right inside the Arabic page.
pdf::W amount(const QString& figure, pdf::TextOpts opts = {});
// The centred bold title and, under it, "للفترة من <first> إلى <last>".
pdf::W heading(const QString& title, const Period& period);
// A line with its label at the reading start and its amount at the other end.
pdf::W labelLine(const QString& label, const QString& figure, pdf::TextOpts opts = {});

// A table cell: padded text, centred or from the reading start.
pdf::W cell(const QString& value, bool bold = false, pdf::Align align = pdf::Align::Center,
            QColor color = Qt::black, pdf::Dir dir = pdf::Dir::Auto);
// Cells given in reading order (right to left), placed for the kit's tables, which keep
// their first column at the left. Widths likewise in reading order.
pdf::TableRow readingRow(std::vector<pdf::W> cells, std::optional<QColor> background = std::nullopt);
std::vector<double> readingColumns(std::vector<double> widths);

// A table whose rows may be split between pages.
struct FlowTable {
    std::vector<double> columns;  // as the kit takes them (left first)
    std::vector<pdf::TableRow> head;  // repeated on every page the table reaches
    std::vector<pdf::TableRow> body;
};
// One part of a flowing statement: a widget kept whole, or a table.
struct Block {
    pdf::W widget;
    std::optional<FlowTable> table;
};
inline Block whole(pdf::W widget) { return {std::move(widget), std::nullopt}; }
inline Block rows(FlowTable table) { return {nullptr, std::move(table)}; }

// What every page of a statement says at its foot, whatever page a reader holds: the
// title, the period and "الصفحة n / m".
struct PageMarks {
    QString title;
    QString period;  // as the page prints it
};
QString periodText(const Period& period);  // "للفترة من <first> إلى <last>"
inline constexpr double kFootHeight = 22;
pdf::W pageFoot(const PageMarks& marks, int page, int pageCount);
// Adds the pages, each of `body` height, with the foot under its content.
void addMarkedPages(pdf::Document& doc, std::vector<std::vector<pdf::W>> pages, const PageMarks& marks,
                    const pdf::Insets& margins);

// The document of the blocks, page after page, each page marked. Throws
// std::runtime_error when the font cannot be used.
pdf::Document flow(const QByteArray& font, const QString& documentTitle, std::vector<Block> blocks, const PageMarks& marks);

// The height the body of a statement page offers (its foot aside).
double bodyHeight();

}  // namespace korval::statement_sheet
