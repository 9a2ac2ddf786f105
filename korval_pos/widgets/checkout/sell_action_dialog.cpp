/*
 * Runs the payment card, where the keyboard, the keypad and the quick buttons all write into one
 * number field. A change of its text redraws the difference row. Save, Print and Enter go through
 * submit to accept, which checks the amount against m_total and either shows a refusal or lets the
 * dialog close with a result. While the card is open its owner may call followBill, which replaces
 * m_total, or billGone, which sets a flag that stays set and ends both payment and further
 * updates. ask opens the card in the modal host and turns the closing value into an optional
 * result.
 */
#include "korval_pos/widgets/checkout/sell_action_dialog.h"

#include "korval_pos/l10n/bill_follow_texts.h"
#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/l10n/sell_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/checkout/key_pad.h"
#include "korval_pos/widgets/checkout/payment_dialog_parts.h"
#include "korval_pos/widgets/currency_text.h"
#include "korval_pos/widgets/fields/field_error.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/extensions.h"
#include "korval_shared/utils/value_readers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace korval {

namespace {

// Amounts compared as the cashier sees them, to the cent.
long long cents(double value) { return std::llround(roundMoney(value) * 100); }

// The total band's amount with the currency sign of the interface's language, as the
// other amounts of the dialog.
QString totalBandText(double total)
{
    return isolated(DoubleActions::formatCurrency(total)) + QStringLiteral(" ") + KitTexts::of().currencySign();
}

}  // namespace

QString SellActionDialog::actionTitle(PaymentKind kind)
{
    if (kind == PaymentKind::Cash) return SellTexts::of().payCash();
    if (kind == PaymentKind::Dual) return SellTexts::of().payDual();
    return kind.stored();
}

QString SellActionDialog::actionIcon(PaymentKind kind)
{
    if (kind == PaymentKind::Cash) return QStringLiteral("💰");
    if (kind == PaymentKind::Dual) return QStringLiteral("⇄");
    return QStringLiteral("💳");
}

QColor SellActionDialog::actionColor(PaymentKind kind)
{
    if (kind == PaymentKind::Cash) return kPayGreen;
    if (kind == PaymentKind::Dual) return kPayOrange;
    return kPayBlue;
}

// Builds the card from top to bottom: header, total band, hidden note, the entry side beside the
// quick amounts, then the footer. The field is filled before the signals are connected, so the
// first state of the quick column and the difference row comes from direct calls near the end.
SellActionDialog::SellActionDialog(AppProvider& app, PaymentKind kind, double total, QWidget* parent)
    : DialogCard(parent), m_app(app), m_kind(kind), m_total(total), m_colour(actionColor(kind))
{
    const SellTexts& s = SellTexts::of();
    setObjectName(QStringLiteral("sellAction"));
    // A QWidget subclass does not paint a style sheet background by itself; this attribute makes
    // it do so.
    setAttribute(Qt::WA_StyledBackground);
    // The object name in the selector keeps the white background and the rounding on the card, so
    // child widgets do not take them over.
    setStyleSheet(QStringLiteral("#sellAction { background: white; border-radius: 20px; }"));
    setFixedWidth(680);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 20);
    column->setSpacing(14);

    // A cash payment takes no deposit: its header says "Cash" alone.
    const DialogHeader header = makeDialogHeader(this, m_colour, actionIcon(kind), actionTitle(kind),
                                                 isCash() ? QString() : s.payDeposit());
    header.subtitle->setVisible(!isCash());
    m_title = header.title;
    m_close = header.close;
    column->addWidget(header.widget);

    auto* band = new QWidget(this);
    band->setObjectName(QStringLiteral("totalBand"));
    band->setAttribute(Qt::WA_StyledBackground);
    band->setStyleSheet(QStringLiteral("#totalBand { background: %1; border-radius: 14px; }").arg(theme::css(m_colour, 0.08)));
    auto* bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(18, 12, 18, 12);
    auto* totalName = new QLabel(s.payTotalPrice(), band);
    totalName->setStyleSheet(QStringLiteral("color: #455A64; font-size: 15px; font-weight: 600;"));
    m_totalLabel = new QLabel(totalBandText(total), band);
    m_totalLabel->setStyleSheet(QStringLiteral("color: %1; font-size: 24px; font-weight: bold;").arg(m_colour.name()));
    bandRow->addWidget(totalName);
    bandRow->addStretch(1);
    bandRow->addWidget(m_totalLabel);
    auto* bandBox = new QHBoxLayout();
    bandBox->setContentsMargins(20, 0, 20, 0);
    bandBox->addWidget(band);
    column->addLayout(bandBox);
    m_billNote = new QLabel(this);
    m_billNote->setObjectName(QStringLiteral("billNote"));
    m_billNote->setWordWrap(true);
    m_billNote->setContentsMargins(24, 0, 24, 0);
    m_billNote->setStyleSheet(QStringLiteral("color: %1; font-size: 15px; font-weight: bold;").arg(kPayOrange.name()));
    // While hidden, the note takes no room in the layout, which is why showing it later has to
    // make the card grow.
    m_billNote->hide();
    column->addWidget(m_billNote);

    auto* bodyRow = new QHBoxLayout();
    bodyRow->setContentsMargins(20, 0, 20, 0);
    bodyRow->setSpacing(16);
    auto* left = new QVBoxLayout();
    left->setSpacing(8);
    auto* fieldName = new QLabel(s.payCash(), this);
    fieldName->setStyleSheet(QStringLiteral("color: #455A64; font-weight: 600;"));
    left->addWidget(fieldName);
    auto* fieldBox = new QWidget(this);
    fieldBox->setObjectName(QStringLiteral("amountBox"));
    fieldBox->setAttribute(Qt::WA_StyledBackground);
    fieldBox->setStyleSheet(QStringLiteral("#amountBox { background: #F4F6F7; border-radius: 12px; }"));
    auto* fieldRow = new QHBoxLayout(fieldBox);
    fieldRow->setContentsMargins(12, 2, 12, 2);
    auto* money = new QLabel(QStringLiteral("💰"), fieldBox);
    money->setStyleSheet(QStringLiteral("font-size: 20px; background: transparent;"));
    m_field = new NumberField(NumberRule::amount(), fieldBox);
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; font-size: 26px;"
                                          " font-weight: bold; color: #263238; padding: 6px; }"));
    fieldRow->addWidget(money);
    fieldRow->addWidget(m_field, 1);
    fieldRow->addWidget(new CurrencyText(std::nullopt, 14, QFont::Bold, fieldBox));
    left->addWidget(fieldBox);
    m_error = makeFieldError(this);
    QSizePolicy keepRoom = m_error->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);  // a message does not push the keypad down
    m_error->setSizePolicy(keepRoom);
    left->addWidget(m_error);
    // The label serves two sources: the faults of the field itself and the refusals that accept
    // writes.
    showNumberFaults(m_field, m_error);

    auto* differenceRow = new QHBoxLayout();
    differenceRow->setContentsMargins(4, 0, 4, 0);
    m_differenceName = new QLabel(isCash() ? s.payRemaining() : s.payDeposit(), this);
    m_differenceName->setStyleSheet(QStringLiteral("color: #455A64; font-size: 15px;"));
    m_difference = new QLabel(this);
    differenceRow->addWidget(m_differenceName);
    differenceRow->addStretch(1);
    differenceRow->addWidget(m_difference);
    left->addLayout(differenceRow);

    m_keyPad = new KeyPad(this);
    m_keyPad->setMinimumHeight(220);
    left->addWidget(m_keyPad, 1);
    bodyRow->addLayout(left, 3);

    m_quickColumn = new QWidget(this);
    auto* quick = new QVBoxLayout(m_quickColumn);
    quick->setContentsMargins(0, 0, 0, 0);
    quick->setSpacing(8);
    auto* quickHeading = new QLabel(s.payQuickAmounts(), m_quickColumn);
    quickHeading->setStyleSheet(QStringLiteral("color: #455A64; font-weight: 600;"));
    quick->addWidget(quickHeading);
    // The buttons have a layout of their own between the heading and the stretch, so rebuilt ones
    // land in the same place and stay at the top.
    m_quickList = new QVBoxLayout();
    m_quickList->setSpacing(8);
    quick->addLayout(m_quickList);
    quick->addStretch(1);
    bodyRow->addWidget(m_quickColumn, 2);
    column->addLayout(bodyRow, 1);

    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(20, 0, 20, 0);
    m_save = new QPushButton(QStringLiteral("🖫  ") + s.save(), this);
    m_print = new QPushButton(QStringLiteral("🖨  ") + s.print(), this);
    for (const auto& [button, colour] : {std::pair{m_save, kPayBlue}, std::pair{m_print, kPayGreen}}) {
        button->setMinimumHeight(48);
        // Without focus on the buttons, a click leaves the keyboard with the amount field.
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                             " border-radius: 12px; font-size: 15px; font-weight: 600; }")
                                  .arg(colour.name()));
        buttons->addWidget(button, 1);
    }
    m_gone = new QPushButton(QStringLiteral("✕  ") + BillFollowTexts::of().closeGoneBill(), this);
    m_gone->setMinimumHeight(48);
    m_gone->setFocusPolicy(Qt::NoFocus);
    m_gone->setCursor(Qt::PointingHandCursor);
    m_gone->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #455A64; border: 1px solid #B0BEC5;"
                                         " border-radius: 12px; font-size: 15px; font-weight: 600; }"));
    // It shares the row with Save and Print. Hidden widgets take no space, so once billGone swaps
    // them this button has the whole width.
    m_gone->hide();
    buttons->addWidget(m_gone, 1);
    column->addLayout(buttons);

    // The amount due, selected: what the cashier types replaces it.
    m_field->setValue(total);
    m_field->selectAll();
    // Focus given to the dialog as a whole lands in the amount field.
    setFocusProxy(m_field);
    // Both calls are needed here because the connections that trigger them later do not exist yet.
    rebuildQuicks();
    refreshDifference();

    // done without a value is what ask reports as no result.
    connect(m_close, &QToolButton::clicked, this, [this] { done(); });
    connect(m_gone, &QPushButton::clicked, this, [this] { done(); });
    connect(m_save, &QPushButton::clicked, this, [this] { submit(false); });
    connect(m_print, &QPushButton::clicked, this, [this] { submit(true); });
    // Enter in the field acts as Save, without printing.
    connect(m_field, &QLineEdit::returnPressed, this, [this] { submit(false); });
    connect(m_field, &QLineEdit::textChanged, this, &SellActionDialog::refreshDifference);
    // The pad sends a number, the field takes a character: 7 becomes '7'.
    connect(m_keyPad, &KeyPad::digitPressed, this, [this](int digit) { pressKey(QChar(u'0' + digit)); });
    connect(m_keyPad, &KeyPad::dotPressed, this, [this] { pressKey(QLatin1Char('.')); });
    connect(m_keyPad, &KeyPad::clearPressed, m_field, &QLineEdit::clear);
    // The dialog keeps a reference to the provider, so the provider has to outlive it. Qt drops
    // the connection when the dialog is destroyed.
    connect(&m_app, &AppProvider::changed, this, &SellActionDialog::rebuildQuicks);

    playDialogOpening(this, kOpenMs);
}

SellActionDialog* SellActionDialog::ask(ModalHost& modals, AppProvider& app, PaymentKind kind, double total,
                                        std::function<void(std::optional<TransactionResult>)> answered)
{
    auto* dialog = new SellActionDialog(app, kind, total);
    modals.open(dialog, [answered = std::move(answered)](const QVariant& result) {
        // Only a variant that holds a TransactionResult counts as an answer. Closing with done()
        // carries no such value, so the callback still runs but gets nullopt.
        if (result.metaType() == QMetaType::fromType<TransactionResult>()) answered(result.value<TransactionResult>());
        else answered(std::nullopt);
    });
    // The caller gets the dialog so that it can pass on bill changes while the card is open.
    return dialog;
}

void SellActionDialog::followBill(double total, const QString& note)
{
    // A bill that is gone stays gone: a late update must not bring back a total or replace the
    // closing note.
    if (m_billGone) return;
    const std::optional<double> typed = amount();
    // This has to be worked out before m_total changes, because it compares the field with the old
    // total. With a cash total of 50, a field still at 50 moves to a new total of 62. If 100 was
    // typed it stays, and the change drops from 50 to 38. A split amount is never rewritten.
    const bool asOpened = isCash() && typed && cents(*typed) == cents(m_total);
    m_total = total;
    m_totalLabel->setText(totalBandText(total));
    if (asOpened) {
        m_field->setValue(total);
        // Selected again, as at opening, so that the next key replaces the new total.
        m_field->selectAll();
    }
    // When the typed amount stays, the field sends no textChanged, yet the difference depends on
    // the new total as well.
    refreshDifference();
    showBillNote(note);
}

void SellActionDialog::billGone(const QString& note)
{
    // From here on followBill, accept and submit return early, and refreshDifference leaves its
    // row blank whatever the field holds.
    m_billGone = true;
    // Nothing is left to pay here: no amount, change or key that could suggest it.
    m_totalLabel->clear();
    m_difference->clear();
    showFieldError(m_error, QString());
    // The casts give the list a single pointer type. Disabling the column also disables its
    // buttons, including any that rebuildQuicks adds to it later.
    for (QWidget* w : {static_cast<QWidget*>(m_field), static_cast<QWidget*>(m_keyPad), m_quickColumn}) w->setEnabled(false);
    m_save->hide();
    m_print->hide();
    m_gone->show();
    showBillNote(note);
}

void SellActionDialog::showBillNote(const QString& note)
{
    m_billNote->setText(note);
    m_billNote->show();
    // Called after show, since a hidden note would not count in the height the layout asks for.
    growToContent(this);
}

// isHidden looks at the note's own state. isVisible would also be false while the dialog itself is
// not on screen.
QString SellActionDialog::billNoteText() const { return m_billNote->isHidden() ? QString() : m_billNote->text(); }

// The amount rules know only cash and not cash. A kind that is neither Cash nor Dual gets the blue
// look but is checked as a split.
bool SellActionDialog::isCash() const { return m_kind == PaymentKind::Cash; }

std::optional<double> SellActionDialog::amount() const { return m_field->value(); }

std::optional<TransactionResult> SellActionDialog::accept(bool print)
{
    // Callers can reach accept directly, so it tests the flag itself and does not rely on submit.
    if (m_billGone) return std::nullopt;
    const SellTexts& s = SellTexts::of();
    QString refusal;
    const std::optional<double> typed = amount();
    // The first matching case decides the message: empty, unreadable, then out of range. For a
    // total of 50.00, cash of 49.99 is refused (4999 is below 5000) and 50.00 passes. A split is
    // the reverse: 50.00 is refused because nothing would be left for the electronic part, and
    // 49.99 passes.
    if (m_field->text().trimmed().isEmpty()) refusal = s.fieldRequired();
    else if (!typed) refusal = m_field->faultText().isEmpty() ? s.payIncorrectAmount() : m_field->faultText();
    else if (isCash() && cents(*typed) < cents(m_total)) refusal = s.payAmountBelowTotal();
    else if (!isCash() && cents(*typed) >= cents(m_total)) refusal = s.payIncorrectAmount();
    // This runs for an accepted amount too, where the empty text takes away an earlier refusal.
    showFieldError(m_error, refusal);
    if (!refusal.isEmpty()) return std::nullopt;
    // An empty or unreadable field has been refused above, so typed holds a value here. The total
    // is the latest one from followBill, not necessarily the one the dialog opened with.
    return TransactionResult{m_total, *typed, print};
}

void SellActionDialog::submit(bool print)
{
    // A second Enter or click while the card is closing must not answer again.
    if (isClosing() || m_billGone) return;
    // The result travels as a QVariant of exactly the type that ask looks for. On a refusal the
    // dialog stays open with the message shown.
    if (const std::optional<TransactionResult> result = accept(print)) done(QVariant::fromValue(*result));
}

void SellActionDialog::pressKey(QChar key)
{
    // As the keyboard would: the amount opens selected, and the first key replaces it.
    m_field->pressKey(key);
    // Typing can go on from the physical keyboard after a key on the pad.
    m_field->setFocus();
}

void SellActionDialog::refreshDifference()
{
    const std::optional<double> typed = amount();
    // Without a readable amount there is nothing to subtract, so the row goes blank instead of
    // keeping an old figure.
    if (!typed || m_billGone) {
        m_difference->clear();
        return;
    }
    // For a total of 37.50, cash of 50 gives 12.50 change, while cash of 30 gives -7.50, which
    // accept refuses. In a split, cash of 20 leaves 17.50 for the electronic part.
    const double difference = isCash() ? *typed - m_total : m_total - *typed;
    // A split turns to the error colour by the same test in cents that makes accept refuse it, so
    // the row warns before Save is pressed. Cash stays green even while the amount is short.
    if (isCash()) m_differenceColour = kPayGreen;
    else m_differenceColour = cents(*typed) >= cents(m_total) ? theme::kError : theme::kPrimary;
    m_difference->setText(isolated(DoubleActions::formatCurrency(difference)) + QLatin1Char(' ') + KitTexts::of().currencySign());
    m_difference->setStyleSheet(
        QStringLiteral("color: %1; font-size: 18px; font-weight: bold;").arg(m_differenceColour.name()));
}

void SellActionDialog::rebuildQuicks()
{
    const QStringList quicks = m_app.quicks();
    // Set before the early return below. On the first call with no quick amounts both lists are
    // empty and the function leaves at once, but the column must still be hidden.
    m_quickColumn->setVisible(!quicks.isEmpty());
    // The provider's signal can come for changes that leave the quick amounts alone; the buttons
    // are then kept as they are.
    if (quicks == m_shownQuicks) return;
    m_shownQuicks = quicks;
    // deleteLater waits for the event loop, so a rebuild set off during a button's own click does
    // not destroy that button in the middle of its signal. Clearing the vector next keeps it from
    // holding pointers to buttons about to go.
    for (QPushButton* b : m_quickButtons) b->deleteLater();
    m_quickButtons.clear();
    const QString sign = KitTexts::of().currencySign();
    for (const QString& q : quicks) {
        auto* button = new QPushButton(QStringLiteral("💰  ") + isolated(q) + QLatin1Char(' ') + sign, m_quickColumn);
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(44);
        button->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %2;"
                                             " border-radius: 10px; font-size: 15px; font-weight: 600; }"
                                             "QPushButton:pressed { background: %3; }")
                                  .arg(m_colour.name(), theme::css(m_colour, 0.5), theme::css(m_colour, 0.12)));
        // q is captured by copy, since the list that the loop refers to is gone by the time of a
        // click. The text "500" sets 500, and a text that does not parse sets 0. The amount is
        // only filled in; the cashier still has to save or print.
        connect(button, &QPushButton::clicked, this, [this, q] {
            m_field->setValue(Read::parseReal(q).value_or(0));
            m_field->setFocus();
        });
        m_quickList->addWidget(button);
        // Kept in the order of the provider's list, and needed for removal at the next rebuild.
        m_quickButtons.push_back(button);
    }
}

// Reads the column's own hidden state, so the answer is right even before the dialog is shown.
bool SellActionDialog::hasQuickColumn() const { return !m_quickColumn->isHidden(); }

QString SellActionDialog::totalText() const { return m_totalLabel->text(); }

QString SellActionDialog::titleText() const { return m_title->text(); }

QString SellActionDialog::differenceLabel() const { return m_differenceName->text(); }

QString SellActionDialog::differenceText() const { return m_difference->text(); }

QString SellActionDialog::errorText() const { return fieldErrorText(m_error); }

}  // namespace korval
