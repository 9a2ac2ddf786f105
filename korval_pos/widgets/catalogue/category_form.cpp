/*
 * Builds the form for adding or editing one category on top of a shared form card. The chosen type
 * lives in a single string, and the type buttons are only a view of it: a click stores the type
 * and then redraws texts and check marks from that string. Saving checks the name, then gives the
 * base card a function that gathers the fields into a category, asks the helper to store it, and
 * either returns the refusal or records the new id and the stored copy.
 */
#include "korval_pos/widgets/catalogue/category_form.h"

#include "korval_pos/l10n/catalogue_texts.h"
#include "korval_pos/l10n/module_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/widgets/button_text.h"
#include "korval_pos/widgets/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korval {

namespace {
QString typeIcon(const QString& type)
{
    if (type == QLatin1String("sellOnly")) return QStringLiteral("🏷");
    if (type == QLatin1String("purchaseOnly")) return QStringLiteral("↓");
    return QStringLiteral("⇄");
}
}  // namespace

// The list is built on the first call and lives as long as the program, so callers may keep the
// reference.
const QStringList& CategoryForm::offeredTypes()
{
    static const QStringList types{QStringLiteral("sellAndPurchase"), QStringLiteral("sellOnly"),
                                   QStringLiteral("purchaseOnly")};
    return types;
}

QString CategoryForm::typeLabel(const QString& type)
{
    const CatalogueTexts& s = CatalogueTexts::of();
    const ModuleTexts& modules = ModuleTexts::of(s);
    if (type == QLatin1String("sellOnly")) return s.categoryTypeSellOnly();
    if (type == QLatin1String("purchaseOnly")) return s.categoryTypePurchaseOnly();
    if (type == QLatin1String("sellAndPurchase")) return s.categoryTypeSellAndPurchase();
    // The reserved categories read as what they hold.
    if (type == QLatin1String("services")) return modules.moduleServices();
    if (type == QLatin1String("adds")) return modules.moduleAdds();
    return s.categoryTypeAll();
}

CategoryForm::CategoryForm(AppProvider& app, CategoryHelper& categories, std::optional<Category> category,
                           QWidget* parent)
    : CatalogueFormCard(QStringLiteral("categoryForm"), category.has_value(), parent), m_app(app),
      m_categories(categories), m_category(std::move(category))
{
    QWidget* content = namesRow()->parentWidget();
    m_typeHeading = new QLabel(content);
    m_typeHeading->setStyleSheet(QStringLiteral("font-weight: 600; color: #424242; margin-top: 8px;"));
    body()->addWidget(m_typeHeading);
    for (const QString& type : offeredTypes()) {
        auto* tile = new QPushButton(content);
        tile->setObjectName(QStringLiteral("type-") + type);
        tile->setCheckable(true);
        tile->setFixedHeight(46);
        tile->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 14px; background: white; color: #424242;"
                                           " border: 1px solid #E0E0E0; border-radius: 10px; }"
                                           "QPushButton:checked { border: 2px solid %1; background: %2; font-weight: 600; }")
                                .arg(theme::css(theme::kPrimary), theme::css(theme::kPrimary, 0.1)));
        // A checkable button flips its own state before it reports the click, so pressing the
        // marked tile would unmark it. selectType redraws every tile from m_type and puts the mark
        // back.
        connect(tile, &QPushButton::clicked, this, [this, type] { selectType(type); });
        body()->addWidget(tile);
        m_tiles.emplace_back(type, tile);
    }
    body()->addSpacing(8);
    addPictureTile(m_category ? m_category->image : std::nullopt);
    if (m_category) {
        nameField()->setText(m_category->name);
        englishNameField()->setText(m_category->nameEn.value_or(QString()));
        // The stored type is taken even when no tile matches it. With "services" all tiles stay
        // unmarked, and save sends "services" back unless a tile is clicked.
        m_type = m_category->type;
    }
    // Runs last because it writes to the heading and tiles made above and marks the tile for the
    // type just loaded.
    retranslate();
}

// Gives null for a type without a tile, such as "services".
QPushButton* CategoryForm::typeTile(const QString& type) const
{
    for (const auto& [t, tile] : m_tiles)
        if (t == type) return tile;
    return nullptr;
}

void CategoryForm::selectType(const QString& type)
{
    m_type = type;
    retranslate();
}

void CategoryForm::retranslate()
{
    const CatalogueTexts& s = CatalogueTexts::of();
    CatalogueFormCard::retranslate();
    setTexts(editing() ? s.updateCategory() : s.addCategory(), s.nameLabel() + QStringLiteral(" *"), s.englishNameLabel());
    m_typeHeading->setText(s.categoryTypeHeading());
    for (const auto& [type, tile] : m_tiles) {
        const bool on = type == m_type;
        tile->setChecked(on);
        // The mark sits at the end of the line in either direction.
        tile->setText(typeIcon(type) + QStringLiteral("   ") + buttonText(typeLabel(type)) + (on ? QStringLiteral("   ✓") : QString()));
    }
}

void CategoryForm::save()
{
    // The saving test comes first, so a second call during a save does not run the name check
    // again.
    if (isSaving() || !checkName(CommonTexts::of().fieldRequired())) return;
    // An empty return means success; a refusal goes back to runSave. The id travels separately
    // through storedId.
    runSave([this](QString& storedId) -> std::optional<Refusal> {
        // Nobody signed in holds no role: the store refuses and the form says why.
        const User actor = m_app.user().value_or(User{});
        // An English name of blanks only is stored as absent, not as an empty string.
        const QString english = englishNameField()->text().trimmed();
        Category category{.id = m_category ? m_category->id : std::nullopt,
                          .name = nameField()->text().trimmed(),
                          .nameEn = english.isEmpty() ? std::nullopt : std::optional<QString>(english),
                          .type = m_type,
                          .image = picture()};
        const Outcome<Category> saved = m_categories.saveCategoryDetails(actor, category);
        if (!saved) return saved.refusal();
        // The id is read from the store's answer, since a category being added has none
        // beforehand.
        storedId = idText(saved->id);
        // Set only after a success, so a refused attempt leaves the earlier copy in place.
        // ItemForm reads it through stored() to add the new category to its own list.
        m_stored = *saved;
        return std::nullopt;
    });
}

}  // namespace korval
