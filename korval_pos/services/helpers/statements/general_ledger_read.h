#pragma once
// One request of the general ledger page, read on a worker over a statement source: the
// accounts of the range (unless the last load's come with it), those the filter lists,
// and the chosen document of them; for the detailed ledger, the part asked for.
#include "korval_pos/services/helpers/statements/general_ledger_book.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace korval {

class StatementSource;

enum class GeneralLedgerReport { Detailed, Summary, Trial };

struct GeneralLedgerAsk {
    GeneralLedgerPeriod period;
    GeneralLedgerReport report = GeneralLedgerReport::Detailed;
    GeneralLedgerFilter filter;
    qint64 offset = 0;  // the first line of the detailed ledger's part
    std::optional<std::vector<GeneralLedgerAccount>> accounts;
};

struct GeneralLedgerAnswer {
    std::vector<GeneralLedgerAccount> accounts;  // as read; empty when the ask brought them
    std::vector<GeneralLedgerAccount> listed;
    GeneralLedgerPart part;
    QByteArray bytes;  // none when nothing is listed
};

// Throws on failure.
GeneralLedgerAnswer readGeneralLedger(StatementSource& source, const GeneralLedgerAsk& ask);

}  // namespace korval
