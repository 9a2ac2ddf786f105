/*
 * Shows an item's units as selectable cards and hands back the one confirmed. The constructor
 * builds the widgets once; after that m_selected is the single record of the choice, and
 * restyleCards brings cards, summary and confirm button in line with it. The dialog closes with an
 * index rather than a unit, and ask turns that index back into a unit for its caller. Cards, units
 * and the index share one numbering, so the item's units must not be reordered while the dialog is
 * open.
 */
#include "korval_pos/widgets/sell/unit_selection_dialog.h"

#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/l10n/sell_texts.h"
#include "korval_pos/widgets/animations.h"
#include "korval_pos/widgets/button_text.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/extensions.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace korval {

// Keeps its own copy of the item, so later redraws do not depend on the caller's object staying
// alive. The cards are created before the summary and buttons, but restyleCards touches all of
// them and therefore runs only once everything exists.
UnitSelectionDialog::UnitSelectionDialog(const Item& item, QWidget* parent) : DialogCard(parent), m_item(item)
{
    const SellTexts& s = SellTexts::of();
    const KitTexts& kit = KitTexts::of(s);
    setObjectName(QStringLiteral("unitSelection"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#unitSelection { background: white; border-radius: 20px; }"));
    setFixedWidth(460);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 20);
    column->setSpacing(14);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("unitHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("#unitHeader { background: %1; border-top-left-radius: 20px;"
                                         " border-top-right-radius: 20px; }")
                              .arg(theme::css(theme::kBrand)));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 14, 14, 14);
    auto* icon = new QLabel(QStringLiteral("📦"), header);
    icon->setStyleSheet(QStringLiteral("font-size: 22px; background: transparent;"));
    auto* titles = new QVBoxLayout();
    auto* title = new QLabel(s.unitSelectTitle(), header);
    title->setStyleSheet(QStringLiteral("color: white; font-size: 17px; font-weight: bold; background: transparent;"));
    auto* name = new QLabel(header);
    name->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.85); font-size: 13px; background: transparent;"));
    // Shortened to 320 pixels with an ellipsis, since the dialog's width is fixed at 460 and the
    // icon and close control share the row.
    name->setText(name->fontMetrics().elidedText(item.displayName(), Qt::ElideRight, 320));
    titles->addWidget(title);
    titles->addWidget(name);
    m_close = new QToolButton(header);
    m_close->setText(QStringLiteral("✕"));
    m_close->setStyleSheet(QStringLiteral("QToolButton { color: white; background: rgba(255,255,255,0.18); border: none;"
                                          " border-radius: 14px; padding: 6px; }"));
    headerRow->addWidget(icon);
    headerRow->addSpacing(8);
    headerRow->addLayout(titles, 1);
    headerRow->addWidget(m_close, 0, Qt::AlignTop);
    column->addWidget(header);

    // Has no parent yet; the scroll area takes ownership in setWidget further down.
    auto* body = new QWidget();
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(20, 0, 20, 0);
    bodyColumn->setSpacing(10);
    auto* heading = new QLabel(s.unitAvailable(), body);
    heading->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 14px; color: #455A64;"));
    bodyColumn->addWidget(heading);
    auto* grid = new QGridLayout();
    grid->setSpacing(10);
    for (int i = 0; i < static_cast<int>(item.units.size()); ++i) {
        const ItemUnit& unit = item.units[static_cast<std::size_t>(i)];
        auto* card = new QPushButton(body);
        card->setMinimumHeight(74);
        card->setCursor(Qt::PointingHandCursor);
        card->setText(buttonText(unit.displayName()) + QStringLiteral("\n") + DoubleActions::formatCurrency(unit.price) +
                      QStringLiteral(" ") + kit.currencySign());
        // A card only moves the choice; nothing is returned until the confirm button is pressed.
        connect(card, &QPushButton::clicked, this, [this, i] { selectUnit(i); });
        // Fills the grid row by row, two to a row: unit 3 lands in row 1, column 1.
        grid->addWidget(card, i / 2, i % 2);
        // Pushed in unit order, because restyleCards uses a card's position here to find its unit.
        m_cards.push_back(card);
    }
    bodyColumn->addLayout(grid);

    m_summary = new QWidget(body);
    m_summary->setObjectName(QStringLiteral("unitSummary"));
    m_summary->setAttribute(Qt::WA_StyledBackground);
    m_summary->setStyleSheet(QStringLiteral("#unitSummary { background: #F5F7F8; border-radius: 12px; }"));
    auto* summary = new QGridLayout(m_summary);
    summary->setContentsMargins(14, 10, 14, 10);
    auto* summaryTitle = new QLabel(s.unitSummary(), m_summary);
    summaryTitle->setStyleSheet(QStringLiteral("font-weight: bold; color: #37474F;"));
    summary->addWidget(summaryTitle, 0, 0, 1, 2);
    summary->addWidget(new QLabel(s.unitUnits(), m_summary), 1, 0);
    m_summaryUnit = new QLabel(m_summary);
    summary->addWidget(m_summaryUnit, 1, 1, Qt::AlignTrailing);
    summary->addWidget(new QLabel(s.unitPrice(), m_summary), 2, 0);
    m_summaryPrice = new QLabel(m_summary);
    summary->addWidget(m_summaryPrice, 2, 1, Qt::AlignTrailing);
    bodyColumn->addWidget(m_summary);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(body);
    // Allows 84 pixels a row, the card's 74 plus the grid's spacing of 10, and 150 for the heading
    // and summary, with the row count rounded up. Three units make 2 rows and 318 pixels; seven
    // make 4 rows and 486, which is held to 420, and the rest scrolls.
    scroll->setMinimumHeight(std::min(420, 150 + 84 * ((static_cast<int>(item.units.size()) + 1) / 2)));
    column->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(20, 0, 20, 0);
    m_cancel = new QPushButton(s.cancel(), this);
    m_confirm = new QPushButton(s.unitConfirm(), this);
    for (QPushButton* b : {m_cancel, m_confirm}) b->setMinimumHeight(46);
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #37474F; border: 1px solid #B0BEC5; border-radius: 12px; }"));
    m_confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 12px;"
                                            " font-weight: 600; } QPushButton:disabled { background: #CFD8DC; }")
                                 .arg(theme::css(theme::kBrand)));
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_confirm, 1);
    column->addLayout(buttons);

    // Closing without a value is how both this control and the cancel button report that no unit
    // was chosen; ask passes it on as an empty optional.
    connect(m_close, &QToolButton::clicked, this, [this] { done(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(); });
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        // Index 0 is a real choice, so the test is whether the optional holds a value, not whether
        // the index is nonzero.
        if (m_selected) done(*m_selected);
    });

    // The first unit is chosen beforehand, so confirming right away returns it. An item without
    // units leaves the choice empty, and restyleCards then hides the summary and disables the
    // confirm button.
    if (!item.units.empty()) m_selected = 0;
    restyleCards();

    playCardEntrance(this, kOpenMs);
}

// The callback runs for a confirmed unit and for a dismissal alike, and it is called without a
// check, so chosen must hold a function.
UnitSelectionDialog* UnitSelectionDialog::ask(ModalHost& modals, const Item& item,
                                              std::function<void(std::optional<ItemUnit>)> chosen)
{
    auto* dialog = new UnitSelectionDialog(item);
    // The closure holds its own copy of the item, because the answer comes after ask has returned
    // and the caller's reference may no longer be valid.
    modals.open(dialog, [item, chosen = std::move(chosen)](const QVariant& result) {
        bool ok = false;
        const int index = result.toInt(&ok);
        // toInt gives 0 for a result that is not a number, and 0 is also the first unit's index;
        // without ok and isValid a dismissal could pass for that unit. The range check protects
        // the lookup below.
        if (!result.isValid() || !ok || index < 0 || index >= static_cast<int>(item.units.size())) {
            chosen(std::nullopt);
            return;
        }
        chosen(item.units[static_cast<std::size_t>(index)]);
    });
    return dialog;
}

// An index outside the units is ignored and the former choice stays.
void UnitSelectionDialog::selectUnit(int index)
{
    if (index < 0 || index >= static_cast<int>(m_item.units.size())) return;
    m_selected = index;
    restyleCards();
}

QString UnitSelectionDialog::summaryUnit() const { return m_summaryUnit->text(); }

// Redraws everything that depends on m_selected. Each card is set again whether or not it changed,
// which also takes the highlight and badge off the card chosen before.
void UnitSelectionDialog::restyleCards()
{
    const QString brand = theme::css(theme::kBrand);
    const SellTexts& s = SellTexts::of();
    const KitTexts& kit = KitTexts::of(s);
    for (int i = 0; i < static_cast<int>(m_cards.size()); ++i) {
        // An empty optional equals no index, so with nothing chosen no card is marked.
        const bool on = m_selected == i;
        QPushButton* card = m_cards[static_cast<std::size_t>(i)];
        card->setStyleSheet(on ? QStringLiteral("QPushButton { background: %1; color: %2; border: 2px solid %2;"
                                                " border-radius: 12px; font-weight: bold; font-size: 14px; }")
                                     .arg(theme::css(theme::kBrand, 0.08), brand)
                               : QStringLiteral("QPushButton { background: white; color: #37474F; border: 1px solid #CFD8DC;"
                                                " border-radius: 12px; font-size: 14px; }"));
        const ItemUnit& unit = m_item.units[static_cast<std::size_t>(i)];
        const QString price = DoubleActions::formatCurrency(unit.price) + QStringLiteral(" ") + kit.currencySign();
        // The text is rebuilt from the unit each time instead of being added to, so the badge line
        // cannot pile up over repeated taps.
        card->setText(buttonText(unit.displayName()) + QStringLiteral("\n") + price +
                      (on ? QStringLiteral("\n✓ ") + s.unitSelectedBadge() : QString()));
    }
    m_summary->setVisible(m_selected.has_value());
    m_confirm->setEnabled(m_selected.has_value());
    // Guards the dereference; with nothing chosen the summary is hidden and its labels keep their
    // old text.
    if (m_selected) {
        const ItemUnit& unit = m_item.units[static_cast<std::size_t>(*m_selected)];
        m_summaryUnit->setText(unit.displayName());
        m_summaryPrice->setText(DoubleActions::formatCurrency(unit.price));
    }
}

}  // namespace korval
