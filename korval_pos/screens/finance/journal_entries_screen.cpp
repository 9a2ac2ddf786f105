/*
 * Joins a search field, three filter chips, a clear button and a table to one PagedListState. A
 * filter change stores the choice in m_type, m_days or m_sort, rebuilds the chips from those
 * fields and restarts the list. The list then asks read(), which copies the filters into a query
 * and answers with a step that puts the entries into m_model, and buildRow() turns each entry into
 * cells. The constructor connects these parts in order and starts the first load last.
 */
#include "korval_pos/screens/finance/journal_entries_screen.h"

#include "korval_pos/l10n/journal_texts.h"
#include "korval_pos/widgets/accounts/journal_entry_view.h"
#include "korval_pos/widgets/accounts/journal_type_look.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/list/list_filter_bar.h"
#include "korval_pos/widgets/list/list_page_shell.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/extensions.h"

#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace korval {

namespace {

const QColor kJournalFaded{0xA0, 0xA8, 0xA6};

// The order here is a contract: it has to match the Column enum and the cells of buildRow(), which
// are paired by position. The last column has no title because it holds just the chevron.
std::vector<ListColumn> journalColumns()
{
    const JournalTexts& s = JournalTexts::arabic();
    return {{s.journalNumberColumn(), 2, Qt::AlignLeading},
            {s.journalDateColumn(), 2, Qt::AlignLeading},
            {s.journalTypeColumn(), 3, Qt::AlignLeading, CellKind::Pill},
            {s.journalNoteColumn(), 5, Qt::AlignLeading},
            {s.journalAmountColumn(), 3, Qt::AlignTrailing, CellKind::Currency},
            {s.journalUserColumn(), 3, Qt::AlignLeading},
            {QString(), 1, Qt::AlignCenter}};
}

QString journalEmptyMessage()
{
    const JournalTexts& s = JournalTexts::arabic();
    return s.journalEmpty() + u'\n' + s.journalEmptyHint();
}

}  // namespace

JournalEntriesScreen::JournalEntriesScreen(AppContext& context, std::unique_ptr<JournalListHelper> journal,
                                           QWidget* parent)
    : RoutePage(context, parent), m_journal(std::move(journal))
{
    const JournalTexts& s = JournalTexts::arabic();
    // The callback reads m_list when it runs, not when it is made, so the field can be built
    // before the list state that is assigned further down.
    m_search = new AppSearchField(s.journalSearchHint(), [this](const QString& text) { m_list->setText(text); });
    m_count = new QLabel();
    m_count->setFixedHeight(40);
    m_count->setAlignment(Qt::AlignCenter);
    m_count->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; padding: 0 14px;"
                                          " font-weight: 600; }")
                               .arg(theme::css(theme::kBrand, 0.1), theme::css(theme::kBrand)));
    // The filters start empty because the chips do not exist yet; rebuildChips() puts them in at
    // the end of the constructor.
    m_bar = new ListFilterBar(m_search, {}, m_count, 3);
    m_empty = new ListEmptyState(QStringLiteral("🕮"), journalEmptyMessage());
    m_model = new RecordTableModel<JournalEntry>(
        journalColumns(), [this](const JournalEntry& e, int) { return buildRow(e); }, this);
    m_table = new ListTable(m_empty);
    m_table->setModel(m_model);
    m_table->setRowHeight(56);
    m_table->setOnRowTapped([this](int row) { viewEntry(row); });
    // The journal is Arabic whatever the language; the title bar follows the language.
    m_bar->setLayoutDirection(Qt::RightToLeft);
    m_table->setLayoutDirection(Qt::RightToLeft);
    m_shell = new ListPageShell(context, s.journalTitle(), m_bar, m_table);
    // Has to be set before the first load, since read() goes through it. It is made from the
    // helper that m_journal owns.
    m_reads = HistoryReads::of(*m_journal);
    m_list = new PagedListState(
        m_shell, JournalListQuery::kLimit,
        PagedListState::FetchLater([this](const ListQuery& q, PagedListState::Answer answer) { read(q, std::move(answer)); }),
        {}, this);
    // The total shown is the count that read() passes on, which is the number of entries the query
    // returned.
    m_list->setPageView([this] { m_count->setText(JournalTexts::arabic().journalCount(m_list->total())); });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_shell);
    // The chips are in place before the first query starts. Both calls start from the defaults:
    // every type, no date range, newest first.
    rebuildChips();
    m_list->load();
}

JournalEntriesScreen::~JournalEntriesScreen() = default;

void JournalEntriesScreen::retranslate()
{
    // Only the currency sign and the close tooltip follow the language; both redraw themselves.
    m_model->rebuildRows();
}

// The field is stored first because both later calls depend on it: rebuildChips() marks the
// current choice from it, and the restarted list reads it again in read(). setDays() and setSort()
// keep the same order.
void JournalEntriesScreen::setType(const QString& type)
{
    m_type = type;
    rebuildChips();
    m_list->restart();
}

void JournalEntriesScreen::setDays(const std::optional<DateRange>& days)
{
    m_days = days;
    rebuildChips();
    m_list->restart();
}

void JournalEntriesScreen::setSort(SortChoice sort)
{
    m_sort = sort;
    rebuildChips();
    m_list->restart();
}

// Makes new chips from the stored filters instead of updating the old ones. A pointer taken
// earlier from typeChip(), dateChip(), clearDaysButton() or sortChip() therefore has to be fetched
// again after a filter change.
void JournalEntriesScreen::rebuildChips()
{
    const JournalTexts& s = JournalTexts::arabic();
    // The first option carries an empty code, the same value m_type starts with, so "all types" is
    // the choice shown at first.
    std::vector<ListFilterChip::Option> types{{s.journalAllTypes(), QString()}};
    for (const QString& code : journalFilterTypes()) types.push_back({s.typeLabel(code), code});
    // The chips are replaced after the event that chose: it may be their own menu's.
    const auto later = [this](std::function<void()> step) { QTimer::singleShot(0, this, std::move(step)); };
    m_typeChip = ListFilterChip::menu(QStringLiteral("☰"), std::move(types),
                                      [this, later](const QVariant& v) { later([this, v] { setType(v.toString()); }); },
                                      m_type);
    m_dateChip = ListFilterChip::dateRange(
        [this, later](const DateRange& range) { later([this, range] { setDays(range); }); }, s.journalAllDates(),
        m_days);
    if (m_days) {
        m_dateChip->setText(QStringLiteral("🗓  ") + m_days->start.toString(QStringLiteral("yyyy-MM-dd")) +
                            QStringLiteral(" — ") + m_days->end.toString(QStringLiteral("yyyy-MM-dd")));
        // The rule is appended to the chip's own style sheet. Later rules of equal weight win, so
        // the colours change while the rest of the look stays.
        m_dateChip->setStyleSheet(m_dateChip->styleSheet() +
                                  QStringLiteral(" QPushButton { color: %1; border-color: %1; background: %2; }")
                                      .arg(theme::css(theme::kBrand), theme::css(theme::kBrand, 0.08)));
    }
    m_clearDays = new QToolButton();
    m_clearDays->setText(QStringLiteral("✕"));
    m_clearDays->setFixedSize(32, 32);
    m_clearDays->setToolTip(s.journalClearDates());
    m_clearDays->setStyleSheet(QStringLiteral("QToolButton { border: none; color: %1; font-weight: bold; }")
                                   .arg(theme::css(theme::kBrand)));
    // The button is made and handed to the bar even without a range, and merely hidden, so the
    // list of filters keeps the same shape.
    m_clearDays->setVisible(m_days.has_value());
    connect(m_clearDays, &QToolButton::clicked, this, [this, later] { later([this] { setDays(std::nullopt); }); });
    // The current choice is passed as sortOption({}, m_sort).value, encoded just like the values
    // of the two options, so that the menu can match it. The empty label is not used.
    m_sortChip = ListFilterChip::menu(
        QStringLiteral("⇅"),
        {sortOption(s.journalNewestFirst(), SortChoice::NewestFirst), sortOption(s.journalOldestFirst(), SortChoice::OldestFirst)},
        [this, later](const QVariant& v) { later([this, v] { setSort(sortChoiceOf(v)); }); },
        sortOption({}, m_sort).value);
    m_bar->setFilters({m_typeChip, m_dateChip, m_clearDays, m_sortChip});
}

void JournalEntriesScreen::read(const ListQuery& query, PagedListState::Answer answer)
{
    // The filters are copied by value, so a read that runs later still asks what was chosen when
    // it was requested, even if a field has changed since.
    const JournalListQuery asked{.type = m_type, .days = m_days, .text = query.text, .sort = m_sort};
    // The same query is given in two forms: one on this screen's own helper, the other on helpers
    // handed in by HistoryReads. The second captures the query alone and touches no member of the
    // screen.
    m_reads->read<std::vector<JournalEntry>>(
        [this, asked] { return m_journal->journal(asked); },
        [asked](HistoryHelpers& on) { return on.journal.journal(asked); },
        [this, answer = std::move(answer)](std::optional<std::vector<JournalEntry>> found, const QString& failure) {
            // No result means the read failed. The failure text is passed on and the model is not
            // touched, so the rows stay.
            if (!found) return answer(std::nullopt, failure);
            // Sharing the vector lets the apply step be copied without copying the entries. That
            // step moves them out, so it is good for one call, and the count has to be taken
            // beforehand.
            auto entries = std::make_shared<std::vector<JournalEntry>>(std::move(*found));
            const auto count = static_cast<long long>(entries->size());
            answer(PagedListState::Loaded{count, [this, entries] { m_model->setRecords(std::move(*entries)); }}, {});
        });
}

JournalEntryView* JournalEntriesScreen::viewEntry(int row)
{
    // Rows outside the list open nothing and give null: with 3 entries, rows 0 to 2 open, while -1
    // and 3 do not.
    if (row < 0 || row >= static_cast<int>(rows().size())) return nullptr;
    auto* view = new JournalEntryView(m_model->record(row));
    context().modals.open(view);
    return view;
}

// The cells follow the order of journalColumns(). A missing note becomes a faded dash, while a
// note that is present but empty stays an empty cell. The amount is the entry's total debit.
ListTableRow JournalEntriesScreen::buildRow(const JournalEntry& entry) const
{
    const QColor colour = journalTypeColour(entry.type);
    return {{
        {.text = journalNumberText(entry), .color = theme::kBrand},
        {.text = entry.date.toQDateTime().toString(QStringLiteral("yyyy-MM-dd"))},
        {.text = JournalTexts::arabic().typeLabel(entry.type), .color = colour},
        entry.note ? ListCell{.text = *entry.note} : ListCell{.text = QStringLiteral("—"), .color = kJournalFaded},
        {.text = DoubleActions::formatCurrency(entry.totalDebit())},
        {.text = entry.userName},
        {.text = QStringLiteral("‹"), .color = kJournalFaded},
    }};
}

}  // namespace korval
