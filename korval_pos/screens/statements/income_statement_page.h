#pragma once
// The income statement of the range.
#include "korval_pos/widgets/statements/statement_page.h"

namespace korval {

struct Stores;

class IncomeStatementPage : public StatementPage {
    Q_OBJECT
public:
    IncomeStatementPage(AppContext& context, const Stores& stores, QWidget* parent = nullptr);
};

}  // namespace korval
