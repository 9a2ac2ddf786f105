// The sales list over a shop whose sales, returns and notes were posted by the data
// layer: search, type, days and sorts; pages; documents written and read back; printing;
// corrections made from a row through the route; the rights at the route and at
// "Invoice Options".
#include "sales_shop.h"
#include "../screenshot_support.h"
#include "../painted_text.h"
#include "../screen_pixels.h"

#include "korval_pos/l10n/printing_text.h"
#include "korval_pos/screens/sales/sales_screen.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/list/list_page_shell.h"
#include "korval_pos/widgets/list/list_table_view.h"
#include "korval_pos/widgets/paginator.h"
#include "korval_pos/widgets/sales/price_note_dialog.h"
#include "korval_pos/widgets/sales/return_option_chooser.h"
#include "korval_pos/widgets/sales/sale_return_dialog.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/utils/extensions.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

namespace korval::test {
namespace {

using Column = SalesScreen::Column;

// The tests drive the list as a user would: a shop is filled with documents, the /sales route is
// opened for a given user, and the rows, cells or stored records are compared with figures worked
// out from the tea item, 10.00 plus 1.50 tax a piece. Documents go in before the screen opens,
// except where a test makes one from the screen itself. Loading runs on its own, so after a
// search, a page change or a correction a test must wait until the screen has settled before it
// reads rows.
class SalesScreenTest : public SalesShop {};

// The totals are chosen so that date order and amount order differ: Cash 11.50, E-Payment 34.50,
// Dual 23.00 and a credit note of 2 × 2.30 = 4.60. A sort that quietly fell back to the date would
// therefore fail the two amount cases.
TEST_F(SalesScreenTest, FindsByTextTypeAndDaysAndSortsAsLabelled)
{
    const Sell cash = sell(1, "Cash", QStringLiteral("Hala"), *DateTime::local(2025, 3, 1, 9));
    const Sell card = sell(3, "E-Payment", QStringLiteral("50% Off Ltd"), *DateTime::local(2025, 3, 2, 9));
    const Sell dual = sell(2, "Dual", std::nullopt, *DateTime::local(2025, 3, 3, 9));
    const Outcome<Sell> credit = service().salesHelper->createCreditNote(clerk, *dual.id, {tea(2, 2, 0.3)},
                                                                         QStringLiteral("late"));
    ASSERT_TRUE(credit);
    // One hour after the Dual sale, so the note leads "Newest First". It also shows that a range
    // takes in its last day beyond midnight, since a range ending at 00:00 on 3 March would lose
    // it.
    stamp(*credit, *DateTime::local(2025, 3, 3, 10));  // 10:00 on the range's last day
    // None of the expected lists below names this order, so it must stay out of the results even
    // with no filter set.
    openOrder();
    const QString a = cash.invoiceNo, b = card.invoiceNo, c = dual.invoiceNo, n = credit->invoiceNo;

    // The first range leaves out both documents of 3 March, the Dual sale and the credit note.
    const DateRange firstTwo{QDate(2025, 3, 1), QDate(2025, 3, 2)}, allThree{QDate(2025, 3, 1), QDate(2025, 3, 3)};
    // Each case gives the text, type, days and sort label, then the invoice numbers in the order
    // expected. Filters narrow together: "Dual" within the first two days finds nothing, because
    // that sale is from the third. "Deposit" is the label that finds the E-Payment sale, "hala"
    // must match "Hala" whatever its case, and "Amal" is in no customer name above, so the search
    // has to look beyond the customer.
    const std::vector<Query> cases{
        {"", "All Types", std::nullopt, "Newest First", {n, c, b, a}},
        {"", "All Types", std::nullopt, "Oldest First", {a, b, c, n}},
        {"", "All Types", std::nullopt, "Highest Amount", {b, c, a, n}},
        {"", "All Types", std::nullopt, "Lowest Amount", {n, a, c, b}},
        {"%", "All Types", std::nullopt, "Newest First", {b}},  // literally, not "anything"
        {"_", "All Types", std::nullopt, "Newest First", {}},
        {"hala", "All Types", std::nullopt, "Newest First", {a}},
        {"Amal", "Deposit", std::nullopt, "Newest First", {b}},
        {"", "Credit Note", allThree, "Newest First", {n}},
        {"", "All Types", firstTwo, "Newest First", {b, a}},
        {"", "Dual", firstTwo, "Newest First", {}},
    };
    SalesScreen* screen = open<SalesScreen>("/sales", clerk);
    ASSERT_NE(screen, nullptr);
    expectQueries(screen, cases);
}

// With 12 rows a page, 25 sales fill two pages and leave one row on the third. The open order
// would make 26, which the total rules out.
TEST_F(SalesScreenTest, TwentyFiveSalesMakeThreePagesAndOpenOrdersAreNotCounted)
{
    for (int i = 0; i < 25; ++i) sell(1 + i % 3);
    openOrder();
    SalesScreen* screen = open<SalesScreen>("/sales", clerk);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->total(), 25);
    EXPECT_EQ(screen->rows().size(), 12u);
    Paginator* pager = screen->shell()->paginator();
    ASSERT_NE(pager, nullptr);
    ASSERT_NE(pager->pageButton(3), nullptr);
    // A null button is how the paginator answers for a page that does not exist.
    EXPECT_EQ(pager->pageButton(4), nullptr);
    QTest::mouseClick(pager->pageButton(3), Qt::LeftButton);
    // Both conditions are needed: the page number alone could already be 3 while the rows are
    // still those of the page before.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->currentPage() == 3 && !screen->isLoading(); }, 3000));
    ASSERT_EQ(screen->rows().size(), 1u);
    // Newest first is the order on opening, so the last page ends with the first sale posted,
    // which carries the lowest number.
    EXPECT_EQ(screen->rows().front().invoiceNo, QStringLiteral("000000001"));
    for (const Sell& sale : screen->rows()) EXPECT_NE(sale.status, QStringLiteral("open"));

    // A new type goes back to page 1.
    ASSERT_TRUE(choose(screen, &SalesScreen::typeChip, QStringLiteral("Cash")));
    // The 25 sales are of type Cash, so the total stays the same and only the return from page 3
    // to page 1 shows that the filter was applied afresh.
    EXPECT_EQ(screen->currentPage(), 1);
    EXPECT_EQ(screen->total(), 25);
}

TEST_F(SalesScreenTest, ASearchPastTenThousandSaysSoAndKeepsItsPages)
{
    // One statement writes 10,020 closed sales straight into the table, since posting that many
    // through the data layer would be slow. The rows have no items, which is enough for a test
    // that reads just the list and its count. They share one customer, so searching "hind" matches
    // the lot and passes the limit of 10,000 by 20.
    db().execute(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10020) "
        "INSERT INTO sales (id, invoiceNo, customerName, userName, type, total, status, createdAt) "
        "SELECT printf('%08xffff', i), printf('9%08d', i), 'Hind Omar', 'clerk', 'Cash', 3, 'closed', "
        "'2025-04-01T10:00:00.000' FROM n"));
    for (const auto& [locale, count] : {std::pair{"en", "more than 10,000"}, std::pair{"ar", "أكثر من 10,000"}}) {
        SCOPED_TRACE(locale);
        SalesScreen* screen = open<SalesScreen>("/sales", clerk, locale);
        ASSERT_NE(screen, nullptr);
        Paginator* pager = screen->shell()->paginator();
        ASSERT_NE(pager, nullptr);
        EXPECT_EQ(pager->totalLabel()->text(), QStringLiteral("10020"));  // the whole list: as kept
        Drive::retype(screen->search()->input(), QStringLiteral("hind"));
        ASSERT_TRUE(settled(screen));
        // The paginator is asked for again after the reload, so the test does not lean on a
        // pointer taken before it.
        pager = screen->shell()->paginator();
        ASSERT_NE(pager, nullptr);
        EXPECT_EQ(pager->totalLabel()->text(), QString::fromUtf8(count));
        // The pages up to the count stay: the last one is full, since more match.
        ASSERT_NE(pager->pageButton(834), nullptr);
        QTest::mouseClick(pager->pageButton(834), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->currentPage() == 834 && !screen->isLoading(); }, 3000));
        // If the rows were cut off at 10,000 as the count is, this page would hold 4. Twelve shows
        // that the page is filled from the matches beyond the limit.
        EXPECT_EQ(screen->rows().size(), 12u);
        EXPECT_EQ(screen->shell()->paginator()->totalLabel()->text(), QString::fromUtf8(count));
    }
}

TEST_F(SalesScreenTest, ARowsDocumentIsWrittenForThePrinterAndPrintedOnlyWhenOneTakesIt)
{
    const Sell sale = sell(2, "Cash", QStringLiteral("Hala"));  // 20.00 + 3.00 tax = 23.00
    for (const Paper& paper : papers()) {
        SCOPED_TRACE(paper.name);
        // Replacing the cached printers lets one sale be tried against each kind of paper in turn,
        // on a newly opened screen.
        service().printersCache = paper.printers;
        SalesScreen* screen = open<SalesScreen>("/sales", clerk);
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->rows().size(), 1u);
        // The number, the total and the tax are what must be readable in the written document: 2 ×
        // 11.50 = 23.00, of which 2 × 1.50 = 3.00 is tax.
        expectFirstRowPrinted(screen->table(), paper, {sale.invoiceNo, QStringLiteral("23.00"), QStringLiteral("3.00")});
    }
}

// The print queue's failure path: the card says why, once, and nothing is lost.
TEST_F(SalesScreenTest, APrinterThatFailsShowsOneCardAndKeepsTheSaleAndItsDocument)
{
    const Sell sale = sell(2, "Cash", QStringLiteral("Hala"));
    // Picked by position, so the order of papers() matters here; the calls checked below expect
    // this entry's queue to be "queue-office".
    service().printersCache = papers()[1].printers;  // the roll
    printer.answer(PrintRun{.outcome = PrintRun::Outcome::Failed, .exitCode = 3});
    SalesScreen* screen = open<SalesScreen>("/sales", clerk);
    ASSERT_NE(screen, nullptr);
    // Anything raised while the screen opened is dropped, so that the comparison below sees just
    // the alerts of this print job.
    alerts.clear();
    QTest::mouseClick(screen->table()->view()->viewport(), Qt::LeftButton, {}, rowCentre(screen->table(), 0));
    auto* preview = qobject_cast<ViewInvoice*>(window().context().modals.topCard());
    ASSERT_NE(preview, nullptr);
    // Kept before printing starts, because the path is needed later both for the printer's call
    // and for reading the document back.
    const QString file = preview->file();
    QTest::mouseClick(preview->actionButton(), Qt::LeftButton);
    // The queue can be empty a moment before the card appears, so the wait asks for both.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_services.printing->pendingJobs() == 0 && !alerts.isEmpty(); }, 5000));
    QTest::qWait(50);  // a second card would have come with the first

    // The expected text is built by the same function that words the card, so rewording it does
    // not break the test. The printer's name, the exit code 3 and the "error" level must still
    // match, and a second card would make the list longer.
    EXPECT_EQ(alerts, QStringList{QStringLiteral("error: ") +
                                  printFailureCard({.code = PrintFailure::Code::PrinterFailed,
                                                    .printer = QStringLiteral("Office"), .exitCode = 3})
                                      .message});
    // A single entry also means that the failed job was not sent to the printer again.
    EXPECT_EQ(printer.calls(), QStringList{file + QStringLiteral("|queue-office")});
    EXPECT_TRUE(QFileInfo(file).size() > 0);
    EXPECT_TRUE(PdfProbe::reads(PdfProbe::fromFile(file).text(), sale.invoiceNo));
    // Read from the data layer and not from the screen, to show that the stored sale kept its
    // total and its one line.
    const std::optional<Sell> kept = service().salesHelper->findSale(*sale.id);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->total, sale.total);
    EXPECT_EQ(kept->items.size(), 1u);
    ASSERT_TRUE(settled(screen));
    EXPECT_EQ(screen->rows().size(), 1u);
}

TEST_F(SalesScreenTest, AFailedLoadSaysSoAndAFailedDocumentOpensNoPreview)
{
    // One sale gives the list a row, so there is a document to ask for when the failures are
    // tried.
    sell(1);
    SalesScreen* screen = open<SalesScreen>("/sales", clerk);
    ASSERT_NE(screen, nullptr);
    expectFailuresShown(screen, "sales_items");
}

TEST_F(SalesScreenTest, InvoiceOptionsNeedTheEditRightAndOnlyOrdinarySalesHaveThem)
{
    const Sell sale = sell(2);
    // An empty list of lines together with WholeDocument takes back the entire sale, which is why
    // no quantities are given.
    ASSERT_TRUE(service().salesHelper->processReturn(clerk, *sale.id, {}, QStringLiteral("broken"),
                                                     ReturnKind::WholeDocument));
    // The "sales" right lets this user open the list but not change a sale, so the icon must be
    // there and disabled, not missing.
    const User viewer = addUser(QStringLiteral("Badr"), QStringLiteral("badr"), QStringLiteral("pw"), {QStringLiteral("sales")});

    struct Case {
        const char* who;
        const User* user;
        bool enabled;
    };
    for (const Case& c : {Case{"clerk", &clerk, true}, Case{"viewer", &viewer, false}}) {
        SCOPED_TRACE(c.who);
        SalesScreen* screen = open<SalesScreen>("/sales", *c.user);
        ASSERT_NE(screen, nullptr);
        std::vector<QString> handed;
        // Collects the sales handed over for options, so the count shows whether the click and the
        // direct call got through.
        screen->onInvoiceOptions = [&](const Sell& s) { handed.push_back(*s.id); };
        ASSERT_EQ(screen->rows().size(), 2u);
        // Row 0 is the return: its place stays empty.
        const ListActionIcon* onReturn = rowAction(screen->table(), 0, QStringLiteral("options"));
        ASSERT_NE(onReturn, nullptr);
        EXPECT_TRUE(onReturn->isPlaceholder());
        const ListActionIcon* onSale = rowAction(screen->table(), 1, QStringLiteral("options"));
        ASSERT_NE(onSale, nullptr);
        EXPECT_FALSE(onSale->isPlaceholder());
        EXPECT_EQ(onSale->enabled, c.enabled);
        EXPECT_EQ(onSale->tooltip, c.enabled ? QStringLiteral("Invoice Options") : QStringLiteral("Needs the right to edit sales"));
        clickAction(screen->table(), 1, QStringLiteral("options"));
        screen->openInvoiceOptions(screen->rows().back());  // even when called directly
        // The clerk gets two, one from the icon and one from the direct call. The viewer gets
        // none, so the right has to be checked in openInvoiceOptions as well as on the icon.
        EXPECT_EQ(handed.size(), c.enabled ? 2u : 0u);
        if (c.enabled) {
            EXPECT_EQ(handed.front(), *sale.id);
        }
    }
}

TEST_F(SalesScreenTest, ACorrectionMadeFromARowIsStoredAndListedAtOnce)
{
    // Tea 3 × (10.00 + 1.50 tax) = 34.50. Two back refund 23.00; a new price of 8.00
    // credits 3 × 2.00 + 3 × 0.30 tax = 6.90.
    struct Case {
        const char* name;
        // A pointer to the chooser's getter, so both kinds of correction run through the same
        // steps and differ only by the card clicked.
        QPushButton* (ReturnOptionChooser::*card)() const;
        const char* type;
        // Means a quantity in the return dialog but a new unit price in the price note dialog: "2"
        // takes back two teas, "8" lowers 10.00 to 8.00.
        const char* typed;
        double total;
        double qty;  // of the stored line
        const char* pill;
    };
    const Case cases[] = {
        {"return", &ReturnOptionChooser::returnCard, "Return", "2", -23.0, -2, "Return"},
        {"credit note", &ReturnOptionChooser::creditCard, "CreditNote", "8", 6.9, 3, "Credit Note"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Sell sale = sell(3);
        // Read after the sale of three has left the stock, so the comparison at the end measures
        // the correction alone.
        const double tea = (*db().queryOne(QStringLiteral("SELECT qty FROM items WHERE id = 'tea'")))["qty"].get<double>();
        SalesScreen* screen = open<SalesScreen>("/sales", clerk);
        ASSERT_NE(screen, nullptr);
        // Taken in each round because the list grows: 1 in the first, where the return makes it 2,
        // then 3 in the second, where the credit note makes it 4.
        const long long before = screen->total();
        ASSERT_EQ(screen->rows().front().id, sale.id);

        ASSERT_TRUE(clickAction(screen->table(), 0, QStringLiteral("options")));
        auto* chooser = qobject_cast<ReturnOptionChooser*>(window().modals().topCard());
        ASSERT_NE(chooser, nullptr);
        QTest::mouseClick((chooser->*c.card)(), Qt::LeftButton);
        auto* dialog = qobject_cast<FormFrame*>(window().modals().topCard());
        ASSERT_NE(dialog, nullptr);
        // The card clicked decides which dialog is on top; a dialog of neither kind fails at the
        // null check in the other branch.
        if (auto* back = qobject_cast<SaleReturnDialog*>(dialog)) {
            QTest::mouseClick(back->quantityField(0), Qt::LeftButton);
            QTest::keyClicks(back->quantityField(0), QString::fromLatin1(c.typed));
        } else {
            auto* note = qobject_cast<PriceNoteDialog*>(dialog);
            ASSERT_NE(note, nullptr);
            QTest::mouseClick(note->priceField(0), Qt::LeftButton);
            QTest::keyClicks(note->priceField(0), QString::fromLatin1(c.typed));
        }
        ASSERT_TRUE(dialog->saveButton()->isEnabled());
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        // Checked without waiting, so saving and closing must both be finished within the click.
        EXPECT_FALSE(window().modals().isOpen());

        // Stored against the sale, whole.
        const std::vector<Sell> stored = service().salesHelper->findSales(
            Filter("invoiceId = ? AND type = ?", {jText(*sale.id), jText(QString::fromLatin1(c.type))}));
        ASSERT_EQ(stored.size(), 1u);
        const Sell& document = stored.front();
        EXPECT_NEAR(document.total, c.total, 1e-9);
        ASSERT_EQ(document.items.size(), 1u);
        EXPECT_DOUBLE_EQ(document.items.front().qty, c.qty);
        const double teaNow = (*db().queryOne(QStringLiteral("SELECT qty FROM items WHERE id = 'tea'")))["qty"].get<double>();
        // A return stores a negative quantity, so subtracting -2 expects two more teas in stock. A
        // credit note changes the price and moves no goods, hence 0, although its line has a
        // quantity of 3.
        EXPECT_DOUBLE_EQ(teaNow, tea - (c.qty < 0 ? c.qty : 0));

        // The list read again: the new document on top, counted.
        ASSERT_TRUE(settled(screen));
        EXPECT_EQ(screen->total(), before + 1);
        ASSERT_FALSE(screen->rows().empty());
        EXPECT_EQ(screen->rows().front().id, document.id);
        EXPECT_TRUE(cellText(screen->table(), 0, Column::PaymentColumn).contains(QString::fromLatin1(c.pill)));
        // The absolute value is compared, so this line checks the figure and says nothing about
        // its sign.
        EXPECT_TRUE(cellText(screen->table(), 0, Column::FinancialColumn)
                        .contains(DoubleActions::formatCurrency(std::abs(c.total))));
    }
}

// A credit note lowers what the customer owes, as a return does: both show with a minus
// in both languages, the sale they correct without one, as the display shows the list.
TEST_F(SalesScreenTest, ACreditNoteShowsWithAMinusAsAReturnDoes)
{
    const Sell sale = sell(3);  // 34.50
    const Outcome<Sell> credit =
        service().salesHelper->createCreditNote(clerk, *sale.id, {tea(3, 2, 0.3)}, QStringLiteral("price"));  // 6.90
    ASSERT_TRUE(credit);
    // The stored total is positive, so the minus looked for below has to be added when the list
    // shows the note. Code that sums stored totals cannot rely on the sign to tell a credit note
    // from a sale.
    ASSERT_NEAR(credit->total, 6.9, 1e-9);  // stored as the data layer keeps it
    const Sell other = sell(1);
    ASSERT_TRUE(service().salesHelper->processReturn(clerk, *other.id, {}, QStringLiteral("broken"), ReturnKind::WholeDocument));
    for (const char* locale : {"en", "ar"}) {
        SCOPED_TRACE(locale);
        SalesScreen* screen = open<SalesScreen>("/sales", clerk, locale);
        ASSERT_NE(screen, nullptr);
        window().setGeometry(QRect(QPoint(0, 0), QSize(1366, 768)));
        QTest::qWait(100);
        // Newest first: the return in row 0, the sale it takes back in row 1, the credit note in
        // row 2 and the sale it corrects in row 3.
        ASSERT_EQ(screen->rows().size(), 4u);
        ASSERT_EQ(screen->rows()[2].id, credit->id);
        const QString returned = cellText(screen->table(), 0, Column::FinancialColumn);
        const QString credited = cellText(screen->table(), 2, Column::FinancialColumn);
        const QString sold = cellText(screen->table(), 3, Column::FinancialColumn);
        EXPECT_TRUE(returned.contains(QStringLiteral("-"))) << returned.toStdString();
        EXPECT_TRUE(credited.contains(QStringLiteral("-6.90"))) << credited.toStdString();
        // The tax stands in the cell's detail and takes the minus too: 3 × 0.30 = 0.90.
        const QString creditTax = screen->table()->model()->cell(2, Column::FinancialColumn).detail;
        EXPECT_TRUE(creditTax.contains(QStringLiteral("-0.90"))) << creditTax.toStdString();
        EXPECT_TRUE(sold.contains(QStringLiteral("34.50")) && !sold.contains(QStringLiteral("-"))) << sold.toStdString();
        ASSERT_FALSE(shownOnScreen(screen->table()).isNull());
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("sales-list-credit-note"), QString::fromLatin1(locale)));
        // Right-to-left layout can move a minus to the other side of its number, so the painted
        // lines are read as well as the cell's text.
        EXPECT_TRUE(paintedLines(screen->table()).join(QLatin1Char(' ')).contains(QStringLiteral("-6.90")))
            << paintedLines(screen->table()).join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(SalesScreenTest, TheRoutesNeedTheirRights)
{
    // May sell but holds no right to the lists, so being signed in is not enough to open them.
    const User cashier = addUser(QStringLiteral("Sami"), QStringLiteral("sami"), QStringLiteral("pw"), {QStringLiteral("sell")});
    openWindow(QStringLiteral("/device-mode"));
    app().setUser(cashier);
    for (const char* route : {"/sales", "/reports"}) {
        SCOPED_TRACE(route);
        // A refused push must return false and also leave the current screen in place, which the
        // next line checks by the route's name.
        EXPECT_FALSE(navigator().push(QString::fromLatin1(route)));
        EXPECT_NE(navigator().top()->routeName(), QString::fromLatin1(route));
    }
    EXPECT_EQ(topAs<SalesScreen>(), nullptr);
}

TEST_F(SalesScreenTest, RowsShowTheDocumentAsStoredInBothLanguages)
{
    // Posted without a customer's name, so the list has to put its own wording for a cash customer
    // in the screen's language.
    const Sell sale = sell(2, "E-Payment");
    ASSERT_TRUE(service().salesHelper->processReturn(clerk, *sale.id, {}, QStringLiteral("broken"),
                                                     ReturnKind::WholeDocument));
    struct Case {
        const char* locale;
        const char* customer;
        const char* deposit;
        const char* returned;
        const char* total;
    };
    for (const Case& c : {Case{"en", "Cash Customer", "Deposit", "Return", "Total : "},
                          Case{"ar", "عميل نقدي", "دفع إلكتروني", "مرتجع", "الإجمالي : "}}) {
        SCOPED_TRACE(c.locale);
        SalesScreen* screen = open<SalesScreen>("/sales", clerk, c.locale);
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->rows().size(), 2u);
        EXPECT_TRUE(cellText(screen->table(), 1, Column::CustomerColumn).contains(QString::fromUtf8(c.customer)));
        EXPECT_TRUE(cellText(screen->table(), 1, Column::PaymentColumn).contains(QString::fromUtf8(c.deposit)));
        EXPECT_TRUE(cellText(screen->table(), 0, Column::PaymentColumn).contains(QString::fromUtf8(c.returned)));
        // Row 0 is the return, being the newer document. Its figures start with the translated
        // label and carry the minus of the stored total, 2 × 11.50 = 23.00.
        const QString returnFigures = cellText(screen->table(), 0, Column::FinancialColumn);
        EXPECT_TRUE(returnFigures.startsWith(QString::fromUtf8(c.total)));
        EXPECT_TRUE(returnFigures.contains(QStringLiteral("-23.00"))) << returnFigures.toStdString();
    }
}

// A sale by the administrator the system named: the list names its seller in the
// interface's language, as the header names the one signed in.
TEST_F(SalesScreenTest, TheAdministratorsSalesNameHimInTheInterfacesLanguage)
{
    // The name is stored in Arabic, so the English round passes only if the list translates it
    // when showing it. The "sales" right is needed because this user also opens the list.
    const User admin = addUser(QStringLiteral("مدير النظام"), QStringLiteral("admin"), QStringLiteral("pw"),
                               {QStringLiteral("sell"), QStringLiteral("sales")});
    sell(1, "Cash", std::nullopt, std::nullopt, admin);
    for (const auto& [locale, name] : {std::pair{"en", "System Administrator"}, std::pair{"ar", "مدير النظام"}}) {
        SCOPED_TRACE(locale);
        SalesScreen* screen = open<SalesScreen>("/sales", admin, locale);
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->rows().size(), 1u);
        // The translation belongs to the cell's text alone: the row's data must keep the stored
        // name in both languages.
        EXPECT_EQ(screen->rows().front().userName, QStringLiteral("مدير النظام"));  // as stored
        const QString detail = screen->table()->model()->cell(0, Column::NumberColumn).detail;
        EXPECT_TRUE(detail.contains(QString::fromUtf8(name))) << detail.toStdString();
    }
}

}  // namespace
}  // namespace korval::test
