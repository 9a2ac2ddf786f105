#pragma once
// The dialog in which a service is added or edited: picture, names, tax percentage and the
// "Optional Service" switch, which names the service "إختياري" / "Optional" (the one
// whose name the cashier types at sale time). An edit changes only what the form shows.
#include "korval_pos/widgets/catalogue/catalogue_form_card.h"
#include "korval_shared/models/category.h"
#include "korval_shared/models/item.h"

#include <optional>

class QCheckBox;

namespace korval {

class AppProvider;
class ItemHelper;

class ServiceForm : public CatalogueFormCard {
    Q_OBJECT
public:
    static const QString kOptionalName;
    static const QString kOptionalEnglishName;

    // `category`: the reserved services category.
    ServiceForm(AppProvider& app, ItemHelper& items, Category category, std::optional<Item> service,
                QWidget* parent = nullptr);
    void retranslate() override;
    void save() override;

    QCheckBox* optionalSwitch() const { return m_optional; }
    NumberField* taxField() const { return m_tax.input; }
    QString taxError() const;
    bool namesShown() const;

private:
    void setOptional(bool on);

    AppProvider& m_app;
    ItemHelper& m_items;
    Category m_category;
    std::optional<Item> m_service;
    QCheckBox* m_optional;
    NumberFieldRow m_tax;
};

}  // namespace korval
