/*
 * Sets up the shared statement page with a title and a builder that writes the income statement
 * for the range it is given.
 */
#include "korval_pos/screens/statements/income_statement_page.h"

#include "korval_pos/l10n/statement_texts.h"
#include "korval_pos/services/helpers/statements/income_statement.h"
#include "korval_pos/services/stores.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"

namespace korval {

IncomeStatementPage::IncomeStatementPage(AppContext& context, const Stores& stores, QWidget* parent)
    : StatementPage(context,
                    {.title = [] { return StatementTexts::of().incomeStatementTitle(); },
                     .types = {},
                     .ledger = &stores.ledger,
                     .build =
                         [](const StatementSource& source, const LedgerRange& range, const QString&) {
                             // No types are listed above, so the type argument is left unnamed.
                             // Each build makes its own IncomeStatement over the ledger and reader
                             // of the source passed in, and drops it afterwards.
                             return IncomeStatement(source.ledger(), source.reader())
                                 .build(range, pdf::bundledFont(pdf::BundledFont::Regular));
                         }},
                    parent)
{
}

}  // namespace korval
