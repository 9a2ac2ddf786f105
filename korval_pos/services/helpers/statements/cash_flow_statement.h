#pragma once
// The figures of the cash-flow statement. Cash is 121, 122 and every account under
// them. Each entry or voucher of the range with a cash line is one item: its net
// movement of cash, classified and named by its largest line on another account; one
// that only moves money between cash accounts is left out. Beginning and ending cash are
// the cash accounts' ledger balances at the start and at the end of the range.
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
