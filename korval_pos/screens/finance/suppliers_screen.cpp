/*
 * Runs the shared customers screen in its suppliers mode and adds no behaviour here.
 */
#include "korval_pos/screens/finance/suppliers_screen.h"

namespace korval {

SuppliersScreen::SuppliersScreen(AppContext& context, AccountHelper& accounts, QWidget* parent)
    : CustomersScreen(context, accounts, Party::Suppliers, parent)
{
}

}  // namespace korval
