#pragma once
// One accounting period: its dates and state, the account balances when it opened
// and closed, and the totals worked out at closing.
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/json_fwd.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace korval {

// Account key -> balance.
using BalanceMap = QMap<QString, double>;

struct FinancialPeriod {
    std::optional<QString> id{};
    QString periodName{};
    DateTime startDate{};  // 00:00 of the first day
    DateTime endDate{};    // 00:00 of the last day
    QString status{};      // "open", "closed" or "locked"
    BalanceMap openingBalances{};
    BalanceMap closingBalances{};
    double totalRevenue = 0;
    double totalExpenses = 0;
    double netIncome = 0;
    double totalAssets = 0;
    double totalLiabilities = 0;
    double totalEquity = 0;
    std::optional<QString> closedBy{};
    std::optional<DateTime> closedAt{};
    std::optional<QString> notes{};
    double beginningInventoryValue = 0;
    std::optional<double> endingInventoryValue{};
    std::optional<QString> endingInventoryNote{};
    QStringList adjustmentEntries{};
    bool isYearEnd = false;
    DateTime createdAt{};
    int syncStatus = 0;
    DateTime lastModified = DateTime::now();

    static FinancialPeriod fromMap(const Json& row);
    Json toMap() const;
    static FinancialPeriod fromServer(const Json& doc);
    // The period's only cloud document, for both the create and the update call.
    Json toServerCreate() const;

    bool isOpen() const { return status == QLatin1String("open"); }
    bool isClosed() const { return status == QLatin1String("closed"); }
    bool isLocked() const { return status == QLatin1String("locked"); }
};

struct PeriodDates {
    DateTime startDate{};
    DateTime endDate{};
};

// Making the next open period.
class FinancialPeriodDatabase {
public:
    static FinancialPeriod createPeriod(const DateTime& startDate, const DateTime& endDate,
                                        const BalanceMap& openingBalances, bool isYearEnd);
    // Always Arabic, whatever the active language.
    static QString generatePeriodName(const DateTime& startDate, const DateTime& endDate, bool isYearEnd);
    // The months after the last closing's month, as local dates at 00:00.
    static PeriodDates calculateNextPeriod(const DateTime& lastClosingDate, int months);
};

}  // namespace korval
