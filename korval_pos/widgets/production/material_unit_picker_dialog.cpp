/*
 * Builds one button per unit of the item, each closing the card with its index in the item's
 * units. The tiles are made once in the constructor and get their text in retranslate(), which
 * relies on m_tiles and m_item.units having the same order and length. ask() turns the index back
 * into an ItemUnit, or into nothing when the card closed without one.
 */
#include "korval_pos/widgets/production/material_unit_picker_dialog.h"

#include "korval_pos/l10n/production_screen_texts.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/dialogs/form_frame.h"
#include "korval_shared/utils/extensions.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace korval {

MaterialUnitPickerDialog::MaterialUnitPickerDialog(Item item, QWidget* parent) : DialogCard(parent), m_item(std::move(item))
{
    setObjectName(QStringLiteral("materialUnitPicker"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#materialUnitPicker { background: white; border-radius: 12px; }"));
    setFixedWidth(380);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    column->addWidget(FormFrame::headerBand(this, {.icon = QStringLiteral("⚖")}, m_title, m_close));
    for (std::size_t i = 0; i < m_item.units.size(); ++i) {
        auto* tile = new QPushButton(this);
        tile->setObjectName(QStringLiteral("unitTile"));
        tile->setCursor(Qt::PointingHandCursor);
        tile->setMinimumHeight(56);
        tile->setStyleSheet(QStringLiteral("#unitTile { text-align: left; padding: 6px 16px; background: white; color: #263238;"
                                           " border: none; border-bottom: 1px solid #EEEEEE; }"
                                           " #unitTile:hover { background: #F5F5F5; }"));
        m_tiles.push_back(tile);
        column->addWidget(tile);
        // i is captured by value, so each tile keeps its own index after the loop has moved on.
        connect(tile, &QPushButton::clicked, this, [this, i] { done(static_cast<int>(i)); });
    }
    connect(m_close, &QToolButton::clicked, this, [this] { done(); });
    retranslate();
}

void MaterialUnitPickerDialog::ask(ModalHost& modals, Item item, std::function<void(std::optional<ItemUnit>)> chosen)
{
    auto* dialog = new MaterialUnitPickerDialog(std::move(item));
    modals.open(dialog, [dialog, chosen = std::move(chosen)](const QVariant& result) {
        // ok tells index 0 from an empty result, which also converts to 0.
        bool ok = false;
        const int at = result.toInt(&ok);
        const std::vector<ItemUnit>& units = dialog->m_item.units;
        if (ok && at >= 0 && at < static_cast<int>(units.size())) chosen(units[static_cast<std::size_t>(at)]);
        else chosen(std::nullopt);
    });
}

void MaterialUnitPickerDialog::retranslate()
{
    const ProductionScreenTexts& s = ProductionScreenTexts::of();
    m_title->setText(isolated(m_item.displayName()));
    for (std::size_t i = 0; i < m_tiles.size(); ++i) {
        const ItemUnit& unit = m_item.units[i];
        QString text = unit.displayName();
        // A unit without an id is not marked as the primary one, even when the item's own unit is
        // empty.
        if (unit.id && *unit.id == m_item.unit) text += QStringLiteral("   [") + s.primaryUnit() + QLatin1Char(']');
        // The shortest form that reads back to the same number keeps the factor free of padding:
        // 12 shows as 12 and 0.5 as 0.5, while the price is given two decimals.
        text += QLatin1Char('\n') + s.unitFactorPriceFormat().arg(isolated(QString::number(unit.qty, 'g', QLocale::FloatingPointShortest)),
                                                                   isolated(fixedDecimals(unit.purchasePrice, 2)));
        m_tiles[i]->setText(text);
    }
}

}  // namespace korval
