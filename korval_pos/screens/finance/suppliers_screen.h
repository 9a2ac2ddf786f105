#pragma once
// "/suppliers": the customers list's design over the suppliers account "211".
#include "korval_pos/screens/finance/customers_screen.h"

namespace korval {

class SuppliersScreen : public CustomersScreen {
    Q_OBJECT
public:
    SuppliersScreen(AppContext& context, AccountHelper& accounts, QWidget* parent = nullptr);
};

}  // namespace korval
