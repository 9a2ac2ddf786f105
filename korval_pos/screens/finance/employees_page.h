#pragma once
// The employees tab of the finance centre: the accounts under "511", each with its
// advances account, 12 a page, with search in the name and ID card number, sorts by
// age, name and salary, add and edit (no delete). The rows and the writes need
// "bonds"; without it the page says so and lists nothing.
#include "korval_pos/widgets/list/paged_list.h"
#include "korval_pos/widgets/list/record_table_model.h"
#include "korval_shared/models/employee.h"

#include <QWidget>

#include <optional>
#include <vector>

class QPushButton;

namespace korval {

struct AppContext;
class AccountHelper;
class AppSearchField;
class Ledger;
class ListPageShell;
class ListTable;

class EmployeesPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageSize = 12;
    enum Column { IdCardColumn, NameColumn, SalaryColumn, BalanceColumn, AdvanceColumn, AdvanceBalanceColumn, ActionsColumn };

    EmployeesPage(AppContext& context, AccountHelper& accounts, const Ledger& ledger, QWidget* parent = nullptr);
    void retranslate();

    PagedListState& list() const { return *m_list; }
    ListPageShell* shell() const { return m_frame.shell; }
    ListTable* table() const { return m_frame.table; }
    AppSearchField* search() const { return m_frame.search; }
    QPushButton* addButton() const { return m_frame.add; }
    PagedListEmptyView* emptyState() const { return m_frame.empty; }
    const std::vector<Employee>& rows() const { return m_model->records(); }

    // The page's actions, as its buttons run them; the form reloads the page when it
    // returns an employee.
    void openForm(std::optional<Employee> employee);

private:
    bool mayWrite() const;
    ListTableRow buildRow(const Employee& employee);
    void showRights();

    AppContext& m_context;
    AccountHelper& m_accounts;
    const Ledger& m_ledger;
    RecordTableModel<Employee>* m_model;
    PagedListFrame m_frame;
    PagedListState* m_list = nullptr;
    bool m_refused = false;  // the last load was refused: the user may not see employees
};

}  // namespace korval
