#include "korval_pos/services/helpers/statements/period_review.h"

#include "korval_pos/services/helpers/devices/device_helper.h"
#include "korval_pos/services/helpers/statements/statement_source.h"

namespace korval {

PeriodReview reviewPeriod(StatementSource& source, const FinancialPeriod& period)
{
    // Read only: the source's connection refuses writes, and nothing here writes.
    DeviceHelper devices(source.database(), nullptr);
    const FinancialPeriodHelper periods(source.database(), nullptr, source.ledger(), source.reader(), devices);
    return {periods.calculatePeriodFigures(period), periods.validatePeriodForClosing(period)};
}

}  // namespace korval
