/*
 * Runs the form that adds or edits one add-on, on top of the name fields, picture tile and save
 * flow of CatalogueFormCard. The constructor fills the fields from the given item and remembers
 * the price text it put there. save() checks the fields, uses that remembered text to tell an
 * untouched price from a typed one, and passes a complete Item to the ItemHelper inside runSave().
 */
#include "korval_pos/widgets/catalogue/add_on_form.h"

#include "korval_pos/l10n/catalogue_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/widgets/fields/number_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace korval {

AddOnForm::AddOnForm(AppProvider& app, ItemHelper& items, Category category, std::optional<Item> addOn,
                     QWidget* parent)
    : CatalogueFormCard(QStringLiteral("addOnForm"), addOn.has_value(), parent), m_app(app), m_items(items),
      m_category(std::move(category)), m_addOn(std::move(addOn))
{
    m_price = addNumberField(NumberRule::amount());
    body()->addSpacing(8);
    // The starting text for a new add-on, and for a stored one that has no price.
    m_price.input->setText(QStringLiteral("0.0"));
    addPictureTile(m_addOn ? m_addOn->image : std::nullopt);
    if (m_addOn) {
        nameField()->setText(m_addOn->name);
        englishNameField()->setText(m_addOn->nameEn.value_or(QString()));
        if (m_addOn->price) {
            // In full when the field takes it; a finer stored price as the field writes it.
            const QString full = decimalText(*m_addOn->price);
            // If the field refuses 12.345, it shows the form numberText() gives instead. Whichever
            // text is shown is remembered, because save() compares against it.
            m_loadedPriceText = readNumber(full, m_price.input->rule()).ok() ? full : numberText(*m_addOn->price, m_price.input->rule());
            m_price.input->setText(m_loadedPriceText);
        }
    }
    connect(m_price.input, &QLineEdit::returnPressed, this, [this] { save(); });
    retranslate();
}

// The label's visibility decides: a hidden label means no error, whatever text it still holds.
QString AddOnForm::priceError() const { return m_price.error->isHidden() ? QString() : m_price.error->text(); }

void AddOnForm::retranslate()
{
    const CatalogueTexts& s = CatalogueTexts::of();
    CatalogueFormCard::retranslate();
    setTexts(editing() ? s.update() : s.add(), s.nameLabel() + QStringLiteral(" *"), s.englishNameLabel());
    m_price.label->setText(s.priceLabel() + QStringLiteral(" *"));
}

void AddOnForm::save()
{
    if (isSaving()) return;
    const CatalogueTexts& s = CatalogueTexts::of();
    // Both checks run before the return below, so a missing name and a bad price are marked in the
    // same attempt.
    const bool namePasses = checkName(s.nameRequired());
    const std::optional<double> typed = takeNumber(m_price, s.fieldRequired(), s.invalidNumber());
    if (!namePasses || !typed) return;
    // An untouched text gives back the stored number itself. A stored 12.345 shown in a shorter
    // form is therefore not rounded merely by saving another field.
    const double price = m_addOn && m_addOn->price && m_price.input->text() == m_loadedPriceText ? *m_addOn->price : *typed;
    // The callback reports a refusal, or nothing on success, and hands the stored id back through
    // its parameter.
    runSave([this, price](QString& storedId) -> std::optional<Refusal> {
        // Nobody signed in holds no role: the store refuses and the form says why.
        const User actor = m_app.user().value_or(User{});
        // Without an id the item is a new one; with the loaded id it is an edit. The category
        // comes from the one given to the form, not from the loaded item.
        const Item addOn{.id = m_addOn ? m_addOn->id : std::nullopt,
                         .name = nameField()->text().trimmed(),
                         .nameEn = englishNameField()->text().trimmed(),
                         .image = picture(),
                         .type = QStringLiteral("add"),
                         .price = price,
                         .category = m_category.id,
                         .categoryName = m_category.name};
        const Outcome<Item> saved = m_items.saveServiceOrAddOn(actor, addOn);
        if (!saved) return saved.refusal();
        storedId = idText(saved->id);
        return std::nullopt;
    });
}

}  // namespace korval
