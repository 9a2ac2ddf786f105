/*
 * Lays out a sale as page descriptions and paints these into a PDF held in memory. receipt() and
 * a4Invoice() fill Page objects through Column, which measures a row, stores its positioned texts
 * and frames, and moves down by the row's height. write() then paints what the pages hold, without
 * measuring anything again. The layouts are built with the font name that family() returns, so the
 * font has to be registered before them. The QR code's payload goes to write(), while the page
 * just reserves its box. Coordinates are points from the top left corner of the page.
 */
#pragma once
// Qt's own drawing of a document's texts: the floor the document layouts are measured
// against. QPdfWriter and QPainter draw the texts a receipt or an A4 invoice prints, in
// the same font and sizes, in the same columns, rows and order, with their frames and
// rules and the QR code (libzint's modules), each text in the face (bold or regular) the
// document sets it in. Each text is laid out once by QTextLayout (wrapped in its cell,
// which gives the row its height and a roll its length) and that layout is drawn; no
// layout kit, no shared label tables.
#include "korval_shared/models/device.h"
#include "korval_shared/models/sell.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace korval::bench::raw {

// The layout is shared because a QTextLayout cannot be copied, while receipt() returns its page by
// copying it into the vector.
struct Text {
    QPointF at;
    std::shared_ptr<QTextLayout> layout;
};

// The order in which things are added does not matter between the lists: write() paints the shaded
// boxes first, then frames, rules, texts and the QR code.
struct Page {
    QSizeF size;
    std::vector<Text> texts;
    std::vector<QRectF> frames;
    std::vector<QRectF> shaded;  // grey rounded boxes
    std::vector<QLineF> rules;
    // Left empty, it means the page has no QR code.
    QRectF qrBox;
};

// The document font, and its bold face when given, as the documents have them: bold texts
// are then set in the bold face, not in a thickened regular one, whichever runs first.
inline QString family(const QByteArray& fontBytes, const QByteArray& boldBytes = {})
{
    // Runs at the first call; later calls return the same name whatever bytes they pass. If it
    // throws, the next call tries again.
    static const QString name = [&] {
        const int id = QFontDatabase::addApplicationFontFromData(fontBytes);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        // A regular font that fails to load has the id -1, which yields no families, so this one
        // test covers both fonts. The name returned is the regular font's, and setBold() finds the
        // bold face just when that face has the same family name.
        if (families.isEmpty() || (!boldBytes.isEmpty() && QFontDatabase::addApplicationFontFromData(boldBytes) < 0))
            throw std::runtime_error("the font cannot be used");
        return families.first();
    }();
    return name;
}

// Sizes in points, which are the PDF's units at 72 dpi.
inline QFont fontOf(const QString& family, double size, bool bold)
{
    QFont f(family);
    // At 72 dpi a pixel is a point. The size is cut to a whole number, so 12.5 would become 12.
    f.setPixelSize(int(size));
    f.setBold(bold);
    return f;
}

// The QR code's dark modules, scaled into the box.
inline void drawQr(QPainter& painter, const QByteArray& payload, const QRectF& box)
{
    // The deleter frees the symbol on the throwing path too; the exception has copied the error
    // text by then.
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    symbol->symbology = BARCODE_QRCODE;
    symbol->option_1 = 2;  // error correction M
    symbol->input_mode = UNICODE_MODE;
    // Results below ZINT_ERROR are warnings and are accepted. The vector is built only if the
    // encoding succeeded.
    if (ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(payload.constData()), int(payload.size())) >= ZINT_ERROR ||
        ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR)
        throw std::runtime_error(symbol->errtxt);
    // One scale for both directions keeps the modules square. In a box that is not square the code
    // sits at the top left.
    const double scale = std::min(box.width() / symbol->vector->width, box.height() / symbol->vector->height);
    // Without a pen the modules keep their exact size; an outline would widen the dark ones.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next)
        painter.drawRect(QRectF(box.x() + r->x * scale, box.y() + r->y * scale, r->width * scale, r->height * scale));
    painter.setBrush(Qt::NoBrush);
}

inline QByteArray write(const std::vector<Page>& pages, const QString& family, const QByteArray& qrPayload)
{
    QBuffer buffer;
    // The inner scope finishes the document before the buffer is read: painter.end() completes the
    // PDF, and the writer is gone when data() is returned.
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // Makes one painter unit equal one point, the unit the layouts are computed in.
        writer.setResolution(72);
        QPainter painter;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            const Page& page = pages[i];
            // Set before begin() for the first page and before newPage() for the others, so that
            // it applies to the page about to start; receipt rolls have heights of their own.
            // ExactMatch keeps such a size from being replaced by a similar standard one, and the
            // zero margins put the origin at the sheet's corner.
            writer.setPageLayout(QPageLayout(QPageSize(page.size, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                             QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
            // begin() opens the first page itself, so newPage() is called from the second page on.
            if (i == 0) {
                if (!painter.begin(&writer)) throw std::runtime_error("the PDF writer could not start");
            } else if (!writer.newPage()) {
                throw std::runtime_error("the PDF writer could not add a page");
            }
            // The pen and brush are set anew here because the previous page's last drawing step
            // leaves its own behind.
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0xf4, 0xf4, 0xf4));
            for (const QRectF& r : page.shaded) painter.drawRoundedRect(r, 8, 8);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(Qt::black, 1));
            for (const QRectF& r : page.frames) painter.drawRect(r);
            painter.setPen(QPen(QColor(0x8c, 0x8c, 0x8c), 0.5));
            for (const QLineF& l : page.rules) painter.drawLine(l);
            painter.setPen(Qt::black);
            for (const Text& t : page.texts) t.layout->draw(&painter, t.at);
            if (!page.qrBox.isEmpty()) drawQr(painter, qrPayload, page.qrBox);
        }
        painter.end();
    }
    return buffer.data();
}

// Two decimals with a point and no grouping: 1234.5 gives 1234.50.
inline QString money(double v) { return QString::number(v, 'f', 2); }

// Places texts down a column: each row as high as its tallest text.
class Column {
public:
    // `shapeOnce`: each layout keeps its glyphs for drawing. Qt's default drops them at
    // the end of the layout, and drawing then shapes every text a second time.
    Column(const QString& family, double left, double width, double top, bool shapeOnce = false)
        : m_family(family), m_left(left), m_width(width), m_y(top), m_shapeOnce(shapeOnce)
    {
    }

    // Cells of one row, as fractions of the width, each (text, size, flags).
    struct Cell {
        QString text;
        // Part of the column's width, not of the page's. The shares of a row should add up to 1 if
        // it is to fill the column.
        double share;
        double size = 12;
        // Only the horizontal part has an effect, as row() centres each text vertically.
        int flags = Qt::AlignCenter;
        bool bold = true;
    };
    // Works in two passes. The first lays out every cell to find the tallest, the second places
    // texts and frames, which need that height. The column then moves down, so the order of calls
    // is the order on the page.
    void row(Page& page, const std::vector<Cell>& cells, bool framed = false, double padding = 1)
    {
        double x = m_left;
        double height = 0;
        std::vector<std::pair<Text, QSizeF>> laid;
        for (const Cell& c : cells) {
            const double w = c.share * m_width;
            QString text = c.text;
            // QTextLayout does not break a line at a newline character, but it does at a line
            // separator.
            text.replace(QLatin1Char('\n'), QChar::LineSeparator);
            auto layout = std::make_shared<QTextLayout>(text, fontOf(m_family, c.size, c.bold));
            layout->setCacheEnabled(m_shapeOnce);
            QTextOption option(Qt::Alignment(c.flags & Qt::AlignHorizontal_Mask));
            option.setWrapMode(QTextOption::WordWrap);
            layout->setTextOption(option);
            double h = 0;
            layout->beginLayout();
            for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
                // The text wraps inside the padding on both sides. Each line is then put below the
                // previous one, and the sum of their heights is the cell's text height.
                line.setLineWidth(w - 2 * padding);
                line.setPosition(QPointF(0, h));
                h += line.height();
            }
            layout->endLayout();
            height = std::max(height, h + 2 * padding);
            // The size pairs the full cell width, which the frame needs, with the bare text
            // height, which the centring needs.
            laid.push_back({Text{QPointF(x + padding, m_y + padding), std::move(layout)}, QSizeF(w, h)});
            x += w;
        }
        for (auto& [text, size] : laid) {
            // Subtracting the padding gives back the cell's left edge. All frames of a row get the
            // row's height, so their bottom edges line up.
            if (framed) page.frames.emplace_back(text.at.x() - padding, m_y, size.width(), height);
            // With padding 3 and texts 30 and 15 high the row is 36 high, and the shorter text
            // moves down by (36 - 6 - 15) / 2 = 7.5.
            text.at.ry() += (height - 2 * padding - size.height()) / 2;  // centred in the row
            page.texts.push_back(std::move(text));
        }
        m_y += height;
    }
    // The line runs through the middle of the band, so a band of 9 leaves 4.5 above and below it.
    void rule(Page& page, double band)
    {
        page.rules.emplace_back(m_left, m_y + band / 2, m_left + m_width, m_y + band / 2);
        m_y += band;
    }
    // Reserves a box centred in the column and moves past it without drawing anything.
    QRectF take(double width, double height)
    {
        const QRectF box(m_left + (m_width - width) / 2, m_y, width, height);
        m_y += height;
        return box;
    }
    double y() const { return m_y; }
    void skip(double h) { m_y += h; }

private:
    QString m_family;
    double m_left, m_width, m_y;
    bool m_shapeOnce;
};

// The 80 mm receipt of a sale (a roll page as tall as its content).
inline std::vector<Page> receipt(const Device& shop, const Sell& sale, const QString& family)
{
    // Millimetres to points: 80 mm is about 226.8 and the 5 mm margin about 14.2, which leaves
    // about 198.4 for the texts.
    const double width = 80 * 72.0 / 25.4;
    const double margin = 5 * 72.0 / 25.4;
    Page page;
    Column c(family, margin, width - 2 * margin, margin + 5, true);
    const int left = Qt::AlignLeft | Qt::AlignVCenter, right = Qt::AlignRight | Qt::AlignVCenter;
    const auto info = [&](const QString& en, const QString& value, const QString& ar) {
        c.row(page, {{en, 0.25, 12, left}, {value, 0.5, 12}, {ar, 0.25, 12, right}});
    };
    c.row(page, {{shop.shopName, 1, 21}});
    c.row(page, {{shop.address.value_or(QString()), 1, 20}});
    c.row(page, {{QStringLiteral("Tax Invoice"), 1, 14}});
    c.row(page, {{QStringLiteral("فاتورة ضريبية"), 1, 13}});
    c.rule(page, 9);
    info(QStringLiteral("Tax No"), shop.taxNo.value_or(QString()), QStringLiteral("الرقم الضريبي"));
    info(QStringLiteral("Seller"), sale.userName, QStringLiteral("البائع"));
    info(QStringLiteral("Customer"), sale.customerName.value_or(QString()), QStringLiteral("العميل"));
    info(QStringLiteral("Tax No"), sale.customerTaxNo.value_or(QString()), QStringLiteral("الرقم الضريبي"));
    info(QStringLiteral("Type"), QStringLiteral("نقدي"), QStringLiteral("النوع"));
    info(QStringLiteral("Time"), sale.createdAt.toQDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm AP")), QStringLiteral("التاريخ"));
    c.rule(page, 4);
    info(QStringLiteral("Invoice No"), sale.invoiceNo, QStringLiteral("رقم الفاتورة"));
    // The item rows below repeat these four shares, which add up to 1; the two have to change
    // together or the columns no longer line up.
    c.row(page, {{QStringLiteral("Total\nالمجموع"), 0.22, 12}, {QStringLiteral("Price\nالسعر"), 0.22, 12},
                 {QStringLiteral("Qty\nالكمية"), 0.15, 12}, {QStringLiteral("Item\nالصنف"), 0.41, 12}},
          true, 3);
    double net = 0, tax = 0;
    for (const SellItem& line : sale.items) {
        // The line's tax is per unit. A price of 10 with tax 1.5 and quantity 2 prints 11.50 and
        // 23.00, and adds 20 to the net and 3 to the tax. The sums are kept unrounded and rounded
        // just for printing.
        const double unit = line.price + line.tax;
        net += line.price * line.qty;
        tax += line.tax * line.qty;
        QString item = line.name;
        if (!line.unitName.isEmpty()) item += QStringLiteral(" - ") + line.unitName;
        c.row(page, {{money(unit * line.qty), 0.22, 17}, {money(unit), 0.22, 17}, {QString::number(line.qty), 0.15, 17},
                     {item, 0.41, 12, right}},
              true);
    }
    info(QStringLiteral("Total Net"), QStringLiteral("ج.س ") + money(net), QStringLiteral("الإجمالي قبل الضريبة"));
    info(QStringLiteral("Tax"), QStringLiteral("ج.س ") + money(tax), QStringLiteral("الضريبة"));
    info(QStringLiteral("Total"), QStringLiteral("ج.س ") + money(net + tax), QStringLiteral("الإجمالي"));
    c.row(page, {{QStringLiteral("جهات الاتصال :"), 1, 12}});
    for (const QString& contact : shop.contacts) c.row(page, {{contact, 1, 12}});
    c.rule(page, 15);
    c.skip(15);
    page.qrBox = c.take(0.42 * width, 0.42 * width);
    c.skip(15);
    c.row(page, {{shop.note.value_or(QString()), 1, 20, right}});
    // Set last, since the roll's length is known once all rows are placed; rounding up keeps the
    // end of the content on the page.
    page.size = QSizeF(std::ceil(width), std::ceil(c.y() + 15 + margin));
    return {page};
}

// The A4 tax invoice of a sale: 12 lines a page, every page with the header card, the
// title, the customer box, the lines' table and the totals with the QR code and note.
inline std::vector<Page> a4Invoice(const Device& shop, const Sell& sale, const QString& family)
{
    // The content starts at 18 points and is 555.28 wide.
    const double width = 595.28, height = 841.89, left = 8 + 10, inner = width - 20 - 20;
    // Summed over the whole sale before the pages are built, so each page shows the invoice's
    // totals and not its own.
    double net = 0, tax = 0;
    for (const SellItem& line : sale.items) {
        net += line.price * line.qty;
        tax += line.tax * line.qty;
    }
    // Rounds up: 12 lines take one page and 13 take two. A sale without lines still gets one page.
    const int pages = std::max<int>(1, int((sale.items.size() + 11) / 12));
    std::vector<Page> out;
    const int leftFlag = Qt::AlignLeft | Qt::AlignVCenter, rightFlag = Qt::AlignRight | Qt::AlignVCenter;
    for (int p = 0; p < pages; ++p) {
        Page page;
        page.size = QSizeF(std::round(width), std::round(height));
        Column c(family, left, inner, 8 + 15, true);
        // Remembered because the card's height is known only after its rows are placed.
        const double cardTop = c.y();
        c.row(page, {{shop.shopNameEn.value_or(QString()), 0.5, 14, leftFlag}, {shop.shopName, 0.5, 20, rightFlag}});
        c.rule(page, 13);
        c.row(page, {{shop.addressEn.value_or(QString()), 0.5, 14, leftFlag}, {shop.address.value_or(QString()), 0.5, 14, rightFlag}});
        c.row(page, {{shop.contacts.join(QStringLiteral(" • ")), 1, 14}});
        // The header's labels are the invoice's only texts in the regular face.
        c.row(page, {{QStringLiteral("VAT"), 0.1, 9, leftFlag, false}, {shop.taxNo.value_or(QString()), 0.3, 11},
                     {QStringLiteral("ض.ق"), 0.1, 9, rightFlag, false}, {QStringLiteral("CR"), 0.1, 9, leftFlag, false},
                     {shop.regNo.value_or(QString()), 0.3, 11}, {QStringLiteral("س.ت"), 0.1, 9, rightFlag, false}});
        c.rule(page, 13);
        c.row(page, {{sale.invoiceNo, 0.3, 11, leftFlag}, {QStringLiteral("رقم الفاتورة / Invoice No"), 0.2, 9, rightFlag, false},
                     {sale.createdAt.toQDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm AP")), 0.3, 11, leftFlag},
                     {QStringLiteral("التاريخ / Date"), 0.2, 9, rightFlag, false}});
        c.row(page, {{QStringLiteral("نقدي / Cash"), 0.3, 11, leftFlag}, {QStringLiteral("النوع / Type"), 0.2, 9, rightFlag, false},
                     {sale.userName, 0.3, 11, leftFlag}, {QStringLiteral("البائع / Seller"), 0.2, 9, rightFlag, false}});
        c.row(page, {{QStringLiteral("%1 / %2").arg(p + 1).arg(pages), 0.8, 11, leftFlag},
                     {QStringLiteral("الصفحة / Page"), 0.2, 9, rightFlag, false}});
        // Extends 8 points above the first row and below the last. Adding it after the texts is
        // harmless, as write() paints shaded boxes first.
        page.shaded.push_back(QRectF(left, cardTop - 8, inner, c.y() - cardTop + 16));
        c.skip(12);
        c.row(page, {{QStringLiteral("فاتورة ضريبية / Tax Invoice"), 1, 14}});
        const double customerTop = c.y();
        c.row(page, {{sale.customerName.value_or(QStringLiteral("---")), 0.75, 14, rightFlag}, {QStringLiteral("العميل / Customer"), 0.25, 14, rightFlag}});
        c.row(page, {{sale.customerTaxNo.value_or(QString()), 0.75, 14, rightFlag}, {QStringLiteral("الرقم الضريبي / Tax No"), 0.25, 14, rightFlag}});
        page.frames.push_back(QRectF(left, customerTop, inner, c.y() - customerTop));
        c.skip(8);
        // These add up to 0.865, so tableRow() divides by that to fill the width; the name column
        // gets 0.345 / 0.865, about 0.4.
        const std::vector<double> shares{0.14, 0.1, 0.13, 0.1, 0.345, 0.05};
        // Takes at most six cells, one for each share. The cell at index 4 is the name, whose
        // alignment differs between the heading and the lines.
        const auto tableRow = [&](std::vector<QString> cells, int nameFlags) {
            std::vector<Column::Cell> row;
            for (std::size_t i = 0; i < cells.size(); ++i)
                row.push_back({cells[i], shares[i] / 0.865, 14, i == 4 ? nameFlags : int(Qt::AlignCenter)});
            c.row(page, row, true, 6);
        };
        tableRow({QStringLiteral("الإجمالي / Total"), QStringLiteral("الضريبة / Tax"), QStringLiteral("السعر / Price"),
                  QStringLiteral("الكمية / Qty"), QStringLiteral("الصنف / Name"), QStringLiteral("#")},
                 Qt::AlignCenter);
        // Page 2 starts at index 12; the end is capped at the number of lines, so the last page
        // may hold fewer.
        const std::size_t first = std::size_t(p) * 12;
        for (std::size_t i = first; i < std::min(sale.items.size(), first + 12); ++i) {
            const SellItem& line = sale.items[i];
            // The total includes tax while the price does not. The number is that of the line in
            // the sale, so page 2 begins with 13.
            tableRow({money((line.price + line.tax) * line.qty), money(line.tax * line.qty), money(line.price),
                      QString::number(line.qty, 'f', 1), line.name, QString::number(i + 1)},
                     rightFlag);
        }
        // Measured from the foot of the page, so the totals stay in place however many rows the
        // table has.
        Column bottom(family, left, inner * 0.6, height - 8 - 45 - 150, true);
        bottom.row(page, {{QStringLiteral("الإجمالي قبل الضريبة / Total Net"), 0.7, 14, rightFlag}, {money(net), 0.3, 14}}, true);
        bottom.row(page, {{QStringLiteral("ضريبة القيمة المضافة / Tax"), 0.7, 14, rightFlag}, {money(tax), 0.3, 14}}, true);
        bottom.row(page, {{QStringLiteral("الإجمالي شامل الضريبة / Total Price"), 0.7, 14, rightFlag}, {money(net + tax), 0.3, 14}}, true);
        // Starts level with the totals. They end at about 351 points and this box begins at about
        // 443, so the two stay side by side.
        page.qrBox = QRectF(left + inner - 130, height - 8 - 45 - 150, 120, 120);
        // A third column on the same page, 48 points above the totals' unused end, covering the
        // right 65 percent of the width.
        Column note(family, left + inner * 0.35, inner * 0.65, height - 8 - 45 - 20, true);
        note.row(page, {{shop.note.value_or(QString()), 1, 14, rightFlag}});
        out.push_back(std::move(page));
    }
    return out;
}

}  // namespace korval::bench::raw
