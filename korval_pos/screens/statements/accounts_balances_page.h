#pragma once
// The accounts and balances guide: the guide, the trial balance and the summary at the range's end.
#include "korval_pos/widgets/statements/statement_page.h"

namespace korval {

struct Stores;

class AccountsBalancesPage : public StatementPage {
    Q_OBJECT
public:
    AccountsBalancesPage(AppContext& context, const Stores& stores, QWidget* parent = nullptr);
};

}  // namespace korval
