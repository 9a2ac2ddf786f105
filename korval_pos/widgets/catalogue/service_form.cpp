/*
 * Builds the service dialog on CatalogueFormCard, fills it from an existing service and turns what
 * was typed into an Item for the store. The base class supplies the name fields, the body layout,
 * the picture and the save run; the tax row and the optional switch are added here. The switch
 * writes two fixed names into the name fields and hides them, so save() reads the same fields in
 * either state.
 */
#include "korval_pos/widgets/catalogue/service_form.h"

#include "korval_pos/l10n/catalogue_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/theme.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace korval {

// These two texts also identify an optional service: the constructor turns the switch on only when
// both stored names match exactly. Changing either one makes services stored under the old pair
// open as ordinary ones.
const QString ServiceForm::kOptionalName = QStringLiteral("إختياري");
const QString ServiceForm::kOptionalEnglishName = QStringLiteral("Optional");

ServiceForm::ServiceForm(AppProvider& app, ItemHelper& items, Category category, std::optional<Item> service,
                         QWidget* parent)
    : CatalogueFormCard(QStringLiteral("serviceForm"), service.has_value(), parent), m_app(app), m_items(items),
      m_category(std::move(category)), m_service(std::move(service))
{
    QWidget* content = namesRow()->parentWidget();
    m_optional = new QCheckBox(content);
    m_optional->setObjectName(QStringLiteral("optionalSwitch"));
    m_optional->setStyleSheet(QStringLiteral("QCheckBox { background: %1; border-radius: 8px; padding: 10px; font-weight: 600; }")
                                  .arg(theme::css(theme::kPrimary, 0.08)));
    // Above the names, which it hides while on.
    body()->insertWidget(0, m_optional, 0, Qt::AlignLeading);
    addPictureTile(m_service ? m_service->image : std::nullopt);
    m_tax = addNumberField(NumberRule::percent());
    body()->addSpacing(8);
    m_tax.input->setText(QStringLiteral("0.0"));
    if (m_service) {
        nameField()->setText(m_service->name);
        englishNameField()->setText(m_service->nameEn.value_or(QString()));
        m_tax.input->setText(decimalText(m_service->taxPerc));
        const bool optional = m_service->name == kOptionalName && m_service->nameEn == kOptionalEnglishName;
        // Set before toggled is connected, so setOptional() does not run during loading; that is
        // why the next line hides the names itself.
        m_optional->setChecked(optional);
        namesRow()->setVisible(!optional);
    }
    connect(m_optional, &QCheckBox::toggled, this, [this](bool on) { setOptional(on); });
    connect(m_tax.input, &QLineEdit::returnPressed, this, [this] { save(); });
    retranslate();
}

// Switching on replaces whatever was typed. Switching off empties the fields only while both still
// hold the fixed pair, so any other name stays.
void ServiceForm::setOptional(bool on)
{
    if (on) {
        nameField()->setText(kOptionalName);
        englishNameField()->setText(kOptionalEnglishName);
    } else if (nameField()->text() == kOptionalName && englishNameField()->text() == kOptionalEnglishName) {
        nameField()->clear();
        englishNameField()->clear();
    }
    namesRow()->setVisible(!on);
}

// isHidden() tells whether the row itself was hidden, so the answer also holds before the dialog
// is on screen, when isVisible() would be false.
bool ServiceForm::namesShown() const { return !namesRow()->isHidden(); }
QString ServiceForm::taxError() const { return m_tax.error->isHidden() ? QString() : m_tax.error->text(); }

void ServiceForm::retranslate()
{
    const CatalogueTexts& s = CatalogueTexts::of();
    CatalogueFormCard::retranslate();
    setTexts(editing() ? s.updateService() : s.addService(), s.nameLabel() + QStringLiteral(" *"), s.englishNameLabel());
    m_optional->setText(s.optionalService());
    m_tax.label->setText(s.taxPercentLabel() + QStringLiteral(" *"));
}

void ServiceForm::save()
{
    if (isSaving()) return;
    const CatalogueTexts& s = CatalogueTexts::of();
    // Hidden while the switch is on: the optional names stand.
    const bool namesPass = m_optional->isChecked() || checkName(s.fieldRequired());
    // Read before the return below, so a missing name and a wrong tax are both reported in one
    // attempt.
    const std::optional<double> typed = takeNumber(m_tax, s.fieldRequired(), s.incorrectAmount());
    if (!namesPass || !typed) return;
    runSave([this, tax = *typed](QString& storedId) -> std::optional<Refusal> {
        // Nobody signed in holds no role: the store refuses and the form says why.
        const User actor = m_app.user().value_or(User{});
        const Item service{.id = m_service ? m_service->id : std::nullopt,
                           .name = nameField()->text().trimmed(),
                           .nameEn = englishNameField()->text().trimmed(),
                           .image = picture(),
                           .type = QStringLiteral("service"),
                           .taxPerc = tax,
                           .category = m_category.id,
                           .categoryName = m_category.name};
        // A refusal goes back to runSave(); on success the stored id is handed out through
        // storedId and the empty result means nothing was refused.
        const Outcome<Item> saved = m_items.saveServiceOrAddOn(actor, service);
        if (!saved) return saved.refusal();
        storedId = idText(saved->id);
        return std::nullopt;
    });
}

}  // namespace korval
