// The state every paged list shares, over a list frame in a real window: when it
// reads, which read it shows, what a failed read leaves, and the empty view's words.
#include "../../screens/shell_fixture.h"
#include "korval_pos/widgets/list/paged_list.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/list/list_page_shell.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/paginator.h"
#include "korval_shared/utils/log.h"

#include <QPushButton>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace korval::test {
namespace {

struct Row {
    int n = 0;
};

class PagedListTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        openWindow(QStringLiteral("/device-mode"));
        model = new RecordTableModel<Row>({{QStringLiteral("N"), 1}},
                                          [](const Row& r, int) { return ListTableRow{{{.text = QString::number(r.n)}}}; });
        empty = new PagedListEmptyView(QStringLiteral("▦"), [this] { ++addsPressed; });
        table = new ListTable(empty);
        table->setModel(model);
        shell = new ListPageShell(window().context(), QStringLiteral("Rows"),
                                  new ListFilterBar(new AppSearchField(QString(), {}), {}), table);
        shell->resize(1000, 600);
        shell->show();
        // Twelve records, five a page.
        state = new PagedListState(shell, 5, PagedListState::into<Row>(model, [this](const ListQuery& query) {
                                           reads.push_back(query);
                                           if (auto step = std::exchange(whileReading, nullptr)) step();
                                           if (failing) throw std::runtime_error("disk gone");
                                           ListPage<Row> page{.total = noRows ? 0 : 12};
                                           if (noRows) return page;
                                           for (int n = query.offset() + 1; n <= std::min(query.offset() + 5, 12); ++n)
                                               page.rows.push_back({n});
                                           return page;
                                       }),
                                       {}, shell);
        QObject::connect(state, &PagedListState::loaded, [this] { shownOnLoad.push_back(shown()); });
    }
    void TearDown() override
    {
        delete shell;
        delete model;
        ShellFixture::TearDown();
    }
    bool settled() { return QTest::qWaitFor([&] { return !state->isLoading(); }, 2000); }
    std::vector<int> shown() const
    {
        std::vector<int> out;
        for (const Row& r : model->records()) out.push_back(r.n);
        return out;
    }
    QStringList errors() const
    {
        QStringList texts;
        for (auto* m : shell->findChildren<FloatingMessage*>())
            if (m->kind() == FloatingMessage::Kind::Error) texts << m->text();
        return texts;
    }

    RecordTableModel<Row>* model = nullptr;
    PagedListEmptyView* empty = nullptr;
    ListTable* table = nullptr;
    ListPageShell* shell = nullptr;
    PagedListState* state = nullptr;
    std::vector<ListQuery> reads;
    std::function<void()> whileReading;
    bool failing = false;
    bool noRows = false;
    std::vector<std::vector<int>> shownOnLoad;  // the rows each applied load showed
    int addsPressed = 0;
};

TEST_F(PagedListTest, OnlyTheNewestLoadShowsAndAFailedOneKeepsThePage)
{
    // A burst of changes reads once, with all of them; the table spins meanwhile.
    state->load();
    state->setText(QStringLiteral("a"));
    state->setSort(SortChoice::NameAsc);
    EXPECT_TRUE(state->isLoading());
    EXPECT_EQ(table->body(), ListTable::Body::Spinner);
    ASSERT_TRUE(settled());
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].text, QStringLiteral("a"));
    EXPECT_EQ(reads[0].sort, SortChoice::NameAsc);
    EXPECT_EQ(reads[0].page, 1);
    EXPECT_EQ(reads[0].pageSize, 5);
    EXPECT_EQ(shown(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(state->total(), 12);
    ASSERT_NE(shell->paginator(), nullptr);
    EXPECT_EQ(shell->paginator()->shownPages(), (QList<int>{1, 2, 3}));

    // A load overtaken while it reads shows nothing of its own.
    whileReading = [&] { state->setPage(3); };
    QTest::mouseClick(shell->paginator()->pageButton(2), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reads.size() == 3 && !state->isLoading(); }, 2000));
    EXPECT_EQ(reads[1].page, 2);
    EXPECT_EQ(reads[2].page, 3);
    EXPECT_EQ(shown(), (std::vector<int>{11, 12}));
    EXPECT_EQ(state->page(), 3);
    // Page 2 was read but never shown.
    EXPECT_EQ(shownOnLoad, (std::vector<std::vector<int>>{{1, 2, 3, 4, 5}, {11, 12}}));

    // A failed read keeps the rows, stops spinning and says so; the reason is logged.
    for (const auto& [locale, message] : {std::pair{"en", "Error loading data"}, std::pair{"ar", "خطأ في تحميل البيانات"}}) {
        app().setLocale(QString::fromLatin1(locale));
        LogCapture log;
        failing = true;
        state->load();
        ASSERT_TRUE(settled());
        EXPECT_EQ(shown(), (std::vector<int>{11, 12}));
        EXPECT_EQ(table->body(), ListTable::Body::Rows);
        EXPECT_NE(shell->paginator(), nullptr);
        EXPECT_TRUE(errors().contains(QString::fromUtf8(message)));
        EXPECT_TRUE(log.contains(QStringLiteral("Error loading data: disk gone")));
    }
    // Search and sort go back to page 1; a reload keeps the page.
    failing = false;
    state->load();
    ASSERT_TRUE(settled());
    EXPECT_EQ(reads.back().page, 3);
    state->setText(QStringLiteral("b"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(reads.back().page, 1);
    EXPECT_EQ(reads.back().text, QStringLiteral("b"));
}

// A page read away from the UI thread answers later: the list spins meanwhile, an answer
// that a newer load has overtaken shows nothing even when it comes last, a failed answer
// keeps the page and says so, and an answer for a list that is gone is dropped.
TEST_F(PagedListTest, APageReadLaterShowsOnlyTheNewestAnswer)
{
    app().setLocale(QStringLiteral("en"));
    std::vector<std::pair<ListQuery, PagedListState::Answer>> asked;
    auto* later = new PagedListState(shell, 5,
                                     PagedListState::FetchLater([&](const ListQuery& query, PagedListState::Answer answer) {
                                         asked.emplace_back(query, std::move(answer));
                                     }),
                                     {}, shell);
    const auto pageOf = [this](int page) {
        return PagedListState::Loaded{12, [this, page] {
                                          std::vector<Row> rows;
                                          for (int n = (page - 1) * 5 + 1; n <= std::min(page * 5, 12); ++n) rows.push_back({n});
                                          model->setRecords(std::move(rows));
                                      }};
    };
    later->load();
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == 1; }, 20000));
    EXPECT_TRUE(later->isLoading());
    EXPECT_EQ(table->body(), ListTable::Body::Spinner);
    later->setPage(3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == 2; }, 20000));
    EXPECT_EQ(asked[1].first.page, 3);
    asked[1].second(pageOf(3), {});
    EXPECT_FALSE(later->isLoading());
    EXPECT_EQ(shown(), (std::vector<int>{11, 12}));
    asked[0].second(pageOf(1), {});  // the older answer, last
    EXPECT_EQ(shown(), (std::vector<int>{11, 12}));
    EXPECT_EQ(later->page(), 3);
    EXPECT_EQ(later->total(), 12);

    LogCapture log;
    later->load();
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == 3; }, 20000));
    asked[2].second(std::nullopt, QStringLiteral("disk gone"));
    EXPECT_FALSE(later->isLoading());
    EXPECT_EQ(shown(), (std::vector<int>{11, 12}));
    EXPECT_TRUE(errors().contains(QStringLiteral("Error loading data")));
    EXPECT_TRUE(log.contains(QStringLiteral("Error loading data: disk gone")));

    later->load();
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == 4; }, 20000));
    delete later;
    asked[3].second(pageOf(1), {});
    EXPECT_EQ(shown(), (std::vector<int>{11, 12}));
}

TEST_F(PagedListTest, EmptyViewNamesWhatTheListHolds)
{
    struct Case {
        const char* locale;
        const char* word;
        const char* title;
        const char* hint;
    };
    for (const Case& c : {Case{"en", "Services", "No Services found", "Start by adding your first Services"},
                          Case{"ar", "الخدمات", "لم يتم العثور على الخدمات", "ابدأ بإضافة أول الخدمات لك"}}) {
        app().setLocale(QString::fromLatin1(c.locale));
        empty->setTexts(QString::fromUtf8(c.word), QStringLiteral("Add"));
        EXPECT_EQ(empty->title(), QString::fromUtf8(c.title));
        EXPECT_EQ(empty->hint(), QString::fromUtf8(c.hint));
    }
    // No rows: the empty view and no page bar; its button runs the list's add. The
    // first page skips nothing.
    noRows = true;
    state->load();
    ASSERT_TRUE(settled());
    EXPECT_EQ(reads.front().offset(), 0);
    EXPECT_EQ(table->body(), ListTable::Body::Empty);
    EXPECT_EQ(shell->paginator(), nullptr);
    QTest::mouseClick(empty->addButton(), Qt::LeftButton);
    EXPECT_EQ(addsPressed, 1);
}

}  // namespace
}  // namespace korval::test
