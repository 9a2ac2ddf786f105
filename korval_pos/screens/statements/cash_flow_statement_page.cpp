/*
 * Supplies the cash-flow title, report types and builder to the shared statement page, which does
 * the rest of the work.
 */
#include "korval_pos/screens/statements/cash_flow_statement_page.h"

#include "korval_pos/l10n/statement_texts.h"
#include "korval_pos/services/helpers/statements/cash_flow_statement.h"
#include "korval_pos/services/stores.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"

namespace korval {

// The ledger's address is passed on, so the stores have to outlive the page. The builder itself
// captures nothing: it creates a CashFlowStatement for the call from the given source's ledger and
// reader, and the type key tells build() which of the three reports is wanted.
CashFlowStatementPage::CashFlowStatementPage(AppContext& context, const Stores& stores, QWidget* parent)
    : StatementPage(context,
                    {.title = [] { return StatementTexts::of().cashFlowTitle(); },
                     .types = {{QStringLiteral("statement"), [] { return StatementTexts::of().reportList(); }},
                               {QStringLiteral("detailed"), [] { return StatementTexts::of().reportDetailed(); }},
                               {QStringLiteral("analysis"), [] { return StatementTexts::of().reportAnalysis(); }}},
                     .ledger = &stores.ledger,
                     .build =
                         [](const StatementSource& source, const LedgerRange& range, const QString& type) {
                             return CashFlowStatement(source.ledger(), source.reader())
                                 .build(range, type, pdf::bundledFont(pdf::BundledFont::Regular));
                         }},
                    parent)
{
}

}  // namespace korval
