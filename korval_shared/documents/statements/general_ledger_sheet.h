#pragma once
// What the general ledger's documents print, already summed: amounts in whole cents and
// in each account's nature (a debtor account's figures rise with debits, any other's with
// credits). The documents never read the database.
#include <QDate>
#include <QString>

#include <vector>

namespace korval {

struct GeneralLedgerAccount {
    QString accountId;
    QString accountNo;
    QString name;
    bool debtor = true;
    qint64 openingCents = 0;  // the postings before the range
    qint64 debitCents = 0;    // the range's own
    qint64 creditCents = 0;
    qint64 closingCents = 0;  // opening and the range's postings
    qint64 lineCount = 0;     // postings in the range
};

struct GeneralLedgerLine {
    QString date;  // "yyyy-MM-dd"
    bool voucher = false;
    QString note;         // a journal line's note, else its entry's; a voucher's note
    QString otherName;    // a voucher's other side; the first other account of a journal entry
    int moreOthers = 0;   // a journal entry's other accounts after the first
    QString reference;
    qint64 debitCents = 0;
    qint64 creditCents = 0;
    qint64 balanceCents = 0;  // after this line
};

// One account's lines within a part of the detailed ledger.
struct GeneralLedgerSection {
    GeneralLedgerAccount account;
    // The balance before the part's first line of this account: its opening when the
    // account starts in this part, else the balance carried from the part before.
    qint64 carriedCents = 0;
    bool startsHere = true;  // the account's first line (or none) is in this part
    bool endsHere = true;    // its last line is in this part: totals and closing follow
    std::vector<GeneralLedgerLine> lines;
};

// The detailed ledger comes in parts of `kLinesPerPart` lines, counted over the listed
// accounts in their order; `first` and `last` are 1-based, both 0 without lines.
struct GeneralLedgerPart {
    static constexpr qint64 kLinesPerPart = 1000;
    qint64 first = 0;
    qint64 last = 0;
    qint64 total = 0;
    std::vector<GeneralLedgerSection> sections;
};

struct GeneralLedgerPeriod {
    QDate first;
    QDate last;
};

}  // namespace korval
