/*
 * Compares each item's expected stock with its computed stock and shows the result as a filterable
 * table under a summary. A load runs read(), whose returned closure stores the rows in m_rows and
 * calls applyFilters(). That method makes the summary figures from m_rows, hands the passing rows
 * to the model and ends in showState(), which brings the chip, refresh button and empty message in
 * line. Typing in the search or clicking the chip enters the same path at applyFilters(), without
 * a new read.
 */
#include "korval_pos/screens/catalogue/inventory_audit_screen.h"

#include "korval_pos/l10n/catalogue_texts.h"
#include "korval_pos/l10n/module_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/catalogue/inventory_audit_summary.h"
#include "korval_pos/widgets/catalogue/stock_movements_figures.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/list/list_filter_bar.h"
#include "korval_pos/widgets/list/list_page_shell.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/l10n/active_language.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace korval {

namespace {

// The order here must match the cells that buildRow() returns and the Column enum in the header,
// since cells are matched to columns by position alone.
std::vector<ListColumn> auditColumns()
{
    const CatalogueTexts& s = CatalogueTexts::of();
    return {{s.stockItemColumn(), 5, Qt::AlignLeading},
            {s.auditExpectedColumn(), 2, Qt::AlignTrailing},
            {s.auditComputedColumn(), 2, Qt::AlignTrailing},
            {s.auditDriftColumn(), 2, Qt::AlignTrailing}};
}

QString displayName(const StockAuditRow& row) { return displayNameOf(row.name, row.nameEn); }

}  // namespace

InventoryAuditScreen::InventoryAuditScreen(AppContext& context, StockMovementHelper& movements, QWidget* parent)
    : RoutePage(context, parent), m_movements(movements)
{
    const ModuleTexts& s = ModuleTexts::of();
    const CatalogueTexts& catalogue = CatalogueTexts::of(s);
    m_search = new AppSearchField(catalogue.auditSearchHint(), [this](const QString&) { applyFilters(); });
    m_driftChip = new QPushButton();
    m_driftChip->setCheckable(true);
    m_driftChip->setChecked(m_driftOnly);
    m_driftChip->setFixedHeight(48);
    m_driftChip->setCursor(Qt::PointingHandCursor);
    // Listens to clicked, which Qt emits for the user's clicks but not for setChecked(), so
    // showState() can set the chip's state without calling back into setDriftOnly().
    connect(m_driftChip, &QPushButton::clicked, this, [this](bool on) { setDriftOnly(on); });
    m_refresh = stockRefreshButton();
    connect(m_refresh, &QPushButton::clicked, this, [this] { refresh(); });
    m_bar = new ListFilterBar(m_search, {m_driftChip, m_refresh}, nullptr, 3);
    m_empty = new ListEmptyState(QStringLiteral("✔"), QString());
    m_model = new RecordTableModel<StockAuditRow>(
        auditColumns(), [this](const StockAuditRow& r, int) { return buildRow(r); }, this);
    m_table = new ListTable(m_empty);
    m_table->setModel(m_model);
    m_table->setRowHeight(56);
    m_shell = new ListPageShell(context, s.moduleInventoryAudit(), m_bar, m_table);
    // One page holds every item; the search and the chip filter it in memory.
    m_list = new PagedListState(m_shell, 0, [this](const ListQuery&) { return read(); }, {}, this);
    m_list->setPageView([this] { showState(); });
    // The summary stands above the controls, inside the page's body.
    m_summary = new InventoryAuditSummary();
    if (auto* body = qobject_cast<QVBoxLayout*>(m_shell->body()->layout())) body->insertWidget(0, m_summary);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_shell);
    // Has to come after m_list and m_summary are made: retranslate() runs applyFilters(), which
    // writes to the summary and asks m_list through showState() whether it is loading.
    retranslate();
    m_list->load();
}

void InventoryAuditScreen::retranslate()
{
    const CatalogueTexts& s = CatalogueTexts::of();
    const ModuleTexts& modules = ModuleTexts::of(s);
    m_shell->setTitle(modules.moduleInventoryAudit());
    m_search->setHint(s.auditSearchHint());
    m_refresh->setToolTip(s.stockRefresh());
    m_summary->retranslate();
    m_model->setColumns(auditColumns());
    m_model->rebuildRows();
    // Names follow the language, and so does what the search matches.
    applyFilters();
}

void InventoryAuditScreen::refresh() { m_list->load(); }

bool InventoryAuditScreen::isLoading() const { return m_list->isLoading(); }

void InventoryAuditScreen::setDriftOnly(bool driftOnly)
{
    m_driftOnly = driftOnly;
    applyFilters();
}

// The audit is taken here, but m_rows changes only when the returned closure runs, so an audit
// that throws leaves the old rows in place. The shared pointer keeps the closure copyable, and the
// closure moves the rows out, so it is good for one run.
PagedListState::Loaded InventoryAuditScreen::read()
{
    auto rows = std::make_shared<std::vector<StockAuditRow>>(m_movements.auditStock());
    return {static_cast<long long>(rows->size()), [this, rows] {
                m_rows = std::move(*rows);
                applyFilters();
            }};
}

// Count, drifting and total are taken before the two filters, so the summary covers every loaded
// item whatever the table shows. The total adds absolute differences: items off by +3 and -2 give
// 5, not 1, so surplus and shortage do not cancel out.
void InventoryAuditScreen::applyFilters()
{
    const QString text = m_search->text().toLower();
    std::vector<StockAuditRow> shown;
    int drifting = 0;
    double totalDrift = 0;
    for (const StockAuditRow& row : m_rows) {
        if (row.drifts()) ++drifting;
        totalDrift += std::abs(row.difference());
        if (m_driftOnly && !row.drifts()) continue;
        // Matches any part of the name as displayed, ignoring case; an empty search lets each row
        // through.
        if (!text.isEmpty() && !displayName(row).toLower().contains(text)) continue;
        shown.push_back(row);
    }
    m_summary->setFigures(static_cast<int>(m_rows.size()), drifting, totalDrift);
    m_model->setRecords(std::move(shown));
    showState();
}

// Runs after each filtering and whenever the list state calls its page view, so it must depend
// only on current state and be harmless to repeat.
void InventoryAuditScreen::showState()
{
    const CatalogueTexts& s = CatalogueTexts::of();
    m_refresh->setEnabled(!isLoading());
    m_driftChip->setChecked(m_driftOnly);
    m_driftChip->setText((m_driftOnly ? QStringLiteral("⏷  ") : QStringLiteral("⊘  ")) + s.auditDriftOnly());
    const QColor tint = m_driftOnly ? stockcolours::kActive : QColor(0x6F, 0x79, 0x77);
    m_driftChip->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                                              " border-radius: 12px; padding: 0 14px; font-weight: 600; }")
                                   .arg(m_driftOnly ? theme::css(tint, 0.1) : QStringLiteral("white"), theme::css(tint),
                                        theme::css(tint, m_driftOnly ? 1.0 : 0.4)));
    m_empty->setMessage(m_driftOnly ? s.auditNoDrift() + QLatin1Char('\n') + s.auditNoDriftHint()
                                    : s.auditNoData() + QLatin1Char('\n') + s.auditNoItemsHint());
}

// The sign is shown by arrow and colour, since the number itself is made absolute: a drifting row
// with a difference of -2 gets "↓ " before the text for 2. A row that does not drift gets no
// arrow, no mark beside the name and the neutral colour.
ListTableRow InventoryAuditScreen::buildRow(const StockAuditRow& row) const
{
    const bool drifts = row.drifts();
    const double difference = row.difference();
    const QColor deltaColour = !drifts ? stockcolours::kNeutral : difference > 0 ? stockcolours::kOut : stockcolours::kActive;
    QString delta = quantityText(std::abs(difference));
    if (drifts) delta = (difference > 0 ? QStringLiteral("↑ ") : QStringLiteral("↓ ")) + delta;
    return {{
        {.text = isolated(displayName(row)), .icon = drifts ? QStringLiteral("▍") : QString(),
         .color = drifts ? stockcolours::kOut : QColor()},
        {.text = isolated(quantityText(row.expected))},
        {.text = isolated(quantityText(row.computed))},
        {.text = isolated(delta), .color = deltaColour},
    }};
}

}  // namespace korval
