// Pictures of the printed documents, as a shopkeeper would look at them: every sale and
// purchase document, the quotations, the shift report and the voucher, an English shop's
// and an Arabic shop's (with the interface in that language), written as
// "<name>-<en|ar>.png" (further pages "-2", "-3" …) into the screenshot folder.
#include "korval_shared/documents/invoice_80.h"
#include "korval_shared/documents/invoice_a4.h"
#include "korval_shared/l10n/active_language.h"

#include "pdf_probe.h"
#include "sample_documents.h"
#include "test_support.h"

#include <QFile>

#include <functional>

#include <gtest/gtest.h>

using namespace korval;
using korval::test::PdfProbe;
namespace samples = korval::test::samples;

namespace {

struct Shot {
    const char* name;
    std::function<QString(bool arabic)> write;  // the written PDF
};

QString currency() { return QStringLiteral("<svg/>"); }

const std::vector<Shot>& shots()
{
    using test::font;
    static const std::vector<Shot> all = {
        {"receipt-80mm",
         [](bool ar) { return Invoice80::createSell(currency(), samples::shop(ar), font(), std::nullopt, samples::sale(ar), 41); }},
        {"invoice-a4",
         [](bool ar) { return InvoiceA4::createSell(samples::shop(ar), font(), std::nullopt, samples::sale(ar), 41); }},
        // Lines that do not work out with their tax print before it.
        {"invoice-a4-before-tax",
         [](bool ar) { return InvoiceA4::createSell(samples::shop(ar), font(), std::nullopt, samples::saleBeforeTax(ar), 42); }},
        {"receipt-80mm-before-tax",
         [](bool ar) {
             return Invoice80::createSell(currency(), samples::shop(ar), font(), std::nullopt, samples::saleBeforeTax(ar), 42);
         }},
        {"sale-return-80mm",
         [](bool ar) {
             return Invoice80::createSell(currency(), samples::shop(ar), font(), std::nullopt, samples::saleReturn(ar),
                                          std::nullopt, QStringLiteral("000000321"));
         }},
        {"sale-return-a4",
         [](bool ar) {
             return InvoiceA4::createSell(samples::shop(ar), font(), std::nullopt, samples::saleReturn(ar), std::nullopt,
                                          QStringLiteral("000000321"));
         }},
        {"purchase-80mm",
         [](bool ar) { return Invoice80::createBuy(samples::purchase(ar), currency(), samples::shop(ar), font(), std::nullopt); }},
        {"purchase-a4", [](bool ar) { return InvoiceA4::createBuy(samples::purchase(ar), samples::shop(ar), std::nullopt); }},
        {"purchase-return-80mm",
         [](bool ar) {
             return Invoice80::createBuy(samples::purchaseReturn(ar), currency(), samples::shop(ar), font(), std::nullopt,
                                         QStringLiteral("000000042"));
         }},
        {"purchase-return-a4",
         [](bool ar) {
             return InvoiceA4::createBuy(samples::purchaseReturn(ar), samples::shop(ar), std::nullopt, QStringLiteral("000000042"));
         }},
        {"purchase-order-80mm",
         [](bool ar) {
             return Invoice80::createPurchaseOrder(currency(), samples::shop(ar), font(), std::nullopt, samples::purchaseOrder(ar));
         }},
        {"price-preview-80mm",
         [](bool ar) {
             return Invoice80::createPricePreview(currency(), samples::shop(ar), font(), std::nullopt, samples::pricePreview(ar));
         }},
        {"shift-report-80mm",
         [](bool ar) {
             return Invoice80::createSession(currency(), samples::shop(ar), *DateTime::local(2025, 3, 7, 21, 5), font(),
                                             samples::shift(ar), *DateTime::local(2025, 3, 7, 8, 0));
         }},
        {"voucher-a4",
         [](bool ar) {
             return InvoiceA4::createBond(samples::voucher(ar), samples::shop(ar), samples::tr(ar, "Cash box", "الصندوق"),
                                          std::nullopt, samples::purchase(ar).supplierName);
         }},
    };
    return all;
}

}  // namespace

TEST(DocumentShotsTest, EveryDocumentInBothLanguages)
{
    const UiLanguage previous = ActiveLanguage::current();
    const QString dir = test::screenshotDir();
    for (const Shot& shot : shots()) {
        for (const bool arabic : {false, true}) {
            ActiveLanguage::set(arabic ? UiLanguage::Arabic : UiLanguage::English);
            test::ScopedAppSupportDir support;
            const QString pdf = shot.write(arabic);
            const PdfProbe probe = PdfProbe::fromFile(pdf);
            ASSERT_TRUE(probe.ok()) << shot.name;
            const QString base = QStringLiteral("%1/%2-%3").arg(dir, QString::fromLatin1(shot.name),
                                                                arabic ? QStringLiteral("ar") : QStringLiteral("en"));
            // The file too, for tools/render_pdf.sh and pdftotext.
            QFile::remove(base + QStringLiteral(".pdf"));
            EXPECT_TRUE(QFile::copy(pdf, base + QStringLiteral(".pdf")));
            for (int page = 0; page < probe.pages(); ++page) {
                const QString name = base + (page == 0 ? QString() : QStringLiteral("-%1").arg(page + 1)) + QStringLiteral(".png");
                EXPECT_TRUE(probe.render(page, 150.0 / 72).save(name)) << name.toStdString();
            }
        }
    }
    ActiveLanguage::set(previous);
}
