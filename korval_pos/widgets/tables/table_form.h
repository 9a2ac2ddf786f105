#pragma once
// The dialog in which a restaurant table is added or edited: its name (required) and
// English name. A new table sorts after the others (reorder index 9999); an edited one
// keeps its place. The save needs "posManage"; a success closes with the table's id.
#include "korval_pos/widgets/catalogue/catalogue_form_card.h"
#include "korval_shared/models/restaurant_table.h"

#include <optional>

namespace korval {

class AppProvider;
class RestaurantTableHelper;

class TableForm : public CatalogueFormCard {
    Q_OBJECT
public:
    TableForm(AppProvider& app, RestaurantTableHelper& tables, std::optional<RestaurantTable> table,
              QWidget* parent = nullptr);
    void retranslate() override;
    void save() override;

private:
    AppProvider& m_app;
    RestaurantTableHelper& m_tables;
    std::optional<RestaurantTable> m_table;
};

}  // namespace korval
