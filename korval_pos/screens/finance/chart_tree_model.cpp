/*
 * Turns the flat list of accounts into the rows the tree shows. setAccounts indexes roots and
 * children by their position in m_accounts and builds m_rows from the expanded numbers; toggle
 * then patches m_rows in place, with appendSubtree producing the rows of an opened branch too.
 * Since m_roots, m_children and m_rows hold positions, they are rebuilt together with m_accounts
 * inside one model reset.
 */
#include "korval_pos/screens/finance/chart_tree_model.h"

#include <algorithm>
#include <cmath>

namespace korval {

ChartTreeModel::ChartTreeModel(QObject* parent) : QAbstractListModel(parent) {}

bool ChartTreeModel::canDelete(const Account& account)
{
    // A balance that is not a number is not 0 either.
    return !account.isGeneral && !account.isPrimary && account.balance == 0.0;
}

void ChartTreeModel::setAccounts(std::vector<Account> accounts)
{
    beginResetModel();
    m_accounts = std::move(accounts);
    m_roots.clear();
    m_children.clear();
    for (int i = 0; i < static_cast<int>(m_accounts.size()); ++i) {
        const Account& a = m_accounts[static_cast<std::size_t>(i)];
        // Skipped before both indexes, so an archived account is neither a root nor a child. An
        // account that is not general and has no parent number enters neither index and gets no
        // row.
        if (a.archived) continue;
        if (a.isGeneral) m_roots.push_back(i);
        if (a.parentNo) m_children[*a.parentNo].push_back(i);
    }
    // Plain text order, character by character.
    const auto byNumber = [this](int a, int b) {
        return m_accounts[static_cast<std::size_t>(a)].accountNo < m_accounts[static_cast<std::size_t>(b)].accountNo;
    };
    // Stable, so accounts with equal numbers keep the order they came in.
    std::stable_sort(m_roots.begin(), m_roots.end(), byNumber);
    for (auto it = m_children.begin(); it != m_children.end(); ++it) std::stable_sort(it->begin(), it->end(), byNumber);
    m_rows.clear();
    for (int root : m_roots) appendSubtree(root, 0, m_rows);
    endResetModel();
}

const std::vector<int>& ChartTreeModel::childrenOf(const Account& account) const
{
    // Static because the method returns a reference: an account without children needs an empty
    // vector that outlives the call.
    static const std::vector<int> none;
    const auto it = m_children.constFind(account.accountNo);
    return it == m_children.constEnd() ? none : *it;
}

void ChartTreeModel::appendSubtree(int account, int depth, std::vector<Row>& out) const
{
    // Depth first without recursion: a chart whose numbers loop would never end, so an
    // account already open higher on the same path is not opened again.
    struct Frame {
        int account;
        int depth;
    };
    std::vector<Frame> stack{{account, depth}};
    std::vector<int> path;  // accounts open above the current one
    std::vector<int> pathDepth;
    while (!stack.empty()) {
        const Frame f = stack.back();
        stack.pop_back();
        // Leaves the branches that ended before this frame. With A open over B and C, and B open
        // over D, the rows come out as A0 B1 D2 C1; at C1 the path is [A, B] with depths [0, 1],
        // so B is dropped and A stays.
        while (!pathDepth.empty() && pathDepth.back() >= f.depth) {
            path.pop_back();
            pathDepth.pop_back();
        }
        const Account& a = m_accounts[static_cast<std::size_t>(f.account)];
        const std::vector<int>& children = childrenOf(a);
        const bool looped = std::find(path.begin(), path.end(), f.account) != path.end();
        const bool open = !children.empty() && !looped && m_expanded.contains(a.accountNo);
        out.push_back(Row{f.account, f.depth, !children.empty(), open});
        if (!open) continue;
        path.push_back(f.account);
        pathDepth.push_back(f.depth);
        // Pushed last to first, so that the lowest number is popped and written first.
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({*it, f.depth + 1});
    }
}

int ChartTreeModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant ChartTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Account& a = accountAt(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return a.name;
    if (role == Qt::ToolTipRole) return {};
    return {};
}

int ChartTreeModel::rowOf(const QString& accountNo) const
{
    for (int r = 0; r < rowCount(); ++r)
        if (accountAt(r).accountNo == accountNo) return r;
    return -1;
}

void ChartTreeModel::toggle(int row)
{
    if (row < 0 || row >= rowCount()) return;
    Row& r = m_rows[static_cast<std::size_t>(row)];
    if (!r.hasChildren) return;
    const QString number = accountAt(row).accountNo;
    if (r.expanded) {
        m_expanded.remove(number);
        // The branch ends at the first row no deeper than this one: closing row 2 at depth 1
        // before depths 2, 3, 2, 1 gives end = 6 and removes rows 3 to 5.
        int end = row + 1;
        while (end < rowCount() && rowAt(end).depth > r.depth) ++end;
        r.expanded = false;
        if (end > row + 1) {
            beginRemoveRows({}, row + 1, end - 1);
            m_rows.erase(m_rows.begin() + row + 1, m_rows.begin() + end);
            endRemoveRows();
        }
    } else {
        // Recorded before appendSubtree runs, because that reads m_expanded to decide whether the
        // account is open.
        m_expanded.insert(number);
        std::vector<Row> subtree;
        appendSubtree(r.account, r.depth, subtree);
        // The first row is the account itself, now open.
        m_rows[static_cast<std::size_t>(row)] = subtree.front();
        // A subtree of 4 rows opened at row 2 announces rows 3 to 5. The insertion may reallocate
        // m_rows, so r must not be used after it.
        if (subtree.size() > 1) {
            beginInsertRows({}, row + 1, row + static_cast<int>(subtree.size()) - 1);
            m_rows.insert(m_rows.begin() + row + 1, subtree.begin() + 1, subtree.end());
            endInsertRows();
        }
    }
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed);
}

}  // namespace korval
