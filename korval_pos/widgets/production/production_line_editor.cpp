/*
 * Edits the bill of materials of one product: its mode and its material lines with unit, quantity
 * and scrap. load() reads the items and the current bill and makes a Draft with a row of widgets
 * per line; adding, removing and changing a unit work on m_drafts alone. draftBom() puts the bill
 * together from m_bom, m_mode and the drafts, for the cost figure and for save(). New rows need
 * retranslate() for their texts, and it ends in refresh(), which shows the mode, the notes, the
 * cost and the rights. Saving leaves the card open.
 */
#include "korval_pos/widgets/production/production_line_editor.h"

#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/l10n/production_screen_texts.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/helpers/production/bom_helper.h"
#include "korval_pos/services/helpers/production/production_helper.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/dialogs/form_frame.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/production/material_picker_dialog.h"
#include "korval_pos/widgets/production/material_unit_picker_dialog.h"
#include "korval_pos/widgets/production/real_number_text.h"
#include "korval_pos/widgets/progress_ring.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/extensions.h"

#include <QButtonGroup>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace korval {

namespace {

const QColor kLineEditorManual{0xEF, 0x6C, 0x00};

// Quantities per produced unit may be small: more decimals than a sale's.
NumberRule lineEditorQuantityRule() { return NumberRule::quantity(6); }

// Picks the unit a line starts with: the one stored, else the item's own unit, else the first
// listed, else none. With units "kg" and "g", item unit "kg" and a stored id "box" that no unit
// has, the answer is "kg". Empty ids are passed over, so they match nothing.
std::optional<ItemUnit> lineEditorUnitFor(const Item& item, const std::optional<QString>& unitId)
{
    for (const QString& wanted : {unitId.value_or(QString()), item.unit})
        if (!wanted.isEmpty())
            for (const ItemUnit& u : item.units)
                if (u.id && *u.id == wanted) return u;
    if (!item.units.empty()) return item.units.front();
    return std::nullopt;
}

}  // namespace

// One material line while it is edited. m_drafts owns the Draft and the widget tree owns the
// widgets, so erasing a Draft leaves its row on screen until the row is deleted as well.
struct ProductionLineEditor::Draft {
    std::optional<Item> item;   // none: the material is gone
    std::optional<ItemUnit> unit;
    BOMItem stored;             // the line as read; what a gone material's line keeps
    QWidget* row = nullptr;
    QLabel* name = nullptr;
    QPushButton* unitChip = nullptr;
    NumberField* qty = nullptr;
    QLabel* qtyMark = nullptr;
    QLabel* qtyLabel = nullptr;
    QLabel* scrapLabel = nullptr;
    NumberField* scrap = nullptr;
    QToolButton* remove = nullptr;
};

ProductionLineEditor::ProductionLineEditor(const AppProvider& app, ModalHost& modals, const ItemHelper& items,
                                           BomHelper& boms, const ProductionHelper& production, Item product,
                                           QWidget* parent)
    : DialogCard(parent), m_app(app), m_modals(modals), m_items(items), m_boms(boms), m_production(production),
      m_product(std::move(product))
{
    setObjectName(QStringLiteral("productionLineEditor"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#productionLineEditor { background: white; border-radius: 12px; }"));
    setMaximumSize(720, 720);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(FormFrame::headerBand(this, {.icon = QStringLiteral("🏭")}, m_title, m_close));

    m_stack = new QStackedWidget(this);
    auto* ringPage = new QWidget;
    auto* ringBox = new QVBoxLayout(ringPage);
    ringBox->addWidget(new ProgressRing(40, 4, theme::kPrimary), 0, Qt::AlignCenter);
    // Index 0 is the ring and index 1 the form; load() switches by number, so the order in which
    // the pages are added counts.
    m_stack->addWidget(ringPage);

    auto* body = new QWidget;
    auto* form = new QVBoxLayout(body);
    form->setContentsMargins(20, 12, 20, 16);
    form->setSpacing(10);
    m_notice = new QLabel(body);
    m_notice->setWordWrap(true);
    m_notice->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 8px 12px; font-weight: 600;")
                                .arg(theme::css(theme::kError), theme::css(theme::kError, 0.08)));
    m_notice->hide();
    form->addWidget(m_notice);

    auto* modeRow = new QHBoxLayout();
    m_modeLabel = new QLabel(body);
    m_modeLabel->setStyleSheet(QStringLiteral("font-weight: 600;"));
    modeRow->addWidget(m_modeLabel);
    modeRow->addStretch(1);
    m_modes = new QButtonGroup(this);
    m_modes->setExclusive(true);
    for (const QString& mode : {QStringLiteral("auto"), QStringLiteral("manual")}) {
        auto* segment = new QPushButton(body);
        // The object name doubles as the mode's value: refresh(), retranslate() and modeButton()
        // find the segment by it.
        segment->setObjectName(mode);
        segment->setCheckable(true);
        segment->setCursor(Qt::PointingHandCursor);
        segment->setMinimumSize(96, 34);
        segment->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #455A64; border: 1px solid #B0BEC5;"
                                              " padding: 0 14px; } QPushButton:checked { background: %1; color: white;"
                                              " border-color: %1; }")
                                   .arg(theme::css(mode == QLatin1String("auto") ? theme::kPrimary : kLineEditorManual)));
        m_modes->addButton(segment);
        modeRow->addWidget(segment);
        connect(segment, &QPushButton::clicked, this, [this, mode] { setMode(mode); });
    }
    form->addLayout(modeRow);
    m_hint = new QLabel(body);
    m_hint->setWordWrap(true);
    m_hint->setStyleSheet(QStringLiteral("color: #757575; font-size: 12px;"));
    form->addWidget(m_hint);

    auto* materialsRow = new QHBoxLayout();
    m_materialsLabel = new QLabel(body);
    m_materialsLabel->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
    m_add = new QPushButton(body);
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; color: %1; border-radius: 8px; padding: 4px 14px;"
                                        " background: white; }")
                             .arg(theme::css(theme::kPrimary)));
    materialsRow->addWidget(m_materialsLabel, 1);
    materialsRow->addWidget(m_add);
    form->addLayout(materialsRow);

    auto* scroll = new QScrollArea(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* rowsHolder = new QWidget;
    m_rows = new QVBoxLayout(rowsHolder);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(6);
    m_noMaterials = new QLabel(rowsHolder);
    m_noMaterials->setAlignment(Qt::AlignCenter);
    m_noMaterials->setStyleSheet(QStringLiteral("color: #757575; border: 1px dashed #BDBDBD; border-radius: 8px; padding: 16px;"));
    // The label comes first and the stretch last; appendDraft() inserts in front of that last
    // entry, so material rows stay in order and packed at the top.
    m_rows->addWidget(m_noMaterials);
    m_rows->addStretch(1);
    scroll->setWidget(rowsHolder);
    form->addWidget(scroll, 1);

    auto* costBox = new QWidget(body);
    costBox->setObjectName(QStringLiteral("lineCost"));
    costBox->setAttribute(Qt::WA_StyledBackground);
    costBox->setStyleSheet(QStringLiteral("#lineCost { background: #E0F2F1; border-radius: 10px; }"));
    auto* costRow = new QHBoxLayout(costBox);
    m_costLabel = new QLabel(costBox);
    m_cost = new QLabel(costBox);
    m_cost->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18px; color: #00695C;"));
    costRow->addWidget(m_costLabel, 1);
    costRow->addWidget(m_cost);
    form->addWidget(costBox);

    m_save = new QPushButton(body);
    m_save->setMinimumHeight(44);
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
                                         " font-weight: 600; } QPushButton:disabled { background: #B0BEC5; }")
                              .arg(theme::css(theme::kPrimary)));
    form->addWidget(m_save);
    m_manualNote = new QLabel(body);
    m_manualNote->setWordWrap(true);
    m_manualNote->setStyleSheet(QStringLiteral("color: #E65100; font-size: 12px;"));
    form->addWidget(m_manualNote);
    m_stack->addWidget(body);
    column->addWidget(m_stack, 1);

    // Saving does not close the card, so closing reports whether a save went through while it was
    // open.
    connect(m_close, &QToolButton::clicked, this, [this] { done(m_saved); });
    connect(m_add, &QPushButton::clicked, this, &ProductionLineEditor::addMaterial);
    connect(m_save, &QPushButton::clicked, this, &ProductionLineEditor::save);
    retranslate();
    // After the first frame: the ring shows while the items are read.
    QTimer::singleShot(0, this, &ProductionLineEditor::load);
}

// Defined here, where Draft is complete, because unique_ptr needs the full type to delete it.
ProductionLineEditor::~ProductionLineEditor() = default;

QSize ProductionLineEditor::sizeHint() const
{
    // 80 beside and 24 above and below the window's edges, at most 720 square.
    const QWidget* room = parentWidget();
    if (!room) return {720, 720};
    // A parent of 800 by 600 gives 640 by 552; one of 1280 by 800 gives the full 720 by 720.
    return {std::min(720, room->width() - 160), std::min(720, room->height() - 48)};
}

bool ProductionLineEditor::mayWrite() const
{
    // Nobody signed in means no right to write. Only saving hangs on this; the rows can still be
    // edited and the cost followed.
    const std::optional<User>& me = m_app.user();
    return me && me->roles.contains(QStringLiteral("inventoryManage"));
}

void ProductionLineEditor::load()
{
    try {
        // Both reads finish before a member changes, so if the second throws, m_allItems is not
        // left holding the first one's result.
        std::vector<Item> all = m_items.findItems({});
        // A product without an id has no stored bill to look for; m_bom stays unset and the first
        // save creates one.
        std::optional<BOM> bom = m_product.id ? m_boms.findCurrentBomForItem(*m_product.id) : std::nullopt;
        m_allItems = std::move(all);
        m_bom = std::move(bom);
        if (m_bom) m_mode = m_bom->productionMode.isEmpty() ? QStringLiteral("auto") : m_bom->productionMode;
        if (m_bom)
            for (const BOMItem& line : m_bom->items) {
                auto draft = std::make_unique<Draft>();
                draft->stored = line;
                // A line whose itemId matches no item keeps draft->item unset: it becomes a marked
                // row that can be removed but not edited, and draftBom() hands its stored line on.
                for (const Item& item : m_allItems)
                    if (item.id && *item.id == line.itemId) {
                        draft->item = item;
                        draft->unit = lineEditorUnitFor(item, line.unitId);
                        break;
                    }
                appendDraft(std::move(draft));
            }
    } catch (const std::exception& e) {
        qWarning().noquote() << "[production] line editor read failed:" << e.what();
        // A failed read must not pass for an empty bill that could be filled in and saved, so
        // m_loadFailed shuts off save() and addMaterial().
        m_loadFailed = true;
        m_bom.reset();
        // Rows made before the throw go as well; a Draft does not delete its widgets, so each row
        // is deleted by hand before the list is cleared.
        for (const auto& d : m_drafts) delete d->row;
        m_drafts.clear();
    }
    m_loading = false;
    m_stack->setCurrentIndex(1);
    retranslate();
}

// Makes the row of widgets for one draft, hooks up its buttons and hands the draft to m_drafts.
// The captions are still blank afterwards; the caller has to run retranslate().
void ProductionLineEditor::appendDraft(std::unique_ptr<Draft> draft)
{
    Draft& d = *draft;
    d.row = new QWidget;
    d.row->setObjectName(QStringLiteral("materialRow"));
    d.row->setAttribute(Qt::WA_StyledBackground);
    d.row->setStyleSheet(d.item ? QStringLiteral("#materialRow { background: #FAFAFA; border-radius: 8px; }")
                                : QStringLiteral("#materialRow { background: %1; border: 1px solid %2; border-radius: 8px; }")
                                      .arg(theme::css(theme::kError, 0.08), theme::css(theme::kError, 0.5)));
    auto* line = new QHBoxLayout(d.row);
    line->setContentsMargins(10, 6, 6, 6);
    d.name = new QLabel(d.row);
    d.name->setStyleSheet(d.item ? QStringLiteral("font-weight: bold;")
                                 : QStringLiteral("font-weight: bold; color: %1;").arg(theme::css(theme::kError)));
    d.name->setWordWrap(true);
    line->addWidget(d.name, 1);
    if (d.item && d.unit) {
        d.unitChip = new QPushButton(d.row);
        d.unitChip->setCursor(Qt::PointingHandCursor);
        // A single unit cannot change: its chip is plain grey, its name still dark enough to read.
        d.unitChip->setStyleSheet(QStringLiteral("QPushButton { background: #E0F2F1; color: #00695C; border-radius: 10px;"
                                                 " padding: 2px 10px; border: none; } QPushButton:disabled { color: #37474F;"
                                                 " background: #ECEFF1; }"));
        d.unitChip->setEnabled(d.item->units.size() >= 2);
        line->addWidget(d.unitChip);
    }
    auto field = [&](QLabel*& label, NumberField*& number, const NumberRule& rule, const QString& text, int width) {
        auto* box = new QVBoxLayout();
        box->setSpacing(0);
        label = new QLabel(d.row);
        label->setStyleSheet(QStringLiteral("color: #757575; font-size: 11px;"));
        number = new NumberField(rule, d.row);
        number->setFixedWidth(width);
        number->setText(text);
        // A gone material's figures are shown but locked, since draftBom() does not read them from
        // the fields.
        number->setEnabled(d.item.has_value());
        box->addWidget(label);
        box->addWidget(number);
        line->addLayout(box);
        // From the top: the quantity's box is a mark taller than the scrap's, and
        // centred the two captions and fields sat at different heights.
        line->setAlignment(box, Qt::AlignTop);
        return box;
    };
    // A newly added material has no stored id and starts at 1, while a line read with 0.25 starts
    // at 0.25; a gone material shows what its stored line holds.
    QVBoxLayout* qtyBox = field(d.qtyLabel, d.qty, lineEditorQuantityRule(),
                                d.item && d.stored.id ? realNumberText(d.stored.qty)
                                : d.item              ? QStringLiteral("1")
                                                      : realNumberText(d.stored.qty),
                                90);
    d.qtyMark = new QLabel(QStringLiteral("✗"), d.row);
    d.qtyMark->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(theme::css(theme::kError)));
    // The hidden mark keeps its room, so showing it does not make the row jump.
    QSizePolicy keep = d.qtyMark->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    d.qtyMark->setSizePolicy(keep);
    d.qtyMark->hide();
    qtyBox->addWidget(d.qtyMark);
    field(d.scrapLabel, d.scrap, NumberRule::percent(),
          d.stored.id ? realNumberText(d.stored.scrapPerc.value_or(0)) : QStringLiteral("0"), 80);
    d.remove = new QToolButton(d.row);
    d.remove->setText(QStringLiteral("🗑"));
    d.remove->setAutoRaise(true);
    d.remove->setCursor(Qt::PointingHandCursor);
    d.remove->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-size: 16px; }").arg(theme::css(theme::kError)));
    line->addWidget(d.remove);

    Draft* raw = draft.get();
    // The row number is looked up at the click, not fixed here, as removals shift it: take out row
    // 0 and row 2 becomes row 1. The Draft's address stays the same when its unique_ptr moves into
    // the vector or the vector grows. A draft no longer listed gives -1, which changeUnit() and
    // removeMaterial() ignore.
    const auto at = [this, raw] {
        for (std::size_t i = 0; i < m_drafts.size(); ++i)
            if (m_drafts[i].get() == raw) return static_cast<int>(i);
        return -1;
    };
    if (d.unitChip) connect(d.unitChip, &QPushButton::clicked, this, [this, at] { changeUnit(at()); });
    connect(d.remove, &QToolButton::clicked, this, [this, at] { removeMaterial(at()); });
    // textEdited fires for typing, not for setText(). Typing takes the mark away until the next
    // save tests the row again, and refresh() brings the cost up to date.
    connect(d.qty, &QLineEdit::textEdited, this, [this, raw] {
        raw->qtyMark->hide();
        refresh();
    });
    m_rows->insertWidget(m_rows->count() - 1, d.row);
    m_drafts.push_back(std::move(draft));
}

// Sets the words of the form and of each row, then calls refresh() for what depends on state. It
// also serves after load(), save(), an added material and a changed unit.
void ProductionLineEditor::retranslate()
{
    const ProductionScreenTexts& s = ProductionScreenTexts::of();
    m_title->setText(s.editorTitleFormat().arg(isolated(m_product.displayName())));
    m_modeLabel->setText(s.productionMode());
    for (QAbstractButton* b : m_modes->buttons())
        b->setText(b->objectName() == QLatin1String("auto") ? s.modeAuto() : s.modeManual());
    m_materialsLabel->setText(s.rawMaterials());
    m_add->setText(QStringLiteral("+  ") + s.add());
    m_noMaterials->setText(s.noMaterials());
    m_costLabel->setText(s.computedCost());
    m_save->setText(m_saving ? s.saving() : QStringLiteral("✓  ") + s.saveLine());
    m_manualNote->setText(s.manualNote());
    m_notice->setText(KitTexts::of(s).listLoadFailed());
    for (const auto& d : m_drafts) {
        d->name->setText(d->item ? isolated(d->item->displayName())
                                 : s.materialNotFoundFormat().arg(isolated(d->stored.itemId)));
        if (d->unitChip && d->unit) d->unitChip->setText(d->unit->displayName());
        d->qtyLabel->setText(s.qtyLabel());
        d->scrapLabel->setText(s.scrapLabel());
        d->remove->setToolTip(s.removeMaterial());
    }
    refresh();
}

// Brings the form in line with m_mode, m_drafts, m_bom and the flags without touching the rows.
// Once loaded, the cost is worked out afresh on each call, so typing in a quantity asks
// ProductionHelper at each change.
void ProductionLineEditor::refresh()
{
    const ProductionScreenTexts& s = ProductionScreenTexts::of();
    for (QAbstractButton* b : m_modes->buttons()) b->setChecked(b->objectName() == m_mode);
    m_hint->setText(m_mode == QLatin1String("auto") ? s.autoHint() : s.manualHint());
    m_noMaterials->setVisible(m_drafts.empty());
    // Needs a stored bill, so in manual mode the note turns up for a new bill only after its first
    // save.
    m_manualNote->setVisible(m_mode != QLatin1String("auto") && m_bom.has_value());
    m_notice->setVisible(m_loadFailed);
    m_cost->setText(costText());
    showRights();
}

void ProductionLineEditor::showRights()
{
    const bool writes = mayWrite();
    m_save->setEnabled(writes && !m_loading && !m_loadFailed && !m_saving);
    m_save->setToolTip(writes ? QString() : RefusalTexts::of().actionNotPermitted());
    m_add->setEnabled(!m_loading && !m_loadFailed);
}

// Builds the bill as it stands on screen without changing m_bom. Starting from the stored bill
// keeps its id and the figures that are not edited here, such as labour and overhead; mode and
// lines are replaced.
BOM ProductionLineEditor::draftBom() const
{
    BOM bom = m_bom.value_or(BOM{.itemId = m_product.id.value_or(QString())});
    bom.productionMode = m_mode;
    bom.items.clear();
    for (const auto& d : m_drafts) {
        // The line of a gone material is copied from the stored one, so saving does not drop it;
        // it leaves the bill only when its row is removed.
        if (!d->item) {
            BOMItem kept = d->stored;
            kept.bomId = bom.id.value_or(QString());
            bom.items.push_back(std::move(kept));
            continue;
        }
        const std::optional<double> scrap = d->scrap->value();
        // A blank or unreadable quantity counts as 0. That matters for the cost shown during
        // typing; save() has turned such a row away before it comes here.
        bom.items.push_back(BOMItem{.bomId = bom.id.value_or(QString()),
                                    .itemId = d->item->id.value_or(QString()),
                                    .qty = d->qty->value().value_or(0),
                                    .unitId = d->unit ? d->unit->id : std::nullopt,
                                    .scrapPerc = scrap});
    }
    return bom;
}

QString ProductionLineEditor::costText() const
{
    // The figure a run would post for one unit: the materials at their units' purchase
    // prices, and the bill's labour, machine time and overhead.
    if (m_loading || m_loadFailed) return fixedDecimals(0, 2);
    // This runs inside refresh(), so a failing cost read is logged and shown as zero instead of
    // breaking off the refresh before showRights().
    try {
        return fixedDecimals(m_production.unitCostOf(draftBom()).unitCost(), 2);
    } catch (const std::exception& e) {
        qWarning().noquote() << "[production] line cost read failed:" << e.what();
        return fixedDecimals(0, 2);
    }
}

QString ProductionLineEditor::hintText() const { return m_hint->text(); }
QString ProductionLineEditor::messageText() const { return m_loadFailed ? m_notice->text() : QString(); }
bool ProductionLineEditor::manualNoteShown() const { return !m_manualNote->isHidden(); }
int ProductionLineEditor::rowCount() const { return static_cast<int>(m_drafts.size()); }

ProductionLineEditor::RowView ProductionLineEditor::rowView(int row) const
{
    // at() throws for a row outside the list; a negative one turns into a huge index and throws as
    // well. The chip handed out may be null.
    const Draft& d = *m_drafts.at(static_cast<std::size_t>(row));
    return {d.name->text(), !d.item, d.unitChip, d.qty, d.qtyMark, d.scrap, d.remove};
}

QPushButton* ProductionLineEditor::modeButton(const QString& mode) const
{
    for (QAbstractButton* b : m_modes->buttons())
        if (b->objectName() == mode) return static_cast<QPushButton*>(b);
    return nullptr;
}

void ProductionLineEditor::setMode(const QString& mode)
{
    m_mode = mode;
    refresh();
}

void ProductionLineEditor::addMaterial()
{
    if (m_loading || m_loadFailed) return;
    std::vector<Item> choices;
    // The product itself is left out, so it cannot be picked as its own material.
    for (const Item& item : m_allItems)
        if (item.id != m_product.id) choices.push_back(item);
    // The pickers answer later, when the editor may be gone; the QPointer then reads null and the
    // answer is dropped. It is tested again in add, as the unit picker brings a second wait.
    QPointer<ProductionLineEditor> self(this);
    MaterialPickerDialog::ask(m_modals, std::move(choices), [self](std::optional<Item> item) {
        if (!self || !item) return;
        const auto add = [self, item](std::optional<ItemUnit> unit) {
            if (!self) return;
            auto draft = std::make_unique<Draft>();
            draft->item = item;
            draft->unit = std::move(unit);
            draft->stored.itemId = item->id.value_or(QString());
            self->appendDraft(std::move(draft));
            self->retranslate();
        };
        // Two or more units bring up the second picker; a single unit is taken without asking, and
        // an item with no units gets none, and so no chip.
        if (item->units.size() >= 2) MaterialUnitPickerDialog::ask(self->m_modals, *item, add);
        else add(item->units.empty() ? std::nullopt : std::optional<ItemUnit>(item->units.front()));
    });
}

void ProductionLineEditor::removeMaterial(int row)
{
    if (row < 0 || row >= rowCount()) return;
    // Its own delete button is still being pressed: the row goes once that is over.
    QWidget* gone = m_drafts[static_cast<std::size_t>(row)]->row;
    m_rows->removeWidget(gone);
    gone->hide();
    gone->deleteLater();
    m_drafts.erase(m_drafts.begin() + row);
    refresh();
}

void ProductionLineEditor::changeUnit(int row)
{
    if (row < 0 || row >= rowCount()) return;
    Draft* d = m_drafts[static_cast<std::size_t>(row)].get();
    if (!d->item || d->item->units.size() < 2) return;
    QPointer<ProductionLineEditor> self(this);
    // d may be dangling by the time the answer comes, so it is only compared by address with the
    // drafts still listed and used once found there.
    MaterialUnitPickerDialog::ask(m_modals, *d->item, [self, d](std::optional<ItemUnit> unit) {
        if (!self || !unit) return;
        for (const auto& kept : self->m_drafts)
            if (kept.get() == d) {
                d->unit = std::move(unit);
                self->retranslate();
            }
    });
}

void ProductionLineEditor::save()
{
    // Goes on only with a user who has the role, which is what lets the code below dereference
    // m_app.user().
    if (m_saving || m_loading || m_loadFailed || !mayWrite()) return;
    bool good = true;
    // Each row is tested and marked before giving up, so all the wrong quantities show at once:
    // blank, unreadable, 0 or less. Rows of gone materials are skipped, as their fields are
    // locked.
    for (const auto& d : m_drafts) {
        if (!d->item) continue;
        const std::optional<double> qty = d->qty->value();
        const bool ok = qty && *qty > 0;
        d->qtyMark->setVisible(!ok);
        good = good && ok;
    }
    if (!good) return;
    const ProductionScreenTexts& s = ProductionScreenTexts::of();
    m_saving = true;
    retranslate();
    QString failure;
    try {
        const BOM bom = draftBom();
        const User& actor = *m_app.user();
        // Decided by m_bom: the first save creates the bill and puts it there, so the next one
        // updates it.
        const bool creating = !m_bom.has_value();
        Outcome<BOM> stored = creating ? m_boms.createBom(actor, bom) : m_boms.updateBom(actor, bom);
        if (stored) {
            // Replaced on success only; after a refusal the old bill and the typed rows stay for
            // another try.
            m_bom = std::move(*stored);
            m_saved = true;
        } else if (stored.refusal().code == RefusalCode::RecordMissing) {
            failure = creating ? s.saveFailed() : s.updateFailed();
        } else {
            failure = refusalText(stored.refusal());
        }
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    m_saving = false;
    // m_saving has to be cleared first, or the button would keep its saving caption and stay
    // disabled.
    retranslate();
    if (failure.isEmpty()) {
        FloatingMessage::show(this, s.lineSaved(), FloatingMessage::Kind::Success);
        emit saved();
    } else {
        FloatingMessage::show(this, failure, FloatingMessage::Kind::Error);
    }
}

}  // namespace korval
