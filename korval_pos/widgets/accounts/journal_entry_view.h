#pragma once
// One journal entry, read only: number, type, date, user and note; every line with its
// account, debit, credit and note; the totals and whether they balance. It queries
// nothing: the list hands it the entry with its lines. Arabic, right to left, whatever
// the language; the close tooltip and the currency sign follow the language.
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/models/journal_entry.h"

#include <QStringList>

class QLabel;
class QScrollArea;
class QToolButton;

namespace korval {

class JournalEntryView : public DialogCard {
    Q_OBJECT
public:
    explicit JournalEntryView(JournalEntry entry, QWidget* parent = nullptr);

    void retranslate() override;
    QSize sizeHint() const override;

    const JournalEntry& entry() const { return m_entry; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* typeChip() const { return m_typeChip; }
    QLabel* dateLine() const { return m_dateLine; }
    QLabel* noteLine() const { return m_note; }  // none when the entry has no note to show
    QScrollArea* linesArea() const { return m_lines; }
    // The texts of a line's cells, in column order: account (and "#number" below it),
    // debit, credit, note.
    QStringList lineTexts(int line) const;
    int lineCount() const;
    QLabel* balanceChip() const { return m_balance; }
    QLabel* totalDebitLabel() const { return m_totalDebit; }
    QLabel* totalCreditLabel() const { return m_totalCredit; }
    QToolButton* closeButton() const { return m_close; }

private:
    QWidget* buildHeader();
    QWidget* buildLines();
    QWidget* buildFooter();

    JournalEntry m_entry;
    QLabel* m_title = nullptr;
    QLabel* m_typeChip = nullptr;
    QLabel* m_dateLine = nullptr;
    QLabel* m_note = nullptr;
    QScrollArea* m_lines = nullptr;
    QWidget* m_linesBody = nullptr;
    QLabel* m_balance = nullptr;
    QLabel* m_totalDebit = nullptr;
    QLabel* m_totalCredit = nullptr;
    QToolButton* m_close = nullptr;
};

}  // namespace korval
