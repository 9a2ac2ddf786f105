/*
 * Shows the catalogue's goods as a paged table and opens the dialogs that add, edit, delete and
 * print them. Search text goes to m_list, which asks for a page; the read runs off the UI thread
 * and its answer fills m_model, whose rows come from buildRow. A saved form or a closed delete
 * alert leads back to loadData. Category names are looked up while rows are built and kept until
 * the next page arrives. The signed-in user's inventory right decides whether adding and deleting
 * are enabled.
 */
#include "korval_pos/screens/catalogue/products_screen.h"

#include "korval_pos/l10n/catalogue_texts.h"
#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/l10n/module_texts.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/shell_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/helpers/catalogue/catalogue_reads.h"
#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/catalogue/barcode_print_dialog.h"
#include "korval_pos/widgets/catalogue/item_form.h"
#include "korval_pos/widgets/catalogue/unit_variation_card.h"
#include "korval_pos/widgets/dialogs/delete_alert.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/list/list_filter_bar.h"
#include "korval_pos/widgets/list/list_page_shell.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/shell/navigator.h"
#include "korval_pos/widgets/theme.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <atomic>
#include <memory>
#include <stdexcept>

namespace korval {

namespace {

const QString kInventoryRight = QStringLiteral("inventoryManage");
const QColor kInStock{0x2E, 0x7D, 0x32};

// The titles are in the language of the moment, so retranslate calls this again. The order is a
// contract with the Column enum and with the cells buildRow returns: a column added or moved here
// has to change in all three.
std::vector<ListColumn> productColumns()
{
    const CatalogueTexts& s = CatalogueTexts::of();
    const KitTexts& kit = KitTexts::of(s);
    return {{s.imageLabel(), 1, Qt::AlignCenter, CellKind::Picture},
            {s.nameLabel(), 3, Qt::AlignLeading},
            {s.englishNameLabel(), 2, Qt::AlignLeading},
            {s.productCategory(), 2, Qt::AlignCenter},
            {s.productUnits(), 2, Qt::AlignCenter},
            {s.productStock(), 1, Qt::AlignCenter, CellKind::Pill},
            {s.taxPercentLabel(), 1, Qt::AlignCenter},
            {kit.actionsLabel(), 2, Qt::AlignCenter, CellKind::Actions}};
}

}  // namespace

// Parts are built from the inside out: m_trailing goes into m_bar, m_addFromEmpty into m_empty,
// m_empty into m_table, and m_bar and m_table into m_shell, which m_list takes. The member
// pointers have no initial value, so this order has to hold.
ProductsScreen::ProductsScreen(AppContext& context, ItemHelper& items, const ItemFormStores& forms, PrintService& printing,
                               QWidget* parent)
    : RoutePage(context, parent), m_store(items), m_forms(forms), m_printing(printing)
{
    const ModuleTexts& s = ModuleTexts::of();
    const KitTexts& kit = KitTexts::of(s);
    // The callback reads m_list when it runs; m_list is assigned near the end of this constructor,
    // so nothing before that may set off a search.
    m_search = new AppSearchField(kit.searchHint(), [this](const QString& text) { m_list->setText(text); });
    m_trailing = new QWidget();
    auto* trailing = new QHBoxLayout(m_trailing);
    trailing->setContentsMargins(0, 0, 0, 0);
    m_scale = new QPushButton();
    m_scale->setFixedHeight(48);
    m_scale->setObjectName(QStringLiteral("scaleProducts"));
    m_scale->setStyleSheet(QStringLiteral("QPushButton#scaleProducts { background: white; color: %1; border: 1px solid %1;"
                                          " border-radius: 10px; padding: 0 14px; }")
                               .arg(theme::css(theme::kPrimary)));
    connect(m_scale, &QPushButton::clicked, this, [this] { navigator().push(QStringLiteral("/products-scale")); });
    m_add = new QPushButton();
    m_add->setFixedHeight(48);
    connect(m_add, &QPushButton::clicked, this, [this] { openForm(std::nullopt); });
    trailing->addWidget(m_scale);
    trailing->addWidget(m_add);
    m_bar = new ListFilterBar(m_search, {}, m_trailing, 3);
    m_addFromEmpty = new QPushButton();
    connect(m_addFromEmpty, &QPushButton::clicked, this, [this] { openForm(std::nullopt); });
    m_empty = new ListEmptyState(QStringLiteral("📦"), QString(), m_addFromEmpty);
    m_model = new RecordTableModel<Item>(productColumns(), [this](const Item& i, int) { return buildRow(i); }, this);
    m_table = new ListTable(m_empty);
    m_table->setModel(m_model);
    m_table->setRowHeight(60);
    m_table->setOnRowTapped([this](int row) { openForm(m_model->record(row)); });
    m_shell = new ListPageShell(context, s.moduleProducts(), m_bar, m_table);
    // A broad letter over a large catalogue counts longer than a frame: pages are read
    // off the UI thread, and a read a newer one has overtaken before it began is skipped.
    m_list = new PagedListState(
        m_shell, kPageSize,
        PagedListState::FetchLater([this, reads = CatalogueReads::of(items), asked = std::make_shared<std::atomic<quint64>>(0)](
                                       const ListQuery& query, PagedListState::Answer answer) {
            // Each request takes the next number and the counter keeps the newest. Three quick
            // letters ask as 1, 2 and 3; if the first read begins after the third was asked, it
            // finds 3 instead of 1 and skips the query. The counter is atomic because it is raised
            // here and loaded on the reading thread.
            const quint64 mine = ++*asked;
            reads->runPage(
                [query, asked, mine](const ItemHelper& on) {
                    // An overtaken read still answers, with an empty page. This relies on the list
                    // applying only the newest read's answer; otherwise the table would go blank.
                    return asked->load() == mine ? on.listProducts(query) : ListPage<Item>{};
                },
                [this, answer = std::move(answer)](std::optional<ListPage<Item>> page, const QString& failure) {
                    if (!page) return answer(std::nullopt, failure);
                    // The shared pointer lets the apply step below be copied and run later. The
                    // rows are moved into the model, so the step is good for one run.
                    auto read = std::make_shared<ListPage<Item>>(std::move(*page));
                    answer(PagedListState::Loaded{read->total,
                                                  [this, read] {
                                                      // This has to come before setRecords: rows built
                                                      // from the new records then look their categories up
                                                      // afresh instead of finding the old names.
                                                      m_categories.clear();  // renamed since
                                                      m_model->setRecords(std::move(read->rows));
                                                  }},
                           {});
                });
        }),
        {}, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_shell);
    retranslate();
    m_list->load();
}

bool ProductsScreen::mayManage() const
{
    const std::optional<User>& user = app().user();
    return user && user->roles.contains(kInventoryRight);
}

void ProductsScreen::retranslate()
{
    const CatalogueTexts& s = CatalogueTexts::of();
    const ModuleTexts& modules = ModuleTexts::of(s);
    const KitTexts& kit = KitTexts::of(s);
    m_shell->setTitle(modules.moduleProducts());
    m_search->setHint(kit.searchHint());
    m_scale->setText(QStringLiteral("⚖  ") + s.scaleProducts());
    m_add->setText(QStringLiteral("+  ") + s.addItem());
    m_addFromEmpty->setText(s.addItem());
    for (QPushButton* add : {m_add, m_addFromEmpty}) {
        add->setEnabled(mayManage());
        add->setToolTip(mayManage() ? QString() : s.noInventoryRight());
    }
    m_empty->setMessage(kit.listEmptyFormat().arg(modules.moduleProducts()));
    m_model->setColumns(productColumns());
    // Rows hold finished texts, such as tooltips and category names, so new column titles alone
    // would leave the old language in the cells.
    m_model->rebuildRows();
    m_list->rebuildChips();
}

// Each action captures the item by value, since it can be pressed after the model has replaced its
// records. Edit and print stay enabled without the right; delete is disabled and its tooltip says
// why.
ListTableRow ProductsScreen::buildRow(const Item& item)
{
    const CatalogueTexts& s = CatalogueTexts::of();
    const bool manage = mayManage();
    std::vector<ListActionIcon> actions{
        {.name = QStringLiteral("edit"), .icon = QStringLiteral("✎"), .color = theme::kPrimary,
         .onPressed = [this, item] { openForm(item); }, .tooltip = s.editTooltip()},
        {.name = QStringLiteral("print"), .icon = QStringLiteral("🖨"), .color = theme::kPrimary,
         .onPressed = [this, item] { printBarcodes(item); }, .tooltip = s.productUnits()},
        {.name = QStringLiteral("delete"), .icon = QStringLiteral("🗑"), .color = theme::kError,
         .onPressed = [this, item] { confirmDelete(item); },
         .tooltip = manage ? s.deleteTooltip() : s.noInventoryRight(), .enabled = manage}};
    // The cell shows the first unit's serial number. An item with three units also gets a detail
    // ending in 3; with one unit there is no detail. The empty test comes first because front()
    // needs an element.
    ListCell units;
    if (item.units.empty()) {
        units.text = s.productsNone();
    } else {
        units.icon = QStringLiteral("║▌");
        units.text = isolated(item.units.front().serialNo);
        if (item.units.size() > 1) units.detail = s.productUnits() + QStringLiteral(": ") + QString::number(item.units.size());
    }
    // Stock is green above zero and red at zero or below; an absent or empty English name reads
    // "-".
    return {{
        {.icon = QStringLiteral("📦"), .picture = item.image},
        {.text = isolated(item.displayName())},
        {.text = item.nameEn && !item.nameEn->isEmpty() ? isolated(*item.nameEn) : QStringLiteral("-")},
        {.text = categoryText(item)},
        units,
        {.text = decimalText(item.qty), .color = item.qty > 0 ? kInStock : theme::kError},
        {.text = isolated(decimalText(item.taxPerc) + QStringLiteral("%"))},
        {.actions = std::move(actions)},
    }};
}

// Tries the stored category first, then the name the item carries, then "-". The hash is mutable
// so that this const method can fill it: twelve rows of one category cost a single lookup.
QString ProductsScreen::categoryText(const Item& item) const
{
    if (item.category && !item.category->isEmpty()) {
        auto known = m_categories.find(*item.category);
        if (known == m_categories.end()) {
            std::optional<Category> found;
            try {
                found = m_forms.categories.findCategory(*item.category);
            } catch (const std::exception&) {
                // the name the item carries serves
            }
            // An empty result is stored too, whether the category was missing or the lookup threw,
            // so a failing lookup is not repeated for each row of the page.
            known = m_categories.insert(*item.category, found);
        }
        if (*known) return isolated(known->value().displayName());
    }
    return item.categoryName && !item.categoryName->isEmpty() ? isolated(*item.categoryName) : QStringLiteral("-");
}

// Without an item the form adds, with one it edits. The dialog may close after the screen is gone,
// so the callback holds a QPointer, which is null by then.
void ProductsScreen::openForm(std::optional<Item> item)
{
    QPointer<ProductsScreen> self(this);
    context().modals.open(new ItemForm(app(), m_forms, std::move(item)), [self](const QVariant& result) {
        // Closed without saving: nothing changed, nothing to read.
        if (self && result.isValid()) self->loadData();
    });
}

// The confirm step captures the store, a copy of the item and the user as they were when the alert
// opened, and nothing of the screen. The deletion is thus made in the name of whoever opened the
// alert.
void ProductsScreen::confirmDelete(const Item& item)
{
    QPointer<ProductsScreen> self(this);
    ItemHelper& items = m_store;
    const std::optional<User> me = app().user();
    auto* alert = new DeleteAlert(item.displayName(),
                                  [&items, item, me] {
                                      // The store refuses without the role (nobody signed in
                                      // holds none) and while documents name the item.
                                      return items.deleteItem(me.value_or(User{}), item);
                                  });
    // Shared by every till: its deletion reaches them all.
    alert->setNotice([] { return CatalogueTexts::of().itemLeavesEveryTill(); });
    // The result is ignored, unlike in openForm: the page is read again after a cancel or a
    // refusal as well.
    context().modals.open(alert,
                          [self](const QVariant&) {
                              if (self) self->loadData();
                          });
}

void ProductsScreen::printBarcodes(const Item& item)
{
    if (item.units.empty()) {
        FloatingMessage::show(this, CatalogueTexts::of().noUnitsForItem(), FloatingMessage::Kind::Error);
        return;
    }
    context().modals.open(new BarcodePrintDialog(app(), context().modals, m_printing, item.units, item.displayName()));
}

}  // namespace korval
