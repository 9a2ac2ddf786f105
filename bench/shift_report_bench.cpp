// The end-of-shift report of cashier "u0": a shift of 20,000 sales in a shop of 100,000,
// and shifts of 1,000 and of 20,000 sales in a shop of a million (the cashier's older
// sales lie outside the shift). The report as the cashier waits for it (its figures,
// then "session.pdf"); its figures alone, beside the same figures bare: the fastest
// careful road, one pass over the shift's rows through the shift's covering index,
// summed in the program (an SQL GROUP BY sorts every row first), then the refunded
// sales' types and the cashier's name read by key, checked equal to the application's
// to the cent; and the PDF alone, written from figures already summed.
// Measured (pinned to two cores shared with other builds, medians of 5 alternated runs,
// CPU time), figures against bare:
//   load 8.9: 12.2 ms / 8.5 (1.43x) for 20,000 of 100,000; 11.6 / 11.5 (1.01x) for
//     20,000 of a million; 1.07 / 0.50 (2.1x) for 1,000 of a million.
//   load 5.0: 18.7 / 14.8 (1.26x); 18.9 / 14.4 (1.31x); 0.97 / 0.70 (1.38x).
//   The whole report 29-30 ms for 20,000 sales and 10 ms for 1,000 (its PDF alone 8.6).
#include "bench/bench_support.h"
#include "bench/document_fixtures.h"
#include "bench/shop_files.h"
#include "korval_pos/services/database_service.h"
#include "korval_pos/services/helpers/devices/device_helper.h"
#include "korval_pos/services/helpers/sales/session_helper.h"
#include "korval_pos/services/shift_closing.h"
#include "korval_shared/documents/invoice_80.h"
#include "korval_shared/utils/session_utils.h"

#include <QGuiApplication>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>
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

// The report's figures alone, as the application reads and sums them.
SessionUtils productFigures(Shift& s)
{
    SessionUtils summary;
    summary.generateFromGroups(s.service->sessionHelper->shiftDocuments(s.session, s.end));
    return summary;
}

void BM_ShiftFigures(benchmark::State& state)
{
    Shift& s = shift(state.range(0), state.range(1));
    SessionUtils summary;
    for (auto _ : state) {
        summary = productFigures(s);
        benchmark::DoNotOptimize(summary);
    }
    expectTotal(s, summary.total);
}

// ---- the same figures bare ------------------------------------------------------------------

// The shift's figures in cents: every total the report prints.
struct BareFigures {
    long long cash = 0, ePayment = 0, onAccount = 0, tax = 0, paid = 0, returnsTotal = 0, returnsCount = 0;
    std::string userName;
    long long total() const { return cash + ePayment + onAccount; }
};

// The documents of one type (a refund's also of one refunded sale), summed as stored and
// by size: a refund comes off by its size whatever its stored sign.
struct BareGroup {
    std::string type;
    bool noType = false;
    bool refund = false;
    std::string invoice;  // a refund's sale
    long long count = 0;
    double total = 0, cash = 0, ePayment = 0, tax = 0, paid = 0;  // a refund's by size
    double storedTotal = 0;
    void add(sqlite3_stmt* row)
    {
        ++count;
        const double t = sqlite3_column_double(row, 2);
        storedTotal += t;
        const auto size = [this](double v) { return refund ? std::abs(v) : v; };
        total += size(t);
        cash += size(sqlite3_column_double(row, 3));
        ePayment += size(sqlite3_column_double(row, 4));
        tax += size(sqlite3_column_double(row, 5));
        paid += size(sqlite3_column_double(row, 6));  // none stored counts 0
    }
};

// One pass over the shift's rows through the shift's own covering index (no GROUP BY,
// which would sort them): each row added to its group, the last group used tried first;
// then the refunded sales' types, and the first document's cashier name, read by key.
class BareShift {
public:
    explicit BareShift(sqlite3* db)
        : m_rows(db, "SELECT type, invoiceId, total, cash, ePayment, tax, paid, rowid FROM sales "
                     "WHERE user = ?1 AND createdAt >= ?2 AND createdAt <= ?3 AND syncStatus != -2"),
          m_source(db, "SELECT type FROM sales WHERE id = ?1"),
          m_name(db, "SELECT userName FROM sales WHERE rowid = ?1")
    {
    }

    BareFigures figures(const std::string& user, const std::string& from, const std::string& to)
    {
        std::vector<BareGroup> groups;
        std::unordered_map<std::string, std::size_t> groupOf;
        std::size_t last = std::size_t(-1);
        long long firstRow = std::numeric_limits<long long>::max();
        std::string key;
        sqlite3_stmt* q = m_rows.stmt;
        sqlite3_bind_text(q, 1, user.data(), int(user.size()), SQLITE_STATIC);
        sqlite3_bind_text(q, 2, from.data(), int(from.size()), SQLITE_STATIC);
        sqlite3_bind_text(q, 3, to.data(), int(to.size()), SQLITE_STATIC);
        while (sqlite3_step(q) == SQLITE_ROW) {
            firstRow = std::min<long long>(firstRow, sqlite3_column_int64(q, 7));
            const bool noType = sqlite3_column_type(q, 0) == SQLITE_NULL;
            const std::string_view type(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)), std::size_t(sqlite3_column_bytes(q, 0)));
            const bool refund = !noType && (type == "Return" || type == "CreditNote");
            if (!refund && last < groups.size() && !groups[last].refund && groups[last].noType == noType && groups[last].type == type) {
                groups[last].add(q);
                continue;
            }
            const std::string_view invoice = refund ? std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(q, 1)),
                                                                       std::size_t(sqlite3_column_bytes(q, 1)))
                                                    : std::string_view();
            key.assign(noType ? "\1" : "");
            key.append(type);
            if (!invoice.empty()) key.append(1, '\0').append(invoice);
            auto it = groupOf.find(key);
            if (it == groupOf.end()) {
                it = groupOf.emplace(key, groups.size()).first;
                groups.push_back({.type = std::string(type), .noType = noType, .refund = refund, .invoice = std::string(invoice)});
            }
            last = it->second;
            groups[last].add(q);
        }
        sqlite3_reset(q);

        BareFigures out;
        const auto cents = [](double v) { return std::llround(v * 100); };
        // Refunds of different sales of one type are one group: rounded once, as one.
        std::map<std::pair<std::string, std::string>, BareGroup> refunds;
        for (BareGroup& g : groups) {
            if (!g.refund) {
                add(out, g.type, std::nullopt, cents(g.total), cents(g.cash), cents(g.ePayment), cents(g.tax), cents(g.paid));
                continue;
            }
            std::optional<std::string> source;
            if (!g.invoice.empty()) {
                sqlite3_bind_text(m_source.stmt, 1, g.invoice.data(), int(g.invoice.size()), SQLITE_STATIC);
                if (sqlite3_step(m_source.stmt) == SQLITE_ROW && sqlite3_column_type(m_source.stmt, 0) != SQLITE_NULL)
                    source = reinterpret_cast<const char*>(sqlite3_column_text(m_source.stmt, 0));
                sqlite3_reset(m_source.stmt);
            }
            BareGroup& r = refunds[{g.type, source ? "\1" + *source : std::string()}];
            r.count += g.count;
            r.total += g.total;
            r.cash += g.cash;
            r.ePayment += g.ePayment;
            r.tax += g.tax;
            r.paid += g.paid;
            r.storedTotal += g.storedTotal;
        }
        for (const auto& [key, r] : refunds) {
            const std::optional<std::string> source =
                key.second.empty() ? std::nullopt : std::optional<std::string>(key.second.substr(1));
            add(out, key.first, source, -cents(r.total), -cents(r.cash), -cents(r.ePayment), -cents(r.tax), -cents(r.paid));
            out.returnsTotal += cents(r.storedTotal);
            out.returnsCount += r.count;
        }
        if (firstRow != std::numeric_limits<long long>::max()) {
            sqlite3_bind_int64(m_name.stmt, 1, firstRow);
            if (sqlite3_step(m_name.stmt) == SQLITE_ROW && sqlite3_column_type(m_name.stmt, 0) == SQLITE_TEXT)
                out.userName = reinterpret_cast<const char*>(sqlite3_column_text(m_name.stmt, 0));
            sqlite3_reset(m_name.stmt);
        }
        return out;
    }

private:
    // Where a group's money went: a debit note on account; a refund back the way its
    // sale was paid (in cash, a return only its cash part, unless the sale was owed);
    // anything else by its own cash and e-payment parts, the rest on account.
    static void add(BareFigures& out, const std::string& type, const std::optional<std::string>& source, long long total,
                    long long cash, long long ePayment, long long tax, long long paid)
    {
        const bool paysNow = source && (*source == "Cash" || *source == "E-Payment" || *source == "Dual");
        const bool owed = source && *source == "Delayed";
        const bool refund = type == "Return" || type == "CreditNote";
        if (type == "DebitNote" || (refund && owed)) {
            out.onAccount += total;
        } else if (refund && paysNow) {
            const long long fromCash = type == "Return" ? cash : total;
            out.cash += fromCash;
            out.onAccount += total - fromCash;
        } else {
            out.cash += cash;
            out.ePayment += ePayment;
            out.onAccount += total - cash - ePayment;
        }
        out.tax += tax;
        out.paid += paid;
    }

    Statement m_rows, m_source, m_name;
};

// The application's figures are the bare ones, to the cent.
void expectSame(const SessionUtils& product, const BareFigures& bare, const QString& user)
{
    const auto cents = [](double v) { return std::llround(v * 100); };
    const bool same = cents(product.cash) == bare.cash && cents(product.ePayment) == bare.ePayment &&
                      cents(product.delayed) == bare.onAccount && cents(product.tax) == bare.tax &&
                      cents(product.total) == bare.total() && cents(product.paid) == bare.paid &&
                      cents(product.returnsTotal) == bare.returnsTotal && product.returnsCount == bare.returnsCount &&
                      product.userRows.size() == 1 && product.userRows[0].user == user &&
                      ss(product.userRows[0].userName) == bare.userName && cents(product.userRows[0].cash) == bare.cash &&
                      cents(product.userRows[0].ePayment) == bare.ePayment && cents(product.userRows[0].tax) == bare.tax;
    if (!same) throw std::runtime_error("the bare figures differ from the application's");
}

void BM_BareShiftFigures(benchmark::State& state)
{
    Shift& s = shift(state.range(0), state.range(1));
    BareShift bare(s.service->database().handle());
    const std::string user = ss(s.session.user);
    BareFigures figures;
    for (auto _ : state) {
        figures = bare.figures(user, s.from, s.to);
        benchmark::DoNotOptimize(figures);
    }
    expectSame(productFigures(s), figures, s.session.user);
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
BENCHMARK(BM_ShiftFigures)->Apply(shifts);
BENCHMARK(BM_BareShiftFigures)->Apply(shifts);
BENCHMARK(BM_ShiftReportPdfOnly)->Apply(shifts);

int main(int argc, char** argv)
{
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    return korval::bench::runBenchmarks<QGuiApplication>(argc, argv);
}
