// The statement pages on the X server: the frame's range, refresh, report switch and
// states, driven by mouse and keys, and the three statements over a real shop, read back
// from the PDFs they show; with pictures of each in both languages.
#include "../screenshot_support.h"
#include "../shell_fixture.h"
#include "../../services/helpers/statements/statement_postings.h"

#include "korval_pos/screens/statements/accounts_balances_page.h"
#include "korval_pos/screens/statements/cash_flow_statement_page.h"
#include "korval_pos/screens/statements/cost_center_balances_page.h"
#include "korval_pos/screens/statements/income_statement_page.h"
#include "korval_pos/services/stores.h"
#include "korval_pos/widgets/list/list_filter_bar.h"
#include "korval_pos/widgets/progress_ring.h"
#include "korval_pos/widgets/statements/statement_page.h"
#include "frame_clock.h"
#include "pdf_probe.h"
#include "test_fixtures/standard_chart.h"

#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <algorithm>
#include <atomic>
#include <memory>

namespace korval::test {
namespace {

// Drives statement pages by mouse and keys, then checks the text of the PDF they made. Tests of
// the shared frame pass their own build function through a StatementPageSpec, while the tests of
// real statements post vouchers and sales to the shop and open the page classes with show(). Loads
// finish later than the click that starts them, so a test acts, waits in settles() for the next
// load count, and then reads the page. The fixture holds one page at a time, and this helper joins
// the lines of all its PDF pages for searching.
QString pdfNumbers(const QByteArray& bytes)
{
    const PdfProbe probe(bytes);
    QString all;
    for (int p = 0; p < probe.pages(); ++p)
        for (const QString& line : probe.lines(p)) all += line + QLatin1Char('\n');
    return all;
}

// A label's text without the marks that keep its dates in their order.
QString unmarked(QString text) { return text.remove(QChar(0x2068)).remove(QChar(0x2069)); }

// SetUp works in a fixed order: service, chart, account changes, shop, window. The pages need both
// the service and the window's context, so a test can open one as soon as SetUp is done.
class StatementPagesTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        openServiceWithDevice();
        seedStandardChart(service());
        // Salaries and petty expenses take postings, as in the shop's own chart.
        db().execute(QStringLiteral("UPDATE accounts SET isPrimary = 0 WHERE accountNo IN ('511', '518')"));
        // The update above goes straight to the table, so the ledger's cached accounts have to be
        // read again before anything is posted.
        service().ledger().reloadAccounts();
        m_shop.emplace(service());
        m_shop->addTea();
        openWindow(QStringLiteral("/device-mode"));
    }
    void TearDown() override
    {
        // The page uses the service's ledger and the window's context, so it has to go before the
        // base class takes those down. Left to the member's destructor, it would outlive them.
        m_page.reset();
        ShellFixture::TearDown();
    }
    // Opens a real statement page over the service's stores. The pointer returned is only
    // borrowed: m_page owns the page, and the next show() or showFrame() deletes it.
    template <class Page>
    Page* show()
    {
        auto page = std::make_unique<Page>(window().context(), storesOf(service()));
        Page* shown = page.get();
        m_page = std::move(page);
        m_page->resize(kScreen);
        m_page->show();
        return shown;
    }
    // Opens the bare frame with a test's own build function. The ledger is filled in here, so
    // callers leave it out of their spec.
    StatementPage* showFrame(StatementPageSpec spec)
    {
        spec.ledger = &service().ledger();
        m_page = std::make_unique<StatementPage>(window().context(), std::move(spec));
        m_page->resize(900, 600);
        m_page->show();
        return m_page.get();
    }
    // Waits until the page has applied at least this many loads and is no longer loading. The
    // count runs from the page's creation, so a test passes 1 after showing it, 2 after the next
    // change and so on. The state alone would not do, because a refresh can leave the old document
    // showing while the new one is read. Gives false on timeout.
    static bool settles(StatementPage* page, int loads, int timeoutMs = 8000)
    {
        return QTest::qWaitFor([&] { return page->loadsApplied() >= loads && page->shown() != StatementPage::Shown::Loading; },
                               timeoutMs);
    }

    StatementPostings& shop() { return *m_shop; }
    // Optional because it needs the open service, which exists only once SetUp is under way.
    std::optional<StatementPostings> m_shop;
    std::unique_ptr<StatementPage> m_page;
};

// A document of one line naming the range and report it was asked for.
QByteArray stubDocument(const LedgerRange& range, const QString& type)
{
    pdf::Document doc(pdf::bundledFont(pdf::BundledFont::Regular));
    // The first ten characters of a range end are its date, so the line reads like "2025-01-01
    // 2025-07-01 b", with the report name as a word of its own.
    doc.addPage(pdf::Page::fixedPage(pdf::kA4, pdf::Insets::all(40),
                                     pdf::text(range.from.left(10) + QLatin1Char(' ') + range.to.left(10) + QLatin1Char(' ') + type)));
    return doc.toPdf();
}

TEST_F(StatementPagesTest, TheFrameLoadsWhenShownSwitchesReportsAndKeepsOnlyTheNewestLoad)
{
    // Filled by the build function, which runs away from the UI thread. The test therefore reads
    // it only before the first load or after settles() has returned.
    std::vector<std::pair<LedgerRange, QString>> asked;
    StatementPage* page = nullptr;
    {
        // Not made through showFrame(), which shows the page at once; this test first needs it
        // hidden.
        m_page = std::make_unique<StatementPage>(
            window().context(),
            StatementPageSpec{.title = [] { return QStringLiteral("قائمة"); },
                              .types = {{QStringLiteral("a"), [] { return QStringLiteral("A"); }},
                                        {QStringLiteral("b"), [] { return QStringLiteral("B"); }}},
                              .ledger = &service().ledger(),
                              .build = [&](const StatementSource&, const LedgerRange& r, const QString& t) {
                                  asked.emplace_back(r, t);
                                  return stubDocument(r, t);
                              }});
        page = m_page.get();
    }
    // Gives a load started too early the time to show itself in the list.
    QTest::qWait(50);
    EXPECT_TRUE(asked.empty());  // nothing read before the page is first shown
    EXPECT_EQ(page->messageLabel()->text(), QStringLiteral("No data to display"));
    page->resize(900, 600);
    page->show();
    ASSERT_TRUE(settles(page, 1));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].second, QStringLiteral("a"));
    const QDate today = QDate::currentDate();
    // The default range starts on 1 January of the year in which the day 91 days ago fell. On 15
    // February 2025 that day is 16 November 2024, so the range starts at 2024-01-01; on 20 May
    // 2025 it starts at 2025-01-01.
    const int year = QDateTime::currentDateTime().addSecs(-91LL * 24 * 3600).date().year();
    EXPECT_EQ(asked[0].first.from, QStringLiteral("%1-01-01T00:00:00.000").arg(year));
    EXPECT_EQ(unmarked(page->rangeLabel()->text()),
              QStringLiteral("من %1-01-01 إلى %2").arg(year).arg(today.toString(QStringLiteral("yyyy-MM-dd"))));
    EXPECT_EQ(page->shown(), StatementPage::Shown::Document);
    EXPECT_EQ(page->pdfDocument()->pageCount(), 1);
    EXPECT_EQ(page->rangeButton()->toolTip(), QStringLiteral("اختيار الفترة الزمنية"));
    EXPECT_EQ(page->refreshButton()->toolTip(), QStringLiteral("تحديث"));

    // A switch writes the other report over the shown one, without the progress ring.
    QTest::mouseClick(page->typeButton(QStringLiteral("b")), Qt::LeftButton);
    // Checked before the event loop runs again, so this is the state the click itself left behind.
    EXPECT_EQ(page->shown(), StatementPage::Shown::Document);
    ASSERT_TRUE(settles(page, 2));
    EXPECT_EQ(asked.back().second, QStringLiteral("b"));
    // Looks for b standing alone between spaces or line ends, which is how the stub document
    // writes the report name.
    EXPECT_TRUE(pdfNumbers(page->documentBytes()).contains(QRegularExpression(QStringLiteral("(^|\\s)b(\\s|$)"))));
    // The view shows the new document, not pages drawn from the old one of the same shape.
    EXPECT_EQ(page->pdfView()->document(), page->pdfDocument());
    EXPECT_TRUE(page->pdfView()->document()->getAllText(0).text().contains(QLatin1Char('b'))) << page->pdfView()->document()->getAllText(0).text().toStdString();

    // Refresh, refresh, switch back before any of them ran: only the last one is read.
    const std::size_t before = asked.size();
    QTest::mouseClick(page->refreshButton(), Qt::LeftButton);
    QTest::mouseClick(page->refreshButton(), Qt::LeftButton);
    QTest::mouseClick(page->typeButton(QStringLiteral("a")), Qt::LeftButton);
    ASSERT_TRUE(settles(page, 3));
    // A dropped request that ran after all would add its entry during this pause and break the
    // count below.
    QTest::qWait(50);
    ASSERT_EQ(asked.size(), before + 1);
    EXPECT_EQ(asked.back().second, QStringLiteral("a"));
    EXPECT_TRUE(page->typeButton(QStringLiteral("a"))->isChecked());
}

TEST_F(StatementPagesTest, TheRangePickerOffersFifteenYearsAndTakesWholeDays)
{
    std::vector<LedgerRange> asked;
    // No types are given, so the frame has no report buttons and typeButton() finds none.
    StatementPage* page = showFrame({.title = [] { return QStringLiteral("t"); },
                                     .build = [&](const StatementSource&, const LedgerRange& r, const QString& t) {
                                         asked.push_back(r);
                                         return stubDocument(r, t);
                                     }});
    ASSERT_TRUE(settles(page, 1));
    EXPECT_EQ(page->typeButton(QStringLiteral("a")), nullptr);  // no report switch

    const QString shownRange = page->rangeLabel()->text();
    QTest::mouseClick(page->rangeButton(), Qt::LeftButton);
    // The picker may not exist until the button is pressed, so the pointer is tested before its
    // visibility.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->picker() && page->picker()->isVisible(); }, 2000));
    const QDate today = QDate::currentDate();
    // 5475 is 15 × 365. Leap days are not counted, so the earliest day lies a few days inside
    // fifteen calendar years.
    EXPECT_EQ(page->picker()->fromEdit()->minimumDate(), today.addDays(-5475));
    EXPECT_EQ(page->picker()->toEdit()->maximumDate(), today);
    // Cancelled: nothing changes, nothing is read.
    QTest::mouseClick(page->picker()->cancelButton(), Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_EQ(page->rangeLabel()->text(), shownRange);
    EXPECT_EQ(asked.size(), 1u);

    QTest::mouseClick(page->rangeButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->picker() && page->picker()->isVisible(); }, 2000));
    // Both days fall in last year, well within the limits checked above; a date edit would not
    // take one outside them.
    page->picker()->fromEdit()->setDate(QDate(today.year() - 1, 1, 1));
    page->picker()->toEdit()->setDate(QDate(today.year() - 1, 6, 30));
    QTest::mouseClick(page->picker()->okButton(), Qt::LeftButton);
    ASSERT_TRUE(settles(page, 2));
    ASSERT_EQ(asked.size(), 2u);
    const int y = today.year() - 1;
    EXPECT_EQ(asked.back().from, QStringLiteral("%1-01-01T00:00:00.000").arg(y));
    EXPECT_EQ(asked.back().to, QStringLiteral("%1-07-01T00:00:00.000").arg(y));  // the whole of 30 June
    // The label keeps the day that was picked, 30 June, although the load was given the midnight
    // after it.
    EXPECT_EQ(unmarked(page->rangeLabel()->text()), QStringLiteral("من %1-01-01 إلى %1-06-30").arg(y));
}

TEST_F(StatementPagesTest, AFailedLoadSaysSoAndKeepsTheRangeAndRefresh)
{
    const struct {
        const char* locale;
        const char* failure;
        const char* empty;
    } languages[] = {{"en", "Error loading data", "No data to display"}, {"ar", "خطأ في تحميل البيانات", "لا توجد بيانات للعرض"}};
    for (const auto& language : languages) {
        SCOPED_TRACE(language.locale);
        app().setLocale(QString::fromLatin1(language.locale));
        // The build function holds these by reference and the page lives on in m_page after the
        // pass, so no load may still be running when the pass ends. They are changed only between
        // loads.
        int calls = 0;
        bool fail = true, empty = false;
        StatementPage* page = showFrame({.title = [] { return QStringLiteral("t"); },
                                         .build = [&](const StatementSource&, const LedgerRange& r, const QString& t) {
                                             ++calls;
                                             // An exception from the build function is how a load
                                             // fails; an empty byte array on the next line means
                                             // there is nothing to show. The page must tell the
                                             // two apart.
                                             if (fail) throw std::runtime_error("disk I/O error");
                                             return empty ? QByteArray() : stubDocument(r, t);
                                         }});
        // A failed load counts as applied too, otherwise this wait would run out.
        ASSERT_TRUE(settles(page, 1));
        EXPECT_EQ(page->shown(), StatementPage::Shown::Failed);
        EXPECT_EQ(page->messageLabel()->text(), QString::fromUtf8(language.failure));
        EXPECT_TRUE(page->messageLabel()->isVisible());
        EXPECT_TRUE(page->refreshButton()->isVisible());
        EXPECT_TRUE(page->rangeButton()->isVisible());
        // The range reads in Arabic in both languages; its dates keep their own order.
        static const QRegularExpression isolatedDates(
            QStringLiteral("^من \u2068\\d{4}-\\d{2}-\\d{2}\u2069 إلى \u2068\\d{4}-\\d{2}-\\d{2}\u2069$"));
        // Matched on the raw text, not through unmarked(), because the marks are the point here:
        // U+2068 opens an isolated run and U+2069 closes it, so the digits of a date are not
        // reordered by the Arabic around them.
        EXPECT_TRUE(isolatedDates.match(page->rangeLabel()->text()).hasMatch()) << page->rangeLabel()->text().toStdString();

        // Retried by the refresh button, once the data reads.
        fail = false;
        QTest::mouseClick(page->refreshButton(), Qt::LeftButton);
        ASSERT_TRUE(settles(page, 2));
        EXPECT_EQ(page->shown(), StatementPage::Shown::Document);
        EXPECT_TRUE(page->pdfView()->isVisible());

        // Nothing to show.
        empty = true;
        // The space key presses a button only while it has the focus; this covers refreshing
        // without the mouse.
        page->refreshButton()->setFocus();
        QTest::keyClick(page->refreshButton(), Qt::Key_Space);
        ASSERT_TRUE(settles(page, 3));
        EXPECT_EQ(page->shown(), StatementPage::Shown::NoData);
        EXPECT_EQ(page->messageLabel()->text(), QString::fromUtf8(language.empty));
        // One call for each of the three loads, so the page did not retry the failure by itself.
        EXPECT_EQ(calls, 3);
    }
}

// A slow statement is read away from the UI thread: the page draws at once, its ring
// turns while the figures are read, then the document shows. A page closed before its
// figures come takes no answer.
TEST_F(StatementPagesTest, ASlowStatementLeavesThePageDrawingItsRingUntilTheFiguresCome)
{
    // Atomic because the test thread and the thread that builds the statement both use them.
    std::atomic<bool> release{false};
    std::atomic<int> building{0};
    const auto slowBuild = [&](const StatementSource& source, const LedgerRange& r, const QString& t) {
        // Raised before the wait begins, so the test can tell that the build has been entered and
        // is being held.
        ++building;
        // Bounded: read on the UI thread, nothing could ever release it.
        QElapsedTimer waited;
        waited.start();
        while (!release && waited.elapsed() < 20000) QThread::msleep(5);
        EXPECT_FALSE(source.ledger().accounts().empty());  // the chart as the cache held it
        return stubDocument(r, t);
    };
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        app().setLocale(QString::fromLatin1(code));
        // Both are set back before the page is made. A release left over from the first pass would
        // let the build finish before the ring could be watched.
        release = false;
        building = 0;
        m_page = std::make_unique<StatementPage>(
            window().context(),
            StatementPageSpec{.title = [] { return QStringLiteral("قائمة الدخل"); }, .ledger = &service().ledger(), .build = slowBuild});
        StatementPage* page = m_page.get();
        auto* ring = page->findChild<ProgressRing*>();
        ASSERT_NE(ring, nullptr);
        // Attached before the page is shown, so it is there from the first frame the ring draws.
        const FrameClock* frames = new FrameClock(ring);
        page->resize(kScreen);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
        // The frames counted next prove something only once the build is running.
        ASSERT_TRUE(QTest::qWaitFor([&] { return building.load() == 1; }, 10000));
        // The ring keeps drawing while the work is held: the UI thread is free. (How soon
        // and how evenly is timed by finance_centre_bench.)
        ASSERT_TRUE(QTest::qWaitFor([&] { return frames->frames() >= 10; }, 15000));
        // Still loading, since release is false and the wait for frames, 15 seconds at most, is
        // shorter than the 20 the build holds on.
        EXPECT_EQ(page->shown(), StatementPage::Shown::Loading);
        EXPECT_TRUE(ring->isVisible());
        EXPECT_TRUE(ring->isTurning());
        EXPECT_TRUE(page->refreshButton()->isVisible());
        EXPECT_TRUE(saveScreenshot(*page, QStringLiteral("statement-loading"), QString::fromLatin1(code)));
        release = true;
        ASSERT_TRUE(settles(page, 1));
        EXPECT_EQ(page->shown(), StatementPage::Shown::Document);
        EXPECT_EQ(page->pdfDocument()->pageCount(), 1);
        EXPECT_TRUE(page->pdfView()->isVisible());
    }
    app().setLocale(QStringLiteral("en"));
    StatementPage* page = m_page.get();

    // Closed while its figures are read: nothing arrives at the page that is gone.
    release = false;
    QTest::mouseClick(page->refreshButton(), Qt::LeftButton);
    // The last pass left the count at 1, so 2 means that the refresh has reached the build
    // function.
    ASSERT_TRUE(QTest::qWaitFor([&] { return building.load() == 2; }, 2000));
    // Destroys the page while its build is still waiting on release.
    m_page.reset();
    release = true;
    // The build looks at release every 5 ms, so this leaves time for it to end and for an answer
    // to be delivered while the flags it uses are still in scope.
    QTest::qWait(100);
}

// The three pages over the worked sale and a month of vouchers, as shown.
TEST_F(StatementPagesTest, ThePagesShowTheirStatementsOfTheShop)
{
    shop().addEquity();
    // The credited account comes first and the debited one second, the reverse of entry() in
    // PeriodShop: here 31 is credited and 12101 debited.
    shop().voucher("31", "12101", 1000, QDate(2025, 1, 10));
    shop().voucher("421", "12101", 500, QDate(2025, 2, 3));
    shop().voucher("12101", "518", 200, QDate(2025, 2, 5));
    shop().sellTwoTeas();

    auto* income = show<IncomeStatementPage>();
    ASSERT_TRUE(settles(income, 1));
    EXPECT_EQ(income->titleLabel()->text(), QStringLiteral("قائمة الدخل"));
    const QString sales = pdfNumbers(income->documentBytes());
    // One sale is 20.00 less a discount of 2.00, which leaves 18.00; after the second sale below
    // the figure is 36.00.
    EXPECT_TRUE(sales.contains(QStringLiteral("20.00")));
    EXPECT_TRUE(sales.contains(QStringLiteral("18.00")));
    // Until a range is picked the page reads up to the moment of each load: a sale made
    // after it opened shows on refresh.
    shop().sellTwoTeas();
    QTest::mouseClick(income->refreshButton(), Qt::LeftButton);
    ASSERT_TRUE(settles(income, 2));
    EXPECT_TRUE(pdfNumbers(income->documentBytes()).contains(QStringLiteral("36.00")));

    // This replaces the income page, so the income pointer must not be used from here on.
    auto* balances = show<AccountsBalancesPage>();
    ASSERT_TRUE(settles(balances, 1));
    EXPECT_EQ(balances->reportType(), QStringLiteral("chart"));
    EXPECT_EQ(balances->typeButton(QStringLiteral("trial"))->text(), QStringLiteral("Trial Balance"));
    QTest::mouseClick(balances->typeButton(QStringLiteral("trial")), Qt::LeftButton);
    ASSERT_TRUE(settles(balances, 2));
    app().setLocale(QStringLiteral("ar"));  // relabelled in place, the document kept
    EXPECT_EQ(balances->typeButton(QStringLiteral("trial"))->text(), QStringLiteral("ميزان المراجعة"));
    // Still 2: the change of language started no further load.
    EXPECT_EQ(balances->loadsApplied(), 2);
    app().setLocale(QStringLiteral("en"));
    // Capital 1,000 + sales 540 + VAT 5.40 on one side; cash 1,341.40, discount 4 and petty 200 on the other.
    const QString trial = pdfNumbers(balances->documentBytes());
    // The two totals must stand side by side. Sales are the 500 voucher and two sales of 20; cash
    // is 1000 + 500 − 200 + 2 × 20.70 = 1341.40, and with 4 and 200 added it comes to 1545.40 as
    // well.
    EXPECT_TRUE(trial.contains(QRegularExpression(QStringLiteral("1545.40\\s+1545.40")))) << trial.toStdString();

    auto* cash = show<CashFlowStatementPage>();
    ASSERT_TRUE(settles(cash, 1));
    // Setting the range starts a load by itself, so the count goes to 2 with no click on refresh.
    cash->setRange(QDate(2025, 2, 1), QDate(2025, 2, 28));
    ASSERT_TRUE(settles(cash, 2));
    const QString flow = pdfNumbers(cash->documentBytes());
    // February takes in 500 and pays out 200, a net 300. The January voucher lies before the range
    // and gives the opening 1000, so the month closes at 1300.
    for (const char* figure : {"500.00", "-200.00", "300.00", "1000.00", "1300.00"})
        EXPECT_TRUE(flow.contains(QString::fromLatin1(figure))) << figure;
    QTest::mouseClick(cash->typeButton(QStringLiteral("analysis")), Qt::LeftButton);
    ASSERT_TRUE(settles(cash, 3));
    // 300 kept out of 500 taken in is 60.0%.
    EXPECT_TRUE(pdfNumbers(cash->documentBytes()).contains(QStringLiteral("60.0%")));

    // The petty spending falls to the general administration's centre.
    auto* centres = show<CostCenterBalancesPage>();
    ASSERT_TRUE(settles(centres, 1));
    EXPECT_EQ(centres->titleLabel()->text(), QStringLiteral("أرصدة مراكز التكلفة"));
    centres->setRange(QDate(2025, 2, 1), QDate(2025, 2, 28));
    ASSERT_TRUE(settles(centres, 2));
    // Split into rows so that the amount is looked for on the centre's own line and not anywhere
    // in the document.
    const QStringList rows = pdfNumbers(centres->documentBytes()).split(QLatin1Char('\n'));
    const auto general = std::find_if(rows.begin(), rows.end(), [](const QString& r) { return r.contains(QStringLiteral("CC001")); });
    ASSERT_NE(general, rows.end());
    // The space in front keeps a longer figure such as 1200.00 from matching.
    EXPECT_TRUE(general->contains(QStringLiteral(" 200.00 "))) << general->toStdString();
}

TEST_F(StatementPagesTest, PicturesOfEachStatementInBothLanguages)
{
    shop().addEquity();
    shop().voucher("31", "12101", 5000, QDate(2025, 1, 10));
    shop().voucher("421", "12101", 1250, QDate(2025, 2, 3));
    shop().voucher("12101", "518", 340, QDate(2025, 2, 5));
    shop().voucher("12101", "12102", 200, QDate(2025, 2, 6));
    shop().voucher("421", "12102", 610.5, QDate(2025, 2, 12));
    // Expenses for the cost centres: wages, purchases and more petty spending.
    shop().voucher("12101", "511", 2400, QDate(2025, 1, 28));
    // The vouchers on 12102 come to 200 + 610.50 − 905.25 = −94.75, so the pictures also have an
    // account on its unusual side.
    shop().voucher("12102", "541", 905.25, QDate(2025, 2, 9));
    shop().voucher("12101", "518", 75.5, QDate(2025, 2, 20));
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        // The language is stored in the settings and the window opened again, unlike the other
        // tests, which switch it with setLocale().
        settings().setString(QStringLiteral("locale"), QString::fromLatin1(code));
        openWindow(QStringLiteral("/device-mode"));
        enum Kind { Income, Balances, CashFlow, CostCentres };
        const struct {
            const char* name;
            Kind kind;
            const char* type;
        } shots[] = {{"statement-income", Income, ""},
                     {"statement-accounts-guide", Balances, "chart"},
                     {"statement-trial-balance", Balances, "trial"},
                     {"statement-balances-summary", Balances, "summary"},
                     {"statement-cash-flow", CashFlow, "statement"},
                     {"statement-cash-flow-detailed", CashFlow, "detailed"},
                     {"statement-cash-flow-analysis", CashFlow, "analysis"},
                     {"statement-cost-centres", CostCentres, "summary"},
                     {"statement-cost-centres-detailed", CostCentres, "detailed"},
                     {"statement-cost-centres-performance", CostCentres, "performance"}};
        // A new page is made for each picture, so no range or report carries over from the one
        // before. Ten pictures in two languages make twenty.
        for (const auto& shot : shots) {
            StatementPage* page = nullptr;
            const QString type = QString::fromLatin1(shot.type);
            switch (shot.kind) {
            case Income: page = show<IncomeStatementPage>(); break;
            case Balances: page = show<AccountsBalancesPage>(); break;
            case CashFlow: page = show<CashFlowStatementPage>(); break;
            case CostCentres: page = show<CostCenterBalancesPage>(); break;
            }
            // The page is shown by itself and not inside the window, so its direction is set here.
            page->setLayoutDirection(QString::fromLatin1(code) == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
            ASSERT_TRUE(settles(page, 1));
            int loads = 1;
            // The report is switched only when the page does not already show it, so that the
            // count grows only with a real load. The trial balance takes three loads: opening,
            // switch and range. The accounts guide opens on its own report and takes two.
            if (!type.isEmpty() && page->reportType() != type) {
                page->setReportType(type);
                ASSERT_TRUE(settles(page, ++loads));
            }
            // A fixed range that covers all the vouchers above, so the pictures do not depend on
            // the day the test runs.
            page->setRange(QDate(2025, 1, 1), QDate(2025, 2, 28));
            ASSERT_TRUE(settles(page, ++loads));
            // settles() tells that the document has arrived, not that the view has finished
            // drawing it.
            QTest::qWait(400);
            EXPECT_TRUE(saveScreenshot(*page, QString::fromLatin1(shot.name), QString::fromLatin1(code)));
        }
    }
}

}  // namespace
}  // namespace korval::test
