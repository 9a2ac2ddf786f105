/*
 * Takes goods back from a stored sale, whole or line by line, and has the sales helper store the
 * return. load() finds what earlier returns left of each line; typing fills m_chosen, and
 * chosenQuantities() turns that, or everything left when the full box is ticked, into the
 * quantities figures() gets quoted. refresh() redraws from this state after each edit, toggle and
 * retranslation, and save() checks the same figures before writing. m_returned, m_remaining,
 * m_chosen and m_tiles share one index: the line's position in m_sale.items.
 */
#include "korval_pos/widgets/sales/sale_return_dialog.h"

#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/refusal_texts.h"
#include "korval_pos/l10n/sales_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/fields/field_error.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/sales/return_correction_support.h"
#include "korval_shared/documents/document_totals.h"
#include "korval_shared/utils/extensions.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace korval {

using correction::money;
using correction::quantityText;
using correction::styledLabel;
using correction::tintedBox;

namespace {

// The first placeholder is the background and the second the text colour, so both have to be
// supplied, in that order.
const QString kBox = QStringLiteral("background: %1; border-radius: 10px; padding: 10px; color: %2;");

}  // namespace

// Labels are built empty and filled at the end. load() has to come before retranslate(), which
// prices each line from the loaded basis and ends in refresh(); that in turn indexes the vectors
// load() sizes. Calling refresh() any earlier would read past their end.
SaleReturnDialog::SaleReturnDialog(AppProvider& app, SalesHelper& sales, const Sell& sale, QWidget* parent)
    : FormFrame(QStringLiteral("saleReturnDialog"),
                Look{.icon = QStringLiteral("↩"), .primary = QColor(0xD8, 0x1B, 0x60), .primaryDark = QColor(0x1E, 0x88, 0xE5),
                     .scrolls = true},
                parent),
      m_app(app), m_sales(sales), m_sale(sale)
{
    setMinimumWidth(700);
    setMaximumSize(700, 800);
    setMinimumHeight(700);
    QVBoxLayout* c = content();
    QWidget* host = contentWidget();
    m_invoiceNo = styledLabel(host, QStringLiteral("font-size: 15px; font-weight: bold; color: #37474F;"));
    m_originalAmount = styledLabel(host, QStringLiteral("font-size: 14px; color: #546E7A;"));
    c->addWidget(m_invoiceNo);
    c->addWidget(m_originalAmount);
    m_loadError = styledLabel(host, kBox.arg(QStringLiteral("#FFEBEE"), QStringLiteral("#C62828")));
    m_loadError->hide();
    c->addWidget(m_loadError);
    m_banner = styledLabel(host, kBox.arg(QStringLiteral("#FFEBEE"), QStringLiteral("#C62828")));
    m_banner->hide();
    c->addWidget(m_banner);

    m_detailsTitle = styledLabel(host, QStringLiteral("font-weight: bold; font-size: 14px; color: #37474F;"));
    m_details = styledLabel(host, kBox.arg(QStringLiteral("#F5F7FA"), QStringLiteral("#37474F")));
    m_details->setTextFormat(Qt::RichText);
    c->addWidget(m_detailsTitle);
    c->addWidget(m_details);

    auto* fullBox = tintedBox(host, QStringLiteral("#EDE7F6"));
    auto* fullRow = new QVBoxLayout(fullBox);
    fullRow->setContentsMargins(12, 8, 12, 8);
    m_full = new QCheckBox(fullBox);
    m_full->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px; color: #4527A0;"));
    m_fullHint = styledLabel(fullBox, QStringLiteral("color: #5E35B1; font-size: 12px;"));
    fullRow->addWidget(m_full);
    fullRow->addWidget(m_fullHint);
    c->addWidget(fullBox);

    m_selectTitle = styledLabel(host, QStringLiteral("font-weight: bold; font-size: 14px; color: #37474F;"));
    c->addWidget(m_selectTitle);
    // buildTile() appends to the same column, so calling it here places the tiles between their
    // title and the summary.
    for (int i = 0; i < static_cast<int>(m_sale.items.size()); ++i) buildTile(i);

    m_summaryBox = tintedBox(host, QStringLiteral("#E8F5E9"));
    auto* summary = new QVBoxLayout(m_summaryBox);
    summary->setContentsMargins(12, 10, 12, 10);
    m_summaryTitle = styledLabel(m_summaryBox, QStringLiteral("font-weight: bold; color: #2E7D32;"));
    m_summarySubtotal = styledLabel(m_summaryBox, QStringLiteral("color: #37474F;"));
    m_summaryTax = styledLabel(m_summaryBox, QStringLiteral("color: #37474F;"));
    m_summaryDiscount = styledLabel(m_summaryBox, QStringLiteral("color: #37474F;"));
    m_summaryFees = styledLabel(m_summaryBox, QStringLiteral("color: #37474F;"));
    m_summaryFees->setTextFormat(Qt::RichText);
    m_summaryTotal = styledLabel(m_summaryBox, QStringLiteral("color: #2E7D32; font-weight: bold; font-size: 15px;"));
    m_refund = styledLabel(m_summaryBox, QStringLiteral("background: #C8E6C9; border-radius: 8px; padding: 6px;"
                                                         " color: #1B5E20; font-weight: bold;"));
    // In the order they add up: subtotal, less the discount, the fees, the tax.
    for (QLabel* l : {m_summaryTitle, m_summarySubtotal, m_summaryDiscount, m_summaryFees, m_summaryTax, m_summaryTotal,
                      m_refund})
        summary->addWidget(l);
    c->addWidget(m_summaryBox);

    m_reasonTitle = styledLabel(host, QStringLiteral("font-weight: bold; color: #37474F;"));
    m_reason = new QPlainTextEdit(host);
    m_reason->setFixedHeight(70);
    followReadingSide(m_reason);
    // The default reason is real text, so an untouched form stores it. It is set once here and not
    // in retranslate(), which changes only the placeholder and so never overwrites what the user
    // typed.
    m_reason->setPlainText(SalesTexts::of().returnDefaultReason());
    c->addWidget(m_reasonTitle);
    c->addWidget(m_reason);
    c->addStretch(1);

    connect(m_full, &QCheckBox::toggled, this, [this](bool on) {
        // Either way the lines start again from nothing chosen.
        std::fill(m_chosen.begin(), m_chosen.end(), 0.0);
        // Clearing by code raises no textEdited, so quantityEdited() does not run for these
        // fields. That is why m_chosen is zeroed directly above, and why one refresh() is enough
        // for all lines.
        for (Tile& t : m_tiles) t.field->clear();
        (void)on;
        refresh();
    });
    load();
    retranslate();
}

SaleReturnDialog* SaleReturnDialog::ask(ModalHost& modals, AppProvider& app, SalesHelper& sales, const Sell& sale,
                                        std::function<void(bool changed)> done)
{
    auto* dialog = new SaleReturnDialog(app, sales, sale);
    correction::openAsking(modals, dialog, std::move(done));
    return dialog;
}

// The vectors are sized before anything can throw. After a failed load they still hold one zero
// per line, so refresh() can index them and only m_loaded tells "nothing left" from "not known".
void SaleReturnDialog::load()
{
    const std::size_t n = m_sale.items.size();
    m_returned.assign(n, 0);
    m_remaining.assign(n, 0);
    m_chosen.assign(n, 0);
    try {
        m_basis = m_sales.returnBasis(m_sale);
        for (std::size_t i = 0; i < n; ++i) {
            const SellItem& l = m_sale.items[i];
            // The basis is read by position, so it must hold an entry for each sale line, in the
            // same order.
            m_returned[i] = m_basis.lines[i].returnedQty;
            // A line of 5 with 2 returned leaves 3; with 6 returned it leaves 0, not -1. The upper
            // bound is raised to 0 for a negative quantity because std::clamp needs its bounds in
            // order.
            m_remaining[i] = std::clamp(l.qty - m_returned[i], 0.0, std::max(l.qty, 0.0));
        }
        m_loaded = true;
    } catch (const std::exception&) {
        // Nothing is offered when what is left is unknown.
        m_loaded = false;
    }
}

// Must be called in ascending line order: the tile is appended to m_tiles, and its index there has
// to equal the line number that the edit handler captures. The widgets belong to the tile's box
// through their parent; the Tile struct only points at them.
void SaleReturnDialog::buildTile(int line)
{
    QWidget* host = contentWidget();
    Tile t{};
    t.widget = tintedBox(host, QStringLiteral("#FAFAFA"));
    auto* grid = new QGridLayout(t.widget);
    grid->setContentsMargins(12, 10, 12, 10);
    grid->setHorizontalSpacing(16);
    auto* left = new QVBoxLayout();
    auto* nameRow = new QHBoxLayout();
    t.name = styledLabel(t.widget, QStringLiteral("font-weight: bold; font-size: 14px; color: #263238;"));
    t.badge = styledLabel(t.widget, QStringLiteral("background: #E53935; color: white; border-radius: 6px;"
                                                   " padding: 2px 6px; font-size: 11px;"));
    t.badge->setWordWrap(false);
    nameRow->addWidget(t.name, 1);
    nameRow->addWidget(t.badge);
    left->addLayout(nameRow);
    t.unit = styledLabel(t.widget, QStringLiteral("color: #607D8B; font-size: 12px;"));
    t.sold = styledLabel(t.widget, QStringLiteral("background: #E3F2FD; color: #1565C0; border-radius: 6px; padding: 4px;"));
    t.totalPrice = styledLabel(t.widget, QStringLiteral("color: #1565C0; font-weight: bold;"));
    t.returned = styledLabel(t.widget, QStringLiteral("background: #FFF3E0; color: #E65100; border-radius: 6px;"
                                                      " padding: 3px 6px; font-size: 12px;"));
    for (QLabel* l : {t.unit, t.sold, t.totalPrice, t.returned}) left->addWidget(l);
    grid->addLayout(left, 0, 0);
    auto* right = new QVBoxLayout();
    t.qtyLabel = styledLabel(t.widget, QStringLiteral("color: #455A64; font-size: 12px;"));
    // What is left of the line is known after the load; every refresh follows it.
    t.field = correction::quantityField(t.widget, 0);
    t.field->setFixedWidth(80);
    t.max = styledLabel(t.widget, QStringLiteral("color: #78909C; font-size: 11px;"));
    t.fault = correction::faultLine(t.widget, t.field);
    t.amount = styledLabel(t.widget, QStringLiteral("color: #2E7D32; font-weight: bold;"));
    // The amount and its currency stay on one line; the column takes the width.
    t.amount->setWordWrap(false);
    for (QWidget* w : std::initializer_list<QWidget*>{t.qtyLabel, t.field, t.fault, t.max, t.amount}) right->addWidget(w);
    grid->addLayout(right, 0, 1, Qt::AlignTop);
    grid->setColumnStretch(0, 1);
    content()->addWidget(t.widget);
    connect(t.field, &QLineEdit::textEdited, this, [this, line](const QString& text) { quantityEdited(line, text); });
    m_tiles.push_back(t);
}

// Reads the words shown under the field, whereas save() asks the field itself.
QString SaleReturnDialog::quantityFault(int line) const { return fieldErrorText(m_tiles.at(line).fault); }

void SaleReturnDialog::quantityEdited(int line, const QString&)
{
    // More than is left, like any text the field refuses, is said under it and counts
    // as nothing chosen.
    m_chosen[line] = m_tiles[line].field->value().value_or(0);
    refresh();
}

// Returns one entry per sale line, zeros included, because the quote matches quantities to lines
// by position. With 3, 0 and 2 left, a full return gives {3, 0, 2}; typing 1 on the first line
// alone gives {1, 0, 0}.
std::vector<double> SaleReturnDialog::chosenQuantities() const
{
    std::vector<double> quantities(m_sale.items.size(), 0.0);
    if (!m_loaded) return quantities;
    for (std::size_t i = 0; i < quantities.size(); ++i)
        quantities[i] = std::max(m_full->isChecked() ? m_remaining[i] : m_chosen[i], 0.0);
    return quantities;
}

// Unlike chosenQuantities(), this leaves out lines with nothing to return, so positions no longer
// match the sale. Each copy therefore carries a link to the line it came from.
std::vector<SellItem> SaleReturnDialog::returnLines() const
{
    std::vector<SellItem> lines;
    if (!m_loaded) return lines;
    for (std::size_t i = 0; i < m_sale.items.size(); ++i) {
        const double qty = m_full->isChecked() ? m_remaining[i] : m_chosen[i];
        if (!(qty > 0)) continue;
        SellItem copy = m_sale.items[i];
        // The id has to be copied before it is reset: the new line keeps the old id as its source
        // and goes out without one of its own.
        copy.sourceLineId = copy.id;
        copy.id.reset();
        copy.qty = qty;
        lines.push_back(std::move(copy));
    }
    return lines;
}

// Quotes everything left on this line with all other lines at zero. For 5 sold and 2 returned, it
// is the value of 3, not of 5. If the load failed, no quote is possible and the line's own total
// is used.
double SaleReturnDialog::lineRefundable(std::size_t line) const
{
    if (!m_loaded) return m_sale.items[line].totalPrice();
    std::vector<double> rest(m_sale.items.size(), 0.0);
    rest[line] = m_remaining[line];
    return SalesHelper::quoteReturn(m_sale, m_basis, rest).money.lines.total();
}

// The preview and the check before saving both come through here, so the amount on the button and
// the amount tested against the limit are worked out the same way.
SaleReturnDialog::Figures SaleReturnDialog::figures() const
{
    if (!m_loaded) return {};
    const SalesHelper::ReturnQuote quote = SalesHelper::quoteReturn(m_sale, m_basis, chosenQuantities());
    Figures f;
    f.subtotal = quote.money.lines.grossNet;
    f.discount = quote.money.lines.discount();
    // The sign is put on here: a fee of 10 stays 10, and one marked as a discount becomes -10.
    // refresh() then prints the minus from the sign and the amount from its absolute value.
    for (const SellFee& fee : quote.fees) f.fees.emplace_back(fee, fee.isDiscount ? -fee.amount : fee.amount);
    f.tax = quote.money.tax();
    f.total = quote.money.total();
    f.offAccount = quote.offAccount;
    return f;
}

// Refusals run from the general to the particular, and all of them come before beginSaving(), so a
// refused form stays editable. A second click while a save is running, or while the dialog closes,
// does nothing.
void SaleReturnDialog::save()
{
    if (isSaving() || isClosing()) return;
    const SalesTexts& s = SalesTexts::of();
    const RefusalTexts& refusal = RefusalTexts::of(s);
    const auto refuse = [this](const QString& text) { showSaveFailed(text); };
    if (const auto why = correction::whyNotNow(m_app, m_loaded)) return refuse(*why);
    // A refused entry counts as 0 in m_chosen. Without this check, a line typed too high would
    // drop out unnoticed while the other lines were returned. A full return does not read the
    // fields, so it skips the check.
    if (!m_full->isChecked())
        for (const Tile& t : m_tiles)
            if (const QString word = t.field->faultText(); !word.isEmpty()) return refuse(word);
    const std::optional<User> user = m_app.user();
    const Figures f = figures();
    // Returns and credit notes together never give back more than the sale took.
    if (f.total + m_basis.earlier > m_sale.total + m_basis.debits + correction::kCent)
        return refuse(refusal.returnAboveSaleTotal());
    // This also stops a full return when nothing is left. Written as a negation, it refuses a
    // total that is not a number too.
    if (!(f.total > 0)) return refuse(s.returnNothingSelected());

    const bool full = m_full->isChecked();
    beginSaving();
    try {
        // A whole return sends an empty list, and it is the kind that gives the list its meaning.
        // The user is present because whyNotNow() checked it, and the id because the chooser opens
        // this dialog only for a sale that has one.
        const Outcome<Sell> stored =
            m_sales.processReturn(*user, *m_sale.id, full ? std::vector<SellItem>{} : returnLines(),
                                  m_reason->toPlainText(), full ? ReturnKind::WholeDocument : ReturnKind::Lines);
        // Ends the saving state for a stored and a refused return alike, before either is
        // reported, so a refused form can be sent again. The exception path makes its own call for
        // the same reason.
        endSaving();
        if (!stored) return refuse(correction::refusedText(s.returnFailed(), stored.refusals()));
        // What the till paid out and what came off the account, as stored.
        const CorrectionSettlement settled = correctionSettlement(*stored);
        QString message = s.returnDone();
        // Amounts under half a cent are not mentioned. With 80 paid out and 20 off the account,
        // both sentences follow the success text; with 0 off the account, only the first does.
        if (settled.paidOut >= correction::kCent)
            message += QLatin1Char(' ') + s.returnPaidOutFormat().arg(DoubleActions::formatCurrency(settled.paidOut));
        if (settled.offAccount >= correction::kCent)
            message += QLatin1Char(' ') +
                       s.returnTakenOffAccountFormat().arg(DoubleActions::formatCurrency(settled.offAccount));
        FloatingMessage::show(this, message, FloatingMessage::Kind::Success);
        // Closes the dialog with the value that openAsking() passes on as "changed".
        done(true);
    } catch (const std::exception& e) {
        endSaving();
        refuse(s.returnFailed() + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
}

// Sets the texts that depend only on language and sale; those that follow the chosen quantities
// are left to the refresh() at the end. The typed quantities and reason are not touched.
void SaleReturnDialog::retranslate()
{
    const SalesTexts& s = SalesTexts::of();
    const KitTexts& kit = KitTexts::of(s);
    setFrameTexts(s.returnTitle(), s.returnTitle());
    m_invoiceNo->setText(s.returnInvoiceNoFormat().arg(m_sale.invoiceNo));
    m_originalAmount->setText(s.returnOriginalAmount() + money(m_sale.total));
    m_loadError->setText(QStringLiteral("⚠  ") + kit.listLoadFailed());
    // The markup makes the label read its text as HTML, so both translated parts are escaped.
    m_banner->setText(QStringLiteral("⚠  <b>") + s.returnFullyReturned().toHtmlEscaped() + QStringLiteral("</b><br>") +
                      s.returnFullyReturnedHint().toHtmlEscaped());
    m_detailsTitle->setText(s.returnSaleDetails());
    // The subtotal is worked back from the stored total: 110 with 15 tax and 5 discount gives 100.
    QString details = s.returnSubtotalLabel() + QLatin1Char(' ') +
                      money(m_sale.total - m_sale.tax + m_sale.discount) + QStringLiteral("<br>") +
                      s.returnTaxLabel() + QLatin1Char(' ') + money(m_sale.tax);
    if (m_sale.discount > 0)
        details += QStringLiteral("<br>") + s.returnDiscountLabel() + QStringLiteral(" -") + money(m_sale.discount);
    details += QStringLiteral("<hr><b>") + s.returnTotalLabel() + QLatin1Char(' ') + money(m_sale.total) +
               QStringLiteral("</b>");
    m_details->setText(details);
    m_full->setText(s.returnFull());
    m_fullHint->setText(s.returnFullHint());
    m_selectTitle->setText(s.returnSelectItems());
    m_summaryTitle->setText(s.returnSummary());
    m_reasonTitle->setText(s.returnReason());
    m_reason->setPlaceholderText(s.returnReasonHint());
    for (std::size_t i = 0; i < m_tiles.size(); ++i) {
        const Tile& t = m_tiles[i];
        const SellItem& l = m_sale.items[i];
        // The English name needs both an English interface and a line that has one; otherwise the
        // main name is shown. The unit below follows the same rule.
        t.name->setText(s.isEnglish() && l.nameEn ? *l.nameEn : l.name);
        t.badge->setText(s.returnAlreadyReturned());
        t.unit->setText(s.returnUnitFormat().arg(s.isEnglish() && l.unitNameEn ? *l.unitNameEn : l.unitName));
        t.sold->setText(s.returnSoldFormat().arg(quantityText(l.qty), DoubleActions::formatCurrency(l.price)));
        t.totalPrice->setText(s.returnTotalPrice() + money(lineRefundable(i)));
        t.qtyLabel->setText(s.returnQty());
    }
    refresh();
}

void SaleReturnDialog::refresh()
{
    const SalesTexts& s = SalesTexts::of();
    const KitTexts& kit = KitTexts::of(s);
    const bool full = m_full->isChecked();
    // m_loaded must be tested first, because a failed load leaves zeros that would look like a
    // sale fully returned. A loaded sale without lines does count as fully returned, since all_of
    // is true for an empty range.
    const bool everythingBack =
        m_loaded && std::all_of(m_remaining.begin(), m_remaining.end(), [](double r) { return r <= 0; });
    m_loadError->setVisible(!m_loaded);
    m_banner->setVisible(everythingBack);
    m_full->setEnabled(m_loaded && !everythingBack);
    m_selectTitle->setVisible(!full);
    for (std::size_t i = 0; i < m_tiles.size(); ++i) {
        const Tile& t = m_tiles[i];
        const double left = m_remaining[i];
        const bool exhausted = m_loaded && left <= 0;
        t.widget->setVisible(!full);
        t.badge->setVisible(exhausted);
        t.returned->setVisible(m_returned[i] > 0);
        t.returned->setText(s.returnAlreadyReturnedFormat().arg(quantityText(m_returned[i])) +
                            (left > 0 ? QStringLiteral("   ") + s.returnRemainingFormat().arg(quantityText(left))
                                      : QString()));
        t.field->setEnabled(m_loaded && !exhausted);
        // The field was built with a limit of 0, so this is what first lets a quantity in after
        // the load.
        correction::limitQuantity(t.field, left);
        t.max->setText(s.returnMaxFormat().arg(quantityText(left)));
        t.widget->setStyleSheet(exhausted ? QStringLiteral("#correctionBox { background: #ECEFF1; border-radius: 10px; }"
                                                           " QLabel { color: #9E9E9E; }")
                                          : QStringLiteral("#correctionBox { background: #FAFAFA; border-radius: 10px;"
                                                           " border: 1px solid #E0E0E0; }"));
        const double chosen = m_chosen[i];
        t.amount->setVisible(!full && chosen > 0);
        if (chosen > 0) {
            // Same single-line quote as in lineRefundable(), but for the chosen quantity. When
            // nothing is chosen, the label keeps its old text, which is harmless because it is
            // hidden.
            std::vector<double> one(m_sale.items.size(), 0.0);
            one[i] = chosen;
            t.amount->setText(s.returnLineAmount() +
                              money(SalesHelper::quoteReturn(m_sale, m_basis, one).money.lines.total()));
        }
    }
    const Figures f = figures();
    m_summaryBox->setVisible(f.total > 0);
    m_summarySubtotal->setText(s.returnSubtotal() + QLatin1Char(' ') + money(f.subtotal));
    m_summaryTax->setText(s.returnTax() + QLatin1Char(' ') + money(f.tax));
    m_summaryDiscount->setText(s.returnDiscount() + QStringLiteral(" -") + money(f.discount));
    m_summaryDiscount->setVisible(f.discount > 0);
    QStringList fees;
    for (const auto& [fee, amount] : f.fees) {
        const QString name = s.isEnglish() && fee.nameEn && !fee.nameEn->trimmed().isEmpty() ? *fee.nameEn : fee.name;
        // The fee lines are joined as rich text, so name and amount are escaped before the break
        // tags go between them. A blank English fee name falls back to the main one.
        fees << (name + QLatin1Char(':')).toHtmlEscaped() + QLatin1Char(' ') +
                    (amount < 0 ? QStringLiteral("-") : QString()) + money(std::abs(amount)).toHtmlEscaped();
    }
    m_summaryFees->setText(fees.join(QStringLiteral("<br>")));
    m_summaryFees->setVisible(!fees.isEmpty());
    m_summaryTotal->setText(s.returnTotal() + QLatin1Char(' ') + money(f.total));
    // A sale on account is settled by lowering what the customer owes: nothing is paid out.
    const std::optional<PaymentKind> paid = PaymentKind::fromStored(m_sale.type);
    // A type that does not read as a payment kind counts as not on account. For such a sale, or
    // one paid at once, a total of 100 with 30 off the account shows a refund of 70 and the 30 on
    // its own line.
    const bool onAccount = paid && !paid->paysNow();
    // Of a sale paid at once, what debit notes still owe comes off the account, not the till.
    if (onAccount)
        m_refund->setText(s.returnOffCustomerAccount() + money(f.total));
    else if (f.offAccount >= correction::kCent)
        m_refund->setText(s.returnCustomerRefund() + money(roundMoney(f.total - f.offAccount)) + QLatin1Char('\n') +
                          s.returnOffCustomerAccount() + money(f.offAccount));
    else
        m_refund->setText(s.returnCustomerRefund() + money(f.total));
    // During a save the button is left as it stands, so a refresh cannot enable it again.
    // Otherwise it names the amount, or just the title while there is nothing to return. A missing
    // user does not disable it; save() refuses that case with a message.
    if (!isSaving()) {
        saveButton()->setText(f.total > 0 ? s.returnProcessAmountFormat().arg(DoubleActions::formatCurrency(f.total),
                                                                              kit.currencySign())
                                          : s.returnTitle());
        saveButton()->setEnabled(m_loaded && f.total > 0 && correction::mayCorrect(m_app));
    }
}

}  // namespace korval
