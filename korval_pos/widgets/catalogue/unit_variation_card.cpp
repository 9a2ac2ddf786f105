#include "korval_pos/widgets/catalogue/unit_variation_card.h"

#include "korval_pos/l10n/strings.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/extensions.h"
#include "korval_shared/utils/value_readers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QToolButton>

#include <charconv>
#include <cmath>

namespace korval {

QString shortestNumberText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
}

QString decimalText(double value)
{
    const QString text = shortestNumberText(value);
    return text.contains(QLatin1Char('.')) || text.contains(QLatin1Char('e')) ? text : text + QStringLiteral(".0");
}

std::optional<double> readFormNumber(const QString& text)
{
    const QString plain = StringActions::unFormatCurrency(text);
    if (plain.isEmpty()) return std::nullopt;
    return Read::parseReal(plain);
}

namespace {

const QString kFieldStyle = QStringLiteral("QLineEdit { background: #F7F9F9; border: 1px solid #D5DEDD; border-radius: 8px;"
                                           " padding: 6px 8px; min-height: 22px; }"
                                           "QLineEdit[readOnly=\"true\"] { background: #E3E9E8; }");
const QString kErrorStyle = QStringLiteral("QLineEdit { background: #F7F9F9; border: 2px solid #BA1A1A; border-radius: 8px;"
                                           " padding: 5px 7px; min-height: 22px; }");

// Digits with separators as loaded, one point, two decimals; factors may take three.
const QString kPricePattern = QStringLiteral("^[0-9,]*\\.?[0-9]{0,2}$");
const QString kFactorPattern = QStringLiteral("^[0-9]*\\.?[0-9]{0,3}$");

}  // namespace

QLabel* formCaption(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setStyleSheet(QStringLiteral("color: #49605E; font-size: 12px; font-weight: 600;"));
    return label;
}

QLineEdit* formField(QWidget* parent, const QString& pattern)
{
    auto* field = new QLineEdit(parent);
    field->setStyleSheet(kFieldStyle);
    if (!pattern.isEmpty()) {
        field->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), field));
        field->setLayoutDirection(Qt::LeftToRight);
    }
    return field;
}

void markField(QLineEdit* field, const QString& message)
{
    field->setStyleSheet(message.isEmpty() ? kFieldStyle : kErrorStyle);
    field->setToolTip(message);
}

UnitVariationCard::UnitVariationCard(const std::vector<Unit>& units, const QString& id, const QString& serialNo,
                                     bool primary, QWidget* parent)
    : QFrame(parent), m_id(id), m_primary(primary), m_units(units)
{
    build();
    m_serial->setText(serialNo);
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
    build();
    m_serial->setText(stored.serialNo);
    m_factor->setText(shortestNumberText(stored.qty));
    m_price->setText(DoubleActions::formatCurrency(stored.price));
    m_minPrice->setText(DoubleActions::formatCurrency(stored.minSellPrice));
    m_purchase->setText(DoubleActions::formatCurrency(stored.purchasePrice));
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
    m_factor = formField(this, kFactorPattern);
    m_priceLabel = formCaption(this);
    m_price = formField(this, kPricePattern);
    m_minPriceLabel = formCaption(this);
    m_minPrice = formField(this, kPricePattern);
    m_purchaseLabel = formCaption(this);
    m_purchase = formField(this, kPricePattern);

    auto* unitRow = new QHBoxLayout();
    unitRow->addWidget(m_unitField, 1);
    unitRow->addWidget(m_delete);
    grid->addWidget(m_unitLabel, 0, 0, 1, 3);
    grid->addLayout(unitRow, 1, 0, 1, 3);
    auto* serialRow = new QHBoxLayout();
    serialRow->addWidget(m_serial, 1);
    serialRow->addWidget(m_generate);
    grid->addWidget(m_serialLabel, 2, 0, 1, 2);
    grid->addLayout(serialRow, 3, 0, 1, 2);
    grid->addWidget(m_factorLabel, 2, 2);
    grid->addWidget(m_factor, 3, 2);
    grid->addWidget(m_priceLabel, 4, 0);
    grid->addWidget(m_price, 5, 0);
    grid->addWidget(m_minPriceLabel, 4, 1);
    grid->addWidget(m_minPrice, 5, 1);
    grid->addWidget(m_purchaseLabel, 4, 2);
    grid->addWidget(m_purchase, 5, 2);
    for (int c = 0; c < 3; ++c) grid->setColumnStretch(c, 1);

    connect(m_delete, &QToolButton::clicked, this, [this] {
        if (onDelete) onDelete();
    });
    connect(m_generate, &QToolButton::clicked, this, [this] {
        if (newBarcode) m_serial->setText(newBarcode());
    });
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
    setPrimary(m_primary);
    fillUnits();
    retranslate();
}

void UnitVariationCard::setPrimary(bool primary)
{
    m_primary = primary;
    m_factor->setReadOnly(primary);
    m_factor->style()->unpolish(m_factor);
    m_factor->style()->polish(m_factor);
    m_delete->setVisible(!primary);
    setStyleSheet(QStringLiteral("#unitVariationCard { background: white; border: %1px solid %2; border-radius: 12px; }")
                      .arg(primary ? 2 : 1)
                      .arg(primary ? theme::css(theme::kPrimary) : QStringLiteral("#D6D6D6")));
}

void UnitVariationCard::setUnit(const std::optional<Unit>& unit)
{
    m_unit = unit;
    fillUnits();
}

void UnitVariationCard::setUnits(const std::vector<Unit>& units)
{
    m_units = units;
    fillUnits();
}

void UnitVariationCard::fillUnits()
{
    const bool english = S::of().isEnglish();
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
    m_unitField->setCurrentIndex(m_unit ? m_unitField->findData(m_unit->id.value_or(QString())) : -1);
}

void UnitVariationCard::retranslate()
{
    const S& s = S::of();
    m_unitLabel->setText(s.unitLabel());
    m_delete->setToolTip(s.deleteLabel());
    m_serialLabel->setText(s.serialNo());
    m_generate->setToolTip(s.generateNew());
    m_factorLabel->setText(s.conversionFactor());
    m_priceLabel->setText(s.sellPrice());
    m_minPriceLabel->setText(s.minimumPrice());
    m_purchaseLabel->setText(s.purchasePrice());
    fillUnits();
}

void UnitVariationCard::setError(QLineEdit* field, const QString& message)
{
    markField(field, message);
    if (!message.isEmpty()) m_errors.emplace_back(field, message);
}

QString UnitVariationCard::errorOf(const QWidget* field) const
{
    for (const auto& [f, message] : m_errors)
        if (f == field) return message;
    return {};
}

bool UnitVariationCard::validate()
{
    const S& s = S::of();
    m_errors.clear();
    if (!m_unit) m_errors.emplace_back(m_unitField, s.requiredShort());
    m_unitField->setStyleSheet(m_unit ? QString() : QStringLiteral("QComboBox { border: 2px solid #BA1A1A; border-radius: 6px; }"));
    const auto required = [&](QLineEdit* field, bool positive) {
        const QString text = field->text().trimmed();
        if (text.isEmpty()) return setError(field, s.requiredShort());
        const std::optional<double> value = readFormNumber(text);
        setError(field, !value || (positive && !(*value > 0)) ? s.invalidShort() : QString());
    };
    required(m_factor, true);
    required(m_price, false);
    const auto price = readFormNumber(m_price->text());
    const auto minimum = readFormNumber(m_minPrice->text());
    setError(m_minPrice, price && minimum && *minimum > *price ? s.cannotExceedSellPrice() : QString());
    setError(m_purchase, QString());
    return m_errors.empty();
}

double UnitVariationCard::numberOf(const QLineEdit* field, double loaded, const QString& loadedText, double fallback) const
{
    if (m_stored && field->text() == loadedText) return loaded;
    return readFormNumber(field->text()).value_or(fallback);
}

ItemUnit UnitVariationCard::toItemUnit(const QString& itemId) const
{
    ItemUnit unit = m_stored.value_or(ItemUnit{});
    unit.id = m_id;
    unit.item = itemId;
    if (m_unit) {
        unit.unitId = m_unit->id.value_or(QString());
        unit.name = m_unit->name;
        unit.nameEn = m_unit->nameEn;
    }
    unit.serialNo = m_serial->text().trimmed();
    const ItemUnit loaded = m_stored.value_or(ItemUnit{});
    unit.qty = numberOf(m_factor, loaded.qty, m_loadedFactor, 1);
    unit.price = numberOf(m_price, loaded.price, m_loadedPrice, 0);
    unit.minSellPrice = numberOf(m_minPrice, loaded.minSellPrice, m_loadedMinPrice, 0);
    unit.purchasePrice = numberOf(m_purchase, loaded.purchasePrice, m_loadedPurchase, 0);
    // Scale settings have no control here; a stored scale unit keeps them.
    if (!unit.isScaleItem) unit.pluCode.reset();
    unit.lastModified = DateTime::now();
    return unit;
}

}  // namespace korval
