#pragma once
// The figures of a work shift, from its user's sale documents of its time span: the
// shift's totals and one row per user. The shift report prints them; its totals of
// cash, e-payment and tax are the sums of the user rows.
//
// Every document falls in the payment rows by how its money moved, as its journal entry
// books it: a sale by its cash and e-payment parts, the rest on account; a return or
// credit note of a sale paid now comes out of the cash, of a sale on account off the
// account; a debit note goes where it was paid: into the till, or owed by its customer.
// So cash + e-payment + on account is the total,
// and the tax is what the VAT account took from the shift's documents.
#include "korval_shared/models/sell.h"

#include <QHash>
#include <QString>

#include <optional>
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

// Documents of one user, type and corrected sale's type (refunds only), summed in cents:
// the shift's figures as the database adds them up. Amounts are signed as the shift
// counts them (returns and credit notes come off whatever their stored sign);
// storedTotal is their total as stored.
struct ShiftDocuments {
    QString user;
    QString userName;  // of the user's first document
    QString type;
    std::optional<QString> sourceType;
    long long count = 0;
    long long total = 0;
    long long cash = 0;
    long long ePayment = 0;
    long long tax = 0;
    long long paid = 0;
    long long storedTotal = 0;
};

class SessionUtils {
public:
    // Sums over every document; returns and credit notes come off.
    double total = 0;
    double cash = 0;
    double tax = 0;
    double ePayment = 0;
    double delayed = 0;  // on account: what the customers' accounts took
    double paid = 0;     // an absent amount paid counts 0
    // Returns and credit notes also on their own, as stored.
    double returnsTotal = 0;
    int returnsCount = 0;
    // In the order users first occur; a user keeps the name of their first document.
    std::vector<SessionData> userRows;

    // Replaces every figure with those of `sales`. Types are compared exactly as stored.
    // `sourceTypes`: the type of each corrected sale by id; a return or credit note whose
    // sale is not known there counts by its own stored payments.
    void generateData(const std::vector<Sell>& sales, const QHash<QString, QString>& sourceTypes = {});
    // The same figures from the documents summed in groups, in the order their users
    // first occur.
    void generateFromGroups(const std::vector<ShiftDocuments>& groups);

    // How the money of one document moved, signed as the shift counts it.
    struct MoneyRows {
        double cash = 0;
        double ePayment = 0;
        double onAccount = 0;
    };
    static MoneyRows moneyRows(const Sell& document, const std::optional<QString>& sourceType);
    // Where a document's money went: its own cash and e-payment parts (the rest on
    // account; so a sale and a debit note), all of it from the cash, or all of it on
    // account.
    enum class MoneyRoute { ByPayments, AllCash, AllOnAccount };
    static MoneyRoute moneyRoute(const QString& type, const std::optional<QString>& sourceType);

    // True for "Return" and "CreditNote": money that went back to the customer.
    static bool isRefund(const QString& type);
};

}  // namespace korval
