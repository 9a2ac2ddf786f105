// The finance reports centre and its general ledger over a real shop: who opens it, pages
// that keep their state, and the ledger driven by mouse and keys with its documents read
// back against the ledger's own figures.
#include "../painted_text.h"
#include "../screenshot_support.h"
#include "../shell_fixture.h"
#include "frame_clock.h"
#include "pdf_probe.h"

#include "korval_pos/screens/statements/finance_reports_screen.h"
#include "korval_pos/screens/statements/general_ledger_page.h"
#include "korval_pos/widgets/statements/statement_page.h"
#include "korval_pos/services/helpers/accounting/bond_helper.h"
#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"
#include "korval_pos/services/helpers/accounting/ledger_reader.h"
#include "korval_pos/services/helpers/devices/document_counters.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/list/list_filter_bar.h"
#include "korval_pos/widgets/list/sidebar_shell.h"
#include "korval_pos/widgets/progress_ring.h"
#include "korval_shared/documents/statements/general_ledger_documents.h"
#include "test_fixtures/standard_chart.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QRegularExpression>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QPdfView>

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace korval::test {
namespace {

class FinanceReportsTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        openServiceWithDevice();
        seedStandardChart(service());
        keeper = addUser(QStringLiteral("Salma Idris"), QStringLiteral("salma"), QStringLiteral("pw"),
                         {QStringLiteral("bonds"), QStringLiteral("reports")});
        const QDate today = QDate::currentDate();
        start = GeneralLedgerPage::defaultPeriod(today).first;
        // Before the range: the till's opening cash. In it: a month of the shop.
        post(start.addDays(-3), QStringLiteral("رصيد افتتاحي للخزينة"), {{"12101", 5000, 0}, {"421", 0, 5000}});
        post(today.addDays(-20), std::nullopt, {{"12101", 115, 0}, {"421", 0, 100}, {"216", 0, 15}});
        post(today.addDays(-15), QStringLiteral("تحويل إلى الحساب البنكي"), {{"12102", 750, 0}, {"12101", 0, 750}});
        post(today.addDays(-10), QStringLiteral("فاتورة كهرباء"), {{"541", 340, 0}, {"12101", 0, 340}});
        pay(today.addDays(-5), 120.25);
        pay(today.addDays(-1), 60);
    }

    struct Line {
        const char* no;
        double debit, credit;
    };
    void post(const QDate& day, std::optional<QString> note, std::vector<Line> lines)
    {
        std::vector<JournalEntryLine> made;
        for (const Line& l : lines) {
            const QString id = standardAccountId(QString::fromLatin1(l.no));
            made.push_back(l.debit > 0 ? JournalEntryLine::debitLine(id, QStringLiteral("x"), QString::fromLatin1(l.no), l.debit)
                                       : JournalEntryLine::creditLine(id, QStringLiteral("x"), QString::fromLatin1(l.no), l.credit));
        }
        ASSERT_TRUE(service().journalEntryHelper->createJournalEntry(
            keeper, JournalEntry{.serialNo = service().counters().getCurrentJournalEntryNo(),
                                 .createdAt = *DateTime::local(day.year(), day.month(), day.day(), 10, 0, 0),
                                 .type = QStringLiteral("manual"), .note = std::move(note), .lines = std::move(made)}));
    }
    // Cash out to purchases.
    void pay(const QDate& day, double price)
    {
        ASSERT_TRUE(service().bondHelper->createBond(
            keeper, Bond{.serialNo = service().counters().getCurrentBondNo(),
                         .fromAccount = standardAccountId(QStringLiteral("12101")), .fromName = QStringLiteral("الخزينة الرئيسية"),
                         .toAccount = standardAccountId(QStringLiteral("541")), .toName = QStringLiteral("المشتريات"),
                         .user = *keeper.id, .userName = keeper.name, .type = QStringLiteral("supplier_payment"),
                         .price = price, .createdAt = *DateTime::local(day.year(), day.month(), day.day(), 12, 0, 0)}));
    }

    FinanceReportsScreen* openCentre()
    {
        openWindow(QStringLiteral("/device-mode"));
        window().resize(kScreen);
        app().setUser(keeper);
        if (!navigator().push(QStringLiteral("/finance-reports")) || !waitForTop(QStringLiteral("/finance-reports")))
            return nullptr;
        return topAs<FinanceReportsScreen>();
    }
    // Opens the ledger from the sidebar and waits for its first document.
    GeneralLedgerPage* openLedger(FinanceReportsScreen* centre)
    {
        click(centre->shell()->row(FinanceReportsScreen::GeneralLedger));
        auto* page = qobject_cast<GeneralLedgerPage*>(centre->page(FinanceReportsScreen::GeneralLedger));
        if (page && !QTest::qWaitFor([&] { return page->loadsDone() > 0 && !page->documentBytes().isEmpty(); }, 5000))
            return nullptr;
        return page;
    }
    // The centre in the language `code` with the window at the screen's corner, and its
    // ledger opened; either null when it did not open.
    std::pair<FinanceReportsScreen*, GeneralLedgerPage*> openLedgerAtCorner(const char* code)
    {
        settings().setString(QStringLiteral("locale"), QString::fromLatin1(code));
        FinanceReportsScreen* centre = openCentre();
        if (!centre) return {nullptr, nullptr};
        window().move(0, 0);
        return {centre, openLedger(centre)};
    }
    // The pop-up and each of its parts wholly inside the window.
    ::testing::AssertionResult insideWindow(const QWidget* shown, std::initializer_list<const QWidget*> parts)
    {
        const QRect inside(window().mapToGlobal(QPoint(0, 0)), window().size());
        if (!inside.contains(shown->frameGeometry()))
            return ::testing::AssertionFailure() << "picker at " << shown->frameGeometry().x() << ","
                                                 << shown->frameGeometry().y() << " " << shown->width() << "x"
                                                 << shown->height();
        for (const QWidget* part : parts)
            if (!inside.contains(QRect(part->mapToGlobal(QPoint(0, 0)), part->size())))
                return ::testing::AssertionFailure() << part->metaObject()->className() << " outside the window";
        return ::testing::AssertionSuccess();
    }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    // The documents are written on a worker: waits for the newest one asked for.
    static bool answered(GeneralLedgerPage* page) { return QTest::qWaitFor([&] { return !page->isReading(); }, 5000); }
    // The figure of an account by the whole ledger up to the range's end.
    qint64 figureOf(const char* no)
    {
        const LedgerRange range = LedgerRange::days(start, QDate::currentDate());
        service().ledger().reloadAccounts();
        return ledger_figures::byAccount(service().ledger().accounts(), service().ledgerReader->movements(range.through()))
            .value(standardAccountId(QString::fromLatin1(no)));
    }
    static std::vector<QString> allLines(const QByteArray& pdf)
    {
        const PdfProbe probe(pdf);
        std::vector<QString> out;
        for (int p = 0; p < probe.pages(); ++p)
            for (const QString& l : probe.lines(p)) out.push_back(l);
        return out;
    }
    static bool has(const std::vector<QString>& lines, const QString& needle)
    {
        return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(needle); });
    }

    User keeper;
    QDate start;
};

TEST_F(FinanceReportsTest, OnlyTheReportsRoleOpensTheCentreAndItsPagesKeepTheirState)
{
    openWindow(QStringLiteral("/device-mode"));
    app().setUser(addUser(QStringLiteral("Omar"), QStringLiteral("omar"), QStringLiteral("pw"), {QStringLiteral("bonds")}));
    EXPECT_FALSE(navigator().push(QStringLiteral("/finance-reports")));

    FinanceReportsScreen* centre = openCentre();
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->selected(), FinanceReportsScreen::IncomeStatement);
    app().setLocale(QStringLiteral("ar"));
    EXPECT_EQ(centre->shell()->row(4)->labelText(), QStringLiteral("دفتر الأستاذ العام"));
    auto* ledger = qobject_cast<GeneralLedgerPage*>(centre->page(FinanceReportsScreen::GeneralLedger));
    ASSERT_NE(ledger, nullptr);
    EXPECT_EQ(ledger->loadsDone(), 0) << "a statement loads when first shown";

    ASSERT_EQ(openLedger(centre), ledger);
    // The range from its picker: cancelled, nothing changes; confirmed, it loads again.
    const QDate first = QDate::currentDate().addDays(-16);
    click(ledger->rangeButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ledger->picker() && ledger->picker()->isVisible(); }, 2000));
    ledger->picker()->fromEdit()->setDate(first);
    click(ledger->picker()->cancelButton());
    QTRY_VERIFY(!ledger->picker());
    EXPECT_EQ(ledger->period().first, start);
    click(ledger->rangeButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ledger->picker() && ledger->picker()->isVisible(); }, 2000));
    EXPECT_EQ(ledger->picker()->fromEdit()->date(), start);
    ledger->picker()->fromEdit()->setDate(first);
    click(ledger->picker()->okButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ledger->loadsDone() == 2; }, 5000));
    EXPECT_TRUE(ledger->rangeLabel()->text().contains(first.toString(Qt::ISODate)));
    click(centre->shell()->row(FinanceReportsScreen::CashFlow));
    EXPECT_EQ(centre->selected(), FinanceReportsScreen::CashFlow);
    click(centre->shell()->row(FinanceReportsScreen::GeneralLedger));
    QTest::qWait(50);
    EXPECT_EQ(ledger->loadsDone(), 2) << "switching entries never reloads";
    EXPECT_EQ(ledger->period().first, first);

    app().setLocale(QStringLiteral("en"));
    EXPECT_EQ(centre->shell()->row(4)->labelText(), QStringLiteral("General Ledger"));
    EXPECT_EQ(centre->selected(), FinanceReportsScreen::GeneralLedger);
    EXPECT_EQ(ledger->reportButton(GeneralLedgerPage::Report::Trial)->text(), QStringLiteral("Trial"));
}

TEST_F(FinanceReportsTest, TheLedgersDocumentsAgreeWithTheLedgerAndFiltersNarrowOneLoad)
{
    FinanceReportsScreen* centre = openCentre();
    ASSERT_NE(centre, nullptr);
    GeneralLedgerPage* ledger = openLedger(centre);
    ASSERT_NE(ledger, nullptr);
    EXPECT_EQ(ledger->period().first, start);

    // Cash: opening 5,000.00; 115.00 in; 750.00, 340.00, 120.25 and 60.00 out.
    EXPECT_EQ(figureOf("12101"), 384475);
    const auto cash = GeneralLedgerBook::narrowed(ledger->listed(), {.search = QStringLiteral("12101")});
    ASSERT_EQ(cash.size(), 1u);
    EXPECT_EQ(cash[0].openingCents, 500000);
    EXPECT_EQ(cash[0].closingCents, figureOf("12101"));
    auto lines = allLines(ledger->documentBytes());
    EXPECT_TRUE(has(lines, QStringLiteral("3,844.75")));
    EXPECT_TRUE(has(lines, QStringLiteral("5,000.00")));
    EXPECT_TRUE(has(lines, QStringLiteral("120.25")));

    // Typing waits for a pause before it narrows, and never reads again.
    const int loads = ledger->loadsDone();
    QTest::keyClicks(ledger->searchField()->input(), QStringLiteral("541"));
    QTest::qWait(100);
    EXPECT_GT(ledger->listed().size(), 1u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ledger->listed().size() == 1u; }, 2000));
    EXPECT_EQ(ledger->listed()[0].accountNo, QStringLiteral("541"));
    ASSERT_TRUE(answered(ledger));
    lines = allLines(ledger->documentBytes());
    EXPECT_TRUE(has(lines, GeneralLedgerDocuments::amountText(figureOf("541"))));  // 520.25
    EXPECT_FALSE(has(lines, QStringLiteral("3,844.75")));
    QTest::keyClick(ledger->searchField()->input(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(ledger->searchField()->input(), Qt::Key_Backspace);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ledger->listed().size() > 1u; }, 2000));

    // Only accounts that moved in the range: cash, bank, VAT, sales, purchases.
    click(ledger->movementsBox());
    ASSERT_TRUE(ledger->movementsBox()->isChecked());
    std::vector<QString> moved;
    for (const auto& a : ledger->listed()) moved.push_back(a.accountNo);
    EXPECT_EQ(moved, (std::vector<QString>{"12101", "12102", "216", "421", "541"}));
    EXPECT_EQ(ledger->loadsDone(), loads);

    // The trial balance: each total the sum of its side, and the two agree.
    click(ledger->reportButton(GeneralLedgerPage::Report::Trial));
    EXPECT_EQ(ledger->report(), GeneralLedgerPage::Report::Trial);
    click(ledger->movementsBox());
    ASSERT_TRUE(answered(ledger));
    lines = allLines(ledger->documentBytes());
    // Debit side: cash 3,844.75 + bank 750.00 + purchases 520.25 = 5,115.00; credit side:
    // sales 5,100.00 + VAT 15.00.
    int totals = 0;
    for (const QString& l : lines) totals += l.count(QStringLiteral("5,115.00"));
    EXPECT_EQ(totals, 2);

    // The type drop-down, from the keyboard: expenses only.
    ledger->typeBox()->setFocus();
    for (int i = 0; i < 5; ++i) QTest::keyClick(ledger->typeBox(), Qt::Key_Down);
    ASSERT_EQ(ledger->typeBox()->currentData().toString(), QStringLiteral("expenses"));
    EXPECT_FALSE(ledger->listed().empty());
    for (const auto& a : ledger->listed()) EXPECT_TRUE(a.accountNo.startsWith(u'5')) << a.accountNo.toStdString();
    EXPECT_EQ(ledger->loadsDone(), loads);
}

TEST_F(FinanceReportsTest, TheDetailedLedgerComesInPartsOfAThousandLines)
{
    QString script = QStringLiteral("BEGIN;");
    const QDate day = QDate::currentDate().addDays(-2);
    for (int i = 1; i <= 1200; ++i)
        script += QStringLiteral("INSERT INTO bonds (id, serialNo, fromAccount, fromName, toAccount, toName, user, userName, "
                                 "type, price, createdAt) VALUES ('many%1', 'M%2', '%3', 'Cash', '%4', 'Bank', 'u1', 'Amal', "
                                 "'transfer', 1, '%5');")
                      .arg(i)
                      .arg(i, 5, 10, QLatin1Char('0'))
                      .arg(standardAccountId(QStringLiteral("12101")), standardAccountId(QStringLiteral("12102")))
                      .arg(QDateTime(day, QTime(8, 0)).addSecs(i).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    db().executeScript(script + QStringLiteral("COMMIT;"));

    FinanceReportsScreen* centre = openCentre();
    ASSERT_NE(centre, nullptr);
    GeneralLedgerPage* ledger = openLedger(centre);
    ASSERT_NE(ledger, nullptr);
    app().setLocale(QStringLiteral("en"));
    QTest::keyClicks(ledger->searchField()->input(), QStringLiteral("121"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ledger->listed().size() == 2u; }, 2000));
    ASSERT_TRUE(answered(ledger));
    // Cash: 5 lines and 1,200 transfers; bank: 1 line and the 1,200.
    ASSERT_TRUE(ledger->partLabel()->isVisible());
    EXPECT_EQ(ledger->part().total, 2406);
    EXPECT_EQ(ledger->partLabel()->text(), QStringLiteral("Lines 1–1000 of 2406"));
    EXPECT_FALSE(ledger->previousButton()->isEnabled());
    click(ledger->nextButton());
    ASSERT_TRUE(answered(ledger));
    EXPECT_EQ(ledger->partLabel()->text(), QStringLiteral("Lines 1001–2000 of 2406"));
    click(ledger->nextButton());
    ASSERT_TRUE(answered(ledger));
    EXPECT_EQ(ledger->partLabel()->text(), QStringLiteral("Lines 2001–2406 of 2406"));
    EXPECT_FALSE(ledger->nextButton()->isEnabled());
    // The worker's walk into the cash account kept its block of a thousand lines in the
    // file, so the next read far into it starts there.
    EXPECT_EQ(db().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM ledger_line_blocks WHERE accountId = ? AND lines = 1000"),
                            {jText(standardAccountId(QStringLiteral("12101")))})
                  ->at("n"),
              1);
    // The last part ends on each account's closing.
    const auto lines = allLines(ledger->documentBytes());
    EXPECT_TRUE(has(lines, GeneralLedgerDocuments::amountText(figureOf("12102"))));
    app().setLocale(QStringLiteral("ar"));
    EXPECT_TRUE(ledger->partLabel()->text().startsWith(QStringLiteral("السطور")));
    click(ledger->previousButton());
    ASSERT_TRUE(answered(ledger));
    EXPECT_EQ(ledger->part().first, 1001);
}

TEST_F(FinanceReportsTest, AFailedLoadSaysSoAndKeepsRangeAndRefreshAndOnlyTheNewestLoadApplies)
{
    FinanceReportsScreen* centre = openCentre();
    ASSERT_NE(centre, nullptr);
    GeneralLedgerPage* ledger = openLedger(centre);
    ASSERT_NE(ledger, nullptr);
    app().setLocale(QStringLiteral("ar"));

    db().execute(QStringLiteral("ALTER TABLE ledger_postings RENAME TO ledger_postings_away"));
    click(ledger->refreshButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ledger->messageLabel()->isVisible(); }, 2000));
    QTRY_COMPARE(ledger->messageLabel()->text(), QStringLiteral("خطأ في تحميل البيانات"));
    EXPECT_TRUE(ledger->refreshButton()->isEnabled());
    EXPECT_TRUE(ledger->rangeButton()->isVisible());
    app().setLocale(QStringLiteral("en"));
    EXPECT_EQ(ledger->messageLabel()->text(), QStringLiteral("Error loading data"));

    db().execute(QStringLiteral("ALTER TABLE ledger_postings_away RENAME TO ledger_postings"));
    // Two ranges asked for at once: the document is the second's.
    const QDate today = QDate::currentDate();
    ledger->setPeriod(today.addDays(-12), today);
    ledger->setPeriod(today.addDays(-3), today);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ledger->pdfView()->isVisible(); }, 5000));
    EXPECT_EQ(ledger->period().first, today.addDays(-3));
    const auto cash = GeneralLedgerBook::narrowed(ledger->listed(), {.search = QStringLiteral("12101")});
    ASSERT_EQ(cash.size(), 1u);
    EXPECT_EQ(cash[0].lineCount, 1);  // yesterday's payment
    EXPECT_EQ(cash[0].closingCents, figureOf("12101"));
}

// The ledger is read away from the UI thread: the page draws its ring at once and goes
// on drawing while a slow read runs, then shows the range's figures. Of two ranges asked
// for in turn only the second is shown, even when the first answers last; a page closed
// while it reads takes no answer.
TEST_F(FinanceReportsTest, ASlowLedgerReadLeavesThePageDrawingItsRingUntilTheNewestFiguresCome)
{
    openWindow(QStringLiteral("/device-mode"));
    const QDate today = QDate::currentDate();
    const QDate newer = today.addDays(-3);
    // The switches outlive the test's frame: a held read on the worker may still look at
    // them after a failed check has ended the test.
    struct HeldLedgerReads {
        std::atomic<bool> releaseOlder{false}, releaseNewer{false};
        std::atomic<int> reading{0}, read{0}, inFlight{0};
        std::atomic<GeneralLedgerPage::Report> lastAsked{GeneralLedgerPage::Report::Detailed};
    };
    const auto held = std::make_shared<HeldLedgerReads>();
    std::atomic<bool>& releaseOlder = held->releaseOlder;
    std::atomic<bool>& releaseNewer = held->releaseNewer;
    std::atomic<int>& reading = held->reading;
    std::atomic<int>& read = held->read;
    std::atomic<GeneralLedgerPage::Report>& lastAsked = held->lastAsked;
    // Held until released, each range by its own switch; bounded, for a read held on
    // the UI thread could never be released.
    const auto heldRead = [held, newer](StatementSource& source, const GeneralLedgerAsk& ask) {
        ++held->inFlight;
        ++held->reading;
        held->lastAsked = ask.report;
        const std::atomic<bool>& release = ask.period.first == newer ? held->releaseNewer : held->releaseOlder;
        QElapsedTimer waited;
        waited.start();
        while (!release && waited.elapsed() < 120000) QThread::msleep(5);
        GeneralLedgerAnswer answer = readGeneralLedger(source, ask);
        ++held->read;
        --held->inFlight;
        return answer;
    };
    std::unique_ptr<GeneralLedgerPage> page;
    // However the test ends, every held read is let go and has finished before the
    // ledger it reads goes with the fixture.
    const auto letGo = qScopeGuard([&] {
        held->releaseOlder = true;
        held->releaseNewer = true;
        page.reset();
        (void)QTest::qWaitFor([&] { return held->inFlight.load() == 0; }, 120000);
    });
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        app().setLocale(QString::fromLatin1(code));
        releaseOlder = false;
        reading = 0;
        page = std::make_unique<GeneralLedgerPage>(service().ledger(), heldRead);
        const FrameClock* frames = new FrameClock(page->ring());
        page->resize(kScreen);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return reading.load() == 1; }, 60000));
        // The ring keeps drawing while the work is held: the UI thread is free. (How soon
        // and how evenly is timed by finance_centre_bench.)
        ASSERT_TRUE(QTest::qWaitFor([&] { return frames->frames() >= 10; }, 60000));
        EXPECT_EQ(page->shown(), GeneralLedgerPage::Shown::Loading);
        EXPECT_TRUE(page->ring()->isVisible());
        EXPECT_TRUE(page->ring()->isTurning());
        EXPECT_TRUE(page->refreshButton()->isVisible());
        EXPECT_TRUE(saveScreenshot(*page, QStringLiteral("general-ledger-loading"), QString::fromLatin1(code)));
        releaseOlder = true;
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->loadsDone() == 1 && !page->isReading(); }, 60000));
        EXPECT_EQ(page->shown(), GeneralLedgerPage::Shown::Document);
        const auto cash = GeneralLedgerBook::narrowed(page->listed(), {.search = QStringLiteral("12101")});
        ASSERT_EQ(cash.size(), 1u);
        EXPECT_EQ(cash[0].openingCents, 500000);
        EXPECT_EQ(cash[0].closingCents, figureOf("12101"));
        EXPECT_TRUE(has(allLines(page->documentBytes()), QStringLiteral("3,844.75")));
    }
    app().setLocale(QStringLiteral("en"));

    // The older range still reading when the newer is picked, and answering after it.
    releaseOlder = false;
    releaseNewer = false;
    reading = 0;
    read = 0;
    click(page->refreshButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return reading.load() == 1; }, 60000));
    click(page->rangeButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->picker() && page->picker()->isVisible(); }, 60000));
    page->picker()->fromEdit()->setDate(newer);
    click(page->picker()->okButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return reading.load() == 2; }, 60000));
    EXPECT_EQ(page->shown(), GeneralLedgerPage::Shown::Loading);
    // Another report asked for meanwhile reads the newer range too, not the figures of
    // the load before it.
    click(page->reportButton(GeneralLedgerPage::Report::Summary));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reading.load() == 3; }, 60000));
    releaseNewer = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isReading(); }, 60000));
    releaseOlder = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return read.load() == 3; }, 60000));
    QTest::qWait(100);
    EXPECT_EQ(page->loadsDone(), 2);
    EXPECT_EQ(page->report(), GeneralLedgerPage::Report::Summary);
    EXPECT_EQ(page->period().first, newer);
    const auto cash = GeneralLedgerBook::narrowed(page->listed(), {.search = QStringLiteral("12101")});
    ASSERT_EQ(cash.size(), 1u);
    EXPECT_EQ(cash[0].lineCount, 1);  // yesterday's payment
    EXPECT_EQ(cash[0].closingCents, figureOf("12101"));
    EXPECT_FALSE(has(allLines(page->documentBytes()), QStringLiteral("5,000.00")));

    // Closed while it reads: nothing arrives at the page that is gone.
    releaseNewer = false;
    reading = 0;
    click(page->refreshButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return reading.load() == 1; }, 60000));
    page.reset();
    releaseNewer = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return read.load() == 4; }, 60000));
    QTest::qWait(100);

    // Another report picked while the first load reads: the load is asked again with it.
    releaseOlder = false;
    reading = 0;
    page = std::make_unique<GeneralLedgerPage>(service().ledger(), heldRead);
    page->resize(kScreen);
    page->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reading.load() == 1; }, 60000));
    click(page->reportButton(GeneralLedgerPage::Report::Trial));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reading.load() == 2; }, 60000));
    EXPECT_EQ(lastAsked.load(), GeneralLedgerPage::Report::Trial);
    releaseOlder = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->loadsDone() == 1 && !page->isReading(); }, 60000));
    EXPECT_EQ(page->report(), GeneralLedgerPage::Report::Trial);
    EXPECT_EQ(page->shown(), GeneralLedgerPage::Shown::Document);
}

// The range pickers at 1366 × 768: each opens wholly inside the window in both languages,
// its dates read in their own order in Arabic, and "To" and OK are reached by the mouse.
TEST_F(FinanceReportsTest, TheRangePickersOpenInsideTheWindowAndReadTheirDatesInOrder)
{
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        const auto [centre, ledger] = openLedgerAtCorner(code);
        ASSERT_NE(centre, nullptr);
        ASSERT_NE(ledger, nullptr);
        auto* income = qobject_cast<StatementPage*>(centre->page(FinanceReportsScreen::IncomeStatement));
        ASSERT_NE(income, nullptr);
        const auto check = [&](QWidget* button, const std::function<DateRangePicker*()>& picker, const char* where) {
            SCOPED_TRACE(where);
            click(button);
            ASSERT_TRUE(QTest::qWaitFor([&] { return picker() && picker()->isVisible(); }, 2000));
            DateRangePicker* shown = picker();
            EXPECT_TRUE(insideWindow(shown, {shown->toEdit(), shown->okButton()}));
            const QDate day(2026, 1, 2);
            shown->fromEdit()->setDate(day);
            QTest::qWait(800);  // the page has slid into place
            EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("range-picker-") + QString::fromLatin1(where),
                                       QString::fromLatin1(code)));
            EXPECT_TRUE(paintedLines(shown->fromEdit()).join(QLatin1Char(' ')).contains(QStringLiteral("2026-01-02")))
                << paintedLines(shown->fromEdit()).join(QLatin1Char('|')).toStdString();
            // The calendar names its months and days in the screen's language, digits Latin.
            const QLocale calendar = shown->fromEdit()->calendarWidget()->locale();
            EXPECT_EQ(calendar.monthName(1).contains(QRegularExpression(QStringLiteral("\\p{Arabic}"))),
                      QLatin1String(code) == QLatin1String("ar"))
                << calendar.monthName(1).toStdString();
            EXPECT_EQ(calendar.zeroDigit(), QStringLiteral("0"));
            QDateEdit* from = shown->fromEdit();
            QTest::mouseClick(from, Qt::LeftButton, {}, QPoint(from->width() - 8, from->height() / 2));
            if (QTest::qWaitFor([&] { return from->calendarWidget()->isVisible(); }, 2000)) {
                EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("range-picker-calendar-") + QString::fromLatin1(where),
                                           QString::fromLatin1(code)));
                QTest::keyClick(from->calendarWidget(), Qt::Key_Escape);
                EXPECT_TRUE(QTest::qWaitFor([&] { return !from->calendarWidget()->isVisible(); }, 2000));
            }
            // "To" and OK take the mouse where they are drawn.
            QTest::mouseClick(shown->toEdit(), Qt::LeftButton, {}, QPoint(8, shown->toEdit()->height() / 2));
            EXPECT_TRUE(shown->toEdit()->hasFocus());
            click(shown->okButton());
            EXPECT_TRUE(QTest::qWaitFor([&] { return !picker(); }, 2000));
        };
        check(ledger->rangeButton(), [ledger] { return ledger->picker(); }, "ledger");
        click(centre->shell()->row(FinanceReportsScreen::IncomeStatement));
        ASSERT_TRUE(QTest::qWaitFor([&] { return income->loadsApplied() > 0; }, 5000));
        check(income->rangeButton(), [income] { return income->picker(); }, "income-statement");
        m_window.reset();
    }
}

// A half-typed "To" refused in the ledger's range picker: the refusal wraps within the
// pop-up, which stays wholly inside the window at 1366 × 768 with "To" and OK in sight,
// in both languages.
TEST_F(FinanceReportsTest, TheLedgersRangeRefusalStaysInsideTheWindow)
{
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        const auto [centre, ledger] = openLedgerAtCorner(code);
        ASSERT_NE(centre, nullptr);
        ASSERT_NE(ledger, nullptr);
        click(ledger->rangeButton());
        ASSERT_TRUE(QTest::qWaitFor([&] { return ledger->picker() && ledger->picker()->isVisible(); }, 2000));
        DateRangePicker* shown = ledger->picker();
        const int widthBefore = shown->width();
        QLineEdit* to = shown->toEdit()->findChild<QLineEdit*>();
        ASSERT_NE(to, nullptr);
        // The year's digits stand at the field's left in both languages.
        QTest::mouseClick(to, Qt::LeftButton, {}, QPoint(to->width() / 6, to->height() / 2));
        QTest::keyClicks(shown->toEdit(), QStringLiteral("20"));
        click(shown->okButton());
        ASSERT_TRUE(shown->refusal()->isVisible());
        QTest::qWait(300);
        EXPECT_TRUE(insideWindow(shown, {shown->toEdit(), shown->okButton(), shown->refusal()}));
        EXPECT_EQ(shown->width(), widthBefore);
        for (QWidget* part : {static_cast<QWidget*>(shown->toEdit()), static_cast<QWidget*>(shown->okButton()),
                              static_cast<QWidget*>(shown->refusal())})
            EXPECT_FALSE(shownOnScreen(part).isNull());
        // Every line of the refusal has its room: none is cut.
        QLabel* refusal = shown->refusal();
        EXPECT_LE(refusal->heightForWidth(refusal->contentsRect().width()), refusal->contentsRect().height());
        const QString painted = paintedLines(refusal).join(QString()).remove(
            QRegularExpression(QStringLiteral("[\\s\\x{200E}\\x{200F}\\x{2066}-\\x{2069}]")));
        for (const QString& date : {QStringLiteral("2020-01-01"),
                                    DateRangePicker::lastSelectable().toString(QStringLiteral("yyyy-MM-dd"))})
            EXPECT_TRUE(painted.contains(date)) << painted.toStdString();
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("range-picker-refused"), QString::fromLatin1(code)));
        shown->close();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !ledger->picker(); }, 2000));
        m_window.reset();
    }
}

TEST(GeneralLedgerPeriodTest, TheDefaultRangeStartsOnTheFirstOfJanuaryOfTheDay91DaysBefore)
{
    const std::pair<QDate, QDate> cases[] = {{QDate(2025, 4, 1), QDate(2024, 1, 1)},
                                             {QDate(2025, 4, 2), QDate(2025, 1, 1)},
                                             {QDate(2025, 3, 15), QDate(2024, 1, 1)},
                                             {QDate(2025, 12, 31), QDate(2025, 1, 1)}};
    for (const auto& [today, first] : cases) {
        EXPECT_EQ(GeneralLedgerPage::defaultPeriod(today).first, first) << today.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(GeneralLedgerPage::defaultPeriod(today).last, today);
    }
}

TEST_F(FinanceReportsTest, PicturesOfTheCentreAndTheLedgerInBothLanguages)
{
    for (const char* code : {"en", "ar"}) {
        settings().setString(QStringLiteral("locale"), QString::fromLatin1(code));
        FinanceReportsScreen* centre = openCentre();
        ASSERT_NE(centre, nullptr);
        QTest::qWait(600);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("finance-reports"), QString::fromLatin1(code)));
        GeneralLedgerPage* ledger = openLedger(centre);
        ASSERT_NE(ledger, nullptr);
        QTest::qWait(600);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("general-ledger"), QString::fromLatin1(code)));
        click(ledger->reportButton(GeneralLedgerPage::Report::Trial));
        ASSERT_TRUE(answered(ledger));
        QTest::qWait(300);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("general-ledger-trial"), QString::fromLatin1(code)));
        m_window.reset();
    }
}

}  // namespace
}  // namespace korval::test
