/*
 * Shows the saved sale documents and opens a chosen one in the print preview, leaving the filters,
 * paging and chips to DocumentList. The list is given a fetch function that passes the query to
 * HistoryReads and gets its result later through an answer callback. Rows enter the model when the
 * list runs the answer's show function, and buildRow then makes their cells. Taps and action
 * buttons bring the sale back to viewInvoice or openInvoiceOptions.
 */
#include "korval_pos/screens/sales/sales_screen.h"

#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/l10n/sales_texts.h"
#include "korval_pos/l10n/shell_texts.h"
#include "korval_pos/l10n/user_shown_name.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/helpers/history_reads.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/sales/sale_type_style.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/documents/invoice_80.h"
#include "korval_shared/documents/invoice_a4.h"
#include "korval_shared/models/payment_kind.h"
#include "korval_shared/utils/extensions.h"

#include <QLocale>

#include <memory>

namespace korval {

namespace {

const QString kEditRight = QStringLiteral("sellEdit");

// The order must match the cells returned by buildRow, which are paired with these columns by
// position.
std::vector<ListColumn> salesColumns()
{
    const SalesTexts& s = SalesTexts::of();
    const KitTexts& kit = KitTexts::of(s);
    return {{s.salesInvoiceNoColumn(), 2, Qt::AlignLeading},
            {s.salesCustomerColumn(), 2, Qt::AlignLeading},
            {s.salesPaymentColumn(), 2, Qt::AlignCenter, CellKind::Pill},
            {s.salesFinancialColumn(), 2, Qt::AlignLeading, CellKind::Currency},
            {kit.actionsLabel(), 1, Qt::AlignCenter, CellKind::Actions}};
}

}  // namespace

SalesScreen::SalesScreen(AppContext& context, SalesHelper& sales, PrintService& printing, QWidget* parent)
    : RoutePage(context, parent), m_sales(sales), m_printing(printing)
{
    // Made before the list, which takes the model in its constructor.
    m_model = new RecordTableModel<Sell>(salesColumns(), [this](const Sell& sale, int) { return buildRow(sale); }, this);
    m_list = new DocumentList(
        this, m_model, QStringLiteral("▤"), saleTypeFilters,
        [this, reads = HistoryReads::of(sales)](const ListQuery& query, const std::optional<QString>& type,
                                                PagedListState::Answer answer) {
            // The type arrives beside the query, so the two are joined here. The request is
            // captured by value below because the read may outlive this call.
            const SalesHelper::ListRequest request{.list = query, .type = type};
            // The same read is given in two forms, one on the screen's own helper and one on the
            // helpers passed in. Both must ask for the same thing, or the rows would depend on
            // which one ran. The second captures just the request and touches nothing of the
            // screen.
            reads->read<SalesHelper::ListedSales>(
                [this, request] { return m_sales.listSales(request); },
                [request](HistoryHelpers& on) { return on.sales.listSales(request); },
                [this, answer = std::move(answer)](std::optional<SalesHelper::ListedSales> page, const QString& failure) {
                    // A failed read passes its reason on and leaves the model's rows alone.
                    if (!page) return answer(std::nullopt, failure);
                    // Shared, so copies of the show function refer to one page instead of copying
                    // its rows.
                    auto read = std::make_shared<SalesHelper::ListedSales>(std::move(*page));
                    // The total and the capped flag are taken now, while the rows wait for show.
                    // Running show moves the rows out of the page, so it is good for one run.
                    answer(PagedListState::Loaded{.total = read->total,
                                                  .show = [this, read] { m_model->setRecords(std::move(read->rows)); },
                                                  .capped = read->capped},
                           {});
                });
        },
        [this](int row) { viewInvoice(m_model->record(row)); });
    // Gives the list its title and empty message, which its constructor was not passed. It needs
    // m_list, so it cannot come earlier.
    retranslate();
    m_list->state()->load();
}

void SalesScreen::retranslate()
{
    const SalesTexts& s = SalesTexts::of();
    m_model->setColumns(salesColumns());
    // Cells hold finished strings, so they are made again from the sales at hand; no new read is
    // started here.
    m_model->rebuildRows();
    m_list->setTexts(s.sales(), s.salesNoneFound());
}

bool SalesScreen::mayEdit() const { return app().hasAnyRole({kEditRight}); }

ListTableRow SalesScreen::buildRow(const Sell& sale)
{
    const SalesTexts& s = SalesTexts::of();
    const SaleTypeStyle type = saleTypeStyle(sale.type);
    // A missing name becomes the cash customer; an empty one that is present stays empty.
    const QString customer = sale.customerName ? *sale.customerName : s.salesCashCustomer();
    // Written with the English locale in both languages, on a twelve-hour clock: 14:05 becomes
    // 02:05 PM.
    const QString when =
        QLocale(QLocale::English).toString(sale.createdAt.toQDateTime(), QStringLiteral("yyyy-MM-dd hh:mm AP"));
    std::vector<ListActionIcon> actions;
    if (isSaleCorrection(sale.type)) {
        // No icon and no handler for a correction; the entry keeps "view" second in the row.
        actions.push_back({.name = QStringLiteral("options")});
    } else {
        const bool edit = mayEdit();
        // Captures the sale by value, so a reload that replaces the model's records does not
        // change what the button acts on.
        actions.push_back({.name = QStringLiteral("options"), .icon = QStringLiteral("⋯"), .color = theme::kPrimary,
                           .onPressed = [this, sale] { openInvoiceOptions(sale); },
                           .tooltip = edit ? s.salesInvoiceOptions() : s.salesNoEditRight(), .enabled = edit});
    }
    actions.push_back({.name = QStringLiteral("view"), .icon = QStringLiteral("👁"), .color = theme::kPrimary,
                       .onPressed = [this, sale] { viewInvoice(sale); },
                       .tooltip = s.salesViewInvoice()});
    // For a credit note of 115 with tax 15, the figures cell receives -115 and -15, while the
    // discount is passed on with its sign unchanged.
    return {{
        {.text = isolated(QStringLiteral("#") + sale.invoiceNo), .detail = isolated(shownUserName(sale.userName))},
        {.text = isolated(customer), .detail = isolated(when)},
        {.text = type.label, .icon = type.icon, .color = type.color},
        // A credit note is stored positive but lowers what the customer owes: it shows
        // with a minus, as a return does.
        documentTypeOf(sale.type) == DocumentType::CreditNote ? DocumentList::figuresCell(-sale.total, -sale.tax, sale.discount)
                                                              : DocumentList::figuresCell(sale.total, sale.tax, sale.discount),
        {.actions = std::move(actions)},
    }};
}

void SalesScreen::openInvoiceOptions(const Sell& sale)
{
    // Checked again here: the button may have been drawn before the right was taken.
    if (!mayEdit() || isSaleCorrection(sale.type)) return;
    // The route supplies the handler; until one is set, the click ends in a message.
    if (onInvoiceOptions) onInvoiceOptions(sale);
    else FloatingMessage::show(this, ShellTexts::of().notAvailableYet(), FloatingMessage::Kind::Error);
}

void SalesScreen::viewInvoice(const Sell& sale)
{
    // Called by the preview, which supplies the shop, the font and the choice of paper. It
    // captures locals by reference, so it must not be kept after viewInvoice returns.
    const auto write = [&](const Device& shop, const QByteArray& font, bool a4) {
        // Filled for a correction whose source sale can be found; otherwise the document is
        // written without an original number.
        std::optional<QString> original;
        if (sale.invoiceId && isSaleCorrection(sale.type)) {
            if (const std::optional<Sell> source = m_sales.findSale(*sale.invoiceId))
                original = source->invoiceNo;
        }
        return a4 ? InvoiceA4::createSell(shop, font, app().logo(), sale, std::nullopt, original)
                  : Invoice80::createSell(DocumentList::receiptCurrency(), shop, font, app().logo(), sale, std::nullopt, original);
    };
    // m_lastDocument changes when the preview hands back a file; with none, the earlier value
    // stays.
    if (const auto file = DocumentList::preview(*this, m_printing, QStringLiteral("sales"), write))
        m_lastDocument = *file;
}

}  // namespace korval
