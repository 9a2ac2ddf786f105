/*
 * Adds or edits an item together with its unit variations, with the basic fields in one pane and a
 * card for each unit in the other. The constructor only builds widgets; the first show schedules
 * the load, which fills the lists and fields and then reveals the body. Edits stay in the widgets,
 * the card list and the list of removed units until save validates them and passes one request to
 * the writer. The loading and saving flags keep a save from starting too early or twice. A
 * successful save closes the dialog with the item's id or, in multi-entry mode, clears it for the
 * next item.
 */
#include "korval_pos/widgets/catalogue/item_form.h"

#include "korval_pos/l10n/catalogue_texts.h"
#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/l10n/number_fault_text.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/helpers/catalogue/item_catalogue_writer.h"
#include "korval_pos/services/helpers/catalogue/unit_helper.h"
#include "korval_pos/widgets/animations.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/catalogue/picture_tile.h"
#include "korval_pos/widgets/catalogue/unit_variation_card.h"
#include "korval_pos/widgets/catalogue/category_form.h"
#include "korval_pos/widgets/catalogue/unit_form.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/fields/field_error.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/l10n/active_language.h"
#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/log.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace korval {

namespace {

// canSave tests the first entry only, so a right added after it would have no effect there.
const QStringList kCatalogueRights{QStringLiteral("inventoryManage")};

// The small square "+" beside a drop-down that adds a new entry to it.
QToolButton* addEntryButton(QWidget* parent, const QString& objectName)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(QStringLiteral("+"));
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(38, 38);
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: %2; border: none; border-radius: 8px;"
                                         " font-size: 18px; font-weight: bold; }")
                              .arg(theme::css(theme::kPrimary), theme::css(theme::kPrimary, 0.1)));
    return button;
}

// Stock is held in the primary unit, which may be weighed: three decimals.
NumberRule itemStockRule() { return NumberRule::quantity(3); }

}  // namespace

ItemForm::ItemForm(AppProvider& app, const ItemFormStores& stores, std::optional<Item> item, QWidget* parent)
    : DialogCard(parent), m_app(app), m_stores(stores), m_item(std::move(item))
{
    setObjectName(QStringLiteral("itemForm"));
    theme::styleAsCard(this, 12);
    setMinimumSize(1040, 640);
    setMaximumSize(1200, 720);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("itemFormHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setFixedHeight(58);
    header->setStyleSheet(QStringLiteral("#itemFormHeader { border-top-left-radius: 12px; border-top-right-radius: 12px;"
                                         " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, stop:1 %2); }")
                              .arg(theme::css(theme::kPrimary), theme::css(theme::kPrimaryDark)));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 0, 12, 0);
    m_close = new QToolButton(header);
    // The arrow is chosen once, from the layout direction at construction; retranslate does not
    // change it.
    m_close->setText(layoutDirection() == Qt::RightToLeft ? QStringLiteral("→") : QStringLiteral("←"));
    m_close->setAutoRaise(true);
    m_close->setStyleSheet(QStringLiteral("color: white; font-size: 20px;"));
    m_title = new QLabel(header);
    m_title->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 18px;"));
    m_multiEntry = new QCheckBox(header);
    m_multiEntry->setStyleSheet(QStringLiteral("color: white; font-weight: 600;"));
    // Multi-entry means staying open for another new item, so the box is hidden while editing.
    m_multiEntry->setVisible(!isEditing());
    headerRow->addWidget(m_close);
    headerRow->addWidget(m_title, 1);
    headerRow->addWidget(m_multiEntry);
    column->addWidget(header);

    auto* stack = new QWidget(this);
    auto* stackLayout = new QStackedLayout(stack);
    m_loadingView = new QLabel(QStringLiteral("⏳"), stack);
    static_cast<QLabel*>(m_loadingView)->setAlignment(Qt::AlignCenter);
    m_body = new QWidget(stack);
    auto* panes = new QHBoxLayout(m_body);
    panes->setContentsMargins(0, 0, 0, 0);
    panes->setSpacing(0);
    panes->addWidget(buildBasicInfo(), 1);
    auto* divider = new QFrame(m_body);
    divider->setFrameShape(QFrame::VLine);
    divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    panes->addWidget(divider);
    panes->addWidget(buildVariations(), 1);
    // A stacked layout shows the first page added, so the hourglass is visible until loadData
    // switches to the body. loadData finds this layout through the body's parent, so the body must
    // stay a direct child of the stack.
    stackLayout->addWidget(m_loadingView);
    stackLayout->addWidget(m_body);
    column->addWidget(stack, 1);

    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("itemFormFooter"));
    footer->setAttribute(Qt::WA_StyledBackground);
    footer->setStyleSheet(QStringLiteral("#itemFormFooter { background: #F5F5F5; border-bottom-left-radius: 12px;"
                                         " border-bottom-right-radius: 12px; }"));
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(20, 10, 20, 10);
    m_cancel = new QPushButton(footer);
    m_save = new QPushButton(footer);
    m_save->setObjectName(QStringLiteral("itemFormSave"));
    footerRow->addStretch(1);
    footerRow->addWidget(m_cancel);
    footerRow->addWidget(m_save);
    column->addWidget(footer);

    // Starting values. For a new item loadData replaces only the tax, so the stock of 0 and the
    // threshold of 10 set here are what the user sees.
    m_tax->setText(QStringLiteral("0.0"));
    m_stock->setText(QStringLiteral("0"));
    m_threshold->setText(QStringLiteral("10"));
    connect(m_close, &QToolButton::clicked, this, [this] { done(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    // Needs every widget above to exist. The category and card lists are still empty here, so
    // those parts have nothing to show yet.
    retranslate();
    setSaving(false);
}

QWidget* ItemForm::buildBasicInfo()
{
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* pane = new QWidget(scroll);
    auto* grid = new QGridLayout(pane);
    grid->setContentsMargins(20, 16, 20, 16);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);

    m_imageTile = new PictureTile(110, pane);
    m_imageTile->setObjectName(QStringLiteral("itemImageTile"));
    grid->addWidget(m_imageTile, 0, 0, Qt::AlignTop);

    m_nameLabel = formCaption(pane);
    m_name = formField(pane);
    followTextDirection(m_name);
    m_nameEnLabel = formCaption(pane);
    m_nameEn = formField(pane);
    followTextDirection(m_nameEn);
    // Beside the picture: each name with its message line under it.
    auto* names = new QVBoxLayout();
    names->setSpacing(4);
    names->addWidget(m_nameLabel);
    names->addWidget(m_name);
    // Registers the message line under its field, which is how validate later finds where to write
    // an error for that field.
    names->addWidget(addMessage(m_name, pane));
    names->addWidget(m_nameEnLabel);
    names->addWidget(m_nameEn);
    names->addStretch(1);
    grid->addLayout(names, 0, 1);

    auto* row = new QGridLayout();
    row->setHorizontalSpacing(12);
    row->setVerticalSpacing(4);
    m_categoryLabel = formCaption(pane);
    m_category = new QComboBox(pane);
    m_category->setMinimumHeight(38);
    m_addCategory = addEntryButton(pane, QStringLiteral("addCategory"));
    auto* categoryRow = new QHBoxLayout();
    categoryRow->setSpacing(6);
    categoryRow->addWidget(m_category, 1);
    categoryRow->addWidget(m_addCategory);
    m_taxLabel = formCaption(pane);
    m_tax = formNumberField(pane, NumberRule::percent());
    row->addWidget(m_categoryLabel, 0, 0);
    row->addLayout(categoryRow, 1, 0);
    row->addWidget(addMessage(m_category, pane), 2, 0);
    row->addWidget(m_taxLabel, 0, 1);
    row->addWidget(m_tax, 1, 1);
    row->addWidget(addMessage(m_tax, pane), 2, 1);
    row->setColumnStretch(0, 2);
    row->setColumnStretch(1, 1);
    grid->addLayout(row, 1, 0, 1, 2);

    m_stockLabel = formCaption(pane);
    auto* stockRow = new QHBoxLayout();
    m_stock = formNumberField(pane, itemStockRule());
    m_stockSuffix = new QLabel(pane);
    m_stockSuffix->setStyleSheet(QStringLiteral("color: #49605E; font-weight: 600;"));
    stockRow->addWidget(m_stock, 1);
    stockRow->addWidget(m_stockSuffix);
    grid->addWidget(m_stockLabel, 2, 0, 1, 2);
    grid->addLayout(stockRow, 3, 0, 1, 2);
    grid->addWidget(addMessage(m_stock, pane), 4, 0, 1, 2);

    auto* box = new QFrame(pane);
    box->setObjectName(QStringLiteral("stockBox"));
    box->setStyleSheet(QStringLiteral("#stockBox { border: 1px solid #DDE5E4; border-radius: 10px; background: #FAFCFC; }"));
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(12, 10, 12, 10);
    m_stockBoxTitle = new QLabel(box);
    m_stockBoxTitle->setStyleSheet(QStringLiteral("font-weight: bold;"));
    m_thresholdLabel = formCaption(box);
    m_threshold = formNumberField(box, NumberRule::count());
    m_qtyReminder = new QCheckBox(box);
    m_expiryReminder = new QCheckBox(box);
    m_production = new QCheckBox(box);
    boxColumn->addWidget(m_stockBoxTitle);
    boxColumn->addWidget(m_thresholdLabel);
    boxColumn->addWidget(m_threshold);
    boxColumn->addWidget(addMessage(m_threshold, box));
    auto* switches = new QHBoxLayout();
    for (QCheckBox* c : {m_qtyReminder, m_expiryReminder, m_production}) switches->addWidget(c);
    boxColumn->addLayout(switches);
    grid->addWidget(box, 5, 0, 1, 2);
    grid->setRowStretch(6, 1);
    grid->setColumnStretch(1, 1);

    // This signal comes only from a choice by the user. Refilling the list in fillCategories
    // therefore does not overwrite m_selectedCategory.
    connect(m_category, &QComboBox::activated, this, [this](int index) {
        // An entry without an id carries an empty string, which counts as no category chosen.
        const QString id = index < 0 ? QString() : m_category->itemData(index).toString();
        m_selectedCategory = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    });
    connect(m_addCategory, &QToolButton::clicked, this, &ItemForm::addNewCategory);
    // Enter moves through the fields in reading order, on to the first card.
    connect(m_name, &QLineEdit::returnPressed, m_nameEn, [this] { m_nameEn->setFocus(); });
    connect(m_nameEn, &QLineEdit::returnPressed, m_tax, [this] { m_tax->setFocus(); });
    connect(m_tax, &QLineEdit::returnPressed, m_stock, [this] { m_stock->setFocus(); });
    connect(m_stock, &QLineEdit::returnPressed, m_threshold, [this] { m_threshold->setFocus(); });
    // The last basic field passes the focus to the first card. With no cards the focus stays where
    // it is.
    connect(m_threshold, &QLineEdit::returnPressed, this, [this] {
        if (!m_cards.empty()) m_cards.front()->serialField()->setFocus();
    });
    scroll->setWidget(pane);
    scroll->viewport()->setAutoFillBackground(false);
    // Must follow setWidget, which turns background filling on for the widget it is given.
    pane->setAutoFillBackground(false);
    return scroll;
}

QWidget* ItemForm::buildVariations()
{
    auto* pane = new QWidget(this);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(16, 16, 16, 8);
    auto* header = new QHBoxLayout();
    m_variationsTitle = new QLabel(pane);
    m_variationsTitle->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
    m_variationCount = new QLabel(pane);
    m_variationCount->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 2px 8px;"
                                                   " font-size: 12px; font-weight: 600;")
                                        .arg(theme::css(theme::kPrimary), theme::css(theme::kPrimary, 0.12)));
    m_addVariation = new QPushButton(pane);
    header->addWidget(m_variationsTitle);
    header->addWidget(m_variationCount);
    header->addStretch(1);
    header->addWidget(m_addVariation);
    column->addLayout(header);
    auto* scroll = new QScrollArea(pane);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* cards = new QWidget(scroll);
    m_cardColumn = new QVBoxLayout(cards);
    m_cardColumn->setContentsMargins(0, 4, 4, 4);
    m_cardColumn->setSpacing(10);
    // The stretch stays last in the column and holds the cards at the top. addCard relies on it
    // when it works out where to insert.
    m_cardColumn->addStretch(1);
    scroll->setWidget(cards);
    scroll->viewport()->setAutoFillBackground(false);
    cards->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    connect(m_addVariation, &QPushButton::clicked, this, [this] {
        // The new card gets its own id and barcode at once and is not primary, so it can be
        // removed again.
        addCard(new UnitVariationCard(m_units, BsonId::generate(), newBarcode(), false));
    });
    return pane;
}

void ItemForm::retranslate()
{
    const CatalogueTexts& s = CatalogueTexts::of();
    m_title->setText(isEditing() ? s.editItem() : s.addItem());
    m_multiEntry->setText(s.multiEntry());
    m_imageTile->retranslate();
    m_nameLabel->setText(s.itemNameRequired());
    m_nameEnLabel->setText(s.englishNameLabel());
    m_categoryLabel->setText(s.itemCategoryRequired());
    m_addCategory->setToolTip(s.addCategory());
    m_taxLabel->setText(s.itemTaxRequired());
    m_stockLabel->setText(s.stockQuantity());
    m_stockBoxTitle->setText(s.stockManagement());
    m_thresholdLabel->setText(s.lowStockThreshold());
    m_qtyReminder->setText(s.quantityReminder());
    m_expiryReminder->setText(s.expiryReminder());
    m_production->setText(s.productionItem());
    m_variationsTitle->setText(s.unitVariations());
    m_addVariation->setText(QStringLiteral("+  ") + s.addVariation());
    m_cancel->setText(s.cancel());
    for (UnitVariationCard* card : m_cards) card->retranslate();
    // The names shown depend on the language, so the list is rebuilt and the chosen category is
    // selected again by its id.
    fillCategories();
    refreshCards();
    setSaving(m_saving);
}

void ItemForm::showEvent(QShowEvent* event)
{
    DialogCard::showEvent(event);
    // Loads only on the first show; showing the dialog again must not replace what the user has
    // typed.
    if (m_shown) return;
    m_shown = true;
    transformFade(this)->setOpacity(0);
    enterThenDropEffect(this, 300, QEasingCurve::OutCubic);
    // The load runs from the event loop once this handler has returned. Naming this as the context
    // cancels it if the form is destroyed first.
    QTimer::singleShot(0, this, [this] { loadData(); });
}

void ItemForm::loadData()
{
    // Each load takes a number. If another load begins before this one has its data, the numbers
    // differ and the older result is dropped.
    const int generation = ++m_loadGeneration;
    // save returns at once while this is set, so a half-filled form cannot be stored.
    m_loading = true;
    static_cast<QStackedLayout*>(m_body->parentWidget()->layout())->setCurrentWidget(m_loadingView);
    ItemFormData data;
    try {
        data = m_stores.writer.formData(m_item ? m_item->id : std::nullopt);
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[items] the item form could not load: ") + QString::fromUtf8(e.what()));
        if (generation != m_loadGeneration) return;
        FloatingMessage::show(this, KitTexts::of().listLoadFailed(), FloatingMessage::Kind::Error);
        // Without its data the form is of no use, so it closes. m_loading stays set, which keeps
        // save blocked until it is gone.
        done();
        return;
    }
    if (generation != m_loadGeneration) return;  // a newer load has taken over

    m_categories = std::move(data.categories);
    m_units = std::move(data.units);
    for (UnitVariationCard* card : m_cards) card->deleteLater();
    m_cards.clear();
    // Pending removals belong to the cards just dropped; keeping them would delete units the
    // reloaded form shows again.
    m_removed.clear();
    if (m_item) {
        // The item as stored now: its stock may have moved since the list was read.
        m_item = data.item.value_or(*m_item);
        const Item& item = *m_item;
        fillFields(item);
        // The category is chosen only if its id is still in the loaded list. Otherwise none is
        // selected and validate asks for one.
        m_selectedCategory.reset();
        for (const Category& c : m_categories)
            if (c.id && item.category && *c.id == *item.category) {
                m_selectedCategory = *c.id;
                break;
            }
        bool primaryFound = false;
        for (const ItemUnit& unit : item.units) {
            // Only the first unit whose id matches the item's main unit becomes primary, so a
            // repeated id does not give two primary cards.
            const bool primary = !primaryFound && unit.id && *unit.id == item.unit;
            primaryFound = primaryFound || primary;
            addCard(new UnitVariationCard(m_units, unit, primary));
        }
        // When no unit matches, the first card takes the role, and an item without units gets a
        // fresh primary card. The later steps rely on there being a primary: the stock suffix
        // names its unit and save sends its id.
        if (!m_cards.empty() && !primaryFound) m_cards.front()->setPrimary(true);
        if (m_cards.empty()) addCard(new UnitVariationCard(m_units, BsonId::generate(), newBarcode(), true));
    } else {
        // A new item starts with the shop's tax rate, or 0 when no shop record is stored.
        m_tax->setText(data.shopStored ? decimalText(data.shopTaxPerc) : QStringLiteral("0"));
        m_openedStock = 0;
        auto* first = addCard(new UnitVariationCard(m_units, BsonId::generate(), newBarcode(), true));
        if (!m_units.empty()) first->setUnit(m_units.front());
    }
    // Runs after the selection is known, because it both fills the list and marks the chosen
    // entry.
    fillCategories();
    refreshCards();
    m_loading = false;
    static_cast<QStackedLayout*>(m_body->parentWidget()->layout())->setCurrentWidget(m_body);
    // Comes after m_loading is cleared, since setSaving reads that flag to decide whether Save is
    // enabled.
    setSaving(false);
}

void ItemForm::fillFields(const Item& item)
{
    m_name->setText(item.name);
    m_nameEn->setText(item.nameEn.value_or(QString()));
    m_tax->setText(decimalText(item.taxPerc));
    // In full when the field takes it; a finer stored stock as the field writes it.
    // An item sold into minus opens with its stock as it stands, without a word against
    // it: Update keeps it. A minus typed by hand is still refused (validate).
    m_stock->setRule(item.qty < 0 ? itemStockRule().withNegatives() : itemStockRule());
    const QString stock = decimalText(item.qty);
    // The full figure is shown if it reads back under the field's rule; otherwise numberText
    // writes it as the rule allows. The resulting text is remembered so that stockValue can tell
    // an untouched field from an edited one.
    m_loadedStockText = readNumber(stock, m_stock->rule()).ok() ? stock : numberText(item.qty, m_stock->rule());
    m_stock->setText(m_loadedStockText);
    // Keeps the exact stored quantity, which may be finer than the text in the field.
    m_openedStock = item.qty;
    m_threshold->setText(QString::number(item.lowStockThreshold));
    m_qtyReminder->setChecked(item.qtyReminderEnabled);
    m_expiryReminder->setChecked(item.expiryReminderEnabled);
    m_production->setChecked(item.isProductionItem);
    m_imageTile->setPicture(item.image);
}

void ItemForm::fillCategories()
{
    m_category->clear();
    for (const Category& c : m_categories) {
        m_category->addItem(displayNameOf(c.name, c.nameEn), c.id.value_or(QString()));
    }
    // findData gives -1 for an id that is not in the list, which leaves the box without a
    // selection.
    m_category->setCurrentIndex(m_selectedCategory ? m_category->findData(*m_selectedCategory) : -1);
}

UnitVariationCard* ItemForm::addCard(UnitVariationCard* card)
{
    card->setParent(m_cardColumn->parentWidget());
    // Inserts before the closing stretch: with two cards the layout holds three entries, so the
    // new card goes in at index 2.
    m_cardColumn->insertWidget(m_cardColumn->count() - 1, card);
    m_cards.push_back(card);
    card->onDelete = [this, card] { removeCard(card); };
    card->newBarcode = [this] { return newBarcode(); };
    card->onAddUnit = [this, card] { addNewUnit(card); };
    // Enter in a card's last field saves if the card is the last one, and otherwise moves to the
    // next card's serial field.
    card->onLastSubmitted = [this, card] {
        if (!m_cards.empty() && m_cards.back() == card) {
            save();
            return;
        }
        // Comparing i + 1 with the size keeps the next index valid and avoids subtracting from an
        // unsigned size that may be zero.
        for (std::size_t i = 0; i + 1 < m_cards.size(); ++i)
            if (m_cards[i] == card) m_cards[i + 1]->serialField()->setFocus();
    };
    // Reacts to the user's choice only. Code that calls setUnit must refresh the suffix itself, as
    // loadData, reset and addNewUnit do.
    connect(card->unitField(), &QComboBox::activated, this, [this] { refreshStockSuffix(); });
    refreshCards();
    return card;
}

void ItemForm::removeCard(UnitVariationCard* card)
{
    // The primary card cannot be removed, because stock is counted in its unit.
    if (card->isPrimary()) return;
    // Only a stored unit has anything to delete; nothing is written before the save.
    if (card->isStored()) m_removed.append(card->id());
    std::erase(m_cards, card);
    // The call comes from the card's own onDelete callback, so the card must outlive it. It is
    // destroyed later by the event loop.
    card->deleteLater();
    refreshCards();
}

void ItemForm::refreshCards()
{
    const CatalogueTexts& s = CatalogueTexts::of();
    m_variationCount->setText(s.variationsCountFormat().arg(m_cards.size()));
    refreshStockSuffix();
}

// Shows the primary card's unit beside the stock, since the quantity is counted in that unit. It
// is blank when there is no primary card or that card has no unit chosen.
void ItemForm::refreshStockSuffix()
{
    QString suffix;
    for (UnitVariationCard* card : m_cards) {
        if (!card->isPrimary()) continue;
        if (const auto unit = card->unit())
            suffix = displayNameOf(unit->name, unit->nameEn);
        break;
    }
    m_stockSuffix->setText(suffix);
}

const std::optional<QString>& ItemForm::image() const { return m_imageTile->picture(); }

void ItemForm::setImage(const std::optional<QString>& fileName) { m_imageTile->setPicture(fileName); }

QString ItemForm::newBarcode() const
{
    QStringList onForm;
    for (UnitVariationCard* card : m_cards) onForm.append(card->serialField()->text().trimmed());
    // Also not one a card of this form already shows.
    QString code;
    do {
        // Barcodes on unsaved cards exist only in this form, so the writer's proposals are drawn
        // again until one differs from all of them.
        code = m_stores.writer.newBarcode();
    } while (onForm.contains(code));
    return code;
}

// With nobody signed in the answer is false, the same as for a user without the right.
bool ItemForm::canSave() const
{
    const std::optional<User>& user = m_app.user();
    return user && user->roles.contains(kCatalogueRights.front());
}

// Recomputes the caption, the enabled state and the tooltip together from the saving flag, the
// loading flag and the user's right. Call it again after any of these changes; retranslate passes
// the current flag to renew the texts only.
void ItemForm::setSaving(bool saving)
{
    m_saving = saving;
    const CatalogueTexts& s = CatalogueTexts::of();
    m_save->setText(saving ? s.saving() : isEditing() ? s.update() : s.save());
    m_save->setEnabled(!saving && !m_loading && canSave());
    m_save->setToolTip(canSave() ? QString() : s.noInventoryRight());
}

// Answers from the list filled by the last validate, whereas shownMessage reads what the label
// displays at the moment.
QString ItemForm::errorOf(const QWidget* field) const
{
    for (const auto& [f, message] : m_errors)
        if (f == field) return message;
    return {};
}

QLabel* ItemForm::addMessage(QWidget* field, QWidget* parent)
{
    QLabel* message = formMessage(parent);
    m_messages.emplace_back(field, message);
    // Number fields are also linked to the label directly, so their faults can show there without
    // waiting for validate.
    if (auto* number = qobject_cast<NumberField*>(field)) showNumberFaults(number, message);
    return message;
}

QString ItemForm::shownMessage(const QWidget* field) const
{
    for (const auto& [f, message] : m_messages)
        if (f == field) return fieldErrorText(message);
    return {};
}

// An empty message clears the field's mark and adds nothing to m_errors, which is why validate can
// take an empty list to mean that the basic fields are in order. A line edit is marked together
// with its label; another field, such as the category box, gets only the label text.
void ItemForm::setFieldError(QWidget* field, const QString& message)
{
    QLabel* label = nullptr;
    for (const auto& [f, m] : m_messages)
        if (f == field) label = m;
    if (auto* line = qobject_cast<QLineEdit*>(field)) markField(line, label, message);
    else if (label) showFieldError(label, message);
    if (!message.isEmpty()) m_errors.emplace_back(field, message);
}

bool ItemForm::validate()
{
    const CatalogueTexts& s = CatalogueTexts::of();
    // setFieldError only appends, so the errors of an earlier attempt have to go first.
    m_errors.clear();
    setFieldError(m_name, m_name->text().trimmed().isEmpty() ? s.fieldRequired() : QString());
    // A blank field's own message; a text a number field refuses keeps the field's word.
    const NumberReading tax = m_tax->reading();
    // Tax may not be blank. The threshold and the stock may be, and save then uses 10 and 0 for
    // them.
    setFieldError(m_tax, tax.fault == NumberFault::Blank ? s.taxRequired() : m_tax->missingText());
    setFieldError(m_threshold, m_threshold->reading().fault == NumberFault::Blank ? QString() : m_threshold->missingText());
    const std::optional<double> stock = stockValue();
    // A value from stockValue is enough even if the field itself reports a fault, because an
    // untouched stock stands for the quantity as loaded.
    QString stockWord = m_stock->reading().fault == NumberFault::Blank || stock ? QString() : m_stock->missingText();
    // An item opened at -3 has a field that accepts negatives. Leaving -3 passes, but typing -4 is
    // refused here because the text no longer equals the loaded one.
    if (stock && *stock < 0 && m_stock->text() != m_loadedStockText)
        stockWord = numberFaultText(NumberFault::NegativeRefused, itemStockRule());
    setFieldError(m_stock, stockWord);
    setFieldError(m_category, m_selectedCategory ? QString() : s.selectCategory());
    m_category->setStyleSheet(m_selectedCategory ? QString()
                                                 : QStringLiteral("QComboBox { border: 2px solid #BA1A1A; border-radius: 6px; }"));
    bool cards = true;
    // The card is validated on the left of the &&, so every card shows its own errors even after
    // an earlier one has failed.
    for (UnitVariationCard* card : m_cards) cards = card->validate() && cards;
    return m_errors.empty() && cards;
}

void ItemForm::save()
{
    // The disabled button is not enough, because Enter in the last card or on the dialog also
    // leads here.
    if (m_saving || m_loading) return;
    const std::optional<User> actor = m_app.user();
    if (!canSave() || !actor) {
        FloatingMessage::show(this, CatalogueTexts::of().noInventoryRight(), FloatingMessage::Kind::Error);
        return;
    }
    // Runs before the category test, so all faulty fields are marked even when the missing
    // category ends the save.
    const bool valid = validate();
    if (!m_selectedCategory) {
        FloatingMessage::show(this, CatalogueTexts::of().selectCategory(), FloatingMessage::Kind::Error);
        return;
    }
    if (!valid) return;
    UnitVariationCard* primary = nullptr;
    for (UnitVariationCard* card : m_cards)
        if (card->isPrimary()) {
            primary = card;
            break;
        }
    // Makes the first card primary if none is, so that the request can name a primary unit.
    if (!primary && !m_cards.empty()) {
        primary = m_cards.front();
        primary->setPrimary(true);
    }
    if (!primary) {
        FloatingMessage::show(this, CatalogueTexts::of().primaryUnitRequired(), FloatingMessage::Kind::Error);
        return;
    }

    ItemSave request;
    // Starts from the loaded item, so values this form does not show are carried over unchanged. A
    // new item starts from defaults.
    Item item = m_item.value_or(Item{});
    // The units travel separately in request.units, built from the cards.
    item.units.clear();
    item.name = m_name->text().trimmed();
    item.nameEn = m_nameEn->text().trimmed();
    item.image = image();
    item.type = QStringLiteral("item");
    item.taxPerc = m_tax->value().value_or(0);
    item.price = 0.0;
    item.category = m_selectedCategory;
    // Cleared first, so the name of a previous category cannot stay beside the new id if the
    // lookup below finds nothing.
    item.categoryName.reset();
    for (const Category& c : m_categories)
        if (c.id && *c.id == *m_selectedCategory) item.categoryName = c.name;
    const std::optional<double> threshold = m_threshold->value();
    // A blank threshold becomes 10, the same figure a new form starts with.
    item.lowStockThreshold = threshold ? static_cast<int>(*threshold) : 10;
    item.qtyReminderEnabled = m_qtyReminder->isChecked();
    item.expiryReminderEnabled = m_expiryReminder->isChecked();
    item.isProductionItem = m_production->isChecked();
    request.item = item;
    request.primaryUnitId = primary->id();
    // A card without a chosen unit is left out. For a new item the units are built with an empty
    // item id, as none exists yet.
    for (UnitVariationCard* card : m_cards)
        if (card->unit()) request.units.push_back(card->toItemUnit(item.id.value_or(QString())));
    request.removedUnitIds = m_removed;
    request.stock = stockValue().value_or(0);
    // The request carries both the wanted stock and the stock the form opened with, for example 12
    // and 10, so the change made here can be told from the final figure.
    request.openedStock = m_openedStock;

    setSaving(true);
    QPointer<ItemForm> self(this);
    std::optional<Item> stored;
    try {
        const Outcome<Item> outcome = m_stores.writer.save(*actor, request);
        // A refusal is an answer with its own text, while an exception is a failure that is logged
        // and shown in general words. Both leave stored empty, so the form stays open with its
        // input.
        if (!outcome) {
            FloatingMessage::show(this, refusalText(outcome.refusal()), FloatingMessage::Kind::Error);
        } else {
            stored = *outcome;
        }
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[items] the item was not saved: ") + QString::fromUtf8(e.what()));
        FloatingMessage::show(this, CommonTexts::of().errorSavingData(), FloatingMessage::Kind::Error);
    }
    // The form may have been destroyed while the save ran; its members must not be touched after
    // that.
    if (!self) return;
    // Comes before the check for a stored item, so Save works again after a failed attempt.
    setSaving(false);
    if (!stored) return;
    m_saved = stored;
    const CatalogueTexts& s = CatalogueTexts::of();
    const QString message = isEditing() ? s.itemUpdated() : s.itemCreated();
    // In multi-entry mode the form empties itself and stays open. The message is shown after the
    // reset, for a shorter time than when the form closes.
    if (!isEditing() && m_multiEntry->isChecked()) {
        reset();
        FloatingMessage::show(this, message, FloatingMessage::Kind::Success, 320);
        return;
    }
    FloatingMessage::show(this, message, FloatingMessage::Kind::Success, 1200);
    // Closing with a string tells the opener that something was stored; the cancel and close
    // buttons pass no value.
    done(QVariant(stored->id.value_or(QString())));
}

// Prepares the form for the next new item without reading the store again, using the units already
// loaded. The tax and the chosen category are not touched, so they carry over.
void ItemForm::reset()
{
    for (UnitVariationCard* card : m_cards) card->deleteLater();
    m_cards.clear();
    auto* first = addCard(new UnitVariationCard(m_units, BsonId::generate(), newBarcode(), true));
    if (!m_units.empty()) first->setUnit(m_units.front());
    for (QCheckBox* c : {m_qtyReminder, m_expiryReminder, m_production}) c->setChecked(false);
    m_name->clear();
    m_nameEn->clear();
    m_stock->setRule(itemStockRule());
    m_stock->setText(QStringLiteral("0"));
    // An empty text means no stock was loaded, so stockValue reads the field.
    m_loadedStockText.clear();
    m_threshold->setText(QStringLiteral("10"));
    m_openedStock = 0;
    refreshCards();
    m_name->setFocus();
}

std::optional<double> ItemForm::stockValue() const
{
    // An untouched stock returns the exact stored quantity, so saving other changes does not round
    // it to the field's decimals.
    if (isEditing() && !m_loadedStockText.isEmpty() && m_stock->text() == m_loadedStockText) return m_openedStock;
    return m_stock->value();
}

ModalHost* ItemForm::modalHost() const { return window()->findChild<ModalHost*>(); }

void ItemForm::addNewCategory()
{
    ModalHost* host = modalHost();
    // Tested before the form is created, so no dialog is left without a host to show it.
    if (!host) return;
    QPointer<ItemForm> self(this);
    QPointer<CategoryForm> form = new CategoryForm(m_app, m_stores.categories, std::nullopt);
    host->open(form, [self, form](const QVariant& result) {
        // The callback needs both objects: the item form to update and the category form to read
        // the stored copy from. Any result that is not a string means that nothing was saved.
        if (!self || !form || result.typeId() != QMetaType::QString) return;
        const std::optional<Category> added = form->stored();
        if (!added || !added->id) return;
        self->m_categories.insert(self->m_categories.begin(), *added);
        // Set before fillCategories, which marks the entry with this id.
        self->m_selectedCategory = added->id;
        self->fillCategories();
        // Removes the error that an earlier validate may have put on the category box, now that
        // one is chosen.
        self->setFieldError(self->m_category, QString());
        self->m_category->setStyleSheet(QString());
    });
}

void ItemForm::addNewUnit(UnitVariationCard* card)
{
    ModalHost* host = modalHost();
    if (!host) return;
    QPointer<ItemForm> self(this);
    QPointer<UnitVariationCard> opener(card);
    QPointer<UnitForm> form = new UnitForm(m_app, m_stores.units, std::nullopt);
    host->open(form, [self, opener, form](const QVariant& result) {
        if (!self || !form || result.typeId() != QMetaType::QString) return;
        const std::optional<Unit> added = form->stored();
        if (!added || !added->id) return;
        self->m_units.insert(self->m_units.begin(), *added);
        // Every card gets the longer list, and this comes before setUnit so that the new unit is
        // already on offer when the opening card selects it.
        for (UnitVariationCard* c : self->m_cards) c->setUnits(self->m_units);
        // A removed card is destroyed only later, so a live pointer does not prove that the card
        // is still on the form. The list is checked as well.
        if (opener && std::find(self->m_cards.begin(), self->m_cards.end(), opener.data()) != self->m_cards.end())
            opener->setUnit(*added);
        self->refreshStockSuffix();
    });
}

void ItemForm::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QWidget* focused = focusWidget();
    // Saves only when no field inside the form holds the focus. Enter pressed in a field can also
    // arrive here, and it must not save, because there it moves to the next field.
    if (enter && (!focused || focused == this || !isAncestorOf(focused))) {
        save();
        return;
    }
    DialogCard::keyPressEvent(event);
}

}  // namespace korval
