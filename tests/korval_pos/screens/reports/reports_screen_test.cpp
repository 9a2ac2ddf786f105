// The reports centre driven on the window: its five tabs that keep their state, and
// the sales, purchases and account-statement reports generated over posted documents,
// read back from the PDF, printed through the print queue, and their failures.
#include "reports_shop.h"

#include "korval_pos/screens/reports/inventory_report_screen.h"
#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"
#include "korval_pos/services/helpers/purchasing/purchase_helper.h"
#include "korval_pos/widgets/reports/report_card.h"
#include "korval_pos/widgets/shell/title_bar.h"
#include "korval_shared/utils/app_paths.h"
#include "test_fixtures/shop_owner.h"
#include "test_fixtures/standard_chart.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QRegularExpression>
#include <QThreadPool>
#include <QTimer>

namespace korval::test {
namespace {

// Opens the reports centre on a window and generates its reports over documents posted through the
// shop's own helpers. Most tests post documents on chosen days of 2024, open the centre, pick May
// on a tab's filter frame, generate, and compare the PDF's text and the report's data with sums
// known beforehand. Amounts are read back from the printed lines as whole cents, so totals can be
// compared exactly. Other tests cover the state the tabs keep, the worker that makes the report,
// and the messages shown when something fails.
class ReportsScreenTest : public ReportsShop {
protected:
    // Collected in the order of the tab numbers, so comparing the list checks the order of the
    // tabs as well as their names.
    static QStringList labels(ReportsScreen* centre)
    {
        QStringList out;
        for (int i = 0; i < ReportsScreen::TabCount; ++i) out << centre->shell()->row(i)->labelText();
        return out;
    }
    // Sets both days on the frame directly, without opening a calendar, which lets tests use days
    // fixed in 2024 whatever today is.
    static void may(ReportFilterFrame* frame)
    {
        frame->pickStart(QDate(2024, 5, 1));
        frame->pickEnd(QDate(2024, 5, 31));
    }
    // The rows of a sales or purchases report as printed, from the left: total, tax,
    // discount, net and quantity, in cents; the totals row last.
    static std::vector<std::array<qint64, 5>> amountRows(const QString& file, int onlyPage = -1)
    {
        // A row is a line that starts with five columns: four amounts with two decimals, thousands
        // commas allowed, then a quantity that may be "--". The space required after the fifth
        // means more text must follow, so a line ending in five bare figures is not taken for a
        // row.
        static const QRegularExpression amount(QStringLiteral("^(-?[\\d,]+\\.\\d\\d)\\s+(-?[\\d,]+\\.\\d\\d)\\s+(-?[\\d,]+\\.\\d\\d)\\s+"
                                                              "(-?[\\d,]+\\.\\d\\d)\\s+(-?[\\d,]+\\.\\d\\d|--)\\s"));
        std::vector<std::array<qint64, 5>> rows;
        const PdfProbe pdf = PdfProbe::fromFile(file);
        // With onlyPage at -1 every page is read; otherwise the other pages yield an empty list
        // and add no rows. Pages count from 0.
        for (int p = 0; p < pdf.pages(); ++p)
            for (const QString& line : onlyPage < 0 || onlyPage == p ? pdf.lines(p) : std::vector<QString>{}) {
                const QRegularExpressionMatch m = amount.match(line.trimmed());
                if (!m.hasMatch()) continue;
                std::array<qint64, 5> row{};
                for (int c = 0; c < 5; ++c) {
                    QString t = m.captured(c + 1);
                    row[std::size_t(c)] = t == QLatin1String("--") ? 0 : std::llround(t.remove(u',').toDouble() * 100);
                }
                rows.push_back(row);
            }
        return rows;
    }
};

TEST_F(ReportsScreenTest, TheCentreOpensOnTheShiftsKeepsEachTabAndRelabelsItself)
{
    ReportsScreen* centre = openCentre(clerk);
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->selected(), ReportsScreen::Shifts);
    ASSERT_NE(tab<SessionsScreen>(centre, ReportsScreen::Shifts), nullptr);
    // One title bar: the centre's.
    for (TitleBar* bar : centre->findChildren<TitleBar*>()) EXPECT_EQ(bar->isVisible(), bar == centre->titleBar());
    EXPECT_EQ(labels(centre), (QStringList{"Shifts", "Sales", "Purchases", "Inventory", "Account Statement"}));
    EXPECT_NE(tab<InventoryReportScreen>(centre, ReportsScreen::Inventory), nullptr);

    // Days chosen on the sales tab are there after the purchases tab was shown.
    auto* sales = tab<SalesReportScreen>(centre, ReportsScreen::Sales);
    ASSERT_NE(sales, nullptr);
    EXPECT_TRUE(sales->frame()->generateButton()->text().endsWith(QStringLiteral("Select Date Range First")));
    QTest::mouseClick(centre->shell()->row(ReportsScreen::Sales), Qt::LeftButton);
    EXPECT_EQ(centre->shell()->pages()->currentWidget(), sales);
    sales->frame()->pickStart(QDate(2024, 5, 1));
    // One day is not a period, so the button waits for the second.
    EXPECT_FALSE(sales->frame()->generateButton()->isEnabled());
    sales->frame()->pickEnd(QDate(2024, 5, 31));
    QTest::mouseClick(centre->shell()->row(ReportsScreen::Purchases), Qt::LeftButton);
    QTest::mouseClick(centre->shell()->row(ReportsScreen::Sales), Qt::LeftButton);
    // Checked after a visit to another tab: the page keeps its fields, and so the button stays
    // ready.
    EXPECT_EQ(sales->frame()->startField()->input()->text(), QStringLiteral("2024-05-01"));
    EXPECT_TRUE(sales->frame()->generateButton()->isEnabled());
    EXPECT_TRUE(sales->frame()->generateButton()->text().endsWith(QStringLiteral("Generate Sales Report")));

    app().setLocale(QStringLiteral("ar"));
    // Waits for the first label to turn Arabic before the rest is compared, since the labels need
    // not have changed when setLocale returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return labels(centre).front() == QStringLiteral("جلسة"); }, 3000));
    EXPECT_EQ(labels(centre), (QStringList{"جلسة", "مبيعات", "مشتريات", "المخزون", "كشف الحساب"}));
    // The language change must touch texts only: the chosen tab and the days picked stay as they
    // were.
    EXPECT_EQ(centre->selected(), ReportsScreen::Sales);
    EXPECT_TRUE(sales->frame()->generateButton()->text().endsWith(QStringLiteral("إنشاء تقرير مبيعات")));
    EXPECT_EQ(sales->frame()->endField()->input()->text(), QStringLiteral("2024-05-31"));
}

TEST_F(ReportsScreenTest, TheDatePickerOffersTheLastSevenYearsUpToTodayAndAnEmptyDayIsRequired)
{
    ReportsScreen* centre = openCentre(clerk);
    ASSERT_NE(centre, nullptr);
    auto* statement = tab<AccountStatementReportScreen>(centre, ReportsScreen::Statement);
    centre->select(ReportsScreen::Statement);
    // The statement needs an account as well as the two days, and with nothing filled in its
    // button asks for the account first.
    EXPECT_TRUE(statement->frame()->generateButton()->text().endsWith(QStringLiteral("Select Account First")));

    ReportDateField* start = statement->frame()->startField();
    QTest::mouseClick(start->input(), Qt::LeftButton);
    auto* picker = window().context().modals.topCard();
    ASSERT_NE(picker, nullptr);
    auto* calendar = picker->findChild<QCalendarWidget*>();
    ASSERT_NE(calendar, nullptr);
    const QDate today = QDate::currentDate();
    EXPECT_EQ(calendar->maximumDate(), today);
    EXPECT_EQ(calendar->minimumDate(), today.addDays(-2555));
    // The calendar starts on today, so OK pressed without touching it fills in today's date.
    EXPECT_EQ(calendar->selectedDate(), today);
    QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("pickerOk")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !start->input()->text().isEmpty(); }, 3000));
    EXPECT_EQ(start->input()->text(), today.toString(QStringLiteral("yyyy-MM-dd")));

    // With the account chosen and the end missing, the button says so; pressed anyway
    // (by the keyboard) the missing day is required and nothing is made.
    ASSERT_TRUE(pick(statement->accountPicker(), QStringLiteral("12101"), standardChartOfAccounts()[3].name));
    EXPECT_TRUE(statement->frame()->generateButton()->text().endsWith(QStringLiteral("Complete Configuration")));
    // Called on the frame directly because the caption shows it is not ready and the check inside
    // generate is what is being tested.
    statement->frame()->generate();
    EXPECT_EQ(statement->frame()->endField()->error()->text(), QStringLiteral("Field is required"));
    // Only the field left empty is marked; the start day, already filled, carries no error.
    EXPECT_TRUE(statement->frame()->startField()->error()->isHidden());
    EXPECT_TRUE(statement->lastReport().isEmpty());
}

TEST_F(ReportsScreenTest, MayHoldsItsOwnSalesOnlyAndTheTotalsAreTheSumsOfTheRows)
{
    // Four sales sit around the edges of May: the last second of April, the first moment of May,
    // half a second past 23:59:59 on the 31st, and the first moment of June. Only the middle two
    // belong to the report.
    sellAt(1, day(2024, 4, 30, 23, 59, 59));
    const Sell first = sellAt(2, day(2024, 5, 1));
    // The half second matters: a period that ended at 23:59:59 sharp would lose this sale.
    const Sell last = sellAt(3, day(2024, 5, 31, 23, 59, 59, 500));
    const Sell june = sellAt(4, day(2024, 6, 1));
    openOrder();
    // The open order is moved into the middle of May so that its date cannot keep it out; the
    // count of 2 below then shows that its status does.
    db().execute(QStringLiteral("UPDATE sales SET createdAt = ? WHERE status = 'open'"), {jText(day(2024, 5, 10, 12).toIso())});

    ReportsScreen* centre = openCentre(clerk);
    ASSERT_NE(centre, nullptr);
    auto* sales = tab<SalesReportScreen>(centre, ReportsScreen::Sales);
    centre->select(ReportsScreen::Sales);
    may(sales->frame());
    ViewInvoice* preview = generate(sales->frame());
    ASSERT_NE(preview, nullptr);
    const QString text = textOf(preview->file());
    EXPECT_TRUE(PdfProbe::reads(text, first.invoiceNo) && PdfProbe::reads(text, last.invoiceNo)) << text.toStdString();
    EXPECT_FALSE(PdfProbe::reads(text, june.invoiceNo));
    EXPECT_EQ(sales->salesReport().data.count, 2);

    const auto rows = amountRows(preview->file());
    ASSERT_EQ(rows.size(), 3u);  // two sales and the totals
    // Holds for all five columns: total, tax, discount, net and quantity.
    for (std::size_t c = 0; c < 5; ++c) EXPECT_EQ(rows[0][c] + rows[1][c], rows[2][c]) << c;
    EXPECT_EQ(rows[2][0], 5750);  // 23.00 + 34.50
    EXPECT_EQ(rows[2][4], 500);   // five teas
}

TEST_F(ReportsScreenTest, ElevenSalesMakeTwoPagesAndTwelveOneMoreRow)
{
    // Eleven sales fill the first page, so the totals row goes alone to a second one; the twelfth
    // sale joins it there.
    const struct {
        int sales, pages, lastPageRows;
    } cases[] = {{11, 2, 0}, {12, 2, 1}};
    int made = 0;
    for (const auto& c : cases) {
        // The counter runs on from case to case: the second case adds just the twelfth sale, on 12
        // May, to the eleven already posted.
        for (; made < c.sales; ++made) sellAt(1, day(2024, 5, 1 + made, 9));
        ReportsScreen* centre = openCentre(clerk);
        ASSERT_NE(centre, nullptr);
        auto* sales = tab<SalesReportScreen>(centre, ReportsScreen::Sales);
        may(sales->frame());
        ViewInvoice* preview = generate(sales->frame());
        ASSERT_NE(preview, nullptr);
        const PdfProbe pdf = PdfProbe::fromFile(preview->file());
        ASSERT_EQ(pdf.pages(), c.pages) << c.sales;
        // Page 2 holds its rows and the totals row, the sum of all.
        const auto second = amountRows(preview->file(), 1);
        // One more than the sales on that page, for the totals row: 1 line for eleven sales, 2 for
        // twelve.
        ASSERT_EQ(int(second.size()), c.lastPageRows + 1) << c.sales;
        // The totals cover both pages: 11 × 11.50 is 126.50, or 12650 cents, though page 2 then
        // holds no sale at all.
        EXPECT_EQ(second.back()[0], 1150 * c.sales);
    }
}

// The report is read and drawn on a worker: the window's own timers keep running while
// the button is busy, and the preview comes once the pages are written.
TEST_F(ReportsScreenTest, AReportIsMadeWhileTheWindowKeepsRunning)
{
    constexpr int kSales = 240;  // 22 pages
    // Days run from 1 to 28 and minutes from 0 to 59, so all the sales fall inside May however
    // many there are.
    for (int i = 0; i < kSales; ++i) sellAt(1, day(2024, 5, 1 + i % 28, 9, i % 60));
    ReportsScreen* centre = openCentre(clerk);
    ASSERT_NE(centre, nullptr);
    auto* sales = tab<SalesReportScreen>(centre, ReportsScreen::Sales);
    centre->select(ReportsScreen::Sales);
    may(sales->frame());
    int ticksWhileBusy = 0;
    QTimer beat;
    beat.setInterval(1);
    // Counts only the beats that arrive while the frame is busy; those before and after the work
    // say nothing about whether the window was held up.
    QObject::connect(&beat, &QTimer::timeout, [&] { ticksWhileBusy += sales->frame()->isBusy() ? 1 : 0; });
    beat.start();
    ViewInvoice* preview = generate(sales->frame());
    beat.stop();
    ASSERT_NE(preview, nullptr);
    EXPECT_GE(ticksWhileBusy, 3);  // at most one when the window waits for the report
    EXPECT_EQ(sales->salesReport().data.count, kSales);
    // Integer division: 240 / 11 is 21 full pages, and one more holds the remaining 9 sales and
    // the totals row. The added page is right for a multiple of 11 too, where the totals row
    // stands alone.
    EXPECT_EQ(PdfProbe::fromFile(preview->file()).pages(), kSales / 11 + 1);
}

// A report whose screen is closed while it is read stops there: the file another
// preview may show is left as it was.
TEST_F(ReportsScreenTest, AReportLeftWhileItIsReadWritesNoFile)
{
    // Enough sales that the read should still be going on when the window is closed a few
    // milliseconds later.
    for (int i = 0; i < 240; ++i) sellAt(1, day(2024, 5, 1 + i % 28, 9, i % 60));
    ReportsScreen* centre = openCentre(clerk);
    ASSERT_NE(centre, nullptr);
    auto* sales = tab<SalesReportScreen>(centre, ReportsScreen::Sales);
    centre->select(ReportsScreen::Sales);
    may(sales->frame());
    const QString sheet = appSupportPath(QStringLiteral("sheet_1.pdf"));
    // A known text is put in the file beforehand, so any write by the abandoned report would show
    // as a change.
    writeFile(sheet, "another preview's pages");
    // Clicked directly, because the generate helper used elsewhere hands back a finished preview
    // and this test has to leave before there is one.
    QTest::mouseClick(sales->frame()->generateButton(), Qt::LeftButton);
    QTest::qWait(5);  // the read has started on its worker
    m_window.reset();
    // The file can be judged only when no worker is left running; checked earlier, a late write
    // would be missed.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(readFile(sheet), QStringLiteral("another preview's pages"));
}

TEST_F(ReportsScreenTest, AUserAndACustomerChosenTogetherNarrowTheSalesAndPrintOnThePrimaryPrinter)
{
    const User badr = addUser(QStringLiteral("Badr"), QStringLiteral("badr"), QStringLiteral("pw"), {QStringLiteral("sell")});
    // Each of the other two sales fails just one filter: the second has the right user and another
    // customer, the third the right customer and another user. Both stay out only if the two
    // filters apply together.
    const Sell wanted = sellAt(1, day(2024, 5, 2, 9), QStringLiteral("cus-1"));
    const Sell otherCustomer = sellAt(2, day(2024, 5, 3, 9), QStringLiteral("cus-2"));
    const Sell otherUser = sellAt(3, day(2024, 5, 4, 9), QStringLiteral("cus-1"), badr);

    ReportsScreen* centre = openCentre(clerk);
    ASSERT_NE(centre, nullptr);
    auto* sales = tab<SalesReportScreen>(centre, ReportsScreen::Sales);
    centre->select(ReportsScreen::Sales);
    ASSERT_TRUE(pick(sales->userPicker(), QStringLiteral("Amal"), clerk.name));
    ASSERT_TRUE(pick(sales->accountPicker(), QStringLiteral("Nile"), QStringLiteral("Nile Hotel")));
    may(sales->frame());

    service().printersCache = {PosPrinter{.id = QStringLiteral("p1"), .name = QStringLiteral("Office"),
                                          .address = QStringLiteral("queue-office"), .type = QStringLiteral("A4"), .isPrimary = true}};
    ViewInvoice* preview = generate(sales->frame());
    ASSERT_NE(preview, nullptr);
    const QString file = preview->file();
    const QString text = textOf(file);
    EXPECT_TRUE(PdfProbe::reads(text, wanted.invoiceNo));
    EXPECT_FALSE(PdfProbe::reads(text, otherCustomer.invoiceNo));
    EXPECT_FALSE(PdfProbe::reads(text, otherUser.invoiceNo));
    EXPECT_EQ(sales->salesReport().data.account->name, QStringLiteral("Nile Hotel"));
    EXPECT_EQ(sales->salesReport().data.user->name, clerk.name);
    EXPECT_TRUE(PdfProbe::reads(text, QStringLiteral("12501"))) << text.toStdString();  // the customer's number

    QTest::mouseClick(preview->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !printer.calls().isEmpty(); }, 3000));
    // One call, for the file shown and the printer's queue address.
    EXPECT_EQ(printer.calls(), QStringList{file + QStringLiteral("|queue-office")});

    // Cleared, the customer no longer narrows the report.
    QTest::mouseClick(sales->accountPicker()->clearButton(), Qt::LeftButton);
    // Only the customer was cleared. The clerk is still chosen as user, and the sale to the other
    // customer comes back because it is the clerk's own.
    preview = generate(sales->frame());
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(PdfProbe::reads(textOf(preview->file()), otherCustomer.invoiceNo));

    // Without a primary printer Print says so on a card.
    service().printersCache = {};
    alerts.clear();
    QTest::mouseClick(preview->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts.isEmpty(); }, 3000));
    EXPECT_TRUE(alerts.front().startsWith(QStringLiteral("error: "))) << alerts.join(u'\n').toStdString();
    // Still the single call from the first print: nothing was sent this time.
    EXPECT_EQ(printer.calls().size(), 1);
}

TEST_F(ReportsScreenTest, PurchasesInBoxesAndPiecesCountInPiecesAndTheChoiceIsMarkedById)
{
    // A box holds 12 pieces, so the purchase below, 2 boxes and 5 loose pieces, comes to 2 × 12 +
    // 5 = 29 pieces.
    db().executeScript(QStringLiteral("INSERT INTO item_units (id, item, name, qty) VALUES ('tea-box', 'tea', 'Box', 12);"));
    Account supplier = sampleAccount(QStringLiteral("sup-1"), QStringLiteral("21101"), QStringLiteral("creditor"), QStringLiteral("211"));
    supplier.name = QStringLiteral("Ali");
    ASSERT_TRUE(service().accountHelper->createAccount(shopOwner(), supplier));
    Account twin = sampleAccount(QStringLiteral("sup-2"), QStringLiteral("21102"), QStringLiteral("creditor"), QStringLiteral("211"));
    // The second name contains the first, so a dialog that marked its choice by matching text
    // could mark the wrong supplier or both.
    twin.name = QStringLiteral("Ali Hassan");
    ASSERT_TRUE(service().accountHelper->createAccount(shopOwner(), twin));
    const User buyer = addUser(QStringLiteral("Salma"), QStringLiteral("salma"), QStringLiteral("pw"),
                               {QStringLiteral("buy"), QStringLiteral("reports")});
    // The cash paid equals the lines' sum: 2 × 120 + 5 × 10 = 290.
    Buy buy{.supplier = QStringLiteral("sup-1"), .supplierName = QStringLiteral("Ali"), .type = QStringLiteral("Cash"),
            .cash = 290, .total = 290, .createdAt = day(2024, 5, 6, 10)};
    buy.items = {BuyItem{.item = QStringLiteral("tea"), .name = QStringLiteral("شاي"), .unit = QStringLiteral("tea-box"), .qty = 2, .price = 120},
                 BuyItem{.item = QStringLiteral("tea"), .name = QStringLiteral("شاي"), .unit = QStringLiteral("tea-piece"), .qty = 5, .price = 10}};
    ASSERT_TRUE(service().purchaseHelper->createPurchase(buyer, buy));
    // The date is written again after posting so that the purchase lies in May whatever date it
    // was stored with.
    db().execute(QStringLiteral("UPDATE purchases SET createdAt = ?"), {jText(day(2024, 5, 6, 10).toIso())});

    ReportsScreen* centre = openCentre(buyer);
    ASSERT_NE(centre, nullptr);
    auto* purchases = tab<PurchasesReportScreen>(centre, ReportsScreen::Purchases);
    centre->select(ReportsScreen::Purchases);
    ASSERT_TRUE(pick(purchases->accountPicker(), QStringLiteral("Ali"), QStringLiteral("Ali")));
    // Reopened, only the entry chosen is drawn as chosen, not the one whose name holds it.
    QTest::mouseClick(purchases->accountPicker(), Qt::LeftButton, {}, purchases->accountPicker()->rect().center());
    ReportPickerDialog* dialog = purchases->accountPicker()->dialog();
    ASSERT_NE(dialog, nullptr);
    // Both suppliers have to be listed before the mark is checked, or there would be no second
    // name to confuse it with.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->shownNames().size() == 2; }, 3000));
    EXPECT_EQ(dialog->shownNames().at(dialog->chosenRow()), QStringLiteral("Ali"));
    // Escape closes the dialog and leaves the supplier chosen earlier in place for the report.
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !purchases->accountPicker()->dialog(); }, 3000));

    may(purchases->frame());
    ViewInvoice* preview = generate(purchases->frame());
    ASSERT_NE(preview, nullptr);
    EXPECT_DOUBLE_EQ(purchases->purchasesReport().data.totalQty(), 29);
    const auto rows = amountRows(preview->file());
    ASSERT_EQ(rows.size(), 2u);
    // Quantities are read in hundredths like the amounts, so 29 pieces appear as 2900. The single
    // purchase and the totals row show the same figure.
    EXPECT_EQ(rows[0][4], 2900);
    EXPECT_EQ(rows[1][4], 2900);
    EXPECT_EQ(rows[1][0], 29000);
}

TEST_F(ReportsScreenTest, TheStatementOfACashAccountRunsFromItsOpeningToItsClosing)
{
    const User keeper{.roles = {QStringLiteral("bonds")}};
    // Posts an entry that balances: the sales line takes the cash line's debit and credit swapped.
    // Each call takes the current entry number from the counters.
    const auto post = [&](double debit, double credit, int month, int dayOfMonth) {
        JournalEntryLine cash{.accountId = standardAccountId(QStringLiteral("12101")), .accountNo = QStringLiteral("12101"),
                              .accountName = QStringLiteral("Cash"), .debit = debit, .credit = credit};
        JournalEntryLine sales{.accountId = standardAccountId(QStringLiteral("421")), .accountNo = QStringLiteral("421"),
                               .accountName = QStringLiteral("Sales"), .debit = credit, .credit = debit};
        const DateTime when = day(2024, month, dayOfMonth, 10);
        ASSERT_TRUE(service().journalEntryHelper->createJournalEntry(
            keeper, JournalEntry{.serialNo = service().counters().getCurrentJournalEntryNo(), .createdAt = when, .date = when,
                                 .type = QStringLiteral("manual"), .lines = {cash, sales}}));
    };
    // Posted out of date order on purpose. By date the cash account runs 100, then 70 after 30
    // April, 120 after 1 May and -80 after 20 May, so May opens at 70 and closes at -80.
    post(0, 200, 5, 20);
    post(50, 0, 5, 1);
    post(100, 0, 3, 1);
    post(0, 30, 4, 30);

    ReportsScreen* centre = openCentre(clerk);
    ASSERT_NE(centre, nullptr);
    auto* statement = tab<AccountStatementReportScreen>(centre, ReportsScreen::Statement);
    centre->select(ReportsScreen::Statement);
    // Group accounts are never offered.
    for (const StatementAccountChoice& c : statement->accounts()) EXPECT_FALSE(c.account.isPrimary);
    const QString cashName = standardChartOfAccounts()[3].name;
    ASSERT_TRUE(pick(statement->accountPicker(), QStringLiteral("12101"), cashName));
    ASSERT_TRUE(statement->detailsCard()->isVisible());
    // The label's text may carry invisible direction marks, U+2066 to U+2069, which would spoil
    // the comparison. The balance is that of all entries, 100 - 30 + 50 - 200 = -80, shown before
    // any day is picked.
    EXPECT_EQ(statement->detailsBalance()->text().remove(QRegularExpression(QStringLiteral("[\\x{2066}-\\x{2069}]"))),
              QStringLiteral("-80.00"));
    may(statement->frame());
    ViewInvoice* preview = generate(statement->frame());
    ASSERT_NE(preview, nullptr);
    EXPECT_DOUBLE_EQ(statement->statement().openingBalance, 70);
    EXPECT_DOUBLE_EQ(statement->statement().closingBalance, -80);
    const QString text = textOf(preview->file());
    for (const char* figure : {"70.00", "120.00", "-80.00", "200.00", "50.00"})
        EXPECT_TRUE(PdfProbe::reads(text, QString::fromLatin1(figure))) << figure << "\n" << text.toStdString();
    // The running balance must follow the dates. In the order of posting it would go from 70 to
    // -130 and then -80, and 120.00 would never appear.
    EXPECT_LT(text.indexOf(QStringLiteral("120.00")), text.indexOf(QStringLiteral("-80.00")));
}

TEST_F(ReportsScreenTest, FailuresShowFixedTextsAndARightTakenAwayRefusesTheNextReport)
{
    sellAt(1, day(2024, 5, 2, 9));
    ReportsScreen* centre = openCentre(clerk);
    ASSERT_NE(centre, nullptr);
    auto* sales = tab<SalesReportScreen>(centre, ReportsScreen::Sales);
    centre->select(ReportsScreen::Sales);
    may(sales->frame());

    // Kept so that the shop record can be put back for the next case, which must fail for the
    // missing right alone.
    const std::optional<Device> shop = app().device();
    app().setDevice(std::nullopt);
    EXPECT_EQ(generate(sales->frame()), nullptr);
    EXPECT_EQ(floating(FloatingMessage::Kind::Error), QStringList{QStringLiteral("Error generating")});
    EXPECT_FALSE(sales->frame()->isBusy());
    // The failure leaves the chosen days in their fields, so the report can be tried again without
    // picking them anew.
    EXPECT_EQ(sales->frame()->startField()->input()->text(), QStringLiteral("2024-05-01"));

    User without = clerk;
    without.roles.removeAll(QStringLiteral("reports"));
    // The right is taken away while the centre is open, so it has to be checked for each report
    // and not only when the screen is opened.
    app().setUser(without);
    app().setDevice(shop);
    // Removes the messages of the case before, so that the count below is of this case's alone.
    for (auto* m : window().findChildren<FloatingMessage*>()) delete m;
    EXPECT_EQ(generate(sales->frame()), nullptr);
    const QStringList shown = floating(FloatingMessage::Kind::Error);
    ASSERT_EQ(shown.size(), 1);
    // A refusal has to say something other than the general failure text, or the user could not
    // tell the two apart.
    EXPECT_NE(shown.front(), QStringLiteral("Error generating"));

    // A broken users table: the list keeps what it held and says so.
    app().setUser(clerk);
    const auto before = sales->userPicker()->entries().size();
    // With the table renamed, the next search for users fails in the database itself; the search
    // set below is what starts that load.
    db().execute(QStringLiteral("ALTER TABLE users RENAME TO users_gone"));
    for (auto* m : window().findChildren<FloatingMessage*>()) delete m;
    sales->userPicker()->setSearch(QStringLiteral("A"));
    ASSERT_TRUE(loaded(sales));
    EXPECT_EQ(floating(FloatingMessage::Kind::Error), QStringList{QStringLiteral("Error loading data")});
    // A failed load must not empty the list: the entries held before are still there to choose
    // from.
    EXPECT_EQ(sales->userPicker()->entries().size(), before);
    db().execute(QStringLiteral("ALTER TABLE users_gone RENAME TO users"));
}

}  // namespace
}  // namespace korval::test
