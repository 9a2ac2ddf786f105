#pragma once
// Cost-centre balances for a range, from the ledger's postings: only postings to
// expense accounts (profit-and-loss accounts of debit nature) count, a debit adding and
// a credit lowering; each goes to the centre its line names, else its note's marker,
// else the chart's rules (CostCentres::centreOf), under its account's name.
#include "korval_shared/documents/statements/cost_centre_figures.h"

#include <QByteArray>
#include <QString>

namespace korval {

class Ledger;
class LedgerReader;
struct LedgerRange;

struct CostCentreInputs {
    const LedgerReader& reader;
    // The accounts cache: the chart the postings are read against.
    const Ledger& ledger;
    QByteArray font;
};

class CostCentreStatements {
public:
    static CostCentreFigures figures(const CostCentreInputs& inputs, const LedgerRange& range);
    // The document of the report type ("summary", "detailed", anything else the
    // performance cards) as PDF bytes; throws when the ledger cannot be read.
    static QByteArray build(const CostCentreInputs& inputs, const LedgerRange& range, const QString& reportType);
};

}  // namespace korval
