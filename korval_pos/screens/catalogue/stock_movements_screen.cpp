/*
 * Shows the ledger of stock changes as a paged table, with items, users and sale units given by
 * name. A filter change stores its value and asks m_list for a load; m_list calls read(), which
 * passes the query to m_reads, and a found page goes through learnNames() before it fills m_model.
 * buildRow() takes its names from the m_items, m_users and m_units caches and queries nothing
 * itself, so the names have to be learned before the records are set. showState() copies the
 * filters, total, page and loading flag to the controls and the pager.
 */
#include "korval_pos/screens/catalogue/stock_movements_screen.h"

#include "korval_pos/l10n/catalogue_texts.h"
#include "korval_pos/l10n/module_texts.h"
#include "korval_pos/l10n/stock_reference_text.h"
#include "korval_pos/l10n/user_shown_name.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/helpers/access/user_helper.h"
#include "korval_pos/services/helpers/catalogue/unit_helper.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/catalogue/stock_movements_controls.h"
#include "korval_pos/widgets/catalogue/stock_movements_figures.h"
#include "korval_pos/widgets/catalogue/stock_movements_pager.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/list/list_filter_bar.h"
#include "korval_pos/widgets/list/list_page_shell.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_shared/l10n/active_language.h"
#include "korval_shared/utils/log.h"

#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace korval {

namespace {

constexpr int kMaxPages = 999999;

// The order here has to match the Column enum and the cells that buildRow() returns, since nothing
// but position ties a cell to its heading.
std::vector<ListColumn> ledgerColumns()
{
    const CatalogueTexts& s = CatalogueTexts::of();
    return {{s.stockTypeColumn(), 2, Qt::AlignCenter, CellKind::Pill},
            {s.stockItemColumn(), 5, Qt::AlignLeading},
            {s.stockQuantityColumn(), 2, Qt::AlignCenter},
            {s.stockReferenceColumn(), 4, Qt::AlignLeading},
            {s.user(), 3, Qt::AlignLeading},
            {s.stockDateColumn(), 3, Qt::AlignTrailing}};
}

QString emptyMessage()
{
    const CatalogueTexts& s = CatalogueTexts::of();
    return s.stockNoMovements() + QLatin1Char('\n') + s.stockNoMovementsHint();
}

// A sale's notes end with the unit its line was sold in, as the line named it: "Sale to
// Walk-in customer (حبة)".
const QRegularExpression& soldUnit()
{
    // The greedy ".*" and the final "$" pick the last bracketed group, so "Sale to Shop (North)
    // (box)" gives "box". A unit name that itself holds brackets, as in "Sale to Shop (box (12))",
    // does not match, and such a note is shown without a translated unit. The pattern is static,
    // so it is compiled once.
    static const QRegularExpression unit(QStringLiteral("^Sale to .* \\(([^()]+)\\)$"));
    return unit;
}

}  // namespace

StockMovementsScreen::StockMovementsScreen(AppContext& context, StockMovementHelper& movements, UserHelper& users,
                                           UnitHelper& units, QWidget* parent)
    : RoutePage(context, parent), m_movements(movements), m_userStore(users), m_unitStore(units)
{
    const ModuleTexts& s = ModuleTexts::of();
    const CatalogueTexts& catalogue = CatalogueTexts::of(s);
    // The callbacks given to the search field, the controls and the pager reach m_list through
    // this, as it is created further down; they must not be run before that point.
    m_search = new AppSearchField(catalogue.stockSearchHint(), [this](const QString& text) { m_list->setText(text); });
    m_controls = new StockMovementsControls({.direction = [this](Direction d) { setDirection(d); },
                                             .pickDays = [this](const DateRange& r) { setDays(r); },
                                             .clearDays = [this] { setDays(std::nullopt); },
                                             .refresh = [this] { refresh(); }});
    m_bar = new ListFilterBar(m_search, {m_controls}, nullptr, 3);
    m_empty = new ListEmptyState(QStringLiteral("⇅"), emptyMessage());
    m_model = new RecordTableModel<StockMovement>(
        ledgerColumns(), [this](const StockMovement& m, int) { return buildRow(m); }, this);
    m_table = new ListTable(m_empty);
    m_table->setModel(m_model);
    m_table->setRowHeight(56);
    m_shell = new ListPageShell(context, s.moduleStockMovements(), m_bar, m_table);
    m_reads = HistoryReads::of(m_movements);
    m_list = new PagedListState(
        m_shell, kPageSize,
        PagedListState::FetchLater(
            [this](const ListQuery& query, PagedListState::Answer answer) { read(query, std::move(answer)); }),
        {}, this);
    // Lets m_list have the controls and the pager redrawn through showState(), which works on
    // m_pager too, so the pager must exist before a load begins.
    m_list->setPageView([this] { showState(); });
    m_pager = new StockMovementsPager(
        [this] {
            // The two page checks keep the requested page between 1 and pageCount(), so a press at
            // either end of the ledger does nothing.
            if (currentPage() > 1) m_list->setPage(currentPage() - 1);
        },
        [this] {
            if (currentPage() < pageCount()) m_list->setPage(currentPage() + 1);
        });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 5);
    column->setSpacing(0);
    column->addWidget(m_shell, 1);
    column->addWidget(m_pager);
    // The first load comes last, once the model, the page view and the pager it leads to are all
    // in place.
    m_list->load();
}

void StockMovementsScreen::retranslate()
{
    const ModuleTexts& s = ModuleTexts::of();
    const CatalogueTexts& catalogue = CatalogueTexts::of(s);
    m_shell->setTitle(s.moduleStockMovements());
    m_search->setHint(catalogue.stockSearchHint());
    m_empty->setMessage(emptyMessage());
    m_controls->retranslate();
    m_pager->retranslate();
    // Headings and cell texts are built as finished strings, so the columns are replaced and the
    // rows rebuilt. No new read is needed: the caches keep the items and units with both of their
    // names, and the language is chosen when a row is built.
    m_model->setColumns(ledgerColumns());
    m_model->rebuildRows();
    showState();
}

// Rounds up, so with 25 a page 51 movements give (51 + 24) / 25 = 3 pages. An empty ledger works
// out at 0 and is raised to 1, so there is always a current page. The clamp is done in long long,
// before the cast, so a huge total cannot overflow the int.
int StockMovementsScreen::pageCount() const
{
    const long long pages = (total() + kPageSize - 1) / kPageSize;
    return static_cast<int>(std::clamp<long long>(pages, 1, kMaxPages));
}

void StockMovementsScreen::setDirection(Direction direction)
{
    // The filter is stored before the restart because read() takes it from the member, not from
    // the ListQuery that m_list hands over.
    m_direction = direction;
    m_list->restart();
}

void StockMovementsScreen::setDays(const std::optional<DateRange>& days)
{
    // std::nullopt lifts the limit on days; the controls' clearDays callback passes it.
    m_days = days;
    m_list->restart();
}

void StockMovementsScreen::refresh() { m_list->load(); }

void StockMovementsScreen::read(const ListQuery& query, PagedListState::Answer answer)
{
    // The query is completed here: m_list supplies the list part, while the direction and days
    // come from the screen. It is copied into both reading lambdas, so a filter changed later does
    // not alter a read already asked for.
    StockLedgerQuery ledger{.list = query, .direction = m_direction};
    ledger.list.days = m_days;
    // The same read is given in two forms, one on the screen's own helper and one on the helpers
    // that m_reads passes in. The second captures just the query and never the screen, and must
    // stay that way to be usable apart from it.
    m_reads->read<ListPage<StockMovement>>(
        [this, ledger] { return m_movements.ledgerPage(ledger); },
        [ledger](HistoryHelpers& on) { return on.movements.ledgerPage(ledger); },
        [this, answer = std::move(answer)](std::optional<ListPage<StockMovement>> found, const QString& failure) {
            // No page means the read failed; the text goes on to m_list and the model keeps the
            // rows it has.
            if (!found) return answer(std::nullopt, failure);
            // Held by a shared pointer so that the rows live on in the step passed to m_list
            // below, after this callback has returned.
            auto page = std::make_shared<ListPage<StockMovement>>(std::move(*found));
            // The page's few names are read here, by index.
            try {
                learnNames(page->rows);
            } catch (const std::exception& e) {
                return answer(std::nullopt, QString::fromUtf8(e.what()));
            }
            // The model is filled in a step that m_list runs, not here. The rows are moved out of
            // the page, so that step can deliver them once.
            answer(PagedListState::Loaded{page->total, [this, page] { m_model->setRecords(std::move(page->rows)); }}, {});
        });
}

// Adds to the caches what this page names and they do not hold yet, so later pages ask for new
// values alone. Items are collected and read in one call; units and users are read one by one. A
// failed unit or user read is logged and the page still appears, but an exception from
// itemLabels() leaves this method, and read() then answers with a failure.
void StockMovementsScreen::learnNames(const std::vector<StockMovement>& movements)
{
    QStringList items;
    QStringList users;
    for (const StockMovement& m : movements) {
        if (!m_items.contains(m.itemUnit) && !items.contains(m.itemUnit)) items << m.itemUnit;
        if (!m_users.contains(m.user) && !users.contains(m.user)) users << m.user;
        const QRegularExpressionMatch unit = soldUnit().match(m.notes.value_or(QString()));
        if (unit.hasMatch() && !m_units.contains(unit.captured(1))) {
            std::optional<Unit> found;
            try {
                found = m_unitStore.findUnitByName(unit.captured(1));
            } catch (const std::exception& e) {
                logLine(QStringLiteral("[stock] Reading a unit failed: ") + QString::fromUtf8(e.what()));
            }
            // Stored inside the loop, and stored even when nothing was found, so a second note
            // with the same unit on this page or a later one asks no more.
            m_units.insert(unit.captured(1), found);
        }
    }
    if (!items.isEmpty()) {
        const auto labels = m_movements.itemLabels(items);
        for (const QString& value : items) {
            const auto it = labels.constFind(value);
            // An item without a label is remembered as none, which makes itemText() show the raw
            // value and keeps it from being asked for again.
            m_items.insert(value, it == labels.constEnd() ? std::nullopt : std::optional(*it));
        }
    }
    for (const QString& id : users) {
        // A user that cannot be read is shown by its id.
        std::optional<User> user;
        try {
            user = m_userStore.findUser(id);
        } catch (const std::exception& e) {
            logLine(QStringLiteral("[stock] Reading a user failed: ") + QString::fromUtf8(e.what()));
        }
        m_users.insert(id, user ? user->name : id);
    }
}

void StockMovementsScreen::showState()
{
    m_controls->setState(m_direction, m_days, total(), isLoading());
    m_pager->setState(currentPage(), pageCount(), isLoading());
}

// Falls back to the stored value when the item is unknown. Otherwise it gives the item's name,
// followed by the unit in brackets if the label has one.
QString StockMovementsScreen::itemText(const QString& itemUnit) const
{
    const auto it = m_items.constFind(itemUnit);
    if (it == m_items.constEnd() || !it->has_value()) return itemUnit;
    const StockMovementHelper::ItemLabel& label = **it;
    QString text = displayNameOf(label.name, label.nameEn);
    if (!label.unitName.isEmpty()) text += QStringLiteral(" (") + displayNameOf(label.unitName, label.unitNameEn) + u')';
    return text;
}

// The administrator the system named is named in the screen's language.
QString StockMovementsScreen::userText(const QString& userId) const { return shownUserName(m_users.value(userId, userId)); }

// The unit a sale's notes name is said in the screen's language where it has a name in it.
QString StockMovementsScreen::notesText(const QString& notes) const
{
    const QRegularExpressionMatch sold = soldUnit().match(notes);
    const std::optional<Unit> unit = sold.hasMatch() ? m_units.value(sold.captured(1)) : std::nullopt;
    if (!unit) return storedReferenceText(notes);
    // Replaces the bracketed name and keeps the rest. In "Sale to Walk-in customer (box)" the
    // capture starts at 26, so left(26) ends with the opening bracket; the unit's name and a
    // closing bracket follow.
    return storedReferenceText(notes.left(sold.capturedStart(1)) + displayNameOf(unit->name, unit->nameEn) + QLatin1Char(')'));
}

ListTableRow StockMovementsScreen::buildRow(const StockMovement& m) const
{
    const CatalogueTexts& s = CatalogueTexts::of();
    // The comparison is exact: a type other than "IN" is shown as stock going out, with that arrow
    // and colour.
    const bool in = m.type == QLatin1String("IN");
    const QColor colour = in ? stockcolours::kIn : stockcolours::kOut;
    const QString reference = storedReferenceText(m.reference.value_or(QString()));
    return {{
        {.text = in ? s.stockIn() : s.stockOut(), .icon = in ? QStringLiteral("↓") : QStringLiteral("↑"), .color = colour},
        {.text = isolated(itemText(m.itemUnit)), .detail = isolated(notesText(m.notes.value_or(QString())))},
        {.text = isolated(quantityText(m.quantity)), .color = colour},
        reference.isEmpty() ? ListCell{.text = QStringLiteral("—"), .color = QColor(0xA0, 0xA8, 0xA6)}
                            : ListCell{.text = isolated(reference)},
        {.text = isolated(userText(m.user))},
        {.text = isolated(m.createdAt.toQDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")))},
    }};
}

}  // namespace korval
