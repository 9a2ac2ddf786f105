#pragma once
// The chart of accounts as an expandable tree, the finance centre's first page: every
// account starts closed, a main account takes sub-accounts, an account that is not general
// is edited, and one without balance or sub-accounts of its own is deleted. The tree is
// read from the accounts cache, again after each write and whenever the app state
// changes; the writes need "bonds", and without it the buttons are drawn disabled.
#include "korval_pos/services/helpers/accounting/chart_writer.h"

#include <QWidget>

class QLabel;
class QStackedWidget;

namespace korval {

class AccountHelper;
class ChartTreeModel;
class ChartTreeView;
class Ledger;
struct AppContext;
struct Stores;

class AccountsTreePage : public QWidget {
    Q_OBJECT
public:
    AccountsTreePage(AppContext& context, const Stores& stores, QWidget* parent = nullptr);

    void retranslate();
    // The tree again from the cache; the open accounts stay open.
    void rebuild();

    ChartTreeModel* model() const { return m_model; }
    ChartTreeView* view() const { return m_view; }
    bool showsEmptyState() const;

    // The row actions: each opens its dialog.
    void showAddSubAccountDialog(const Account& account);
    void editAccount(const Account& account);
    void confirmDeleteAccount(const Account& account);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool keepsChart() const;

    AppContext& m_context;
    Ledger& m_ledger;
    AccountHelper& m_accounts;
    ChartWriter m_writer;
    ChartTreeModel* m_model;
    ChartTreeView* m_view;
    QStackedWidget* m_stack;
    QLabel* m_emptyText;
};

}  // namespace korval
