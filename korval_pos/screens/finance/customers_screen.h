#pragma once
// "/customers": the accounts under the customers account "125", 12 a page, with search,
// sort, balance and credit limit, add, edit and delete. SuppliersScreen is the same list
// over the suppliers account "211". Without the parent account in the chart the list is
// empty and offers no add or edit. Writes need the list's own right ("customers" or
// "suppliers"); every dialog reloads the page when it closes.
#include "korval_pos/widgets/list/paged_list.h"
#include "korval_pos/widgets/list/record_table_model.h"
#include "korval_pos/widgets/shell/page.h"
#include "korval_shared/models/account.h"

#include <optional>
#include <vector>

class QPushButton;

namespace korval {

class AccountHelper;
class AppSearchField;
class ListPageShell;
class ListTable;

class CustomersScreen : public RoutePage {
    Q_OBJECT
public:
    static constexpr int kPageSize = 12;
    enum Column { AccountColumn, PhoneColumn, AddressColumn, FinancialColumn, ActionsColumn };

    CustomersScreen(AppContext& context, AccountHelper& accounts, QWidget* parent = nullptr);
    void retranslate() override;

    PagedListState& list() const { return *m_list; }
    ListPageShell* shell() const { return m_frame.shell; }
    ListTable* table() const { return m_frame.table; }
    AppSearchField* search() const { return m_frame.search; }
    QPushButton* addButton() const { return m_frame.add; }
    PagedListEmptyView* emptyState() const { return m_frame.empty; }
    const std::vector<Account>& rows() const { return m_model->records(); }

    // The row actions, as the table's buttons run them.
    void openAddDialog();
    void openEditDialog(const Account& account);
    void confirmDelete(const Account& account);

protected:
    enum class Party { Customers, Suppliers };
    CustomersScreen(AppContext& context, AccountHelper& accounts, Party party, QWidget* parent);

private:
    std::optional<Account> parentAccount() const;
    QString role() const;
    // The acting user holds the list's right; otherwise says so and is false.
    bool mayWrite();
    ListTableRow buildRow(const Account& account);
    void showParentState();

    AccountHelper& m_accounts;
    Party m_party;
    RecordTableModel<Account>* m_model;
    PagedListFrame m_frame;
    PagedListState* m_list = nullptr;
};

}  // namespace korval
