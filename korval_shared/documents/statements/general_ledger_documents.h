#pragma once
// The general ledger's three A4 documents, right to left, in Arabic whatever the active
// language: the detailed ledger (one part of lines, each account from a new page), the
// summary ledger and the trial balance. Every one flows over as many pages as its rows
// need, repeating its table's head row; nothing is cut.
#include "korval_shared/documents/pdf_kit/pdf_kit.h"
#include "korval_shared/documents/statements/general_ledger_sheet.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace korval {

class GeneralLedgerDocuments {
public:
    static pdf::Document detailed(const QByteArray& font, const GeneralLedgerPeriod& period, const GeneralLedgerPart& part);
    static pdf::Document summary(const QByteArray& font, const GeneralLedgerPeriod& period,
                                 const std::vector<GeneralLedgerAccount>& accounts);
    // Only accounts with a non-zero closing; a debit-side balance (a debtor's above 0, a
    // creditor's below) under "مدين", the other under "دائن", both as positive amounts.
    static pdf::Document trial(const QByteArray& font, const GeneralLedgerPeriod& period,
                               const std::vector<GeneralLedgerAccount>& accounts);

    // Two decimals, a point, grouped in thousands, a leading "-" below 0: "-1,234.50".
    static QString amountText(qint64 cents);
    // "للفترة من yyyy-MM-dd إلى yyyy-MM-dd".
    static QString periodText(const GeneralLedgerPeriod& period);
    // What a line says: "من" the other side for a debit, "إلى" it for a credit; a
    // voucher names its other side, a journal line its note, else the entry's other
    // accounts (the first, and "+n" for the rest).
    static QString narration(const GeneralLedgerLine& line);
    // "السطور a–b من n".
    static QString partText(const GeneralLedgerPart& part);
};

}  // namespace korval
