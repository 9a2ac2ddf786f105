/*
 * Turns one ledger request into an answer: the account figures are read or taken from the request,
 * the filter narrows them, and that narrowed list feeds whichever document was chosen.
 */
#include "korval_pos/services/helpers/statements/general_ledger_read.h"

#include "korval_pos/services/helpers/statements/statement_source.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"
#include "korval_shared/documents/statements/general_ledger_documents.h"

namespace korval {

GeneralLedgerAnswer readGeneralLedger(StatementSource& source, const GeneralLedgerAsk& ask)
{
    GeneralLedgerBook book(source.database(), source.reader());
    const std::vector<Account>& chart = source.ledger().accounts();
    const LedgerRange range = LedgerRange::days(ask.period.first, ask.period.last);
    GeneralLedgerAnswer out;
    if (!ask.accounts) out.accounts = book.accounts(chart, range);
    out.listed = GeneralLedgerBook::narrowed(ask.accounts ? *ask.accounts : out.accounts, ask.filter);
    // With nothing listed the answer leaves before the font is loaded or a document built, still
    // carrying the accounts just read.
    if (out.listed.empty()) return out;
    const QByteArray font = pdf::bundledFont(pdf::BundledFont::Regular);
    pdf::Document doc = [&] {
        switch (ask.report) {
        case GeneralLedgerReport::Detailed:
            out.part = book.part(out.listed, chart, range, ask.offset);
            return GeneralLedgerDocuments::detailed(font, ask.period, out.part);
        case GeneralLedgerReport::Summary: return GeneralLedgerDocuments::summary(font, ask.period, out.listed);
        case GeneralLedgerReport::Trial: break;
        }
        // Trial breaks out of the switch to this return, so the lambda has a document to give on
        // every path.
        return GeneralLedgerDocuments::trial(font, ask.period, out.listed);
    }();
    out.bytes = doc.toPdf();
    return out;
}

}  // namespace korval
