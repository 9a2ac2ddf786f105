#pragma once
// One entry of the chart of accounts; customers, suppliers and employees are
// accounts too. The chart is a tree by number: parentNo holds the parent's accountNo.
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/json_fwd.h"

#include <QString>

#include <optional>

namespace korval {

struct Account {
    std::optional<QString> id{};
    QString name{};
    QString accountNo{};  // first digit is the class: 1 assets ... 5 expenses
    bool isGeneral = false;
    bool isPrimary = false;
    QString type{};  // "debtor" or "creditor": the side on which the balance grows
    QString subType{};
    std::optional<QString> phone{};
    double balance = 0;
    double creditLimit = 0;
    std::optional<QString> taxNo{};
    std::optional<QString> parentNo{};
    std::optional<QString> relatedTo{};
    std::optional<QString> address{};
    bool archived = false;
    int syncStatus = 0;
    DateTime lastModified = DateTime::now();

    static Account fromMap(const Json& row);
    Json toMap() const;
    static Account fromServer(const Json& doc);
    // The local balance never reaches the cloud: 0 on create, left out on update.
    Json toServerCreate() const;
    Json toServerUpdate() const;
};

}  // namespace korval
