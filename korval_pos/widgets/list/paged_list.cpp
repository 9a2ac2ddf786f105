/*
 * Builds the widgets of a paged list screen and runs its loads. A change to the search, sort or
 * page updates the query and calls load(), which shows the loading state and queues run(). The
 * read, blocking or answered later, ends in apply(), which shows the rows and then the total and
 * page bar. load(), run() and apply() share m_generation, which decides whether a result still
 * counts, and showPage() turns the current state into what the shell displays. The sort chip and
 * total box do not exist until rebuildChips() has run.
 */
#include "korval_pos/widgets/list/paged_list.h"

#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/list/list_page_shell.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/list/list_table_model.h"
#include "korval_pos/widgets/paginator.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/log.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace korval {

PagedListEmptyView::PagedListEmptyView(const QString& icon, std::function<void()> onAdd, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    // This stretch and the one at the end share the spare height, which keeps the block in the
    // vertical middle.
    column->addStretch(1);
    auto* glyph = new QLabel(icon, this);
    glyph->setAlignment(Qt::AlignCenter);
    glyph->setStyleSheet(QStringLiteral("font-size: 56px; color: #9E9E9E;"));
    m_title = new QLabel(this);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600; color: #424242;"));
    m_hint = new QLabel(this);
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    m_hint->setStyleSheet(QStringLiteral("font-size: 14px; color: #757575;"));
    m_add = new QPushButton(this);
    m_add->setFixedHeight(44);
    m_add->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 10px; padding: 0 20px;"
                                        " font-weight: 600; }")
                             .arg(theme::css(theme::kPrimary)));
    connect(m_add, &QPushButton::clicked, this, [onAdd = std::move(onAdd)] {
        // Calling an empty std::function throws, so a view built without a callback just ignores
        // the click.
        if (onAdd) onAdd();
    });
    column->addWidget(glyph);
    column->addSpacing(12);
    column->addWidget(m_title);
    column->addWidget(m_hint);
    column->addSpacing(16);
    column->addWidget(m_add, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

// The texts are looked up now and not followed, so a change of language needs another call. This
// replaces a message given by setMessage(), which in turn leaves the button's label alone.
void PagedListEmptyView::setTexts(const QString& word, const QString& buttonLabel)
{
    const KitTexts& s = KitTexts::of();
    m_title->setText(s.listEmptyFormat().arg(word));
    m_hint->setText(s.listEmptyHintFormat().arg(word));
    m_add->setText(QStringLiteral("+  ") + buttonLabel);
}

void PagedListEmptyView::setMessage(const QString& title, const QString& hint)
{
    m_title->setText(title);
    m_hint->setText(hint);
}

QString PagedListEmptyView::title() const { return m_title->text(); }
QString PagedListEmptyView::hint() const { return m_hint->text(); }

PagedListFrame::PagedListFrame(AppContext& context, QWidget* page, ListTableModel* model,
                                       const QString& emptyIcon, std::function<void(const QString&)> onSearch,
                                       std::function<void()> onAdd)
{
    search = new AppSearchField(KitTexts::of().searchHint(), std::move(onSearch));
    add = new QPushButton();
    add->setFixedHeight(48);
    // With the page as context the connection ends when the page is destroyed.
    QObject::connect(add, &QPushButton::clicked, page, onAdd);
    empty = new PagedListEmptyView(emptyIcon, onAdd);
    table = new ListTable(empty);
    table->setModel(model);
    table->setRowHeight(60);
    shell = new ListPageShell(context, QString(), new ListFilterBar(search, {}, add, 3), table);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    // Adding the shell to the page's layout makes the page its parent and owner; the frame holds
    // plain pointers only.
    column->addWidget(shell);
}

void PagedListFrame::setTexts(const QString& title, const QString& addLabel, const QString& word)
{
    shell->setTitle(title);
    search->setHint(KitTexts::of().searchHint());
    add->setText(QStringLiteral("+  ") + addLabel);
    empty->setTexts(word, addLabel);
}

PagedListState::PagedListState(ListPageShell* shell, int pageSize, Fetch fetch, LeadingChips leading,
                                       QObject* parent)
    : QObject(parent), m_shell(shell), m_fetch(std::move(fetch)), m_leading(std::move(leading))
{
    // Nothing is read here: the first load waits for a call. Each constructor sets just one of
    // m_fetch and m_fetchLater, and run() chooses by that.
    m_query.pageSize = pageSize;
}

PagedListState::PagedListState(ListPageShell* shell, int pageSize, FetchLater fetch, LeadingChips leading, QObject* parent)
    : QObject(parent), m_shell(shell), m_fetchLater(std::move(fetch)), m_leading(std::move(leading))
{
    m_query.pageSize = pageSize;
}

std::vector<ListFilterChip::Option> PagedListState::sortOptions()
{
    const KitTexts& s = KitTexts::of();
    std::vector<ListFilterChip::Option> options = idSortOptions();
    options.push_back(sortOption(s.nameAZ(), SortChoice::NameAsc));
    options.push_back(sortOption(s.nameZA(), SortChoice::NameDesc));
    return options;
}

void PagedListState::rebuildChips()
{
    std::vector<QWidget*> chips = m_leading ? m_leading() : std::vector<QWidget*>{};
    // The last argument is the value of an unlabelled option made for the current sort, so the new
    // chip starts on the choice in use and not on the first one.
    m_sortChip = ListFilterChip::menu(QStringLiteral("⇅"), m_sortOptions ? m_sortOptions() : sortOptions(), [this](const QVariant& v) { setSort(sortChoiceOf(v)); },
                                      sortOption({}, m_query.sort).value);
    m_totalBox = new QLabel();
    m_totalBox->setStyleSheet(QStringLiteral("padding: 0 12px; font-weight: 600;"));
    refreshTotal();
    chips.push_back(m_sortChip);
    chips.push_back(m_totalBox);
    m_shell->filterBar()->setFilters(std::move(chips));
}

void PagedListState::refreshTotal()
{
    // The box is null before the first rebuildChips() and again once its widget is deleted.
    if (m_totalBox) m_totalBox->setText(KitTexts::of().totalPrefix() + Paginator::countText(m_total, m_capped));
}

void PagedListState::setText(const QString& text)
{
    m_query.text = text;
    // The old page number belongs to the old matches: page 7 of a long list may not exist among
    // the three records a new search finds.
    m_query.page = 1;
    load();
}

void PagedListState::setSort(SortChoice sort)
{
    m_query.sort = sort;
    m_query.page = 1;
    // The chip that called this is replaced after its menu has finished.
    QTimer::singleShot(0, this, [this] { rebuildChips(); });
    load();
}

void PagedListState::restart()
{
    m_query.page = 1;
    load();
}

void PagedListState::setPage(int page)
{
    m_query.page = page;
    load();
}

void PagedListState::load()
{
    // Three quick keystrokes queue runs 1, 2 and 3. By the time the first one runs m_generation is
    // 3, so runs 1 and 2 return and run 3 reads with the final text.
    const quint64 generation = ++m_generation;
    m_loading = true;
    showPage();
    QTimer::singleShot(0, this, [this, generation] { run(generation); });
}

void PagedListState::run(quint64 generation)
{
    // A newer load is on its way: it reads instead.
    if (generation != m_generation) return;
    if (m_fetchLater) {
        // The answer may come after the list is gone; the QPointer is null by then and the answer
        // is dropped. An answer without a page becomes an empty Loaded, which apply() takes as a
        // failure.
        QPointer<PagedListState> self(this);
        m_fetchLater(m_query, [self, generation](std::optional<Loaded> page, const QString& failure) {
            if (self) self->apply(generation, page ? std::move(*page) : Loaded{}, failure);
        });
        return;
    }
    Loaded page;
    QString failure;
    // This runs from a timer, and an exception must not escape into Qt's event loop. Both handlers
    // turn it into a Loaded without a show step.
    try {
        page = m_fetch(m_query);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
        page.show = nullptr;
    } catch (...) {
        failure = QStringLiteral("unknown error");
        page.show = nullptr;
    }
    apply(generation, std::move(page), failure);
}

void PagedListState::apply(quint64 generation, Loaded page, const QString& failure)
{
    // Checked again because a newer load may have started while the answer was under way. The
    // loading flag then stays set, as it belongs to that newer load.
    if (generation != m_generation) return;
    m_loading = false;
    // A missing show step is what marks a failure, whatever the failure text says. A fetch that
    // finds no records must therefore still supply one.
    if (!page.show) {
        logLine(QStringLiteral("Error loading data: ") + (failure.isEmpty() ? QStringLiteral("unknown error") : failure));
        showPage();
        FloatingMessage::show(m_shell, KitTexts::of().listLoadFailed(), FloatingMessage::Kind::Error);
        return;
    }
    // The rows go in first because showPage() asks the model for its row count. The signal comes
    // last, so its listeners find rows, total and page bar up to date.
    page.show();
    m_total = page.total;
    m_capped = page.capped;
    refreshTotal();
    showPage();
    emit loaded();
}

void PagedListState::showPage()
{
    ListTable* table = m_shell->table();
    table->setLoading(m_loading);
    // A list with its own page view still gets the table's loading flag above, but skips the page
    // bar altogether.
    if (m_pageView) {
        m_pageView();
        return;
    }
    const bool rows = table->model() && table->model()->rowCount() > 0;
    if (m_loading || !rows) {
        m_shell->setPaginator(nullptr);
        return;
    }
    const int pages = Paginator::pageCount(static_cast<int>(m_total), m_query.pageSize);
    if (Paginator* bar = m_shell->paginator()) {
        bar->setCapped(m_capped);
        bar->setState(m_query.page, pages, static_cast<int>(m_total));
        return;
    }
    auto* bar = new Paginator(m_query.page, pages, static_cast<int>(m_total), [this](int chosen) {
        // Later: the page bar that called this may be replaced.
        QTimer::singleShot(0, this, [this, chosen] { setPage(chosen); });
    });
    bar->setCapped(m_capped);
    m_shell->setPaginator(bar);
}

}  // namespace korval
