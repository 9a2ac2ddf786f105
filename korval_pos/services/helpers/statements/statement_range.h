#pragma once
// The ranges the statements are read over. A statement opens on 1 January, 00:00, of the
// year of the moment 91 days (91 × 24 hours) ago, through now; a picked range runs from
// 00:00 of its first day through the whole of its last.
#include "korval_pos/services/helpers/accounting/ledger_reader.h"
#include "korval_shared/documents/statements/statement_sheet.h"

#include <QDate>
#include <QDateTime>

namespace korval {

struct StatementRange {
    LedgerRange range;
    statement_sheet::Period days;  // as printed and shown

    static StatementRange opening(const QDateTime& now);
    static StatementRange picked(const QDate& first, const QDate& last);
};

// The days a ledger range covers, both included: its end is exclusive, so a range ending
// at midnight ends on the day before. An open end reads as today.
statement_sheet::Period periodOf(const LedgerRange& range);

}  // namespace korval
