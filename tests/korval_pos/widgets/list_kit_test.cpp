// The list kit driven as a list screen drives it: a real table in a temporary SQLite
// file, read a page at a time with the kit's search, sort and date filters.
#include "list_table_probe.h"

#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/services/helpers/list_query_sql.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/currency_text.h"
#include "korval_pos/widgets/list/list_filter_bar.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/list/list_table_view.h"
#include "korval_pos/widgets/list/record_table_model.h"
#include "korval_pos/widgets/list/sidebar_shell.h"
#include "korval_pos/widgets/paginator.h"
#include "korval_shared/l10n/active_language.h"

#include <QApplication>
#include <QDateEdit>
#include <QEnterEvent>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

namespace korval {
namespace {

using test::cellText;
using test::rowCentre;

// Switches the interface language for one block. It sets the kit's language and the application's
// layout direction together, because texts follow the first and widget placement follows the
// second. The destructor undoes both even when an ASSERT leaves the test early, so a failed Arabic
// case can't leak into the next test.
class LanguageScope {
public:
    // The language is read in the initialiser, before the body changes it; read after the set
    // call, the old value would be lost.
    explicit LanguageScope(UiLanguage language) : m_before(ActiveLanguage::current())
    {
        ActiveLanguage::set(language);
        QApplication::setLayoutDirection(language == UiLanguage::Arabic ? Qt::RightToLeft : Qt::LeftToRight);
    }
    ~LanguageScope()
    {
        ActiveLanguage::set(m_before);
        // The direction goes back to left to right, not to a remembered value, so a scope is meant
        // to be opened while the application runs left to right.
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }

private:
    UiLanguage m_before;
};

// The window holds 13 pages, normally seven before the current page and five after it: 25 of 50
// gives 18 to 30. Where that would pass an end the window slides instead of shrinking: 48 of 50
// would want 41 to 53 and gets 38 to 50. Page 1 and the last page are added when the window leaves
// them out.
TEST(PaginatorWindow, PageNumbersAroundTheCurrentPage)
{
    // Both ends are included, so range(8, 20) is 13 numbers.
    auto range = [](int from, int to) {
        QList<int> r;
        for (int p = from; p <= to; ++p) r << p;
        return r;
    };
    struct Case {
        int current, pages;
        QList<int> expected;
    } cases[] = {
        {1, 30, range(1, 13) << 30},      {15, 30, QList<int>{1} + range(8, 20) + QList<int>{30}},
        {30, 30, QList<int>{1} + range(18, 30)}, {25, 30, QList<int>{1} + range(18, 30)},
        {2, 3, {1, 2, 3}},                {1, 1, {1}},
        {1, 50, range(1, 13) << 50},      {25, 50, QList<int>{1} + range(18, 30) + QList<int>{50}},
        // Near the end the window stays one run of pages.
        {48, 50, QList<int>{1} + range(38, 50)}, {50, 50, QList<int>{1} + range(38, 50)},
        {1, 8, range(1, 8)},              {3, 50, range(1, 13) << 50},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Paginator::generatePages(c.current, c.pages), c.expected) << c.current << " of " << c.pages;
    // The division rounds up: 25 records at 12 a page need a third page for the last one, 24 fill
    // two exactly, and no records means zero pages rather than one empty page.
    EXPECT_EQ(Paginator::pageCount(25, 12), 3);
    EXPECT_EQ(Paginator::pageCount(24, 12), 2);
    EXPECT_EQ(Paginator::pageCount(0, 12), 0);
}

TEST(PaginatorButtons, DimmedButtonsDoNotCallBack)
{
    // Page 1 of 1 leaves all three clicks below without a target: there is no page before or
    // after, and button 1 is the page already shown. The callback records every call, so an empty
    // list proves that none of them got through.
    QList<int> asked;
    Paginator bar(1, 1, 7, [&](int p) { asked << p; });
    bar.show();
    QTest::mouseClick(bar.previousButton(), Qt::LeftButton);
    QTest::mouseClick(bar.nextButton(), Qt::LeftButton);
    ASSERT_NE(bar.pageButton(1), nullptr);
    QTest::mouseClick(bar.pageButton(1), Qt::LeftButton);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(bar.totalLabel()->text(), QStringLiteral("7"));
}

// Paginator::generatePages returns bare numbers with no mark for a gap, so the drawn row is
// checked separately here. A gap can stand on both sides, as for 25 of 50, on one side, as for 50
// of 50, or be absent when all pages fit, as for 1 of 8.
TEST(PaginatorButtons, PagesLeftOutAreMarkedWithAnEllipsis)
{
    const auto run = [](int from, int to) {
        QStringList pages;
        for (int p = from; p <= to; ++p) pages << QString::number(p);
        return pages;
    };
    const QString gap = QStringLiteral("…");
    struct Case {
        int current, pages;
        QStringList row;
    };
    const Case cases[] = {
        {1, 1668, run(1, 13) << gap << QStringLiteral("1668")},
        {25, 50, QStringList{QStringLiteral("1"), gap} << run(18, 30) << gap << QStringLiteral("50")},
        {50, 50, QStringList{QStringLiteral("1"), gap} << run(38, 50)},
        {1, 8, run(1, 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        Paginator bar(1, 1, 0, [](int) {});
        // The bar is built for a single page and then moved to the case's state, so the number row
        // is checked after an update, the way a list uses it after each read. The total matches
        // full pages of 12.
        bar.setState(c.current, c.pages, c.pages * 12);
        EXPECT_EQ(bar.numberRowTexts(), c.row);
    }
}

TEST(PaginatorButtons, PageNumbersWrapWhenNarrow)
{
    // Page 15 of 30 shows 1, 8 to 20 and 30: fifteen buttons, enough to need more than one row at
    // 420 pixels while still fitting one at 1600.
    Paginator bar(15, 30, 360, [](int) {});
    const auto rows = [&](int width) {
        // The bar gets the height it asks for at this width, and the layout is activated at once
        // so that the button positions read below are current without waiting for the event loop.
        bar.resize(width, bar.heightForWidth(width));
        bar.layout()->activate();
        // Buttons in the same row share a y, so the number of distinct values is the number of
        // rows.
        QSet<int> tops;
        for (int page : bar.shownPages()) {
            QPushButton* button = bar.pageButton(page);
            // Each button is mapped into the bar's coordinates and must lie fully inside it; a
            // heightForWidth that is too small for the wrapped rows would fail here.
            EXPECT_TRUE(bar.rect().contains(QRect(button->mapTo(&bar, QPoint(0, 0)), button->size()))) << page;
            tops << button->y();
        }
        return tops.size();
    };
    bar.show();
    EXPECT_EQ(rows(1600), 1);
    EXPECT_GT(rows(420), 1);
    EXPECT_GT(bar.heightForWidth(420), bar.heightForWidth(1600));
}

// A list of notes with a date, 12 to a page, searched, sorted and filtered by the kit.
class NotesList : public ::testing::Test {
protected:
    // Builds the screen from the data up: the database is filled first, then the widgets are made,
    // and reload() comes last because it writes to the model and the paginator. Each callback
    // stores its part of the state and calls reload(), so the fields below are the one source for
    // every read.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = SqliteDatabase::open(dir.filePath(QStringLiteral("notes.db")));
        db->executeScript(QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, name TEXT, date TEXT);"));
        // One transaction covers all the inserts; without it SQLite would commit each of the
        // thirty on its own.
        SqliteDatabase::Transaction txn(*db);
        // 30 notes, one a day from 1 March 2026 at 18:30, so each day's note is late in the day.
        for (int i = 1; i <= 30; ++i) {
            const DateTime at = *DateTime::local(2026, 3, i, 18, 30);
            // The id equals the day of the month, so ordering by id is also ordering by date. The
            // number is padded to two digits, which keeps a search such as "e 1" from matching
            // note 01.
            db->execute(QStringLiteral("INSERT INTO notes (id, name, date) VALUES (?, ?, ?)"),
                        {Json(i), Json(ss(QStringLiteral("note %1").arg(i, 2, 10, QLatin1Char('0')))), Json(ss(at.toIso()))});
        }
        txn.commit();

        // A new search goes back to page 1, since the current page may lie beyond the end of a
        // shorter result.
        search = new AppSearchField(KitTexts::of().searchHint(), [this](const QString& text) {
            query = text;
            page = 1;
            reload();
        });
        sortChip = ListFilterChip::menu(QStringLiteral("⇅"), idSortOptions(), [this](const QVariant& v) {
            choice = sortChoiceOf(v);
            reload();
        }, sortOption({}, choice).value);
        bar = new ListFilterBar(search, {sortChip, makeDateChip()});
        // The row function fills just the Name cell, matching the SELECT in reload(), which reads
        // no date.
        model = new RecordTableModel<Json>({{QStringLiteral("Name"), 3}, {QStringLiteral("Date"), 2}},
                                           [](const Json& row, int) {
                                               return ListTableRow{{{.text = qs(row.at("name").get<std::string>())}}};
                                           },
                                           &screen);
        table = new ListTable(new ListEmptyState(QStringLiteral("∅"), QStringLiteral("No notes found")));
        table->setModel(model);
        // The bar starts with no pages; the reload() at the end of this method gives it the real
        // page count and total.
        paginator = new Paginator(1, 0, 0, [this](int p) {
            page = p;
            reload();
        });
        auto* column = new QVBoxLayout(&screen);
        column->addWidget(bar);
        column->addWidget(table, 1);
        column->addWidget(paginator);
        screen.resize(1000, 900);
        screen.show();
        reload();
    }

    // Makes a date chip that starts with the current range. Its callback replaces the bar's chips
    // and calls this method again, so range must be stored before setFilters: the new chip takes
    // its label from it. The dateChip field is updated on each call, and tests reading it after a
    // choice get the new chip. During SetUp the method runs before bar is assigned, which works
    // because the callback uses bar only when a range is chosen.
    QWidget* makeDateChip()
    {
        dateChip = ListFilterChip::dateRange([this](const DateRange& r) {
            range = r;
            page = 1;
            bar->setFilters({ListFilterChip::menu(QStringLiteral("⇅"), idSortOptions(), [this](const QVariant& v) {
                                 choice = sortChoiceOf(v);
                                 reload();
                             }, sortOption({}, choice).value),
                             makeDateChip()});
            reload();
        }, KitTexts::of().dateRange(), range);
        return dateChip;
    }

    // The page read as data access reads it: the query value made into SQL by listSql.
    void reload()
    {
        // The shape names the columns that the search text and the date range apply to; listSql
        // combines it with the current state into a condition, its arguments, an order and a
        // limit.
        const ListShape shape{.searched = {likeOn("name")}, .dateColumn = SqlText("date")};
        const ListSql sql = listSql(shape, ListQuery{.text = query, .sort = choice, .days = range, .page = page});
        const QString where = sql.filter.where ? QStringLiteral(" WHERE ") + sql.filter.where->text() : QString();
        // The count uses the same condition and arguments as the page query but no limit, so the
        // total covers all matching notes and not just those on the page. COUNT(*) gives a row
        // even when nothing matches, so the result can be dereferenced.
        total = static_cast<int>(db->queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM notes") + where, sql.filter.args)->at("n").get<int>());
        sort = sql.page.orderBy->text();
        // Arguments bind to the question marks by position: those of the condition first, then
        // limit, then offset, in the order the statement below has them. Page 3 reads with limit
        // 12 and offset 24.
        std::vector<Json> pageArgs = sql.filter.args;
        pageArgs.push_back(Json(*sql.page.limit));
        pageArgs.push_back(Json(*sql.page.offset));
        rows = db->query(QStringLiteral("SELECT name FROM notes") + where + QStringLiteral(" ORDER BY ") + sort +
                             QStringLiteral(" LIMIT ? OFFSET ?"),
                         pageArgs);
        model->setRecords(rows);
        // The 12 must agree with the page size ListQuery uses when none is given, as the query
        // above names none; otherwise the page buttons and the rows read would drift apart.
        paginator->setState(page, Paginator::pageCount(total, 12), total);
        paginator->setVisible(!rows.empty());
    }

    // Reads the names back through the table's cells instead of from rows, so a comparison also
    // covers the model and its row function.
    QStringList shownNames() const
    {
        QStringList names;
        for (int r = 0; r < model->rowCount(); ++r) names << cellText(table, r, 0);
        return names;
    }

    // Declared before db on purpose: members are destroyed in reverse order, so the database goes
    // before the directory holding its file is removed.
    QTemporaryDir dir;
    std::unique_ptr<SqliteDatabase> db;
    QWidget screen;
    AppSearchField* search = nullptr;
    MenuChip* sortChip = nullptr;
    ListFilterChip* dateChip = nullptr;
    ListFilterBar* bar = nullptr;
    RecordTableModel<Json>* model = nullptr;
    ListTable* table = nullptr;
    Paginator* paginator = nullptr;
    QString query;
    SortChoice choice = SortChoice::NewestFirst;
    QString sort;  // the order the last read used
    // Without a value, the read has no date condition.
    std::optional<DateRange> range;
    int page = 1;
    int total = 0;
    std::vector<Json> rows;
};

TEST_F(NotesList, PagesThroughTheRowsByTheBar)
{
    EXPECT_EQ(total, 30);
    EXPECT_EQ(paginator->shownPages(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(shownNames().size(), 12);
    // Newest first puts the highest id at the top, so page 1 runs from note 30 to note 19.
    EXPECT_EQ(shownNames().first(), QStringLiteral("note 30"));

    QTest::mouseClick(paginator->pageButton(3), Qt::LeftButton);
    EXPECT_EQ(page, 3);
    // Two full pages take 24 of the 30 notes, which leaves six for the last page.
    EXPECT_EQ(shownNames(), (QStringList{"note 06", "note 05", "note 04", "note 03", "note 02", "note 01"}));
    QTest::mouseClick(paginator->nextButton(), Qt::LeftButton);  // last page: nothing
    EXPECT_EQ(page, 3);
    QTest::mouseClick(paginator->previousButton(), Qt::LeftButton);
    EXPECT_EQ(page, 2);
    // Page 2 skips the twelve newest, 30 to 19, and starts at 18.
    EXPECT_EQ(shownNames().first(), QStringLiteral("note 18"));
}

TEST_F(NotesList, SearchTypedAndClearedReloadsOnce)
{
    int calls = 0;
    // Replaces the fixture's callback with one that also counts. It doesn't touch page, which is
    // still 1 from SetUp.
    search->setOnChanged([&](const QString& text) {
        ++calls;
        query = text;
        reload();
    });
    EXPECT_FALSE(search->clearButton()->isVisible());
    QTest::keyClicks(search->input(), QStringLiteral("e 1"));
    EXPECT_TRUE(search->clearButton()->isVisible());
    EXPECT_EQ(total, 10);  // note 10 to note 19
    // One call for each key typed: "e", "e " and "e 1".
    EXPECT_EQ(calls, 3);
    // "%" typed by the user matches itself, not everything.
    QTest::keyClicks(search->input(), QStringLiteral("%"));
    // The text is now "e 1%", which no note holds. If the percent sign reached LIKE as a wildcard,
    // the ten notes from before would still match.
    EXPECT_EQ(total, 0);
    EXPECT_EQ(table->body(), ListTable::Body::Empty);
    EXPECT_FALSE(paginator->isVisible());

    calls = 0;
    QTest::mouseClick(search->clearButton(), Qt::LeftButton);
    // Clearing reports one change however long the text was, so the list is read once.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(query, QString());
    EXPECT_EQ(total, 30);
    EXPECT_FALSE(search->clearButton()->isVisible());
    search->setText(QStringLiteral("x"));
    search->setText(QString());  // the owner clearing it hides the button too, without a call
    EXPECT_FALSE(search->clearButton()->isVisible());
    EXPECT_EQ(calls, 1);
}

TEST_F(NotesList, SortChipSaysWhatItDoes)
{
    EXPECT_EQ(sortChip->shownLabel(), QStringLiteral("Newest First"));
    QTest::mouseClick(sortChip, Qt::LeftButton);
    QMenu* menu = sortChip->openMenu();
    ASSERT_NE(menu, nullptr);
    // The click below is aimed at an entry's geometry, so the menu has to be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QAction* oldest = menu->actions().at(1);
    EXPECT_EQ(oldest->text(), QStringLiteral("Oldest First"));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(oldest).center());
    // sort holds the order text of the last read, which shows that the choice reached the SQL and
    // not merely the chip's label.
    EXPECT_EQ(sort, QStringLiteral("id ASC"));
    EXPECT_EQ(shownNames().first(), QStringLiteral("note 01"));

    // A value no option holds shows an empty label and still offers every option.
    MenuChip stray(QStringLiteral("⇅"), idSortOptions(), {}, QStringLiteral("name ASC"));
    // The lookup finds no option for "name ASC", since these options sort by id.
    EXPECT_EQ(stray.shownLabel(), QString());
}

TEST_F(NotesList, DateRangeHoldsTheWholeLastDay)
{
    EXPECT_EQ(dateChip->text().contains(QStringLiteral("Date Range")), true);
    QTest::mouseClick(dateChip, Qt::LeftButton);
    DateRangePicker* picker = dateChip->picker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->fromEdit()->minimumDate(), QDate(2020, 1, 1));
    // The latest day on offer is tomorrow, taken as now plus 86400 seconds.
    EXPECT_EQ(picker->toEdit()->maximumDate(), QDateTime::currentDateTime().addSecs(86400).date());
    QTest::mouseClick(picker->cancelButton(), Qt::LeftButton);
    // Cancelling must leave the stored range alone; the total on the next line confirms that the
    // list still shows everything.
    EXPECT_FALSE(range.has_value());
    EXPECT_EQ(total, 30);

    QTest::mouseClick(dateChip, Qt::LeftButton);
    // The picker is fetched again because the earlier pointer belongs to the one that was
    // cancelled.
    picker = dateChip->picker();
    ASSERT_NE(picker, nullptr);
    picker->fromEdit()->setDate(QDate(2026, 3, 5));
    picker->toEdit()->setDate(QDate(2026, 3, 9));
    QTest::mouseClick(picker->okButton(), Qt::LeftButton);
    ASSERT_TRUE(range.has_value());
    // 5 to 9 March: five notes, the one at 18:30 on the 9th included.
    EXPECT_EQ(total, 5);
    EXPECT_EQ(shownNames().first(), QStringLiteral("note 09"));
    EXPECT_EQ(shownNames().last(), QStringLiteral("note 05"));
    // The callback has replaced the chips by now, so this reads the label of the new chip, built
    // with the chosen range.
    EXPECT_TRUE(dateChip->text().endsWith(QStringLiteral("5/3 - 9/3")));

    // The upper bound is midnight at the start of the day after the last one: a range ending on 9
    // April gives 10 April. Comparing with midnight of the 9th instead would lose everything later
    // that day.
    const DateBounds b = dateBounds(DateRange{QDate(2026, 3, 5), QDate(2026, 4, 9)});
    EXPECT_EQ(b.from, *DateTime::local(2026, 3, 5));
    EXPECT_EQ(b.before, *DateTime::local(2026, 4, 10));
    EXPECT_EQ(dateRangeLabel(DateRange{QDate(2026, 3, 5), QDate(2026, 4, 9)}), QStringLiteral("5/3 - 9/4"));
}

TEST(ListTableBody, SpinnerEmptyAndStripedRows)
{
    QWidget host;
    QStringList tapped;
    std::vector<QString> names{QStringLiteral("a"), QStringLiteral("b")};
    RecordTableModel<QString> model({{QStringLiteral("Name")}},
                                    [](const QString& name, int) { return ListTableRow{{{.text = name}}}; });
    auto* table = new ListTable(new ListEmptyState(QStringLiteral("∅"), QStringLiteral("none")), &host);
    table->setModel(&model);
    table->setRowHeight(48);
    table->setOnRowTapped([&](int row) { tapped << model.record(row); });
    host.resize(600, 500);
    table->resize(600, 500);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));  // a real display maps it a moment later
    model.setRecords(names);
    // The records are already in the model, yet the spinner has to win while loading is on.
    table->setLoading(true);
    EXPECT_EQ(table->body(), ListTable::Body::Spinner);
    model.setRecords({});
    table->setLoading(false);
    EXPECT_EQ(table->body(), ListTable::Body::Empty);
    // No setLoading call follows this time: the table must switch from the empty view to rows
    // because the model changed.
    model.setRecords(names);
    ASSERT_EQ(table->body(), ListTable::Body::Rows);
    ListTableView* view = table->view();
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(view->rowBackground(0), ListTableView::kEvenColour);
    EXPECT_EQ(view->rowBackground(1), ListTableView::kOddColour);
    QTest::mouseMove(view->viewport(), rowCentre(table, 1));
    // On a real display the pointer's move comes back as an event a moment later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->rowBackground(1) == ListTableView::kHoverColour; }, 2000));
    EXPECT_EQ(view->rowBackground(1), ListTableView::kHoverColour);
    // The leave event is sent directly, so the highlight ends without moving the real pointer
    // away. Row 1 then returns to its stripe colour.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view->viewport(), &leave);
    EXPECT_EQ(view->rowBackground(1), ListTableView::kOddColour);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowCentre(table, 1));
    // The callback gets a row number and looks the record up in the model, so "b" shows that the
    // second row was reported.
    EXPECT_EQ(tapped, QStringList{QStringLiteral("b")});
}

// Whether, in each line of text drawn inside `area`, the sign of a signed number stands
// left of its digits. The line's glyphs are the runs of columns with ink; the sign is the
// one whose ink stays clear of the line's top quarter and of its bottom row.
std::vector<bool> signsStandLeft(const QImage& image, const QRect& area)
{
    // Grey or black ink on the light row: the coloured currency sign is left out.
    const auto ink = [&](int x, int y) {
        // A pixel counts as ink when its channels lie close together and it is dark enough. (60,
        // 60, 70) passes with a spread of 10; (245, 245, 245) is too light, and (200, 60, 60) has
        // a spread of 140 and counts as coloured.
        const QColor c = image.pixelColor(x, y);
        const int high = std::max({c.red(), c.green(), c.blue()}), low = std::min({c.red(), c.green(), c.blue()});
        return high - low < 25 && high < 215;
    };
    std::vector<std::pair<int, int>> lines;  // bands of rows with ink
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool any = false;
        for (int x = area.left(); x <= area.right() && !any; ++x) any = ink(x, y);
        // A row with ink opens a new band unless the last band ended on the row just above, in
        // which case that band grows. Ink on rows 10 to 14 and 20 to 24 gives two bands, (10, 14)
        // and (20, 24).
        if (any && (lines.empty() || lines.back().second != y - 1)) lines.emplace_back(y, y);
        else if (any) lines.back().second = y;
    }
    std::vector<bool> out;
    for (const auto& [top, bottom] : lines) {
        struct Glyph {
            int left, right, first, last;
        };
        std::vector<Glyph> glyphs;
        // Scans the band column by column, noting the first and last inked row in each. A column
        // without ink separates two glyphs; a column touching the previous glyph widens it and
        // extends its vertical reach.
        for (int x = area.left(); x <= area.right(); ++x) {
            int first = -1, last = -1;
            for (int y = top; y <= bottom; ++y)
                if (ink(x, y)) {
                    if (first < 0) first = y;
                    last = y;
                }
            if (first < 0) continue;
            if (!glyphs.empty() && glyphs.back().right == x - 1) {
                Glyph& g = glyphs.back();
                g = {g.left, x, std::min(g.first, first), std::max(g.last, last)};
            } else {
                glyphs.push_back({x, x, first, last});
            }
        }
        // In a band from row 10 to row 21 the quarter is 3, so a sign must start at row 14 or
        // lower and end above row 21. Digits start higher and the decimal point sits on the bottom
        // row, which rules both out. The width test drops marks narrower than three columns.
        const int quarter = (bottom - top + 1) / 4;
        const auto sign = std::find_if(glyphs.begin(), glyphs.end(), [&](const Glyph& g) {
            return g.first > top + quarter && g.last < bottom && g.right - g.left >= 2;
        });
        EXPECT_NE(sign, glyphs.end()) << "no sign in the line at " << top;
        // One answer per line, true when the sign is the leftmost glyph. A line with no sign gives
        // false as well as the failure above, so the result still has one entry for each line.
        out.push_back(sign != glyphs.end() && sign == glyphs.begin());
    }
    return out;
}

TEST(ListTableDrawing, ASignedAmountKeepsItsSignBeforeItsDigitsInArabicRows)
{
    // Set before the widgets are made, so they are built right to left. In such a line a leading
    // minus takes the line's direction and would be drawn to the right of its digits unless the
    // number is isolated.
    LanguageScope scope(UiLanguage::Arabic);
    for (const CellKind kind : {CellKind::Text, CellKind::Currency}) {
        SCOPED_TRACE(static_cast<int>(kind));
        QWidget host;
        // As a screen that did not isolate its amounts would hand them over.
        RecordTableModel<QString> model({{QStringLiteral("Amount"), 2, Qt::AlignLeading, kind}}, [](const QString& text, int) {
            return ListTableRow{{{.text = text, .detail = QStringLiteral("-1.50")}}};
        });
        auto* table = new ListTable(new ListEmptyState(QStringLiteral("∅"), QStringLiteral("none")), &host);
        table->setModel(&model);
        // Tall enough for two lines of text, the amount and its detail.
        table->setRowHeight(70);
        host.resize(400, 300);
        table->resize(400, 300);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        model.setRecords({QStringLiteral("-11.50")});
        ListTableView* view = table->view();
        const QImage image = view->viewport()->grab().toImage();
        // Two values are expected because the cell draws -11.50 with -1.50 as a second line.
        // visualRect is in viewport coordinates, which fits an image grabbed from the viewport.
        EXPECT_EQ(signsStandLeft(image, view->visualRect(model.index(0, 0))), (std::vector<bool>{true, true}));
    }
    // Dates and codes keep their dashes; left-to-right lines are left alone.
    EXPECT_EQ(signedNumbersIsolated(QStringLiteral("2026-12-15 #A-7"), Qt::RightToLeft),
              QStringLiteral("2026-12-15 #A-7"));
    EXPECT_EQ(signedNumbersIsolated(QStringLiteral("Total : -11.50"), Qt::LeftToRight), QStringLiteral("Total : -11.50"));
    // U+2066 opens a left-to-right isolate and U+2069 closes it. Each signed number gets its own
    // pair, with the thousands comma and the decimals inside, while the Arabic caption and the
    // bullet stay outside.
    EXPECT_EQ(signedNumbersIsolated(QStringLiteral("الإجمالي : -1,234.50 • +3"), Qt::RightToLeft),
              QStringLiteral("الإجمالي : \u2066-1,234.50\u2069 • \u2066+3\u2069"));
}

TEST(KitLanguages, ArabicRunsRightToLeftWithArabicTexts)
{
    std::vector<int> selected;
    auto makeShell = [&] {
        // New pages on each call, as the shell and its window are destroyed at the end of every
        // pass of the loop below.
        std::vector<QWidget*> pages{new QLabel(QStringLiteral("one")), new QLabel(QStringLiteral("two"))};
        return new SidebarShell(QStringLiteral("Settings with a title far too long to stand on one line of the panel"),
                                QStringLiteral("⚙"),
                                {{QStringLiteral("◆"), QStringLiteral("Device Info")}, {QStringLiteral("◇"), QStringLiteral("Printers")}},
                                1, [&](int i) { selected.push_back(i); }, pages);
    };
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Arabic}) {
        // Declared before the window, so the widgets are gone before the language is put back. It
        // also undoes the switch made at the end of the pass.
        LanguageScope scope(language);
        const bool arabic = language == UiLanguage::Arabic;
        QWidget window;
        window.resize(1000, 700);
        auto* column = new QVBoxLayout(&window);
        SidebarShell* shell = makeShell();
        Paginator* bar = new Paginator(1, 2, 20, {});
        CurrencyText* currency = new CurrencyText();
        column->addWidget(shell, 1);
        column->addWidget(bar);
        column->addWidget(currency);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        // The shell was made with index 1, so the second page and its title must show before any
        // click.
        EXPECT_EQ(shell->pages()->currentIndex(), 1);
        EXPECT_EQ(shell->headerText(), QStringLiteral("Printers"));
        EXPECT_TRUE(shell->titleText().endsWith(QChar(0x2026)));  // cut, not wrapped
        // The panel stands on the start side.
        if (arabic)
            EXPECT_GT(shell->panel()->x(), shell->contentArea()->x());
        else
            EXPECT_LT(shell->panel()->x(), shell->contentArea()->x());
        EXPECT_EQ(bar->previousButton()->text(), arabic ? QStringLiteral("السابق") : QStringLiteral("Previous"));
        EXPECT_EQ(bar->nextButton()->text(), arabic ? QStringLiteral("التالي") : QStringLiteral("Next"));
        EXPECT_EQ(currency->text(), arabic ? QStringLiteral("ج.س") : QStringLiteral("SDG"));
        // The count follows its caption in reading order.
        EXPECT_EQ(bar->totalCaption()->text(), arabic ? QStringLiteral("الإجمالي:") : QStringLiteral("Total:"));
        EXPECT_EQ(bar->totalLabel()->text(), QStringLiteral("20"));
        // Both labels are mapped to the window, since x() counts from each label's own parent. In
        // Arabic the caption must be to the right of the count, in English to the left.
        const int caption = bar->totalCaption()->mapTo(&window, QPoint()).x();
        const int count = bar->totalLabel()->mapTo(&window, QPoint()).x();
        EXPECT_EQ(caption > count, arabic);
        // Clicking the selected row again reports the same index.
        QTest::mouseClick(shell->row(1), Qt::LeftButton);
        EXPECT_EQ(selected.back(), 1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return shell->entrance() == 1.0; }, 2000));

        // Switching the language redraws the currency sign and the page bar by itself.
        const UiLanguage other = arabic ? UiLanguage::English : UiLanguage::Arabic;
        // Only the kit's language changes here, so the window's direction is set by hand on the
        // next line. The texts are checked straight after, with no wait for events, and on the
        // same widgets as before.
        ActiveLanguage::set(other);
        window.setLayoutDirection(arabic ? Qt::LeftToRight : Qt::RightToLeft);
        EXPECT_EQ(currency->text(), arabic ? QStringLiteral("SDG") : QStringLiteral("ج.س"));
        EXPECT_EQ(bar->nextButton()->text(), arabic ? QStringLiteral("Next") : QStringLiteral("التالي"));
        EXPECT_EQ(bar->totalCaption()->text(), arabic ? QStringLiteral("Total:") : QStringLiteral("الإجمالي:"));
        // The language switch must not move the selection back to the first row.
        EXPECT_EQ(shell->selectedIndex(), 1);
    }
}

}  // namespace
}  // namespace korval
