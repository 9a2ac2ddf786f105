// The customers list's search among 20,000 customers: one page of 12 and the count of
// all matches, for a digit found in most numbers ("5"), a name fragment ("Customer 1234"),
// a whole phone number and a text that matches nothing, beside the same two statements
// done bare. Goal: 20 ms at the median for each.
#include "bench/bench_support.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"

#include <stdexcept>

namespace {

using namespace korval;
using korval::bench::Statement;

constexpr int kCustomers = 20000;
const char* const kTyped[] = {"5", "Customer 1234", "0912012345", "zzz"};

DatabaseService& customersShop()
{
    return bench::sharedStore([](DatabaseService& service) {
        SqliteDatabase& db = service.database();
        Account parent{.id = QStringLiteral("acc-125"), .name = QStringLiteral("العملاء"), .accountNo = QStringLiteral("125"),
                       .isGeneral = true, .type = QStringLiteral("debtor"), .subType = QStringLiteral("customer")};
        db.insert(QStringLiteral("accounts"), parent.toMap());
        for (int n = 1; n <= kCustomers; ++n) {
            Account a{.id = QStringLiteral("c%1").arg(n, 8, 10, QLatin1Char('0')),
                      .name = QStringLiteral("Customer %1").arg(n),
                      .accountNo = QStringLiteral("1250%1").arg(n),
                      .type = QStringLiteral("debtor"),
                      .subType = QStringLiteral("customer"),
                      .phone = QStringLiteral("0912%1").arg(n, 6, 10, QLatin1Char('0')),
                      .balance = (n % 7) * 10.0,
                      .parentNo = QStringLiteral("125")};
            db.insert(QStringLiteral("accounts"), a.toMap());
        }
    });
}

void BM_CustomersSearch(benchmark::State& state)
{
    AccountHelper& accounts = *customersShop().accountHelper;
    const ListQuery query{.text = QString::fromUtf8(kTyped[state.range(0)])};
    for (auto _ : state) {
        const ListPage<Account> page = accounts.listChildAccounts(QStringLiteral("125"), query);
        benchmark::DoNotOptimize(page.rows.data());
        benchmark::DoNotOptimize(page.total);
    }
}

// The page and the count as the list asks for them, without the application's layers.
void BM_RawCustomersSearch(benchmark::State& state)
{
    sqlite3* db = customersShop().database().handle();
    const char* const where =
        " FROM accounts WHERE parentNo = ?1 AND (accountNo LIKE ?2 ESCAPE '\\' OR name LIKE ?2 ESCAPE '\\'"
        " OR phone = ?3 OR taxNo = ?3)";
    Statement page(db, std::string("SELECT *") + where + " ORDER BY id DESC LIMIT 12 OFFSET 0");
    Statement count(db, std::string("SELECT COUNT(*)") + where);
    const std::string text = kTyped[state.range(0)];
    for (Statement* s : {&page, &count}) s->bindAll({"125", "%" + text + "%", text}, 3);
    for (auto _ : state) {
        benchmark::DoNotOptimize(page.drain());
        benchmark::DoNotOptimize(count.drain());
    }
}

BENCHMARK(BM_CustomersSearch)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawCustomersSearch)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return korval::bench::runBenchmarks(argc, argv); }
