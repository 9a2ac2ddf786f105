// The finance centre's period pages over a real shop: choosing an open period, its own
// figures from the ledger, the close confirmed in a dialog (refused, with nothing
// written, for a user without the closing roles), and the earlier periods with their
// filters, figures, details and the way on to closing an open one.
#include "period_shop.h"

#include "../painted_text.h"
#include "../screen_pixels.h"
#include "../../widgets/checkout/typed_text.h"
#include "../screenshot_support.h"
#include "frame_clock.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/refusal_texts.h"
#include "korval_pos/screens/statements/close_financial_period_page.h"
#include "korval_pos/screens/statements/previous_financial_periods_page.h"
#include "korval_pos/widgets/dialogs/confirm_dialog.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/shell/navigator.h"
#include "korval_pos/widgets/progress_ring.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScrollArea>
#include <QThread>

#include <atomic>
#include <memory>

namespace korval::test {
namespace {

using Shown = CloseFinancialPeriodPage::Shown;

// What a label shows, without the marks that keep numbers in their order.
QString plain(QString text)
{
    // Covers the four isolate characters and the left-to-right and right-to-left marks; other
    // format characters stay in. The text comes in by value, so the caller's string keeps its
    // marks.
    for (QChar mark : {QChar(0x2066), QChar(0x2067), QChar(0x2068), QChar(0x2069), QChar(0x200E), QChar(0x200F)})
        text.remove(mark);
    return text;
}
// Cleans each entry in place of order: the list keeps its length, so an index into the result is
// the same index in the page's own list.
QStringList plain(const QStringList& texts)
{
    QStringList out;
    for (const QString& t : texts) out << plain(t);
    return out;
}
// Presses and releases at the widget's centre. The widget is used without a null check, so callers
// must be sure it exists. A disabled button receives the click but does not act on it, which the
// test on missing roles relies on.
void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

// Adds to the shop fixture what several tests share: one month with known figures, the way to a
// review of the single open period, and a text picture of the tables a close could touch. The
// tests differ mainly in the entries they post before opening a page.
class PeriodPagesTest : public PeriodShop {
protected:
    // Last month earns 1,000.00 and spends 400.00; the month before earned 250.00.
    QString lastMonthWithSales()
    {
        // The figures follow from three entries. Revenue is 1,000 and expenses 400, so net income
        // is 600. The till account 12101 ends at 250 + 1,000 - 400 = 850, because a balance counts
        // from the beginning while revenue counts from the period's first day.
        const auto [first, last] = month(1);
        const QString id = addPeriod(first, last);
        // Five days before the first day, so this 250 must stay out of the period's revenue and
        // still be in its closing balances.
        entry("12101", "421", 250, midnight(first.addDays(-5)));
        entry("12101", "421", 1000, midnight(first.addDays(2)).addMs(10LL * 3600 * 1000));
        // Posted at 21:00 on the last day. A period cut off at that day's midnight would lose this
        // expense and show a net income of 1,000 instead of 600.
        entry("541", "12101", 400, midnight(last).addMs(21LL * 3600 * 1000));
        return id;
    }
    CloseFinancialPeriodPage* closingPage(FinanceScreen* screen)
    {
        // The cast gives null when the page at that place is of another type.
        return qobject_cast<CloseFinancialPeriodPage*>(screen->page(FinanceScreen::ClosePeriod));
    }
    // Picks the only open period and waits for its figures.
    CloseFinancialPeriodPage* reviewOnlyOpenPeriod()
    {
        FinanceScreen* screen = openFinance(FinanceScreen::ClosePeriod);
        // The ASSERT macros return without a value and so do not compile in a function that
        // returns a pointer. The failure is recorded here and null handed back, which is why
        // callers assert on the result.
        EXPECT_NE(screen, nullptr);
        if (!screen) return nullptr;
        CloseFinancialPeriodPage* page = closingPage(screen);
        EXPECT_TRUE(QTest::qWaitFor([&] { return page->shown() == Shown::Periods; }, 3000));
        EXPECT_EQ(page->openPeriods().size(), 1u);
        // Cards can be picked once the list is shown, and the figures can be read once the review
        // is shown. Both waits are needed, as neither state is assumed to be reached by the time
        // the call before it returns.
        click(page->periodCard(0));
        EXPECT_TRUE(QTest::qWaitFor([&] { return page->shown() == Shown::Review; }, 3000));
        return page;
    }
    QString state()
    {
        QString out;
        // Dumps every column of every row, in rowid order so that two dumps of unchanged tables
        // are equal as text. An added, removed or altered row in any of the three makes the
        // strings differ.
        for (const char* table : {"financial_periods", "sync_queue", "device"})
            for (const Json& row : db().query(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(table))))
                out += qs(dumpJson(row)) + QLatin1Char('\n');
        return out;
    }
};

TEST_F(PeriodPagesTest, AChosenPeriodClosesOnItsOwnFiguresAndOpensTheNext)
{
    const QString id = lastMonthWithSales();
    const auto [first, last] = month(1);
    CloseFinancialPeriodPage* page = reviewOnlyOpenPeriod();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->reasons().isEmpty());
    EXPECT_EQ(plain(page->validationText()->text()), QStringLiteral("✓  Period is ready to be closed"));
    // Net income is 1,000 - 400 = 600. The fourth figure is 850 and not 600 because it includes
    // the 250 earned before the period began.
    EXPECT_EQ(plain(page->summaryTexts()), (QStringList{"1,000.00", "400.00", "▲  Net Income: 600.00", "850.00", "0.00", "0.00"}));
    // The year-end box starts checked for a period that ends in December. Last month depends on
    // the day the test runs, so the expected value is worked out from the period's last day
    // instead of being fixed.
    EXPECT_EQ(page->yearEndBox()->isChecked(), last.month() == 12);
    EXPECT_EQ(page->yearEndBadge()->isVisibleTo(page), last.month() == 12);
    // The balances at the end of its last day, by account number as text.
    click(page->balancesToggle());
    const QStringList rows = plain(page->balanceRows());
    ASSERT_EQ(rows.size(), 10);
    // Text order puts 12101 before 421, which order by number would not. Account 1 comes first and
    // 541 last for the same reason.
    EXPECT_EQ(rows.front(), QStringLiteral("الأصول|No: 1|850.00"));
    EXPECT_TRUE(rows.contains(QStringLiteral("الخزينة الرئيسية|No: 12101|850.00")));
    // The balance of 421 runs from the start, 250 + 1,000, while the revenue figure above counts
    // the 1,000 of this period.
    EXPECT_TRUE(rows.contains(QStringLiteral("المبيعات|No: 421|1,250.00")));
    EXPECT_EQ(rows.back(), QStringLiteral("المشتريات|No: 541|400.00"));

    // Set by hand because the box's first state depends on the month. The year-end line in the
    // question and the stored flag checked below both need it on.
    page->yearEndBox()->setChecked(true);
    EXPECT_TRUE(page->yearEndBadge()->isVisibleTo(page));
    page->notesEdit()->setFocus();
    QTest::keyClicks(page->notesEdit(), QStringLiteral("Counted the till"));
    ASSERT_TRUE(page->closeButton()->isEnabled());
    click(page->closeButton());
    // Null when nothing opened or when the top card is some other kind of dialog, so the assertion
    // below covers both.
    auto* dialog = qobject_cast<ConfirmDialog*>(window().modals().topCard());
    ASSERT_NE(dialog, nullptr);
    // The question stands on its white card, not drawn over the page.
    QTest::qWait(300);
    const QImage card = shownOnScreen(dialog);
    ASSERT_FALSE(card.isNull());
    // Samples one point 12 pixels in from the left edge and one 12 pixels in from the right, both
    // at half height.
    EXPECT_EQ(QColor(card.pixel(12, card.height() / 2)), QColor(Qt::white));
    EXPECT_EQ(QColor(card.pixel(card.width() - 12, card.height() / 2)), QColor(Qt::white));
    QImage alone(dialog->size(), QImage::Format_ARGB32);
    alone.fill(Qt::red);  // what a card without a background of its own lets through
    // Without the flag for drawing the window background, the image keeps its red wherever the
    // card paints nothing itself. A white pixel here therefore comes from the card's own painting
    // and not from what lies behind it.
    dialog->render(&alone, {}, {}, QWidget::DrawChildren);
    EXPECT_EQ(QColor(alone.pixel(12, alone.height() / 2)), QColor(Qt::white));
    // and has the height of all its lines.
    for (QLabel* label : dialog->findChildren<QLabel*>())
        if (label->wordWrap()) { EXPECT_GE(label->height(), label->heightForWidth(label->width())); }
    EXPECT_TRUE(plain(dialog->question()).contains(QStringLiteral("Net Income: 600.00")));
    EXPECT_TRUE(dialog->question().contains(QStringLiteral("✓ Next period will be created")));
    EXPECT_TRUE(dialog->question().contains(QStringLiteral("✓ Marked as year-end period")));
    click(dialog->confirmButton());

    // A finished close takes the finance screen off the top. The message and the stored period are
    // read after that, since the click on its own does not promise that the close is done.
    QTRY_VERIFY_WITH_TIMEOUT(!topAs<FinanceScreen>(), 3000);
    const QStringList done = messages(FloatingMessage::Kind::Success);
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0], QStringLiteral("✓  Financial period \"") + periods().getFinancialPeriodById(id)->periodName +
                           QStringLiteral("\" has been closed successfully"));

    // Read back from the store, so the checks below are on what was written and not on what the
    // page showed.
    const auto closed = periods().getFinancialPeriodById(id);
    EXPECT_EQ(closed->status, "closed");
    EXPECT_EQ(closed->closedBy, bookkeeper.id);
    EXPECT_EQ(closed->notes, QStringLiteral("Counted the till"));
    EXPECT_TRUE(closed->isYearEnd);
    // The stored totals are in whole units with decimals, whereas the page's own figures are
    // counted in cents.
    EXPECT_DOUBLE_EQ(closed->totalRevenue, 1000);
    EXPECT_DOUBLE_EQ(closed->totalExpenses, 400);
    EXPECT_DOUBLE_EQ(closed->netIncome, 600);
    EXPECT_DOUBLE_EQ(closed->totalAssets, 850);
    const auto open = periods().findOpenPeriods();
    ASSERT_EQ(open.size(), 1u);
    // The next period begins at midnight of the day after the closed one ends and takes over its
    // closing balances as opening balances, so no day falls between the two.
    EXPECT_EQ(open[0].startDate, midnight(last.addDays(1)));
    EXPECT_EQ(open[0].openingBalances, closed->closingBalances);
}

// A period's figures are worked out away from the UI thread: its ring turns while a slow
// calculation runs, then the period's own figures show. Of two periods chosen in turn
// only the second is shown, even when the first answers last; a page closed while it
// calculates takes no answer.
TEST_F(PeriodPagesTest, ASlowCalculationLeavesTheRingTurningUntilTheNewestPeriodsFiguresCome)
{
    // The 250 that the helper posts five days before last month lands in the month before it, so
    // the older period has revenue of its own without another entry.
    const QString newer = lastMonthWithSales();  // earns 1,000.00, spends 400.00
    const auto [first, last] = month(2);
    const QString older = addPeriod(first, last);  // earns the 250.00 before it
    // Atomic because the test thread sets these flags while a worker reads them in its waiting
    // loop.
    std::atomic<bool> releaseOlder{false}, releaseNewer{false};
    // The first counts calculations that have begun and the second those that have finished.
    // Comparing them with known numbers tells the test which ones are still in flight.
    std::atomic<int> calculating{0}, calculated{0};
    // Bounded: held on the UI thread, nothing could ever release it.
    const auto held = [&](StatementSource& source, const FinancialPeriod& period) {
        ++calculating;
        // The newer period waits for its own flag and any other period for the older one's, so the
        // test decides which of two running calculations answers first.
        const std::atomic<bool>& release = period.id == newer ? releaseNewer : releaseOlder;
        QElapsedTimer waited;
        waited.start();
        while (!release && waited.elapsed() < 20000) QThread::msleep(5);
        // The figures are read after the hold and on the calling thread, so the source must still
        // be usable then, even if the page that asked has gone in the meantime.
        PeriodReview review = reviewPeriod(source, period);
        // Counted before the review is returned, so the count can be up while the answer has yet
        // to reach the page. That is why the test waits a little longer after seeing the number it
        // expects.
        ++calculated;
        return review;
    };
    // Declared outside the loop because the page of the last turn is used after it. On the second
    // turn the new page is built first and the earlier one deleted by the assignment.
    std::unique_ptr<CloseFinancialPeriodPage> page;
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        app().setLocale(QString::fromLatin1(code));
        // The flag was left set by the turn before, and the count was left at 1. Without these
        // resets the second turn would neither hold the work nor wait for it to begin.
        releaseOlder = false;
        calculating = 0;
        // The last argument is the calculation the page runs, here the held one. It refers to
        // local variables of this test, so no calculation may still be running when the test ends.
        page = std::make_unique<CloseFinancialPeriodPage>(window().context(), periods(), service().ledger(), std::nullopt, held);
        page->resize(kScreen);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        QTRY_COMPARE_WITH_TIMEOUT(page->shown(), Shown::Periods, 3000);
        ASSERT_EQ(page->openPeriods().size(), 2u);
        // The list has the latest start first, so index 0 is the newer period and index 1 the
        // older one. The picks below depend on this.
        ASSERT_EQ(page->openPeriods()[1].id, older);
        // The ring is the clock's parent and deletes it, so the pointer must not be used after the
        // page is gone. The filter is in place before the click, so frames are counted from the
        // first one.
        const FrameClock* frames = new FrameClock(page->ring());
        click(page->periodCard(1));
        ASSERT_TRUE(QTest::qWaitFor([&] { return calculating.load() == 1; }, 10000));
        // The ring keeps drawing while the work is held: the UI thread is free. (How soon
        // and how evenly is timed by finance_centre_bench.)
        ASSERT_TRUE(QTest::qWaitFor([&] { return frames->frames() >= 10; }, 15000));
        EXPECT_EQ(page->shown(), Shown::Calculating);
        EXPECT_TRUE(page->ring()->isVisible());
        EXPECT_TRUE(page->ring()->isTurning());
        EXPECT_TRUE(saveScreenshot(*page, QStringLiteral("finance_close_period_loading"), QString::fromLatin1(code)));
        // The worker sees the flag within about 5 ms, the step of its sleep, then works out the
        // figures and the page moves on to the review.
        releaseOlder = true;
        QTRY_COMPARE_WITH_TIMEOUT(page->shown(), Shown::Review, 5000);
        EXPECT_EQ(page->period()->id, older);
        // Amounts here are in cents: 250.00 is 25000.
        EXPECT_EQ(page->figures().totals.revenueCents, 25000);
        EXPECT_EQ(page->figures().totals.assetsCents, 25000);
        EXPECT_TRUE(page->reasons().isEmpty());
        EXPECT_TRUE(page->closeButton()->isEnabled());
    }
    app().setLocale(QStringLiteral("en"));
    // This page stands by itself and not inside the finance screen, so it is told to relabel
    // itself. The figures stay and the words around them change.
    page->retranslate();
    EXPECT_EQ(plain(page->summaryTexts()), (QStringList{"250.00", "0.00", "▲  Net Income: 250.00", "250.00", "0.00", "0.00"}));

    // The older still calculating when the newer is chosen, and answering after it.
    releaseOlder = false;
    // Both flags go down before a period is chosen. A flag still set from earlier would let its
    // calculation straight through, and the two would not overlap.
    releaseNewer = false;
    calculating = 0;
    calculated = 0;
    page->selectPeriod(page->openPeriods()[1]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return calculating.load() == 1; }, 10000));
    page->selectPeriod(page->openPeriods()[0]);
    // The older calculation is still held at this point, so a count of 2 shows that the newer one
    // began without queueing behind it. Run one after the other, the second would not begin within
    // these 2 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return calculating.load() == 2; }, 2000));
    EXPECT_EQ(page->shown(), Shown::Calculating);
    releaseNewer = true;
    QTRY_COMPARE_WITH_TIMEOUT(page->shown(), Shown::Review, 5000);
    // The older answer is let go once the newer one is on show. It now comes last, and a page that
    // took whatever arrived would replace 1,000.00 with 250.00.
    releaseOlder = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return calculated.load() == 2; }, 5000));
    // Leaves the event loop time to bring the late answer to the page. Checking at once would pass
    // even if that answer were about to be shown.
    QTest::qWait(100);
    EXPECT_EQ(page->period()->id, newer);
    EXPECT_EQ(plain(page->summaryTexts()), (QStringList{"1,000.00", "400.00", "▲  Net Income: 600.00", "850.00", "0.00", "0.00"}));

    // Closed while it calculates: nothing arrives at the page that is gone.
    releaseNewer = false;
    calculating = 0;
    page->selectPeriod(page->openPeriods()[0]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return calculating.load() == 1; }, 10000));
    // Deletes the page while its calculation is held, so the worker finishes with nobody left to
    // receive the result.
    page.reset();
    releaseNewer = true;
    // The count stood at 2 and was not reset, so 3 means that this calculation too has ended.
    // Waiting for it also keeps the worker from using this test's local variables after they are
    // gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return calculated.load() == 3; }, 5000));
    QTest::qWait(100);
    EXPECT_EQ(periods().getFinancialPeriodById(newer)->status, "open");
}

// A chart of hundreds of accounts with balances: every one has its row once, in the
// chart's text order, with its name, number and amount, also after the page is relabelled.
TEST_F(PeriodPagesTest, HundredsOfBalanceRowsComeEachOnceInTheirOrder)
{
    const auto [first, last] = month(1);
    addPeriod(first, last);
    constexpr int kShelves = 300;
    QString script = QStringLiteral("BEGIN;");
    // The two placeholders give, for 7, the id shelf7 and the number 128007. Padding to three
    // digits makes text order and number order agree among the shelves. Everything is one
    // transaction, so the 300 rows are committed once.
    for (int i = 1; i <= kShelves; ++i)
        script += QStringLiteral("INSERT INTO accounts (id, name, accountNo, isGeneral, isPrimary, type, subType, parentNo, balance,"
                                 " creditLimit, lastModified) VALUES ('shelf%1', 'Shelf %1', '128%2', 0, 0, 'debtor', 'budget',"
                                 " '128', 0, 0, '2025-01-01T00:00:00.000');")
                      .arg(i)
                      .arg(i, 3, 10, QLatin1Char('0'));
    db().executeScript(script + QStringLiteral("COMMIT;"));
    // The accounts were written straight to the table, so the ledger has to read its chart again
    // before their balances can be asked for.
    service().ledger().reloadAccounts();
    const DateTime at = midnight(first.addDays(3));
    JournalEntry e{.serialNo = QStringLiteral("000000900"), .createdAt = at, .date = at, .type = QStringLiteral("manual"),
                   .user = QStringLiteral("u1"), .userName = QStringLiteral("Amal")};
    const Json row = e.toMap();
    db().insert(QStringLiteral("journal_entries"), row);
    // The entry was built without an id, so the one that links the lines is taken from the map
    // that was stored.
    const QString entryId = qs(row["id"].get<std::string>());
    double total = 0;
    // Shelf number i is debited with i, so no shelf has a zero balance and each amount tells which
    // shelf it belongs to. The single credit below balances them: 1 + 2 + ... + 300 = 45,150.
    for (int i = 1; i <= kShelves; ++i) {
        const QString no = QStringLiteral("128%1").arg(i, 3, 10, QLatin1Char('0'));
        db().insert(QStringLiteral("journal_entry_lines"),
                    JournalEntryLine{.journalEntryId = entryId, .accountId = QStringLiteral("shelf%1").arg(i), .accountNo = no,
                                     .debit = double(i), .credit = 0}
                        .toMap());
        total += i;
    }
    db().insert(QStringLiteral("journal_entry_lines"),
                JournalEntryLine{.journalEntryId = entryId, .accountId = standardAccountId(QStringLiteral("421")),
                                 .accountNo = QStringLiteral("421"), .debit = 0, .credit = total}
                    .toMap());

    CloseFinancialPeriodPage* page = reviewOnlyOpenPeriod();
    ASSERT_NE(page, nullptr);
    int expected = 0;
    // Accounts with a zero balance get no row, so the expected number is counted from the figures.
    // It must exceed 300 because account 421 at least has a balance besides the shelves.
    for (double balance : page->figures().balances) expected += balance != 0 ? 1 : 0;
    ASSERT_GT(expected, kShelves);
    app().setLocale(QStringLiteral("ar"));  // made again from the start
    click(page->balancesToggle());
    // Reaching the number once is not enough. The pause that follows gives surplus rows time to
    // appear, and the size is then checked again.
    QTRY_COMPARE_WITH_TIMEOUT(int(page->balanceRows().size()), expected, 5000);
    QTest::qWait(50);
    const QStringList rows = plain(page->balanceRows());
    ASSERT_EQ(rows.size(), expected);
    QStringList numbers;
    // The middle field is the number with its label in front. The label is the same in each row,
    // so sorting these fields sorts by account number as text.
    for (const QString& r : rows) numbers << r.section(QLatin1Char('|'), 1, 1);
    QStringList ordered = numbers;
    ordered.sort();
    // Dropping duplicates makes the reference list shorter whenever an account came twice, so one
    // comparison catches both a wrong order and a repeated row.
    ordered.removeDuplicates();
    EXPECT_EQ(numbers, ordered);
    EXPECT_TRUE(rows.contains(QStringLiteral("Shelf 300|رقم: 128300|300.00"))) << rows.join(u'\n').toStdString();
    app().setLocale(QStringLiteral("en"));
}

TEST_F(PeriodPagesTest, ANextPeriodAlreadyOpenIsNotedBesideTheClose)
{
    // Both turns work on the same shop, so they use separate months: the first closes the fourth
    // month back with the third already open, the second closes the second with last month already
    // open.
    const struct {
        const char* locale;
        int back;
        const char* notice;
    } languages[] = {{"en", 4, "The next period already exists"}, {"ar", 2, "الفترة التالية موجودة بالفعل"}};
    for (const auto& language : languages) {
        SCOPED_TRACE(language.locale);
        app().setLocale(QString::fromLatin1(language.locale));
        // Removes the messages of the turn before, which would otherwise be counted with the one
        // message expected below.
        qDeleteAll(window().findChildren<FloatingMessage*>());
        const auto [first, last] = month(language.back);
        const auto [nextFirst, nextLast] = month(language.back - 1);
        const QString id = addPeriod(first, last);
        const QString next = addPeriod(nextFirst, nextLast);
        entry("12101", "421", 500, midnight(first.addDays(3)));

        FinanceScreen* screen = openFinance(FinanceScreen::ClosePeriod);
        ASSERT_NE(screen, nullptr);
        CloseFinancialPeriodPage* page = closingPage(screen);
        QTRY_COMPARE_WITH_TIMEOUT(page->shown(), Shown::Periods, 3000);
        int card = -1;
        // The card is looked up by id because its place changes: on the second turn the period
        // left open by the first turn is in the list as well.
        for (size_t i = 0; i < page->openPeriods().size(); ++i)
            if (page->openPeriods()[i].id == id) card = int(i);
        ASSERT_GE(card, 0);
        click(page->periodCard(card));
        QTRY_COMPARE_WITH_TIMEOUT(page->shown(), Shown::Review, 3000);
        // The close still asks for a next period although one exists. The outcome must be a note
        // on the second line of the success message, not an error and not a second period.
        ASSERT_TRUE(page->createNextBox()->isChecked());
        click(page->closeButton());
        auto* dialog = qobject_cast<ConfirmDialog*>(window().modals().topCard());
        ASSERT_NE(dialog, nullptr);
        click(dialog->confirmButton());

        QTRY_VERIFY_WITH_TIMEOUT(!topAs<FinanceScreen>(), 3000);
        const QStringList done = messages(FloatingMessage::Kind::Success);
        ASSERT_EQ(done.size(), 1);
        const QStringList lines = done[0].split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 2);
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("✓  ")));
        EXPECT_TRUE(lines[0].contains(periods().getFinancialPeriodById(id)->periodName));
        EXPECT_EQ(lines[1], QString::fromUtf8(language.notice));
        EXPECT_TRUE(messages(FloatingMessage::Kind::Error).isEmpty());

        EXPECT_EQ(periods().getFinancialPeriodById(id)->status, "closed");
        EXPECT_DOUBLE_EQ(periods().getFinancialPeriodById(id)->totalRevenue, 500);
        // The period already there is the only one starting the day after.
        int startingThen = 0;
        // Counts periods in any state by their start, so a duplicate would be found even if it
        // were not open.
        for (const FinancialPeriod& p : periods().getAllFinancialPeriods())
            if (p.startDate == midnight(nextFirst)) ++startingThen;
        EXPECT_EQ(startingThen, 1);
        EXPECT_EQ(periods().getFinancialPeriodById(next)->status, "open");
    }
}

TEST_F(PeriodPagesTest, ClosingWithoutTheRolesIsRefusedAndWritesNothing)
{
    const QString id = lastMonthWithSales();
    // Enough to open the finance centre, not to close a period.
    app().setUser(addUser(QStringLiteral("Sami"), QStringLiteral("sami"), QStringLiteral("1234"),
                          {QStringLiteral("suppliers"), QStringLiteral("bonds")}));
    CloseFinancialPeriodPage* page = reviewOnlyOpenPeriod();
    ASSERT_NE(page, nullptr);
    // Taken after the review is shown, so the comparison further down covers just the click and
    // the refused close.
    const QString before = state();
    // The button is off and says which right is missing; a click asks nothing.
    EXPECT_FALSE(page->closeButton()->isEnabled());
    EXPECT_EQ(page->closeButton()->toolTip(),
              refusalText(Refusal{RefusalCode::MissingRole, {QStringLiteral("settingsManage")}}, RefusalTexts::english()));
    click(page->closeButton());
    // Gives a dialog time to open, so that finding none means something.
    QTest::qWait(50);
    EXPECT_FALSE(window().modals().isOpen());
    // The close itself still checks.
    page->closePeriod();
    QTRY_COMPARE_WITH_TIMEOUT(messages(FloatingMessage::Kind::Error),
                              QStringList{QStringLiteral("You do not have permission for this action")}, 3000);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(periods().getFinancialPeriodById(id)->status, "open");
    // A refused close must also leave its closing state; the button stays off because the role is
    // still missing, not because work is under way. The finance screen stays open, unlike after a
    // close that succeeds.
    EXPECT_FALSE(page->isClosing());
    EXPECT_FALSE(page->closeButton()->isEnabled());
    EXPECT_NE(topAs<FinanceScreen>(), nullptr);

    // In Arabic the closed balances' arrow points the way the line reads.
    EXPECT_TRUE(page->balancesToggle()->text().startsWith(QStringLiteral("▸")));
    app().setLocale(QStringLiteral("ar"));
    EXPECT_TRUE(page->balancesToggle()->text().startsWith(QStringLiteral("◂"))) << page->balancesToggle()->text().toStdString();
    // Once opened, the arrow points down, which needs no mirroring.
    click(page->balancesToggle());
    EXPECT_TRUE(page->balancesToggle()->text().startsWith(QStringLiteral("▾")));
    // Notes start at the right as the page now reads.
    QPlainTextEdit* notes = page->notesEdit();
    window().resize(kScreen);
    QTest::qWait(50);
    // Walks up from the notes field and scrolls each area around it, so the field is in view
    // before it is clicked and typed into, even if areas are nested.
    for (QWidget* w = notes; w; w = w->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) scroll->ensureWidgetVisible(notes);
    QTest::qWait(50);
    click(notes);
    typeText(notes, QStringLiteral("عُدّت الخزينة"));
    EXPECT_LE(raggedStart(notes, Qt::RightToLeft), 12);
    // The lower bound matters too: a negative result would pass the check above.
    EXPECT_GE(raggedStart(notes, Qt::RightToLeft), 0);
    app().setLocale(QStringLiteral("en"));
}

TEST_F(PeriodPagesTest, APeriodThatMayNotCloseSaysWhyAndAnEmptyListRefreshes)
{
    FinanceScreen* screen = openFinance(FinanceScreen::ClosePeriod);
    ASSERT_NE(screen, nullptr);
    CloseFinancialPeriodPage* page = closingPage(screen);
    QTRY_COMPARE_WITH_TIMEOUT(page->shown(), Shown::NoPeriods, 3000);

    // Next month: not ended and nothing in it.
    const auto [first, last] = month(-1);
    // Added behind the page's back, so the page goes on saying that there are no periods until it
    // is asked to read again.
    addPeriod(first, last);
    click(page->findChild<QPushButton*>(QStringLiteral("emptyRefresh")));
    QTRY_COMPARE_WITH_TIMEOUT(page->shown(), Shown::Periods, 3000);
    click(page->periodCard(0));
    QTRY_COMPARE_WITH_TIMEOUT(page->shown(), Shown::Review, 3000);
    // Both reasons are expected together and in this order, so the checks must not stop at the
    // first one that fails.
    EXPECT_EQ(page->reasons(), (QStringList{QStringLiteral("A future period cannot be closed"),
                                            QStringLiteral("There are no transactions in this period")}));
    const QString shown = plain(page->validationText()->text());
    EXPECT_TRUE(shown.contains(QStringLiteral("Validation Errors")));
    EXPECT_TRUE(shown.contains(QStringLiteral("• A future period cannot be closed")));
    EXPECT_FALSE(page->closeButton()->isEnabled());
    // Every balance zero: no rows, and a green net income of 0.00.
    EXPECT_TRUE(page->balanceRows().isEmpty());
    // Zero counts on the side of a gain: the upward arrow is used, and the downward one is left
    // for amounts below zero.
    EXPECT_EQ(plain(page->summaryTexts()[2]), QStringLiteral("▲  Net Income: 0.00"));
}

TEST_F(PeriodPagesTest, EarlierPeriodsFilterShowTheirFiguresAndLeadOnToClosing)
{
    const auto [f2, l2] = month(2);
    const auto [f3, l3] = month(3);
    const auto [f4, l4] = month(4);
    // Stored as closed from the start and then given a closer and a net income by hand. It never
    // went through a real close, which is how it can name a user that does not exist and show a
    // loss without entries.
    const QString ghost = addPeriod(f4, l4, QStringLiteral("closed"));
    db().execute(QStringLiteral("UPDATE financial_periods SET closedBy = 'ghost-7', netIncome = -25 WHERE id = ?"),
                 {jText(ghost)});
    const QString older = addPeriod(f3, l3);
    entry("12101", "421", 300, midnight(f3.addDays(1)));
    // A real close, so the 300.00 on its card comes from the ledger. No next period is asked for,
    // as the following month is added by hand below and the count must stay at three.
    ASSERT_TRUE(periods().closeFinancialPeriod(bookkeeper, older, {.notes = QStringLiteral("Quarter checked"),
                                                                   .isYearEnd = true, .createNext = false}));
    const QString open = addPeriod(f2, l2);

    PreviousFinancialPeriodsPage* page = nullptr;
    FinanceScreen* screen = openFinance(FinanceScreen::PreviousPeriods);
    ASSERT_NE(screen, nullptr);
    page = qobject_cast<PreviousFinancialPeriodsPage*>(screen->page(FinanceScreen::PreviousPeriods));
    ASSERT_NE(page, nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(page->shown(), PreviousFinancialPeriodsPage::Shown::Periods, 3000);
    EXPECT_EQ(page->countText(), QStringLiteral("3 periods found"));
    // Latest start first.
    ASSERT_EQ(page->periods().size(), 3u);
    EXPECT_EQ(*page->periods()[0].id, open);
    // The net band appears on closed periods; an open one has no final figures to put there.
    EXPECT_EQ(page->card(0)->findChild<QWidget*>(QStringLiteral("netBand")), nullptr);
    QWidget* closedCard = page->card(1);
    ASSERT_NE(closedCard->findChild<QWidget*>(QStringLiteral("netBand")), nullptr);
    EXPECT_EQ(plain(closedCard->findChild<QLabel*>(QStringLiteral("revenue"))->text()), QStringLiteral("300.00"));
    EXPECT_NE(closedCard->findChild<QWidget*>(QStringLiteral("yearEndBadge")), nullptr);
    EXPECT_TRUE(plain(page->card(2)->findChild<QLabel*>(QStringLiteral("net"))->text()).contains(QStringLiteral("▼")));

    struct Case {
        const char* filter;
        int cards;
        QString empty;
    };
    // Two closed and one open make up the three, and none is locked. The count text stays at three
    // under each filter, since it speaks of the periods read and not of those shown.
    const Case cases[] = {{"closed", 2, {}}, {"open", 1, {}}, {"locked", 0, "No financial periods found\nNo locked periods found"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        click(page->chip(QString::fromLatin1(c.filter)));
        EXPECT_EQ(int(page->filteredPeriods().size()), c.cards);
        if (c.cards == 0) { EXPECT_EQ(page->emptyText(), c.empty); }
        EXPECT_EQ(page->countText(), QStringLiteral("3 periods found"));
    }
    // Back to the full list, so that card numbers 0, 1 and 2 again stand for the open, the closed
    // and the hand-made period.
    click(page->chip(QStringLiteral("all")));

    // Who closed it, by name; an id no user carries as stored.
    const auto detailValues = [&](int card) {
        // Opens a card's details and collects the texts of its value labels. With no dialog open
        // the pointer is null and the list empty, so a caller must check the pointer before using
        // it.
        click(page->card(card));
        DialogCard* dialog = window().modals().topCard();
        QStringList values;
        if (dialog)
            for (QLabel* v : dialog->findChildren<QLabel*>(QStringLiteral("value"))) values << plain(v->text());
        return std::make_pair(dialog, values);
    };
    auto [closedDialog, closedValues] = detailValues(1);
    ASSERT_NE(closedDialog, nullptr);
    EXPECT_TRUE(closedValues.contains(QStringLiteral("Hala Mansour")));
    EXPECT_TRUE(closedValues.contains(QStringLiteral("Quarter checked")));
    EXPECT_TRUE(closedValues.contains(QStringLiteral("Yes")));
    EXPECT_EQ(closedDialog->findChild<QPushButton*>(QStringLiteral("closePeriod")), nullptr);
    closedDialog->dismiss();
    // The next details are read from the top card, so this dialog has to be gone first or its
    // values could be taken for those of the next period.
    QTRY_VERIFY_WITH_TIMEOUT(!window().modals().isOpen(), 2000);
    auto [ghostDialog, ghostValues] = detailValues(2);
    EXPECT_TRUE(ghostValues.contains(QStringLiteral("ghost-7")));
    ghostDialog->dismiss();
    QTRY_VERIFY_WITH_TIMEOUT(!window().modals().isOpen(), 2000);

    // An open period's dialog hands it to the closing page.
    auto [openDialog, openValues] = detailValues(0);
    ASSERT_NE(openDialog, nullptr);
    auto* close = openDialog->findChild<QPushButton*>(QStringLiteral("closePeriod"));
    ASSERT_NE(close, nullptr);
    click(close);
    EXPECT_EQ(screen->selected(), FinanceScreen::ClosePeriod);
    // The page's key carries the period's id, so the closing page is the one made for this period.
    // It goes on to the review without a card being picked.
    EXPECT_EQ(FinanceScreen::pageKey(screen->page(FinanceScreen::ClosePeriod)), QStringLiteral("close:") + open);
    CloseFinancialPeriodPage* closing = closingPage(screen);
    QTRY_COMPARE_WITH_TIMEOUT(closing->shown(), Shown::Review, 3000);
    EXPECT_EQ(*closing->period()->id, open);
}

TEST_F(PeriodPagesTest, OnePeriodIsCountedInTheSingularInEitherLanguage)
{
    const auto [first, last] = month(1);
    addPeriod(first, last);
    // Counts the reads, so that the first succeeds and the second, caused by the refresh button,
    // fails. This relies on relabelling not reading again: a read there would use up the failure
    // too early.
    int read = 0;
    PreviousFinancialPeriodsPage page(
        window().modals(),
        [&]() -> std::vector<FinancialPeriod> {
            if (++read == 2) throw std::runtime_error("disk I/O error");
            return periods().getAllFinancialPeriods();
        },
        {}, {}, &window());
    page.resize(900, 600);
    page.show();
    QTRY_COMPARE_WITH_TIMEOUT(page.shown(), PreviousFinancialPeriodsPage::Shown::Periods, 3000);
    EXPECT_EQ(page.countText(), QStringLiteral("1 period found"));
    app().setLocale(QStringLiteral("ar"));
    page.retranslate();
    EXPECT_EQ(page.countText(), QStringLiteral("تم العثور على فترة واحدة"));
    // A failed read says so and keeps the list.
    click(page.refreshButton());
    // The error is waited for first, which shows that the second read has failed. The checks after
    // it then prove that the list outlived the failure.
    QTRY_COMPARE_WITH_TIMEOUT(messages(FloatingMessage::Kind::Error), QStringList{QStringLiteral("خطأ في تحميل البيانات")}, 3000);
    EXPECT_EQ(page.periods().size(), 1u);
    EXPECT_EQ(page.shown(), PreviousFinancialPeriodsPage::Shown::Periods);
}

// At 1366 × 768, with more periods than the page holds, every card is as tall as its
// texts in both languages; an Arabic card's range starts at its right with the first day.
TEST_F(PeriodPagesTest, EarlierPeriodCardsReadWholeAndArabicRangesStartAtTheRight)
{
    for (int back = 6; back >= 1; --back) {  // the oldest first: each closes after the one before
        const auto [first, last] = month(back);
        const QString id = addPeriod(first, last);
        entry("12101", "421", 1250.5 * back, midnight(first.addDays(2)));
        // The extra 2,000 falls on odd months and varies the results. Six months back nets
        // 7,503.00 - 2,881.50 = 4,621.50, while three months back nets 3,751.50 - 3,440.75 =
        // 310.75.
        entry("541", "12101", 480.25 * back + 2000 * (back % 2), midnight(first.addDays(9)));
        // Months six to three are closed and the last two stay open, so both kinds of card are
        // measured. Closing must not create the next period, because the next turn of the loop
        // adds that month itself.
        if (back > 2) {
            ASSERT_TRUE(periods().closeFinancialPeriod(bookkeeper, id, {.createNext = false}));
        }
    }
    window().resize(kScreen);
    window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    FinanceScreen* screen = openFinance(FinanceScreen::PreviousPeriods);
    ASSERT_NE(screen, nullptr);
    auto* page = qobject_cast<PreviousFinancialPeriodsPage*>(screen->page(FinanceScreen::PreviousPeriods));
    ASSERT_NE(page, nullptr);
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        app().setLocale(QString::fromLatin1(code));
        click(page->refreshButton());
        QTRY_COMPARE_WITH_TIMEOUT(page->shown(), PreviousFinancialPeriodsPage::Shown::Periods, 3000);
        QTest::qWait(200);
        ASSERT_EQ(page->periods().size(), 6u);
        for (int i = 0; i < 6; ++i)
            for (QLabel* label : page->card(i)->findChildren<QLabel*>())
                if (label->minimumHeight() != label->maximumHeight()) {  // the icon tile is fixed
                    EXPECT_GE(label->height(), label->sizeHint().height())
                        << "card " << i << ": " << plain(label->text()).toStdString();
                }
        // Label heights are checked in both languages, the order of the painted dates in Arabic
        // alone.
        if (QString::fromLatin1(code) != QLatin1String("ar")) continue;
        QWidget* card = page->card(0);
        // Looks for the scroll area whose content holds the card and brings the card into view
        // before its painted text is read.
        for (QScrollArea* area : page->findChildren<QScrollArea*>())
            if (area->widget() && area->widget()->isAncestorOf(card)) area->ensureWidgetVisible(card, 0, 0);
        QTest::qWait(200);
        const FinancialPeriod& p = page->periods()[0];
        QLabel* dates = nullptr;
        // The range is recognised by its dash, after the direction marks are taken out, since they
        // may stand between the dash and its spaces.
        for (QLabel* label : card->findChildren<QLabel*>())
            if (plain(label->text()).contains(QStringLiteral(" - "))) dates = label;
        ASSERT_NE(dates, nullptr);
        const QString start = p.startDate.toLocal().date().toString(QStringLiteral("d/M/yyyy"));
        const QString end = p.endDate.toLocal().date().toString(QStringLiteral("d/M/yyyy"));
        // The painted runs come left to right: the first day stands last, at the right.
        QString line = paintedLines(dates).join(QString());
        // Drops the whole class of format characters, which is wider than the set removed by
        // plain, so that the ends of the line are digits once the spaces are trimmed.
        line.removeIf([](QChar c) { return c.category() == QChar::Other_Format; });
        line = line.trimmed();
        // In a month of 31 days the text runs from day 1 to day 31, and the painted line, taken
        // from the left, has day 31 first and day 1 last.
        EXPECT_TRUE(line.startsWith(end)) << line.toStdString();
        EXPECT_TRUE(line.endsWith(start)) << line.toStdString();
    }
    app().setLocale(QStringLiteral("en"));
}

// The closing page reads its period as the earlier periods' cards do: on an Arabic page
// the first day stands at the right, on the period's card and on the review.
TEST_F(PeriodPagesTest, TheClosingPagesArabicPeriodStartsAtTheRight)
{
    const auto [first, last] = month(1);
    addPeriod(first, last);
    app().setLocale(QStringLiteral("ar"));
    window().resize(kScreen);
    window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    FinanceScreen* screen = openFinance(FinanceScreen::ClosePeriod);
    ASSERT_NE(screen, nullptr);
    CloseFinancialPeriodPage* page = closingPage(screen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->shown() == Shown::Periods; }, 3000));
    ASSERT_EQ(page->openPeriods().size(), 1u);
    // A copy, so the dates stay the same whatever the page does with its list when it moves on to
    // the review.
    const FinancialPeriod p = page->openPeriods()[0];
    const QString start = p.startDate.toLocal().date().toString(QStringLiteral("d/M/yyyy"));
    const QString end = p.endDate.toLocal().date().toString(QStringLiteral("d/M/yyyy"));
    // The painted runs come left to right: the first day stands last, at the right.
    const auto expectRange = [&](QWidget* within, const char* where) {
        // The second call searches the whole page, so hidden labels are passed over; one from a
        // view no longer shown could otherwise be measured. The assertion below leaves this helper
        // and not the test.
        QLabel* dates = nullptr;
        for (QLabel* label : within->findChildren<QLabel*>())
            if (label->isVisible() && plain(label->text()).contains(start + QStringLiteral(" - "))) dates = label;
        ASSERT_NE(dates, nullptr) << where;
        QString line = paintedLines(dates).join(QString());
        line.removeIf([](QChar c) { return c.category() == QChar::Other_Format; });
        line = line.trimmed();
        EXPECT_TRUE(line.startsWith(end)) << where << ": " << line.toStdString();
        EXPECT_TRUE(line.endsWith(start)) << where << ": " << line.toStdString();
    };
    QTest::qWait(200);
    expectRange(page->periodCard(0), "card");
    click(page->periodCard(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->shown() == Shown::Review; }, 3000));
    QTest::qWait(200);
    expectRange(page, "review");
    app().setLocale(QStringLiteral("en"));
}

// A net loss in the question before closing is drawn in red, as on the page.
TEST_F(PeriodPagesTest, TheQuestionBeforeClosingDrawsANetLossInRed)
{
    // Earnings of 100 against 350.75 spent give a net income of -250.75.
    const auto [first, last] = month(1);
    addPeriod(first, last);
    entry("12101", "421", 100, midnight(first.addDays(2)));
    entry("541", "12101", 350.75, midnight(first.addDays(3)));
    CloseFinancialPeriodPage* page = reviewOnlyOpenPeriod();
    ASSERT_NE(page, nullptr);
    click(page->closeButton());
    auto* dialog = qobject_cast<ConfirmDialog*>(window().modals().topCard());
    ASSERT_NE(dialog, nullptr);
    QTest::qWait(300);
    EXPECT_TRUE(plain(dialog->question()).contains(QStringLiteral("-250.75"))) << dialog->question().toStdString();
    QLabel* question = nullptr;
    // The question is found as the label that wraps its lines. Measuring that label and not the
    // dialog keeps red elsewhere on the card out of the count.
    for (QLabel* label : dialog->findChildren<QLabel*>())
        if (label->wordWrap()) question = label;
    ASSERT_NE(question, nullptr);
    const QImage shown = shownOnScreen(question);
    ASSERT_FALSE(shown.isNull());
    // Counts clearly red pixels. Asking for more than 20 keeps a few tinted pixels at the edges of
    // letters from passing as a red figure.
    int red = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c(shown.pixel(x, y));
            red += c.red() > 170 && c.green() < 110 && c.blue() < 110;
        }
    EXPECT_GT(red, 20);
    // Declines the question, so the period is not closed.
    click(dialog->cancelButton());
}

// On Arabic pages a net loss reads as one figure with its minus before its digits
// ("-1,234.50", never "1,234.50-"), in red: on the closing page's band, in the question
// before closing and on an earlier period's card.
TEST_F(PeriodPagesTest, AnArabicNetLossKeepsItsMinusBeforeItsDigitsAndIsRed)
{
    const auto [f2, l2] = month(2);
    const QString earlier = addPeriod(f2, l2);
    entry("12101", "421", 100, midnight(f2.addDays(2)));
    entry("541", "12101", 350.75, midnight(f2.addDays(3)));
    // Closed with a loss of 100 - 350.75 = -250.75 and without a next period, so last month, added
    // below, is the single open one that the review helper expects.
    ASSERT_TRUE(periods().closeFinancialPeriod(bookkeeper, earlier, {.createNext = false}));
    const auto [f1, l1] = month(1);
    addPeriod(f1, l1);
    entry("12101", "421", 1000, midnight(f1.addDays(2)));
    // The open month's loss is 1,000 - 2,234.50 = -1,234.50, large enough to carry a thousands
    // separator next to the minus.
    entry("541", "12101", 2234.5, midnight(f1.addDays(3)));
    app().setLocale(QStringLiteral("ar"));
    window().resize(kScreen);
    QTest::qWait(100);

    // The line as painted, its runs left to right, without the isolating marks.
    const auto painted = [](QWidget* w) {
        // This text serves the failure messages. Whether the minus stands in the right place is
        // decided from the pixels further down.
        QString line = paintedLines(w).join(QLatin1Char('|'));
        line.removeIf([](QChar c) { return c.category() == QChar::Other_Format; });
        return line;
    };
    const auto reddish = [](QWidget* w) {
        const QImage shown = shownOnScreen(w);
        int red = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QColor c(shown.pixel(x, y));
                red += c.red() > 170 && c.green() < 110 && c.blue() < 110;
            }
        return red;
    };
    // The figure as the display shows it: on one of the label's lines, its minus drawn
    // before its digits as in the figure drawn alone.
    const auto expectLoss = [&](QWidget* w, const QString& figure) {
        ASSERT_NE(w, nullptr) << figure.toStdString();
        const QString line = painted(w);
        EXPECT_GT(reddish(w), 20) << line.toStdString();
        // The widget may be the label itself or a band holding it. For a band the cast gives null,
        // and the loop then looks for a child with the figure, searched without its minus because
        // marks may stand between the two.
        QLabel* label = qobject_cast<QLabel*>(w);
        for (QLabel* l : w->findChildren<QLabel*>())
            if (l->text().contains(figure)) label = l;
        ASSERT_NE(label, nullptr) << line.toStdString();
        const QImage shown = shownOnScreen(label);
        ASSERT_FALSE(shown.isNull());
        // The corner pixel is taken as the background, and any pixel of another colour counts as
        // ink.
        const QRgb ground = shown.pixel(0, 0);
        // Starts at a value that fails the check at the end, so a label in which no strip was
        // compared does not pass.
        double best = 1;
        // Cuts the label into strips of text at its blank rows. The loop runs one step past the
        // last row, where no pixel is read and nothing counts as ink, so a strip reaching the
        // bottom edge is closed as well.
        for (int top = 0, y = 0; y <= shown.height(); ++y) {
            bool ink = false;
            for (int x = 0; y < shown.height() && x < shown.width() && !ink; ++x) ink = shown.pixel(x, y) != ground;
            if (ink) continue;
            // Strips of four rows or fewer are skipped as too low for a line of text. With ink in
            // rows 6 to 21, row 22 is blank and the strip starts at 6 and is 16 high. The best
            // match among the strips is kept.
            if (y - top > 4)
                best = std::min(best, findRunOnScreen(label, QLatin1Char('-') + figure, label->font(),
                                                      QRect(0, top, shown.width(), y - top)).mismatch);
            top = y + 1;
        }
        EXPECT_LT(best, 0.2) << line.toStdString();
    };

    CloseFinancialPeriodPage* page = reviewOnlyOpenPeriod();
    ASSERT_NE(page, nullptr);
    QTest::qWait(200);
    QWidget* band = page->findChild<QWidget*>(QStringLiteral("netBand"));
    expectLoss(band, QStringLiteral("1,234.50"));

    click(page->closeButton());
    auto* dialog = qobject_cast<ConfirmDialog*>(window().modals().topCard());
    ASSERT_NE(dialog, nullptr);
    QTest::qWait(300);
    QLabel* question = nullptr;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        if (label->wordWrap()) question = label;
    expectLoss(question, QStringLiteral("1,234.50"));
    // The period stays open, so the list opened next shows it beside the closed one.
    click(dialog->cancelButton());
    QTest::qWait(300);

    FinanceScreen* screen = openFinance(FinanceScreen::PreviousPeriods);
    ASSERT_NE(screen, nullptr);
    auto* previous = qobject_cast<PreviousFinancialPeriodsPage*>(screen->page(FinanceScreen::PreviousPeriods));
    ASSERT_NE(previous, nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(previous->shown(), PreviousFinancialPeriodsPage::Shown::Periods, 3000);
    QTest::qWait(300);
    QWidget* closedCard = nullptr;
    // Found by id, because the open period is in the same list and has no net band to measure.
    for (std::size_t i = 0; i < previous->periods().size(); ++i)
        if (previous->periods()[i].id == earlier) closedCard = previous->card(int(i));
    ASSERT_NE(closedCard, nullptr);
    expectLoss(closedCard->findChild<QWidget*>(QStringLiteral("netBand")), QStringLiteral("250.75"));
    app().setLocale(QStringLiteral("en"));
}

}  // namespace
}  // namespace korval::test
