/*
 * Offers three ways to finish a bill, save, print or both, and answers with flags instead of an
 * amount. The selected option is the state that everything follows: a click on a card changes it,
 * restyle redraws the cards and the confirm button from it, and confirm turns it into a
 * TransactionResult. Small lookup functions supply the icon, colour and words for each option.
 * While the card is open its owner can show a note through followBill, or end the choice through
 * billGone, after which only closing is left. ask opens the card and passes on the result, or
 * nothing.
 */
#include "korval_pos/widgets/checkout/sell_print_action_dialog.h"

#include "korval_pos/l10n/sell_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/widgets/animations.h"
#include "korval_pos/widgets/button_text.h"
#include "korval_pos/widgets/checkout/payment_dialog_parts.h"
#include "korval_pos/widgets/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStyleOption>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace korval {

namespace {

using Option = SellPrintActionDialog::ActionOption;

// The colour serves both the option's card and the confirm button, which changes with the
// selection.
struct OptionLook {
    QString icon;
    QColor colour;
};

// saveAndPrint leaves the switch and takes the return below it, so every path gives a value. There
// is no default, so a compiler that warns about unhandled enumerators can point here when an
// option is added. The three text lookups below have the same shape. Both printing options share
// an icon and differ by colour.
OptionLook lookOf(Option option)
{
    switch (option) {
    case Option::saveOnly: return {QStringLiteral("🖫"), kPayBlue};
    case Option::printOnly: return {QStringLiteral("🖨"), kPayOrange};
    case Option::saveAndPrint: break;
    }
    return {QStringLiteral("🖨"), kPayGreen};
}

QString titleOf(Option option)
{
    const SellTexts& s = SellTexts::of();
    switch (option) {
    case Option::saveOnly: return s.completeSaveOnly();
    case Option::printOnly: return s.completePrintOnly();
    case Option::saveAndPrint: break;
    }
    return s.completeSaveAndPrint();
}

QString hintOf(Option option)
{
    const SellTexts& s = SellTexts::of();
    switch (option) {
    case Option::saveOnly: return s.completeSaveOnlyHint();
    case Option::printOnly: return s.completePrintOnlyHint();
    case Option::saveAndPrint: break;
    }
    return s.completeSaveAndPrintHint();
}

// The confirm button's words: "Save", "Print" or "Save & Print".
QString actionLabel(Option option)
{
    const SellTexts& s = SellTexts::of();
    switch (option) {
    case Option::saveOnly: return s.save();
    case Option::printOnly: return s.print();
    case Option::saveAndPrint: break;
    }
    return s.completeSaveAndPrint();
}

// A card that is clicked as a whole: drawn by its style sheet, sized by its layout.
class OptionCard : public QAbstractButton {
public:
    explicit OptionCard(QWidget* parent) : QAbstractButton(parent) {}
    QSize sizeHint() const override { return layout() ? layout()->totalSizeHint() : QAbstractButton::sizeHint(); }

protected:
    // QAbstractButton leaves painting to its subclasses. Drawing PE_Widget through the style
    // brings out the background and border that restyle sets; the labels inside paint themselves.
    void paintEvent(QPaintEvent*) override
    {
        QStyleOption option;
        option.initFrom(this);
        QPainter painter(this);
        style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    }
};

// The order here is the order of the cards on screen.
constexpr std::array<Option, 3> kOptions{Option::saveOnly, Option::printOnly, Option::saveAndPrint};

}  // namespace

// Builds header, note, option cards, printer line and buttons. The provider is read only during
// construction and is not passed on to the base class.
SellPrintActionDialog::SellPrintActionDialog(AppProvider& app, QWidget* parent) : DialogCard(parent)
{
    const SellTexts& s = SellTexts::of();
    setObjectName(QStringLiteral("sellPrintAction"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#sellPrintAction { background: white; border-radius: 20px; }"));
    setFixedWidth(500);
    // The dialog takes the keyboard focus itself, because its cards and buttons refuse it and the
    // Enter key has to arrive in keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 20);
    column->setSpacing(12);

    const DialogHeader header =
        makeDialogHeader(this, kPayBlue, QStringLiteral("☑"), s.completeTitle(), s.completeSubtitle());
    m_close = header.close;
    column->addWidget(header.widget);

    auto* body = new QVBoxLayout();
    body->setContentsMargins(20, 4, 20, 0);
    body->setSpacing(10);
    m_billNote = new QLabel(this);
    m_billNote->setObjectName(QStringLiteral("billNote"));
    m_billNote->setWordWrap(true);
    m_billNote->setStyleSheet(QStringLiteral("color: %1; font-size: 15px; font-weight: bold;").arg(kPayOrange.name()));
    m_billNote->hide();
    body->addWidget(m_billNote);
    auto* heading = new QLabel(s.completeSelectAction(), this);
    heading->setStyleSheet(QStringLiteral("color: #37474F; font-size: 15px; font-weight: 600;"));
    body->addWidget(heading);
    for (const Option option : kOptions) {
        // The enum value is the index into m_cards and m_marks, here and in restyle, so the values
        // must stay within those arrays when an option is added or reordered.
        const int i = static_cast<int>(option);
        const OptionLook look = lookOf(option);
        auto* card = new OptionCard(this);
        card->setObjectName(QStringLiteral("actionOption"));
        card->setFocusPolicy(Qt::NoFocus);
        card->setCursor(Qt::PointingHandCursor);
        // Fixed height keeps each card at the size its layout asks for, so spare room in the
        // dialog does not stretch it.
        card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(14, 10, 14, 10);
        row->setSpacing(12);
        auto* icon = new QLabel(look.icon, card);
        icon->setAlignment(Qt::AlignCenter);
        icon->setFixedSize(42, 42);
        icon->setStyleSheet(QStringLiteral("font-size: 20px; color: %1; background: %2; border-radius: 10px;")
                                .arg(look.colour.name(), theme::css(look.colour, 0.12)));
        auto* texts = new QVBoxLayout();
        texts->setSpacing(2);
        auto* title = new QLabel(titleOf(option), card);
        title->setStyleSheet(QStringLiteral("color: #263238; font-size: 15px; font-weight: 600; background: transparent;"));
        auto* hint = new QLabel(hintOf(option), card);
        hint->setStyleSheet(QStringLiteral("color: #607D8B; font-size: 12px; background: transparent;"));
        texts->addWidget(title);
        texts->addWidget(hint);
        m_marks[i] = new QLabel(card);
        m_marks[i]->setAlignment(Qt::AlignCenter);
        m_marks[i]->setFixedSize(26, 26);
        // The mouse passes through the labels to the card, so the whole surface acts as one
        // button.
        for (QLabel* l : {icon, title, hint, m_marks[i]}) l->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(icon);
        row->addLayout(texts, 1);
        row->addWidget(m_marks[i]);
        // The option is captured by value, so each card keeps its own choice after the loop has
        // ended.
        connect(card, &QAbstractButton::clicked, this, [this, option] { selectOption(option); });
        body->addWidget(card);
        m_cards[i] = card;
    }

    // Read once, at opening. The line informs the cashier and does not limit which options can be
    // selected.
    const bool ready = app.primaryPrinter().has_value();
    m_printer = new QLabel((ready ? QStringLiteral("🖨  ") + s.completePrinterReady()
                                  : QStringLiteral("⊘  ") + s.completeNoPrinter()),
                           this);
    m_printer->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; font-weight: 600;")
                                 .arg((ready ? kPayGreen : kPayOrange).name()));
    body->addWidget(m_printer);
    column->addLayout(body);

    // The buttons sit in a widget of their own so that showEvent can slide them as one piece.
    m_buttonRow = new QWidget(this);
    auto* buttons = new QHBoxLayout(m_buttonRow);
    buttons->setContentsMargins(20, 0, 20, 0);
    m_cancel = new QPushButton(QStringLiteral("✕  ") + s.cancel(), m_buttonRow);
    // Created without text or style; restyle supplies both from the selected option.
    m_confirm = new QPushButton(m_buttonRow);
    for (QPushButton* b : {m_cancel, m_confirm}) {
        b->setMinimumHeight(48);
        b->setFocusPolicy(Qt::NoFocus);
        b->setCursor(Qt::PointingHandCursor);
    }
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #455A64; border: 1px solid #B0BEC5;"
                                           " border-radius: 12px; }"));
    // The stretch factors 1 and 2 share out the width so that confirm gets about twice the room of
    // cancel.
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_confirm, 2);
    column->addWidget(m_buttonRow);

    connect(m_close, &QToolButton::clicked, this, [this] { done(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(); });
    connect(m_confirm, &QPushButton::clicked, this, &SellPrintActionDialog::confirm);
    // Must come after the cards, the marks and the confirm button exist, since restyle uses all of
    // them.
    restyle();
    playDialogOpening(this, kOpenMs);
}

SellPrintActionDialog* SellPrintActionDialog::ask(ModalHost& modals, AppProvider& app,
                                                  std::function<void(std::optional<TransactionResult>)> answered)
{
    auto* dialog = new SellPrintActionDialog(app);
    modals.open(dialog, [answered = std::move(answered)](const QVariant& result) {
        // The type of the variant tells a confirmed choice from a plain close, which carries no
        // TransactionResult and reaches the callback as nullopt.
        if (result.metaType() == QMetaType::fromType<TransactionResult>()) answered(result.value<TransactionResult>());
        else answered(std::nullopt);
    });
    return dialog;
}

// saveOnly gives save without print, printOnly gives print without save, and saveAndPrint gives
// both. Each flag is switched off by just one option.
TransactionResult SellPrintActionDialog::resultFor(ActionOption option)
{
    TransactionResult result;
    // No amount is asked for in this dialog, so both figures are zero and the receiver should read
    // only the flags.
    result.total = 0;
    result.cash = 0;
    result.print = option != ActionOption::saveOnly;
    result.save = option != ActionOption::printOnly;
    return result;
}

void SellPrintActionDialog::selectOption(ActionOption option)
{
    m_selected = option;
    restyle();
    // Brings the keyboard back to the dialog, so Enter confirms the option just clicked.
    setFocus();
}

QColor SellPrintActionDialog::confirmColor() const { return lookOf(m_selected).colour; }

QString SellPrintActionDialog::printerStatus() const { return m_printer->text(); }

void SellPrintActionDialog::followBill(const QString& note)
{
    // A later change must not overwrite the note that says the bill is gone.
    if (m_billGone) return;
    // Unlike the payment dialog, this card shows no total, so the note is all that has to change.
    m_billNote->setText(note);
    m_billNote->show();
    growToContent(this);
}

void SellPrintActionDialog::billGone(const QString& note)
{
    m_billGone = true;
    // The cards keep their last look and mark but can no longer be clicked. Cancel and the close
    // control stay usable.
    for (QAbstractButton* card : m_cards) card->setEnabled(false);
    m_confirm->hide();
    m_billNote->setText(note);
    m_billNote->show();
    // The note may wrap over several lines, and the card must have room for it once it is shown.
    growToContent(this);
}

QString SellPrintActionDialog::billNoteText() const { return m_billNote->isHidden() ? QString() : m_billNote->text(); }

void SellPrintActionDialog::keyPressEvent(QKeyEvent* event)
{
    // The main Enter key confirms; the numeric keypad's Enter does not.
    if (event->key() == Qt::Key_Return && !(event->modifiers() & Qt::KeypadModifier)) {
        // Returning right after this keeps the base class from handling the same key press as
        // well.
        confirm();
        return;
    }
    // Every other key, the numeric keypad's Enter included, is left to the base class.
    DialogCard::keyPressEvent(event);
}

void SellPrintActionDialog::showEvent(QShowEvent* event)
{
    DialogCard::showEvent(event);
    // A widget can be shown more than once; the slide belongs to the first time only.
    if (m_slid) return;
    m_slid = true;
    // The buttons rise 50 px into their place; the layout puts them back at any resize.
    if (layout()) layout()->activate();
    // Read after the layout has been activated, since before that the row has no final position
    // and the slide would end in the wrong place.
    const int restY = m_buttonRow->y();
    // The guarded pointer turns null if the row is destroyed while the animation still runs, and
    // the callback then does nothing.
    QPointer<QWidget> row = m_buttonRow;
    // dy runs from 50 down to 0: with a resting place of 400 the row starts at 450 and ends at
    // 400. Its x is read afresh at each step, so only the height is animated.
    animateValue(this, kButtonsMs, 50, 0, QEasingCurve::OutCubic, [row, restY](qreal dy) {
        if (row) row->move(row->x(), restY + qRound(dy));
    });
}

void SellPrintActionDialog::confirm()
{
    // The flag is tested here too because Enter still reaches this method when billGone has hidden
    // the button. The closing test keeps a repeated key or click from answering twice.
    if (isClosing() || m_billGone) return;
    done(QVariant::fromValue(resultFor(m_selected)));
}

void SellPrintActionDialog::restyle()
{
    // Every card is drawn again from m_selected, so the one chosen before loses its mark without
    // anyone having to remember it.
    for (const Option option : kOptions) {
        const int i = static_cast<int>(option);
        const bool on = option == m_selected;
        const QColor colour = lookOf(option).colour;
        m_cards[i]->setStyleSheet(
            on ? QStringLiteral("#actionOption { background: %1; border: 2px solid %2; border-radius: 14px;"
                                " }")
                     .arg(theme::css(colour, 0.08), colour.name())
               : QStringLiteral("#actionOption { background: white; border: 1px solid #CFD8DC;"
                                " border-radius: 14px; }"));
        m_marks[i]->setText(on ? QStringLiteral("✓") : QString());
        // A radius of 13 on a mark fixed at 26 by 26 makes a circle, filled with a tick when
        // selected and an empty ring otherwise.
        m_marks[i]->setStyleSheet(on ? QStringLiteral("color: white; background: %1; border-radius: 13px;"
                                                      " font-weight: bold;")
                                           .arg(colour.name())
                                     : QStringLiteral("background: transparent; border: 2px solid #B0BEC5;"
                                                      " border-radius: 13px;"));
    }
    const OptionLook look = lookOf(m_selected);
    // A QPushButton reads a single & in its text as a shortcut marker, which matters for words
    // such as "Save & Print"; the label goes through buttonText before it is set.
    m_confirm->setText((m_selected == Option::saveOnly ? QStringLiteral("🖫  ") : QStringLiteral("🖨  ")) +
                       buttonText(actionLabel(m_selected)));
    m_confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                            " border-radius: 12px; font-size: 15px; font-weight: 600; }")
                                 .arg(look.colour.name()));
}

}  // namespace korval
