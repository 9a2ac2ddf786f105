#pragma once
// What a sale posts to in the benchmarks' shops: the device record with its counters at
// zero (tax 15 %) and the chart of the fixed accounts a sale reaches.
#include "korval_pos/services/sqlite_database.h"
#include "korval_shared/models/account.h"
#include "korval_shared/models/device.h"
#include "korval_shared/utils/json.h"

#include <tuple>

namespace korval::bench {

inline Device postingDevice(const QString& shopName)
{
    Device d;
    d.id = QStringLiteral("dev1");
    d.uuid = QStringLiteral("uuid-1");
    d.shopName = shopName;
    d.currentSell = d.currentBuy = d.currentBond = QStringLiteral("000000000");
    d.taxPerc = 15;
    return d;
}

// Writes the device and the accounts, in the caller's transaction when there is one.
inline void seedPostingShop(SqliteDatabase& db, const Device& d)
{
    Json device = d.toMap();
    device["syncStatus"] = 1;
    db.insert(QStringLiteral("device"), device);
    for (const auto& [no, type, parent] :
         {std::tuple{"1", "debtor", (const char*)nullptr}, {"12", "debtor", "1"}, {"121", "debtor", "12"},
          {"12101", "debtor", "121"}, {"12102", "debtor", "121"}, {"125", "debtor", "12"},
          {"2", "creditor", nullptr}, {"21", "creditor", "2"}, {"216", "creditor", "21"},
          {"4", "creditor", nullptr}, {"42", "creditor", "4"}, {"421", "creditor", "42"},
          {"422", "debtor", "42"}, {"423", "debtor", "42"}}) {
        Account a;
        a.id = QStringLiteral("acc-") + QLatin1String(no);
        a.accountNo = QLatin1String(no);
        a.name = QLatin1String(no);
        a.type = QLatin1String(type);
        if (parent) a.parentNo = QLatin1String(parent);
        db.insert(QStringLiteral("accounts"), a.toMap());
    }
}

}  // namespace korval::bench
