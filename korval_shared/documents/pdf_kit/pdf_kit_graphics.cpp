/*
 * Builds the widgets for rules, pictures, barcodes and QR codes. Each widget settles its measures
 * in doLayout() and paint() relies on them, so layout must come first. For codes, encode() runs
 * zint and copies the bars into an Encoded in the symbol's units, and paintBars() scales them to
 * the target when the widget is painted. Checking a value takes the same path as drawing it:
 * shapeFits() filters by digits and length, then encode() lets zint judge the rest.
 */
#include "korval_shared/documents/pdf_kit/pdf_kit_internal.h"

#include <QImage>
#include <QTransform>

#include <zint.h>

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace korval::pdf {

namespace {

// ---- Rule ------------------------------------------------------------------------------

class RuleWidget final : public Widget {
public:
    explicit RuleWidget(const RuleOpts& opts) : m_opts(opts) {}

    void paint(QPainter& painter, QPointF topLeft) const override
    {
        // The box may be wider than the line, which is then centred: a length of 100 in a tight
        // width of 300 starts at x = 100.
        const double x = (m_size.width() - m_length) / 2;
        const double y = m_opts.band / 2;
        detail::drawLine(painter, Side{m_opts.thickness, m_opts.style, m_opts.color}, topLeft + QPointF(x, y),
                         topLeft + QPointF(x + m_length, y));
    }

protected:
    QSizeF doLayout(const LayoutContext&, double maxWidth, bool tight) override
    {
        // With no length given the rule fills the width on offer. An unbounded offer has no width
        // to fill, so the length is then 0.
        m_length = m_opts.length ? std::min(*m_opts.length, maxWidth) : (detail::bounded(maxWidth) ? maxWidth : 0.0);
        return {tight ? maxWidth : m_length, m_opts.band};
    }

private:
    RuleOpts m_opts;
    double m_length = 0;
};

// ---- Image -----------------------------------------------------------------------------

class ImageWidget final : public Widget {
public:
    ImageWidget(QImage image, const ImageOpts& opts) : m_image(std::move(image)), m_opts(opts) {}

    void paint(QPainter& painter, QPointF topLeft) const override
    {
        // Only a covering picture can reach outside its box and only a radius cuts its corners, so
        // other pictures need neither the clip nor the saved state.
        const bool cut = m_opts.cover || m_opts.radius > 0;
        if (cut) {
            painter.save();
            QPainterPath frame;
            frame.addRoundedRect(QRectF(topLeft, m_size), m_opts.radius, m_opts.radius);
            painter.setClipPath(frame, Qt::IntersectClip);
        }
        painter.drawImage(m_target.translated(topLeft), m_image);
        if (cut) painter.restore();
    }

protected:
    QSizeF doLayout(const LayoutContext&, double maxWidth, bool tight) override
    {
        const double aspect = static_cast<double>(m_image.width()) / std::max(1, m_image.height());
        double w = 0;
        double h = 0;
        // A missing measure follows from the other by the aspect. For a 400 x 200 picture (aspect
        // 2), a height of 50 gives a width of 100, and a width of 100 gives a height of 50. With
        // neither set, the pixel width counts as the width, limited to maxWidth.
        if (m_opts.width && m_opts.height) {
            w = std::min(*m_opts.width, maxWidth);
            h = *m_opts.height;
        } else if (m_opts.height) {
            h = *m_opts.height;
            w = tight ? maxWidth : std::min(maxWidth, h * aspect);
        } else {
            w = std::min(m_opts.width.value_or(m_image.width()), maxWidth);
            h = w / aspect;
        }
        // Widened only after the height is known, so the asked width still decides the height. The
        // 400 x 200 picture at width 100 in a tight 300 gets a box of 300 x 50, and the picture in
        // it stays 100 x 50.
        if (tight) w = maxWidth;
        // The picture keeps its proportions inside the box, or around it when it covers.
        double pw = w;
        double ph = pw / aspect;
        // Starts from the full width and switches to the full height when that fits the mode. With
        // aspect 2 in a 100 x 100 box, the first try is 100 x 50: kept as it is to fit inside, but
        // enlarged to 200 x 100 to cover.
        if (m_opts.cover ? ph < h : ph > h) {
            ph = h;
            pw = ph * aspect;
        }
        // A covering picture needs the negative offset, (100 - 200) / 2 = -50 in that case, to
        // lose the same on both sides. alignedX() never goes below 0, so it serves only pictures
        // that fit.
        const double x = m_opts.cover ? (w - pw) / 2 : detail::alignedX(m_opts.align, m_direction, w, pw);
        m_target = QRectF(x, (h - ph) / 2, pw, ph);
        return {w, h};
    }

private:
    QImage m_image;
    ImageOpts m_opts;
    // Relative to the widget's top left corner; paint() moves it into place.
    QRectF m_target;
};

// ---- Barcodes --------------------------------------------------------------------------

struct Encoded {
    std::vector<QRectF> bars;  // in the symbol's own units
    QSizeF extent;      // the bars' bounding box there; QR codes: the whole symbol
    QString humanReadable;
    int modules = 0;    // the symbol's width in modules
};

// Frees the symbol on every way out of encode(), the throws included.
struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

// Throws std::invalid_argument with zint's reason when the data is refused.
Encoded encode(int symbology, const QByteArray& data, int option1 = -1)
{
    if (data.isEmpty()) throw std::invalid_argument("nothing to encode in the barcode");
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) throw std::runtime_error("the barcode encoder is out of memory");
    symbol->symbology = symbology;
    symbol->input_mode = DATA_MODE;
    symbol->show_hrt = 0;
    symbol->whitespace_width = 0;
    symbol->whitespace_height = 0;
    // The default of -1 leaves zint's own setting untouched.
    if (option1 >= 0) symbol->option_1 = option1;
    const int encoded = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                                        static_cast<int>(data.size()));
    // zint's warnings rank below ZINT_ERROR and are let through; only real errors refuse the data.
    if (encoded >= ZINT_ERROR) throw std::invalid_argument(std::string("barcode refused: ") + symbol->errtxt);
    if (ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector)
        throw std::runtime_error(std::string("barcode not drawn: ") + symbol->errtxt);
    Encoded out;
    QRectF drawn;
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next) {
        out.bars.emplace_back(r->x, r->y, r->width, r->height);
        drawn |= out.bars.back();
    }
    // A QR code keeps the whole symbol as its extent, so its bars are not moved. For the other
    // symbologies the box round the bars replaces it below.
    out.extent = QSizeF(symbol->vector->width, symbol->vector->height);
    if (symbology != BARCODE_QRCODE) {
        // Bars from the first to the last: whatever room the encoder leaves around them
        // is not part of the drawn width.
        for (QRectF& bar : out.bars) bar.translate(-drawn.topLeft());
        out.extent = drawn.size();
    }
    // Text and bars are copied out here because the symbol is deleted on return.
    out.humanReadable = QString::fromUtf8(reinterpret_cast<const char*>(symbol->text));
    out.modules = symbol->width;
    return out;
}

bool allDigits(const QString& data, qsizetype length)
{
    // The characters are compared with ASCII 0 to 9, so digits of other scripts are refused.
    if (data.size() != length) return false;
    for (const QChar c : data)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

int zintSymbology(Symbology s)
{
    // The _CHK forms expect the check digit in the data and verify it. EAN-13 and EAN-8 share one
    // zint symbology, which tells them apart by length; shapeFits() has already fixed that length.
    switch (s) {
    case Symbology::Ean13:
    case Symbology::Ean8: return BARCODE_EANX_CHK;
    case Symbology::UpcA: return BARCODE_UPCA_CHK;
    case Symbology::UpcE: return BARCODE_UPCE_CHK;
    case Symbology::Code128: return BARCODE_CODE128;
    }
    return BARCODE_CODE128;
}

// The light margins each symbology asks for, in modules (left, right).
std::pair<int, int> quietZones(Symbology s)
{
    switch (s) {
    case Symbology::Ean13: return {11, 7};
    case Symbology::Ean8: return {7, 7};
    case Symbology::UpcA: return {9, 9};
    case Symbology::UpcE: return {9, 7};
    case Symbology::Code128: return {10, 10};
    }
    return {10, 10};
}

// Digits and lengths first, so that zint's looser forms (add-ons, missing check
// digits) never pass for a full code.
bool shapeFits(Symbology s, const QString& data)
{
    switch (s) {
    case Symbology::Ean13: return allDigits(data, 13);
    case Symbology::Ean8: return allDigits(data, 8);
    case Symbology::UpcA: return allDigits(data, 12);
    case Symbology::UpcE: return allDigits(data, 8);
    case Symbology::Code128: return !data.isEmpty();
    }
    return false;
}

// Each bar `reduction` points narrower than its modules, about its middle.
void paintBars(QPainter& painter, const std::vector<QRectF>& bars, QSizeF extent, const QRectF& target, const QColor& color,
               double reduction = 0)
{
    // Guards the two divisions below against a zero extent.
    if (extent.isEmpty()) return;
    const double sx = target.width() / extent.width();
    const double sy = target.height() / extent.height();
    std::vector<QRectF> rects;
    rects.reserve(bars.size());
    for (const QRectF& bar : bars) {
        // A bar 2 points wide with a reduction of 0.2 becomes 1.8 wide and moves right by 0.1, so
        // its middle stays put. A reduction larger than the bar leaves width 0, never a negative
        // one.
        const double width = std::max(0.0, bar.width() * sx - reduction);
        rects.emplace_back(target.left() + bar.left() * sx + (bar.width() * sx - width) / 2, target.top() + bar.top() * sy, width,
                           bar.height() * sy);
    }
    // One fill of all the bars, as one path would be (no seams where they touch), written
    // as rectangles: a path spells out every corner, several times the bytes.
    const QPen pen = painter.pen();
    const QBrush brush = painter.brush();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRects(rects.data(), static_cast<int>(rects.size()));
    // Pen and brush are all that was changed, so the painter leaves as it came.
    painter.setPen(pen);
    painter.setBrush(brush);
}

class BarcodeWidget final : public Widget {
public:
    BarcodeWidget(Encoded encoded, const BarcodeOpts& opts) : m_encoded(std::move(encoded)), m_opts(opts)
    {
        // With no text size m_text stays null, and both layout and painting skip it. The text is
        // what zint reports for the symbol, not the caller's string.
        if (m_opts.textSize > 0)
            m_text = text(m_encoded.humanReadable,
                          {.size = m_opts.textSize, .bold = m_opts.textBold, .color = m_opts.color, .align = Align::Center,
                           .dir = Dir::Ltr, .shrinkToFit = true});
    }

    void paint(QPainter& painter, QPointF topLeft) const override
    {
        paintBars(painter, m_encoded.bars, m_encoded.extent, QRectF(topLeft + QPointF(m_x, 0), QSizeF(m_width, m_opts.height)),
                  m_opts.color, m_opts.barReduction);
        if (m_text) m_text->paint(painter, topLeft + QPointF(m_x, m_opts.height + m_opts.textGap));
    }

protected:
    QSizeF doLayout(const LayoutContext& context, double maxWidth, bool tight) override
    {
        // In a narrow space the bars are squeezed in width only; their height stays as asked.
        m_width = std::min(m_opts.width, maxWidth);
        const double outer = tight ? maxWidth : m_width;
        m_x = (outer - m_width) / 2;
        double height = m_opts.height;
        // Laid out tight at the width of the bars, so that its centring puts it under them even
        // when the box is wider.
        if (m_text) height += m_opts.textGap + m_text->layout(context, m_width, true).height();
        return {outer, height};
    }

private:
    Encoded m_encoded;
    BarcodeOpts m_opts;
    W m_text;
    double m_width = 0;
    double m_x = 0;
};

class QrWidget final : public Widget {
public:
    QrWidget(Encoded encoded, double side, QColor color) : m_encoded(std::move(encoded)), m_side(side), m_color(color) {}

    void paint(QPainter& painter, QPointF topLeft) const override
    {
        paintBars(painter, m_encoded.bars, m_encoded.extent, QRectF(topLeft + QPointF(m_x, 0), QSizeF(m_drawn, m_drawn)),
                  m_color);
    }

protected:
    QSizeF doLayout(const LayoutContext&, double maxWidth, bool tight) override
    {
        // Width and height shrink together to keep the code square: a side of 80 in a width of 60
        // is drawn 60 x 60.
        m_drawn = std::min(m_side, maxWidth);
        const double outer = tight ? maxWidth : m_drawn;
        m_x = (outer - m_drawn) / 2;
        return {outer, m_drawn};
    }

private:
    Encoded m_encoded;
    double m_side;
    QColor m_color;
    double m_drawn = 0;
    double m_x = 0;
};

}  // namespace

W rule(const RuleOpts& opts) { return std::make_shared<RuleWidget>(opts); }

bool isReadableImage(const QByteArray& bytes) { return !bytes.isEmpty() && !QImage::fromData(bytes).isNull(); }

W image(const QByteArray& bytes, const ImageOpts& opts)
{
    QImage picture = QImage::fromData(bytes);
    if (picture.isNull()) throw std::invalid_argument("the image could not be read");
    return std::make_shared<ImageWidget>(std::move(picture), opts);
}

bool isValidBarcode(Symbology symbology, const QString& data)
{
    if (!shapeFits(symbology, data)) return false;
    // A full trial encoding, which is how the check digit gets tested. Only a refusal means false:
    // a std::runtime_error, such as running out of memory, goes on to the caller.
    try {
        encode(zintSymbology(symbology), data.toUtf8());
        return true;
    } catch (const std::invalid_argument&) {
        return false;
    }
}

Symbology chooseSymbology(const QString& data)
{
    // The order matters for eight digits, which fit both EAN-8 and UPC-E: EAN-8 wins when both
    // accept them. Code 128 is returned untested, so barcode() can still throw for it, as it does
    // on empty data.
    for (const Symbology s : {Symbology::Ean13, Symbology::Ean8, Symbology::UpcA, Symbology::UpcE})
        if (isValidBarcode(s, data)) return s;
    return Symbology::Code128;
}

W barcode(Symbology symbology, const QString& data, const BarcodeOpts& opts)
{
    if (!shapeFits(symbology, data)) throw std::invalid_argument("the value does not fit the barcode: " + data.toStdString());
    return std::make_shared<BarcodeWidget>(encode(zintSymbology(symbology), data.toUtf8()), opts);
}

BarcodeMetrics barcodeMetrics(Symbology symbology, const QString& data)
{
    if (!shapeFits(symbology, data)) throw std::invalid_argument("the value does not fit the barcode: " + data.toStdString());
    const Encoded encoded = encode(zintSymbology(symbology), data.toUtf8());
    const auto [left, right] = quietZones(symbology);
    // The margins are given beside the module count, not added to it: an EAN-13 of 95 modules with
    // 11 and 7 takes 113 in all.
    return {encoded.modules, left, right};
}

W qrCode(const QString& data, double side, QColor color)
{
    // The 2 reaches zint as option_1, which sets the error correction level of a QR code. Empty
    // data throws in encode().
    return std::make_shared<QrWidget>(encode(BARCODE_QRCODE, data.toUtf8(), 2), side, color);
}

}  // namespace korval::pdf
