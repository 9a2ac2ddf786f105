/*
 * Offers three ways to correct a sale and passes control to the dialog for the one picked. ask()
 * first turns away a sale that cannot be corrected; otherwise it opens the card, whose buttons
 * close it with one of three string answers. The callback given to the modal host compares that
 * answer and opens the next dialog, handing it the same finish callback, so the caller hears one
 * result from whichever step ends the chain.
 */
#include "korval_pos/widgets/sales/return_option_chooser.h"

#include "korval_pos/l10n/sales_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/widgets/checkout/payment_dialog_parts.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/sales/credit_note_dialog.h"
#include "korval_pos/widgets/sales/debit_note_dialog.h"
#include "korval_pos/widgets/sales/return_correction_support.h"
#include "korval_pos/widgets/sales/sale_return_dialog.h"
#include "korval_pos/widgets/theme.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace korval {

namespace {

QPushButton* optionCard(QWidget* parent, const QString& from, const QString& to)
{
    auto* card = new QPushButton(parent);
    card->setMinimumHeight(130);
    card->setCursor(Qt::PointingHandCursor);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    card->setStyleSheet(
        QStringLiteral("QPushButton { color: white; border: none; border-radius: 20px; padding: 12px; font-size: 13px;"
                       " text-align: left; background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2); }"
                       " QPushButton:hover { border: 2px solid rgba(255,255,255,0.7); }"
                       " QPushButton:disabled { background: #B0BEC5; color: #ECEFF1; }")
            .arg(from, to));
    return card;
}

}  // namespace

// The buttons must exist before retranslate() runs, since it writes their captions. The role is
// taken once, as a plain flag; the return dialog asks for it again when it refreshes and when it
// saves.
ReturnOptionChooser::ReturnOptionChooser(bool mayCorrect, QWidget* parent) : DialogCard(parent)
{
    setObjectName(QStringLiteral("returnOptionChooser"));
    theme::styleAsCard(this, 24);
    setMaximumSize(600, 250);
    setMinimumWidth(600);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(16);
    auto* row = new QHBoxLayout();
    row->setSpacing(16);
    m_credit = optionCard(this, QStringLiteral("#43A047"), QStringLiteral("#1B5E20"));
    m_debit = optionCard(this, QStringLiteral("#FB8C00"), QStringLiteral("#E65100"));
    m_return = optionCard(this, QStringLiteral("#8E24AA"), QStringLiteral("#3949AB"));
    for (QPushButton* card : {m_credit, m_debit, m_return}) {
        card->setEnabled(mayCorrect);
        // Equal stretch shares the row: 600 wide less two margins of 32 and two gaps of 16 leaves
        // 504, or 168 for each card as long as the captions fit.
        row->addWidget(card, 1);
    }
    column->addLayout(row);
    m_cancel = new QPushButton(this);
    m_cancel->setMinimumHeight(48);
    m_cancel->setCursor(Qt::PointingHandCursor);
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { color: #616161; background: #EEEEEE; border: none;"
                                           " border-radius: 12px; font-size: 14px; }"));
    column->addWidget(m_cancel);

    connect(m_credit, &QPushButton::clicked, this, [this] { done(kCredit); });
    connect(m_debit, &QPushButton::clicked, this, [this] { done(kDebit); });
    connect(m_return, &QPushButton::clicked, this, [this] { done(kReturn); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(); });
    retranslate();
    playDialogOpening(this, kOpenMs);
}

void ReturnOptionChooser::retranslate()
{
    const SalesTexts& s = SalesTexts::of();
    // The arrow points the way the text reads.
    const QString forward = layoutDirection() == Qt::RightToLeft || !s.isEnglish() ? QStringLiteral("←")
                                                                                  : QStringLiteral("→");
    // Icon and title share the first line, then come the hint and the arrow, each after a blank
    // line. The button text is plain, so the line breaks are the only layout inside a card.
    const auto caption = [&](const QString& icon, const QString& title, const QString& hint) {
        return icon + QStringLiteral("  ") + title + QStringLiteral("\n\n") + hint + QStringLiteral("\n\n") + forward;
    };
    m_credit->setText(caption(QStringLiteral("⊖"), s.correctCreditNote(), s.correctCreditNoteHint()));
    m_debit->setText(caption(QStringLiteral("⊕"), s.correctDebitNote(), s.correctDebitNoteHint()));
    m_return->setText(caption(QStringLiteral("↩"), s.correctReturn(), s.correctReturnHint()));
    m_cancel->setText(s.cancel());
}

ReturnOptionChooser* ReturnOptionChooser::ask(ModalHost& modals, AppProvider& app, SalesHelper& sales, const Sell& sale,
                                              std::function<void(bool changed)> done)
{
    // Wrapping done here lets the later steps call finish without testing for an empty callback.
    const auto finish = [done](bool changed) {
        if (done) done(changed);
    };
    if (!correction::isCorrectable(sale)) {
        // The message needs a widget to sit on. If the host's parent is not one, it is skipped,
        // but finish(false) still runs and the caller is not left waiting.
        if (QWidget* anchor = qobject_cast<QWidget*>(modals.parent()))
            FloatingMessage::show(anchor, SalesTexts::of().correctNotAllowed(), FloatingMessage::Kind::Error);
        finish(false);
        return nullptr;
    }
    auto* chooser = new ReturnOptionChooser(correction::mayCorrect(app));
    // The answer arrives after ask() has returned, so the sale and finish are captured by value.
    // The host, app and sales helper are held by reference and must outlive the chooser and the
    // dialog after it.
    modals.open(chooser, [&modals, &app, &sales, sale, finish](const QVariant& answer) {
        const QString chosen = answer.toString();
        if (chosen == kCredit) CreditNoteDialog::ask(modals, app, sales, sale, finish);
        else if (chosen == kDebit) DebitNoteDialog::ask(modals, app, sales, sale, finish);
        else if (chosen == kReturn) SaleReturnDialog::ask(modals, app, sales, sale, finish);
        else finish(false);
    });
    return chooser;
}

}  // namespace korval
