/*
 * Keeps a fixed table of accounts, turns it into Account values and stores them for tests.
 * standardChartOfAccounts converts the rows in table order, and seedStandardChart hands the
 * results one by one to createAccount within a single transaction. The order of the table is
 * therefore the order of storing, and a new row belongs below its parent's row.
 */
#include "test_fixtures/standard_chart.h"

#include "korval_pos/services/database_service.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_pos/services/sync/sync_service.h"
#include "test_fixtures/shop_owner.h"

#include <stdexcept>

namespace korval::test {

namespace {

// The table fills these fields by position, so their order here must match the rows. The texts are
// UTF-8 literals, converted only when the accounts are built.
struct ChartRow {
    const char* accountNo;
    const char* name;
    const char* type;
    const char* subType;
    const char* parentNo;  // none for a root
    bool isPrimary;        // a heading that takes sub-accounts
};

// Roots are the general accounts. Contra accounts (returns, discounts) sit on the
// opposite side of their group.
const ChartRow kChart[] = {
    {"1", "الأصول", "debtor", "budget", nullptr, true},
    {"12", "الأصول المتداولة", "debtor", "budget", "1", true},
    {"121", "النقدية", "debtor", "cash", "12", true},
    {"12101", "الخزينة الرئيسية", "debtor", "cash", "121", false},
    {"12102", "الدفع الإلكتروني", "debtor", "bank", "121", false},
    {"125", "العملاء", "debtor", "customer", "12", true},
    {"128", "أرصدة مدينة أخرى", "debtor", "budget", "12", true},
    {"12801", "السلف", "debtor", "budget", "128", true},
    {"2", "الخصوم", "creditor", "budget", nullptr, true},
    {"21", "الخصوم المتداولة", "creditor", "budget", "2", true},
    {"211", "الموردون", "creditor", "supplier", "21", true},
    {"216", "ضريبة القيمة المضافة", "creditor", "budget", "21", false},
    {"4", "الإيرادات", "creditor", "profits_and_losses", nullptr, true},
    {"42", "صافي المبيعات", "creditor", "trading", "4", true},
    {"421", "المبيعات", "creditor", "trading", "42", false},
    {"422", "مردودات المبيعات", "debtor", "trading", "42", false},
    {"423", "خصم المبيعات", "debtor", "trading", "42", false},
    {"5", "المصروفات", "debtor", "profits_and_losses", nullptr, true},
    {"51", "المصروفات العمومية", "debtor", "profits_and_losses", "5", true},
    {"511", "الرواتب", "debtor", "profits_and_losses", "51", true},
    {"518", "النثريات", "debtor", "profits_and_losses", "51", true},
    {"52", "مردودات المشتريات", "creditor", "trading", "5", true},
    {"521", "مردودات المشتريات", "creditor", "trading", "52", false},
    {"54", "صافي المشتريات", "debtor", "trading", "5", true},
    {"541", "المشتريات", "debtor", "trading", "54", false},
};

}  // namespace

// Depends on the number alone, so a test can name "acc-12101" without looking the account up.
QString standardAccountId(const QString& accountNo) { return QStringLiteral("acc-") + accountNo; }

std::vector<Account> standardChartOfAccounts()
{
    std::vector<Account> out;
    for (const ChartRow& r : kChart) {
        Account a;
        a.accountNo = QString::fromUtf8(r.accountNo);
        a.id = standardAccountId(a.accountNo);
        a.name = QString::fromUtf8(r.name);
        a.type = QString::fromUtf8(r.type);
        a.subType = QString::fromUtf8(r.subType);
        // The parent is given by number, not by id: "12101" gets parentNo "121". A root keeps the
        // default of Account.
        if (r.parentNo) a.parentNo = QString::fromUtf8(r.parentNo);
        // Derived rather than listed: true just for the rows without a parent, "1", "2", "4" and
        // "5".
        a.isGeneral = r.parentNo == nullptr;
        a.isPrimary = r.isPrimary;
        out.push_back(a);
    }
    return out;
}

std::vector<Account> seedStandardChart(DatabaseService& service)
{
    std::vector<Account> stored;
    service.database().writeFromCloud([&] {
        SqliteDatabase::Transaction tx(service.database());
        for (const Account& a : standardChartOfAccounts()) {
            auto saved = service.accountHelper->createAccount(shopOwner(), a);
            // Throwing here skips the commit below, so a chart stored in part is never committed.
            if (!saved) throw std::runtime_error("standard chart: account " + a.accountNo.toStdString() + " not stored");
            // Keeps what createAccount returned, not the input, so callers see the accounts as
            // stored.
            stored.push_back(*saved);
        }
        tx.commit();
    });
    return stored;
}

}  // namespace korval::test
