/*
 * Shows the saved sale documents in a paged table and opens a chosen one in the print preview. The
 * date and type filters live in members of the screen, while the list state holds the rest of the
 * query. read joins the two into one request for the sales helper and puts the answer into the
 * model, from which buildRow makes the cells. Row taps and action buttons lead back to viewInvoice
 * or openInvoiceOptions with the sale.
 */
#include "korval_pos/screens/sales/sales_list_screen.h"

#include "korval_pos/l10n/strings.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/screens/home/home_screen.h"
#include "korval_pos/services/database_service.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/list/list_empty_state.h"
#include "korval_pos/widgets/list/list_filter_bar.h"
#include "korval_pos/widgets/list/list_page_shell.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/sales/print_preview.h"
#include "korval_pos/widgets/sales/sale_type_style.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/documents/invoice_80.h"
#include "korval_shared/documents/invoice_a4.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"
#include "korval_shared/utils/extensions.h"
#include "korval_shared/utils/log.h"

#include <QLocale>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace korval {

namespace {

const QString kEditRight = QStringLiteral("sellEdit");
// Any text switches the roll receipt's currency sign on.
const QString kCurrency = QStringLiteral("ج.س");

// The order must match the cells that buildRow returns, since they are paired by position.
std::vector<ListColumn> salesColumns()
{
    const S& s = S::of();
    return {{s.salesInvoiceNoColumn(), 2, Qt::AlignLeading},
            {s.salesCustomerColumn(), 2, Qt::AlignLeading},
            {s.salesPaymentColumn(), 2, Qt::AlignCenter, CellKind::Pill},
            {s.salesFinancialColumn(), 2, Qt::AlignLeading, CellKind::Currency},
            {s.actionsLabel(), 1, Qt::AlignCenter, CellKind::Actions}};
}

// Handed to the list as a function, not as a finished list, so the labels can be looked up again
// after a change of language.
std::vector<ListFilterChip::Option> salesSortOptions()
{
    const S& s = S::of();
    std::vector<ListFilterChip::Option> options = idSortOptions();
    options.push_back(sortOption(s.salesHighestAmount(), SortChoice::AmountDesc));
    options.push_back(sortOption(s.salesLowestAmount(), SortChoice::AmountAsc));
    return options;
}

}  // namespace

SalesListScreen::SalesListScreen(AppContext& context, QWidget* parent) : RoutePage(context, parent)
{
    const S& s = S::of();
    // This callback uses m_list, which is created further down, so it must not run before the
    // constructor gets there.
    m_search = new AppSearchField(s.searchHint(), [this](const QString& text) { m_list->setText(text); });
    m_bar = new ListFilterBar(m_search, {}, nullptr, 3);
    m_empty = new ListEmptyState(QStringLiteral("▤"), s.salesNoneFound());
    m_model = new RecordTableModel<Sell>(salesColumns(), [this](const Sell& sale, int) { return buildRow(sale); }, this);
    m_table = new ListTable(m_empty);
    m_table->setModel(m_model);
    m_table->setRowHeight(70);
    m_table->setOnRowTapped([this](int row) { viewInvoice(m_model->record(row)); });
    m_shell = new ListPageShell(context, s.sales(), m_bar, m_table);
    // Both callbacks read m_days and m_typeKey at the moment they run, so a filter change needs no
    // new callback, just a rebuild of the chips and a restart.
    m_list = new CatalogueListState(m_shell, kPageSize, [this](const ListQuery& query) { return read(query); },
                                    [this] { return leadingChips(); }, this);
    m_list->setSortOptions(salesSortOptions);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_shell);
    // Has to follow the creation of the widgets, the model and the list, because retranslate uses
    // them without null checks.
    retranslate();
    m_list->load();
}

void SalesListScreen::retranslate()
{
    const S& s = S::of();
    m_shell->setTitle(s.sales());
    m_search->setHint(s.searchHint());
    m_empty->setMessage(s.salesNoneFound());
    // Headers and cells hold finished strings, so a new language needs both the columns and the
    // rows made again. No sales are read from the database for it here.
    m_model->setColumns(salesColumns());
    m_model->rebuildRows();
    m_list->rebuildChips();
}

// Makes new chips on each call, with m_days and m_typeKey as their current choice, so a rebuild
// keeps what the user picked. m_dateChip and m_typeChip then point at the new ones; a pointer
// taken before a rebuild should not be kept.
std::vector<QWidget*> SalesListScreen::leadingChips()
{
    m_dateChip = ListFilterChip::dateRange([this](const DateRange& days) { setDays(days); }, S::of().dateRange(), m_days);
    std::vector<ListFilterChip::Option> types;
    for (const SaleTypeFilter& filter : saleTypeFilters()) types.push_back({filter.label, filter.key});
    m_typeChip = ListFilterChip::menu(QStringLiteral("⏷"), std::move(types),
                                      [this](const QVariant& v) { setTypeKey(v.toString()); }, m_typeKey);
    return {m_dateChip, m_typeChip};
}

void SalesListScreen::setTypeKey(const QString& key)
{
    // Stored before the restart, because read finds the type through this member and not through
    // the query.
    m_typeKey = key;
    // The chip that called this is replaced after its menu has finished.
    QTimer::singleShot(0, this, [this] { m_list->rebuildChips(); });
    m_list->restart();
}

void SalesListScreen::setDays(const DateRange& days)
{
    m_days = days;
    // Put off to the event loop for the same reason as in setTypeKey: the date chip may still be
    // running this call. With the screen as the timer's context, the rebuild is dropped if the
    // screen is destroyed first.
    QTimer::singleShot(0, this, [this] { m_list->rebuildChips(); });
    m_list->restart();
}

CatalogueListState::Loaded SalesListScreen::read(const ListQuery& query)
{
    // The query is copied, so adding the days changes this request and not the list's own state.
    SalesHelper::ListRequest request{.list = query, .type = std::nullopt};
    request.list.days = m_days;
    // Turns the chip's key into the stored type. A key that matches no filter leaves the type
    // unset, and the request then names no type.
    for (const SaleTypeFilter& filter : saleTypeFilters())
        if (filter.key == m_typeKey) request.type = filter.storedType;
    // The inner query is ignored because the request already holds it along with the days and the
    // type. The request is a local captured by reference, so this function must not be kept beyond
    // the call made on it here.
    return CatalogueListState::into<Sell>(m_model, [this, &request](const ListQuery&) {
        return app().database().salesHelper->listSales(request);
    })(query);
}

// Asks the provider anew on each call, so a right given or taken shows at the next row build or
// click.
bool SalesListScreen::mayEdit() const { return app().hasAnyRole({kEditRight}); }

ListTableRow SalesListScreen::buildRow(const Sell& sale)
{
    const S& s = S::of();
    const SaleTypeStyle type = saleTypeStyle(sale.type);
    QString figures = s.salesTaxPrefix() + isolated(DoubleActions::formatCurrency(sale.tax));
    // The discount is added when it is above zero. Tax 15 with discount 5 shows both, joined by a
    // bullet; with discount 0 the tax stands alone.
    if (sale.discount > 0) figures += QStringLiteral(" • ") + s.salesDiscountPrefix() + isolated(DoubleActions::formatCurrency(sale.discount));
    // The cash customer's label stands in when there is no name at all; a name that is present but
    // empty is shown as it is.
    const QString customer = sale.customerName ? *sale.customerName : s.salesCashCustomer();
    // The English locale keeps digits and AM/PM the same in both languages. The hours run to
    // twelve: 14:05 is written 02:05 PM.
    const QString when =
        QLocale(QLocale::English).toString(sale.createdAt.toQDateTime(), QStringLiteral("yyyy-MM-dd hh:mm AP"));
    std::vector<ListActionIcon> actions;
    if (isSaleCorrection(sale.type)) {
        // A correction gets an entry with a name but no icon or handler, so "view" remains the
        // second action in both kinds of row.
        actions.push_back({.name = QStringLiteral("options")});
    } else {
        const bool edit = mayEdit();
        // The handler holds its own copy of the sale, so it still works on the right one after the
        // model's records are replaced. Without the right the button is drawn disabled, and its
        // tooltip gives the reason.
        actions.push_back({.name = QStringLiteral("options"), .icon = QStringLiteral("⋯"), .color = theme::kPrimary,
                           .onPressed = [this, sale] { openInvoiceOptions(sale); },
                           .tooltip = edit ? s.salesInvoiceOptions() : s.salesNoEditRight(), .enabled = edit});
    }
    actions.push_back({.name = QStringLiteral("view"), .icon = QStringLiteral("👁"), .color = theme::kPrimary,
                       .onPressed = [this, sale] { viewInvoice(sale); },
                       .tooltip = s.salesViewInvoice()});
    return {{
        {.text = isolated(QStringLiteral("#") + sale.invoiceNo), .detail = isolated(sale.userName)},
        {.text = isolated(customer), .detail = isolated(when)},
        {.text = type.label, .icon = type.icon, .color = type.color},
        {.text = s.salesTotalPrefix() + isolated(DoubleActions::formatCurrency(sale.total)), .detail = figures},
        {.actions = std::move(actions)},
    }};
}

void SalesListScreen::openInvoiceOptions(const Sell& sale)
{
    // Checked again here: the button may have been drawn before the right was taken.
    if (!mayEdit() || isSaleCorrection(sale.type)) return;
    // The screen does nothing with the options itself; if no handler was set, the user is told so.
    if (onInvoiceOptions) onInvoiceOptions(sale);
    else FloatingMessage::show(this, S::of().notAvailableYet(), FloatingMessage::Kind::Error);
}

void SalesListScreen::viewInvoice(const Sell& sale)
{
    DatabaseService& database = app().database();
    try {
        // Thrown inside the try, so a missing shop record ends in the same log line and message as
        // a failed document.
        if (!database.device) throw std::runtime_error("no shop record");
        const QByteArray font = pdf::bundledFont(pdf::BundledFont::Regular);
        // A correction names the sale it corrects through invoiceId. If there is no id, or the
        // sale is not found, this stays empty and the document is written without the original
        // number.
        std::optional<QString> original;
        if (sale.invoiceId && isSaleCorrection(sale.type)) {
            if (const std::optional<Sell> source = database.salesHelper->findSale(*sale.invoiceId))
                original = source->invoiceNo;
        }
        const std::optional<PosPrinter> primary = app().primaryPrinter();
        // A printer type of exactly "A4" selects the A4 page; another type, or no primary printer,
        // gives the roll. If writing throws, the assignment does not happen and the earlier
        // document's value remains.
        m_lastDocument = primary && primary->type == QLatin1String("A4")
                             ? InvoiceA4::createSell(*database.device, font, database.logo, sale, std::nullopt, original)
                             : Invoice80::createSell(kCurrency, *database.device, font, database.logo, sale,
                                                     std::nullopt, original);
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[sales] Writing a sale document failed: ") + QString::fromUtf8(e.what()));
        FloatingMessage::show(this, S::of().errorGenerating(), FloatingMessage::Kind::Error);
        // Without this return the preview would open whatever m_lastDocument held from an earlier
        // sale.
        return;
    }
    openPrintPreview(context(), HomeScreen::printerProgram()(), m_lastDocument);
}

}  // namespace korval
