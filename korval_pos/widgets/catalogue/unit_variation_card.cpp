/*
 * Draws the card for one unit of an item, checks what was typed and turns it back into an
 * ItemUnit. Both constructors call build() and then write the starting values into the fields it
 * made. For a stored unit the card also remembers the text each number field shows after loading;
 * while a field still shows that text, validate() and toItemUnit() take the stored number and not
 * the possibly rounded text. toItemUnit() reports no errors and falls back to defaults, so
 * validate() belongs before it. The outside world is reached through callbacks such as onDelete
 * and newBarcode.
 */
#include "korval_pos/widgets/catalogue/unit_variation_card.h"

#include "korval_pos/l10n/catalogue_texts.h"
#include "korval_pos/widgets/fields/field_error.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/extensions.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

#include <charconv>
#include <cmath>

namespace korval {

// std::to_chars writes the fewest digits that read back as the same double, with a point whatever
// the locale: 0.125 gives "0.125". It adds no terminating zero, so the length comes from
// result.ptr.
QString shortestNumberText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
}

// Makes a whole number look like a decimal: 15 gives "15.0", while 0.5 stays "0.5". A text with an
// exponent is left alone, since "1e+30.0" would not be a number.
QString decimalText(double value)
{
    const QString text = shortestNumberText(value);
    return text.contains(QLatin1Char('.')) || text.contains(QLatin1Char('e')) ? text : text + QStringLiteral(".0");
}

namespace {

// The readOnly rule greys the conversion factor of a primary card; setPrimary() has to refresh the
// style for it to take effect.
const QString kFieldStyle = QStringLiteral("QLineEdit { background: #F7F9F9; border: 1px solid #D5DEDD; border-radius: 8px;"
                                           " padding: 6px 8px; min-height: 22px; }"
                                           "QLineEdit[readOnly=\"true\"] { background: #E3E9E8; }");
// The border is one pixel thicker and the padding one pixel smaller than in kFieldStyle (2 + 5
// against 1 + 6), so a field keeps its size when it is marked.
const QString kErrorStyle = QStringLiteral("QLineEdit { background: #F7F9F9; border: 2px solid #BA1A1A; border-radius: 8px;"
                                           " padding: 5px 7px; min-height: 22px; }");

}  // namespace

QLabel* formCaption(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setStyleSheet(QStringLiteral("color: #49605E; font-size: 12px; font-weight: 600;"));
    return label;
}

QLineEdit* formField(QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setStyleSheet(kFieldStyle);
    return field;
}

NumberField* formNumberField(QWidget* parent, const NumberRule& rule)
{
    auto* field = new NumberField(rule, parent);
    field->setStyleSheet(kFieldStyle);
    field->setReplacesZero(true);
    return field;
}

QLabel* formMessage(QWidget* parent)
{
    QLabel* message = makeFieldError(parent);
    message->setWordWrap(true);
    return message;
}

// An empty text means no error: it restores the normal look and clears the message. The message
// may be null, and then only the border changes.
void markField(QLineEdit* field, QLabel* message, const QString& text)
{
    field->setStyleSheet(text.isEmpty() ? kFieldStyle : kErrorStyle);
    if (message) showFieldError(message, text);
}

UnitVariationCard::UnitVariationCard(const std::vector<Unit>& units, const QString& id, const QString& serialNo,
                                     bool primary, QWidget* parent)
    : QFrame(parent), m_id(id), m_primary(primary), m_units(units)
{
    build();
    m_serial->setText(serialNo);
    // The factor starts at 1, which passes the above-zero check as it stands. No unit is chosen
    // yet, so validate() refuses the card until one is.
    m_factor->setText(QStringLiteral("1"));
    for (QLineEdit* f : {m_price, m_minPrice, m_purchase}) f->setText(QStringLiteral("0.00"));
    m_loadedFactor = m_factor->text();
}

UnitVariationCard::UnitVariationCard(const std::vector<Unit>& units, const ItemUnit& stored, bool primary,
                                     QWidget* parent)
    : QFrame(parent), m_id(stored.id.value_or(QString())), m_primary(primary), m_units(units), m_stored(stored)
{
    // The unit as the item's unit row names it; the units table is not asked.
    m_unit = Unit{.id = stored.unitId, .name = stored.name, .nameEn = stored.nameEn};
    // Must follow the setting of m_unit, because build() fills the unit list and selects m_unit in
    // it.
    build();
    m_serial->setText(stored.serialNo);
    // In full when the field takes it; a finer stored factor as the field writes it.
    const QString factor = shortestNumberText(stored.qty);
    m_factor->setText(readNumber(factor, m_factor->rule()).ok() ? factor : numberText(stored.qty, m_factor->rule()));
    m_price->setValue(stored.price);
    m_minPrice->setValue(stored.minSellPrice);
    m_purchase->setValue(stored.purchasePrice);
    // The loaded texts are read back from the fields once filled, because numberOf() compares them
    // with exactly what the fields show.
    m_loadedFactor = m_factor->text();
    m_loadedPrice = m_price->text();
    m_loadedMinPrice = m_minPrice->text();
    m_loadedPurchase = m_purchase->text();
}

void UnitVariationCard::build()
{
    setObjectName(QStringLiteral("unitVariationCard"));
    setAttribute(Qt::WA_StyledBackground);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(14, 12, 14, 12);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    m_unitLabel = formCaption(this);
    m_unitField = new QComboBox(this);
    m_unitField->setMinimumHeight(34);
    m_addUnit = new QToolButton(this);
    m_addUnit->setObjectName(QStringLiteral("addUnit"));
    m_addUnit->setText(QStringLiteral("+"));
    m_addUnit->setCursor(Qt::PointingHandCursor);
    m_addUnit->setFixedSize(34, 34);
    m_addUnit->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: %2; border: none; border-radius: 8px;"
                                            " font-size: 18px; font-weight: bold; }")
                                 .arg(theme::css(theme::kPrimary), theme::css(theme::kPrimary, 0.1)));
    m_delete = new QToolButton(this);
    m_delete->setText(QStringLiteral("🗑"));
    m_delete->setAutoRaise(true);
    m_delete->setStyleSheet(QStringLiteral("color: #BA1A1A; font-size: 16px;"));
    m_serialLabel = formCaption(this);
    m_serial = formField(this);
    m_serial->setLayoutDirection(Qt::LeftToRight);
    m_generate = new QToolButton(this);
    m_generate->setText(QStringLiteral("⟳"));
    m_factorLabel = formCaption(this);
    // Factors may take three decimals (an eighth is 0.125).
    m_factor = formNumberField(this, NumberRule::quantity(3));
    m_priceLabel = formCaption(this);
    m_price = formNumberField(this, NumberRule::amount());
    m_minPriceLabel = formCaption(this);
    m_minPrice = formNumberField(this, NumberRule::amount());
    m_purchaseLabel = formCaption(this);
    m_purchase = formNumberField(this, NumberRule::amount());

    auto* unitRow = new QHBoxLayout();
    unitRow->addWidget(m_unitField, 1);
    unitRow->addWidget(m_addUnit);
    unitRow->addWidget(m_delete);
    auto* serialRow = new QHBoxLayout();
    serialRow->addWidget(m_serial, 1);
    serialRow->addWidget(m_generate);
    // Each field's message on a line of its own under it, never over another field.
    const auto addMessage = [this, grid](QWidget* field, int row, int column, int span) {
        QLabel* message = formMessage(this);
        grid->addWidget(message, row, column, 1, span);
        // Pairs the field with its message, which is how messageOf() finds it later; a field added
        // without this has nowhere to show an error.
        m_messages.emplace_back(field, message);
        // The cast gives null for the unit list and the barcode field, so only number fields get
        // their typing faults shown this way.
        if (auto* number = qobject_cast<NumberField*>(field)) showNumberFaults(number, message);
    };
    // Three bands of three rows each, with caption, field and message: the unit in rows 0 to 2,
    // barcode and factor in 3 to 5, the three prices in 6 to 8.
    grid->addWidget(m_unitLabel, 0, 0, 1, 3);
    grid->addLayout(unitRow, 1, 0, 1, 3);
    addMessage(m_unitField, 2, 0, 3);
    grid->addWidget(m_serialLabel, 3, 0, 1, 2);
    grid->addLayout(serialRow, 4, 0, 1, 2);
    addMessage(m_serial, 5, 0, 2);
    grid->addWidget(m_factorLabel, 3, 2);
    grid->addWidget(m_factor, 4, 2);
    addMessage(m_factor, 5, 2, 1);
    int column = 0;
    for (const auto& [label, field] : {std::pair<QLabel*, NumberField*>{m_priceLabel, m_price},
                                       {m_minPriceLabel, m_minPrice}, {m_purchaseLabel, m_purchase}}) {
        grid->addWidget(label, 6, column);
        grid->addWidget(field, 7, column);
        addMessage(field, 8, column, 1);
        ++column;
    }
    for (int c = 0; c < 3; ++c) grid->setColumnStretch(c, 1);

    // The callbacks are looked up at the moment of the click, so the owner can set them after
    // construction; an unset one makes the button do nothing.
    connect(m_delete, &QToolButton::clicked, this, [this] {
        if (onDelete) onDelete();
    });
    connect(m_addUnit, &QToolButton::clicked, this, [this] {
        if (onAddUnit) onAddUnit();
    });
    connect(m_generate, &QToolButton::clicked, this, [this] {
        if (newBarcode) m_serial->setText(newBarcode());
    });
    // activated comes only from a choice by the user, so clearing and refilling the list in
    // fillUnits() cannot change m_unit. An entry that is not in m_units, such as a stored unit
    // shown by its own name, matches nothing and leaves m_unit as it is.
    connect(m_unitField, &QComboBox::activated, this, [this](int index) {
        const QString id = m_unitField->itemData(index).toString();
        for (const Unit& u : m_units)
            if (u.id.value_or(QString()) == id) {
                m_unit = u;
                return;
            }
    });
    // Enter moves on as a till clerk types a card from left to right.
    connect(m_serial, &QLineEdit::returnPressed, m_factor, [this] { (m_factor->isReadOnly() ? m_price : m_factor)->setFocus(); });
    connect(m_factor, &QLineEdit::returnPressed, m_price, [this] { m_price->setFocus(); });
    connect(m_price, &QLineEdit::returnPressed, m_minPrice, [this] { m_minPrice->setFocus(); });
    connect(m_minPrice, &QLineEdit::returnPressed, m_purchase, [this] { m_purchase->setFocus(); });
    connect(m_purchase, &QLineEdit::returnPressed, this, [this] {
        if (onLastSubmitted) onLastSubmitted();
    });
    // These calls write to the widgets made above, so they come last.
    setPrimary(m_primary);
    fillUnits();
    retranslate();
}

// The primary card cannot be deleted and its factor cannot be typed; it also gets the thicker
// coloured border. May be called again later to move that role between cards.
void UnitVariationCard::setPrimary(bool primary)
{
    m_primary = primary;
    m_factor->setReadOnly(primary);
    // Qt does not evaluate a property rule in a style sheet again when the property changes;
    // taking the style off and putting it back applies the readOnly colour.
    m_factor->style()->unpolish(m_factor);
    m_factor->style()->polish(m_factor);
    m_delete->setVisible(!primary);
    // The selector by object name keeps the border on the card; without one, the sheet would reach
    // the child widgets too.
    setStyleSheet(QStringLiteral("#unitVariationCard { background: white; border: %1px solid %2; border-radius: 12px; }")
                      .arg(primary ? 2 : 1)
                      .arg(primary ? theme::css(theme::kPrimary) : QStringLiteral("#D6D6D6")));
}

void UnitVariationCard::setUnit(const std::optional<Unit>& unit)
{
    m_unit = unit;
    fillUnits();
}

// The chosen unit is kept even when the new list lacks it; fillUnits() then adds it at the end.
void UnitVariationCard::setUnits(const std::vector<Unit>& units)
{
    m_units = units;
    fillUnits();
}

// Rebuilds the list from m_units and selects m_unit, matching by id. The English name is used only
// in English and only when it is not empty; otherwise the main name shows.
void UnitVariationCard::fillUnits()
{
    const bool english = CommonTexts::of().isEnglish();
    m_unitField->clear();
    bool found = false;
    for (const Unit& u : m_units) {
        const QString shown = english && u.nameEn && !u.nameEn->isEmpty() ? *u.nameEn : u.name;
        m_unitField->addItem(shown, u.id.value_or(QString()));
        found = found || (m_unit && m_unit->id.value_or(QString()) == u.id.value_or(QString()));
    }
    // A stored unit whose unit of measure is gone still shows its own copy of the name.
    if (m_unit && !found) {
        const QString shown = english && m_unit->nameEn && !m_unit->nameEn->isEmpty() ? *m_unit->nameEn : m_unit->name;
        m_unitField->addItem(shown, m_unit->id.value_or(QString()));
    }
    // Set explicitly even with no unit, because a combo box selects the first entry added to it;
    // -1 leaves it blank, in line with the empty m_unit.
    m_unitField->setCurrentIndex(m_unit ? m_unitField->findData(m_unit->id.value_or(QString())) : -1);
}

void UnitVariationCard::retranslate()
{
    const CatalogueTexts& s = CatalogueTexts::of();
    m_unitLabel->setText(s.unitLabel());
    m_addUnit->setToolTip(s.addUnit());
    m_delete->setToolTip(s.deleteLabel());
    m_serialLabel->setText(s.serialNo());
    m_generate->setToolTip(s.generateNew());
    m_factorLabel->setText(s.conversionFactor());
    m_priceLabel->setText(s.sellPrice());
    m_minPriceLabel->setText(s.minimumPrice());
    m_purchaseLabel->setText(s.purchasePrice());
    // The entries show names by language, so the list is filled again as well.
    fillUnits();
}

// Marks the field and records a message that is not empty. An empty message clears the mark but
// removes nothing from m_errors, which is why validate() empties that list first.
void UnitVariationCard::setError(QLineEdit* field, const QString& message)
{
    markField(field, messageOf(field), message);
    if (!message.isEmpty()) m_errors.emplace_back(field, message);
}

QLabel* UnitVariationCard::messageOf(const QWidget* field) const
{
    for (const auto& [f, message] : m_messages)
        if (f == field) return message;
    return nullptr;
}

// Gives what stands under the field now, which may also come from the number field's own typing
// faults; errorOf() gives only what setError() or validate() recorded.
QString UnitVariationCard::shownMessage(const QWidget* field) const
{
    const QLabel* message = messageOf(field);
    return message ? fieldErrorText(message) : QString();
}

QString UnitVariationCard::errorOf(const QWidget* field) const
{
    for (const auto& [f, message] : m_errors)
        if (f == field) return message;
    return {};
}

// Checks all fields before answering, so every problem shows at once, and marks or clears each
// field on the way. The result is true only when nothing was recorded.
bool UnitVariationCard::validate()
{
    const CatalogueTexts& s = CatalogueTexts::of();
    m_errors.clear();
    if (!m_unit) m_errors.emplace_back(m_unitField, s.requiredShort());
    showFieldError(messageOf(m_unitField), m_unit ? QString() : s.requiredShort());
    m_unitField->setStyleSheet(m_unit ? QString() : QStringLiteral("QComboBox { border: 2px solid #BA1A1A; border-radius: 6px; }"));
    const ItemUnit loaded = m_stored.value_or(ItemUnit{});
    const auto price = numberOf(m_price, loaded.price, m_loadedPrice);
    const auto minimum = numberOf(m_minPrice, loaded.minSellPrice, m_loadedMinPrice);
    // A blank field's own message; a text the field refuses keeps the field's word.
    const auto check = [&](NumberField* field, const std::optional<double>& value, bool required, bool positive) {
        // Blank is settled first: an error for the factor and the selling price, accepted for the
        // minimum and purchase prices. After that comes text that gives no number, and last the
        // range: a factor of 0 is refused, a price of 0 passes.
        if (field->text().trimmed().isEmpty()) return setError(field, required ? s.requiredShort() : QString());
        if (!value) return setError(field, field->missingText());
        setError(field, positive && !(*value > 0) ? s.invalidShort() : QString());
    };
    check(m_factor, numberOf(m_factor, loaded.qty, m_loadedFactor), true, true);
    check(m_price, price, true, false);
    check(m_minPrice, minimum, false, false);
    // Compared only when the minimum has no error of its own, since an empty message here would
    // wipe that mark. With a price of 10, a minimum of 12 is refused and 10 is accepted; if either
    // number is missing there is nothing to compare.
    if (errorOf(m_minPrice).isEmpty())
        setError(m_minPrice, price && minimum && *minimum > *price ? s.cannotExceedSellPrice() : QString());
    check(m_purchase, numberOf(m_purchase, loaded.purchasePrice, m_loadedPurchase), false, false);
    return m_errors.empty();
}

// Keeps a stored number exact while its field is untouched. A stored factor of 0.0625 does not fit
// three decimals, so the field shows a rounded text, yet 0.0625 is returned until that text
// changes. Typing the same text again counts as untouched.
std::optional<double> UnitVariationCard::numberOf(const NumberField* field, double loaded, const QString& loadedText) const
{
    if (m_stored && field->text() == loadedText) return loaded;
    return field->value();
}

ItemUnit UnitVariationCard::toItemUnit(const QString& itemId) const
{
    // Starts from the stored unit, so values with no field on this card are carried over; a new
    // unit starts from the defaults.
    ItemUnit unit = m_stored.value_or(ItemUnit{});
    unit.id = m_id;
    unit.item = itemId;
    if (m_unit) {
        // The names are copied along with the id, so the item's unit can still be shown when its
        // unit of measure is gone from the list.
        unit.unitId = m_unit->id.value_or(QString());
        unit.name = m_unit->name;
        unit.nameEn = m_unit->nameEn;
    }
    unit.serialNo = m_serial->text().trimmed();
    const ItemUnit loaded = m_stored.value_or(ItemUnit{});
    // The fallbacks serve blank fields, but text that gives no number gets them too: 1 for the
    // factor and 0 for the prices. A blank minimum or purchase price is therefore stored as 0.
    unit.qty = numberOf(m_factor, loaded.qty, m_loadedFactor).value_or(1);
    unit.price = numberOf(m_price, loaded.price, m_loadedPrice).value_or(0);
    unit.minSellPrice = numberOf(m_minPrice, loaded.minSellPrice, m_loadedMinPrice).value_or(0);
    unit.purchasePrice = numberOf(m_purchase, loaded.purchasePrice, m_loadedPurchase).value_or(0);
    // Scale settings have no control here; a stored scale unit keeps them.
    if (!unit.isScaleItem) unit.pluCode.reset();
    unit.lastModified = DateTime::now();
    return unit;
}

}  // namespace korval
