// Barcode labels: one page per copy, each exactly the label's size. The bars come first:
// they keep the size the label gives them and their quiet zones, narrow modules made
// whole printer dots; the texts are made smaller, then left out, until everything fits.
#include "korval_shared/l10n/shared_strings.h"
#include "korval_shared/utils/extensions.h"
#include "korval_shared/documents/invoice_80.h"

#include <QPainter>
#include <QtMath>

#include <array>
#include <cmath>
#include <stdexcept>

namespace korval {

using namespace pdf;

namespace {

constexpr double kBarcodeSideRoom = 25;  // the bars are this much narrower than the label
constexpr double kPadding = 4;
// Scanners at 203 dpi (8 dots a millimetre) need two dots a module; a code lower than
// this is hard to hit with the scan line.
constexpr double kMinModule = mm(0.25);
// A label printer's dot at 203 dots to the inch. A module of two or three dots prints as
// two or three at random unless it is a whole number of dots on the dot grid; a bar
// prints a dot wider than drawn unless drawn half a dot narrower.
constexpr double kPrinterDot = 72.0 / 203;
constexpr double kMinBarHeight = mm(5);
// Texts are made smaller down to this share of their size before one is left out.
constexpr double kMinTextScale = 0.45;
constexpr double kTextLineHeight = 1.3;

QString isoDate(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

struct Bars {
    Symbology symbology = Symbology::Code128;
    double width = 0;
    double height = 0;
    double left = 0;  // from the label's left edge
};

double upToTenth(double value) { return std::ceil(value * 10 - 1e-9) / 10; }

// The bars as wide as the label less the side room, with modules of at least 0.25 mm,
// as long as the quiet zones still fit on the label on either side.
Bars barsFor(const BarcodeLabel& label, double width, double height)
{
    Bars bars{chooseSymbology(label.barcode), 0, height / 3};
    const BarcodeMetrics m = barcodeMetrics(bars.symbology, label.barcode);
    const double quiet = 2.0 * std::max(m.quietLeft, m.quietRight);
    const double widest = width / (m.modules + quiet);
    double module = std::min(std::max((width - kBarcodeSideRoom) / m.modules, kMinModule), widest);
    if (module < 3 * kPrinterDot) module = std::floor(module / kPrinterDot + 0.01) * kPrinterDot;
    if (module < kMinModule - 1e-9 || bars.height < kMinBarHeight - 1e-9)
        throw BarcodeLabelTooSmall(upToTenth((m.modules + quiet) * kMinModule / kPointsPerCm),
                                   upToTenth(3 * kMinBarHeight / kPointsPerCm));
    bars.width = module * m.modules;
    bars.left = std::round((width - bars.width) / 2 / kPrinterDot) * kPrinterDot;
    return bars;
}

struct Parts {
    bool shopName = false;
    bool digits = true;
    bool dates = false;
    bool itemName = false;
    bool price = false;
};

// What is left out first when the texts do not fit even made smaller.
constexpr std::array<bool Parts::*, 5> kDropOrder = {&Parts::shopName, &Parts::dates, &Parts::itemName, &Parts::price,
                                                     &Parts::digits};

TextOpts labelText(double size, Align align = Align::Center, Dir dir = Dir::Auto)
{
    return {.size = size, .bold = true, .align = align, .dir = dir, .lineHeight = kTextLineHeight};
}

W labelContent(const BarcodeLabel& label, const Bars& bars, double scale, const Parts& parts)
{
    W dates;
    if (parts.dates) {
        // The word and the date apart, so that the date reads left to right; on a narrow
        // label both are made smaller rather than cut.
        const auto dated = [scale](const char* word, const QDate& date, Align align) {
            TextOpts opts = labelText(11 * scale, Align::Start, Dir::Rtl);
            opts.shrinkToFit = true;
            TextOpts dateOpts = opts;
            dateOpts.dir = Dir::Ltr;
            return box({.align = align, .expand = true},
                       row({.shrink = true}, {text(QString::fromUtf8(word), opts), hgap(6 * scale), text(isoDate(date), dateOpts)}));
        };
        dates = box({.padding = {10, 0, 10, 0}, .expand = true},
                    row({flex(1, dated("الإنتاج", *label.productionDate, Align::Right)),
                         flex(1, dated("الانتهاء", *label.expiryDate, Align::Left))}));
    }

    W price;
    if (parts.price || parts.itemName) {
        const double size = 17 * scale;
        TextOpts amount = labelText(size, Align::Start, Dir::Ltr);
        amount.shrinkToFit = true;
        TextOpts sign = amount;
        sign.dir = Dir::Rtl;
        W priceText = row({.main = MainAxis::Center},
                          {text(DoubleActions::formatCurrency(label.price), amount),
                           label.currency.isEmpty() ? nullptr : hgap(4),
                           label.currency.isEmpty() ? nullptr : text(QStringLiteral("ج.س"), sign)});
        TextOpts name = labelText(size);
        name.maxLines = 2;
        W content = priceText;
        if (parts.itemName && parts.price)
            content = row({.cross = CrossAxis::Center},
                          {flex(1, text(label.itemName, name)), box({.width = 1, .height = 8, .background = QColor(Qt::black)}),
                           hgap(4), flex(1, priceText)});
        else if (parts.itemName)
            content = text(label.itemName, name);
        price = box({.padding = {10, 0, 10, 0}, .expand = true}, content);
    }

    TextOpts shop = labelText(18 * scale);
    shop.clip = true;
    return box({.padding = Insets::all(kPadding), .background = QColor(Qt::white), .align = Align::Center,
                .valign = VAlign::Center, .expand = true},
               column({.cross = CrossAxis::Center, .spacing = 1},
                      {parts.shopName ? text(label.shopName, shop) : nullptr,
                       // On the dot grid, centred within a dot.
                       box({.padding = {bars.left - kPadding, 0, 0, 0}, .align = Align::Left, .expand = true},
                           barcode(bars.symbology, label.barcode,
                                   {.width = bars.width, .height = bars.height, .textSize = parts.digits ? 17 * scale : 0,
                                    .textGap = 3 * scale, .barReduction = kPrinterDot / 2})),
                       dates, price}));
}

struct Fit {
    double scale = 1;
    Parts parts;
};

// The largest texts that fit, leaving texts out in kDropOrder while none do.
Fit fitTexts(const Document& doc, const BarcodeLabel& label, const Bars& bars, double width, double height)
{
    Fit fit{1, Parts{.shopName = !label.shopName.isEmpty(),
                     .dates = label.productionDate && label.expiryDate,
                     .itemName = !label.itemName.isEmpty(),
                     .price = label.price > 0}};
    for (std::size_t dropped = 0;; ++dropped) {
        for (fit.scale = 1; fit.scale >= kMinTextScale - 1e-9; fit.scale -= 0.05)
            if (doc.measure(labelContent(label, bars, fit.scale, fit.parts), width).height() <= height + 0.01) return fit;
        if (dropped == kDropOrder.size()) break;
        fit.parts.*kDropOrder[dropped] = false;
    }
    // The bars alone: a third of the label's height always fits.
    fit.scale = kMinTextScale;
    return fit;
}

QString tooSmallMessage(double widthCm, double heightCm)
{
    const shared::S* active = shared::S::of();
    return (active ? *active : shared::S::english()).labelTooSmallForBarcode(widthCm, heightCm);
}

}  // namespace

BarcodeLabelTooSmall::BarcodeLabelTooSmall(double minWidthCm, double minHeightCm)
    : std::invalid_argument(tooSmallMessage(minWidthCm, minHeightCm).toStdString()),
      minWidthCm(minWidthCm),
      minHeightCm(minHeightCm)
{
}

namespace {

// Where the bars go and how large the texts are: the same on every copy.
struct LabelPlan {
    Bars bars;
    Fit fit;
    W content(const BarcodeLabel& label) const { return labelContent(label, bars, fit.scale, fit.parts); }
};

LabelPlan planLabel(const BarcodeLabel& label, const Document& doc)
{
    if (label.barcode.isEmpty()) throw std::invalid_argument("the unit has no barcode to print");
    const double width = cm(label.widthCm);
    const double height = cm(label.heightCm);
    const Bars bars = barsFor(label, std::max(0.0, width), std::max(0.0, height));
    return {bars, fitTexts(doc, label, bars, width, height)};
}

}  // namespace

QString Invoice80::createBarcode(const BarcodeLabel& label, const QByteArray& font)
{
    if (label.copies < 1) throw std::invalid_argument("at least one label must be printed");
    Document doc(font, QStringLiteral("Barcode ") + label.barcode);
    const LabelPlan plan = planLabel(label, doc);
    const QSizeF size(cm(label.widthCm), cm(label.heightCm));
    for (int i = 0; i < label.copies; ++i) doc.addPage(Page::fixedPage(size, Insets(), plan.content(label), Dir::Rtl));
    return save(doc, QStringLiteral("barcode.pdf"));
}

QImage Invoice80::barcodePicture(const BarcodeLabel& label, const QByteArray& font, double pixelsPerPoint)
{
    const Document doc(font);
    const W content = planLabel(label, doc).content(label);
    const double width = cm(label.widthCm);
    const double height = cm(label.heightCm);
    // Laid out as the PDF writer lays a fixed page out, in the same font.
    content->layout({Qt::RightToLeft, registerFont(font)}, width, true);
    content->stretchTo(height);
    QImage image(std::max(1, qCeil(width * pixelsPerPoint)), std::max(1, qCeil(height * pixelsPerPoint)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.scale(pixelsPerPoint, pixelsPerPoint);
    content->paint(painter, QPointF(0, 0));
    return image;
}

}  // namespace korval
