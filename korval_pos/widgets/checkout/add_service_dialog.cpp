/*
 * Turns a typed price, a quantity and, for the customizable service, a name into one cart line.
 * Edits to these fields end in refresh, which builds the line with line(), fills the summary from
 * it and asks canAddService whether the add button may be used; addService emits the result of the
 * same line() and closes. The quantity in force lives in m_quantity, with its field as one way to
 * change it, while price and name are read straight from their fields. Focus on the price field,
 * watched by eventFilter, brings up the on-screen keypad, and the m_keypadLinger timer hides it
 * again.
 */
#include "korval_pos/widgets/checkout/add_service_dialog.h"

#include "korval_pos/l10n/catalogue_texts.h"
#include "korval_pos/l10n/sell_texts.h"
#include "korval_pos/widgets/animations.h"
#include "korval_pos/widgets/catalogue/catalogue_form_card.h"
#include "korval_pos/widgets/catalogue/service_form.h"
#include "korval_pos/widgets/checkout/checkout_card_parts.h"
#include "korval_pos/widgets/checkout/modern_keypad.h"
#include "korval_pos/widgets/currency_text.h"
#include "korval_pos/widgets/fields/field_error.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/documents/document_totals.h"
#include "korval_shared/models/buy_item.h"
#include "korval_shared/utils/extensions.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace korval {

namespace {

// The widest the dialog gets; sizeHint goes below it on a narrow host.
constexpr int kWidth = 550;
const QColor kMuted{0x6F, 0x79, 0x77};

// %1 is the colour of the focus border, so each use has to fill it in with arg().
const QString kFieldStyle = QStringLiteral("QLineEdit { background: #F7F9F9; border: 1px solid #D5DEDD; border-radius: 10px;"
                                           " padding: 8px 10px; font-size: 15px; }"
                                           "QLineEdit:focus { border: 2px solid %1; }");

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 600; color: #37474F;"));
    return label;
}

// The disabled colours matter for the minus button, which refresh switches off while the quantity
// is 1 or less.
QToolButton* stepButton(const QString& text, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setFixedSize(40, 40);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border: none; border-radius: 10px;"
                                         " font-size: 18px; font-weight: bold; }"
                                         "QToolButton:disabled { background: #EEF1F0; color: #B0BAB8; }")
                              .arg(theme::css(theme::kBrand, 0.1), theme::css(theme::kBrand)));
    return button;
}

}  // namespace

// Both names must match the constants for the service to count as customizable; with only one
// match it is treated as an ordinary service and m_name stays null. The widgets are built first
// and connected after, and refresh comes near the end because it reads the fields and writes to
// the summary labels and buttons, which must all exist by then.
AddServiceDialog::AddServiceDialog(const Item& service, QWidget* parent)
    : DialogCard(parent),
      m_service(service),
      m_customizable(service.name == ServiceForm::kOptionalName && service.nameEn == ServiceForm::kOptionalEnglishName),
      m_keypadLinger(new QTimer(this))
{
    const SellTexts& s = SellTexts::of();
    const CatalogueTexts& catalogue = CatalogueTexts::of(s);
    setObjectName(QStringLiteral("addService"));
    theme::styleAsCard(this, 20);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(m_scroll);
    body->setObjectName(QStringLiteral("addServiceBody"));
    // The id selector keeps the white background on the body itself; a bare rule would pass down
    // to the child widgets too.
    body->setStyleSheet(QStringLiteral("#addServiceBody { background: white; }"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(22, 18, 22, 20);
    column->setSpacing(14);

    // Header.
    const CardHeader header = makeCardHeader(body);
    header.icon->setText(QStringLiteral("🛎"));
    header.title->setText(catalogue.addService());
    header.subtitle->setText(s.addServiceSubtitle());
    m_close = header.close;
    column->addLayout(header.row);

    // The service card.
    auto* card = new QWidget(body);
    card->setObjectName(QStringLiteral("serviceCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#serviceCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
                            .arg(theme::css(theme::kBrand, 0.05), theme::css(theme::kBrand, 0.2)));
    auto* cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(14, 10, 14, 10);
    auto* cardTexts = new QVBoxLayout();
    cardTexts->setSpacing(2);
    auto* serviceName = new QLabel(service.displayName(), card);
    serviceName->setWordWrap(true);
    serviceName->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600; background: transparent;"));
    cardTexts->addWidget(serviceName);
    // A category that is absent or empty gets no label, so the card has no blank second row.
    if (service.categoryName && !service.categoryName->isEmpty()) {
        auto* category = new QLabel(*service.categoryName, card);
        category->setStyleSheet(QStringLiteral("font-size: 12px; color: %1; background: transparent;").arg(theme::css(kMuted)));
        cardTexts->addWidget(category);
    }
    cardRow->addLayout(cardTexts, 1);
    if (m_customizable) {
        auto* badge = new QLabel(s.addServiceCustomizable(), card);
        badge->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 8px; padding: 3px 8px;"
                                            " font-size: 11px; font-weight: 600;")
                                 .arg(theme::css(theme::kDeepOrange)));
        cardRow->addWidget(badge, 0, Qt::AlignVCenter);
    }
    column->addWidget(card);

    // The name of the customizable service.
    if (m_customizable) {
        column->addWidget(caption(s.addServiceName(), body));
        m_name = new QLineEdit(body);
        m_name->setPlaceholderText(s.addServiceNameHint());
        m_name->setStyleSheet(kFieldStyle.arg(theme::css(theme::kBrand)));
        column->addWidget(m_name);
        // The name decides whether the line may be added, so the add button has to be checked
        // again on each change.
        connect(m_name, &QLineEdit::textChanged, this, [this] { refresh(); });
        // Enter here moves on to the price instead of adding. m_price is created further down,
        // which works because the lambda reads the member only when the key is pressed.
        connect(m_name, &QLineEdit::returnPressed, this, [this] { m_price->setFocus(); });
    }

    // Price (twice as wide) and quantity.
    auto* amounts = new QGridLayout();
    amounts->setHorizontalSpacing(14);
    amounts->setVerticalSpacing(6);
    amounts->addWidget(caption(s.addServicePrice(), body), 0, 0);
    amounts->addWidget(caption(s.cartQuantity(), body), 0, 1);
    auto* priceBox = new QHBoxLayout();
    priceBox->setSpacing(6);
    m_price = new NumberField(NumberRule::amount(), body);
    m_price->setPlaceholderText(QStringLiteral("0.00"));
    m_price->setStyleSheet(kFieldStyle.arg(theme::css(theme::kBrand)));
    priceBox->addWidget(m_price, 1);
    priceBox->addWidget(new CurrencyText(std::nullopt, 14, QFont::Bold, body));
    amounts->addLayout(priceBox, 1, 0);
    auto* quantityBox = new QHBoxLayout();
    quantityBox->setSpacing(6);
    m_decrease = stepButton(QStringLiteral("−"), body);
    m_increase = stepButton(QStringLiteral("+"), body);
    m_quantityField = new NumberField(NumberRule::quantity(), body);
    // Matches the initial m_quantity of 1. The field's signals are not connected yet, so the two
    // have to agree from the start.
    m_quantityField->setText(QStringLiteral("1"));
    m_quantityField->setAlignment(Qt::AlignCenter);
    m_quantityField->setStyleSheet(kFieldStyle.arg(theme::css(theme::kBrand)));
    m_quantityField->setMinimumWidth(60);
    quantityBox->addWidget(m_decrease);
    quantityBox->addWidget(m_quantityField, 1);
    quantityBox->addWidget(m_increase);
    amounts->addLayout(quantityBox, 1, 1);
    // What each field refuses, under it.
    m_priceFault = makeFieldError(body);
    m_quantityFault = makeFieldError(body);
    m_quantityFault->setAlignment(Qt::AlignCenter);
    showNumberFaults(m_price, m_priceFault);
    showNumberFaults(m_quantityField, m_quantityFault);
    amounts->addWidget(m_priceFault, 2, 0);
    amounts->addWidget(m_quantityFault, 2, 1);
    amounts->setColumnStretch(0, 2);
    amounts->setColumnStretch(1, 1);
    column->addLayout(amounts);

    // The order summary.
    auto* summary = new QWidget(body);
    summary->setObjectName(QStringLiteral("serviceSummary"));
    summary->setAttribute(Qt::WA_StyledBackground);
    summary->setStyleSheet(QStringLiteral("#serviceSummary { background: #F5F7F8; border-radius: 12px; }"
                                          "#serviceSummary QLabel { background: transparent; }"));
    auto* summaryColumn = new QVBoxLayout(summary);
    summaryColumn->setContentsMargins(16, 12, 16, 12);
    summaryColumn->setSpacing(6);
    auto* summaryTitle = new QLabel(s.addServiceSummary(), summary);
    summaryTitle->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px; color: #37474F;"));
    summaryColumn->addWidget(summaryTitle);
    // Adds a label and value pair and returns the value label, which refresh later fills. The
    // layout and the owner are passed in because the tax rows sit in a widget of their own.
    const auto addRow = [](QVBoxLayout* into, QWidget* owner, const QString& label, const QString& style = {}) {
        auto* row = new QHBoxLayout();
        auto* name = new QLabel(label, owner);
        auto* value = new QLabel(owner);
        value->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        name->setStyleSheet(style);
        value->setStyleSheet(style);
        row->addWidget(name, 1);
        row->addWidget(value);
        into->addLayout(row);
        return value;
    };
    const auto divider = [](QWidget* owner) {
        auto* line = new QFrame(owner);
        line->setFrameShape(QFrame::HLine);
        line->setStyleSheet(QStringLiteral("color: #DDE3E2;"));
        return line;
    };
    m_unitPrice = addRow(summaryColumn, summary, s.addServiceUnitPrice());
    m_summaryQuantity = addRow(summaryColumn, summary, s.cartQuantity());
    // The divider, subtotal and tax share this container so that refresh can show or hide them
    // with one call.
    m_taxRows = new QWidget(summary);
    auto* taxColumn = new QVBoxLayout(m_taxRows);
    taxColumn->setContentsMargins(0, 0, 0, 0);
    taxColumn->setSpacing(6);
    taxColumn->addWidget(divider(m_taxRows));
    m_subtotal = addRow(taxColumn, m_taxRows, s.addServiceSubtotal());
    m_tax = addRow(taxColumn, m_taxRows, s.tax());
    summaryColumn->addWidget(m_taxRows);
    summaryColumn->addWidget(divider(summary));
    m_total = addRow(summaryColumn, summary, s.cartTotal(),
                     QStringLiteral("font-size: 17px; font-weight: bold; color: %1;").arg(theme::css(theme::kBrand)));
    column->addWidget(summary);

    // Buttons.
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(12);
    m_cancel = new QPushButton(s.cancel(), body);
    m_add = new QPushButton(s.addServiceConfirm(), body);
    for (QPushButton* b : {m_cancel, m_add}) {
        b->setMinimumHeight(46);
        b->setCursor(Qt::PointingHandCursor);
        b->setAutoDefault(false);
    }
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #455A64; border: 1px solid #B0BEC5;"
                                           " border-radius: 12px; }"));
    m_add->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 12px;"
                                        " font-weight: 600; } QPushButton:disabled { background: #CFD8DC; }")
                             .arg(theme::css(theme::kBrand)));
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_add, 1);
    column->addLayout(buttons);

    m_keypad = new ModernKeypad(body);
    // Hidden from the start, so that the body's size hint leaves it out until the price field gets
    // the focus.
    m_keypad->hide();
    column->addWidget(m_keypad);
    column->addStretch(1);

    m_scroll->setWidget(body);
    outer->addWidget(m_scroll);

    // textChanged also reports text set from code, as editPrice does for the clear and backspace
    // keys; textEdited would miss those and leave the summary stale.
    connect(m_price, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(m_price, &QLineEdit::returnPressed, this, [this] { addService(); });
    // textEdited fires only for the user's own edits, so the setText in setQuantity does not come
    // back through here.
    connect(m_quantityField, &QLineEdit::textEdited, this, [this] {
        const std::optional<double> typed = m_quantityField->value();
        // Only a reading above zero replaces m_quantity. While the field is blank or unreadable
        // the last good quantity stays, and the summary goes on showing it.
        if (typed && *typed > 0) m_quantity = *typed;
        refresh();
    });
    connect(m_increase, &QToolButton::clicked, this, [this] { setQuantity(m_quantity + 1); });
    // Starting above 1 guarantees a result above 0: 3 goes to 2, and 1.5 would go to 0.5, where
    // the button stops working.
    connect(m_decrease, &QToolButton::clicked, this, [this] {
        if (m_quantity > 1) setQuantity(m_quantity - 1);
    });
    connect(m_add, &QPushButton::clicked, this, [this] { addService(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(); });
    connect(m_close, &QToolButton::clicked, this, [this] { done(); });

    // Giving the focus back to the price field stops a running linger timer through eventFilter,
    // so the keypad stays up while its keys are in use.
    connect(m_keypad, &ModernKeypad::digitPressed, this, [this](const QString& digit) {
        m_price->appendKey(digit.front());
        m_price->setFocus();
    });
    connect(m_keypad, &ModernKeypad::decimalPressed, this, [this] {
        m_price->appendKey(QLatin1Char('.'));
        m_price->setFocus();
    });
    connect(m_keypad, &ModernKeypad::clearPressed, this, [this] { editPrice([](const QString&) { return QString(); }); });
    // Drops the last character, so "12.5" becomes "12.". On an empty text the size minus one is
    // -1, which the max turns into 0 before it reaches left().
    connect(m_keypad, &ModernKeypad::backspacePressed, this,
            [this] { editPrice([](const QString& text) { return text.left(std::max<qsizetype>(0, text.size() - 1)); }); });
    // The keypad's Enter only puts the keypad away; it does not add the line as Enter in the price
    // field does. If the field had the focus, clearFocus starts the linger timer again, but its
    // timeout then finds the keypad hidden and showKeypad returns at once.
    connect(m_keypad, &ModernKeypad::enterPressed, this, [this] {
        m_keypadLinger->stop();
        m_price->clearFocus();
        showKeypad(false);
    });
    m_keypadLinger->setSingleShot(true);
    m_keypadLinger->setInterval(kKeypadLingerMs);
    // The focus is checked again at the timeout, so a price field that is in use keeps its keypad.
    connect(m_keypadLinger, &QTimer::timeout, this, [this] {
        if (!m_price->hasFocus()) showKeypad(false);
    });
    m_price->installEventFilter(this);

    // Focus given to the dialog lands on the first field to fill in. For an ordinary service that
    // is the price, which brings up the keypad as well.
    setFocusProxy(m_customizable ? m_name : m_price);
    refresh();

    playCardEntrance(this, kOpenMs);
}

// The callback is connected before the dialog is opened, with the dialog itself as context, so the
// connection ends when the dialog is destroyed. An empty callback is allowed: the dialog then
// closes without telling anyone but other listeners of serviceAdded.
AddServiceDialog* AddServiceDialog::ask(ModalHost& modals, const Item& service, std::function<void(const SellItem&)> add)
{
    auto* dialog = new AddServiceDialog(service);
    connect(dialog, &AddServiceDialog::serviceAdded, dialog, [add = std::move(add)](const SellItem& line) {
        if (add) add(line);
    });
    modals.open(dialog);
    return dialog;
}

// Needs a readable price above zero, a quantity field without a fault and a name that is more than
// spaces. The name check covers ordinary services too, using the catalogue name.
bool AddServiceDialog::canAddService() const
{
    const std::optional<double> price = m_price->value();
    const QString name = m_customizable ? m_name->text() : m_service.name;
    // A quantity the field refuses holds the addition back as well.
    return price && *price > 0 && m_quantityField->faultText().isEmpty() && !name.trimmed().isEmpty();
}

// The typed price includes tax and is split per unit: 115 at 15 percent means a price of 100 and a
// tax of 15. The quantity is stored beside them and not multiplied in. Refresh calls this on every
// change, so it must work on incomplete input and have no side effects.
SellItem AddServiceDialog::line() const
{
    const BuyItem::PriceSplit split = BuyItem::splitTaxInclusive(m_price->value().value_or(0), m_service.taxPerc);
    SellItem line;
    line.item = m_service.id.value_or(QString());
    line.category = m_service.category.value_or(QString());
    if (m_customizable) {
        // The one typed name goes into both language fields, so neither keeps the catalogue's
        // placeholder name.
        line.name = m_name->text().trimmed();
        line.nameEn = line.name;
    } else {
        line.name = m_service.name;
        line.nameEn = m_service.nameEn;
    }
    line.unitNameEn = QString();
    line.qty = m_quantity;
    line.price = split.price;
    line.tax = split.tax;
    line.itemTaxPerc = m_service.taxPerc;
    return line;
}

// Checks canAddService itself because Enter in the price field gets here even when the add button
// is disabled. The isClosing test keeps a second Enter or click during closing from emitting the
// line twice.
void AddServiceDialog::addService()
{
    if (!canAddService() || isClosing()) return;
    emit serviceAdded(line());
    done(true);
}

// Reads the labels rather than computing again, so it reports what is on display. isHidden looks
// at the row's own flag, which is right even before the dialog is on screen, when isVisible would
// be false.
AddServiceDialog::Summary AddServiceDialog::summary() const
{
    return {m_unitPrice->text(), m_summaryQuantity->text(), !m_taxRows->isHidden(), m_subtotal->text(), m_tax->text(),
            m_total->text()};
}

QString AddServiceDialog::priceFault() const { return fieldErrorText(m_priceFault); }

QString AddServiceDialog::quantityFault() const { return fieldErrorText(m_quantityFault); }

bool AddServiceDialog::isKeypadShown() const { return !m_keypad->isHidden(); }

// The unit price row shows the price as typed, tax included, while subtotal, tax and total come
// from saleLineFigures for the whole line. Changes nothing in the fields, so it can be called from
// their change signals without looping.
void AddServiceDialog::refresh()
{
    const SellItem now = line();
    const SaleLineFigures figures = saleLineFigures(now);
    m_unitPrice->setText(DoubleActions::formatCurrency(m_price->value().value_or(0)));
    m_summaryQuantity->setText(decimalText(m_quantity));
    // Without tax, as for a service at 0 percent, the subtotal would only repeat the total, so the
    // rows go away.
    m_taxRows->setVisible(now.tax > 0);
    m_subtotal->setText(DoubleActions::formatCurrency(figures.net));
    m_tax->setText(DoubleActions::formatCurrency(figures.tax));
    m_total->setText(DoubleActions::formatCurrency(figures.total));
    m_decrease->setEnabled(m_quantity > 1);
    m_add->setEnabled(canAddService());
}

// Used by the step buttons. It refreshes by itself because setting the text from code does not
// trigger the field's textEdited handler.
void AddServiceDialog::setQuantity(double quantity)
{
    m_quantity = quantity;
    m_quantityField->setText(decimalText(quantity));
    refresh();
}

// The new text reaches the summary through the price field's textChanged signal, so no refresh is
// needed here.
void AddServiceDialog::editPrice(const std::function<QString(const QString&)>& edit)
{
    m_price->setText(edit(m_price->text()));
    m_price->setFocus();
}

// Returns early when nothing changes, so that focus coming back to the price field neither resizes
// the dialog nor replays the slide.
void AddServiceDialog::showKeypad(bool shown)
{
    if (shown == isKeypadShown()) return;
    m_keypad->setVisible(shown);
    // Has to follow setVisible: the body's size hint counts the keypad only once it is no longer
    // hidden.
    fitToContent();
    if (!shown) return;
    // The keypad rises from below its place.
    TransformFadeEffect* effect = transformFade(m_keypad);
    // Sets the starting offset before the animation's first step, so the keypad does not flash in
    // its final place. The offset then shrinks from 200 through 100 at t = 0.5 to 0.
    effect->setOffset(QPointF(0, 200));
    enterThenDropEffect(m_keypad, kKeypadSlideMs, QEasingCurve::OutCubic,
                        [](TransformFadeEffect* e, qreal t) { e->setOffset(QPointF(0, 200 * (1 - t))); });
    // Waits for the next turn of the event loop, so that the layout can place the keypad before
    // the area scrolls to it.
    QTimer::singleShot(0, this, [this] { m_scroll->ensureWidgetVisible(m_keypad); });
}

// Only observes the focus and passes the event on, so the price field still handles it as usual.
// The delay on losing focus leaves time for a keypad press to bring the focus back.
bool AddServiceDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_price) {
        if (event->type() == QEvent::FocusIn) {
            m_keypadLinger->stop();
            showKeypad(true);
        } else if (event->type() == QEvent::FocusOut) {
            m_keypadLinger->start();
        }
    }
    return DialogCard::eventFilter(watched, event);
}

// The height follows the body up to 85 percent of the host, beyond which the content scrolls; a
// host 800 high allows 680. Without a parent there is no such limit.
QSize AddServiceDialog::sizeHint() const
{
    const QWidget* body = m_scroll->widget();
    QSize wanted(kWidth, body->sizeHint().height() + 2);
    if (const QWidget* host = parentWidget()) {
        // A host wider than 600 gets the full 550; a narrower one gets nine tenths of its width,
        // so 500 gives 450. Multiplying before dividing keeps the integer arithmetic from rounding
        // 9 / 10 down to 0.
        const int width = host->width() > 600 ? kWidth : host->width() * 9 / 10;
        wanted = QSize(std::min(kWidth, width), std::min(wanted.height(), host->height() * 85 / 100));
    }
    return wanted;
}

// Resizes and centres again, since a changed height would otherwise leave the dialog off centre:
// 550 wide in a host of 1000 starts at x = 225. Does nothing without a parent.
void AddServiceDialog::fitToContent()
{
    const QWidget* host = parentWidget();
    if (host == nullptr) return;
    const QSize size = sizeHint();
    resize(size);
    move((host->width() - size.width()) / 2, (host->height() - size.height()) / 2);
}

}  // namespace korval
