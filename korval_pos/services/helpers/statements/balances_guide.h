#pragma once
// The figures of the accounts and balances guide: every account's balance at the end of
// the range, read from the postings (never the balances stored on accounts), for the
// guide, the trial balance and the summary.
#include "korval_pos/services/helpers/accounting/ledger_reader.h"
#include "korval_shared/documents/statements/balances_guide_document.h"

#include <QByteArray>
#include <QString>

namespace korval {

class Ledger;

class BalancesGuide {
public:
    BalancesGuide(const Ledger& ledger, const LedgerReader& reader) : m_ledger(ledger), m_reader(reader) {}

    BalancesGuideContent read(const LedgerRange& range) const;
    // The document of `reportType` ("chart", "trial", else the summary). Throws on failure.
    QByteArray build(const LedgerRange& range, const QString& reportType, const QByteArray& font) const;

private:
    const Ledger& m_ledger;
    const LedgerReader& m_reader;
};

}  // namespace korval
