#pragma once
// Spending by cost centre: the six fixed centres with their budgets, the rule that
// puts an expense posting in one of them, and the sums the three cost-centre
// documents print. Whole cents throughout.
#include "korval_shared/models/account.h"

#include <QString>

#include <vector>

namespace korval {

struct CostCentre {
    QString code;        // "CC001" … "CC006"
    QString name;        // Arabic, as every statement document
    QString department;
    qint64 budgetCents = 0;
};

// One account's amount within a centre; the key is the account's name (two accounts of
// one name share it).
struct CostCentreLine {
    QString key;
    qint64 cents = 0;
};

struct CostCentreFigures {
    // The range as printed: first and last day, "yyyy-MM-dd".
    QString firstDay;
    QString lastDay;
    std::vector<CostCentre> centres;
    // Per centre, in the order of `centres`: its lines in the order they first received
    // an amount.
    std::vector<std::vector<CostCentreLine>> lines;

    qint64 actualCents(std::size_t centre) const;
    qint64 totalBudgetCents() const;
    qint64 totalActualCents() const;
    // Adds an amount under a key of the centre with that code; false (nothing added)
    // for a code that is none of the centres.
    bool add(const QString& code, const QString& key, qint64 cents);
};

class CostCentres {
public:
    // The six centres, in their fixed order.
    static const std::vector<CostCentre>& all();
    static bool isCentre(const QString& code);

    // The centre of a posting to `expense`: the line's own centre when it is one of the
    // six; else the code after "مركز التكلفة:" in the note (a marker without one of the
    // six codes puts the posting nowhere: empty); else by the accounts' places in the
    // chart, `other` being a voucher's other side (null for a journal line).
    static QString centreOf(const QString& lineCentre, const QString& note, const Account& expense, const Account* other);

    // "1234.50", "-5000.00": two decimals, a point, no grouping.
    static QString money(qint64 cents);
    // "75.0%": `part` of `whole` with one decimal; "0.0%" when `whole` is not above 0.
    static QString percent(qint64 part, qint64 whole);
};

}  // namespace korval
