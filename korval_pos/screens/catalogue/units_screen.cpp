#include "korval_pos/screens/catalogue/units_screen.h"

#include "korval_pos/l10n/bidi_isolate.h"
#include "korval_pos/l10n/strings.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/database_service.h"
#include "korval_pos/services/helpers/catalogue/unit_helper.h"
#include "korval_pos/widgets/catalogue/catalogue_list_state.h"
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

std::vector<ListColumn> unitColumns()
{
    const S& s = S::of();
    return {{s.nameLabel(), 3, Qt::AlignLeading},
            {s.englishNameLabel(), 3, Qt::AlignLeading},
            {s.unitUsageLabel(), 2, Qt::AlignCenter, CellKind::Pill},
            {s.actionsLabel(), 2, Qt::AlignCenter, CellKind::Actions}};
}

}  // namespace

UnitsScreen::UnitsScreen(AppContext& context, QWidget* parent) : RoutePage(context, parent)
{
    const S& s = S::of();
    m_search = new AppSearchField(s.searchHint(), [this](const QString& text) { m_list->setText(text); });
    m_add = new QPushButton();
    m_add->setFixedHeight(48);
    connect(m_add, &QPushButton::clicked, this, [this] { openForm(std::nullopt); });
    auto* bar = new ListFilterBar(m_search, {}, m_add, 3);
    m_empty = new CatalogueEmptyState(QStringLiteral("📏"), [this] { openForm(std::nullopt); });
    m_model = new RecordTableModel<Unit>(unitColumns(), [this](const Unit& u, int) { return buildRow(u); }, this);
    m_table = new ListTable(m_empty);
    m_table->setModel(m_model);
    m_table->setRowHeight(60);
    m_shell = new ListPageShell(context, s.moduleUnits(), bar, m_table);
    m_list = new CatalogueListState(m_shell, kPageSize,
                                    CatalogueListState::into<Unit>(m_model,
                                                                   [this](const ListQuery& query) {
                                                                       return app().database().unitHelper->listUnits(query);
                                                                   }),
                                    {}, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_shell);
    retranslate();
    m_list->load();
}

void UnitsScreen::retranslate()
{
    const S& s = S::of();
    m_shell->setTitle(s.moduleUnits());
    m_search->setHint(s.searchHint());
    m_add->setText(QStringLiteral("+  ") + s.addUnit());
    m_empty->setTexts(s.moduleUnits(), s.addUnit());
    m_model->setColumns(unitColumns());
    m_model->rebuildRows();
    m_list->rebuildChips();
}

ListTableRow UnitsScreen::buildRow(const Unit& unit)
{
    const S& s = S::of();
    return {{
        {.text = isolated(unit.name, !s.isEnglish()), .icon = QStringLiteral("📏")},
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

void UnitsScreen::openForm(std::optional<Unit> unit)
{
    QPointer<UnitsScreen> self(this);
    context().modals.open(new UnitForm(app(), std::move(unit)), [self](const QVariant&) {
        if (self) self->m_list->load();
    });
}

}  // namespace korval
