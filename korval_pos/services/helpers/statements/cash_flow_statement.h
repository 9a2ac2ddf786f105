#pragma once
// The figures of the cash-flow statement. Cash is 121, 122 and every account under
// them. Each entry or voucher of the range that moves cash gives one item per account on
// the other side of the cash (a payment split between electricity and telephone is two
// items), classified and named by that account; lines on the cash's own side (a discount
// on a sale) are netted into the largest item, so a document's items add up to its net
// cash. One that only moves money between cash accounts is left out. Beginning and
// ending cash are the cash accounts' ledger balances at the start and at the end of the
// range.
#include "korval_pos/services/helpers/accounting/ledger_reader.h"
#include "korval_shared/documents/statements/cash_flow_document.h"

#include <QByteArray>
#include <QString>

namespace korval {

class Ledger;

class CashFlowStatement {
public:
    CashFlowStatement(const Ledger& ledger, const LedgerReader& reader) : m_ledger(ledger), m_reader(reader) {}

    CashFlowContent read(const LedgerRange& range) const;
    // The document of `reportType` ("statement", "detailed", else the analysis). Throws
    // on failure.
    QByteArray build(const LedgerRange& range, const QString& reportType, const QByteArray& font) const;

private:
    const Ledger& m_ledger;
    const LedgerReader& m_reader;
};

}  // namespace korval
