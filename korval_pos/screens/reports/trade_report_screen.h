#pragma once
// The sales and the purchases reports: a period, optionally one user and one customer
// (or supplier), and the A4 report of the documents in it, previewed with Print on the
// primary printer. The two differ only in their documents, their account filter and
// their colours. The filters' lists load after the current event and only the newest
// load applies; a failed load keeps the list and says "Error loading data". A report is
// read and written on a worker thread over a connection of its own, the generate button
// busy meanwhile, so that a year of documents keeps the window alive.
#include "korval_pos/widgets/latest_question.h"
#include "korval_pos/widgets/shell/page.h"
#include "korval_shared/models/account.h"
#include "korval_shared/models/user.h"
#include "korval_shared/utils/purchases_utils.h"
#include "korval_shared/utils/sales_utils.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace korval {

class PrintService;
class ReportCard;
class ReportFilterFrame;
class ReportPickerField;
class TradeReportReader;

class TradeReportScreen : public RoutePage {
    Q_OBJECT
public:
    enum class Kind { Sales, Purchases };

    TradeReportScreen(AppContext& context, Kind kind, TradeReportReader& reader, PrintService& printing,
                      QWidget* parent = nullptr);
    ~TradeReportScreen() override;
    void retranslate() override;

    Kind kind() const { return m_kind; }
    ReportFilterFrame* frame() const { return m_frame; }
    ReportPickerField* userPicker() const { return m_userPicker; }
    ReportPickerField* accountPicker() const { return m_accountPicker; }
    ReportCard* filtersCard() const { return m_filtersCard; }

    // List loads started, and whether one is still to apply.
    quint64 loadsStarted() const { return m_loadsStarted; }
    bool isLoading() const { return m_pendingLoads > 0; }
    // The last report written and the figures it was written from.
    const QString& lastReport() const { return m_lastReport; }
    const SalesUtils& salesReport() const { return m_sales; }
    const PurchasesUtils& purchasesReport() const { return m_purchases; }

private:
    void loadUsers(const QString& search);
    void loadAccounts(const QString& search);
    // Runs a list read after the current event; only the newest of its kind applies.
    void loadLater(LatestQuestion& question, std::function<void()> read);
    // Starts the report on a worker; `finished` runs on the UI thread once it is shown
    // or has failed.
    void generateReport(std::function<void()> finished);

    Kind m_kind;
    TradeReportReader& m_reader;
    PrintService& m_printing;
    ReportCard* m_filtersCard;
    ReportPickerField* m_userPicker;
    ReportPickerField* m_accountPicker;
    ReportFilterFrame* m_frame;
    std::vector<User> m_users;
    std::vector<Account> m_accounts;
    std::optional<User> m_chosenUser;
    std::optional<Account> m_chosenAccount;
    LatestQuestion m_userLoads;
    LatestQuestion m_accountLoads;
    quint64 m_loadsStarted = 0;
    int m_pendingLoads = 0;
    SalesUtils m_sales;
    PurchasesUtils m_purchases;
    QString m_lastReport;
    // Set when the screen goes: a report still being read stops and writes no file.
    std::shared_ptr<std::atomic_bool> m_gone = std::make_shared<std::atomic_bool>(false);
};

class SalesReportScreen : public TradeReportScreen {
    Q_OBJECT
public:
    SalesReportScreen(AppContext& context, TradeReportReader& reader, PrintService& printing, QWidget* parent = nullptr)
        : TradeReportScreen(context, Kind::Sales, reader, printing, parent)
    {
    }
};

class PurchasesReportScreen : public TradeReportScreen {
    Q_OBJECT
public:
    PurchasesReportScreen(AppContext& context, TradeReportReader& reader, PrintService& printing, QWidget* parent = nullptr)
        : TradeReportScreen(context, Kind::Purchases, reader, printing, parent)
    {
    }
};

}  // namespace korval
