#pragma once
// The cash-flow statement of a range in three forms: the statement (items by activity,
// their totals, the net change between beginning and ending cash), the detailed list
// (each activity's items in a dated table) and the analysis (inflows, outflows, the
// operating margin, the shares and the verdict lines). Arabic, A4, right to left; each
// flows on to further pages when its rows need them.
#include "korval_shared/documents/statements/statement_sheet.h"
#include "korval_shared/models/account.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <array>
#include <vector>

namespace korval {

enum class CashActivity { Operating, Investing, Financing };

// Cash moved by one entry or voucher against one account that is not cash, classified
// and described by that account.
struct CashFlowItem {
    QDate date;
    QString counterpart;  // that account's name; empty when it is not in the chart
    qint64 cents = 0;     // into cash positive, out negative
    CashActivity activity = CashActivity::Operating;

    bool isInflow() const { return cents > 0; }
};

struct CashFlowContent {
    statement_sheet::Period period;
    std::vector<CashFlowItem> items;  // in ledger order
    qint64 beginningCash = 0;
    qint64 endingCash = 0;

    qint64 total(CashActivity activity) const;
    qint64 netChange() const;
    qint64 inflows() const;
    qint64 outflows() const;  // positive
};

class CashFlowDocument {
public:
    // "statement", "detailed" or any other value for the analysis.
    static QByteArray pdf(const CashFlowContent& content, const QString& reportType, const QByteArray& font);
    // The activity of a movement of cash against this account: the first rule it meets
    // (profit and loss or trading, customers and suppliers: operating; fixed assets and
    // investments: investing; equity and loans: financing; else operating).
    static CashActivity activityOf(const Account& counterpart);
    // "تحصيل من <name>" or "دفع إلى <name>".
    static QString description(const CashFlowItem& item);
    // An activity's share of the net change, "12.5", or "0.0" when nothing changed.
    static QString share(qint64 activityCents, qint64 netChangeCents);
    // The operating total over the inflows, as a percentage with one decimal.
    static double operatingMargin(const CashFlowContent& content);
    // The net change over the beginning cash, two decimals.
    static double cashTurnover(const CashFlowContent& content);
};

}  // namespace korval
