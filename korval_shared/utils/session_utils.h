#pragma once
// The figures of a work shift, from its user's sale documents of its time span: the
// shift's totals and one row per user. The shift report prints them; its totals of
// cash, e-payment and tax are the sums of the user rows.
#include "korval_shared/models/sell.h"

#include <QString>

#include <vector>

namespace korval {

// One user's takings in the shift; returns and credit notes count against them.
struct SessionData {
    QString user;  // the user's id
    QString userName;
    double cash = 0;
    double tax = 0;
    double ePayment = 0;
};

class SessionUtils {
public:
    // Sums over every document; returns and credit notes come off.
    double total = 0;
    double cash = 0;
    double tax = 0;
    double ePayment = 0;
    double delayed = 0;  // the totals of "Delayed" sales
    double paid = 0;     // an absent amount paid counts 0
    // Returns and credit notes also on their own, as stored.
    double returnsTotal = 0;
    int returnsCount = 0;
    // In the order users first occur; a user keeps the name of their first document.
    std::vector<SessionData> userRows;

    // Replaces every figure with those of `sales`. Types are compared exactly as stored.
    void generateData(const std::vector<Sell>& sales);

    // True for "Return" and "CreditNote": money that went back to the customer.
    static bool isRefund(const QString& type);
};

}  // namespace korval
