// Barcode labels: one page per copy, each exactly the label's size.
#include "korval_shared/utils/extensions.h"
#include "korval_shared/utils/invoice_80.h"

#include <stdexcept>

namespace korval {

using namespace pdf;

namespace {

// createBarcode refuses a label that is not wider than this, so the bar width worked out in
// labelContent stays above zero.
constexpr double kBarcodeSideRoom = 25;  // the bars are this much narrower than the label

// An invalid date gives an empty text, which leaves the word beside it standing alone.
QString isoDate(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

W labelContent(const BarcodeLabel& label, double width, double height)
{
    // Stays unset unless both dates are present: a label with only one of them prints neither.
    W dates;
    if (label.productionDate && label.expiryDate) {
        // The word and the date apart, so that the date reads left to right; on a narrow
        // label both are made smaller rather than cut.
        const auto dated = [](const char* word, const QDate& date, Align align) {
            return box({.align = align, .expand = true, .clip = true},
                       row({.shrink = true},
                           {text(QString::fromUtf8(word), {.size = 11, .bold = true, .dir = Dir::Rtl, .shrinkToFit = true}),
                            hgap(6), text(isoDate(date), {.size = 11, .bold = true, .dir = Dir::Ltr, .shrinkToFit = true})}));
        };
        dates = box({.padding = {10, 0, 10, 0}, .expand = true},
                    row({flex(1, dated("الإنتاج", *label.productionDate, Align::Right)),
                         flex(1, dated("لإنتهاء", *label.expiryDate, Align::Left))}));
    }

    W price;
    // The item name is printed only in this row, so a price of zero or below leaves out the name
    // as well as the amount.
    if (label.price > 0) {
        const double size = 17;
        // Name and amount take equal shares on either side of a thin divider. The currency text is
        // not printed itself: any non-empty one adds the fixed sign and its gap, so 1234.5 shows
        // as "1,234.50" with or without it.
        price = box({.padding = {10, 0, 10, 0}, .expand = true},
                    row({.cross = CrossAxis::Center},
                        {flex(1, text(label.itemName, {.size = size, .bold = true, .align = Align::Center, .dir = Dir::Auto,
                                                       .maxLines = 2})),
                         box({.width = 1, .height = 8, .background = QColor(Qt::black)}),
                         flex(1, row({.main = MainAxis::Center},
                                     {hgap(4),
                                      text(DoubleActions::formatCurrency(label.price),
                                           {.size = size, .bold = true, .dir = Dir::Ltr, .shrinkToFit = true}),
                                      label.currency.isEmpty() ? nullptr : hgap(4),
                                      label.currency.isEmpty()
                                          ? nullptr
                                          : text(QStringLiteral("ج.س"), {.size = size, .bold = true, .dir = Dir::Rtl, .shrinkToFit = true})}))}));
    }

    // The barcode follows the label's size, a third of its height, while the text sizes are fixed
    // upper bounds. On a low label the parts can therefore add up to more than its height, which
    // is why createBarcode wraps this in fitHeight.
    return box({.padding = Insets::all(4), .background = QColor(Qt::white), .align = Align::Center, .valign = VAlign::Center,
                .expand = true},
               column({.cross = CrossAxis::Center},
                      {label.shopName.isEmpty()
                           ? nullptr
                           : text(label.shopName, {.size = 18, .bold = true, .align = Align::Center, .dir = Dir::Auto, .clip = true}),
                       barcode(chooseSymbology(label.barcode), label.barcode,
                               {.width = width - kBarcodeSideRoom, .height = height / 3, .textSize = 17, .textGap = 3}),
                       dates, price}));
}

}  // namespace

// All checks come before the document is built, so a refused label throws without reaching save.
QString Invoice80::createBarcode(const BarcodeLabel& label, const QByteArray& font)
{
    if (label.barcode.isEmpty()) throw std::invalid_argument("the unit has no barcode to print");
    if (label.copies < 1) throw std::invalid_argument("at least one label must be printed");
    const double width = cm(label.widthCm);
    const double height = cm(label.heightCm);
    // The comparisons are negated so that NaN is refused too: NaN > 25 is false, as is 25 > 25 for
    // a label exactly as wide as the side room.
    if (!(width > kBarcodeSideRoom) || !(height > 0))
        throw std::invalid_argument("the label is too small for a barcode");

    Document doc(font, QStringLiteral("Barcode ") + label.barcode);
    // Three copies give three pages, each with its own newly built content.
    for (int i = 0; i < label.copies; ++i)
        // A label smaller than its content is drawn scaled down rather than cut off.
        doc.addPage(Page::fixedPage(QSizeF(width, height), Insets(), fitHeight(labelContent(label, width, height)), Dir::Rtl));
    return save(doc, QStringLiteral("barcode.pdf"));
}

}  // namespace korval
