/*
 * Joins the category rail, the search bar and the product grid, and passes their signals on to the
 * owner. Selections from the rail and from the owner both go through setSelectedCategory(), which
 * starts a load unless that category was the last one asked for. m_load numbers the requests so
 * that only the newest answer reaches the grid, and m_loadedCategoryId is set when the question is
 * asked, not when the answer comes.
 */
#include "korval_pos/widgets/sell/product_pane.h"

#include "korval_pos/l10n/sell_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/widgets/sell/category_rail.h"
#include "korval_pos/widgets/sell/product_grid.h"
#include "korval_pos/widgets/sell/product_search_bar.h"
#include "korval_pos/widgets/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace korval {

namespace {
const QStringList kCatalogueRights{QStringLiteral("inventoryManage")};
}  // namespace

ProductPane::ProductPane(AppProvider& app, ItemLookup lookup, bool withHotkeys, QWidget* parent)
    : QWidget(parent), m_app(app), m_lookup(std::move(lookup))
{
    setObjectName(QStringLiteral("productPane"));
    m_rail = new CategoryRail(this);
    m_grid = new ProductGrid(this);
    m_newProduct = new QPushButton(this);
    m_newProduct->setObjectName(QStringLiteral("newProductButton"));
    m_newProduct->setCursor(Qt::PointingHandCursor);
    m_newProduct->setFixedHeight(48);
    m_newProduct->setFocusPolicy(Qt::NoFocus);
    m_newProduct->setStyleSheet(
        QStringLiteral("QPushButton#newProductButton { background: %1; color: white; border: none; border-radius: 12px;"
                       " padding: 0 16px; font-size: 14px; font-weight: 700; }"
                       "QPushButton#newProductButton:hover { background: %2; }"
                       "QPushButton#newProductButton:disabled { background: #C9CFCE; color: #F4F6F5; }")
            .arg(theme::css(theme::kBrand), theme::css(theme::kBrandDark)));
    // The lookup parameter has been moved from, so the bar is given the member. The button is
    // passed in too and must be created before this line.
    m_search = new ProductSearchBar(m_lookup, withHotkeys, m_newProduct, this);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_rail);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(12, 12, 12, 0);
    column->setSpacing(10);
    column->addWidget(m_search);
    column->addWidget(m_grid, 1);
    row->addLayout(column, 1);

    // The selection is made before it is reported, so a listener already finds the new
    // selectedCategory().
    connect(m_rail, &CategoryRail::categorySelected, this, [this](const Category& category) {
        setSelectedCategory(category);
        emit categorySelected(category);
    });
    connect(m_grid, &ProductGrid::itemChosen, this, &ProductPane::itemChosen);
    connect(m_search, &ProductSearchBar::itemChosen, this, &ProductPane::itemChosen);
    connect(m_search, &ProductSearchBar::labelScanned, this, &ProductPane::labelScanned);
    connect(m_search, &ProductSearchBar::showHotkeysRequested, this, &ProductPane::showHotkeysRequested);
    connect(m_newProduct, &QPushButton::clicked, this, &ProductPane::newProductRequested);
    connect(&m_app, &AppProvider::changed, this, &ProductPane::refreshRights);
    retranslate();
    refreshRights();
}

void ProductPane::setCategories(std::vector<Category> categories) { m_rail->setCategories(std::move(categories)); }

void ProductPane::setSelectedCategory(const std::optional<Category>& category)
{
    m_selected = category;
    m_rail->setSelectedId(category ? category->id : std::nullopt);
    if (!category) {
        // Raising the number drops an answer still on its way, which would otherwise fill the grid
        // just emptied.
        ++m_load;
        m_loadedCategoryId.reset();
        m_grid->setLoading(false);
        m_grid->setItems({});
        return;
    }
    // Choosing the same category twice loads once, even while the first load is running. A
    // category without an id is loaded each time, since two missing ids compare equal but prove
    // nothing.
    if (m_loadedCategoryId == category->id && category->id) return;
    load();
}

void ProductPane::setCategoriesLoading(bool loading) { m_rail->setLoading(loading); }

void ProductPane::reloadItems()
{
    // Forgets the loaded category even when none is selected, so the next selection loads afresh.
    m_loadedCategoryId.reset();
    if (m_selected) load();
}

// Needs a selected category; both callers check this first.
void ProductPane::load()
{
    const QString categoryId = m_selected->id.value_or(QString());
    // If requests 4 and 5 are both open, the answer to 4 finds m_load at 5 and is dropped, in
    // whatever order they arrive.
    const quint64 asked = ++m_load;
    m_loadedCategoryId = m_selected->id;
    // Must come before the lookup: it may answer within the call, and the indicator would then be
    // switched on after the answer and stay.
    m_grid->setLoading(true);
    // Becomes null when the pane is destroyed, so a late answer does not touch it.
    QPointer<ProductPane> self(this);
    m_lookup.byCategory(categoryId, kItemLimit, [self, asked](std::vector<Item> items) {
        if (!self || asked != self->m_load) return;
        // The items go in before loading ends, so the old cards or the empty text do not appear in
        // between.
        self->m_grid->setItems(std::move(items));
        self->m_grid->setLoading(false);
    });
}

// Runs at construction and again on each change the AppProvider reports, so the button follows the
// current user's roles.
void ProductPane::refreshRights() { m_newProduct->setEnabled(m_app.hasAnyRole(kCatalogueRights)); }

void ProductPane::retranslate()
{
    m_newProduct->setText(QStringLiteral("+  ") + SellTexts::of().newProduct());
    m_newProduct->setToolTip(SellTexts::of().addNewProductTip());
}

void ProductPane::changeEvent(QEvent* event)
{
    // A change of layout direction is taken as the sign to read the button's texts again.
    if (event->type() == QEvent::LayoutDirectionChange) retranslate();
    QWidget::changeEvent(event);
}

}  // namespace korval
