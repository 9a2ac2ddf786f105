/*
 * Edits a single number, a price or a quantity, with the keyboard or the on-screen key pad. Both
 * write into one NumberField governed by m_rule, and an edit sets m_retyped, which decides whether
 * the typed number or the original m_value is handed back. Confirm and Enter meet in
 * validateAndSubmit, which either shows an error and stays open or calls the callback and closes
 * with the number. The error display is a small state of its own: showError and hideError switch
 * the row and m_showingError, and restyleField colours the field to match.
 */
#include "korval_pos/widgets/checkout/change_quantity.h"

#include "korval_pos/l10n/sell_texts.h"
#include "korval_pos/widgets/animations.h"
#include "korval_pos/widgets/checkout/key_pad.h"
#include "korval_pos/widgets/checkout/payment_dialog_parts.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/extensions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace korval {

// A rule given in the options wins; otherwise the mode picks the price rule or a quantity rule
// with the requested decimals. Members are initialised in the order the class declares them,
// whatever the order here, so m_options must be declared before m_rule, which reads it.
ChangeQuantity::ChangeQuantity(const QString& title, double value, bool isPrice, std::function<void(double)> onChange,
                               ChangeQuantityOptions options, QWidget* parent)
    : DialogCard(parent), m_isPrice(isPrice), m_onChange(std::move(onChange)), m_options(std::move(options)),
      m_rule(m_options.rule.value_or(isPrice ? NumberRule::price() : NumberRule::quantity(m_options.quantityDecimals))),
      m_value(value)
{
    const SellTexts& s = SellTexts::of();
    QString icon;
    if (isPrice) {
        icon = QStringLiteral("💰");
        m_accent = kPayGreen;
    } else if (title.contains(QStringLiteral("tax"), Qt::CaseInsensitive)) {
        icon = QStringLiteral("🗎");
        m_accent = kPayOrange;
    } else {
        icon = QStringLiteral("📦");
        m_accent = kPayBlue;
    }
    setObjectName(QStringLiteral("changeQuantity"));
    // Qt does not draw a style sheet background on a custom QWidget subclass unless this is set or
    // the class paints it itself.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#changeQuantity { background: white; border-radius: 20px; }"));
    setFixedWidth(400);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 20);
    column->setSpacing(14);

    const DialogHeader header = makeDialogHeader(
        this, m_accent, icon, title, isPrice ? s.editorPriceSubtitle() : s.editorQuantitySubtitle());
    m_close = header.close;
    column->addWidget(header.widget);

    auto* body = new QVBoxLayout();
    body->setContentsMargins(20, 0, 20, 0);
    body->setSpacing(10);
    auto* fieldBox = new QWidget(this);
    fieldBox->setObjectName(QStringLiteral("numberBox"));
    auto* fieldRow = new QHBoxLayout(fieldBox);
    fieldRow->setContentsMargins(12, 4, 8, 4);
    m_icon = new QLabel(icon, fieldBox);
    m_icon->setStyleSheet(QStringLiteral("font-size: 22px; background: transparent;"));
    m_field = new NumberField(m_rule, fieldBox);
    m_field->setCutsDecimals(true);
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setPlaceholderText(isPrice ? QStringLiteral("0.00") : QStringLiteral("0"));
    m_clear = new QToolButton(fieldBox);
    m_clear->setText(QStringLiteral("✕"));
    // A click leaves the focus in the number field, so typing can go on.
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setStyleSheet(QStringLiteral("QToolButton { color: #78909C; background: transparent; border: none;"
                                          " font-size: 16px; padding: 4px; }"));
    fieldRow->addWidget(m_icon);
    fieldRow->addWidget(m_field, 1);
    fieldRow->addWidget(m_clear);
    body->addWidget(fieldBox);

    m_errorRow = new QWidget(this);
    auto* errorRow = new QHBoxLayout(m_errorRow);
    errorRow->setContentsMargins(4, 0, 4, 0);
    auto* errorIcon = new QLabel(QStringLiteral("⚠"), m_errorRow);
    m_error = new QLabel(m_errorRow);
    for (QLabel* l : {errorIcon, m_error}) l->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kError)));
    errorRow->addWidget(errorIcon);
    errorRow->addWidget(m_error, 1);
    // The line keeps its room while empty: the dialog does not jump when a message comes.
    QSizePolicy keepRoom = m_errorRow->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    m_errorRow->setSizePolicy(keepRoom);
    m_errorRow->setVisible(false);
    body->addWidget(m_errorRow);

    // For zero or a negative value there is no such row and m_current is not created, which is why
    // currentText tests the pointer.
    if (value > 0) {
        m_current = new QLabel(s.editorCurrent() + startText(value, m_rule), this);
        m_current->setObjectName(QStringLiteral("currentValue"));
        m_current->setStyleSheet(QStringLiteral("color: #607D8B; font-size: 13px;"));
        auto* currentRow = new QHBoxLayout();
        auto* history = new QLabel(QStringLiteral("↺"), this);
        history->setStyleSheet(QStringLiteral("color: #607D8B; font-size: 15px;"));
        currentRow->addWidget(history);
        currentRow->addWidget(m_current, 1);
        body->addLayout(currentRow);
    }

    m_keyPad = new KeyPad(this);
    m_keyPad->setMinimumHeight(220);
    body->addWidget(m_keyPad, 1);
    column->addLayout(body, 1);

    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(20, 0, 20, 0);
    m_cancel = new QPushButton(QStringLiteral("✕  ") + s.cancel(), this);
    m_confirm = new QPushButton(QStringLiteral("✓  ") + s.editorConfirm(), this);
    for (QPushButton* b : {m_cancel, m_confirm}) {
        b->setMinimumHeight(46);
        b->setFocusPolicy(Qt::NoFocus);
        b->setCursor(Qt::PointingHandCursor);
    }
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #455A64; border: 1px solid #B0BEC5;"
                                           " border-radius: 12px; }"));
    m_confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                            " border-radius: 12px; font-weight: 600; }")
                                 .arg(m_accent.name()));
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_confirm, 2);
    column->addLayout(buttons);

    // The text is kept so that later changes can be compared with it. It is set before the signals
    // are connected, so filling the field does not count as an edit, and it is selected so that
    // the first typed character replaces it.
    m_startText = startText(value, m_rule);
    m_field->setText(m_startText);
    m_field->selectAll();
    setFocusProxy(m_field);
    restyleField();

    connect(m_close, &QToolButton::clicked, this, [this] { done(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(); });
    connect(m_confirm, &QPushButton::clicked, this, &ChangeQuantity::validateAndSubmit);
    connect(m_field, &QLineEdit::returnPressed, this, &ChangeQuantity::validateAndSubmit);
    // Typing counts as an edit even if it ends in the same text again. The message stays while the
    // field still refuses what it holds.
    connect(m_field, &QLineEdit::textEdited, this, [this] {
        m_retyped = true;
        if (m_field->faultText().isEmpty()) hideError();
    });
    // What the field refuses is said as it is typed, until the text reads again.
    connect(m_field, &NumberField::faultChanged, this, [this](const QString& word) {
        // No shake here, since the message may appear in the middle of typing; the shake is kept
        // for a failed confirmation.
        if (word.isEmpty()) hideError();
        else showError(word, true, false);
    });
    // Catches changes made from code as well, which textEdited does not report.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_clear->setVisible(!text.isEmpty());
        if (text != m_startText) m_retyped = true;
    });
    connect(m_clear, &QToolButton::clicked, this, &ChangeQuantity::clearField);
    // Turns the digit into its character, 7 into '7'; this holds for 0 to 9 only.
    connect(m_keyPad, &KeyPad::digitPressed, this, [this](int digit) { pressKey(QChar(u'0' + digit)); });
    connect(m_keyPad, &KeyPad::dotPressed, this, [this] { pressKey(QLatin1Char('.')); });
    connect(m_keyPad, &KeyPad::clearPressed, this, &ChangeQuantity::clearField);
    // The field was filled before the handler above was connected, so the clear button's first
    // state has to be set by hand.
    m_clear->setVisible(!m_field->text().isEmpty());

    playDialogOpening(this, kOpenMs);
}

ChangeQuantity* ChangeQuantity::ask(ModalHost& modals, const QString& title, double value, bool isPrice,
                                    std::function<void(double)> onChange, ChangeQuantityOptions options)
{
    auto* dialog = new ChangeQuantity(title, value, isPrice, std::move(onChange), std::move(options));
    modals.open(dialog);
    return dialog;
}

// The message is worded here, with the price already formatted, so validateAndSubmit can show it
// without knowing what the minimum stands for.
ChangeQuantityOptions::Minimum ChangeQuantity::minimumSellPrice(double price)
{
    return {price, SellTexts::of().editorBelowMinimumPrice(DoubleActions::formatCurrency(price))};
}

const NumberRule& ChangeQuantity::rule() const { return m_rule; }

// Serves both the field's first text and the row with the current value, so the two agree. Whole
// quantities get a decimal part: 3 becomes "3.0", while 2.5 stays "2.5".
QString ChangeQuantity::startText(double value, const NumberRule& rule)
{
    // A price as the cart shows it, in cents, whatever decimals it may be given.
    if (rule.kind == NumberRule::Kind::Amount) return numberText(value, NumberRule::amount());
    // A quantity computed as 2.9999999999999996 shows as 3.0.
    QString text = numberText(value, rule);
    if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
    return text;
}

// hideError leaves the old text in the label, so the hidden row is what tells that there is no
// error.
QString ChangeQuantity::errorText() const { return m_errorRow->isHidden() ? QString() : m_error->text(); }

QString ChangeQuantity::currentText() const { return m_current ? m_current->text() : QString(); }

// An earlier message, such as the one for the minimum, goes away with the next key unless the
// field still refuses its text. m_retyped is set directly because a key added from code does not
// fire textEdited.
void ChangeQuantity::pressKey(QChar key)
{
    if (m_field->faultText().isEmpty()) hideError();
    m_retyped = true;
    m_field->appendRounding(key);
    m_field->setFocus();
}

// An emptied field counts as edited, so confirming it gives the invalid message and not the
// original value.
void ChangeQuantity::clearField()
{
    m_retyped = true;
    m_field->clear();
    hideError();
    m_field->setFocus();
}

// The isClosing test keeps a second Enter during closing from calling the callback again. The
// checks run in order: the text must read as a number, then the number must reach the minimum.
// Either failure leaves the dialog open with the callback uncalled.
void ChangeQuantity::validateAndSubmit()
{
    if (isClosing()) return;
    const SellTexts& s = SellTexts::of();
    const QString invalid = m_isPrice ? s.editorInvalidPrice() : s.editorInvalidQuantity();
    const NumberReading typed = m_field->reading();
    if (!typed.ok()) {
        // A refused text keeps its word; a blank or unfinished one the mode's message.
        const QString word = m_field->faultText();
        showError(word.isEmpty() ? invalid : word, !word.isEmpty());
        return;
    }
    // Untouched, the number is the one the editor was opened with, not its rounding.
    const double number = m_retyped ? *typed.value : m_value;
    // The small tolerance lets a number pass that misses the minimum only by floating-point error:
    // with a minimum of 10, 9.9999999999 is accepted and 9.99 is refused.
    if (m_options.minimum && number + 1e-9 < m_options.minimum->value) {
        showError(m_options.minimum->message, true);
        return;
    }
    if (m_onChange) m_onChange(number);
    done(number);
}

// keepMessage says whether the message outlasts the shake. A call during a running shake replaces
// the text and that flag but starts no second animation.
void ChangeQuantity::showError(const QString& message, bool keepMessage, bool shake)
{
    m_error->setText(message);
    m_errorRow->setVisible(true);
    m_showingError = true;
    m_keepMessage = keepMessage;
    restyleField();
    if (m_shaking || !shake) return;
    m_shaking = true;
    TransformFadeEffect* effect = transformFade(this);
    animateValue(this, kShakeMs, 0, 1, QEasingCurve::OutElastic, [this, effect](qreal s) {
        // The offset is 0 at s = 0 and s = 1 and 2.5 pixels at s = 0.5. The comparison guards the
        // captured pointer: Qt deletes an effect when another one is installed on the widget, so
        // it is used only while still in place.
        if (graphicsEffect() == effect) effect->setOffset(QPointF(10 * s * (1 - s), 0));
        if (s < 1) return;
        m_shaking = false;
        if (graphicsEffect() == effect) setGraphicsEffect(nullptr);
        // The floor's message names the minimum: it stays until the next edit.
        if (!m_keepMessage) hideError();
    });
}

// Runs on many key presses, so it returns before restyling when no error was showing. The flag
// must be cleared before restyleField, which reads it.
void ChangeQuantity::hideError()
{
    m_errorRow->setVisible(false);
    if (!m_showingError) return;
    m_showingError = false;
    m_keepMessage = false;
    restyleField();
}

// Both looks have a border 2 pixels wide, transparent in the normal one, so the number does not
// shift when an error or the focus colours it.
void ChangeQuantity::restyleField()
{
    const QString red = theme::css(theme::kError);
    m_field->setStyleSheet(
        m_showingError
            ? QStringLiteral("QLineEdit { color: %1; background: %2; border: 2px solid %1; border-radius: 12px;"
                             " font-size: 28px; font-weight: bold; padding: 8px; }")
                  .arg(red, theme::css(theme::kError, 0.06))
            : QStringLiteral("QLineEdit { color: %1; background: #F4F6F7; border: 2px solid transparent;"
                             " border-radius: 12px; font-size: 28px; font-weight: bold; padding: 8px; }"
                             " QLineEdit:focus { border-color: %2; }")
                  .arg(theme::css(theme::kPrimary), m_accent.name()));
}

}  // namespace korval
