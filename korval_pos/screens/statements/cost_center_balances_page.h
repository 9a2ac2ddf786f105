#pragma once
// The cost-centre balances: the summary, the detailed analysis and the performance report.
#include "korval_pos/widgets/statements/statement_page.h"

namespace korval {

struct Stores;

class CostCenterBalancesPage : public StatementPage {
    Q_OBJECT
public:
    CostCenterBalancesPage(AppContext& context, const Stores& stores, QWidget* parent = nullptr);
};

}  // namespace korval
