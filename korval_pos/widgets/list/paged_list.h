#pragma once
// What every paged list keeps and how it loads: the query (search, sort, page), the
// total, the loading flag, the page bar, the sort chip and the total box, and the empty
// view with its add button. The screen gives how one page is read and how its rows are
// shown; the state decides when.
//
// Loads run after the current event (a burst of keystrokes reads once) and only the
// newest load applies: each one takes a generation number and a load that a newer one
// has overtaken shows nothing. A failed load keeps what was shown, clears the loading
// flag and says "Error loading data"; the reason goes to the log.
#include "korval_pos/widgets/list/list_filter_bar.h"
#include "korval_pos/widgets/list/record_table_model.h"
#include "korval_shared/utils/list_query.h"

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>


class QPushButton;

namespace korval {

struct AppContext;
class AppSearchField;
class ListPageShell;
class ListTable;
class ListTableModel;

// The view of a paged list without rows: an icon, "No <word> found", "Start by
// adding your first <word>" and the add button.
class PagedListEmptyView : public QWidget {
    Q_OBJECT
public:
    PagedListEmptyView(const QString& icon, std::function<void()> onAdd, QWidget* parent = nullptr);
    // The word is what the list holds, in the active language; the button's label too.
    void setTexts(const QString& word, const QString& buttonLabel);
    // A list the user may not see says why in place of its texts.
    void setMessage(const QString& title, const QString& hint);

    QString title() const;
    QString hint() const;
    QPushButton* addButton() const { return m_add; }

private:
    QLabel* m_title;
    QLabel* m_hint;
    QPushButton* m_add;
};

// The parts every paged list screen is made of: the search field, the add button,
// the empty view, the table over the screen's model, and the page frame holding them.
// The search and both add buttons call back; the screen sets the texts.
struct PagedListFrame {
    AppSearchField* search;
    QPushButton* add;
    PagedListEmptyView* empty;
    ListTable* table;
    ListPageShell* shell;

    PagedListFrame(AppContext& context, QWidget* page, ListTableModel* model, const QString& emptyIcon,
                       std::function<void(const QString&)> onSearch, std::function<void()> onAdd);
    // The texts the frame shows, in the active language.
    void setTexts(const QString& title, const QString& addLabel, const QString& word);
};

class PagedListState : public QObject {
    Q_OBJECT
public:
    // One page read: the number of all matching records and the step that shows the
    // page's rows (run only when the load is still the newest).
    struct Loaded {
        long long total = 0;
        std::function<void()> show;
        bool capped = false;  // the count stopped early: more than `total` - 1 match
    };
    // Reads the page the query describes; may throw.
    using Fetch = std::function<Loaded(const ListQuery& query)>;
    // The screen's own chips, put before the sort chip whenever the chips are made again.
    using LeadingChips = std::function<std::vector<QWidget*>()>;

    PagedListState(ListPageShell* shell, int pageSize, Fetch fetch, LeadingChips leading = {},
                       QObject* parent = nullptr);
    // A page read away from the UI thread: the read starts and later answers on the UI
    // thread with the page, or with none and the failure's text. Meanwhile the list
    // shows its loading state; an answer a newer load has overtaken shows nothing.
    using Answer = std::function<void(std::optional<Loaded> page, const QString& failure)>;
    using FetchLater = std::function<void(const ListQuery& query, Answer answer)>;
    PagedListState(ListPageShell* shell, int pageSize, FetchLater fetch, LeadingChips leading = {},
                   QObject* parent = nullptr);

    // Reads through a data-access call that returns a ListPage, into a record model.
    template <class R>
    static Fetch into(RecordTableModel<R>* model, std::function<ListPage<R>(const ListQuery&)> read)
    {
        return [model, read = std::move(read)](const ListQuery& query) {
            auto page = std::make_shared<ListPage<R>>(read(query));
            return Loaded{page->total, [model, page] { model->setRecords(std::move(page->rows)); }};
        };
    }

    // The answer of a ListPage read away from the UI thread, into a record model.
    template <class R>
    static std::function<void(std::optional<ListPage<R>>, const QString&)> answerInto(RecordTableModel<R>* model,
                                                                                    Answer answer)
    {
        return [model, answer = std::move(answer)](std::optional<ListPage<R>> page, const QString& failure) {
            if (!page) return answer(std::nullopt, failure);
            auto read = std::make_shared<ListPage<R>>(std::move(*page));
            answer(Loaded{read->total, [model, read] { model->setRecords(std::move(read->rows)); }}, {});
        };
    }

    const ListQuery& query() const { return m_query; }
    int page() const { return m_query.page; }
    long long total() const { return m_total; }
    bool totalCapped() const { return m_capped; }
    bool isLoading() const { return m_loading; }
    // How many loads were started; the newest one is the only one that applies.
    quint64 generation() const { return m_generation; }
    QLabel* totalBox() const { return m_totalBox; }
    MenuChip* sortChip() const { return m_sortChip; }

    // Each goes back to page 1, except a chosen page, and loads.
    void setText(const QString& text);
    void setSort(SortChoice sort);
    // The screen's own filter changed.
    void restart();
    void setPage(int page);
    // Loads the page as it stands (after a save or a delete: the page stays).
    void load();

    // Makes the chips again in the active language (sort labels, total).
    void rebuildChips();

    // A list that shows its page position its own way instead of the page bar: called
    // whenever a load starts, fails or shows its rows.
    void setPageView(std::function<void()> view) { m_pageView = std::move(view); }

    // Newest first, oldest first, name A-Z, name Z-A.
    static std::vector<ListFilterChip::Option> sortOptions();
    // A list sorted other ways offers its own choices (made again in the active language).
    void setSortOptions(std::function<std::vector<ListFilterChip::Option>()> options) { m_sortOptions = std::move(options); }

signals:
    // A load's rows and total are shown.
    void loaded();

private:
    void run(quint64 generation);
    void apply(quint64 generation, Loaded page, const QString& failure);
    void showPage();
    void refreshTotal();

    ListPageShell* m_shell;
    Fetch m_fetch;
    FetchLater m_fetchLater;
    LeadingChips m_leading;
    std::function<void()> m_pageView;
    std::function<std::vector<ListFilterChip::Option>()> m_sortOptions;
    ListQuery m_query;
    long long m_total = 0;
    bool m_capped = false;
    bool m_loading = false;
    quint64 m_generation = 0;
    QPointer<QLabel> m_totalBox;
    QPointer<MenuChip> m_sortChip;
};

}  // namespace korval
