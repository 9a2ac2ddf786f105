/*
 * Stacks centred lines in English and Arabic into one column and saves it as a one-page document,
 * on a fixed A4 page or on the 80 mm invoice's roll.
 */
#include "korval_shared/documents/printer_test_page.h"

#include "korval_shared/documents/invoice_80.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"
#include "korval_shared/utils/date_time.h"

namespace korval {

void writePrinterTestPage(const PosPrinter& printer, const QByteArray& font, const QString& path)
{
    using namespace pdf;
    const TextOpts big{.size = 18, .bold = true, .align = Align::Center, .dir = Dir::Auto};
    const TextOpts small{.size = 12, .align = Align::Center, .dir = Dir::Auto};
    W content = column({.cross = CrossAxis::Center, .spacing = 4},
                       {text(QStringLiteral("Printer test"), big), text(QStringLiteral("اختبار الطابعة"), big),
                        text(printer.name, small), text(printer.address, small),
                        text(Invoice80::dateTimeText(DateTime::now()), small),
                        pdf::rule({.thickness = 1, .band = 8, .color = Qt::black})});
    Document doc(font, QStringLiteral("Printer test"));
    // Only the exact string "A4" gets the fixed page. Any other type, an empty one included, goes
    // to the roll, with the same content wrapped by pageBlock.
    if (printer.type == QLatin1String("A4")) doc.addPage(Page::fixedPage(kA4, Insets::all(40), content, Dir::Ltr));
    else doc.addPage(Invoice80::rollPage(Invoice80::pageBlock({content})));
    doc.save(path);
}

}  // namespace korval
