/*
 * Lists either the services or the add-ons, with one screen for both: m_kind picks the special
 * category, the item type, the titles, the fourth column and the form. A read first makes sure the
 * category is known, then lists its items into m_model, whose rows come from buildRow. The
 * category is kept once obtained, and openForm depends on it because new entries are made under
 * it. A saved form or a closed delete alert starts another read.
 */
#include "korval_pos/screens/catalogue/services_screen.h"

#include "korval_shared/l10n/bidi_isolate.h"
#include "korval_pos/l10n/catalogue_texts.h"
#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/l10n/module_texts.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/widgets/catalogue/add_on_form.h"
#include "korval_pos/widgets/catalogue/catalogue_form_card.h"
#include "korval_pos/widgets/list/paged_list.h"
#include "korval_pos/widgets/catalogue/service_form.h"
#include "korval_pos/widgets/dialogs/delete_alert.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/list/list_filter_bar.h"
#include "korval_pos/widgets/list/list_page_shell.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/extensions.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace korval {

namespace {
const QString kInventoryRole = QStringLiteral("inventoryManage");
}  // namespace

// Members are initialised in the order the class declares them, so m_model has to be declared
// before m_frame, which takes its pointer here. The model starts without columns; retranslate
// supplies them. The search callback reads m_list, which is assigned in the body.
ServicesScreen::ServicesScreen(AppContext& context, Kind kind, ItemHelper& items, CategoryHelper& categories,
                               QWidget* parent)
    : RoutePage(context, parent), m_items(items), m_categories(categories), m_kind(kind),
      m_model(new RecordTableModel<Item>({}, [this](const Item& item, int) { return buildRow(item); }, this)),
      m_frame(context, this, m_model, QStringLiteral("📦"), [this](const QString& text) { m_list->setText(text); },
              [this] { openForm(std::nullopt); })
{
    // This fetch sets m_category and may show a message through fetchCategory, so it has to run on
    // the UI thread; it cannot simply be moved to a background read as on the products page.
    m_list = new PagedListState(
        m_frame.shell, kPageSize,
        PagedListState::into<Item>(m_model,
                                   [this](const ListQuery& query) -> ListPage<Item> {
                                       // The category is asked for until it is obtained once.
                                       // After a refusal m_category stays empty, this read gives
                                       // an empty page, and the next one asks again.
                                       if (!m_category && !fetchCategory()) return {};
                                       return m_items.listCategoryItems(
                                           idText(m_category->id),
                                           services() ? QStringLiteral("service") : QStringLiteral("add"), query);
                                   }),
        {}, this);
    retranslate();
    m_list->load();
}

// Returns true with m_category set, or shows the refusal and returns false with m_category
// untouched. Callers may dereference m_category only after true.
bool ServicesScreen::fetchCategory()
{
    // The store refuses without the role (nobody signed in holds none).
    const Outcome<Category> found = m_categories.ensureSpecialCategory(
        app().user().value_or(User{}), services() ? SpecialCategory::Services : SpecialCategory::Adds);
    if (!found) {
        FloatingMessage::show(m_frame.shell, refusalText(found.refusal()), FloatingMessage::Kind::Error);
        return false;
    }
    m_category = *found;
    return true;
}

QString ServicesScreen::title() const { return services() ? ModuleTexts::of().moduleServices() : ModuleTexts::of().moduleAdds(); }
QString ServicesScreen::addLabel() const { return services() ? CatalogueTexts::of().addService() : CommonTexts::of().add(); }

void ServicesScreen::retranslate()
{
    const CatalogueTexts& s = CatalogueTexts::of();
    const KitTexts& kit = KitTexts::of(s);
    m_frame.setTexts(title(), addLabel(), title());
    // The fourth title depends on the kind and has to agree with the figure in buildRow, which
    // makes the same test. The five columns match its five cells in order.
    m_model->setColumns({{s.imageLabel(), 1, Qt::AlignCenter, CellKind::Picture},
                         {s.nameLabel(), 3, Qt::AlignLeading},
                         {s.englishNameLabel(), 2, Qt::AlignCenter},
                         {services() ? s.taxPercentLabel() : s.priceLabel(), 1, Qt::AlignCenter},
                         {kit.actionsLabel(), 2, Qt::AlignCenter, CellKind::Actions}});
    m_model->rebuildRows();
    m_list->rebuildChips();
}

ListTableRow ServicesScreen::buildRow(const Item& item)
{
    const CatalogueTexts& s = CatalogueTexts::of();
    const std::optional<User>& me = app().user();
    const bool manages = me && me->roles.contains(kInventoryRole);
    // A service taxed at 15 shows that number followed by a percent sign; an add-on shows its
    // price as currency, and one without a price shows as zero.
    const QString figure = services() ? decimalText(item.taxPerc) + QStringLiteral("%")
                                      : DoubleActions::formatCurrency(item.price.value_or(0));
    return {{
        {.icon = services() ? QStringLiteral("🛎") : QStringLiteral("⊕"), .picture = item.image},
        {.text = isolated(item.name, !s.isEnglish())},
        // An absent English name reads "-"; one saved empty stays empty.
        {.text = item.nameEn ? isolated(*item.nameEn, !s.isEnglish()) : QStringLiteral("-"), .color = QColor(0x75, 0x75, 0x75)},
        {.text = isolated(figure, !s.isEnglish())},
        {.actions = {{.name = QStringLiteral("edit"),
                      .icon = QStringLiteral("✎"),
                      .color = theme::kPrimary,
                      .onPressed = [this, item] { openForm(item); },
                      .tooltip = services() ? s.editServiceTooltip() : s.editAddOnTooltip()},
                     {.name = QStringLiteral("delete"),
                      .icon = QStringLiteral("🗑"),
                      .color = theme::kError,
                      .onPressed = [this, item] { confirmDelete(item); },
                      .tooltip = !manages   ? refusalText(Refusal{RefusalCode::MissingRole, {kInventoryRole}})
                                 : services() ? s.deleteServiceTooltip()
                                              : s.deleteAddOnTooltip(),
                      .enabled = manages}}},
    }};
}

// A refused category fetch leaves m_category empty as well, so the call does nothing until a later
// read obtains it. The test has to stay ahead of the forms, which are given *m_category.
void ServicesScreen::openForm(std::optional<Item> item)
{
    if (!m_category) return;  // the first load has not fetched it yet
    QPointer<ServicesScreen> self(this);
    // The two forms are different pointer types, so one branch is cast to their common base to
    // give the conditional expression a single type.
    DialogCard* form = services() ? static_cast<DialogCard*>(new ServiceForm(app(), m_items, *m_category, std::move(item)))
                                  : new AddOnForm(app(), m_items, *m_category, std::move(item));
    context().modals.open(form, [self](const QVariant& result) {
        if (self && result.isValid()) self->m_list->load();
    });
}

// The alert's action works on the store reference and on copies of the item and the user, so it
// needs neither the screen nor the row it came from, and a later change of user does not alter who
// deletes.
void ServicesScreen::confirmDelete(const Item& item)
{
    QPointer<ServicesScreen> self(this);
    ItemHelper& items = m_items;
    const std::optional<User> me = app().user();
    auto* alert = new DeleteAlert(item.name,
                                  [&items, item, me] {
                                      // The store refuses without the role (nobody signed in
                                      // holds none).
                                      return items.deleteItem(me.value_or(User{}), item);
                                  });
    // Shared by every till: its deletion reaches them all.
    alert->setNotice([] { return CatalogueTexts::of().entryLeavesEveryTill(); });
    // The list is read again however the alert closed. The QPointer covers a screen destroyed
    // while the alert was open.
    context().modals.open(alert,
                          [self](const QVariant&) {
                              if (self) self->m_list->load();
                          });
}

}  // namespace korval
