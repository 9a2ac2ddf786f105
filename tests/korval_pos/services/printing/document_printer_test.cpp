/*
 * Drives DocumentPrinter through sales, purchases, vouchers, plain files, barcodes and test pages
 * without a real printer. The fixture hands the printer a recording program in place of the print
 * command and routes reported failures through the shared AlertStack into a capture object. A test
 * builds a PrintSetup from the small helpers, calls one print method, then compares the returned
 * outcome with the recorded runs and the captured alerts. Recorded runs and alerts pile up within
 * a test, so expected counts depend on the order of the steps and on where the recordings are
 * cleared.
 */
#include "korval_pos/l10n/printing_text.h"
#include "korval_pos/services/alert_stack.h"
#include "korval_pos/services/printing/document_printer.h"
#include "korval_shared/l10n/active_language.h"
#include "korval_shared/utils/log.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"

#include "pdf_probe.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace korval;
using korval::test::PdfProbe;

namespace {

// Stands in for the printing program: records each call with what the file held then.
class RecordingProgram final : public PrinterProgram {
public:
    // A snapshot taken while the run is in progress. Kitchen tickets and test pages are deleted
    // once sent, so their content can't be read back from disk after the print method returns.
    struct Call {
        QString path;
        QString address;
        bool existed = false;
        QString text;
        QString printedLines;  // as laid out, one printed line to a line
    };
    std::vector<Call> calls;
    // Keyed by the full address such as "queue-Main", not by the printer's name. An entry stays in
    // force for later runs in the same test until it is removed.
    QHash<QString, PrintRun> results;  // by printer address; printed otherwise

    // Records the call before looking up the result, so runs that are told to fail still count in
    // calls. The path is probed only when the file exists; otherwise both text fields stay empty
    // and existed is false.
    PrintRun print(const QString& path, const QString& address) override
    {
        Call c{path, address, QFile::exists(path), {}, {}};
        if (c.existed) {
            const PdfProbe probe = PdfProbe::fromFile(path);
            c.text = probe.text();
            // Ending each line with a newline lets a test search for a phrase that must sit
            // together on one printed line, which the plain text of the probe is not used for.
            for (int page = 0; page < probe.pages(); ++page)
                for (const QString& line : probe.lines(page)) c.printedLines += line + QLatin1Char('\n');
        }
        calls.push_back(c);
        // A default PrintRun counts as a successful run, so a test lists just the printers that
        // should fail.
        return results.value(address, PrintRun{});
    }
};

// Installs itself as the presenter of the process-wide AlertStack for its lifetime. The presenter
// holds this object's address, so the destructor must unhook it, and a copied or moved instance
// would not receive the alerts. Two live captures would replace each other's presenter.
class AlertCapture {
public:
    struct Alert {
        MessageData message;
        bool isError;
    };
    std::vector<Alert> alerts;
    AlertCapture()
    {
        AlertStack::instance().setPresenter([this](const MessageData& m, bool e) { alerts.push_back({m, e}); });
    }
    ~AlertCapture() { AlertStack::instance().setPresenter({}); }
};

// The address is built to differ from the name ("Main" becomes "queue-Main"). An expectation on
// the address therefore fails if the name was passed to the program by mistake.
PosPrinter printer(const QString& name, const QString& type, bool primary, QStringList categories = {})
{
    PosPrinter p;
    p.id = name;
    p.name = name;
    p.address = QStringLiteral("queue-") + name;
    p.type = type;
    p.isPrimary = primary;
    p.categories = std::move(categories);
    return p;
}

// One unit at 10, so three of these lines add up to the total of 30 that sale() sets.
SellItem line(const QString& name, const QString& category)
{
    SellItem l;
    l.name = name;
    l.category = category;
    l.qty = 1;
    l.price = 10;
    return l;
}

PrintSetup setup(std::vector<PosPrinter> printers)
{
    PrintSetup s;
    s.printers = std::move(printers);
    Device shop;
    shop.shopName = QStringLiteral("Korval Cafe");
    s.shop = shop;
    s.font = pdf::bundledFont(pdf::BundledFont::Regular);
    // Gives the two category ids readable names that share no text with the ids, so a ticket
    // showing "cat-a" instead of "Grill" is noticed. An id such as "cat-z" has no entry here.
    s.categoryNames = {{QStringLiteral("cat-a"), QStringLiteral("Grill")}, {QStringLiteral("cat-b"), QStringLiteral("Drinks")}};
    return s;
}

// Lines of categories A, B, A.
Sell sale()
{
    // Category A appears on the first and third line with B between them, so a ticket that holds
    // both A lines proves grouping over the whole sale and not just over neighbouring lines.
    Sell s;
    s.invoiceNo = QStringLiteral("000000007");
    s.userName = QStringLiteral("Cashier");
    s.type = QStringLiteral("Cash");
    s.total = 30;
    s.cash = 30;
    s.items = {line(QStringLiteral("Burger"), QStringLiteral("cat-a")), line(QStringLiteral("Cola"), QStringLiteral("cat-b")),
               line(QStringLiteral("Steak"), QStringLiteral("cat-a"))};
    return s;
}

// The last two settings have nothing to do with order numbers. They are given values so that
// comparing toString() shows whether the advanced options still carry the rest of the settings.
InvoiceOptionsDetails orderNumbers(bool on, int counter)
{
    InvoiceOptionsDetails o;
    o.orderNoEnabled = on;
    o.orderNoCounter = counter;
    o.fastSellMode = true;
    o.quickPresets = {5, 10};
    return o;
}

// As the shell shows them: a card in the view's language.
void shownAsCard(const PrintFailure& failure) { AlertStack::instance().showAlert(printFailureCard(failure), true); }

// What the user read on the card.
template <class Outcome>
QString errorOf(const Outcome& outcome)
{
    // Works for both outcome types used here, as each has an optional failure. Without a failure
    // the result is a null string, so a contains() check on it fails instead of crashing.
    return outcome.failure ? printFailureCard(*outcome.failure).message : QString();
}

class DocumentPrinterTest : public ::testing::Test {
protected:
    // Declaration order matters: printing refers to program, so program has to be built first and
    // destroyed last. The temporary support directory comes before them all and is where
    // invoice.pdf is expected.
    test::ScopedAppSupportDir dir;
    RecordingProgram program;
    AlertCapture alerts;
    DocumentPrinter printing{program, shownAsCard};
};

// Expected runs, in order: the receipt to Main, ticket A to P1, ticket B to P1, ticket B to P2.
// With three lines in two categories, this tells printing per category apart from printing per
// line.
TEST_F(DocumentPrinterTest, SaleThenKitchenTicketsPerCategoryAndTheCounterAdvances)
{
    // P1 lists A; P1 and P2 list B; the primary lists nothing.
    const auto s = setup({printer("Main", "80mm", true), printer("P1", "80mm", false, {"cat-a", "cat-b"}),
                          printer("P2", "80mm", false, {"cat-b"})});
    const SellPrintOutcome out = printing.printSell(sale(), s, orderNumbers(true, 41));

    EXPECT_TRUE(out.printed);
    EXPECT_TRUE(alerts.alerts.empty());
    // Asserted, not just expected, because the checks below index calls up to 3 and would read
    // past the end of a shorter vector.
    ASSERT_EQ(program.calls.size(), 4u);
    EXPECT_EQ(program.calls[0].path, dir.filePath(QStringLiteral("invoice.pdf")));
    EXPECT_EQ(program.calls[0].address, QStringLiteral("queue-Main"));
    EXPECT_TRUE(program.calls[0].text.contains(QStringLiteral("41")));
    const QString expectedAddresses[] = {"queue-P1", "queue-P1", "queue-P2"};
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(program.calls[i].address, expectedAddresses[i - 1]);
        EXPECT_TRUE(program.calls[i].existed);
        // Tickets go to the system temp directory, unlike the receipt in the support directory.
        // Both sides are made absolute so that the comparison is between like forms of the path.
        EXPECT_EQ(QFileInfo(program.calls[i].path).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
        // Read together with the check on existed: the ticket was on disk during the run and is
        // gone by the time printSell returns.
        EXPECT_FALSE(QFile::exists(program.calls[i].path)) << "ticket left behind";
        EXPECT_TRUE(program.calls[i].text.contains(QStringLiteral("41")));
    }
    // Ticket A holds both grill lines under the category's name; B goes to both printers.
    EXPECT_TRUE(program.calls[1].text.contains(QStringLiteral("--- Grill ---")));
    EXPECT_TRUE(program.calls[1].text.contains(QStringLiteral("Burger")));
    EXPECT_TRUE(program.calls[1].text.contains(QStringLiteral("Steak")));
    EXPECT_FALSE(program.calls[1].text.contains(QStringLiteral("cat-a")));
    EXPECT_TRUE(program.calls[2].text.contains(QStringLiteral("--- Drinks ---")));
    // One file serves both printers of category B, so it must not be removed until the last of
    // them has been sent. Different categories get different files.
    EXPECT_EQ(program.calls[2].path, program.calls[3].path);
    EXPECT_NE(program.calls[1].path, program.calls[2].path);

    // Counts tickets sent, not files written: A to one printer plus B to two printers gives 3,
    // from two files.
    EXPECT_EQ(out.kitchenTickets, 3);
    ASSERT_TRUE(out.nextOptions);
    EXPECT_EQ(out.nextOptions->orderNoCounter, 42);
    InvoiceOptionsDetails expected = orderNumbers(true, 42);
    EXPECT_EQ(out.nextOptions->toString(), expected.toString());
}

TEST_F(DocumentPrinterTest, OrderNumbersOffPrintsTheReceiptOnly)
{
    // Both printers list a category of the sale, and even the primary does, so the missing tickets
    // can be due only to order numbers being off. An empty nextOptions means the counter of 41 is
    // left alone.
    const auto s = setup({printer("Main", "80mm", true, {"cat-a"}), printer("P1", "80mm", false, {"cat-a", "cat-b"})});
    const SellPrintOutcome out = printing.printSell(sale(), s, orderNumbers(false, 41));
    EXPECT_TRUE(out.printed);
    ASSERT_EQ(program.calls.size(), 1u);
    EXPECT_FALSE(program.calls[0].text.contains(QStringLiteral("Order No")));
    EXPECT_FALSE(out.nextOptions);
}

TEST_F(DocumentPrinterTest, TheOrderCounterAfterItsLastNineDigitNumberStartsAgainAtOne)
{
    const auto s = setup({printer("Main", "80mm", true)});
    // Adding one to 999999999 would give a ten-digit number. The counter goes to 1, not 0, and the
    // sale itself still counts as numbered.
    const SellPrintOutcome out = printing.printSell(sale(), s, orderNumbers(true, 999999999));
    ASSERT_TRUE(out.nextOptions);
    EXPECT_EQ(out.nextOptions->orderNoCounter, 1);
}

TEST_F(DocumentPrinterTest, UnlistedAndEmptyCategoriesGetNoTicket)
{
    // A printer saved without categories receives nothing, also for lines without one.
    Sell s = sale();
    // Soup has an empty category and Cake has one that no printer lists. P1's list is empty too,
    // which must not be taken as a match for Soup. The single run is the receipt.
    s.items = {line(QStringLiteral("Soup"), QString()), line(QStringLiteral("Cake"), QStringLiteral("cat-z"))};
    const auto st = setup({printer("Main", "80mm", true), printer("P1", "80mm", false, {})});
    const SellPrintOutcome out = printing.printSell(s, st, orderNumbers(true, 5));
    EXPECT_EQ(program.calls.size(), 1u);
    ASSERT_TRUE(out.nextOptions);
    EXPECT_EQ(out.nextOptions->orderNoCounter, 6);

    // A sale without lines: no ticket, the counter still advances.
    program.calls.clear();
    s.items.clear();
    const SellPrintOutcome empty = printing.printSell(s, st, orderNumbers(true, 6));
    EXPECT_EQ(program.calls.size(), 1u);
    EXPECT_EQ(empty.nextOptions->orderNoCounter, 7);
}

TEST_F(DocumentPrinterTest, NoPrimaryPrinterOrNoShopIsReportedAndNothingIsPrinted)
{
    const auto noPrimary = setup({printer("P1", "80mm", false, {"cat-a"})});
    const SellPrintOutcome out = printing.printSell(sale(), noPrimary, orderNumbers(true, 41));
    // The document is written before the primary printer is looked up, which is why the file
    // exists although the program was never called. With no receipt printed, the counter does not
    // move and no ticket goes to P1, though it lists cat-a.
    EXPECT_FALSE(out.printed);
    EXPECT_TRUE(program.calls.empty());
    EXPECT_FALSE(out.nextOptions);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("invoice.pdf"))));  // written, not printed
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_TRUE(alerts.alerts[0].isError);
    EXPECT_EQ(alerts.alerts[0].message.title, QStringLiteral("Printing failed"));
    EXPECT_TRUE(alerts.alerts[0].message.message.contains(QStringLiteral("primary printer")));
    // The same failure travels both ways, to the presenter and back in the outcome, so both must
    // render to the same text.
    EXPECT_EQ(errorOf(out), alerts.alerts[0].message.message);

    // Clears the file left by the first half; otherwise the later check that nothing was written
    // would find the old one.
    QFile::remove(dir.filePath(QStringLiteral("invoice.pdf")));
    auto noShop = setup({printer("Main", "80mm", true)});
    noShop.shop.reset();
    const SellPrintOutcome without = printing.printSell(sale(), noShop, orderNumbers(true, 41));
    EXPECT_FALSE(without.printed);
    EXPECT_TRUE(program.calls.empty());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("invoice.pdf"))));
    EXPECT_EQ(alerts.alerts.size(), 2u);

    // Alerts speak the view's language.
    ActiveLanguage::set(UiLanguage::Arabic);
    // An empty printer list has no primary printer, which is enough to raise an alert; x.pdf is
    // never created. The language is set back before the next ASSERT, since a failing ASSERT
    // leaves the test at once and would carry Arabic into later tests.
    printing.printFile(dir.filePath(QStringLiteral("x.pdf")), {});
    ActiveLanguage::set(UiLanguage::NoView);
    ASSERT_EQ(alerts.alerts.size(), 3u);
    EXPECT_EQ(alerts.alerts[2].message.title, QStringLiteral("تعذرت الطباعة"));
}

TEST_F(DocumentPrinterTest, FailedRunsReachTheUser)
{
    // The receipt's run fails: no ticket, the counter stays.
    const auto s = setup({printer("Main", "80mm", true), printer("P1", "80mm", false, {"cat-a"}),
                          printer("P2", "80mm", false, {"cat-a"})});
    // The printer's name, the exit code and the program's own error text must all reach the
    // message, so each has a distinct value to look for.
    program.results[QStringLiteral("queue-Main")] = PrintRun{PrintRun::Outcome::Failed, 3, QStringLiteral("queue disabled")};
    SellPrintOutcome out = printing.printSell(sale(), s, orderNumbers(true, 41));
    EXPECT_FALSE(out.printed);
    EXPECT_EQ(program.calls.size(), 1u);
    EXPECT_FALSE(out.nextOptions);
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_TRUE(alerts.alerts[0].message.message.contains(QStringLiteral("Main")));
    EXPECT_TRUE(alerts.alerts[0].message.message.contains(QStringLiteral("code 3")));
    EXPECT_TRUE(alerts.alerts[0].message.message.contains(QStringLiteral("queue disabled")));

    // A kitchen printer fails: logged and shown, the next printer still prints.
    program.results.clear();
    // Results and calls are reset, but alerts are not: the alert from the first half stays, so one
    // new alert makes the count 2.
    program.calls.clear();
    program.results[QStringLiteral("queue-P1")] = PrintRun{PrintRun::Outcome::TimedOut, -1, {}};
    LogCapture log;
    out = printing.printSell(sale(), s, orderNumbers(true, 41));
    EXPECT_TRUE(out.printed);
    // Main, the failed attempt on P1, then P2. The ticket count below is 1 because the timed-out
    // run is not counted, while the counter still goes from 41 to 42: it depends on the receipt,
    // not on the tickets.
    ASSERT_EQ(program.calls.size(), 3u);
    EXPECT_EQ(program.calls[2].address, QStringLiteral("queue-P2"));
    EXPECT_TRUE(log.containsPrefix(QStringLiteral("Failed to print to printer P1: ")));
    EXPECT_EQ(alerts.alerts.size(), 2u);
    EXPECT_EQ(out.kitchenTickets, 1);
    ASSERT_TRUE(out.nextOptions);
    EXPECT_EQ(out.nextOptions->orderNoCounter, 42);
}

TEST_F(DocumentPrinterTest, A4PrimaryPrinterUsesTheA4Layout)
{
    const auto s = setup({printer("Office", "A4", true)});
    // By default the A4 tax invoice is written and printed.
    const SellPrintOutcome a4 = printing.printSell(sale(), s, orderNumbers(false, 1));
    EXPECT_TRUE(a4.printed);
    ASSERT_EQ(program.calls.size(), 1u);
    EXPECT_EQ(program.calls[0].path, dir.filePath(QStringLiteral("invoice.pdf")));
    // A4 is 210 mm wide, which is 210 / 25.4 * 72 = 595.3 points, hence the tolerance of 1. The
    // file is opened again after the call, so the sale's document has to outlive printing.
    EXPECT_NEAR(PdfProbe::fromFile(a4.documentPath).pageSize().width(), 595, 1);
    EXPECT_TRUE(program.calls[0].text.contains(QStringLiteral("000000007")));
    program.calls.clear();

    // Without the layout installed the sale is not printed, and the user is told.
    printing.setA4SellLayout({});
    EXPECT_FALSE(printing.printSell(sale(), s, orderNumbers(false, 1)).printed);
    EXPECT_EQ(alerts.alerts.size(), 1u);

    // Starts at -1 so that a layout that was never called, or was called without an order number,
    // can't pass for one that received 9.
    std::optional<int> seenOrderNo = -1;
    std::optional<QString> seenOriginal;
    // A layout writes its own file and returns the path, and the printer sends exactly that path.
    // The lambda holds references to locals of this test, so it must not run after the test body
    // ends.
    printing.setA4SellLayout([&](const Device& shop, const QByteArray&, const std::optional<QByteArray>&, const Sell& sold,
                                 std::optional<int> orderNo, const std::optional<QString>& original) {
        seenOrderNo = orderNo;
        seenOriginal = original;
        EXPECT_EQ(shop.shopName, QStringLiteral("Korval Cafe"));
        EXPECT_EQ(sold.invoiceNo, QStringLiteral("000000007"));
        const QString path = dir.filePath(QStringLiteral("a4.pdf"));
        test::writeFile(path, "%PDF-1.4");
        return path;
    });
    const SellPrintOutcome out = printing.printSell(sale(), s, orderNumbers(true, 9));
    EXPECT_TRUE(out.printed);
    EXPECT_EQ(seenOrderNo, 9);
    // A plain sale corrects nothing, so the layout must get an empty optional here.
    EXPECT_FALSE(seenOriginal);
    ASSERT_FALSE(program.calls.empty());
    EXPECT_EQ(program.calls[0].path, dir.filePath(QStringLiteral("a4.pdf")));
    EXPECT_EQ(program.calls[0].address, QStringLiteral("queue-Office"));

    // A return reaches the layout with the invoice it corrects.
    Sell ret = sale();
    ret.type = QStringLiteral("Return");
    EXPECT_TRUE(printing.printSell(ret, s, orderNumbers(false, 1), QStringLiteral("000000003")).printed);
    EXPECT_EQ(seenOriginal, QStringLiteral("000000003"));
}

TEST_F(DocumentPrinterTest, ACorrectionSaysWhatItIsAndWhatItCorrects)
{
    // Both paper sizes are checked because they take different layouts, and the wording has to
    // hold on each. Clearing calls at the start of a pass keeps index 0 on the current paper.
    Sell note = sale();
    note.type = QStringLiteral("CreditNote");
    for (const char* paper : {"80mm", "A4"}) {
        program.calls.clear();
        const auto s = setup({printer("Main", QString::fromLatin1(paper), true)});
        EXPECT_TRUE(printing.printSell(note, s, orderNumbers(false, 1), QStringLiteral("000000003")).printed) << paper;
        ASSERT_EQ(program.calls.size(), 1u) << paper;
        // Uses the laid-out lines, so the label and the number "#000000003" must stand on the same
        // printed line. The reference points into calls and is valid until the next pass clears
        // it.
        const QString& text = program.calls[0].printedLines;
        EXPECT_TRUE(text.contains(QStringLiteral("Credit note"))) << paper << "\n" << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Original invoice: #000000003"))) << paper << "\n" << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Tax Invoice"))) << paper;
    }
}

TEST_F(DocumentPrinterTest, FilesBarcodesAndTestPages)
{
    const QString file = dir.filePath(QStringLiteral("session.pdf"));
    test::writeFile(file, "%PDF-1.4");
    // The primary printer is second in the list, so taking the first entry would send the file to
    // queue-A and fail. The printer's paper type plays no part: the finished file is sent as it
    // is.
    EXPECT_TRUE(printing.printFile(file, {printer("A", "80mm", false), printer("B", "A4", true)}).printed);
    ASSERT_EQ(program.calls.size(), 1u);
    EXPECT_EQ(program.calls[0].path, file);
    EXPECT_EQ(program.calls[0].address, QStringLiteral("queue-B"));

    // The given string is used as the address unchanged, with no printer list and no search for a
    // primary one.
    EXPECT_TRUE(printing.printBarcodeFile(file, QStringLiteral("Label Printer")).printed);
    EXPECT_EQ(program.calls.back().address, QStringLiteral("Label Printer"));

    // The test page is a real page in the printer's paper size, sent and then removed.
    for (const QString& type : {QStringLiteral("80mm"), QStringLiteral("A4")}) {
        // The printer under test is not primary and still gets its page, since testPrinter sends
        // to the printer it is given.
        EXPECT_TRUE(printing.testPrinter(printer("Bar", type, false), pdf::bundledFont(pdf::BundledFont::Regular)));
        const auto& call = program.calls.back();
        EXPECT_EQ(call.address, QStringLiteral("queue-Bar"));
        EXPECT_TRUE(call.text.contains(QStringLiteral("Printer test")));
        EXPECT_FALSE(QFile::exists(call.path));
    }
    // Here the error text is a path to the program, and the alert must repeat it so the user can
    // see what could not be found.
    program.results[QStringLiteral("queue-Bar")] = PrintRun{PrintRun::Outcome::Missing, -1, QStringLiteral("/opt/pos_printer")};
    EXPECT_FALSE(printing.testPrinter(printer("Bar", "80mm", false), pdf::bundledFont(pdf::BundledFont::Regular)));
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_TRUE(alerts.alerts[0].message.message.contains(QStringLiteral("/opt/pos_printer")));
}

namespace {

Buy purchase()
{
    Buy b;
    b.invoiceNo = QStringLiteral("000000042");
    b.userName = QStringLiteral("Clerk");
    b.supplierName = QStringLiteral("Acme Supplies");
    b.type = QStringLiteral("Cash");
    // Matches the single item below: 2 units at 10 make 20, paid fully in cash.
    b.total = 20;
    b.cash = 20;
    BuyItem flour;
    flour.name = QStringLiteral("Flour");
    flour.qty = 2;
    flour.price = 10;
    b.items = {flour};
    return b;
}

Bond voucher()
{
    Bond v;
    v.serialNo = QStringLiteral("000000005");
    // The voucher carries both party names itself; the layout test expects these same values as
    // the separate name arguments.
    v.fromName = QStringLiteral("Cash box");
    v.toName = QStringLiteral("Acme Supplies");
    v.type = QStringLiteral("supplier_payment");
    v.price = 75;
    return v;
}

}  // namespace

TEST_F(DocumentPrinterTest, PurchasesPrintTheRollReceiptOrTheA4Invoice)
{
    // A roll printer: the purchase receipt goes to it.
    PrintOutcome out = printing.printPurchases(purchase(), setup({printer("Main", "80mm", true)}));
    EXPECT_TRUE(out.printed);
    ASSERT_EQ(program.calls.size(), 1u);
    EXPECT_EQ(program.calls[0].path, dir.filePath(QStringLiteral("invoice.pdf")));
    EXPECT_EQ(program.calls[0].address, QStringLiteral("queue-Main"));
    EXPECT_TRUE(program.calls[0].text.contains(QStringLiteral("Acme Supplies")));
    EXPECT_TRUE(program.calls[0].text.contains(QStringLiteral("000000042")));

    // An A4 printer without an A4 layout: the user is told, nothing runs.
    const auto a4 = setup({printer("Office", "A4", true)});
    // Removes the default layout so that the missing-layout path can be reached. The run count
    // stays at 1, left over from the roll receipt above.
    printing.setA4BuyLayout({});
    out = printing.printPurchases(purchase(), a4);
    EXPECT_FALSE(out.printed);
    EXPECT_EQ(program.calls.size(), 1u);
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_TRUE(alerts.alerts[0].message.message.contains(QStringLiteral("A4")));

    // Setting a layout takes effect on the next call of the same printer; no new DocumentPrinter
    // is needed.
    printing.setA4BuyLayout([&](const Buy& b, const Device& shop, const std::optional<QByteArray>&) {
        EXPECT_EQ(b.invoiceNo, QStringLiteral("000000042"));
        EXPECT_EQ(shop.shopName, QStringLiteral("Korval Cafe"));
        const QString path = dir.filePath(QStringLiteral("a4-buy.pdf"));
        test::writeFile(path, "%PDF-1.4");
        return path;
    });
    out = printing.printPurchases(purchase(), a4);
    EXPECT_TRUE(out.printed);
    ASSERT_EQ(program.calls.size(), 2u);
    EXPECT_EQ(program.calls[1].path, dir.filePath(QStringLiteral("a4-buy.pdf")));
    EXPECT_EQ(program.calls[1].address, QStringLiteral("queue-Office"));

    // A failing layout reaches the user; nothing is run.
    printing.setA4BuyLayout([](const Buy&, const Device&, const std::optional<QByteArray>&) -> QString {
        throw std::runtime_error("disk full");
    });
    out = printing.printPurchases(purchase(), a4);
    EXPECT_FALSE(out.printed);
    EXPECT_EQ(program.calls.size(), 2u);
    EXPECT_TRUE(errorOf(out).contains(QStringLiteral("disk full")));
}

TEST_F(DocumentPrinterTest, PurchaseWithoutPrimaryPrinterIsWrittenButNotPrinted)
{
    const PrintOutcome out = printing.printPurchases(purchase(), setup({printer("P1", "80mm", false)}));
    EXPECT_FALSE(out.printed);
    EXPECT_TRUE(program.calls.empty());
    // The path is filled in even though printing failed, so a caller can still find the written
    // document. An outcome with a document path is therefore not proof of a print.
    EXPECT_EQ(out.documentPath, dir.filePath(QStringLiteral("invoice.pdf")));
    EXPECT_TRUE(PdfProbe::fromFile(out.documentPath).text().contains(QStringLiteral("000000042")));
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_TRUE(alerts.alerts[0].message.message.contains(QStringLiteral("primary printer")));

    // Without the shop record nothing is written.
    QFile::remove(out.documentPath);
    auto noShop = setup({printer("Main", "80mm", true)});
    noShop.shop.reset();
    EXPECT_FALSE(printing.printPurchases(purchase(), noShop).printed);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("invoice.pdf"))));
    EXPECT_TRUE(program.calls.empty());
}

TEST_F(DocumentPrinterTest, PurchasesAndVouchersPrintTheirA4LayoutsByDefault)
{
    const auto a4 = setup({printer("Office", "A4", true)});
    // No layout is set here, so this covers the ones a new DocumentPrinter starts with. The A4
    // width is checked on the written files themselves.
    const PrintOutcome bought = printing.printPurchases(purchase(), a4);
    ASSERT_TRUE(bought.printed);
    EXPECT_NEAR(PdfProbe::fromFile(bought.documentPath).pageSize().width(), 595, 1);
    const PrintOutcome paid = printing.printBond(voucher(), a4);
    ASSERT_TRUE(paid.printed);
    EXPECT_NEAR(PdfProbe::fromFile(paid.documentPath).pageSize().width(), 595, 1);
    ASSERT_EQ(program.calls.size(), 2u);
    EXPECT_EQ(program.calls[1].address, QStringLiteral("queue-Office"));
    EXPECT_TRUE(alerts.alerts.empty());
}

TEST_F(DocumentPrinterTest, VouchersAlwaysPrintOnA4AndNeedAPrimaryPrinter)
{
    int written = 0;
    // Counts its calls in written, because a voucher needs a primary printer before its layout
    // runs. Sales and purchases differ: they write the document first and then look for the
    // printer.
    printing.setA4BondLayout([&](const Bond& v, const Device&, const QString& fromName, const std::optional<QByteArray>&,
                                 const QString& toName) {
        ++written;
        EXPECT_EQ(v.serialNo, QStringLiteral("000000005"));
        EXPECT_EQ(fromName, QStringLiteral("Cash box"));
        EXPECT_EQ(toName, QStringLiteral("Acme Supplies"));
        const QString path = dir.filePath(QStringLiteral("bond.pdf"));
        test::writeFile(path, "%PDF-1.4");
        return path;
    });

    // No primary printer: nothing written, nothing run, the user is told.
    PrintOutcome out = printing.printBond(voucher(), setup({printer("P1", "A4", false)}));
    EXPECT_FALSE(out.printed);
    EXPECT_EQ(written, 0);
    EXPECT_TRUE(program.calls.empty());
    EXPECT_EQ(alerts.alerts.size(), 1u);

    // A roll primary printer still gets the A4 voucher.
    out = printing.printBond(voucher(), setup({printer("Main", "80mm", true)}));
    EXPECT_TRUE(out.printed);
    EXPECT_EQ(written, 1);
    ASSERT_EQ(program.calls.size(), 1u);
    EXPECT_EQ(program.calls[0].path, dir.filePath(QStringLiteral("bond.pdf")));
    EXPECT_EQ(program.calls[0].address, QStringLiteral("queue-Main"));

    // The program fails: shown, not printed.
    program.results[QStringLiteral("queue-Main")] = PrintRun{PrintRun::Outcome::Failed, 2, {}};
    out = printing.printBond(voucher(), setup({printer("Main", "80mm", true)}));
    EXPECT_FALSE(out.printed);
    EXPECT_EQ(alerts.alerts.size(), 2u);
    EXPECT_EQ(errorOf(out), alerts.alerts[1].message.message);

    // A build without the voucher layout says so.
    DocumentPrinter bare{program, shownAsCard};
    EXPECT_FALSE(bare.printBond(voucher(), setup({printer("Main", "80mm", true)})).printed);
    EXPECT_EQ(alerts.alerts.size(), 3u);
}

}  // namespace
