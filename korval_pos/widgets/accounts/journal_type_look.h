#pragma once
// How the journal marks a record's type: the colour of its chip (money in green, money
// out amber, reversals red, period entries teal, the rest grey) and the codes the type
// filter offers, in menu order; and how a row's number reads.
#include <QColor>
#include <QStringList>

namespace korval {

struct JournalEntry;

QColor journalTypeColour(const QString& code);
const QStringList& journalFilterTypes();
// The row's number in Arabic-Indic digits; a voucher's with "سند" before it, as vouchers
// are counted apart from journal entries and the same digits name one of each.
QString journalNumberText(const JournalEntry& entry);

}  // namespace korval
