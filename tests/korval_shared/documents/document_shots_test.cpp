// Pictures of the printed documents, as a shopkeeper would look at them: every sale and
// purchase document, the quotations, the shift report and the voucher, an English shop's
// and an Arabic shop's (with the interface in that language), written as
// "<name>-<en|ar>.png" (further pages "-2", "-3" …) into the screenshot folder.
#include "korval_shared/documents/invoice_80.h"
#include "korval_shared/documents/invoice_a4.h"
#include "korval_shared/documents/reports/inventory_pdf_generator.h"
#include "korval_shared/documents/statements/balances_guide_document.h"
#include "korval_shared/documents/statements/general_ledger_documents.h"
#include "korval_shared/utils/app_paths.h"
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

// Builds sample sales, ledgers and reports in memory, turns them into PDFs through the document
// generators, and renders the pages to pictures meant for the eye. shots() is the table that
// drives it: every entry pairs a name with a function that writes one PDF and returns its path.
// The test runs each entry in English and in Arabic, checks that the PDF opens, copies it out and
// renders its pages. The active language is shared state, set before an entry writes, and each PDF
// must be copied before its support directory goes out of scope.
struct Shot {
    const char* name;
    std::function<QString(bool arabic)> write;  // the written PDF
};

// An empty SVG element, so no currency symbol is drawn; the roll documents ask for one, the A4
// calls do not.
QString currency() { return QStringLiteral("<svg/>"); }

// A document built in memory, written where the others are.
QString written(const QByteArray& pdf, const char* name)
{
    const QString path = QStringLiteral("%1/%2.pdf").arg(appSupportDir(), QString::fromLatin1(name));
    QFile file(path);
    // When the file cannot be opened the path is returned all the same, and the trouble surfaces
    // where the test probes the PDF. A file that did open is closed, and so flushed, on return.
    if (file.open(QIODevice::WriteOnly)) file.write(pdf);
    return path;
}

// A customer's statement: each sale names its invoice, a voucher its own note.
StatementUtils customerStatement(bool arabic)
{
    StatementUtils s;
    s.account = Account{.id = QStringLiteral("c1"), .name = samples::tr(arabic, "Jane Buyer", "عبدالرحمن الغامدي"),
                        .accountNo = QStringLiteral("12501"), .type = QStringLiteral("debtor")};
    s.openingBalance = 250;
    double balance = s.openingBalance;
    const struct {
        const char* note;
        double debit, credit;
    } rows[] = {{"Sale 000001245", 115, 0}, {"Sale 000001246", 86.25, 0}, {"V1 receipt from Ahmed", 0, 200},
                {"Return 000001247", 0, 23}, {"Sale 000001248", 1426, 0}};
    int n = 0;
    for (const auto& r : rows) {
        // ++n runs before the date reads n, since initialisers are evaluated in the order they
        // stand. The first entry is therefore 000000311 on 5 March and the last 000000315 on 17
        // March.
        JournalEntry e{.serialNo = QStringLiteral("%1").arg(++n + 310, 9, 10, QLatin1Char('0')),
                       .date = *DateTime::local(2025, 3, 2 + 3 * n), .note = QString::fromLatin1(r.note)};
        JournalEntryLine l{.accountId = QStringLiteral("c1"), .debit = r.debit, .credit = r.credit};
        e.lines = {l};
        // A debit raises what the customer owes and a credit lowers it. From 250 the balances run
        // 365, 451.25, 251.25, 228.25 and 1654.25, the last being the closing balance.
        balance += r.debit - r.credit;
        s.segments.push_back({e, l, balance});
    }
    s.closingBalance = balance;
    return s;
}

// The cash box's ledger: the program's notes in Arabic, a person's Latin note in its
// order, long narrations wrapped, over two pages that both say what they are.
QByteArray cashLedger()
{
    GeneralLedgerSection s{.account = {.accountId = QStringLiteral("a"), .accountNo = QStringLiteral("12101"),
                                       .name = QStringLiteral("الخزينة الرئيسية"), .debtor = true, .openingCents = 1250000}};
    s.carriedCents = s.account.openingCents;
    qint64 balance = s.account.openingCents;
    const char* notes[] = {"Cash", "Sale 000004512", "V1 receipt from Ahmed", "Cash refund",
                           "Monthly rent of the north warehouse, block 7, paid in cash to the landlord's agent", "E-Payment"};
    for (int i = 0; i < 36; ++i) {
        // Two lines in, then one out. Starting from 1250000 cents, the balance goes to 1437540,
        // 1626197 and then, after the first outgoing 189774, to 1436423.
        const bool in = i % 3 != 2;
        const qint64 cents = 187540 + 1117 * i;
        balance += in ? cents : -cents;
        (in ? s.account.debitCents : s.account.creditCents) += cents;
        // Days stay within 1 to 28: i = 28 starts again at 2025-12-01. The voucher flag falls on
        // the lines whose note is the third in the list, and every line fills only one of debit
        // and credit.
        s.lines.push_back({.date = QStringLiteral("2025-12-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')), .voucher = i % 6 == 2,
                           .note = QString::fromLatin1(notes[i % 6]), .otherName = QStringLiteral("المبيعات"),
                           .reference = QStringLiteral("%1").arg(4500 + i, 9, 10, QLatin1Char('0')),
                           .debitCents = in ? cents : 0, .creditCents = in ? 0 : cents, .balanceCents = balance});
    }
    // Has to be set before s is copied into the sections below; it equals the opening plus debits
    // less credits.
    s.account.closingCents = balance;
    return GeneralLedgerDocuments::detailed(test::font(), {QDate(2025, 12, 1), QDate(2025, 12, 31)},
                                            {.first = 1, .last = 36, .total = 36, .sections = {s}})
        .toPdf();
}

// Expenses holding purchase returns, a credit: the box is the signed sum of its lines.
QByteArray balancesSummary()
{
    BalancesGuideContent c{.period = {QDate(2025, 1, 1), QDate(2025, 12, 31)}};
    const auto heading = [](const char* no, const char* name, bool debtor, qint64 cents) {
        return GuideAccount{QString::fromLatin1(no), QString::fromUtf8(name), true, debtor, cents, 1};
    };
    // Headings on the group's own side add and those on the other side take off. For group 5 in
    // cents: 923450 - 37786 + 150000 + 11827327 = 12862991. The group figures are typed in, so a
    // changed heading needs its group changed too.
    c.groups = {{.digit = QStringLiteral("1"), .cents = 15432075, .debtor = true,
                 .headings = {heading("12", "الأصول المتداولة", true, 15432075)}},
                {.digit = QStringLiteral("4"), .cents = 5237670, .debtor = false,
                 .headings = {heading("42", "صافي المبيعات", false, 5237670)}},
                {.digit = QStringLiteral("5"), .cents = 12862991, .debtor = true,
                 .headings = {heading("51", "المصروفات العمومية", true, 923450), heading("52", "مردودات المشتريات", false, 37786),
                              heading("53", "مصروفات البيع", true, 150000), heading("54", "صافي المشتريات", true, 11827327)}}};
    return BalancesGuideDocument::pdf(c, QStringLiteral("summary"), test::font());
}

InventoryReportData inventory()
{
    InventoryReportData data;
    data.startDate = *DateTime::local(2025, 5, 1);
    data.endDate = *DateTime::local(2025, 5, 31, 23, 59);
    data.generatedAt = *DateTime::local(2025, 6, 1, 8, 5);
    const char* names[][2] = {{"فول مدمس بالطحينة", "Fava Beans with Tahini"}, {"زيت زيتون بكر ممتاز معصور على البارد", "Extra Virgin Olive Oil, Cold Pressed"},
                              {"أرز بسمتي", "Basmati Rice"}, {"شاي أخضر", "Green Tea"}};
    for (int i = 0; i < 44; ++i) {
        // data holds pointers, so each row needs an object of its own; one shared report would
        // show the last values in every row.
        auto r = std::make_shared<InventoryItemReport>();
        r->bilingualItemName = QString::fromUtf8(names[i % 4][0]) + QStringLiteral(" / ") + QString::fromLatin1(names[i % 4][1]) +
                               QStringLiteral(" %1").arg(i + 1);
        r->bilingualPrimaryUnit = QStringLiteral("قطعة / Piece");
        r->currentQty = 10 + i;
        r->salesCount = 3 + i % 5;
        r->purchasesCount = 1 + i % 2;
        r->totalSalesPrice = 100.25 * (i + 1);
        r->totalPurchasePrice = 60.5 * (i + 1);
        r->grossMargin = 25.9;
        data.totals.totalItemLineRevenue += r->totalSalesPrice;
        data.totals.totalPurchaseAmount += r->totalPurchasePrice;
        data.itemReports.push_back(r);
    }
    // These three are typed in rather than summed: the count has to match the loop, and the other
    // two do not move when the rows change.
    data.totals.totalItems = 44;
    data.totals.totalSalesAmount = 114563.44;
    data.totals.totalGrossMargin = 21.2;
    return data;
}

// The functions only run when the test calls them, by which time the language and the support
// directory are set; building the table writes nothing. The general ledger and balances entries
// ignore the flag, so their sample data is the same in both runs.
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
             // A return goes through the same call as a sale, with an empty optional where a sale
             // passes its number and a document number added at the end.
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
             // The later time goes before the font and the earlier one last. Both have the same
             // type, so swapping them would still compile.
             return Invoice80::createSession(currency(), samples::shop(ar), *DateTime::local(2025, 3, 7, 21, 5), font(),
                                             samples::shift(ar), *DateTime::local(2025, 3, 7, 8, 0));
         }},
        {"account-statement-a4",
         [](bool ar) {
             // Here too the end of the period precedes its start. The statement's entries, 5 to 17
             // March, fall inside it.
             return InvoiceA4::createAccountStatement(samples::shop(ar), *DateTime::local(2025, 3, 31), font(),
                                                      *DateTime::local(2025, 3, 1), customerStatement(ar),
                                                      samples::tr(ar, "Amal Hassan", "أمل حسن"));
         }},
        {"general-ledger-a4", [](bool) { return written(cashLedger(), "general_ledger"); }},
        {"balances-summary-a4", [](bool) { return written(balancesSummary(), "balances_summary"); }},
        {"inventory-a4",
         [](bool ar) {
             pdf::Document doc = InventoryPdfGenerator::a4Document(samples::shop(ar), font(), inventory(), samples::tr(ar, "Amal", "أمل"));
             return written(doc.toPdf(), "inventory");
         }},
        {"sales-report-a4",
         [](bool ar) {
             SalesUtils report;
             report.generateData({samples::sale(ar), samples::saleBeforeTax(ar)}, std::nullopt, std::nullopt);
             return InvoiceA4::createSalesReport(samples::shop(ar), *DateTime::local(2025, 3, 31), font(), report,
                                                 *DateTime::local(2025, 3, 1));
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
            // Must stand before the write, which puts its file there, and lasts until the end of
            // this pass, so the copy below comes in time.
            test::ScopedAppSupportDir support;
            const QString pdf = shot.write(arabic);
            const PdfProbe probe = PdfProbe::fromFile(pdf);
            ASSERT_TRUE(probe.ok()) << shot.name;
            const QString base = QStringLiteral("%1/%2-%3").arg(dir, QString::fromLatin1(shot.name),
                                                                arabic ? QStringLiteral("ar") : QStringLiteral("en"));
            // The file too, for tools/render_pdf.sh and pdftotext.
            QFile::remove(base + QStringLiteral(".pdf"));
            // QFile::copy does not replace an existing file, so a PDF left by an earlier run has
            // to be removed first for this to succeed.
            EXPECT_TRUE(QFile::copy(pdf, base + QStringLiteral(".pdf")));
            for (int page = 0; page < probe.pages(); ++page) {
                const QString name = base + (page == 0 ? QString() : QStringLiteral("-%1").arg(page + 1)) + QStringLiteral(".png");
                // A PDF point is 1/72 inch, so this scale gives 150 dots per inch: an A4 page,
                // about 595 points wide, becomes some 1240 pixels. The decimal in 150.0 matters,
                // as 150 / 72 in integers is 2.
                EXPECT_TRUE(probe.render(page, 150.0 / 72).save(name)) << name.toStdString();
            }
        }
    }
    // Tests running later in the same process would otherwise find the interface in Arabic, the
    // last language set.
    ActiveLanguage::set(previous);
}
