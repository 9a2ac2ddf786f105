/*
 * Shows the invoice options held by the app state, in one card for fast sell mode and one for
 * order numbers, and stores each edit back there. The page keeps no copy of its own: an edit takes
 * the current options, changes one field and passes the whole set to setInvoiceOptions. rebuild
 * then copies the stored options into the widgets, after each attempt to store and whenever the
 * app state signals a change. Switches store at once, the counter only on Return or its button.
 */
#include "korval_pos/screens/settings/invoice_options_page.h"

#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/settings_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/widgets/data_guard.h"
#include "korval_pos/widgets/animations.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/fields/field_error.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/scroll_body.h"
#include "korval_pos/widgets/settings/settings_switch.h"
#include "korval_pos/widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace korval {

namespace {

// Returns the card and, through column, the layout inside it. The caller adds the card to the page
// and then fills column.
QWidget* card(QWidget* parent, QVBoxLayout*& column)
{
    auto* w = new QWidget(parent);
    w->setObjectName(QStringLiteral("panelCard"));
    theme::styleAsCard(w);
    column = new QVBoxLayout(w);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    return w;
}

QLabel* heading(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: bold;"));
    return label;
}

// The heading's lightning, crossed out by a slash while fast sell mode is off: the
// heading's words stay whole and readable.
QPixmap lightning(bool crossed, qreal ratio)
{
    const int side = 24;
    // The pixmap is sized in device pixels but drawn in 24 by 24 logical units: at ratio 2 it
    // holds 48 by 48 pixels, and the slash still runs from (4, 4) to (20, 20).
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new QPixmap has undefined content, so it is cleared before painting.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    font.setPixelSize(18);
    p.setFont(font);
    const QColor colour = crossed ? QColor(0x9E, 0x9E, 0x9E) : QColor(0xF5, 0x9E, 0x0B);
    p.setPen(colour);
    p.drawText(QRect(0, 0, side, side), Qt::AlignCenter, QStringLiteral("⚡"));
    if (crossed) {
        p.setPen(QPen(QColor(0x75, 0x75, 0x75), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(side - 4, side - 4));
    }
    return pixmap;
}

}  // namespace

// Creates the widgets once, without texts or states; the closing rebuild supplies both, and later
// ones only refresh them. The switchRow lambda hands its new widgets back through its reference
// and pointer parameters, which is how the members get set.
InvoiceOptionsPage::InvoiceOptionsPage(AppProvider& app, QWidget* parent) : QWidget(parent), m_app(app)
{
    setObjectName(QStringLiteral("invoiceOptionsPage"));
    (new QVBoxLayout(this))->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(20);

    // A switch row: the toggle mark, the title (and a line under it when given), the switch.
    const auto switchRow = [body](QVBoxLayout* into, QLabel*& title, QLabel** hint, SettingsSwitch*& toggle,
                                  const QString& name) {
        auto* row = new QHBoxLayout;
        auto* mark = new QLabel(QStringLiteral("⏻"), body);
        mark->setStyleSheet(QStringLiteral("font-size: 20px; color: %1;").arg(theme::css(theme::kPrimary)));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        title = new QLabel(body);
        title->setStyleSheet(QStringLiteral("font-weight: 600;"));
        texts->addWidget(title);
        // The order number row passes null here and gets no second line.
        if (hint) {
            *hint = new QLabel(body);
            (*hint)->setStyleSheet(QStringLiteral("color: #757575;"));
            texts->addWidget(*hint);
        }
        toggle = new SettingsSwitch(body);
        toggle->setObjectName(name);
        row->addWidget(mark);
        row->addSpacing(8);
        row->addLayout(texts, 1);
        row->addWidget(toggle);
        into->addLayout(row);
    };
    QVBoxLayout* fast = nullptr;
    column->addWidget(card(body, fast));
    m_fastHeading = heading(body);
    m_fastIcon = new QLabel(body);
    m_fastIcon->setObjectName(QStringLiteral("fastSellIcon"));
    auto* fastHead = new QHBoxLayout;
    fastHead->setSpacing(6);
    fastHead->addWidget(m_fastIcon);
    fastHead->addWidget(m_fastHeading, 1);
    fast->addLayout(fastHead);
    switchRow(fast, m_fastTitle, &m_fastHint, m_fastSell, QStringLiteral("fastSellSwitch"));

    QVBoxLayout* order = nullptr;
    column->addWidget(card(body, order));
    m_orderHeading = heading(body);
    order->addWidget(m_orderHeading);
    switchRow(order, m_orderTitle, nullptr, m_orderNo, QStringLiteral("orderNoSwitch"));
    m_counterLabel = new QLabel(body);
    m_counterLabel->setStyleSheet(QStringLiteral("color: #424242; font-weight: 600;"));
    order->addWidget(m_counterLabel);
    auto* counterRow = new QHBoxLayout;
    m_counter = new NumberField(NumberRule::count(kCounterMaximum), body);
    m_counter->setObjectName(QStringLiteral("orderNoCounter"));
    m_counter->setMinimumHeight(40);
    m_saveCounter = new QPushButton(body);
    m_saveCounter->setObjectName(QStringLiteral("saveOrderNoCounter"));
    m_saveCounter->setMinimumHeight(40);
    counterRow->addWidget(m_counter, 1);
    counterRow->addWidget(m_saveCounter);
    order->addLayout(counterRow);
    m_counterFault = makeFieldError(body);
    showNumberFaults(m_counter, m_counterFault);
    order->addWidget(m_counterFault);
    column->addStretch(1);
    addScrollingBody(this, body);

    // A switch is stored at once, the other values as they are.
    const auto storeSwitch = [this](bool InvoiceOptionsDetails::*field, bool on) {
        // setInvoiceOptions takes the complete set, so the change starts from a copy of the
        // current one; the member pointer picks the single field to alter.
        InvoiceOptionsDetails options = m_app.invoiceOptions();
        options.*field = on;
        std::optional<Refusal> refused;
        guardData([&] {
            if (const Outcome<Done> saved = m_app.setInvoiceOptions(options); !saved) refused = saved.refusal();
        });
        // Runs after a refusal too, which puts the switch back to the stored value before the
        // message appears.
        rebuild();
        if (refused) FloatingMessage::show(this, refusalText(*refused), FloatingMessage::Kind::Error);
    };
    // By Qt's button convention clicked follows a press, while toggled would also follow the
    // setChecked in rebuild and store again.
    connect(m_fastSell, &SettingsSwitch::clicked, this,
            [storeSwitch](bool on) { storeSwitch(&InvoiceOptionsDetails::fastSellMode, on); });
    connect(m_orderNo, &SettingsSwitch::clicked, this,
            [storeSwitch](bool on) { storeSwitch(&InvoiceOptionsDetails::orderNoEnabled, on); });
    // Return saves without a success message, the button with one; a refusal is shown either way.
    connect(m_counter, &QLineEdit::returnPressed, this, [this] { saveCounter(false); });
    connect(m_saveCounter, &QPushButton::clicked, this, [this] { saveCounter(true); });
    connect(&m_app, &AppProvider::changed, this, &InvoiceOptionsPage::rebuild);
    rebuild();
}

// Plays the entrance once, on the first show. The flag is set before the timer starts, so a quick
// second show queues nothing more. The zero delay lets the current show finish first, and with the
// page as context the call is dropped if the page is destroyed.
void InvoiceOptionsPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_faded) return;
    m_faded = true;
    QTimer::singleShot(0, this, [this] { enterThenDropEffect(this, 600, QEasingCurve::OutCubic); });
}

QString InvoiceOptionsPage::counterFault() const { return fieldErrorText(m_counterFault); }

// Stores the counter, but only while order numbers are enabled. A blank field passes the fault
// check and, having no value, is stored as 1; "12" is stored as 12. The success message needs
// three things: no refusal, guardData returning true, and announce.
void InvoiceOptionsPage::saveCounter(bool announce)
{
    if (!m_app.invoiceOptions().orderNoEnabled) return;
    const NumberReading typed = m_counter->reading();
    // A text the field refuses stays, with its word; nothing is stored.
    if (!typed.ok() && typed.fault != NumberFault::Blank) return;
    InvoiceOptionsDetails options = m_app.invoiceOptions();
    options.orderNoCounter = typed.value ? static_cast<int>(*typed.value) : 1;
    std::optional<Refusal> refused;
    const bool ran = guardData([&] {
        if (const Outcome<Done> saved = m_app.setInvoiceOptions(options); !saved) refused = saved.refusal();
    });
    rebuild();
    if (refused)
        FloatingMessage::show(this, refusalText(*refused), FloatingMessage::Kind::Error);
    else if (ran && announce)
        FloatingMessage::show(this, CommonTexts::of().savedSuccessfully(), FloatingMessage::Kind::Success);
}

// Copies the texts in the current language and the stored options into the widgets. The icon is
// drawn afresh each time, at the pixel ratio the page has now.
void InvoiceOptionsPage::rebuild()
{
    const SettingsTexts& s = SettingsTexts::of();
    const InvoiceOptionsDetails& options = m_app.invoiceOptions();
    m_fastHeading->setText(s.fastSellMode());
    // The lightning is crossed out while the mode is off.
    m_fastIcon->setPixmap(lightning(!options.fastSellMode, devicePixelRatioF()));
    // Keeps the drawn state readable from the label without looking at its pixels.
    m_fastIcon->setProperty("crossed", !options.fastSellMode);
    m_fastTitle->setText(s.fastSellMode());
    m_fastHint->setText(s.fastSellHint());
    m_fastSell->setChecked(options.fastSellMode);
    m_orderHeading->setText(s.orderNoSettings());
    m_orderTitle->setText(s.enableOrderNo());
    m_orderNo->setChecked(options.orderNoEnabled);
    m_counterLabel->setText(s.orderNoCounter());
    // Replaces whatever the field holds, so after a blank entry was stored it reads "1".
    m_counter->setText(QString::number(options.orderNoCounter));
    m_counter->setEnabled(options.orderNoEnabled);
    m_saveCounter->setText(s.save());
    m_saveCounter->setEnabled(options.orderNoEnabled);
}

}  // namespace korval
