#pragma once
// The chart of accounts as the rows the tree shows: each root (a general account that is
// not archived) and, below every expanded account, its children, depth first. Children
// are the accounts whose parent number is the account's number, archived ones left out;
// roots and children go by account number as text (1 < 10 < 12101 < 2). A general
// account under another account's number shows both as a root and as a child.
//
// Expanding inserts only the rows that come into sight and collapsing removes them, so
// that a view redraws what changed: an account of a thousand children opens at once.
#include "korval_shared/models/account.h"

#include <QAbstractListModel>
#include <QHash>
#include <QSet>

#include <vector>

namespace korval {

class ChartTreeModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct Row {
        int account = -1;  // in accounts()
        int depth = 0;
        bool hasChildren = false;
        bool expanded = false;
    };

    explicit ChartTreeModel(QObject* parent = nullptr);

    // The accounts as the cache holds them; the expanded accounts stay expanded.
    void setAccounts(std::vector<Account> accounts);
    const std::vector<Account>& accounts() const { return m_accounts; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const Row& rowAt(int row) const { return m_rows[static_cast<std::size_t>(row)]; }
    const Account& accountAt(int row) const { return m_accounts[static_cast<std::size_t>(rowAt(row).account)]; }
    // The shown row of the account with this number (the first), or -1.
    int rowOf(const QString& accountNo) const;
    bool isExpanded(const QString& accountNo) const { return m_expanded.contains(accountNo); }

    // Opens or closes the row's account; a row without children stays as it is.
    void toggle(int row);

    // What a row offers: its children to open, a sub-account to add (a main account),
    // a delete (neither general nor main, with a balance of exactly 0) and an edit (not
    // general).
    static bool canAdd(const Account& account) { return account.isPrimary; }
    static bool canDelete(const Account& account);
    static bool canEdit(const Account& account) { return !account.isGeneral; }

private:
    // The rows of an account's shown subtree below it, depth first.
    void appendSubtree(int account, int depth, std::vector<Row>& out) const;
    const std::vector<int>& childrenOf(const Account& account) const;

    std::vector<Account> m_accounts;
    std::vector<int> m_roots;
    QHash<QString, std::vector<int>> m_children;  // by the parent's number
    QSet<QString> m_expanded;                     // account numbers; never pruned
    std::vector<Row> m_rows;
};

}  // namespace korval
