/*
 * Lets the user tick sale units of one item and choose a scale unit for each. The state lives in
 * m_ticked, which keeps tick order, and m_scaleUnits, both keyed by the unit's position in the
 * item; the widgets only mirror it. A click or a choice changes that state and then calls refresh,
 * which writes it back to all tiles. Adding closes the dialog with a valid result, on which ask
 * collects the picks.
 */
#include "korval_pos/widgets/scales/add_scale_item_dialog.h"

#include "korval_pos/l10n/scale_texts.h"
#include "korval_pos/widgets/animations.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/scales/scale_unit_field.h"
#include "korval_pos/widgets/theme.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace korval {

namespace {

// The width is fixed, while the height is a ceiling used both as the maximum height and in
// sizeHint.
constexpr int kAddScaleDialogWidth = 460;
constexpr int kAddScaleDialogMaxHeight = 620;
constexpr int kAddScaleFieldWidth = 110;

}  // namespace

// The item is copied into m_item because picks() reads its units later, when the caller's item may
// be gone.
AddScaleItemDialog::AddScaleItemDialog(const Item& item, QWidget* parent) : DialogCard(parent), m_item(item)
{
    const ScaleTexts& s = ScaleTexts::of();
    setObjectName(QStringLiteral("addScaleItem"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#addScaleItem { background: white; border-radius: 20px; }"));
    setFixedWidth(kAddScaleDialogWidth);
    setMaximumHeight(kAddScaleDialogMaxHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 18);
    column->setSpacing(12);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("addScaleHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("#addScaleHeader { background: %1; border-top-left-radius: 20px;"
                                         " border-top-right-radius: 20px; }")
                              .arg(theme::css(theme::kBrand)));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 14, 14, 14);
    auto* icon = new QLabel(QStringLiteral("⚖"), header);
    icon->setStyleSheet(QStringLiteral("color: white; font-size: 22px; background: transparent;"));
    auto* titles = new QVBoxLayout();
    auto* title = new QLabel(s.chooseUnits(), header);
    title->setStyleSheet(QStringLiteral("color: white; font-size: 17px; font-weight: bold; background: transparent;"));
    auto* name = new QLabel(header);
    name->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.85); font-size: 13px; background: transparent;"));
    // A name wider than 320 pixels ends in an ellipsis, which leaves room in the fixed width for
    // the icon and the close button.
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

    // Created without a parent because the scroll area takes ownership of it in setWidget below.
    auto* body = new QWidget();
    auto* tiles = new QVBoxLayout(body);
    tiles->setContentsMargins(20, 0, 20, 0);
    tiles->setSpacing(8);
    // m_empty is created only in this case, so emptyText() is null for an item that has units.
    // With nothing to tick, the add button stays disabled.
    if (item.units.empty()) {
        m_empty = new QLabel(s.noUnitsFound(), body);
        m_empty->setAlignment(Qt::AlignCenter);
        m_empty->setStyleSheet(QStringLiteral("color: #90A4AE; font-size: 14px; padding: 24px;"));
        tiles->addWidget(m_empty);
    }
    for (int i = 0; i < int(item.units.size()); ++i) {
        const ItemUnit& unit = item.units[std::size_t(i)];
        // Each unit gets an entry, ticked or not, with "kg" where the item names no scale unit.
        // Unticking a unit therefore does not lose the choice made for it.
        m_scaleUnits.insert(i, unit.scaleUnit.value_or(QStringLiteral("kg")));
        if (unit.isScaleItem) m_ticked.push_back(i);
        Tile tile{};
        tile.frame = new QFrame(body);
        tile.frame->setObjectName(QStringLiteral("scaleTile"));
        auto* row = new QHBoxLayout(tile.frame);
        row->setContentsMargins(10, 8, 10, 8);
        tile.tick = new QCheckBox(tile.frame);
        auto* names = new QVBoxLayout();
        names->setSpacing(2);
        auto* unitName = new QLabel(isolated(unit.displayName()), tile.frame);
        unitName->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px;"));
        names->addWidget(unitName);
        if (!unit.serialNo.isEmpty()) {
            auto* serial = new QLabel(isolated(unit.serialNo), tile.frame);
            serial->setObjectName(QStringLiteral("scaleTileSerial"));
            serial->setStyleSheet(QStringLiteral("color: #90A4AE; font-size: 11px;"));
            names->addWidget(serial);
        }
        // The callback captures the position by value, so it stays valid after the loop and after
        // m_tiles grows.
        tile.field = new ScaleUnitField(m_scaleUnits.value(i), [this, i](const QString& chosen) {
            m_scaleUnits.insert(i, chosen);
            refresh();
        }, tile.frame);
        tile.field->setFixedWidth(kAddScaleFieldWidth);
        row->addWidget(tile.tick);
        row->addLayout(names, 1);
        row->addWidget(tile.field);
        // clicked is emitted for the user's clicks but not for setChecked. With toggled, the
        // setChecked call in refresh would come back into setTicked and disturb the tick order.
        connect(tile.tick, &QCheckBox::clicked, this, [this, i](bool on) { setTicked(i, on); });
        tiles->addWidget(tile.frame);
        m_tiles.push_back(tile);
    }
    // Takes up the spare height, so that a few tiles stay together at the top.
    tiles->addStretch(1);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(20, 0, 20, 0);
    m_cancel = new QPushButton(s.cancel(), this);
    m_add = new QPushButton(s.add(), this);
    for (QPushButton* b : {m_cancel, m_add}) b->setMinimumHeight(46);
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #37474F; border: 1px solid #B0BEC5;"
                                           " border-radius: 12px; }"));
    m_add->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 12px;"
                                        " font-weight: 600; } QPushButton:disabled { background: #CFD8DC; }")
                             .arg(theme::css(theme::kBrand)));
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_add, 1);
    column->addLayout(buttons);

    // Closing and cancelling pass no value; ask sees an invalid result and reports that nothing
    // was chosen.
    connect(m_close, &QToolButton::clicked, this, [this] { done(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(); });
    connect(m_add, &QPushButton::clicked, this, [this] {
        // The button is disabled while nothing is ticked; this check keeps the same rule where the
        // result is given, so a valid result comes with at least one pick.
        if (!m_ticked.empty()) done(true);
    });
    // The tiles were built without tick, frame style or enabled state; this first pass gives them
    // those from the item's units.
    refresh();
    playCardEntrance(this, 300);
}

// The result itself only tells adding from closing. The picks are read from the dialog inside the
// callback, so the dialog must still exist when the callback runs.
AddScaleItemDialog* AddScaleItemDialog::ask(ModalHost& modals, const Item& item,
                                            std::function<void(std::optional<std::vector<ScaleUnitPick>>)> chosen)
{
    auto* dialog = new AddScaleItemDialog(item);
    modals.open(dialog, [dialog, chosen = std::move(chosen)](const QVariant& result) {
        if (!result.isValid()) return chosen(std::nullopt);
        chosen(dialog->picks());
    });
    return dialog;
}

// Each pick holds a copy of the unit, so the list can outlive the dialog. The copy keeps the
// unit's own stored scale unit; the new choice stands beside it in scaleUnit.
std::vector<ScaleUnitPick> AddScaleItemDialog::picks() const
{
    std::vector<ScaleUnitPick> out;
    for (const int i : m_ticked) out.push_back({m_scaleUnits.value(i, QStringLiteral("kg")), m_item.units[std::size_t(i)]});
    return out;
}

void AddScaleItemDialog::setTicked(int index, bool ticked)
{
    // Erasing first prevents duplicates and moves a unit that is ticked again to the end. With
    // units 1 and 2 ticked at opening, ticking 0 gives 1, 2, 0; unticking and reticking 1 then
    // gives 2, 0, 1.
    std::erase(m_ticked, index);
    if (ticked) m_ticked.push_back(index);
    refresh();
}

void AddScaleItemDialog::refresh()
{
    for (int i = 0; i < int(m_tiles.size()); ++i) {
        const Tile& tile = m_tiles[std::size_t(i)];
        const bool on = std::find(m_ticked.begin(), m_ticked.end(), i) != m_ticked.end();
        tile.tick->setChecked(on);
        tile.field->setValue(m_scaleUnits.value(i));
        // An unticked unit's field is locked but still shows its scale unit, ready for when it is
        // ticked.
        tile.field->setEnabled(on);
        tile.frame->setStyleSheet(QStringLiteral("#scaleTile { background: %1; border: %2px solid %3; border-radius: 12px; }")
                                      .arg(on ? QStringLiteral("#F1F8F7") : QStringLiteral("white"))
                                      .arg(on ? 2 : 1)
                                      .arg(on ? theme::css(theme::kBrand) : QStringLiteral("#E0E0E0")));
    }
    m_add->setEnabled(!m_ticked.empty());
}

QSize AddScaleItemDialog::sizeHint() const
{
    // The empty text counts as one tile. Three units give 200 + 64 * 3 = 392; seven would give 648
    // and are held at 620, where the list scrolls.
    const int tiles = std::max(1, int(m_tiles.size()));
    return {kAddScaleDialogWidth, std::min(kAddScaleDialogMaxHeight, 200 + 64 * tiles)};
}

}  // namespace korval
