/*
 * Sets up the shared statement page with a title, three report types and a builder, and adds no
 * behaviour of its own. The builder is given a type and passes it on as it is, so the keys listed
 * here have to be ones CostCentreStatements::build knows.
 */
#include "korval_pos/screens/statements/cost_center_balances_page.h"

#include "korval_pos/l10n/cost_centre_texts.h"
#include "korval_pos/services/helpers/statements/cost_centre_statements.h"
#include "korval_pos/services/stores.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"

namespace korval {

CostCenterBalancesPage::CostCenterBalancesPage(AppContext& context, const Stores& stores, QWidget* parent)
    : StatementPage(context,
                    {.title = [] { return CostCentreTexts::of().costCentresTitle(); },
                     .types = {{QStringLiteral("summary"), [] { return CostCentreTexts::of().costCentresSummary(); }},
                               {QStringLiteral("detailed"), [] { return CostCentreTexts::of().costCentresDetailed(); }},
                               {QStringLiteral("performance"), [] { return CostCentreTexts::of().costCentresPerformance(); }}},
                     .ledger = &stores.ledger,
                     .build =
                         [](const StatementSource& source, const LedgerRange& range, const QString& type) {
                             // The reader and the ledger come from the source handed in, not from
                             // stores, and the lambda captures nothing, so a build does not depend
                             // on the page.
                             return CostCentreStatements::build(
                                 CostCentreInputs{source.reader(), source.ledger(), pdf::bundledFont(pdf::BundledFont::Regular)},
                                 range, type);
                         }},
                    parent)
{
}

}  // namespace korval
