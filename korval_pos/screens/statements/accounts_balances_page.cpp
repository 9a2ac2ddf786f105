/*
 * Configures the shared statement page with a title, three report types and a build function, and
 * adds no behaviour of its own.
 */
#include "korval_pos/screens/statements/accounts_balances_page.h"

#include "korval_pos/l10n/statement_texts.h"
#include "korval_pos/services/helpers/statements/balances_guide.h"
#include "korval_pos/services/stores.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"

namespace korval {

AccountsBalancesPage::AccountsBalancesPage(AppContext& context, const Stores& stores, QWidget* parent)
    : StatementPage(context,
                    {.title = [] { return StatementTexts::of().accountsBalancesTitle(); },
                     .types = {{QStringLiteral("chart"), [] { return StatementTexts::of().reportChart(); }},
                               {QStringLiteral("trial"), [] { return StatementTexts::of().reportTrial(); }},
                               {QStringLiteral("summary"), [] { return StatementTexts::of().reportSummary(); }}},
                     .ledger = &stores.ledger,
                     .build =
                         [](const StatementSource& source, const LedgerRange& range, const QString& type) {
                             // The lambda captures nothing, so it depends on neither the page nor
                             // the stores and reads through the source it is handed. The type it
                             // receives selects among the reports, whose keys are listed above;
                             // the labels are functions so that they follow the language.
                             return BalancesGuide(source.ledger(), source.reader())
                                 .build(range, type, pdf::bundledFont(pdf::BundledFont::Regular));
                         }},
                    parent)
{
}

}  // namespace korval
