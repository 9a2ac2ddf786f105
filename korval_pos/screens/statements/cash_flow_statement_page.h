#pragma once
// The cash-flow statement of the range: the list, the detailed list and the analysis.
#include "korval_pos/widgets/statements/statement_page.h"

namespace korval {

struct Stores;

class CashFlowStatementPage : public StatementPage {
    Q_OBJECT
public:
    CashFlowStatementPage(AppContext& context, const Stores& stores, QWidget* parent = nullptr);
};

}  // namespace korval
