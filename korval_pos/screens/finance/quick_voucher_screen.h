#pragma once
// "/bond": one journal entry in a few steps. A chip picks the kind; the six simple kinds
// take a source account (credited), a target account (debited) and one amount, the
// compound kind its own debit and credit lines. A preview shows the entry before it is
// saved; "حفظ وطباعة" also prints a simple voucher on A4. Each chip is enabled only for
// the users who may post its kind, and the store checks that again on saving. Once the
// entry is stored the form starts afresh, whatever the printer does.
#include "korval_pos/screens/finance/quick_voucher_draft.h"
#include "korval_pos/screens/finance/quick_voucher_poster.h"
#include "korval_pos/widgets/shell/page.h"

#include <QHash>
#include <QPointer>

#include <array>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace korval {

class AccountAutocompletePicker;
class DocumentCounters;
class JournalEntryHelper;
class Ledger;
class NumberField;
class PrintService;
class TitleBar;
struct PosPrinter;
struct PrintJobResult;

class BondScreen : public RoutePage {
    Q_OBJECT
public:
    struct Services {
        Ledger& ledger;
        JournalEntryHelper& journal;
        DocumentCounters& counters;
        PrintService& printing;
        const std::vector<PosPrinter>& printers;
    };

    BondScreen(AppContext& context, Services services, QWidget* parent = nullptr);
    ~BondScreen() override;

    // A kind may be selected even when its chip is off: the store has the last word.
    void selectKind(VoucherKind kind);
    void addCompoundLine();
    void removeCompoundLine(int index);
    // Stores the entry; with print, a simple voucher is printed afterwards.
    void save(bool print);

    const QuickVoucherDraft& draft() const { return m_draft; }
    bool isSaving() const { return m_saving; }
    QString errorText() const { return m_error; }

    QPushButton* chip(VoucherKind kind) const { return m_chips[static_cast<std::size_t>(kind)]; }
    AccountAutocompletePicker* fromPicker() const { return m_from; }
    AccountAutocompletePicker* toPicker() const { return m_to; }
    NumberField* amountField() const { return m_amount; }
    QPlainTextEdit* noteField() const { return m_note; }
    int compoundLineCount() const { return static_cast<int>(m_rows.size()); }
    AccountAutocompletePicker* linePicker(int index) const { return m_rows[index].picker; }
    NumberField* lineDebit(int index) const { return m_rows[index].debit; }
    NumberField* lineCredit(int index) const { return m_rows[index].credit; }
    QToolButton* lineRemove(int index) const { return m_rows[index].remove; }
    QPushButton* addLineButton() const { return m_addLine; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* savePrintButton() const { return m_savePrint; }
    QLabel* sameAccountHint() const { return m_sameHint; }
    QLabel* balanceHint() const { return m_balanceHint; }
    // Why Save and "Save and print" wait, above them; hidden while they can go or while
    // a hint of the form already says why.
    QLabel* saveReasonLabel() const { return m_saveReason; }
    // Why the typed amount (or the first refused line amount) is refused; hidden while none is.
    QLabel* amountFaultLabel() const { return m_amountFault; }
    QLabel* linesFaultLabel() const { return m_linesFault; }
    QLabel* totalsLabel() const { return m_totals; }
    QLabel* badgeLabel() const { return m_badge; }
    QLabel* previewBadge() const { return m_previewBadge; }
    // The preview's lines as shown ("DR|1221 — name|250.00"), or its notice.
    QStringList previewTexts() const { return m_previewTexts; }
    QWidget* simpleCard() const { return m_simpleCard; }
    QWidget* compoundCard() const { return m_compoundCard; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Row {
        QWidget* widget = nullptr;
        AccountAutocompletePicker* picker = nullptr;
        NumberField* debit = nullptr;
        NumberField* credit = nullptr;
        QToolButton* remove = nullptr;
    };

    QWidget* buildChips();
    QWidget* buildSimpleCard();
    QWidget* buildCompoundCard();
    QWidget* buildPreviewCard();
    QWidget* buildButtons();
    void appendRow();
    void readLine(std::size_t index);
    void readAmount();
    void reloadAccounts();
    void resetForm();
    void refresh();
    void refreshPreview();
    void paintKind();
    void printEnded(const PrintJobResult& result);
    QString refusalWords(const Refusal& refusal) const;
    QString pickerFault(const AccountAutocompletePicker* picker) const;
    QString saveReason() const;

    Services m_services;
    QuickVoucherPoster m_poster;
    QuickVoucherDraft m_draft;
    bool m_saving = false;
    QString m_error;
    std::vector<Account> m_offered;
    // Print jobs of stored entries: ticket -> serial number.
    QHash<int, QString> m_printing;

    TitleBar* m_titleBar;
    std::array<QPushButton*, 7> m_chips{};
    QWidget* m_simpleCard = nullptr;
    QLabel* m_simpleIcon = nullptr;
    QLabel* m_simpleTitle = nullptr;
    AccountAutocompletePicker* m_from = nullptr;
    AccountAutocompletePicker* m_to = nullptr;
    NumberField* m_amount = nullptr;
    QLabel* m_amountMark = nullptr;
    QWidget* m_previewBody = nullptr;
    int m_twoLinesHeight = 0;
    QLabel* m_amountFault = nullptr;
    QLabel* m_linesFault = nullptr;
    QLabel* m_sameHint = nullptr;
    QLabel* m_balanceHint = nullptr;
    QWidget* m_compoundCard = nullptr;
    QLabel* m_compoundIcon = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    std::vector<Row> m_rows;
    QPushButton* m_addLine = nullptr;
    QLabel* m_totals = nullptr;
    QLabel* m_badge = nullptr;
    QPlainTextEdit* m_note = nullptr;
    QVBoxLayout* m_noteSlotSimple = nullptr;
    QVBoxLayout* m_noteSlotCompound = nullptr;
    QWidget* m_previewHeader = nullptr;
    QLabel* m_previewIcon = nullptr;
    QLabel* m_previewBadge = nullptr;
    QVBoxLayout* m_previewLines = nullptr;
    QStringList m_previewTexts;
    QLabel* m_errorBox = nullptr;
    QLabel* m_saveReason = nullptr;
    QPushButton* m_savePrint = nullptr;
    QPushButton* m_save = nullptr;
};

}  // namespace korval
