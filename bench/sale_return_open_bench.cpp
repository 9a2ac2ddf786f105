// Opening the return dialog of one sale among 100,000 sales of five lines each (500,000
// lines), a tenth of them partly returned: what it reads is what each line has left, what
// it was paid after its notes and what returns and credit notes gave back so far
// (target: 50 ms at the median), beside the same reads with bare SQLite statements.
#include "bench/bench_support.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"

#include <stdexcept>

namespace {

using namespace korval;
using korval::bench::Statement;

constexpr int kSales = 100000;
constexpr int kLines = 5;
// The sale whose dialog opens: it has two returns.
const QString kTarget = QStringLiteral("s-%1").arg(50000, 7, 10, QLatin1Char('0'));

QString saleId(int i) { return QStringLiteral("s-%1").arg(i, 7, 10, QLatin1Char('0')); }

DatabaseService& shop()
{
    return korval::bench::sharedStore([](DatabaseService& service) {
        SqliteDatabase& db = service.database();
        const auto insertSale = [&](const QString& id, const QString& type, const QString& invoiceId, double total) {
            db.execute(QStringLiteral("INSERT INTO sales (id, invoiceId, invoiceNo, type, total, cash, tax, createdAt)"
                                      " VALUES (?, ?, ?, ?, ?, ?, 0, '2026-12-01T10:00:00.000')"),
                       {jText(id), invoiceId.isEmpty() ? Json() : jText(invoiceId), jText(id), jText(type), total, total});
        };
        const auto insertLine = [&](const QString& id, const QString& invoiceId, int line, double qty,
                                    const QString& sourceLineId) {
            db.execute(QStringLiteral("INSERT INTO sales_items (id, item, unit, name, qty, price, tax, invoiceId, sourceLineId)"
                                      " VALUES (?, ?, ?, 'Tea', ?, 10, 1.5, ?, ?)"),
                       {jText(id), jText(QStringLiteral("item-%1").arg(line)), jText(QStringLiteral("unit-%1").arg(line)),
                        qty, jText(invoiceId), sourceLineId.isEmpty() ? Json() : jText(sourceLineId)});
        };
        int returns = 0;
        for (int i = 0; i + returns < kSales; ++i) {
            const QString id = saleId(i);
            insertSale(id, QStringLiteral("Cash"), QString(), kLines * 3 * 11.5);
            for (int l = 0; l < kLines; ++l) insertLine(id + QStringLiteral("-%1").arg(l), id, l, 3, QString());
            if (i % 10 != 0 && id != kTarget) continue;
            // One unit of the first line back; the target sale has a second return.
            for (int r = 0; r < (id == kTarget ? 2 : 1); ++r) {
                const QString back = id + QStringLiteral("-r%1").arg(r);
                insertSale(back, QStringLiteral("Return"), id, -11.5);
                insertLine(back + QStringLiteral("-0"), back, 0, -1, id + QStringLiteral("-0"));
                ++returns;
            }
        }
    });
}

void BM_OpenReturnDialog(benchmark::State& state)
{
    SalesHelper& sales = *shop().salesHelper;
    const Sell sale = *sales.findSale(kTarget);
    for (auto _ : state) {
        const SalesHelper::ReturnBasis basis = sales.returnBasis(sale);
        if (basis.lines.at(0).returnedQty != 2 || basis.earlier != 23) throw std::runtime_error("unexpected");
        benchmark::DoNotOptimize(basis);
    }
}

void BM_RawOpenReturnDialog(benchmark::State& state)
{
    sqlite3* db = shop().database().handle();
    Statement returns(db, "SELECT * FROM sales WHERE invoiceId = ? AND type = 'Return'");
    Statement lines(db, "SELECT * FROM sales_items WHERE invoiceId IN "
                        "(SELECT id FROM sales WHERE invoiceId = ? AND type = 'Return') ORDER BY rowid");
    Statement given(db, "SELECT TOTAL(ABS(total)) FROM sales WHERE invoiceId = ? AND type IN ('Return', 'CreditNote')");
    const std::string target = kTarget.toStdString();
    for (Statement* s : {&returns, &lines, &given}) s->bind(1, target);
    for (auto _ : state) {
        if (returns.drain() != 2 || lines.drain() != 2 || given.drain() != 1) throw std::runtime_error("unexpected raw");
    }
}

}  // namespace

BENCHMARK(BM_OpenReturnDialog)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RawOpenReturnDialog)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) { return korval::bench::runBenchmarks(argc, argv); }
