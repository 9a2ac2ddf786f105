/*
 * Lays out a row of payment buttons and links and passes their clicks on as callbacks or signals.
 * fillActionBar() builds the buttons without labels; ActionButtonsBar keeps the pointers, connects
 * the links to its signals and sets the texts in retranslate(). The order of PaymentKind::all()
 * ties it together: buttons, labels and the lookup by kind match by position. Each button restyles
 * itself when its enabled state changes.
 */
#include "korval_pos/widgets/sell/action_buttons_bar.h"

#include "korval_pos/l10n/sell_texts.h"
#include "korval_pos/widgets/sales/sale_type_style.h"
#include "korval_pos/widgets/sell/kbd_chip.h"
#include "korval_pos/widgets/theme.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

namespace korval {

namespace {

const QColor kCashGreen{0x2E, 0x7D, 0x32};
const QColor kDepositTeal{0x00, 0x83, 0x8F};
const QColor kDualAmber{0xFF, 0x8F, 0x00};
const QColor kDelayedRed{0xC6, 0x28, 0x28};
const QColor kLinkColour{0x45, 0x5A, 0x64};
const QColor kDisabledGrey{0xB0, 0xB0, 0xB0};

}  // namespace

SellActionButton::SellActionButton(const QString& icon, const QString& keyText, const QColor& colour, Style style,
                                   QWidget* parent)
    : QPushButton(parent), m_colour(colour), m_style(style)
{
    // The content is three child labels in a layout, not the button's own text or icon, so that
    // each part can be styled separately.
    setFocusPolicy(Qt::NoFocus);  // the shortcuts and the scanner keep the keyboard
    auto* row = new QHBoxLayout(this);
    // The button is as wide as its icon, label and key cap need, in either language.
    row->setSizeConstraint(QLayout::SetMinimumSize);
    // The payment styles get 9 px above and below, the links only 5.
    const int vertical = style == Style::Filled || style == Style::Outlined ? 9 : 5;
    row->setContentsMargins(12, vertical, 12, vertical);
    row->setSpacing(8);
    m_icon = new QLabel(icon, this);
    m_label = new QLabel(this);
    m_chip = new KbdChip(keyText, colour, style == Style::Filled, this);
    // Mouse events fall through the three labels, so a click on the icon, the text or the key cap
    // is a click on the button.
    for (QWidget* w : {static_cast<QWidget*>(m_icon), static_cast<QWidget*>(m_label), static_cast<QWidget*>(m_chip)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_icon);
    row->addWidget(m_label);
    row->addWidget(m_chip);
    // Last, because it writes to the style of all three children.
    restyle();
}

void SellActionButton::setLabel(const QString& text)
{
    m_label->setText(text);
    // The button's own text stays empty, so a screen reader needs the name set here.
    setAccessibleName(text);
}

QString SellActionButton::label() const { return m_label->text(); }
QString SellActionButton::keyText() const { return m_chip->text(); }

void SellActionButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    // EnabledChange also arrives when a parent is disabled or enabled. Only this event may
    // restyle: restyle() sets a style sheet, which itself sends a StyleChange here, so answering
    // every event would recurse.
    if (event->type() == QEvent::EnabledChange) restyle();
}

void SellActionButton::restyle()
{
    const bool on = isEnabled();
    // One grey stands in for the button's colour in the frame, the text and the key cap, so a
    // disabled button looks the same whatever its kind; m_colour is kept for when it is enabled
    // again.
    const QColor colour = on ? m_colour : kDisabledGrey;
    setCursor(on ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
    QString sheet;
    QString text = theme::css(colour);
    switch (m_style) {
    case Style::Filled:
        // darker(112) divides the brightness by 1.12, a slight shade under the pointer.
        sheet = QStringLiteral("QPushButton { background: %1; border: none; border-radius: 10px; }"
                               "QPushButton:hover { background: %2; }")
                    .arg(theme::css(colour), theme::css(colour.darker(112)));
        // The colour is already the background here, so the text cannot use it as the other styles
        // do.
        text = QStringLiteral("white");
        break;
    case Style::Outlined:
        sheet = QStringLiteral("QPushButton { background: white; border: 2px solid %1; border-radius: 10px; }"
                               "QPushButton:hover { background: %2; }")
                    .arg(theme::css(colour), theme::css(colour, 0.08));
        break;
    case Style::Plain:
    case Style::Warning:
        // Warning is drawn as Plain; what sets it apart is the red that fillActionBar() passes in.
        sheet = QStringLiteral("QPushButton { background: transparent; border: none; border-radius: 8px; }"
                               "QPushButton:hover { background: %1; }")
                    .arg(theme::css(colour, 0.10));
        break;
    }
    setStyleSheet(sheet);
    const QString label = QStringLiteral("color: %1; font-weight: 600; font-size: 14px; background: transparent;").arg(text);
    // The second font-size wins over the 14px in the shared rule, so only the icon is larger.
    m_icon->setStyleSheet(label + QStringLiteral("font-size: 16px;"));
    m_label->setStyleSheet(label);
    m_chip->setColour(colour, m_style == Style::Filled);
}

const QStringList& ActionButtonsBar::checkoutKinds()
{
    // Built once, at the first call, so the returned reference stays valid and positions in it do
    // not move.
    static const QStringList kinds = [] {
        QStringList stored;
        for (const PaymentKind kind : PaymentKind::all()) stored << kind.stored();
        return stored;
    }();
    return kinds;
}

ActionBarParts fillActionBar(QWidget& bar, const QString& objectName, const std::vector<ActionBarLink>& links,
                             const std::function<void(const QString& kind)>& pay)
{
    bar.setObjectName(objectName);
    // Without this attribute a QWidget subclass does not paint a background given by a style
    // sheet.
    bar.setAttribute(Qt::WA_StyledBackground);
    // The rule is bound to the object name, so the border and background do not spread to the
    // buttons inside.
    bar.setStyleSheet(QStringLiteral("#%1 { background: white; border-top: 1px solid #E0E0E0; }").arg(objectName));
    bar.setFixedHeight(ActionButtonsBar::kHeight);
    auto* row = new QHBoxLayout(&bar);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);

    using Style = SellActionButton::Style;
    struct Spec {
        const char* icon;
        QColor colour;
        Style style;
    };
    // In the order of the kinds.
    const Spec payments[] = {{"▤", kCashGreen, Style::Filled},
                             {"💳", kDepositTeal, Style::Filled},
                             {"⇆", kDualAmber, Style::Filled},
                             {"⏳", kDelayedRed, Style::Outlined}};
    ActionBarParts parts;
    for (std::size_t i = 0; i < PaymentKind::all().size(); ++i) {
        // Colour and icon are matched to the kind by position only: a change in the order of
        // PaymentKind::all() needs the same change in the table above.
        const Spec& spec = payments[i];
        const PaymentKind payment = PaymentKind::all()[i];
        auto* button = new SellActionButton(QString::fromUtf8(spec.icon), payment.keyLabel(), spec.colour, spec.style, &bar);
        const QString kind = payment.stored();
        // `pay` and `kind` are captured by value because clicks come long after this call has
        // returned. With the bar as context the connection ends with it.
        QObject::connect(button, &QPushButton::clicked, &bar, [pay, kind] { pay(kind); });
        parts.payments.push_back(button);
        row->addWidget(button);
    }
    // Takes the free width, which pushes the links to the far edge.
    row->addStretch(1);
    for (const ActionBarLink& link : links) {
        // Checked before the link is added, so the first link gets no line: three links have two
        // lines between them.
        if (!parts.links.empty()) {
            auto* line = new QFrame(&bar);
            line->setFrameShape(QFrame::VLine);
            line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
            line->setFixedHeight(24);
            row->addWidget(line);
        }
        auto* button = link.warning ? new SellActionButton(link.icon, link.key, kDelayedRed, Style::Warning, &bar)
                                    : new SellActionButton(link.icon, link.key, kLinkColour, Style::Plain, &bar);
        parts.links.push_back(button);
        row->addWidget(button);
    }
    return parts;
}

ActionButtonsBar::ActionButtonsBar(QWidget* parent) : QWidget(parent)
{
    const ActionBarParts parts =
        fillActionBar(*this, QStringLiteral("actionButtonsBar"),
                      {{QStringLiteral("🛎"), QStringLiteral("Shift+S")},
                       {QStringLiteral("🏷"), QStringLiteral("F6")},
                       {QStringLiteral("↻"), QStringLiteral("Shift+R"), true}},
                      [this](const QString& kind) { emit checkoutRequested(kind); });
    m_payments = parts.payments;
    // The indexes follow the order of the three links passed above; a new link in between shifts
    // them.
    m_services = parts.links[0];
    m_preview = parts.links[1];
    m_reset = parts.links[2];
    connect(m_services, &QPushButton::clicked, this, &ActionButtonsBar::searchServicesRequested);
    connect(m_preview, &QPushButton::clicked, this, &ActionButtonsBar::pricePreviewRequested);
    connect(m_reset, &QPushButton::clicked, this, &ActionButtonsBar::resetRequested);
    // fillActionBar() leaves the buttons unlabelled, so the first texts are set here.
    retranslate();
}

void ActionButtonsBar::retranslate()
{
    const SellTexts& s = SellTexts::of();
    for (std::size_t i = 0; i < m_payments.size(); ++i) m_payments[i]->setLabel(paymentLabel(PaymentKind::all()[i]));
    m_services->setLabel(s.sellSearchServices());
    m_preview->setLabel(s.sellPricePreview());
    m_reset->setLabel(s.sellReset());
}

void ActionButtonsBar::setPaymentEnabled(bool enabled)
{
    for (SellActionButton* button : m_payments) button->setEnabled(enabled);
}

SellActionButton* ActionButtonsBar::paymentButton(const QString& kind) const
{
    // An unknown kind gives nullptr. A known one is in range, since there is one payment button
    // for each entry of PaymentKind::all(), in the same order.
    const int i = checkoutKinds().indexOf(kind);
    return i < 0 ? nullptr : m_payments[static_cast<std::size_t>(i)];
}

}  // namespace korval
