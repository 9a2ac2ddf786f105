/*
 * Lists the item units flagged for the scale, lets the user edit them in place and exports them to
 * PDF or to files for the scale. loadData() reads the goods and the stored PLU codes through the
 * writer, and rebuildRows() turns them into row widgets. An edit changes one field in a copy of
 * the unit, sends that to the writer and passes the outcome to applied(), which either patches
 * m_goods or reloads it, then redraws. Exports work from m_goods as well, so they ignore the
 * search text.
 */
#include "korval_pos/screens/catalogue/products_scale_screen.h"

#include "korval_pos/l10n/catalogue_texts.h"
#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/l10n/module_texts.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/scale_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/helpers/catalogue/item_catalogue_writer.h"
#include "korval_pos/services/helpers/catalogue/plu_codes.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/catalogue/unit_variation_card.h"
#include "korval_pos/widgets/checkout/item_search_dialog.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/scales/add_scale_item_dialog.h"
#include "korval_pos/widgets/scales/scale_unit_field.h"
#include "korval_pos/widgets/shell/title_bar.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/log.h"
#include "korval_shared/utils/scale_export.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace korval {

namespace {

// Name, units, serial, switch, scale unit, price, PLU code, scale barcode.
constexpr int kScaleColumnFlex[] = {3, 2, 2, 1, 2, 2, 2, 2};
constexpr int kScaleRowHeight = 56;
const QString kScaleGrey = QStringLiteral("#90A4AE");

// One text for each entry of kScaleColumnFlex, in the same order. retranslate() reads this list by
// the index of the header label, and there is one label per flex value, so a column added to one
// must be added to the other.
QStringList scaleHeaderTexts()
{
    const ScaleTexts& s = ScaleTexts::of();
    return {s.nameLabel(), s.unitsHeader(), s.serialNoHeader(), s.scaleItem(), s.scaleUnitHeader(),
            s.priceHeader(), s.pluCodeHeader(), s.scaleBarcodeHeader()};
}

QLabel* scaleGreyDash(QWidget* parent)
{
    auto* dash = new QLabel(QStringLiteral("—"), parent);
    dash->setAlignment(Qt::AlignCenter);
    dash->setStyleSheet(QStringLiteral("color: %1;").arg(kScaleGrey));
    return dash;
}

QPushButton* scaleOutlinedButton(QWidget* parent)
{
    auto* b = new QPushButton(parent);
    b->setFixedHeight(44);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %1; border-radius: 10px;"
                                    " padding: 0 12px; }")
                         .arg(theme::css(theme::kBrand)));
    return b;
}

}  // namespace

// Builds the fixed parts once: title bar, tool bar, column header and scroll area. The rows are
// left to rebuildRows(), which the call to retranslate() at the end runs for the first time while
// m_goods is still empty.
ProductsScaleScreen::ProductsScaleScreen(AppContext& context, ItemCatalogueWriter& writer, ItemHelper& items,
                                         Tools tools, QWidget* parent)
    : RoutePage(context, parent), m_writer(writer), m_items(items), m_tools(std::move(tools))
{
    setObjectName(QStringLiteral("productsScale"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_titleBar = new TitleBar(context, ModuleTexts::of().productsScaleTitle(),
                              TitleBar::Options{.showBack = true, .showUserBar = true, .showLogout = false}, this);
    column->addWidget(m_titleBar);

    auto* body = new QWidget(this);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(20, 16, 20, 16);
    bodyColumn->setSpacing(14);
    column->addWidget(body, 1);

    auto* bar = new QHBoxLayout();
    bar->setSpacing(10);
    auto* badge = new QFrame(body);
    badge->setObjectName(QStringLiteral("scaleBadge"));
    badge->setStyleSheet(QStringLiteral("#scaleBadge { background: #E0F2F1; border-radius: 10px; }"));
    auto* badgeColumn = new QVBoxLayout(badge);
    badgeColumn->setContentsMargins(14, 4, 14, 4);
    badgeColumn->setSpacing(0);
    m_badgeLabel = new QLabel(badge);
    m_badgeLabel->setStyleSheet(QStringLiteral("color: #37474F; font-size: 11px;"));
    m_count = new QLabel(QStringLiteral("0"), badge);
    m_count->setStyleSheet(QStringLiteral("color: %1; font-size: 20px; font-weight: bold;").arg(theme::css(theme::kBrand)));
    badgeColumn->addWidget(m_badgeLabel, 0, Qt::AlignCenter);
    badgeColumn->addWidget(m_count, 0, Qt::AlignCenter);
    m_add = new QPushButton(body);
    m_add->setFixedHeight(44);
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
                                        " padding: 0 16px; font-weight: 600; }")
                             .arg(theme::css(theme::kBrand)));
    connect(m_add, &QPushButton::clicked, this, [this] { addItem(); });
    m_search = new AppSearchField(KitTexts::of().searchHint(), [this](const QString&) { rebuildRows(); });
    m_devices = scaleOutlinedButton(body);
    m_pdf = scaleOutlinedButton(body);
    m_tms = scaleOutlinedButton(body);
    m_txp = scaleOutlinedButton(body);
    // The hook for the devices screen is optional; when it is not set, the click does nothing.
    connect(m_devices, &QPushButton::clicked, this, [this] {
        if (m_tools.openScaleDevices) m_tools.openScaleDevices(*this);
    });
    connect(m_pdf, &QPushButton::clicked, this, [this] { exportPdf(); });
    connect(m_tms, &QPushButton::clicked, this, [this] { exportTms(); });
    connect(m_txp, &QPushButton::clicked, this, [this] { exportTxp(); });
    bar->addWidget(badge);
    bar->addWidget(m_add);
    bar->addWidget(m_search, 1);
    for (QPushButton* b : {m_devices, m_pdf, m_tms, m_txp}) bar->addWidget(b);
    bodyColumn->addLayout(bar);

    auto* card = new QFrame(body);
    card->setObjectName(QStringLiteral("scaleCard"));
    card->setStyleSheet(QStringLiteral("#scaleCard { background: white; border-radius: 14px; border: 1px solid #E0E0E0; }"));
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(0);
    m_header = new QWidget(card);
    m_header->setObjectName(QStringLiteral("scaleHeader"));
    m_header->setAttribute(Qt::WA_StyledBackground);
    m_header->setStyleSheet(QStringLiteral("#scaleHeader { background: %1; border-top-left-radius: 14px;"
                                           " border-top-right-radius: 14px; }")
                                .arg(theme::css(theme::kBrand)));
    m_header->setFixedHeight(44);
    auto* headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(12, 0, 12, 0);
    // The header labels use the same flex values and side margins as the cells in buildRow(),
    // which keeps headings above their columns.
    for (const int flex : kScaleColumnFlex) {
        auto* label = new QLabel(m_header);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("color: white; font-weight: 600; background: transparent;"));
        headerRow->addWidget(label, flex);
        m_headerLabels.push_back(label);
    }
    cardColumn->addWidget(m_header);
    m_scroll = new QScrollArea(card);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_list = new QWidget();
    m_listColumn = new QVBoxLayout(m_list);
    m_listColumn->setContentsMargins(0, 0, 0, 0);
    m_listColumn->setSpacing(0);
    m_empty = new QLabel(m_list);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: %1; font-size: 15px; padding: 40px;").arg(kScaleGrey));
    // The empty label and the stretch after it stay in this layout for good. rebuildRows() counts
    // on exactly these two trailing entries when it removes old rows and inserts new ones before
    // them.
    m_listColumn->addWidget(m_empty);
    m_listColumn->addStretch(1);
    m_scroll->setWidget(m_list);
    cardColumn->addWidget(m_scroll, 1);
    bodyColumn->addWidget(card, 1);

    retranslate();
    // The first frame shows the empty list; the goods follow.
    QTimer::singleShot(0, this, [this] { loadData(); });
}

void ProductsScaleScreen::retranslate()
{
    const ScaleTexts& s = ScaleTexts::of();
    const CatalogueTexts& catalogue = CatalogueTexts::of(s);
    m_titleBar->setTitle(ModuleTexts::of(s).productsScaleTitle());
    m_badgeLabel->setText(s.scaleItem());
    m_add->setText(QStringLiteral("+  ") + catalogue.addItem());
    m_search->setHint(KitTexts::of(s).searchHint());
    m_devices->setText(QStringLiteral("⚖  ") + s.scaleDevicesButton());
    m_pdf->setText(QStringLiteral("⎙  ") + s.exportPdf());
    m_tms->setText(QStringLiteral("⇩  ") + s.exportTms());
    m_txp->setText(QStringLiteral("⇩  ") + s.exportTxp());
    m_empty->setText(s.noScaleItems());
    const QStringList headers = scaleHeaderTexts();
    for (std::size_t i = 0; i < m_headerLabels.size(); ++i) m_headerLabels[i]->setText(headers.at(qsizetype(i)));
    rebuildRows();
}

// Both reads must succeed before anything is replaced: the goods wait in a local until the codes
// have been read. If either read throws, m_goods and m_pluCodes both keep their old values and
// still belong together.
void ProductsScaleScreen::loadData()
{
    try {
        std::vector<Item> goods = m_writer.scaleGoods();
        m_pluCodes = m_writer.storedPluCodes();
        m_goods = std::move(goods);
    } catch (const std::exception& e) {
        // The list stays as it was; the next write or opening reads again.
        logLine(QStringLiteral("[ProductsScaleScreen] load failed: ") + QString::fromUtf8(e.what()));
        return;
    }
    rebuildRows();
}

// Rebuilds explicitly, so the rows match the new text without relying on the field to report a
// text set from code.
void ProductsScaleScreen::setSearch(const QString& text)
{
    m_search->setText(text);
    rebuildRows();
}

// Counts units, not items: an item with two scale units adds 2. The search has no effect on the
// number in the badge.
int ProductsScaleScreen::scaleUnitCount() const
{
    int n = 0;
    for (const Item& item : m_goods)
        for (const ItemUnit& unit : item.units) n += unit.isScaleItem ? 1 : 0;
    return n;
}

// A refusal from the writer becomes an empty string, so callers must treat empty as "no code
// available".
QString ProductsScaleScreen::nextPluCode() const
{
    const Outcome<QString> next = m_writer.nextFreePluCode();
    return next ? *next : QString();
}

// Units without a PLU code are dropped here already, so they are not among the records
// ScaleExport::exportable() gets to judge and count as left out. The record carries item.name, not
// the display name used in the rows.
std::vector<ScaleUnitRecord> ProductsScaleScreen::collectScaleUnits() const
{
    std::vector<ScaleUnitRecord> records;
    for (const Item& item : m_goods)
        for (const ItemUnit& unit : item.units)
            if (unit.isScaleItem && unit.pluCode && !unit.pluCode->isEmpty()) records.push_back({item.name, unit});
    return records;
}

// Finds the items that have nothing left to add, so that the search dialog can leave them out. An
// item with two units, one of them on the scale, is still offered; once both are, it is excluded.
// The check for empty units is needed because std::all_of is true for an empty range.
QStringList ProductsScaleScreen::excludedItemIds() const
{
    QStringList ids;
    for (const Item& item : m_goods) {
        if (!item.id || item.units.empty()) continue;
        if (std::all_of(item.units.begin(), item.units.end(), [](const ItemUnit& u) { return u.isScaleItem; }))
            ids.append(*item.id);
    }
    return ids;
}

// Throws all rows away and builds them again from m_goods. m_rows is cleared first because it
// holds pointers to widgets that are about to go, so no pointer from m_rows may be kept across a
// call.
void ProductsScaleScreen::rebuildRows()
{
    m_rows.clear();
    // A row may be rebuilt from inside one of its own controls' signals: it goes later.
    while (m_listColumn->count() > 2) {
        QLayoutItem* item = m_listColumn->takeAt(0);
        if (QWidget* row = item->widget()) {
            // Deletion waits for the event loop, so the row is hidden at once to keep it from
            // being seen beside its replacement.
            row->hide();
            row->deleteLater();
        }
        // takeAt() hands the layout item to the caller, who must delete it; this does not delete
        // the widget it stood for.
        delete item;
    }
    m_count->setText(QString::number(scaleUnitCount()));
    const QString q = m_search->text().toLower();
    // Decides per item, not per unit: one matching name or code brings in all of the item's scale
    // units. Both item names are searched whichever language is active, and the unit names and
    // codes of units not on the scale count too.
    const auto matches = [&q](const Item& item) {
        if (q.isEmpty()) return true;
        if (item.name.toLower().contains(q) || item.nameEn.value_or(QString()).toLower().contains(q)) return true;
        return std::any_of(item.units.begin(), item.units.end(), [&q](const ItemUnit& u) {
            return u.name.toLower().contains(q) || u.pluCode.value_or(QString()).contains(q);
        });
    };
    // Made once per rebuild from all codes last read, not from the rows shown, so a code can be
    // judged a duplicate even when the search hides the other unit that holds it.
    const PluCodes::Census census(m_pluCodes);
    int shown = 0;
    int at = 0;
    for (const Item& item : m_goods) {
        if (!matches(item)) continue;
        const bool anyScale = std::any_of(item.units.begin(), item.units.end(), [](const ItemUnit& u) { return u.isScaleItem; });
        if (!anyScale) continue;
        // The shade alternates per item, so the units of one item share a background. With two
        // units in the first item and one in the second, the rows are grey, grey, white.
        const bool shaded = shown++ % 2 == 0;
        for (const ItemUnit& unit : item.units) {
            if (!unit.isScaleItem) continue;
            m_listColumn->insertWidget(at++, buildRow(item, unit, shaded, census));
        }
    }
    m_empty->setVisible(shown == 0);
}

// Each handler captures its own copy of the unit, because m_goods may be replaced while the row
// still exists. That copy is the base of the next edit, so rows have to be rebuilt after a save;
// otherwise a second edit would start from the old values of the other fields.
QWidget* ProductsScaleScreen::buildRow(const Item& item, const ItemUnit& unit, bool shaded, const PluCodes::Census& census)
{
    const ScaleTexts& s = ScaleTexts::of();
    auto* row = new QFrame(m_list);
    row->setObjectName(QStringLiteral("scaleRow"));
    row->setFixedHeight(kScaleRowHeight);
    row->setStyleSheet(QStringLiteral("#scaleRow { background: %1; border-bottom: 1px solid #EEEEEE; }")
                           .arg(shaded ? QStringLiteral("#F5F7F8") : QStringLiteral("white")));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 0, 12, 0);
    Row r{.unit = unit};

    // Parents each label to the row, so it goes when the row goes, and isolates the value so that
    // mixed Arabic and Latin text does not reorder its surroundings.
    const auto text = [row](const QString& value, const QString& style = {}) {
        auto* label = new QLabel(isolated(value), row);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(style);
        return label;
    };
    line->addWidget(text(item.displayName(), QStringLiteral("font-weight: 600;")), kScaleColumnFlex[0]);
    line->addWidget(text(unit.displayName()), kScaleColumnFlex[1]);
    line->addWidget(text(unit.serialNo, QStringLiteral("color: %1; font-size: 11px;").arg(kScaleGrey)), kScaleColumnFlex[2]);

    r.scaleSwitch = new QCheckBox(row);
    r.scaleSwitch->setChecked(unit.isScaleItem);
    r.scaleSwitch->setObjectName(QStringLiteral("scaleSwitch"));
    connect(r.scaleSwitch, &QCheckBox::clicked, this, [this, unit](bool on) { toggleScaleItem(unit, on); });
    auto* switchBox = new QWidget(row);
    auto* switchLine = new QHBoxLayout(switchBox);
    switchLine->setContentsMargins(0, 0, 0, 0);
    switchLine->addWidget(r.scaleSwitch, 0, Qt::AlignCenter);
    line->addWidget(switchBox, kScaleColumnFlex[3]);

    r.scaleUnit = new ScaleUnitField(unit.scaleUnit, [this, unit](const QString& chosen) { saveScaleUnit(unit, chosen); }, row);
    line->addWidget(r.scaleUnit, kScaleColumnFlex[4]);

    r.price = new QLineEdit(decimalText(unit.price), row);
    r.price->setAlignment(Qt::AlignCenter);
    // Keeps digits and separator in left-to-right order even when the window is laid out right to
    // left.
    r.price->setLayoutDirection(Qt::LeftToRight);
    r.price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(r.price, &QLineEdit::editingFinished, this, [this, unit, field = r.price] {
        // editingFinished also comes when the field merely loses focus, so an untouched price must
        // not be saved. The flag is cleared before saving because the save hides this row, which
        // can take the focus away and emit the signal again.
        if (!field->isModified()) return;
        field->setModified(false);
        savePrice(unit, field->text());
    });
    line->addWidget(r.price, kScaleColumnFlex[5]);

    // Only an invalid or duplicate code counts as broken. It turns the code field red here and
    // replaces the barcode with the reason further down.
    const PluCodes::Standing standing = census.of(unit);
    const bool broken = standing == PluCodes::Standing::Invalid || standing == PluCodes::Standing::Duplicate;
    auto* pluBox = new QWidget(row);
    auto* pluLine = new QHBoxLayout(pluBox);
    pluLine->setContentsMargins(0, 0, 0, 0);
    pluLine->setSpacing(4);
    r.plu = new QLineEdit(unit.pluCode.value_or(QString()), pluBox);
    r.plu->setPlaceholderText(QStringLiteral("00001"));
    r.plu->setMaxLength(5);
    r.plu->setAlignment(Qt::AlignCenter);
    r.plu->setLayoutDirection(Qt::LeftToRight);
    r.plu->setInputMethodHints(Qt::ImhDigitsOnly);
    if (broken) r.plu->setStyleSheet(QStringLiteral("QLineEdit { color: %1; border: 1px solid %1; }").arg(theme::css(theme::kError)));
    r.savePlu = new QToolButton(pluBox);
    r.savePlu->setText(QStringLiteral("✓"));
    r.savePlu->setToolTip(s.savePluCode());
    r.savePlu->setCursor(Qt::PointingHandCursor);
    // Unlike the price, a code is saved only by this button; leaving the field writes nothing, and
    // the typed text is lost if the rows are rebuilt first.
    connect(r.savePlu, &QToolButton::clicked, this,
            [this, unit, field = r.plu] { savePluCode(unit, field->text().trimmed()); });
    pluLine->addWidget(r.plu, 1);
    pluLine->addWidget(r.savePlu);
    line->addWidget(pluBox, kScaleColumnFlex[6]);

    // The order of the cases matters: a broken code shows its reason even if a barcode could be
    // built from it. Otherwise the barcode is shown, and the dash stands for both a missing code
    // and one that buildScaleBarcode() returns nothing for.
    if (broken) {
        r.barcode = text(standing == PluCodes::Standing::Invalid ? s.invalidPluCode() : s.duplicatePluCode(),
                         QStringLiteral("color: %1; font-weight: 600;").arg(theme::css(theme::kError)));
    } else if (const std::optional<QString> code = unit.pluCode && !unit.pluCode->isEmpty()
                                                       ? ScaleExport::buildScaleBarcode(*unit.pluCode)
                                                       : std::nullopt) {
        r.barcode = text(*code, QStringLiteral("font-family: 'Courier', 'DejaVu Sans Mono', monospace;"));
    } else {
        r.barcode = scaleGreyDash(row);
    }
    line->addWidget(r.barcode, kScaleColumnFlex[7]);
    // Stored as a copy holding plain pointers; the widgets belong to the row frame through their
    // parents, and m_rows never deletes them.
    m_rows.push_back(r);
    return row;
}

void ProductsScaleScreen::replaceUnit(const ItemUnit& stored)
{
    for (Item& item : m_goods)
        for (ItemUnit& unit : item.units)
            if (unit.id == stored.id) unit = stored;
}

// Common end of every edit to a single unit; the result tells the caller whether to show its own
// success message. A refusal is shown and the goods are read again, which puts back the control
// the user had changed. A success only replaces the one unit in memory, without reading all the
// goods.
bool ProductsScaleScreen::applied(const Outcome<ItemUnit>& saved)
{
    if (!saved) {
        warn(refusalText(saved.refusal()));
        loadData();  // the rows show what is stored
        return false;
    }
    replaceUnit(*saved);
    // By now the unit is saved, so a failed read of the codes is only logged. The rows are then
    // marked from the previous codes until a later read succeeds, and the edit still counts as
    // done.
    try {
        m_pluCodes = m_writer.storedPluCodes();
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[ProductsScaleScreen] codes read failed: ") + QString::fromUtf8(e.what()));
    }
    rebuildRows();
    return true;
}

// Switching off takes the row out of the list at the rebuild, since only flagged units get one.
// Its item stays in m_goods until the next load but is no longer excluded from the add dialog.
void ProductsScaleScreen::toggleScaleItem(const ItemUnit& unit, bool on)
{
    ItemUnit edit = unit;
    edit.isScaleItem = on;
    applied(m_writer.saveScaleUnit(app().user().value_or(User{}), edit));
}

// An empty text removes the code: it is stored as no value rather than as an empty string. The
// button's handler has already trimmed the text, so blanks alone also clear it.
void ProductsScaleScreen::savePluCode(const ItemUnit& unit, const QString& text)
{
    ItemUnit edit = unit;
    edit.pluCode = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    if (applied(m_writer.saveScaleUnit(app().user().value_or(User{}), edit))) ok(ScaleTexts::of().pluCodeSaved(), 1000);
}

void ProductsScaleScreen::saveScaleUnit(const ItemUnit& unit, const QString& scaleUnit)
{
    ItemUnit edit = unit;
    edit.scaleUnit = scaleUnit;
    applied(m_writer.saveScaleUnit(app().user().value_or(User{}), edit));
}

void ProductsScaleScreen::savePrice(const ItemUnit& unit, const QString& text)
{
    bool read = false;
    const double price = PluCodes::typed(text).toDouble(&read);
    if (!read) {
        warn(CatalogueTexts::of().incorrectAmount());
        rebuildRows();
        return;
    }
    ItemUnit edit = unit;
    edit.price = price;
    if (applied(m_writer.saveScaleUnit(app().user().value_or(User{}), edit)))
        ok(ScaleTexts::of().savedSuccessfully(), 1000);
}

// Two dialogs in a row: the first picks an item, the second its units and their scale units. Their
// answers come through callbacks that may outlive this screen, hence the QPointer, tested again in
// each one. Cancelling either dialog, or picking no units, ends without a write.
void ProductsScaleScreen::addItem()
{
    QPointer<ProductsScaleScreen> self(this);
    CatalogueSearchDialog::ask(context().modals, new SearchItemDialog(CatalogueSearch::goods(m_items, excludedItemIds())),
                               [self](std::optional<Item> chosen) {
                                   if (!self || !chosen) return;
                                   AddScaleItemDialog::ask(self->context().modals, *chosen,
                                                           [self](std::optional<std::vector<ScaleUnitPick>> picks) {
                                                               if (!self || !picks || picks->empty()) return;
                                                               std::vector<ItemUnit> units;
                                                               for (const ScaleUnitPick& p : *picks) {
                                                                   ItemUnit u = p.unit;
                                                                   u.scaleUnit = p.scaleUnit;
                                                                   units.push_back(u);
                                                               }
                                                               self->addUnits(units);
                                                           });
                               });
}

// Reads everything again instead of patching as applied() does, because the chosen item may not be
// in m_goods yet. The reload also follows a refusal, so the rows show what is stored either way.
void ProductsScaleScreen::addUnits(const std::vector<ItemUnit>& units)
{
    const Outcome<std::vector<ItemUnit>> added = m_writer.addScaleUnits(app().user().value_or(User{}), units);
    if (!added) warn(refusalText(added.refusal()));
    loadData();
}

// Empty when nothing was left out, so callers can append it to any message without a check.
QString ProductsScaleScreen::leftOutText(int leftOut) const
{
    return leftOut > 0 ? ScaleTexts::of().leftOutFormat().arg(leftOut) : QString();
}

QString ProductsScaleScreen::shopName() const
{
    const std::optional<Device>& device = app().device();
    return device ? device->shopName : QString();
}

// The selection made here only decides whether there is anything to print and how many were left
// out if not. The exporter gets the full list of records and reports its own left-out number,
// which the success message uses.
void ProductsScaleScreen::exportPdf()
{
    const ScaleTexts& s = ScaleTexts::of();
    const std::vector<ScaleUnitRecord> records = collectScaleUnits();
    const ScaleExport::Selection selection = ScaleExport::exportable(records);
    if (selection.records.empty()) return warn(s.nothingToPrint() + leftOutText(selection.leftOut));
    try {
        const ScaleExport::Written written = ScaleExport::exportToPdf(records, m_tools.font);
        const QString path = written.files.value(0);
        ScaleExport::openInViewer(path);  // a viewer that does not start is no failure of the export
        ok(s.pdfWrittenPrefix() + path + leftOutText(written.leftOut));
    } catch (const std::exception& e) {
        warn(s.pdfFailedPrefix() + QString::fromUtf8(e.what()));
    }
}

// Binds the shop name so that exportTMS() fits the two-argument writer exportToFolder() expects;
// exportTXP() needs no shop and is passed as it is.
void ProductsScaleScreen::exportTms()
{
    const QString shop = shopName();
    exportToFolder([shop](const std::vector<ScaleUnitRecord>& records, const QString& folder) {
        return ScaleExport::exportTMS(records, folder, shop);
    });
}

void ProductsScaleScreen::exportTxp() { exportToFolder(&ScaleExport::exportTXP); }

// Shared course of both file exports, with the format supplied as a function. The check for
// exportable records comes before the folder question, so the user is not asked for a place when
// there is nothing to write. A missing chooser gives an empty folder and ends quietly, just like a
// cancelled choice.
void ProductsScaleScreen::exportToFolder(
    const std::function<ScaleExport::Written(const std::vector<ScaleUnitRecord>&, const QString&)>& write)
{
    const ScaleTexts& s = ScaleTexts::of();
    const std::vector<ScaleUnitRecord> records = collectScaleUnits();
    const ScaleExport::Selection selection = ScaleExport::exportable(records);
    if (selection.records.empty()) return warn(s.nothingToExport() + leftOutText(selection.leftOut));
    const QString folder = m_tools.chooseFolder ? m_tools.chooseFolder(this) : QString();
    if (folder.isEmpty()) return;
    try {
        // The TXP set names its first file, the ".TXP" one.
        const ScaleExport::Written written = write(records, folder);
        // The message is Arabic in both languages: the path keeps its own order in it.
        ok(s.exportedToPrefix() + isolated(written.files.value(0), true) + leftOutText(written.leftOut));
    } catch (const std::exception& e) {
        warn(s.exportFailedPrefix() + QString::fromUtf8(e.what()));
    }
}

void ProductsScaleScreen::ok(const QString& text, int ms) { FloatingMessage::show(this, text, FloatingMessage::Kind::Success, ms); }

void ProductsScaleScreen::warn(const QString& text) { FloatingMessage::show(this, text, FloatingMessage::Kind::Error); }

}  // namespace korval
