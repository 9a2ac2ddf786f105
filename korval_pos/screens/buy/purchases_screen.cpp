/*
 * Shows the stored purchases as a paged table and opens the document or the return dialog of a
 * row. The shared document list asks for pages through a lambda that turns its query into a
 * purchase request, and the answer goes into the record model, which draws each record through
 * buildRow. The buttons made there lead on to openReturn and viewInvoice. Columns, rows and titles
 * take their words when they are built, so retranslate has to build them again.
 */
#include "korval_pos/screens/buy/purchases_screen.h"

#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/l10n/module_texts.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/refusal_texts.h"
#include "korval_pos/l10n/sales_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/helpers/history_reads.h"
#include "korval_pos/services/helpers/purchasing/purchase_helper.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/buy/purchase_return_dialog.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/documents/invoice_80.h"
#include "korval_shared/documents/invoice_a4.h"

#include <QLocale>
#include <QPointer>

namespace korval {

namespace {

// The order is a contract: the cells in buildRow and the Column enum in the header follow the same
// five places, so a column added here has to be added in both.
std::vector<ListColumn> purchaseColumns()
{
    const SalesTexts& s = SalesTexts::of();
    const KitTexts& kit = KitTexts::of(s);
    return {{s.salesInvoiceNoColumn(), 2, Qt::AlignLeading},
            {s.purchasesSupplierColumn(), 2, Qt::AlignLeading},
            {s.salesPaymentColumn(), 2, Qt::AlignCenter, CellKind::Pill},
            {s.salesFinancialColumn(), 2, Qt::AlignLeading, CellKind::Currency},
            {kit.actionsLabel(), 1, Qt::AlignCenter, CellKind::Actions}};
}

// An exact, case-sensitive match on the stored type; whatever other text the type holds counts as
// a purchase that goods can be sent back from.
bool isReturn(const Buy& purchase) { return purchase.type == QLatin1String("Return"); }

}  // namespace

PurchasesScreen::PurchasesScreen(AppContext& context, PurchaseHelper& purchases, PrintService& printing,
                                 QWidget* parent)
    : RoutePage(context, parent), m_purchases(purchases), m_printing(printing)
{
    m_model = new RecordTableModel<Buy>(purchaseColumns(), [this](const Buy& purchase, int) { return buildRow(purchase); },
                                        this);
    // The model has to exist before the list, which is built around it. The history reader is made
    // once here and kept by the lambda for every later page.
    m_list = new DocumentList(
        this, m_model, QStringLiteral("⛟"), purchaseTypeFilters,
        [this, reads = HistoryReads::of(purchases)](const ListQuery& query, const std::optional<QString>& type,
                                                    PagedListState::Answer answer) {
            // One request feeds both ways of reading, so they ask for the same page. The second
            // lambda captures the request alone and works on the helpers it is handed, touching
            // nothing of the screen.
            const PurchaseHelper::ListRequest request{.list = query, .type = type};
            reads->read<ListPage<Buy>>(
                [this, request] { return m_purchases.listPurchases(request); },
                [request](HistoryHelpers& on) { return on.purchases.listPurchases(request); },
                PagedListState::answerInto(m_model, std::move(answer)));
        },
        [this](int row) { viewInvoice(m_model->record(row)); });
    // The texts are set before the first page is asked for.
    retranslate();
    m_list->state()->load();
}

void PurchasesScreen::retranslate()
{
    const SalesTexts& s = SalesTexts::of();
    const ModuleTexts& modules = ModuleTexts::of(s);
    m_model->setColumns(purchaseColumns());
    // Cells hold finished text such as the type label and the tooltips, so new columns alone would
    // leave the old words in the rows.
    m_model->rebuildRows();
    m_list->setTexts(modules.modulePurchases(), s.purchasesNoneFound());
}

bool PurchasesScreen::mayReturn() const { return app().hasAnyRole({QString::fromLatin1(PurchaseReturnDialog::kRole)}); }

ListTableRow PurchasesScreen::buildRow(const Buy& purchase)
{
    const SalesTexts& s = SalesTexts::of();
    const RefusalTexts& refusal = RefusalTexts::of(s);
    const SaleTypeStyle type = saleTypeStyle(purchase.type);
    // The English locale keeps the digits Latin in whatever language the page is shown: 5 March
    // 2024, 14:07 gives "2024-03-05 14:07".
    const QString when =
        QLocale(QLocale::English).toString(purchase.createdAt.toQDateTime(), QStringLiteral("yyyy-MM-dd HH:mm"));
    const bool returnable = !isReturn(purchase) && mayReturn();
    // Being a return is tested first, so a return names that reason even to a user who also lacks
    // the right.
    const QString why = isReturn(purchase) ? refusal.returnOfReturn()
                        : returnable       ? s.purchasesReturnAction()
                                           : s.purchasesNoReturnRight();
    // The button lambdas keep their own copy of the purchase, because the reference may be gone by
    // the time a button is pressed.
    return {{
        {.text = isolated(QStringLiteral("#") + purchase.invoiceNo), .detail = isolated(purchase.userName)},
        {.text = isolated(purchase.supplierName), .detail = isolated(when)},
        {.text = type.label, .icon = type.icon, .color = type.color},
        DocumentList::figuresCell(purchase.total, purchase.tax, purchase.discount),
        {.actions = {{.name = QStringLiteral("return"), .icon = QStringLiteral("♻"), .color = QColor(0xC6, 0x28, 0x28),
                      .onPressed = [this, purchase] { openReturn(purchase); }, .tooltip = why, .enabled = returnable},
                     {.name = QStringLiteral("view"), .icon = QStringLiteral("👁"), .color = theme::kPrimary,
                      .onPressed = [this, purchase] { viewInvoice(purchase); }, .tooltip = s.salesViewInvoice()}}},
    }};
}

void PurchasesScreen::openReturn(const Buy& purchase)
{
    // Checked again here: the button may have been drawn before the right was taken.
    if (!mayReturn()) {
        FloatingMessage::show(this, refusalText(PurchaseReturnDialog::missingRoleRefusal()), FloatingMessage::Kind::Error);
        return;
    }
    // No message is needed here: the row of a return draws its button disabled, with the reason as
    // tooltip.
    if (isReturn(purchase)) return;
    // The dialog answers later, when this page may already be closed; the guarded pointer then
    // reads as null and nothing is reloaded.
    QPointer<PurchasesScreen> self(this);
    PurchaseReturnDialog::ask(context().modals, app(), m_purchases, purchase, [self](bool stored) {
        if (stored && self) self->reload();
    });
}

void PurchasesScreen::viewInvoice(const Buy& purchase)
{
    // Captures by reference, so it may run only while this call lasts; it must not be stored.
    const auto write = [&](const Device& shop, const QByteArray& font, bool a4) {
        // A return names the purchase it sends goods back from.
        std::optional<QString> original;
        if (purchase.invoiceId && isReturn(purchase)) {
            if (const std::optional<Buy> source = m_purchases.findPurchase(*purchase.invoiceId))
                original = source->invoiceNo;
        }
        return a4 ? InvoiceA4::createBuy(purchase, shop, app().logo(), original)
                  : Invoice80::createBuy(purchase, DocumentList::receiptCurrency(), shop, font, app().logo(), original);
    };
    // The last document changes only when a file came back; otherwise the previous one stays.
    if (const auto file = DocumentList::preview(*this, m_printing, QStringLiteral("purchases"), write))
        m_lastDocument = *file;
}

}  // namespace korval
