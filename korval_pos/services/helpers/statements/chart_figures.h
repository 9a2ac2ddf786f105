#pragma once
// The chart with each account's figure over one reading of the ledger, as the
// statements look it up: by number, by id, its sub-accounts and the accounts above it.
// The chart is copied in number order (text order: 12 before 121 before 13); the cache
// itself is left as it is.
#include "korval_pos/services/helpers/accounting/ledger_reader.h"
#include "korval_shared/models/account.h"

#include <QHash>
#include <QString>

#include <vector>

namespace korval {

class ChartFigures {
public:
    ChartFigures(const std::vector<Account>& chart, const QHash<QString, AccountMovement>& movements);
    ChartFigures(const ChartFigures&) = delete;
    ChartFigures& operator=(const ChartFigures&) = delete;

    // By account number, then as the cache held them.
    const std::vector<Account>& accounts() const { return m_sorted; }
    const Account* byNo(const QString& accountNo) const;
    const Account* byId(const QString& id) const;
    // The direct sub-accounts, by number.
    std::vector<const Account*> children(const QString& accountNo) const;
    // Whether `accountNo` lies under `ancestorNo` (not itself).
    bool isUnder(const QString& accountNo, const QString& ancestorNo) const;
    // Steps from the account up to `ancestorNo`; 0 for itself or when it is not above.
    int depthBelow(const Account& account, const QString& ancestorNo) const;
    // The account's sub-tree, itself included.
    std::vector<const Account*> subtree(const QString& accountNo) const;

    // The figure in the account's own nature (groups with everything below them).
    qint64 figure(const Account& account) const;
    // The figure as a debit (debit − credit) or as a credit (credit − debit) balance;
    // 0 for an account the chart does not hold.
    qint64 asDebit(const QString& accountNo) const;
    qint64 asCredit(const QString& accountNo) const { return -asDebit(accountNo); }
    qint64 asDebit(const Account& account) const;
    // The account's own postings alone, debit − credit.
    qint64 ownDebit(const Account& account) const;

private:
    std::vector<Account> m_sorted;
    QHash<QString, AccountMovement> m_movements;  // by id
    QHash<QString, qint64> m_figures;             // by id
    QHash<QString, const Account*> m_byNo;
    QHash<QString, const Account*> m_byId;
    QHash<QString, std::vector<const Account*>> m_children;
};

}  // namespace korval
