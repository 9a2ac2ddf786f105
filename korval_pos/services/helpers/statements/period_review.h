#pragma once
// What the closing page shows of a period, worked out on a worker over a statement
// source: the figures it would close with and the reasons it may not be closed.
#include "korval_pos/services/helpers/accounting/financial_period_helper.h"

namespace korval {

class StatementSource;

struct PeriodReview {
    FinancialPeriodHelper::PeriodFigures figures;
    Refusals reasons;
};

// Throws on failure.
PeriodReview reviewPeriod(StatementSource& source, const FinancialPeriod& period);

}  // namespace korval
