#pragma once
// The accounts and balances guide in its three forms: the guide (every account of each
// class with its balance), the trial balance (posting accounts with a balance, debit and
// credit sides, totals) and the summary (each class and its headings). Arabic, A4, right
// to left; the guide and the trial balance flow over as many pages as their rows need.
#include "korval_shared/documents/statements/statement_sheet.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace korval {

struct GuideAccount {
    QString accountNo;
    QString name;
    bool isPrimary = false;
    bool debtor = true;   // the account's nature
    qint64 cents = 0;     // its balance in that nature
    int depth = 0;        // steps below its class's account
};

// One class of the chart: "1" assets … "6" goods.
struct GuideGroup {
    QString digit;
    std::optional<qint64> cents;          // the class account's balance; none without one
    bool debtor = true;                   // the class's nature, in which its box adds up
    std::vector<GuideAccount> accounts;   // every account numbered from the digit, by number
    std::vector<GuideAccount> headings;   // the class account's direct sub-accounts
};

struct TrialRow {
    QString accountNo;
    QString name;
    qint64 debitCents = 0;
    qint64 creditCents = 0;
};

struct BalancesGuideContent {
    statement_sheet::Period period;
    std::vector<GuideGroup> groups;  // in class order
    std::vector<TrialRow> trial;     // by account number

    qint64 totalDebit() const;
    qint64 totalCredit() const;
};

class BalancesGuideDocument {
public:
    // "chart", "trial" or any other value for the summary.
    static QByteArray pdf(const BalancesGuideContent& content, const QString& reportType, const QByteArray& font);
    // The Arabic name of a class by its digit; empty for another digit.
    static QString groupName(const QString& digit);
};

}  // namespace korval
