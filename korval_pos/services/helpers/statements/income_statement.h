#pragma once
// The figures of the income statement: the range's own postings (never the stored
// balances), each figure in its account's nature, groups summing their children
// (42 = 421 − 422 − 423). Other revenues are the sub-accounts of 4 besides net sales,
// operating expenses those of 5 besides net purchases and the purchase returns; so the
// net profit is the range's revenue less its expenses, every posting counted once.
#include "korval_pos/services/helpers/accounting/ledger_reader.h"
#include "korval_shared/documents/statements/income_statement_document.h"

#include <QByteArray>
#include <QString>

namespace korval {

class Ledger;

class IncomeStatement {
public:
    IncomeStatement(const Ledger& ledger, const LedgerReader& reader) : m_ledger(ledger), m_reader(reader) {}

    IncomeStatementContent read(const LedgerRange& range) const;
    // Throws on failure.
    QByteArray build(const LedgerRange& range, const QByteArray& font) const;

private:
    const Ledger& m_ledger;
    const LedgerReader& m_reader;
};

}  // namespace korval
