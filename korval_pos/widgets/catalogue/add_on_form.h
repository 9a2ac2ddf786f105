#pragma once
// The dialog in which an add-on is added or edited: picture, names and price, an amount in
// the application's number field. A stored price left as shown is saved as stored. An
// edit changes only what the form shows: the order index, thresholds and flags stay.
#include "korval_pos/widgets/catalogue/catalogue_form_card.h"
#include "korval_shared/models/category.h"
#include "korval_shared/models/item.h"

#include <optional>

namespace korval {

class AppProvider;
class ItemHelper;

class AddOnForm : public CatalogueFormCard {
    Q_OBJECT
public:
    // `category`: the reserved add-ons category.
    AddOnForm(AppProvider& app, ItemHelper& items, Category category, std::optional<Item> addOn,
              QWidget* parent = nullptr);
    void retranslate() override;
    void save() override;

    NumberField* priceField() const { return m_price.input; }
    QString priceError() const;

private:
    AppProvider& m_app;
    ItemHelper& m_items;
    Category m_category;
    std::optional<Item> m_addOn;
    NumberFieldRow m_price;
    QString m_loadedPriceText;
};

}  // namespace korval
