#pragma once
// The dialog in which a category is added or edited: a picture, the Arabic and English
// names and the category type. An edit changes only these; the category keeps its other
// columns (discount switch, order index). A category of a type the form does not offer
// (the reserved "services" and "adds") opens with no type marked and keeps its type
// unless one is chosen.
#include "korval_pos/widgets/catalogue/catalogue_form_card.h"
#include "korval_shared/models/category.h"

#include <optional>
#include <vector>

namespace korval {

class AppProvider;
class CategoryHelper;

class CategoryForm : public CatalogueFormCard {
    Q_OBJECT
public:
    CategoryForm(AppProvider& app, CategoryHelper& categories, std::optional<Category> category,
                 QWidget* parent = nullptr);
    void retranslate() override;
    void save() override;

    // The types offered, in order: "sellAndPurchase", "sellOnly", "purchaseOnly".
    static const QStringList& offeredTypes();
    // The label of a type value in the active language; the reserved "services" and
    // "adds" read "Services" and "Adds"; "all" and any other value "All Types".
    static QString typeLabel(const QString& type);

    QString selectedType() const { return m_type; }
    QPushButton* typeTile(const QString& type) const;
    // The category as stored by the last save that went through; none before.
    const std::optional<Category>& stored() const { return m_stored; }

private:
    void selectType(const QString& type);

    AppProvider& m_app;
    CategoryHelper& m_categories;
    std::optional<Category> m_category;
    std::optional<Category> m_stored;
    QString m_type = QStringLiteral("sellAndPurchase");
    QLabel* m_typeHeading;
    std::vector<std::pair<QString, QPushButton*>> m_tiles;
};

}  // namespace korval
