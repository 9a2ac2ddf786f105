#pragma once
// The cost-centre balances page: its title and report types (the documents themselves
// are Arabic whatever the language). The title reads in Arabic in both languages, as
// the other statement pages' titles do.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).
#include "korval_pos/l10n/common_texts.h"

#define KORVAL_COST_CENTRE_TEXTS(X) \
    X(costCentresTitle, "أرصدة مراكز التكلفة", "أرصدة مراكز التكلفة") \
    X(costCentresSummary, "Summary", "الملخص") \
    X(costCentresDetailed, "Detailed", "تفصيلي") \
    X(costCentresPerformance, "Performance", "الأداء")

namespace korval {

class CostCentreTexts : public CommonTexts {
public:
    KORVAL_TEXT_ACCESS(CostCentreTexts)
    KORVAL_COST_CENTRE_TEXTS(KORVAL_DECLARE_TEXT)
};

}  // namespace korval
