/*
 * Adds an information box to the common form card, loads the names of an existing unit and saves
 * them through UnitHelper. The constructor ends with retranslate(), which writes the texts into
 * the widgets made before it. After a successful save the stored unit is kept for the caller to
 * fetch through stored().
 */
#include "korval_pos/widgets/catalogue/unit_form.h"

#include "korval_pos/l10n/catalogue_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/helpers/catalogue/unit_helper.h"
#include "korval_pos/widgets/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace korval {

UnitForm::UnitForm(AppProvider& app, UnitHelper& units, std::optional<Unit> unit, QWidget* parent)
    : CatalogueFormCard(QStringLiteral("unitForm"), unit.has_value(), parent), m_app(app), m_units(units),
      m_unit(std::move(unit))
{
    m_info = new QLabel(namesRow()->parentWidget());
    m_info->setWordWrap(true);
    m_info->setStyleSheet(QStringLiteral("background: %1; border: 1px solid %2; border-radius: 8px; padding: 10px;"
                                         " color: #455A64; font-size: 12px;")
                              .arg(theme::css(theme::kPrimary, 0.08), theme::css(theme::kPrimary, 0.3)));
    body()->addWidget(m_info);
    body()->addSpacing(8);
    if (m_unit) {
        nameField()->setText(m_unit->name);
        englishNameField()->setText(m_unit->nameEn.value_or(QString()));
    }
    retranslate();
}

void UnitForm::retranslate()
{
    const CatalogueTexts& s = CatalogueTexts::of();
    CatalogueFormCard::retranslate();
    setTexts(editing() ? s.updateUnit() : s.addUnit(), s.nameLabel(), s.englishNameLabel());
    nameField()->setPlaceholderText(s.unitNameHint());
    englishNameField()->setPlaceholderText(s.unitEnglishNameHint());
    m_info->setText(QStringLiteral("ⓘ  ") + s.unitInfo());
}

void UnitForm::save()
{
    // isSaving() is tested first, so a second call during a running save leaves the name check and
    // its message alone.
    if (isSaving() || !checkName(CommonTexts::of().fieldRequired())) return;
    runSave([this](QString& storedId) -> std::optional<Refusal> {
        // Nobody signed in holds no role: the store refuses and the form says why.
        const User actor = m_app.user().value_or(User{});
        const QString english = englishNameField()->text().trimmed();
        // Without a unit to edit the id stays empty. Both names are trimmed, and an English name
        // of blanks only is kept as none rather than as an empty text.
        const Unit unit{.id = m_unit ? m_unit->id : std::nullopt,
                        .name = nameField()->text().trimmed(),
                        .nameEn = english.isEmpty() ? std::nullopt : std::optional<QString>(english)};
        const Outcome<Unit> saved = m_units.saveUnit(actor, unit);
        if (!saved) return saved.refusal();
        storedId = idText(saved->id);
        // Reached only when the store accepted the unit, so a refused attempt leaves the result of
        // an earlier save in place.
        m_stored = *saved;
        return std::nullopt;
    });
}

}  // namespace korval
