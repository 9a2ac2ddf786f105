/*
 * Lets the user set up barcode labels for one unit of an item, see them and send them to a
 * printer. Each control writes a member and calls refresh(), which sets the widgets from the
 * members and redraws the preview. label() turns the same members into the label used by both the
 * preview and print(). print() keeps the ticket of the queued job, and jobEnded() waits for that
 * ticket, then closes the dialog on success or frees the buttons after a failure. A zero m_ticket
 * means no job is under way.
 */
#include "korval_pos/widgets/catalogue/barcode_print_dialog.h"

#include "korval_pos/l10n/printing_text.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/shop_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/printing/print_service.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/fields/app_dropdown_field.h"
#include "korval_pos/widgets/fields/field_error.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/documents/currency_sign.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"
#include "korval_shared/utils/local_shared.h"
#include "korval_shared/utils/log.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace korval {

namespace {

// Names of the settings read by the constructor and written by jobEnded(). Changing one here loses
// the value users have stored under it.
const QString kPrinterKey = QStringLiteral("printerAddress");
const QString kWidthKey = QStringLiteral("barcodeWidth");
const QString kHeightKey = QStringLiteral("barcodeHeight");

// The toolkit's calendar in a card; closes with the picked date, or nothing.
class BarcodeDateCard : public DialogCard {
public:
    // The button texts are read once, when the card is made; pickDate() makes a new card for each
    // opening.
    BarcodeDateCard(const QDate& initial, QWidget* parent = nullptr) : DialogCard(parent)
    {
        setObjectName(QStringLiteral("barcodeDatePicker"));
        theme::styleAsCard(this, 12);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 16, 16, 16);
        m_calendar = new QCalendarWidget(this);
        // The range is set before the selection, so the calendar already knows its limits when the
        // starting date arrives.
        m_calendar->setMinimumDate(QDate(2000, 1, 1));
        m_calendar->setMaximumDate(QDate(2100, 1, 1));
        m_calendar->setSelectedDate(initial);
        column->addWidget(m_calendar);
        auto* buttons = new QHBoxLayout;
        auto* cancel = new QPushButton(CommonTexts::of().cancel(), this);
        auto* ok = new QPushButton(CommonTexts::of().ok(), this);
        buttons->addWidget(cancel);
        buttons->addWidget(ok);
        column->addLayout(buttons);
        // Closing without a value gives the opener an invalid result, which pickDate() takes as no
        // change.
        connect(cancel, &QPushButton::clicked, this, [this] { done(); });
        connect(ok, &QPushButton::clicked, this, [this] { done(m_calendar->selectedDate()); });
        // Double-clicking a day or pressing Enter on it picks it without going through the OK
        // button.
        connect(m_calendar, &QCalendarWidget::activated, this, [this](QDate date) { done(date); });
    }

private:
    QCalendarWidget* m_calendar;
};

// A chosen date reads like 2030-01-31 in every language; without one the button invites the user
// to choose.
QString barcodeDateText(const std::optional<QDate>& date)
{
    return date ? date->toString(QStringLiteral("yyyy-MM-dd")) : ShopTexts::of().selectDate();
}

}  // namespace

BarcodePrintDialog::BarcodePrintDialog(AppProvider& app, ModalHost& modals, PrintService& printing,
                                       std::vector<ItemUnit> units, const QString& itemName, QWidget* parent)
    : DialogCard(parent), m_app(app), m_modals(modals), m_printing(printing), m_units(std::move(units)),
      m_itemName(itemName)
{
    setObjectName(QStringLiteral("barcodePrintDialog"));
    theme::styleAsCard(this, 16);
    const LocalShared& settings = m_app.settings();
    m_address = settings.getString(kPrinterKey);
    // A missing or non-finite size leaves the member at its initial value; an infinity or NaN
    // would spoil the slider position and the label.
    if (const std::optional<double> w = settings.getDouble(kWidthKey); w && std::isfinite(*w)) m_widthMm = *w;
    if (const std::optional<double> h = settings.getDouble(kHeightKey); h && std::isfinite(*h)) m_heightMm = *h;
    // The first unit is chosen from the start. With no units m_unit is left alone, and a negative
    // m_unit is what label() and refresh() read as no choice.
    if (!m_units.empty()) m_unit = 0;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 14, 12, 10);
    auto* icon = new QLabel(QStringLiteral("🖨"), header);
    icon->setStyleSheet(QStringLiteral("font-size: 24px; color: %1;").arg(theme::css(theme::kPrimary)));
    auto* titles = new QVBoxLayout;
    m_title = new QLabel(header);
    m_title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    m_itemLabel = new QLabel(isolated(m_itemName), header);
    m_itemLabel->setStyleSheet(QStringLiteral("color: #616161;"));
    titles->addWidget(m_title);
    titles->addWidget(m_itemLabel);
    m_close = new QToolButton(header);
    m_close->setText(QStringLiteral("✕"));
    m_close->setStyleSheet(theme::closeButtonStyle());
    headerRow->addWidget(icon);
    headerRow->addLayout(titles, 1);
    headerRow->addWidget(m_close, 0, Qt::AlignTop);
    outer->addWidget(header);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 8, 20, 12);
    column->setSpacing(12);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    // Printer and unit.
    QWidget* unitCard = section(column, m_unitSection);
    // section() gives its card a QVBoxLayout, which is what makes this cast and the two like it
    // succeed.
    auto* unitRows = qobject_cast<QVBoxLayout*>(unitCard->layout());
    m_printerHeading = new QLabel(unitCard);
    m_printerHeading->setStyleSheet(QStringLiteral("font-weight: 600;"));
    // Picking stores the printer's address, not its name. The second function is the check behind
    // validate(), which print() calls: a field without a choice is reported as required.
    m_printerField = new AppDropdownField(
        QString(), {}, [this](const QVariant& value) { selectPrinter(value.toString()); }, QStringLiteral("🖥"),
        [](const QVariant& value) -> std::optional<QString> {
            if (value.isValid() && !value.toString().isEmpty()) return std::nullopt;
            return CommonTexts::of().fieldRequired();
        },
        56, unitCard);
    m_printerField->setObjectName(QStringLiteral("printerField"));
    m_refresh = new QPushButton(unitCard);
    m_refresh->setObjectName(QStringLiteral("refreshPrinters"));
    m_refresh->setMinimumHeight(40);
    auto* printerRow = new QHBoxLayout;
    printerRow->addWidget(m_printerField, 1);
    printerRow->addWidget(m_refresh, 0, Qt::AlignTop);
    unitRows->addWidget(m_printerHeading);
    unitRows->addLayout(printerRow);
    connect(m_refresh, &QPushButton::clicked, this, &BarcodePrintDialog::refreshPrinters);
    m_unitGroup = new QButtonGroup(this);
    for (std::size_t i = 0; i < m_units.size(); ++i) {
        auto* row = new QRadioButton(unitCard);
        row->setObjectName(QStringLiteral("unitRow"));
        row->setMinimumHeight(40);
        // The button's id is its position in m_units, so selectUnit() gets an index it can use
        // directly.
        m_unitGroup->addButton(row, static_cast<int>(i));
        unitRows->addWidget(row);
        m_unitRows.push_back(row);
    }
    // idClicked comes from a user's click only, so the setChecked() calls in refresh() do not come
    // back through selectUnit().
    connect(m_unitGroup, &QButtonGroup::idClicked, this, &BarcodePrintDialog::selectUnit);

    // Print settings.
    QWidget* settingsCard = section(column, m_settingsSection);
    auto* settingsRows = qobject_cast<QVBoxLayout*>(settingsCard->layout());
    auto* countRow = new QHBoxLayout;
    m_countLabel = new QLabel(settingsCard);
    m_minus = new QPushButton(QStringLiteral("−"), settingsCard);
    m_minus->setObjectName(QStringLiteral("countMinus"));
    m_countField = new QLineEdit(QStringLiteral("1"), settingsCard);
    m_countField->setObjectName(QStringLiteral("labelCount"));
    m_countField->setAlignment(Qt::AlignCenter);
    m_countField->setFixedWidth(90);
    // A count is typed left to right, also in a right-to-left window.
    m_countField->setLayoutDirection(Qt::LeftToRight);
    m_plus = new QPushButton(QStringLiteral("+"), settingsCard);
    m_plus->setObjectName(QStringLiteral("countPlus"));
    // Sizes in their own rule: the shared button rule's minimum width wins over a fixed
    // size and widened them past the place the row gives them ("+" over the count in Arabic).
    for (QPushButton* b : {m_minus, m_plus})
        b->setStyleSheet(QStringLiteral("QPushButton { padding: 0; min-width: 40px; max-width: 40px;"
                                        " min-height: 36px; max-height: 36px; }"));
    countRow->addWidget(m_countLabel, 1);
    countRow->addWidget(m_minus);
    countRow->addWidget(m_countField);
    countRow->addWidget(m_plus);
    settingsRows->addLayout(countRow);
    m_countError = makeFieldError(settingsCard);
    settingsRows->addWidget(m_countError);
    // Both buttons go through the text path, so field, validity and preview change together. They
    // are enabled only while the count is valid and inside its range, so m_count is the number on
    // screen.
    connect(m_minus, &QPushButton::clicked, this, [this] { setCountText(QString::number(m_count - 1)); });
    connect(m_plus, &QPushButton::clicked, this, [this] { setCountText(QString::number(m_count + 1)); });
    // textEdited and not textChanged: setCountText() may write to the field itself, and that must
    // not call it again.
    connect(m_countField, &QLineEdit::textEdited, this, &BarcodePrintDialog::setCountText);

    m_nameSwitch = new QCheckBox(settingsCard);
    m_priceSwitch = new QCheckBox(settingsCard);
    m_datesSwitch = new QCheckBox(settingsCard);
    m_nameSwitch->setObjectName(QStringLiteral("showItemName"));
    m_priceSwitch->setObjectName(QStringLiteral("showPrice"));
    m_datesSwitch->setObjectName(QStringLiteral("showDates"));
    for (QCheckBox* box : {m_nameSwitch, m_priceSwitch, m_datesSwitch}) settingsRows->addWidget(box);
    // Connected without setting the boxes first; the retranslate() at the end of the constructor
    // brings them in line with the members.
    connect(m_nameSwitch, &QCheckBox::toggled, this, &BarcodePrintDialog::setShowItemName);
    connect(m_priceSwitch, &QCheckBox::toggled, this, &BarcodePrintDialog::setShowPrice);
    connect(m_datesSwitch, &QCheckBox::toggled, this, &BarcodePrintDialog::setShowDates);

    m_dateRows = new QWidget(settingsCard);
    auto* dateGrid = new QVBoxLayout(m_dateRows);
    dateGrid->setContentsMargins(0, 0, 0, 0);
    // Creates one label and button pair and stores the pointers in the members passed by
    // reference. The flag is copied into the click handler, so each button knows which date it
    // sets.
    const auto dateRow = [this, dateGrid](QLabel*& label, QPushButton*& button, bool production) {
        auto* row = new QHBoxLayout;
        label = new QLabel(m_dateRows);
        button = new QPushButton(m_dateRows);
        button->setObjectName(production ? QStringLiteral("productionDate") : QStringLiteral("expiryDate"));
        button->setMinimumWidth(160);
        row->addWidget(label, 1);
        row->addWidget(button);
        dateGrid->addLayout(row);
        connect(button, &QPushButton::clicked, this, [this, production] { pickDate(production); });
    };
    dateRow(m_productionLabel, m_productionButton, true);
    dateRow(m_expiryLabel, m_expiryButton, false);
    settingsRows->addWidget(m_dateRows);

    // Same pattern for the sliders: the row is built here and the three pointers go back through
    // the references. The slider counts steps, not millimetres.
    const auto sliderRow = [settingsCard, settingsRows](QLabel*& label, QSlider*& slider, QLabel*& value, int steps) {
        auto* row = new QHBoxLayout;
        label = new QLabel(settingsCard);
        label->setMinimumWidth(140);
        slider = new QSlider(Qt::Horizontal, settingsCard);
        slider->setRange(0, steps);
        value = new QLabel(settingsCard);
        value->setMinimumWidth(60);
        row->addWidget(label);
        row->addWidget(slider, 1);
        row->addWidget(value);
        settingsRows->addLayout(row);
    };
    sliderRow(m_widthLabel, m_widthSlider, m_widthValue, 40);
    sliderRow(m_heightLabel, m_heightSlider, m_heightValue, 20);
    m_widthSlider->setObjectName(QStringLiteral("widthSlider"));
    m_heightSlider->setObjectName(QStringLiteral("heightSlider"));
    // Steps of 2 mm: 20 to 100 and 10 to 50.
    m_widthSlider->setValue(qRound((m_widthMm - 20) / 2));
    m_heightSlider->setValue(qRound((m_heightMm - 10) / 2));
    // The reverse of the positions above: step 15 gives 20 + 30 = 50 mm of width, and step 15 of
    // the height gives 10 + 30 = 40 mm.
    connect(m_widthSlider, &QSlider::valueChanged, this, [this](int step) { setWidthMm(20 + 2 * step); });
    connect(m_heightSlider, &QSlider::valueChanged, this, [this](int step) { setHeightMm(10 + 2 * step); });

    // Preview.
    QWidget* previewCard = section(column, m_previewSection);
    m_preview = new QLabel(previewCard);
    m_preview->setObjectName(QStringLiteral("labelPreview"));
    m_preview->setAlignment(Qt::AlignCenter);
    // The label also shows sentences, such as the error from a failed drawing, and these need to
    // wrap.
    m_preview->setWordWrap(true);
    m_preview->setMinimumHeight(150);
    qobject_cast<QVBoxLayout*>(previewCard->layout())->addWidget(m_preview);
    column->addStretch(1);

    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("barcodeDialogFooter"));
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(20, 10, 20, 14);
    m_cancel = new QPushButton(footer);
    m_cancel->setObjectName(QStringLiteral("cancelLabels"));
    m_print = new QPushButton(footer);
    m_print->setObjectName(QStringLiteral("printLabels"));
    for (QPushButton* b : {m_cancel, m_print}) b->setMinimumHeight(42);
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #424242; border: 1px solid #BDBDBD; }"));
    footerRow->addWidget(m_cancel, 1);
    footerRow->addWidget(m_print, 1);
    outer->addWidget(footer);

    connect(m_close, &QToolButton::clicked, this, [this] { done(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(); });
    connect(m_print, &QPushButton::clicked, this, &BarcodePrintDialog::print);
    // The signal belongs to the shared print service, so jobs queued elsewhere arrive too;
    // jobEnded() sorts them out by ticket.
    connect(&m_printing, &PrintService::finished, this, &BarcodePrintDialog::jobEnded);
    SystemPrinters& printers = m_printing.systemPrinters();
    // Connected before the printers are asked below, so that the answer cannot come too early.
    // With this dialog as context, the connection ends when the dialog is destroyed.
    connect(&printers, &SystemPrinters::answered, this, [this] {
        m_printers = m_printing.systemPrinters().printers();
        refresh();
    });
    // Starts with the list already known, so the field need not be blank while the new query runs.
    m_printers = printers.printers();
    // Read when the dialog opens, off this thread: the field fills when they answer.
    printers.refresh();

    setFixedWidth(800);
    // The height is capped and the scroll area takes up the difference, leaving header and footer
    // in view.
    setMaximumHeight(700);
    // Has to be last: it writes to nearly all the widgets made above and ends in refresh(), which
    // touches the rest.
    retranslate();
}

// Adds a titled card to the column. The title label goes back through the reference without text,
// for retranslate() to fill; the caller puts its own rows into the returned card's layout.
QWidget* BarcodePrintDialog::section(QVBoxLayout* column, QLabel*& title)
{
    auto* card = new QWidget(column->parentWidget());
    card->setObjectName(QStringLiteral("panelCard"));
    card->setStyleSheet(QStringLiteral("#panelCard { background: #F8FAFA; border: 1px solid #E0E0E0; border-radius: 12px; }"));
    card->setAttribute(Qt::WA_StyledBackground);
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(16, 12, 16, 12);
    rows->setSpacing(6);
    title = new QLabel(card);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    rows->addWidget(title);
    column->addWidget(card);
    return card;
}

// Only asks; the list changes later, when the answered signal arrives.
void BarcodePrintDialog::refreshPrinters() { m_printing.systemPrinters().refresh(); }

void BarcodePrintDialog::selectPrinter(const QString& address)
{
    m_address = address;
    refresh();
}

void BarcodePrintDialog::selectUnit(int index)
{
    // An index outside m_units leaves the choice as it was, so label() can index the vector
    // without a further check.
    if (index < 0 || index >= static_cast<int>(m_units.size())) return;
    m_unit = index;
    refresh();
}

void BarcodePrintDialog::setCountText(const QString& text)
{
    // The comparison keeps the cursor in place while the user types, since writing the same text
    // again would move it to the end.
    if (m_countField->text() != text) m_countField->setText(text);
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // toInt() would read "+5" as 5, so a leading plus is refused separately. Empty text, "0", "-2"
    // and "2.5" fail as well, while spaces around a number are allowed.
    m_countValid = ok && value >= 1 && value <= kMaxCount && !text.trimmed().startsWith(QLatin1Char('+'));
    // The count printed is the count shown: other text leaves no count to print.
    if (m_countValid) m_count = value;
    // Runs for bad text too, since that is when the error has to appear and printing has to be
    // blocked.
    refresh();
}

void BarcodePrintDialog::setShowItemName(bool on)
{
    // The switch and direct callers both come through here; refresh() then makes the box agree
    // with the member.
    m_showName = on;
    refresh();
}

void BarcodePrintDialog::setShowPrice(bool on)
{
    m_showPrice = on;
    refresh();
}

void BarcodePrintDialog::setShowDates(bool on)
{
    m_showDates = on;
    refresh();
}

// Replaces both dates together; an empty one clears that date, and label() then prints neither.
void BarcodePrintDialog::setDates(std::optional<QDate> production, std::optional<QDate> expiry)
{
    m_production = production;
    m_expiry = expiry;
    refresh();
}

void BarcodePrintDialog::setWidthMm(double mm)
{
    // Kept in millimetres, as shown and stored; label() does the conversion to centimetres.
    m_widthMm = mm;
    refresh();
}

void BarcodePrintDialog::setHeightMm(double mm)
{
    m_heightMm = mm;
    refresh();
}

void BarcodePrintDialog::pickDate(bool production)
{
    const QDate today = QDate::currentDate();
    // The calendar opens on the date already chosen. Otherwise production starts at today and
    // expiry 365 days later.
    const QDate initial = production ? m_production.value_or(today) : m_expiry.value_or(today.addDays(365));
    // The calendar's answer may come after this dialog is gone, so the callback holds a guarded
    // pointer and not a bare one.
    QPointer<BarcodePrintDialog> self(this);
    m_modals.open(new BarcodeDateCard(initial), [self, production](const QVariant& result) {
        // An invalid result means the calendar was cancelled, and the earlier date stays.
        if (!self || !result.isValid()) return;
        if (production)
            self->m_production = result.toDate();
        else
            self->m_expiry = result.toDate();
        self->refresh();
    });
}

// The preview and the print job are both made from this, so what is shown and what is sent cannot
// drift apart.
std::optional<BarcodeLabel> BarcodePrintDialog::label() const
{
    if (m_unit < 0) return std::nullopt;
    const ItemUnit& unit = m_units[static_cast<std::size_t>(m_unit)];
    const std::optional<Device>& shop = m_app.device();
    // Millimetres become centimetres: 50 mm is passed as 5. A switched-off price goes in as 0 and
    // a switched-off name as empty text; the shop name is empty when no device is known.
    BarcodeLabel l{.barcode = unit.serialNo,
                   .shopName = shop ? shop->shopName : QString(),
                   .copies = m_count,
                   .currency = kCurrencySign,
                   .widthCm = m_widthMm / 10,
                   .heightCm = m_heightMm / 10,
                   .price = m_showPrice ? unit.price : 0,
                   .itemName = m_showName ? m_itemName : QString()};
    // The dates go in as a pair: with only one chosen, neither reaches the label.
    if (m_showDates && m_production && m_expiry) {
        l.productionDate = m_production;
        l.expiryDate = m_expiry;
    }
    return l;
}

void BarcodePrintDialog::retranslate()
{
    const ShopTexts& s = ShopTexts::of();
    m_title->setText(s.printBarcodeTitle());
    m_unitSection->setText(s.selectUnit());
    m_printerHeading->setText(s.printerAddress() + QStringLiteral(" *"));
    m_printerField->setLabel(s.selectSystemPrinter());
    m_refresh->setText(QStringLiteral("⟳  ") + s.refreshPrinters());
    m_settingsSection->setText(s.printSettingsSection());
    m_countLabel->setText(s.labelQuantity());
    m_nameSwitch->setText(s.showItemName());
    m_priceSwitch->setText(s.showPrice());
    m_datesSwitch->setText(s.showDates());
    m_productionLabel->setText(QStringLiteral("🗓  ") + s.productionDate());
    m_expiryLabel->setText(QStringLiteral("🗓  ") + s.expireDate());
    m_widthLabel->setText(s.barcodeWidth());
    m_heightLabel->setText(s.barcodeHeight());
    m_previewSection->setText(s.previewSection());
    m_cancel->setText(s.cancel());
    m_print->setText(QStringLiteral("🖨  ") + s.printLabels());
    // The unit rows, date buttons and size values mix wording with data, so refresh() writes them
    // in the new language.
    refresh();
}

// Brings the widgets in line with the members and can be called at any time after construction. It
// goes through everything on each change, so a setter need not know which widgets depend on it.
void BarcodePrintDialog::refresh()
{
    const ShopTexts& s = ShopTexts::of();
    std::vector<AppDropdownField::Entry> entries;
    bool listed = false;
    // While building the entries this also notes whether the remembered address is among them.
    // m_address itself is kept, so the choice returns if the printer appears in a later answer.
    for (const SystemPrinter& p : m_printers) {
        entries.push_back({p.address, p.name});
        listed = listed || (m_address && p.address == *m_address);
    }
    m_printerField->setItems(std::move(entries));
    // A stored address no printer has any more shows no choice.
    m_printerField->setValue(listed ? QVariant(*m_address) : QVariant());

    // m_unitRows was built from m_units one to one and in the same order, so one index serves
    // both.
    for (std::size_t i = 0; i < m_unitRows.size(); ++i) {
        const ItemUnit& unit = m_units[i];
        m_unitRows[i]->setText(QStringLiteral("%1   ·   %2: %3   ·   %4: %5")
                                   .arg(isolated(unit.displayName()), s.serialLabel(), isolated(unit.serialNo), s.priceLabel(),
                                        QString::number(unit.price, 'f', 2)));
        m_unitRows[i]->setChecked(static_cast<int>(i) == m_unit);
        m_unitRows[i]->setStyleSheet(static_cast<int>(i) == m_unit
                                         ? QStringLiteral("QRadioButton { background: %1; border-radius: 8px; padding: 4px 8px; font-weight: 600; }")
                                               .arg(theme::css(theme::kPrimary, 0.1))
                                         : QStringLiteral("QRadioButton { padding: 4px 8px; }"));
    }

    // Empty text stands for no error; otherwise the wording is that of the matching refusal.
    showFieldError(m_countError, m_countValid ? QString() : refusalText(Refusal{RefusalCode::LabelCountOutOfRange}));
    // With a count of 1 only plus works, and at kMaxCount only minus. With invalid text both are
    // off, as there is no shown number to step from.
    m_minus->setEnabled(m_countValid && m_count > 1);
    m_plus->setEnabled(m_countValid && m_count < kMaxCount);
    for (auto [box, on] : {std::pair{m_nameSwitch, m_showName}, std::pair{m_priceSwitch, m_showPrice},
                           std::pair{m_datesSwitch, m_showDates}}) {
        // Without the blocker a changed box would emit toggled, whose slot calls refresh() again
        // from inside this loop.
        const QSignalBlocker quiet(box);
        box->setChecked(on);
    }
    // Hiding the rows keeps the dates, so turning the switch on again brings them back.
    m_dateRows->setVisible(m_showDates);
    m_productionButton->setText(barcodeDateText(m_production));
    m_expiryButton->setText(barcodeDateText(m_expiry));
    m_widthValue->setText(QStringLiteral("%1 %2").arg(qRound(m_widthMm)).arg(s.millimetres()));
    m_heightValue->setText(QStringLiteral("%1 %2").arg(qRound(m_heightMm)).arg(s.millimetres()));
    // Printing needs a unit, a valid count and no job under way. Cancel is held back as well,
    // until the job has reported its end.
    m_print->setEnabled(m_unit >= 0 && m_countValid && m_ticket == 0);
    m_cancel->setEnabled(m_ticket == 0);
    refreshPreview();
}

// Shows one of three things in the same label: a prompt to choose a unit, the drawn label, or the
// reason it could not be drawn.
void BarcodePrintDialog::refreshPreview()
{
    // Cleared first, so an error from an earlier drawing does not outlive the input that caused
    // it.
    m_previewError.clear();
    const std::optional<BarcodeLabel> shown = label();
    if (!shown) {
        m_preview->setPixmap(QPixmap());
        m_preview->setStyleSheet(QStringLiteral("QLabel { background: #EEEEEE; border-radius: 8px; color: #757575; }"));
        m_preview->setText(ShopTexts::of().selectUnitToPreview());
        return;
    }
    // Removes the grey or red look that an earlier prompt or error may have left.
    m_preview->setStyleSheet(QString());
    // The scale passed below is pixels per millimetre divided by points per millimetre, which
    // leaves pixels per point. Drawing can throw, and the error is then shown in place of the
    // picture while the dialog stays usable.
    try {
        // 3.78 pixels a millimetre: the label at its size on a 96 dpi screen.
        const QImage picture = Invoice80::barcodePicture(*shown, pdf::bundledFont(pdf::BundledFont::Regular),
                                                         kPixelsPerMm / pdf::kPointsPerMm);
        m_preview->setText({});
        m_preview->setPixmap(QPixmap::fromImage(picture));
    } catch (const std::exception& e) {
        m_previewError = QString::fromUtf8(e.what());
        m_preview->setPixmap(QPixmap());
        m_preview->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(theme::css(theme::kError)));
        m_preview->setText(m_previewError);
    }
}

// Only queues the job: a refusal is known at once, but whether the labels came out is learned
// later in jobEnded().
void BarcodePrintDialog::print()
{
    const std::optional<BarcodeLabel> labels = label();
    // The same conditions that enable the button, checked again because the method can also be
    // called directly. The ticket check keeps a second job from starting before the first has
    // ended.
    if (!labels || !m_countValid || m_ticket != 0) return;
    // With nobody signed in an empty user is passed, and with no printer an empty address; the
    // service's answer decides what happens then.
    const Outcome<int> queued = m_printing.printLabels(m_app.user().value_or(User{}), *labels,
                                                       pdf::bundledFont(pdf::BundledFont::Regular),
                                                       m_address.value_or(QString()));
    if (!queued) {
        // An unlisted printer is marked at the field as well: refresh() has left it without a
        // choice, so its check reports it as required. The message below gives the service's own
        // reason.
        if (queued.refusal().code == RefusalCode::PrinterAddressNotListed) m_printerField->validate();
        FloatingMessage::show(this, refusalText(queued.refusal()), FloatingMessage::Kind::Error);
        return;
    }
    // From here until jobEnded() the ticket is non-zero, and the refresh turns off both footer
    // buttons.
    m_ticket = *queued;
    refresh();
}

void BarcodePrintDialog::jobEnded(const PrintJobResult& result)
{
    // Takes only the job this dialog queued. With no job under way every result is ignored.
    if (m_ticket == 0 || result.ticket != m_ticket) return;
    // Cleared before anything else, so the refresh after a failure enables the buttons again.
    m_ticket = 0;
    const ShopTexts& s = ShopTexts::of();
    std::optional<QString> failure;
    // A job that was not printed always yields a text: the service's reason when there is one,
    // otherwise the general unknown error.
    if (!result.printed) failure = result.failure ? printFailureText(*result.failure) : s.unknownError();
    if (!failure) {
        // Settings that cannot be written do not turn a finished print into a failure: the problem
        // is logged, and the success message and closing follow as usual.
        try {
            // Only a print the printer took is remembered.
            LocalShared& settings = m_app.settings();
            settings.setString(kPrinterKey, m_address.value_or(QString()));
            settings.setDouble(kWidthKey, m_widthMm);
            settings.setDouble(kHeightKey, m_heightMm);
        } catch (const std::exception& e) {
            logLine(QStringLiteral("[labels] The printer and size could not be kept: ") + QString::fromUtf8(e.what()));
        }
        // On the window: the dialog and its barrier go now.
        FloatingMessage::show(window(), s.barcodePrinted(), FloatingMessage::Kind::Success);
        done();
        return;
    }
    // After a failure the dialog stays open with its choices, so the user can change the printer
    // or size and print again.
    refresh();
    FloatingMessage::show(this, s.errorPrintingBarcode() + QStringLiteral(": ") + *failure, FloatingMessage::Kind::Error);
}

}  // namespace korval
