// The end-of-shift report of cashier "u0": a shift of 20,000 sales in a shop of 100,000,
// and shifts of 1,000 and of 20,000 sales in a shop of a million (the cashier's older
// sales lie outside the shift). The report as the cashier waits for it (its figures,
// then "session.pdf"), beside the same figures from bare statements: one SQL aggregate,
// and the header rows read and summed in the program, each as the planner reads them
// (through the cashier's index) and the aggregate also through the time index, since a
// shift is a span of time; and the PDF alone, written from figures already summed,
// which the report costs whatever way its figures are read.
#include "bench/bench_support.h"
#include "bench/document_fixtures.h"
#include "bench/shop_files.h"
#include "korval_pos/services/database_service.h"
#include "korval_pos/services/helpers/devices/device_helper.h"
#include "korval_pos/services/shift_closing.h"
#include "korval_shared/documents/invoice_80.h"
#include "korval_shared/utils/session_utils.h"

#include <QGuiApplication>

#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>

namespace {

using namespace korval;
using korval::bench::Statement;

struct Shift {
    DatabaseService* service = nullptr;
    std::optional<Device> shop;
    Session session;
    DateTime end;
    std::string from, to;  // the window as stored
};

// The shop's service, kept for the whole program; the shift of u0's last `sales` sales.
Shift& shift(long long shopSales, long long sales)
{
    static auto* services = new std::map<long long, std::unique_ptr<DatabaseService>>;
    static auto* shifts = new std::map<std::pair<long long, long long>, Shift>;
    auto& service = (*services)[shopSales];
    if (!service) {
        service = DatabaseService::openAt(bench::salesShop(shopSales));
    }
    Shift& s = (*shifts)[{shopSales, sales}];
    if (!s.service) {
        SqliteDatabase& db = service->database();
        const auto first = db.queryOne(
            QStringLiteral("SELECT createdAt FROM sales WHERE user = 'u0' ORDER BY createdAt DESC LIMIT 1 OFFSET ?"),
            {Json(sales - 1)});
        const auto last = db.queryOne(QStringLiteral("SELECT MAX(createdAt) AS at FROM sales"));
        if (!first || !last) throw std::runtime_error("the shop has too few sales for the shift");
        s.from = (*first)["createdAt"].get<std::string>();
        s.to = (*last)["at"].get<std::string>();
        s.session = Session{.id = QStringLiteral("shift-u0"), .user = QStringLiteral("u0"), .userName = QStringLiteral("Cashier 0"),
                            .started = *DateTime::parse(qs(s.from))};
        s.end = *DateTime::parse(qs(s.to));
        if (s.session.started.toIso() != qs(s.from) || s.end.toIso() != qs(s.to))
            throw std::runtime_error("the shift's times do not read back as stored");
        s.service = service.get();
        s.shop = service->deviceHelper->getDevice();
        s.shop->shopNameEn = QStringLiteral("Korval Market");
    }
    return s;
}

// The header figures summed as the report adds them: refunds come off.
struct Figures {
    double cash = 0, tax = 0, ePayment = 0, total = 0, paid = 0;
    // The row's type, then cash, tax, e-payment, total and paid from column `first`.
    void add(sqlite3_stmt* row, int typeColumn, int first)
    {
        const char* type = reinterpret_cast<const char*>(sqlite3_column_text(row, typeColumn));
        const double sign = std::strcmp(type, "Return") == 0 || std::strcmp(type, "CreditNote") == 0 ? -1 : 1;
        cash += sign * std::abs(sqlite3_column_double(row, first));
        tax += sign * std::abs(sqlite3_column_double(row, first + 1));
        ePayment += sign * std::abs(sqlite3_column_double(row, first + 2));
        total += sign * std::abs(sqlite3_column_double(row, first + 3));
        paid += sign * std::abs(sqlite3_column_double(row, first + 4));
    }
};

// What every variant must come to: the shift's total.
void expectTotal(Shift& s, double total)
{
    Statement sum(s.service->database().handle(),
                  "SELECT SUM(total) FROM sales WHERE user = 'u0' AND createdAt >= ?1 AND createdAt <= ?2");
    sum.bind(1, Json(s.from));
    sum.bind(2, Json(s.to));
    sqlite3_step(sum.stmt);
    const double expected = sqlite3_column_double(sum.stmt, 0);
    sqlite3_reset(sum.stmt);
    if (std::abs(expected - total) > 0.005 * std::max(1.0, std::abs(expected)) || expected <= 0)
        throw std::runtime_error("the shift's figures differ from the stored sales");
}

void BM_ShiftReport(benchmark::State& state)
{
    Shift& s = shift(state.range(0), state.range(1));
    SessionUtils summary;
    for (auto _ : state) benchmark::DoNotOptimize(writeShiftReport(*s.service->sessionHelper, s.shop, s.session, s.end, summary));
    expectTotal(s, summary.total);
}

// The header figures of the shift in one SQL aggregate, by type; refunds come off.
void rawAggregate(benchmark::State& state, const char* index)
{
    Shift& s = shift(state.range(0), state.range(1));
    Statement sums(s.service->database().handle(),
                   std::string("SELECT type, SUM(cash), SUM(tax), SUM(ePayment), SUM(total), SUM(COALESCE(paid, 0)), COUNT(*), "
                               "MIN(userName) FROM sales ") + index +
                       " WHERE user = ?1 AND createdAt >= ?2 AND createdAt <= ?3 AND syncStatus != -2 GROUP BY type");
    sums.bind(1, Json("u0"));
    sums.bind(2, Json(s.from));
    sums.bind(3, Json(s.to));
    Figures figures;
    for (auto _ : state) {
        figures = {};
        while (sqlite3_step(sums.stmt) == SQLITE_ROW) figures.add(sums.stmt, 0, 1);
        sqlite3_reset(sums.stmt);
        benchmark::DoNotOptimize(figures);
    }
    expectTotal(s, figures.total);
}

void BM_RawShiftAggregate(benchmark::State& state) { rawAggregate(state, ""); }
void BM_RawShiftAggregateByTime(benchmark::State& state) { rawAggregate(state, "INDEXED BY idx_sales_createdAt"); }

// The header rows of the shift read bare and summed by the program.
void BM_RawShiftRowsSummed(benchmark::State& state)
{
    Shift& s = shift(state.range(0), state.range(1));
    Statement rows(s.service->database().handle(),
                   "SELECT user, userName, type, cash, tax, ePayment, total, paid FROM sales "
                   "WHERE user = ?1 AND createdAt >= ?2 AND createdAt <= ?3 AND syncStatus != -2");
    rows.bind(1, Json("u0"));
    rows.bind(2, Json(s.from));
    rows.bind(3, Json(s.to));
    Figures figures;
    for (auto _ : state) {
        figures = {};
        while (sqlite3_step(rows.stmt) == SQLITE_ROW) {
            figures.add(rows.stmt, 2, 3);
            benchmark::DoNotOptimize(sqlite3_column_text(rows.stmt, 1));
        }
        sqlite3_reset(rows.stmt);
        benchmark::DoNotOptimize(figures);
    }
    expectTotal(s, figures.total);
}

// "session.pdf" from figures already summed: the part of the report that does not read.
void BM_ShiftReportPdfOnly(benchmark::State& state)
{
    Shift& s = shift(state.range(0), state.range(1));
    SessionUtils summary;
    writeShiftReport(*s.service->sessionHelper, s.shop, s.session, s.end, summary);
    const QByteArray font = pdf::bundledFont(pdf::BundledFont::Regular);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Invoice80::createSession(QStringLiteral("ج.س"), *s.shop, s.end, font, summary, s.session.started));
}

void shifts(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"shop", "shift"})->Args({100'000, 20'000})->Args({1'000'000, 1'000})->Args({1'000'000, 20'000})
        ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->MinTime(0.1);
}

}  // namespace

BENCHMARK(BM_ShiftReport)->Apply(shifts);
BENCHMARK(BM_RawShiftAggregate)->Apply(shifts);
BENCHMARK(BM_RawShiftAggregateByTime)->Apply(shifts);
BENCHMARK(BM_RawShiftRowsSummed)->Apply(shifts);
BENCHMARK(BM_ShiftReportPdfOnly)->Apply(shifts);

int main(int argc, char** argv)
{
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    return korval::bench::runBenchmarks<QGuiApplication>(argc, argv);
}
