#pragma once
// The statement of one posting account over a period: the account chosen from the
// posting accounts (each with the side its ledger balance stands on), its details,
// and the A4 statement previewed with Print on the primary printer. Every figure comes
// from the ledger.
#include "korval_pos/services/helpers/reports/account_statement_reader.h"
#include "korval_pos/widgets/latest_question.h"
#include "korval_pos/widgets/shell/page.h"
#include "korval_shared/utils/statement_utils.h"

#include <optional>
#include <vector>

class QLabel;

namespace korval {

class PrintService;
class ReportCard;
class ReportFilterFrame;
class ReportPickerField;

class AccountStatementReportScreen : public RoutePage {
    Q_OBJECT
public:
    AccountStatementReportScreen(AppContext& context, AccountStatementReader& reader, PrintService& printing,
                                 QWidget* parent = nullptr);
    void retranslate() override;

    ReportFilterFrame* frame() const { return m_frame; }
    ReportPickerField* accountPicker() const { return m_picker; }
    ReportCard* selectionCard() const { return m_selectionCard; }
    QWidget* detailsCard() const { return m_details; }
    QLabel* detailsBalance() const { return m_detailsBalance; }

    quint64 loadsStarted() const { return m_loadsStarted; }
    bool isLoading() const { return m_pendingLoads > 0; }
    const QString& lastReport() const { return m_lastReport; }
    const StatementUtils& statement() const { return m_statement; }
    const std::vector<StatementAccountChoice>& accounts() const { return m_accounts; }

private:
    void loadAccounts(const QString& search);
    void showDetails();
    void generateReport();

    AccountStatementReader& m_reader;
    PrintService& m_printing;
    ReportCard* m_selectionCard;
    ReportPickerField* m_picker;
    QWidget* m_details;
    QLabel* m_detailsName;
    QLabel* m_detailsNumber;
    QLabel* m_detailsBalance;
    QLabel* m_detailsContacts;
    ReportFilterFrame* m_frame;
    std::vector<StatementAccountChoice> m_accounts;
    std::optional<StatementAccountChoice> m_chosen;
    LatestQuestion m_loads;
    quint64 m_loadsStarted = 0;
    int m_pendingLoads = 0;
    StatementUtils m_statement;
    QString m_lastReport;
};

}  // namespace korval
