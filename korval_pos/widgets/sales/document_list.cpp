/*
 * Lays out a searchable, paged table of saved documents and previews one of them for printing. The
 * search text goes straight to the paged state, while the chosen days and type are kept here and
 * added to the query at each fetch. A changed filter restarts the list at once and rebuilds the
 * chips a turn later. The preview is independent of the list: it writes a file through the
 * caller's function and opens it only if that succeeded.
 */
#include "korval_pos/widgets/sales/document_list.h"

#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/l10n/sales_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/list/list_empty_state.h"
#include "korval_pos/widgets/list/list_filter_bar.h"
#include "korval_pos/widgets/list/list_page_shell.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/sales/print_preview.h"
#include "korval_pos/widgets/shell/page.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"
#include "korval_shared/utils/extensions.h"
#include "korval_shared/utils/log.h"

#include <QTimer>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>

namespace korval {

namespace {

std::vector<ListFilterChip::Option> documentSortOptions()
{
    const SalesTexts& s = SalesTexts::of();
    std::vector<ListFilterChip::Option> options = idSortOptions();
    options.push_back(sortOption(s.salesHighestAmount(), SortChoice::AmountDesc));
    options.push_back(sortOption(s.salesLowestAmount(), SortChoice::AmountAsc));
    return options;
}

}  // namespace

DocumentList::DocumentList(RoutePage* page, ListTableModel* model, const QString& emptyIcon, Types types, Read read,
                           std::function<void(int row)> onRowTapped)
    : QObject(page), m_types(std::move(types))
{
    // The callback uses m_list, which is set further down, so the search field must not report
    // text before the constructor gets there.
    m_search = new AppSearchField(KitTexts::of().searchHint(), [this](const QString& text) { m_list->setText(text); });
    m_empty = new ListEmptyState(emptyIcon, QString());
    m_table = new ListTable(m_empty);
    m_table->setModel(model);
    m_table->setRowHeight(70);
    m_table->setOnRowTapped(std::move(onRowTapped));
    m_shell = new ListPageShell(page->context(), QString(), new ListFilterBar(m_search, {}, nullptr, 3), m_table);
    // Days and type are read when a fetch starts, so a filter needs only to be stored before the
    // restart. The type key is looked up in a fresh m_types(); a key that matches no entry leaves
    // storedType empty, which reads all types.
    auto fetch = [this, read = std::move(read)](const ListQuery& query, PagedListState::Answer answer) {
        ListQuery withDays = query;
        withDays.days = m_days;
        std::optional<QString> storedType;
        for (const SaleTypeFilter& filter : m_types())
            if (filter.key == m_typeKey) storedType = filter.storedType;
        read(withDays, storedType, std::move(answer));
    };
    m_list = new PagedListState(m_shell, ListQuery::kPageSize, PagedListState::FetchLater(std::move(fetch)),
                                [this] { return leadingChips(); }, this);
    // The function is handed over, not its result, so the sort labels can be read in the language
    // active when it is called.
    m_list->setSortOptions(documentSortOptions);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_shell);
}

void DocumentList::setTexts(const QString& title, const QString& noneFound)
{
    m_shell->setTitle(title);
    m_search->setHint(KitTexts::of().searchHint());
    m_empty->setMessage(noneFound);
    m_list->rebuildChips();
}

// Makes new chips on each call and seeds them from m_days and m_typeKey, so a rebuild keeps the
// choice. Pointers taken earlier from typeChip() or dateChip() then no longer name the current
// chips.
std::vector<QWidget*> DocumentList::leadingChips()
{
    m_dateChip = ListFilterChip::dateRange([this](const DateRange& days) { setDays(days); }, KitTexts::of().dateRange(), m_days);
    std::vector<ListFilterChip::Option> types;
    for (const SaleTypeFilter& filter : m_types()) types.push_back({filter.label, filter.key});
    m_typeChip = ListFilterChip::menu(QStringLiteral("⏷"), std::move(types),
                                      [this](const QVariant& v) { setTypeKey(v.toString()); }, m_typeKey);
    return {m_dateChip, m_typeChip};
}

void DocumentList::setTypeKey(const QString& key)
{
    m_typeKey = key;
    restartSoon();
}

void DocumentList::setDays(const DateRange& days)
{
    m_days = days;
    restartSoon();
}

void DocumentList::restartSoon()
{
    // The chip that called this is replaced after its menu or picker has finished.
    QTimer::singleShot(0, this, [this] { m_list->rebuildChips(); });
    m_list->restart();
}

ListCell DocumentList::figuresCell(double total, double tax, double discount)
{
    const SalesTexts& s = SalesTexts::of();
    QString figures = s.salesTaxPrefix() + isolated(DoubleActions::formatCurrency(tax));
    if (discount > 0) figures += QStringLiteral(" • ") + s.salesDiscountPrefix() + isolated(DoubleActions::formatCurrency(discount));
    return {.text = s.salesTotalPrefix() + isolated(DoubleActions::formatCurrency(total)), .detail = figures};
}

std::optional<QString> DocumentList::preview(RoutePage& page, PrintService& printing, const QString& area,
                                             const Write& write)
{
    const std::optional<Device>& shop = page.app().device();
    QString file;
    try {
        // Thrown here so that a missing shop record takes the same log and message path as a
        // failed write.
        if (!shop) throw std::runtime_error("no shop record");
        const std::optional<PosPrinter> primary = page.app().primaryPrinter();
        // Without a primary printer the writer is told false, the same as for a printer of another
        // type.
        file = write(*shop, pdf::bundledFont(pdf::BundledFont::Regular), primary && primary->type == QLatin1String("A4"));
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[") + area + QStringLiteral("] Writing a document failed: ") + QString::fromUtf8(e.what()));
        FloatingMessage::show(&page, SalesTexts::of().errorGenerating(), FloatingMessage::Kind::Error);
        return std::nullopt;
    }
    openPrintPreview(page.context().modals, page.app(), printing, file);
    return file;
}

}  // namespace korval
