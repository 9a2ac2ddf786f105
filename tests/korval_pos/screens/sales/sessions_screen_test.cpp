// The shifts list over shifts opened and closed as the end-of-shift flow does: pages
// and figures, the search that waits for the typing to settle, and each shift's report,
// which is the end-of-shift report of the same start and end.
#include "sales_shop.h"
#include "../screenshot_support.h"
#include "../../../pdf_probe.h"
#include "../painted_text.h"
#include "../screen_pixels.h"

#include "korval_pos/screens/sales/sessions_screen.h"
#include "korval_pos/services/shift_closing.h"
#include "korval_pos/widgets/dialogs/view_invoice.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/list/list_page_shell.h"
#include "korval_pos/widgets/paginator.h"
#include "korval_pos/widgets/sales/shift_figures.h"
#include "korval_pos/widgets/shell/modal_host.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <tuple>
#include "korval_pos/services/raw_writes.h"

namespace korval::test {
namespace {

using Column = SessionsScreen::Column;

// Shifts are written straight to storage with whatever start a test needs, while the base class
// closes them through the session helper. That lets a test lay out a chain of past shifts without
// waiting.
class SessionsScreenTest : public SalesShop {
protected:
    // The user's shift from `started`, open.
    Session openShift(const User& user, const DateTime& started)
    {
        // The user must already have an id, as addUser's users do here, because it is dereferenced
        // to fill the shift's owner.
        const auto shift = SessionRawWrites{*service().sessionHelper}.createSession(
            Session{.user = *user.id, .userName = user.name, .started = started});
        EXPECT_TRUE(shift);
        // A failed write has already failed the test at this point. The empty shift only lets the
        // test run on without reading a missing value.
        return shift ? *shift : Session{};
    }
    // Joins the pages in order with nothing between them. It does not ask the probe whether the
    // file could be read, so a caller that compares two texts should first check that one is not
    // empty.
    static QString textOf(const QString& pdfPath)
    {
        const PdfProbe pdf = PdfProbe::fromFile(pdfPath);
        QString text;
        for (int p = 0; p < pdf.pages(); ++p) text += pdf.text(p);
        return text;
    }
    // The cards in order: all shifts, those still open, those finished, and the current page.
    // {"14", "2", "12", "2"} is page 2 of fourteen shifts, two of them open.
    QStringList figures(SessionsScreen* screen)
    {
        QStringList out;
        for (int card = 0; card < 4; ++card) out << screen->figures()->value(card);
        return out;
    }
};

TEST_F(SessionsScreenTest, ThirteenShiftsMakeTwoPagesWithTheirFigures)
{
    // Twelve closed one after the other, the thirteenth still open.
    Session shift = openShift(clerk, *DateTime::local(2025, 3, 1, 8));
    // Each round closes the current shift at 16:00 and gets back the one opened from that moment,
    // which the next round closes. After day 12 there are twelve finished shifts and a thirteenth,
    // open since Mar 12, 16:00.
    for (int day = 1; day <= 12; ++day) shift = closeAndOpen(shift, *DateTime::local(2025, 3, day, 16), clerk);

    SessionsScreen* screen = open<SessionsScreen>("/reports", clerk);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->total(), 13);
    // A page holds twelve rows, so thirteen shifts split into 12 and 1.
    ASSERT_EQ(screen->rows().size(), 12u);
    EXPECT_FALSE(screen->rows().front().finished);  // newest first
    EXPECT_EQ(figures(screen), (QStringList{"13", "1", "12", "1"}));
    EXPECT_EQ(screen->showingLabel()->text(), QStringLiteral("Showing 1-12 of 13 sessions"));
    EXPECT_TRUE(cellText(screen->table(), 0, Column::EndedColumn).contains(QStringLiteral("In Progress")));
    // Row 0 is the open shift; row 1 is the one the last round closed, on Mar 12.
    EXPECT_EQ(cellText(screen->table(), 1, Column::EndedColumn), QStringLiteral("Mar 12, 2025"));

    Paginator* pager = screen->shell()->paginator();
    ASSERT_NE(pager, nullptr);
    QTest::mouseClick(pager->nextButton(), Qt::LeftButton);
    // Waits for the page number and for the load to end, so the checks below do not read the rows
    // of page 1.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->currentPage() == 2 && !screen->isLoading(); }, 3000));
    ASSERT_EQ(screen->rows().size(), 1u);
    // The figures are the whole list's on every page.
    EXPECT_EQ(figures(screen), (QStringList{"13", "1", "12", "2"}));
    EXPECT_EQ(screen->showingLabel()->text(), QStringLiteral("Showing 13-13 of 13 sessions"));
    // With the newest first, the one row left for page 2 is the oldest shift, opened on Mar 1.
    EXPECT_EQ(cellText(screen->table(), 0, Column::StartedColumn), QStringLiteral("Mar 01, 2025"));
}

// Fourteen shifts of two users, two still open: on either page, and under a search, the
// figures count the whole list the search leaves, in both languages on the display.
TEST_F(SessionsScreenTest, TheFiguresCountTheWholeListOnEveryPageInBothLanguages)
{
    const User other = addUser(QStringLiteral("Badr"), QStringLiteral("badr"), QStringLiteral("pw"), {QStringLiteral("sell")});
    Session shift = openShift(clerk, *DateTime::local(2025, 3, 1, 8));
    for (int day = 1; day <= 12; ++day) shift = closeAndOpen(shift, *DateTime::local(2025, 3, day, 16), clerk);
    // The clerk's chain leaves only one shift open; a second user's open shift makes the open
    // count 2 and gives the search below a name that matches a single row.
    openShift(other, *DateTime::local(2025, 3, 13, 9));
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        // Each round makes a new window over the same database, so the counts must come out alike
        // in both languages.
        SessionsScreen* screen = open<SessionsScreen>("/reports", clerk, code);
        ASSERT_NE(screen, nullptr);
        // The cards are read from the display, and shownOnScreen gives nothing for a widget that
        // is not wholly on the screen. The window is therefore put at the corner with a fixed
        // size.
        window().setGeometry(QRect(QPoint(0, 0), QSize(1366, 768)));
        QTest::qWait(100);
        const auto shown = [&] {
            // As the display shows the cards.
            EXPECT_FALSE(shownOnScreen(screen->figures()).isNull());
            return paintedLines(screen->figures()).join(QLatin1Char(' '));
        };
        EXPECT_EQ(figures(screen), (QStringList{"14", "2", "12", "1"}));
        Paginator* pager = screen->shell()->paginator();
        ASSERT_NE(pager, nullptr);
        QTest::mouseClick(pager->nextButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->currentPage() == 2 && !screen->isLoading(); }, 3000));
        ASSERT_EQ(screen->rows().size(), 2u);
        EXPECT_EQ(figures(screen), (QStringList{"14", "2", "12", "2"}));
        const QString cards = shown();
        // Only 14 and 12 are looked for: a search for "2" would prove nothing, since "12" already
        // contains it.
        for (const char* figure : {"14", "12"}) EXPECT_TRUE(cards.contains(QLatin1String(figure))) << cards.toStdString();
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("shifts-list-page-2"), QString::fromLatin1(code)));
        // A search: the figures of what it leaves.
        QTest::keyClicks(screen->search()->input(), QStringLiteral("Badr"));
        // The search is typed while page 2 is showing, so the list also has to return to page 1
        // for its single match.
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->total() == 1 && !screen->isLoading(); }, 3000));
        // Badr's one shift is open: 1 in all, 1 open, 0 finished, page 1.
        EXPECT_EQ(figures(screen), (QStringList{"1", "1", "0", "1"}));
    }
}

TEST_F(SessionsScreenTest, TypingThatSettlesStartsOneLoadAndClearingLoadsAtOnce)
{
    const User other = addUser(QStringLiteral("Badr"), QStringLiteral("badr"), QStringLiteral("pw"), {QStringLiteral("sell")});
    openShift(clerk, *DateTime::local(2025, 3, 1, 8));
    openShift(other, *DateTime::local(2025, 3, 1, 9));
    SessionsScreen* screen = open<SessionsScreen>("/reports", clerk);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->total(), 2);

    // Taken once the opening load is over, so that only loads caused by the typing are counted
    // from here.
    const quint64 before = screen->loadsStarted();
    // Each key is handled (the loop runs between them) and none starts a load.
    for (const char* key : {"A", "m", "a"}) {
        QTest::keyClicks(screen->search()->input(), QString::fromLatin1(key));
        QCoreApplication::processEvents();
        EXPECT_EQ(screen->loadsStarted(), before);  // still settling
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->loadsStarted() > before && !screen->isLoading(); }, 3000));
    // Waits one more full settling time after the first load, long enough for a second delayed
    // load to show itself in the count below.
    QTest::qWait(SessionsScreen::kSearchSettleMs + 100);
    EXPECT_EQ(screen->loadsStarted(), before + 1);
    // "Ama" is found in Amal Hassan and not in Badr, so one of the two shifts stays.
    ASSERT_EQ(screen->rows().size(), 1u);
    EXPECT_EQ(screen->rows().front().userName, clerk.name);

    QTest::mouseClick(screen->search()->clearButton(), Qt::LeftButton);
    // Nothing waits between the click and this check, so a load put off by the settling time would
    // fail it.
    EXPECT_GT(screen->loadsStarted(), before + 1);  // at once
    ASSERT_TRUE(settled(screen));
    EXPECT_EQ(screen->total(), 2);

    const quint64 cleared = screen->loadsStarted();
    QTest::keyClicks(screen->search()->input(), QStringLiteral("%"));  // literally: nobody's name holds it
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->loadsStarted() == cleared + 1 && !screen->isLoading(); }, 3000));
    // Taken as a wildcard of SQL's LIKE, "%" would match both names and give 2 here.
    EXPECT_EQ(screen->total(), 0);
    EXPECT_TRUE(screen->table()->body() == ListTable::Body::Empty);
}

TEST_F(SessionsScreenTest, AShiftsReportIsTheEndOfShiftReportAndAnOpenOneEndsAtTheClick)
{
    const User other = addUser(QStringLiteral("Badr"), QStringLiteral("badr"), QStringLiteral("pw"), {QStringLiteral("sell")});
    // An hour back, so that the sales at 10 and 20 minutes into the shift are already past when
    // the report is asked for.
    const DateTime started = DateTime::now().addMs(-3600 * 1000);
    sell(1, "Cash", std::nullopt, started.addMs(-60 * 1000));          // before the shift
    const Session shift = openShift(clerk, started);
    sell(2, "Cash", std::nullopt, started.addMs(10 * 60 * 1000));       // 23.00
    sell(4, "E-Payment", std::nullopt, started.addMs(20 * 60 * 1000));  // 46.00
    sell(3, "Cash", std::nullopt, started.addMs(20 * 60 * 1000), other);  // another user's
    // The clerk's own open order of 11.50, stored during the shift; counting it would raise the
    // total below from 80.50 to 92.00.
    openOrder();

    SessionsScreen* screen = open<SessionsScreen>("/reports", clerk);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->rows().size(), 1u);
    // Stored after the list has loaded, so the report includes it only if the sales are read at
    // the click and the open shift runs up to that moment.
    sell(1, "Cash", std::nullopt, DateTime::now());  // 11.50, just before the click
    // The times on either side of the click bracket the end the screen chose, since the exact
    // moment cannot be known beforehand.
    const DateTime beforeClick = DateTime::now();
    ASSERT_TRUE(clickAction(screen->table(), 0, QStringLiteral("view")));
    const DateTime afterClick = DateTime::now();
    ASSERT_TRUE(screen->lastReportEnd());
    EXPECT_GE(screen->lastReportEnd()->toQDateTime(), beforeClick.toQDateTime());
    EXPECT_LE(screen->lastReportEnd()->toQDateTime(), afterClick.toQDateTime());
    // 23.00 + 46.00 + 11.50 = 80.50. The sale a minute before the start (11.50), the other user's
    // (34.50) and the open order stay out.
    EXPECT_DOUBLE_EQ(screen->summary().total, 80.5);
    EXPECT_DOUBLE_EQ(screen->summary().ePayment, 46);
    ASSERT_EQ(screen->summary().userRows.size(), 1u);
    // Checked without a wait: the report must be finished by the time the click has been handled.
    EXPECT_FALSE(screen->isGenerating());

    auto* preview = qobject_cast<ViewInvoice*>(window().context().modals.topCard());
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->actionButton()->text().endsWith(QStringLiteral("Print")));
    const QString file = preview->file();  // the preview closes on Print
    const QString shown = textOf(file);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(PdfProbe::reads(shown, QStringLiteral("80.50"))) << shown.toStdString();

    SessionUtils closing;
    // The same report is written again through the end-of-shift function and the two texts must be
    // equal. It gets the end the screen recorded, because a new now() would describe a slightly
    // longer shift.
    EXPECT_EQ(textOf(writeShiftReport(*service().sessionHelper, app().device(), shift, *screen->lastReportEnd(), closing)), shown);

    // Print hands the shown report to the primary printer.
    service().printersCache = {PosPrinter{.id = QStringLiteral("p1"), .name = QStringLiteral("Counter"),
                                          .address = QStringLiteral("queue-counter"), .type = QStringLiteral("80mm"),
                                          .isPrimary = true}};
    // The printer entered the cache after the preview was opened, so Print has to find it at the
    // click.
    QTest::mouseClick(preview->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !printer.calls().isEmpty(); }, 3000));
    // The recorder joins path and address with a bar. Comparing the whole list also proves that
    // the report was sent just once.
    EXPECT_EQ(printer.calls(), QStringList{file + QStringLiteral("|queue-counter")});
}

TEST_F(SessionsScreenTest, AFinishedShiftsReportEndsAtItsEnd)
{
    const DateTime started = *DateTime::local(2025, 3, 1, 8);
    const DateTime ended = *DateTime::local(2025, 3, 1, 16);
    const Session shift = openShift(clerk, started);
    // One minute inside the shift, 2 x 11.50 = 23.00; the next sale, one minute past the end, must
    // not be added.
    sell(2, "Cash", std::nullopt, *DateTime::local(2025, 3, 1, 15, 59));
    sell(3, "Cash", std::nullopt, *DateTime::local(2025, 3, 1, 16, 1));  // in the next shift
    closeAndOpen(shift, ended, clerk);
    SessionsScreen* screen = open<SessionsScreen>("/reports", clerk);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->rows().size(), 2u);
    // Closing the shift opened another at 16:00, which is newer and takes row 0. The finished one
    // is row 1.
    ASSERT_TRUE(clickAction(screen->table(), 1, QStringLiteral("view")));
    ASSERT_TRUE(screen->lastReportEnd());
    // The stored end is used, not the time of the click as for an open shift.
    EXPECT_EQ(*screen->lastReportEnd(), ended);
    EXPECT_DOUBLE_EQ(screen->summary().total, 23);
}

// The administrator the system named has his shifts listed under his name in the
// interface's language, his initial with it.
TEST_F(SessionsScreenTest, TheAdministratorsShiftsNameHimInTheInterfacesLanguage)
{
    const User admin = addUser(QStringLiteral("مدير النظام"), QStringLiteral("admin"), QStringLiteral("pw"),
                               {QStringLiteral("sell"), QStringLiteral("reports")});
    openShift(admin, *DateTime::local(2025, 3, 1, 8));
    // The stored name is the Arabic one in both rounds, so the English round passes only if the
    // list translates it rather than showing what was saved.
    for (const auto& [locale, name, initial] : {std::tuple{"en", "System Administrator", "S"}, std::tuple{"ar", "مدير النظام", "م"}}) {
        SCOPED_TRACE(locale);
        SessionsScreen* screen = open<SessionsScreen>("/reports", admin, locale);
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->rows().size(), 1u);
        const ListCell cell = screen->table()->model()->cell(0, Column::UserColumn);
        EXPECT_TRUE(cell.text.contains(QString::fromUtf8(name))) << cell.text.toStdString();
        // The initial must follow the displayed name: "S" in English, although the stored name
        // begins with another letter.
        EXPECT_EQ(cell.icon, QString::fromUtf8(initial));
    }
}

}  // namespace
}  // namespace korval::test
