#pragma once
// The modal picker of one service (an item of type "service"): the item search dialog's
// view and behaviour with the services' texts, the first 15 services by Arabic name
// before anything is typed, and cards showing the category instead of stock and price.
#include "korval_pos/widgets/checkout/item_search_dialog.h"

namespace korval {

class SearchServiceDialog : public CatalogueSearchDialog {
    Q_OBJECT
public:
    explicit SearchServiceDialog(CatalogueSearch source, QWidget* parent = nullptr);
};

}  // namespace korval
