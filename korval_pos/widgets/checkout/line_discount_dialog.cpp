/*
 * Builds the discount editor around one number, m_currentDiscount, the discount per unit with tax.
 * Typing in the active field or tapping a quick button sets it; validate() then derives m_error,
 * and refresh() redraws the message and the preview. Depending on allowsDiscount(), the
 * constructor builds either the whole editor or a notice in its place. In the second case the
 * field, mode and preview pointers stay null, so the methods that use them are called only from
 * the editor's branch and its controls.
 */
#include "korval_pos/widgets/checkout/line_discount_dialog.h"

#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/l10n/sell_texts.h"
#include "korval_pos/widgets/animations.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/documents/document_totals.h"
#include "korval_shared/utils/extensions.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace korval {

namespace {

constexpr int kOpenMs = 250;
const QColor kGreen{0x2E, 0x7D, 0x32};
const QColor kOrange{0xEF, 0x6C, 0x00};

// "210.00 SDG": the figure first in both languages, then the shop's currency.
QString amountText(double value) { return DoubleActions::formatCurrency(value) + QStringLiteral(" ") + KitTexts::of().currencySign(); }

NumberField* numberField(const NumberRule& rule, QWidget* parent)
{
    auto* field = new NumberField(rule, parent);
    // Click focus only: the Tab key does not move into the field.
    field->setFocusPolicy(Qt::ClickFocus);
    field->setMinimumHeight(40);
    field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #CFD8DC; border-radius: 10px; padding: 0 10px;"
                                        " font-size: 16px; background: white; }"
                                        "QLineEdit:focus { border: 2px solid %1; }")
                             .arg(theme::css(theme::kBrand)));
    return field;
}

// The label, then the field with its suffix at the end.
QWidget* fieldRow(QWidget* parent, const QString& label, NumberField* field, const QString& suffix)
{
    auto* row = new QWidget(parent);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* caption = new QLabel(label, row);
    caption->setStyleSheet(QStringLiteral("font-weight: 600; color: #455A64;"));
    column->addWidget(caption);
    auto* line = new QHBoxLayout();
    // The field was created with the dialog as its parent. Under the row, hiding the row hides
    // caption, field and suffix together, which setPercentMode() relies on.
    field->setParent(row);
    line->addWidget(field, 1);
    auto* unit = new QLabel(suffix, row);
    unit->setStyleSheet(QStringLiteral("color: #607D8B; font-weight: 600;"));
    line->addWidget(unit);
    column->addLayout(line);
    return row;
}

}  // namespace

ItemDiscountDialog::ItemDiscountDialog(const SellItem& line, const std::optional<ItemUnit>& unit,
                                       std::function<void(double)> onApply, QWidget* parent)
    : DialogCard(parent), m_line(line), m_onApply(std::move(onApply))
{
    const SellTexts& s = SellTexts::of();
    // Everything per unit and tax included, as the cashier sees the catalogue's prices.
    m_originalPrice = m_line.priceWithTax();
    // Must be set before the layout is built, because allowsDiscount() reads it to choose what to
    // build. A missing unit counts as one with a minimum price of 0.
    m_maxDiscount = m_line.maxDiscountWithTax(unit ? unit->minSellPrice : 0);
    // Starts from the discount the line already carries, so reopening the dialog shows it in the
    // fields and the preview.
    m_currentDiscount = m_line.unitAmounts().discountWithTax;

    setObjectName(QStringLiteral("lineDiscount"));
    theme::styleAsCard(this, 18);
    setFixedWidth(430);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 18);
    column->setSpacing(12);

    auto* header = new QHBoxLayout();
    auto* icon = new QLabel(QStringLiteral("%"), this);
    icon->setAlignment(Qt::AlignCenter);
    icon->setFixedSize(34, 34);
    icon->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 17px; font-weight: bold;"
                                       " font-size: 16px;")
                            .arg(theme::css(theme::kBrand)));
    auto* title = new QLabel(s.lineDiscountTitle(), this);
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: bold; color: #263238;"));
    m_close = new QToolButton(this);
    m_close->setText(QStringLiteral("✕"));
    m_close->setAutoRaise(true);
    m_close->setCursor(Qt::PointingHandCursor);
    // The application's buttons write white.
    m_close->setStyleSheet(QStringLiteral("QToolButton { color: #607D8B; background: transparent; border: none;"
                                          " font-size: 16px; padding: 4px; }"));
    header->addWidget(icon);
    header->addSpacing(6);
    header->addWidget(title, 1);
    header->addWidget(m_close);
    column->addLayout(header);

    if (allowsDiscount()) {
        auto* modes = new QWidget(this);
        modes->setObjectName(QStringLiteral("discountModes"));
        // Lets the plain QWidget paint its style sheet background. The selector by object name
        // keeps that background off the buttons inside.
        modes->setAttribute(Qt::WA_StyledBackground);
        modes->setStyleSheet(QStringLiteral("#discountModes { background: #ECEFF1; border-radius: 12px; }"));
        auto* modeRow = new QHBoxLayout(modes);
        modeRow->setContentsMargins(4, 4, 4, 4);
        modeRow->setSpacing(4);
        m_amountMode = new QPushButton(QStringLiteral("¤  ") + s.lineDiscountAmountMode(), modes);
        m_percentModeButton = new QPushButton(QStringLiteral("%  ") + s.lineDiscountPercentMode(), modes);
        // The two buttons are checkable but in no exclusive group; setPercentMode() keeps exactly
        // one of them checked.
        for (QPushButton* b : {m_amountMode, m_percentModeButton}) {
            b->setCheckable(true);
            b->setMinimumHeight(36);
            b->setCursor(Qt::PointingHandCursor);
            b->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 9px; background: transparent;"
                                            " color: #546E7A; font-weight: 600; }"
                                            "QPushButton:checked { background: %1; color: white; }")
                                 .arg(theme::css(theme::kBrand)));
            modeRow->addWidget(b, 1);
        }
        connect(m_amountMode, &QPushButton::clicked, this, [this] { setPercentMode(false); });
        connect(m_percentModeButton, &QPushButton::clicked, this, [this] { setPercentMode(true); });
        column->addWidget(modes);

        m_amount = numberField(NumberRule::amount(), this);
        m_percent = numberField(NumberRule::percent(), this);
        m_amountRow = fieldRow(this, s.lineDiscountAmountLabel(), m_amount, KitTexts::of(s).currencySign());
        m_percentRow = fieldRow(this, s.lineDiscountPercentLabel(), m_percent, QStringLiteral("%"));
        column->addWidget(m_amountRow);
        column->addWidget(m_percentRow);

        auto* quick = new QHBoxLayout();
        quick->setSpacing(6);
        for (int i = 0; i < 5; ++i) {
            const bool max = i == 4;
            // Only the numbered marker is replaced, so "%1%" with 5 becomes "5%".
            auto* b = new QPushButton(max ? s.lineDiscountMax() : QStringLiteral("%1%").arg(kQuickPercents[i]), this);
            b->setMinimumHeight(34);
            b->setCursor(Qt::PointingHandCursor);
            // A tap leaves the keyboard focus where it is, so the cashier can go on typing in the
            // field.
            b->setFocusPolicy(Qt::NoFocus);
            // The five share the row: no width of the application's buttons.
            b->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 9px; color: %1;"
                                            " background: %2; font-weight: 600; padding: 0 8px; min-width: 0; }"
                                            "QPushButton:hover { background: %3; }")
                                 .arg(theme::css(max ? kOrange : theme::kBrand),
                                      theme::css(max ? kOrange : theme::kBrand, 0.06),
                                      theme::css(max ? kOrange : theme::kBrand, 0.14)));
            if (max) {
                connect(b, &QPushButton::clicked, this, [this] { takeQuick(m_maxDiscount); });
            } else {
                const int p = kQuickPercents[i];
                // The percentage is capped at the maximum: with a price of 200 and a maximum of
                // 25, the 15 % button computes 30 and takes 25. The dialog's members are read at
                // the click, while p is captured by value because the loop variable is gone by
                // then.
                connect(b, &QPushButton::clicked, this,
                        [this, p] { takeQuick(std::min(m_originalPrice * p / 100, m_maxDiscount)); });
            }
            // The stretch factors add up to 6, so the maximum button, with the longer label, gets
            // about twice the width of a percentage button.
            quick->addWidget(b, max ? 2 : 1);
            m_quick[i] = b;
        }
        column->addLayout(quick);

        m_errorBox = new QLabel(this);
        m_errorBox->setWordWrap(true);
        m_errorBox->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3;"
                                                 " border-radius: 10px; padding: 8px 10px; font-weight: 600; }")
                                      .arg(theme::css(theme::kError), theme::css(theme::kError, 0.07),
                                           theme::css(theme::kError, 0.35)));
        // Hidden until refresh() finds a message, so an empty box takes no room in the column.
        m_errorBox->hide();
        column->addWidget(m_errorBox);

        auto* preview = new QWidget(this);
        preview->setObjectName(QStringLiteral("discountPreview"));
        preview->setAttribute(Qt::WA_StyledBackground);
        preview->setStyleSheet(QStringLiteral("#discountPreview { background: #F5F7F8; border-radius: 12px; }"));
        auto* previewColumn = new QVBoxLayout(preview);
        previewColumn->setContentsMargins(14, 10, 14, 10);
        previewColumn->setSpacing(6);
        // Adds one caption and value pair to the preview and returns the value label, which starts
        // empty and is filled by refresh().
        const auto previewRow = [preview, previewColumn](const QString& label, const QString& valueStyle) {
            auto* row = new QHBoxLayout();
            auto* caption = new QLabel(label, preview);
            caption->setStyleSheet(QStringLiteral("color: #455A64;"));
            auto* value = new QLabel(preview);
            value->setStyleSheet(valueStyle);
            // Trailing follows the layout direction: the figure stands at the right in a
            // left-to-right language and at the left in a right-to-left one.
            value->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
            row->addWidget(caption);
            row->addWidget(value, 1);
            previewColumn->addLayout(row);
            return value;
        };
        m_totalDiscount = previewRow(s.lineDiscountTotal(),
                                     QStringLiteral("color: %1; font-weight: bold;").arg(theme::css(kGreen)));
        auto* divider = new QFrame(preview);
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color: #CFD8DC;"));
        previewColumn->addWidget(divider);
        m_finalTotal = previewRow(s.lineDiscountFinalTotal(),
                                  QStringLiteral("color: #263238; font-weight: bold; font-size: 16px;"));
        column->addWidget(preview);
    } else {
        // Stands in for the whole editor. The header and the buttons are still there, so the
        // dialog can be closed as usual.
        auto* notice = new QLabel(QStringLiteral("ⓘ  ") + s.lineDiscountNotAllowed(), this);
        notice->setObjectName(QStringLiteral("noDiscountNotice"));
        notice->setWordWrap(true);
        notice->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3;"
                                             " border-radius: 10px; padding: 12px; font-weight: 600; }")
                                  .arg(theme::css(kOrange), theme::css(kOrange, 0.08), theme::css(kOrange, 0.4)));
        column->addWidget(notice);
    }

    auto* buttons = new QHBoxLayout();
    m_cancel = new QPushButton(s.cancel(), this);
    m_apply = new QPushButton(s.lineDiscountApply(), this);
    for (QPushButton* b : {m_cancel, m_apply}) {
        b->setMinimumHeight(44);
        b->setCursor(Qt::PointingHandCursor);
    }
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #455A64; border: 1px solid #B0BEC5;"
                                           " border-radius: 12px; }"));
    m_apply->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 12px;"
                                          " font-weight: 600; } QPushButton:disabled { background: #CFD8DC; }")
                               .arg(theme::css(theme::kBrand)));
    // Depends only on whether the line allows a discount at all. With a validation message on
    // screen the button stays enabled, and apply() itself refuses.
    m_apply->setEnabled(allowsDiscount());
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_apply, 1);
    column->addLayout(buttons);

    connect(m_close, &QToolButton::clicked, this, [this] { done(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(); });
    connect(m_apply, &QPushButton::clicked, this, [this] { apply(); });

    if (allowsDiscount()) {
        // Both fields are written before anyone listens: opening validates nothing.
        updateTextFields();
        setPercentMode(false);
        // An empty field is a discount of 0; a text the field refuses is none, and says why.
        connect(m_amount, &QLineEdit::textChanged, this, [this] {
            // updateTextFields() writes both fields, so the one that is not active must not set
            // the discount. For 10 off a price of 30 the percent field reads 33.33, which would
            // turn the discount into 9.999; in amount mode that text is ignored and 10 stays.
            if (m_percentMode) return;
            m_currentDiscount = m_amount->value().value_or(0);
            validate();
            refresh();
        });
        connect(m_percent, &QLineEdit::textChanged, this, [this] {
            if (!m_percentMode) return;
            // The percentage is taken of the original price, not of an already reduced one: 15 on
            // a price of 200 gives 30.
            m_currentDiscount = m_originalPrice * m_percent->value().value_or(0) / 100;
            validate();
            refresh();
        });
        // No handler was connected when the fields were written, so the preview has to be filled
        // once here.
        refresh();
    }

    TransformFadeEffect* effect = transformFade(this);
    // Set before the animation starts, so that the card is not painted at full opacity first.
    effect->setOpacity(0);
    // The progress t runs from 0 to 1, so the card grows from 92 % to its full size while it fades
    // in; at t = 0.5 the scale is 0.96.
    enterThenDropEffect(this, kOpenMs, QEasingCurve::OutCubic, [](TransformFadeEffect* e, qreal t) {
        e->setOpacity(t);
        e->setScale(0.92 + 0.08 * t);
    });
}

ItemDiscountDialog* ItemDiscountDialog::open(ModalHost& modals, const SellItem& line,
                                             const std::optional<ItemUnit>& unit, std::function<void(double)> onApply)
{
    auto* dialog = new ItemDiscountDialog(line, unit, std::move(onApply));
    modals.open(dialog);
    return dialog;
}

QString ItemDiscountDialog::errorText() const { return m_error; }

// Without an editor there is no preview label, and the text is empty; finalTotalText() does the
// same.
QString ItemDiscountDialog::totalDiscountText() const { return m_totalDiscount ? m_totalDiscount->text() : QString(); }

QString ItemDiscountDialog::finalTotalText() const { return m_finalTotal ? m_finalTotal->text() : QString(); }

QPushButton* ItemDiscountDialog::quickButton(int index) const
{
    // Besides an index out of range, a line that allows no discount also gives null, since its
    // quick buttons were never created.
    return index >= 0 && index < 5 ? m_quick[index] : nullptr;
}

void ItemDiscountDialog::setPercentMode(bool on)
{
    // Only which field shows and drives the discount changes; the discount stays.
    m_percentMode = on;
    // A click on the mode that is already active has just unchecked its button. Setting both
    // states here checks it again.
    m_amountMode->setChecked(!on);
    m_percentModeButton->setChecked(on);
    m_amountRow->setVisible(!on);
    m_percentRow->setVisible(on);
}

void ItemDiscountDialog::updateTextFields()
{
    // Computed before either field is written, because writing the amount can change
    // m_currentDiscount through its handler. A price of 0 gives 0 instead of a division by zero;
    // 30 off 200 gives 15.
    const double percent = m_originalPrice > 0 ? m_currentDiscount / m_originalPrice * 100 : 0;
    // The field of the active mode reads its new text back: the discount becomes what
    // the cashier sees written.
    m_amount->setText(fixedDecimals(m_currentDiscount, 2));
    m_percent->setText(fixedDecimals(percent, 2));
}

// The exact discount goes in first, and the active field then replaces it with its two-decimal
// text: 10 % of 12.34 is 1.234, the amount field shows 1.23, and 1.23 becomes the discount.
void ItemDiscountDialog::takeQuick(double discount)
{
    m_currentDiscount = discount;
    updateTextFields();
    // QLineEdit emits textChanged only when the text differs. If the field already showed this
    // value no handler ran, so the message and the preview are brought up to date here.
    validate();
    refresh();
}

void ItemDiscountDialog::validate()
{
    const SellTexts& s = SellTexts::of();
    // Asked first because a refused text reads as no value and so leaves the discount at 0, which
    // would pass both range checks below. Only the active field is asked; a fault in the hidden
    // one does not count.
    const QString refused = (m_percentMode ? m_percent : m_amount)->faultText();
    // Amounts are typed to the cent: float noise never counts as over the maximum.
    if (!refused.isEmpty()) m_error = refused;
    else if (m_currentDiscount > m_maxDiscount + 1e-9) m_error = s.lineDiscountExceedsMax();
    else if (m_currentDiscount < 0) m_error = s.lineDiscountInvalid();
    else m_error.clear();
}

// Uses the message as validate() left it, so after a change validate() has to run first.
void ItemDiscountDialog::refresh()
{
    m_errorBox->setText(QStringLiteral("⚠  ") + m_error);
    m_errorBox->setVisible(!m_error.isEmpty());
    // The figures the receipt will print for the line with this discount.
    SellItem discounted = m_line;
    // The discount goes into a copy; m_line keeps the one it was opened with, and the result
    // leaves the dialog only through onApply.
    discounted.setDiscountWithTax(m_currentDiscount);
    // The discount is held per unit, so the total multiplies it by the quantity before rounding:
    // 10 on a quantity of 3 shows 30. Rounding the unit first could shift the total.
    m_totalDiscount->setText(amountText(roundMoney(discounted.unitAmounts().discountWithTax * discounted.qty)));
    m_finalTotal->setText(amountText(saleLineFigures(discounted).total));
    // The message comes and goes: the card keeps its centre.
    const int before = height();
    adjustSize();
    // Half of the growth goes upwards: a card that grows from 500 to 540 pixels moves up by 20.
    // Before the dialog is shown there is no place on screen to keep, so it is not moved.
    if (isVisible()) move(x(), y() - (height() - before) / 2);
}

void ItemDiscountDialog::apply()
{
    // With a message showing, a click does nothing and the dialog stays open for a correction.
    if (!allowsDiscount() || !m_error.isEmpty()) return;
    // The callback may be empty, in which case the dialog just closes. It receives the discount
    // per unit, not the line's total.
    if (m_onApply) m_onApply(m_currentDiscount);
    done();
}

}  // namespace korval
