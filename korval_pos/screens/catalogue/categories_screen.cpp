/*
 * Lists the item categories page by page and lets them be searched, filtered by type, added,
 * edited and deleted. The frame supplies the search field, the add button and the table, the list
 * state asks the store for pages, and the model turns each category into a row through buildRow.
 * The chosen type lives in m_type, which both the query and the filter chip read, so it has to be
 * set before either is refreshed. The form and the delete dialog answer later through callbacks
 * that reload the list.
 */
#include "korval_pos/screens/catalogue/categories_screen.h"

#include "korval_shared/l10n/bidi_isolate.h"
#include "korval_pos/l10n/catalogue_texts.h"
#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/l10n/module_texts.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/widgets/list/paged_list.h"
#include "korval_pos/widgets/catalogue/category_form.h"
#include "korval_pos/widgets/dialogs/delete_alert.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/list/list_filter_bar.h"
#include "korval_pos/widgets/list/list_page_shell.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/theme.h"

#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

namespace korval {

namespace {

// Decides whether the delete button is enabled, and is named in the refusal shown as its tooltip.
const QString kInventoryRole = QStringLiteral("inventoryManage");

// buildRow fills its cells in this order, and the Column enum in the header counts the same five
// places.
std::vector<ListColumn> categoryColumns()
{
    const CatalogueTexts& s = CatalogueTexts::of();
    const KitTexts& kit = KitTexts::of(s);
    return {{s.imageLabel(), 1, Qt::AlignCenter, CellKind::Picture},
            {s.nameLabel(), 3, Qt::AlignLeading},
            {s.englishNameLabel(), 2, Qt::AlignCenter},
            {s.typeLabel(), 2, Qt::AlignCenter, CellKind::Pill},
            {kit.actionsLabel(), 2, Qt::AlignCenter, CellKind::Actions}};
}

// A type not named here falls through to the neutral square, so an unknown value still draws a
// pill.
QString typePillIcon(const QString& type)
{
    if (type == QLatin1String("sellOnly")) return QStringLiteral("🏷");
    if (type == QLatin1String("purchaseOnly")) return QStringLiteral("↓");
    if (type == QLatin1String("sellAndPurchase")) return QStringLiteral("⇄");
    return QStringLiteral("▦");
}

// Tests the same three types as typePillIcon; a type added to one needs its line in the other, or
// its pill mixes its own look with the neutral grey or square.
QColor typePillColour(const QString& type)
{
    if (type == QLatin1String("sellOnly")) return QColor(0x2E, 0x7D, 0x32);
    if (type == QLatin1String("purchaseOnly")) return QColor(0x15, 0x65, 0xC0);
    if (type == QLatin1String("sellAndPurchase")) return QColor(0x6A, 0x1B, 0x9A);
    return QColor(0x75, 0x75, 0x75);
}

}  // namespace

// The model is declared before the frame in the header and so is ready when the frame takes it.
// The list state comes last, in the body: the frame's search lambda uses m_list, which is still
// null until then, so nothing may trigger a search earlier.
CategoriesScreen::CategoriesScreen(AppContext& context, CategoryHelper& categories, QWidget* parent)
    : RoutePage(context, parent), m_store(categories),
      m_model(new RecordTableModel<Category>(categoryColumns(), [this](const Category& c, int) { return buildRow(c); }, this)),
      m_frame(context, this, m_model, QStringLiteral("▦"), [this](const QString& text) { m_list->setText(text); },
              [this] { openForm(std::nullopt); })
{
    m_list = new PagedListState(
        m_frame.shell, kPageSize,
        PagedListState::into<Category>(m_model,
                                       [this](const ListQuery& query) {
                                           // "all" is a choice of the chip and not a type of a
                                           // category, so it reaches the store as an empty type;
                                           // "sellOnly" is passed on unchanged.
                                           const QString type = m_type == QLatin1String("all") ? QString() : m_type;
                                           return m_store.listCategories(query, type);
                                       }),
        [this] { return leadingChips(); }, this);
    // Has to follow the creation of m_list, because retranslate rebuilds the chips through it.
    retranslate();
    m_list->load();
}

std::vector<QWidget*> CategoriesScreen::leadingChips()
{
    std::vector<ListFilterChip::Option> options;
    for (const QString& type : {QStringLiteral("all"), QStringLiteral("sellOnly"), QStringLiteral("purchaseOnly"),
                                QStringLiteral("sellAndPurchase")})
        options.push_back({CategoryForm::typeLabel(type), type});
    // Each call makes a new chip that starts on the current m_type, so the choice survives a
    // rebuild. m_typeChip then points at the newest one.
    m_typeChip = ListFilterChip::menu(QStringLiteral("⏷"), options,
                                      [this](const QVariant& v) { setTypeFilter(v.toString()); }, m_type);
    return {m_typeChip};
}

void CategoriesScreen::setTypeFilter(const QString& type)
{
    // Stored first: the query and the rebuilt chip both read it.
    m_type = type;
    // The chip that called this is replaced after its menu has finished.
    QTimer::singleShot(0, this, [this] { m_list->rebuildChips(); });
    // The page reached under the old type need not exist under the new one: 30 categories fill
    // three pages of 12, but five matches fill only one.
    m_list->restart();
}

void CategoriesScreen::retranslate()
{
    const ModuleTexts& s = ModuleTexts::of();
    const CatalogueTexts& catalogue = CatalogueTexts::of(s);
    m_frame.setTexts(s.moduleCategories(), catalogue.addCategory(), s.moduleCategories());
    m_model->setColumns(categoryColumns());
    // Pill labels and tooltips are finished text inside the rows, so the rows are built again
    // after the columns.
    m_model->rebuildRows();
    m_list->rebuildChips();
}

ListTableRow CategoriesScreen::buildRow(const Category& category)
{
    const CatalogueTexts& s = CatalogueTexts::of();
    const std::optional<User>& me = app().user();
    // With nobody signed in the first test already fails, so the roles are not looked at and
    // delete is drawn disabled.
    const bool manages = me && me->roles.contains(kInventoryRole);
    // Both buttons keep a copy of the category, so they still work on the right one after the
    // model has changed its records.
    return {{
        {.icon = QStringLiteral("▦"), .picture = category.image},
        {.text = isolated(category.name, !s.isEnglish())},
        {.text = category.nameEn ? isolated(*category.nameEn, !s.isEnglish()) : QStringLiteral("-"),
         .color = QColor(0x75, 0x75, 0x75)},
        {.text = CategoryForm::typeLabel(category.type), .icon = typePillIcon(category.type),
         .color = typePillColour(category.type)},
        {.actions = {{.name = QStringLiteral("edit"),
                      .icon = QStringLiteral("✎"),
                      .color = theme::kPrimary,
                      .onPressed = [this, category] { openForm(category); },
                      .tooltip = s.editTooltip()},
                     {.name = QStringLiteral("delete"),
                      .icon = QStringLiteral("🗑"),
                      .color = theme::kError,
                      .onPressed = [this, category] { confirmDelete(category); },
                      .tooltip = manages ? s.deleteTooltip() : refusalText(Refusal{RefusalCode::MissingRole, {kInventoryRole}}),
                      .enabled = manages}}},
    }};
}

// Without a category the form adds one; with a category it edits that one. An invalid result means
// there is nothing to show, and the list is left as it is.
void CategoriesScreen::openForm(std::optional<Category> category)
{
    QPointer<CategoriesScreen> self(this);
    context().modals.open(new CategoryForm(app(), m_store, std::move(category)), [self](const QVariant& result) {
        if (self && result.isValid()) self->m_list->load();
    });
}

void CategoriesScreen::confirmDelete(const Category& category)
{
    QPointer<CategoriesScreen> self(this);
    // The delete step captures the store and copies of the category and the user, but not the
    // screen, so it does not depend on the page still being open.
    CategoryHelper& categories = m_store;
    const std::optional<User> me = app().user();
    context().modals.open(
        new DeleteAlert(category.name,
                        [&categories, category, me]() -> Outcome<int> {
                            // The store refuses without the role (nobody signed in holds none).
                            Outcome<int> removed = categories.deleteCategory(me.value_or(User{}), category);
                            // A refusal, or a count above zero, is final. Zero removed has two
                            // possible causes, told apart below.
                            if (!removed || *removed > 0) return removed;
                            // Nothing removed and, say, three items counted: the error says that
                            // three use the category. Nothing removed and no items counted: there
                            // was nothing left to delete, and 0 is returned without an error.
                            const long long used = categories.countItemsInCategory(idText(category.id));
                            if (used > 0)
                                throw std::runtime_error(CatalogueTexts::of().categoryInUseFormat().arg(used).toStdString());
                            return 0;
                        }),
        [self](const QVariant&) {
            // Reloads however the dialog was closed, so a row that has already gone from the store
            // disappears too.
            if (self) self->m_list->load();
        });
}

}  // namespace korval
