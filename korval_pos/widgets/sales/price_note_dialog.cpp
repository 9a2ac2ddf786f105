/*
 * Turns new unit prices typed for a saved sale into a credit or debit note. The constructor builds
 * one card per sale line, reads what the customer still holds, and ends in retranslate() and
 * refresh(). Each edit runs refresh(), which reads difference() for the cards and figures() for
 * the summary. figures() and save() both start from noteLines(), so the sums shown and the lines
 * sent come from the same calculation. Cards, m_held and the sale's items share one index and must
 * stay in the same order.
 */
#include "korval_pos/widgets/sales/price_note_dialog.h"

#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/refusal_texts.h"
#include "korval_pos/l10n/sales_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/sales/return_correction_support.h"
#include "korval_shared/documents/document_totals.h"
#include "korval_shared/utils/extensions.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace korval {

using correction::money;
using correction::styledLabel;
using correction::tintedBox;

namespace {

// These two colour the frame, the badges and the summary title, so a change here restyles all
// three.
const QColor kCreditGreen(0x2E, 0x7D, 0x32);
const QColor kDebitOrange(0xEF, 0x6C, 0x00);

}  // namespace

// Widgets come first, then the stored figures, then the texts. The sale is copied into m_sale, so
// later changes to the caller's object do not reach the dialog. A credit note also needs the sale
// to carry an id, because its earlier corrections are looked up by it.
PriceNoteDialog::PriceNoteDialog(Kind kind, AppProvider& app, SalesHelper& sales, const Sell& sale, QWidget* parent)
    : FormFrame(kind == Kind::Credit ? QStringLiteral("creditNoteDialog") : QStringLiteral("debitNoteDialog"),
                Look{.icon = kind == Kind::Credit ? QStringLiteral("⊖") : QStringLiteral("⊕"),
                     .primary = kind == Kind::Credit ? kCreditGreen : kDebitOrange,
                     .primaryDark = kind == Kind::Credit ? QColor(0x1B, 0x5E, 0x20) : QColor(0xBF, 0x36, 0x0C),
                     .scrolls = true},
                parent),
      m_kind(kind), m_app(app), m_sales(sales), m_sale(sale)
{
    setMinimumWidth(560);
    setMaximumWidth(560);
    // Room for a line, its card and the summary without scrolling on a laptop screen.
    setMinimumHeight(680);
    QVBoxLayout* c = content();
    QWidget* host = contentWidget();
    auto* saleBox = tintedBox(host, QStringLiteral("#E3F2FD"));
    auto* saleLines = new QVBoxLayout(saleBox);
    saleLines->setContentsMargins(12, 10, 12, 10);
    m_invoiceLine = styledLabel(saleBox, QStringLiteral("font-weight: bold; color: #0D47A1;"));
    m_saleTotal = styledLabel(saleBox, QStringLiteral("color: #1565C0;"));
    m_saleTax = styledLabel(saleBox, QStringLiteral("color: #1565C0;"));
    for (QLabel* l : {m_invoiceLine, m_saleTotal, m_saleTax}) saleLines->addWidget(l);
    c->addWidget(saleBox);
    m_prompt = styledLabel(host, QStringLiteral("font-weight: bold; color: #37474F; font-size: 14px;"));
    c->addWidget(m_prompt);
    // Built in item order, as the line number is the index into m_cards, m_sale.items and m_held
    // alike.
    for (int i = 0; i < static_cast<int>(m_sale.items.size()); ++i) buildCard(i);

    const QString accent = theme::css(kind == Kind::Credit ? kCreditGreen : kDebitOrange);
    m_summaryBox = tintedBox(host, kind == Kind::Credit ? QStringLiteral("#E8F5E9") : QStringLiteral("#FFF3E0"));
    auto* summary = new QVBoxLayout(m_summaryBox);
    summary->setContentsMargins(12, 10, 12, 10);
    m_summaryTitle = styledLabel(m_summaryBox, QStringLiteral("font-weight: bold; color: %1;").arg(accent));
    m_subtotal = styledLabel(m_summaryBox, QStringLiteral("color: #37474F;"));
    m_tax = styledLabel(m_summaryBox, QStringLiteral("color: #37474F;"));
    m_total = styledLabel(m_summaryBox, QStringLiteral("font-weight: bold; font-size: 15px; color: %1;")
                                            .arg(kind == Kind::Credit ? accent : QStringLiteral("#263238")));
    m_newTotal = styledLabel(m_summaryBox, QStringLiteral("font-weight: bold; color: %1;").arg(theme::css(kCreditGreen)));
    for (QLabel* l : {m_summaryTitle, m_subtotal, m_tax, m_total, m_newTotal}) summary->addWidget(l);
    c->addWidget(m_summaryBox);

    // A raise on a sale without a customer is paid now or owed by a customer named here:
    // never by the customers' heading.
    if (kind == Kind::Debit && !m_sales.namesCustomer(m_sale.customer)) {
        m_owedByTitle = styledLabel(host, QStringLiteral("font-weight: bold; color: #37474F;"));
        m_owedBy = new QComboBox(host);
        m_owedBy->setObjectName(QStringLiteral("noteOwedBy"));
        m_noteCustomers = m_sales.noteCustomers();
        // Entry 0 is a placeholder that retranslate() labels as paid at the till. It shifts the
        // customers by one: combo index 2 is m_noteCustomers[1].
        m_owedBy->addItem(QString());
        for (const Account& a : m_noteCustomers) m_owedBy->addItem(a.name);
        c->addWidget(m_owedByTitle);
        c->addWidget(m_owedBy);
    }

    m_reasonTitle = styledLabel(host, QStringLiteral("font-weight: bold; color: #37474F;"));
    m_reason = new QPlainTextEdit(host);
    m_reason->setFixedHeight(56);
    followReadingSide(m_reason);
    // Filled once here and not in retranslate(), so a language change does not overwrite a reason
    // already typed.
    m_reason->setPlainText(kind == Kind::Credit ? SalesTexts::of().noteCreditDefaultReason() : SalesTexts::of().noteDebitDefaultReason());
    c->addWidget(m_reasonTitle);
    c->addWidget(m_reason);
    c->addStretch(1);

    try {
        // A note prices what the customer still holds; a credit note is capped by what
        // was given back before.
        m_held = m_sales.heldQuantities(m_sale);
        m_standing = m_sales.standingTotal(m_sale);
        if (kind == Kind::Credit) m_earlier = m_sales.earlierCorrections(*m_sale.id);
        m_loaded = true;
    } catch (const std::exception&) {
        // The dialog still opens, but refresh() keeps the save button off while this is false,
        // even if some of the figures were read before the failure.
        m_loaded = false;
    }
    // Must stay last: it reaches refresh(), which writes to the summary labels and the save button
    // and needs the held quantities to decide which fields are enabled.
    retranslate();
}

void PriceNoteDialog::openOn(ModalHost& modals, PriceNoteDialog* dialog, std::function<void(bool changed)> done)
{
    correction::openAsking(modals, dialog, std::move(done));
}

void PriceNoteDialog::buildCard(int line)
{
    QWidget* host = contentWidget();
    Card card{};
    QWidget* box = tintedBox(host, QStringLiteral("#FAFAFA"));
    // Appended to the box's own style sheet, as setting a new one would discard what tintedBox
    // gave it.
    box->setStyleSheet(box->styleSheet() + QStringLiteral(" #correctionBox { border: 1px solid #E0E0E0; }"));
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(12, 10, 12, 10);
    grid->setHorizontalSpacing(16);
    auto* left = new QVBoxLayout();
    card.name = styledLabel(box, QStringLiteral("font-weight: bold; font-size: 14px; color: #263238;"));
    card.quantity = styledLabel(box, QStringLiteral("color: #607D8B; font-size: 12px;"));
    card.original = styledLabel(box, QStringLiteral("background: #E3F2FD; color: #1565C0; border-radius: 6px; padding: 3px 6px;"));
    card.original->setWordWrap(false);
    card.badge = styledLabel(box, QStringLiteral("background: %1; color: white; border-radius: 6px; padding: 3px 6px;"
                                                 " font-weight: bold;")
                                      .arg(theme::css(m_kind == Kind::Credit ? kCreditGreen : kDebitOrange)));
    card.badge->setWordWrap(false);
    for (QLabel* l : {card.name, card.quantity}) left->addWidget(l);
    auto* chips = new QHBoxLayout();
    chips->addWidget(card.original);
    chips->addWidget(card.badge);
    chips->addStretch(1);
    left->addLayout(chips);
    grid->addLayout(left, 0, 0);
    auto* right = new QVBoxLayout();
    card.newPrice = styledLabel(box, QStringLiteral("color: #455A64; font-size: 12px;"));
    card.field = new NumberField(NumberRule::amount(), box);
    card.field->setFixedWidth(120);
    card.error = styledLabel(box, QStringLiteral("color: %1; font-size: 11px;").arg(theme::css(theme::kError)));
    card.error->setFixedWidth(120);
    right->addWidget(card.newPrice);
    right->addWidget(card.field);
    right->addWidget(card.error);
    grid->addLayout(right, 0, 1, Qt::AlignTop);
    grid->setColumnStretch(0, 1);
    content()->addWidget(box);
    // Both signals are needed, since refresh() shows the field's fault as well as the sums that
    // follow from its text.
    connect(card.field, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(card.field, &NumberField::faultChanged, this, [this] { refresh(); });
    m_cards.push_back(card);
}

// A line with no quantity read counts as 0, which disables its field and keeps it out of the note.
double PriceNoteDialog::held(int line) const
{
    return line < static_cast<int>(m_held.size()) ? m_held[static_cast<std::size_t>(line)] : 0.0;
}

// Falling back to the sale price makes an empty field mean no change: difference() then gives 0
// and the line is left out.
double PriceNoteDialog::newPrice(int line) const
{
    return m_cards[line].field->value().value_or(m_sale.items[line].price);
}

// Example with a sale price of 10: a new price of 8 gives 2 on a credit note, but -2 and so 0 on a
// debit note. A price moved the wrong way therefore never reduces the note's total; it only drops
// its own line.
double PriceNoteDialog::difference(int line) const
{
    const double d = m_kind == Kind::Credit ? m_sale.items[line].price - newPrice(line)
                                            : newPrice(line) - m_sale.items[line].price;
    return d > 0 ? d : 0;
}

// Builds the note's lines from the fields on every call and keeps nothing between calls. Lines
// without a change in the note's direction, or with nothing still held, are skipped, so the result
// may be empty and its indices do not match the cards.
std::vector<SellItem> PriceNoteDialog::noteLines() const
{
    std::vector<SellItem> lines;
    for (std::size_t i = 0; i < m_sale.items.size(); ++i) {
        const double d = difference(static_cast<int>(i));
        const double qty = held(static_cast<int>(i));
        if (!(d > 0) || !(qty > 0)) continue;
        const SellItem& saleLine = m_sale.items[i];
        SellItem line = saleLine;
        // The quantity still held, not the one sold: with 5 sold and 2 returned, the note adjusts
        // 3.
        line.qty = qty;
        // The copy must not keep the sale line's own id; the link back goes in sourceLineId
        // instead.
        line.id.reset();
        // Named, so that a later return knows which line's price it changed.
        line.sourceLineId = saleLine.id;
        line.extras.clear();
        // Both names are built from their own language's texts, whatever language the screen is
        // in, since they are stored with the note. A line without an English name uses its main
        // name there.
        line.name = saleLine.name + SalesTexts::arabic().notePriceAdjustmentSuffix();
        line.nameEn = saleLine.nameEn.value_or(saleLine.name) + SalesTexts::english().notePriceAdjustmentSuffix();
        // The stored tax is per unit: the difference's share of it, at the line's rate.
        line.price = d;
        // Example: price 10 with tax 1.5, lowered to 8, gives a difference of 2 and a tax of 2 *
        // 1.5 / 10 = 0.3 per unit. A line sold at price 0 has no rate to derive, so its tax is 0
        // and the division is avoided.
        line.tax = saleLine.price > 0 ? d * saleLine.tax / saleLine.price : 0;
        line.discount = 0;
        lines.push_back(std::move(line));
    }
    return lines;
}

// Uses the same helper sums on the same lines that save() sends, so the summary must not be worked
// out separately elsewhere.
PriceNoteDialog::Figures PriceNoteDialog::figures() const
{
    const std::vector<SellItem> lines = noteLines();
    return {SalesHelper::calculateSubtotal(lines), SalesHelper::calculateTotalTax(lines),
            SalesHelper::calculateTotalWithTax(lines)};
}

// Checks everything that can be refused locally before beginSaving(), then stores the note and
// reports the result. A refusal by the data layer and an exception both end the saving state and
// leave the dialog open with the entered prices, so the user can correct them and try again.
void PriceNoteDialog::save()
{
    // Stops a second call from storing the note twice while the first is running or the dialog is
    // closing.
    if (isSaving() || isClosing()) return;
    const SalesTexts& s = SalesTexts::of();
    const RefusalTexts& refusal = RefusalTexts::of(s);
    const bool credit = m_kind == Kind::Credit;
    const auto refuse = [this](const QString& text) { showSaveFailed(text); };
    if (const auto why = correction::whyNotNow(m_app, m_loaded)) return refuse(*why);
    // Checked before the sums: a faulty field that yields no number would count as the original
    // price, and its line would silently be missing from the note.
    for (const Card& card : m_cards)
        if (const QString word = card.field->faultText(); !word.isEmpty()) return refuse(word);
    const std::optional<User> user = m_app.user();
    const Figures f = figures();
    if (!(f.total > 0)) return refuse(credit ? s.noteCreditNothing() : s.noteDebitNothing());
    // Returns and credit notes together never give back more than the sale took.
    if (credit && f.total + m_earlier > m_sale.total + correction::kCent) return refuse(refusal.creditAboveSaleTotal());

    beginSaving();
    try {
        const QString reason = m_reason->toPlainText();
        std::optional<QString> owedBy;
        // Without the combo box, or with its first entry chosen, owedBy stays empty and no
        // customer is named for the raise.
        if (m_owedBy && m_owedBy->currentIndex() > 0)
            owedBy = m_noteCustomers.at(static_cast<std::size_t>(m_owedBy->currentIndex() - 1)).id;
        const Outcome<Sell> stored = credit ? m_sales.createCreditNote(*user, *m_sale.id, noteLines(), reason)
                                            : m_sales.createDebitNote(*user, *m_sale.id, noteLines(), reason, owedBy);
        // Ended before the outcome is looked at, so a refusal is shown on a dialog that can be
        // used again.
        endSaving();
        if (!stored)
            return refuse(correction::refusedText(credit ? s.noteCreditFailed() : s.noteDebitFailed(), stored.refusals()));
        // The sign is dropped, so the message shows a plain amount even if the stored note's total
        // is negative.
        const QString amount = DoubleActions::formatCurrency(std::abs(stored->total));
        QString message = (credit ? s.noteCreditDoneFormat() : s.noteDebitDoneFormat()).arg(amount);
        // A raise says what stays owed and by whom, or that the till took it, on a line of
        // its own: run on after the amount, the two figures read as one sentence.
        const CorrectionSettlement settled = correctionSettlement(*stored);
        // The owed part is tested first and only one line is added. Amounts below kCent add
        // nothing, so a rounding remainder is not reported as a debt or a payment.
        if (settled.owed >= correction::kCent)
            message += QLatin1Char('\n') + s.noteOwedByFormat().arg(stored->customerName.value_or(QString()),
                                                                    DoubleActions::formatCurrency(settled.owed));
        else if (settled.paidIn >= correction::kCent)
            message += QLatin1Char('\n') + s.notePaidAtTillFormat().arg(DoubleActions::formatCurrency(settled.paidIn));
        FloatingMessage::show(this, message, FloatingMessage::Kind::Success);
        done(true);
    } catch (const std::exception& e) {
        endSaving();
        refuse((credit ? s.noteCreditFailed() : s.noteDebitFailed()) + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
}

// Sets the texts that depend on the language alone and leaves the computed ones to refresh(),
// which it calls at the end. The constructor uses it for the first fill too, so a new label needs
// its text set here only.
void PriceNoteDialog::retranslate()
{
    const SalesTexts& s = SalesTexts::of();
    const bool credit = m_kind == Kind::Credit;
    const QString title = credit ? s.noteCreateCreditTitle() : s.noteCreateDebitTitle();
    setFrameTexts(title, title);
    m_invoiceLine->setText(s.noteInvoiceNoFormat().arg(m_sale.invoiceNo));
    m_saleTotal->setText(s.noteTotalFormat().arg(DoubleActions::formatCurrency(m_sale.total)));
    m_saleTax->setText(s.noteTaxFormat().arg(DoubleActions::formatCurrency(m_sale.tax)));
    m_prompt->setText(credit ? s.noteCreditPrompt() : s.noteDebitPrompt());
    m_summaryTitle->setText(credit ? s.noteCreditSummary() : s.noteDebitSummary());
    m_reasonTitle->setText(credit ? s.noteCreditReason() : s.noteDebitReason());
    // The title and the combo box are created together, so one test covers both. Only entry 0 is
    // translated; the others are customers' names, and the selection is kept.
    if (m_owedBy) {
        m_owedByTitle->setText(s.noteOwedByTitle());
        m_owedBy->setItemText(0, s.notePaidAtTill());
    }
    for (std::size_t i = 0; i < m_cards.size(); ++i) {
        const Card& card = m_cards[i];
        const SellItem& l = m_sale.items[i];
        card.name->setText(s.isEnglish() && l.nameEn ? *l.nameEn : l.name);
        // What the customer still holds of the line: what a note prices.
        card.quantity->setText(s.noteQuantityFormat().arg(correction::quantityText(held(static_cast<int>(i))),
                                                          s.isEnglish() && l.unitNameEn ? *l.unitNameEn : l.unitName));
        card.original->setText(s.noteOriginalPrice() + money(l.price));
        card.newPrice->setText(s.noteNewPrice());
        // The greyed sale price matches what newPrice() falls back to when the field is empty.
        card.field->setPlaceholderText(DoubleActions::formatCurrency(l.price));
    }
    refresh();
}

// Recomputes all cards and the summary from the fields, with no state of its own, so it may be
// called at any time once the constructor has built the widgets.
void PriceNoteDialog::refresh()
{
    const SalesTexts& s = SalesTexts::of();
    const bool credit = m_kind == Kind::Credit;
    for (std::size_t i = 0; i < m_cards.size(); ++i) {
        const Card& card = m_cards[i];
        const double d = difference(static_cast<int>(i));
        // What the field refuses first; else the direction the new price must take.
        const QString word = card.field->faultText();
        card.error->setText(!word.isEmpty() ? word : credit ? s.noteMustBeLess() : s.noteMustBeMore());
        // An untouched field has a difference of 0, so the direction hint shows from the start and
        // goes once the price moves the right way.
        card.error->setVisible(!word.isEmpty() || !(d > 0));
        const double qty = held(static_cast<int>(i));
        card.field->setEnabled(qty > 0);
        card.badge->setVisible(d > 0 && qty > 0);
        // The difference times the held quantity, before tax: 2 less on 3 held shows 6.
        card.badge->setText((credit ? s.noteCreditBadge() : s.noteDebitBadge()) + money(d * qty));
    }
    const Figures f = figures();
    m_summaryBox->setVisible(f.total > 0);
    m_subtotal->setText(s.noteSubtotal() + QLatin1Char(' ') + money(f.subtotal));
    m_tax->setText(s.noteTax() + QLatin1Char(' ') + money(f.tax));
    m_total->setText((credit ? s.noteTotalCredit() : s.noteTotalAdditional()) + QLatin1Char(' ') + money(f.total));
    m_newTotal->setVisible(!credit);
    // Starts from the standing total, not the original one, so earlier notes and returns count: 90
    // standing and a raise of 11.50 show 101.50. Credit notes keep this label hidden.
    m_newTotal->setText(s.noteNewTotal() + QLatin1Char(' ') + money(m_standing + f.total));
    // Left alone during a save, so that a refresh cannot enable the button again while the note is
    // being stored.
    if (!isSaving()) saveButton()->setEnabled(m_loaded && f.total > 0 && correction::mayCorrect(m_app));
}

}  // namespace korval
