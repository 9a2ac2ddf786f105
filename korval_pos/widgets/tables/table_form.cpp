/*
 * Edits one restaurant table on top of the catalogue form card, which supplies the name fields and
 * the saving procedure. The constructor fills the fields from a given table; save() checks the
 * name and passes runSave() a job that builds the record and stores it. An empty result from the
 * job means success, a refusal is handed back as it is.
 */
#include "korval_pos/widgets/tables/table_form.h"

#include "korval_pos/l10n/catalogue_texts.h"
#include "korval_pos/l10n/settings_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/helpers/sales/restaurant_table_helper.h"

#include <QLineEdit>

#include <stdexcept>

namespace korval {

TableForm::TableForm(AppProvider& app, RestaurantTableHelper& tables, std::optional<RestaurantTable> table,
                     QWidget* parent)
    : CatalogueFormCard(QStringLiteral("tableForm"), table.has_value(), parent), m_app(app), m_tables(tables),
      m_table(std::move(table))
{
    if (m_table) {
        nameField()->setText(m_table->name);
        englishNameField()->setText(m_table->nameEn.value_or(QString()));
    }
    retranslate();
}

void TableForm::retranslate()
{
    const SettingsTexts& s = SettingsTexts::of();
    const CatalogueTexts& catalogue = CatalogueTexts::of(s);
    CatalogueFormCard::retranslate();
    setTexts(editing() ? s.edit() : s.addTable(), s.tableNameLabel() + QStringLiteral(" *"), catalogue.englishNameLabel());
}

void TableForm::save()
{
    // A save already under way or a missing name ends the call before anything is stored.
    if (isSaving() || !checkName(CommonTexts::of().fieldRequired())) return;
    runSave([this](QString& storedId) -> std::optional<Refusal> {
        const std::optional<User>& actor = m_app.user();
        // With nobody signed in there is no actor to save for, so the job throws instead of
        // returning a refusal.
        if (!actor) throw std::runtime_error("nobody is signed in");
        const QString english = englishNameField()->text().trimmed();
        // A new table goes out without an id, an edited one keeps its id and position. An English
        // name of blanks only is stored as none, which the constructor shows as an empty field
        // again.
        const RestaurantTable table{.id = m_table ? m_table->id : std::nullopt,
                                    .name = nameField()->text().trimmed(),
                                    .nameEn = english.isEmpty() ? std::nullopt : std::optional<QString>(english),
                                    .reorderIndex = m_table ? m_table->reorderIndex : 9999};
        const Outcome<RestaurantTable> saved = m_tables.saveTableDetails(*actor, table);
        if (!saved) return saved.refusal();
        storedId = idText(saved->id);
        return std::nullopt;
    });
}

}  // namespace korval
