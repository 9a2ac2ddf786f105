/*
 * Lists the units of measure in a paged table and opens a form to add or rename one. The frame
 * supplies the search field, add button and table; m_list loads each page through
 * UnitHelper::listUnits() into m_model, whose rows come from buildRow(). openForm() serves both
 * the add button and a row's edit action, and its callback reloads the list.
 */
#include "korval_pos/screens/catalogue/units_screen.h"

#include "korval_shared/l10n/bidi_isolate.h"
#include "korval_pos/l10n/catalogue_texts.h"
#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/l10n/module_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/helpers/catalogue/unit_helper.h"
#include "korval_pos/widgets/list/paged_list.h"
#include "korval_pos/widgets/catalogue/unit_form.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/list/list_filter_bar.h"
#include "korval_pos/widgets/list/list_page_shell.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/theme.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace korval {

namespace {

// Four columns in the order of the Column enum; buildRow() has to return its cells in the same
// order.
std::vector<ListColumn> unitColumns()
{
    const CatalogueTexts& s = CatalogueTexts::of();
    const KitTexts& kit = KitTexts::of(s);
    return {{s.nameLabel(), 3, Qt::AlignLeading},
            {s.englishNameLabel(), 3, Qt::AlignLeading},
            {s.unitUsageLabel(), 2, Qt::AlignCenter, CellKind::Pill},
            {kit.actionsLabel(), 2, Qt::AlignCenter, CellKind::Actions}};
}

}  // namespace

UnitsScreen::UnitsScreen(AppContext& context, UnitHelper& units, QWidget* parent)
    : RoutePage(context, parent), m_store(units),
      m_model(new RecordTableModel<Unit>(unitColumns(), [this](const Unit& u, int) { return buildRow(u); }, this)),
      m_frame(context, this, m_model, QStringLiteral("↔"), [this](const QString& text) { m_list->setText(text); },
              [this] { openForm(std::nullopt); })
{
    m_list = new PagedListState(m_frame.shell, kPageSize,
                                PagedListState::into<Unit>(m_model,
                                                           [this](const ListQuery& query) { return m_store.listUnits(query); }),
                                {}, this);
    // Sets the texts for the first time. It calls m_list->rebuildChips(), so it cannot move above
    // the creation of m_list.
    retranslate();
    m_list->load();
}

void UnitsScreen::retranslate()
{
    const ModuleTexts& s = ModuleTexts::of();
    const CatalogueTexts& catalogue = CatalogueTexts::of(s);
    m_frame.setTexts(s.moduleUnits(), catalogue.addUnit(), s.moduleUnits());
    m_model->setColumns(unitColumns());
    // The rows hold finished strings, so they are built again for the new language.
    m_model->rebuildRows();
    m_list->rebuildChips();
}

// A unit without an English name shows "-". The edit action captures its own copy of the unit, so
// it does not depend on the model's record staying in place.
ListTableRow UnitsScreen::buildRow(const Unit& unit)
{
    const CatalogueTexts& s = CatalogueTexts::of();
    return {{
        {.text = isolated(unit.name, !s.isEnglish()), .icon = QStringLiteral("↔")},
        {.text = unit.nameEn ? isolated(*unit.nameEn, !s.isEnglish()) : QStringLiteral("-"), .color = QColor(0x75, 0x75, 0x75)},
        // Every unit reads "In Use": the screen counts no usage.
        {.text = s.unitInUse(), .color = QColor(0x15, 0x65, 0xC0)},
        {.actions = {{.name = QStringLiteral("edit"),
                      .icon = QStringLiteral("✎"),
                      .color = theme::kPrimary,
                      .onPressed = [this, unit] { openForm(unit); },
                      .tooltip = s.updateUnit()}}},
    }};
}

// None opens the form for a new unit, a value opens it to edit that unit.
void UnitsScreen::openForm(std::optional<Unit> unit)
{
    // The form's callback may come after the screen is gone; the QPointer is then null and the
    // reload is skipped.
    QPointer<UnitsScreen> self(this);
    context().modals.open(new UnitForm(app(), m_store, std::move(unit)), [self](const QVariant&) {
        if (self) self->m_list->load();
    });
}

}  // namespace korval
