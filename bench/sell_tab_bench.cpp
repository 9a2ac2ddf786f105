// Cost of what the sell tabs do on every change: pricing a 200-line tab again (the cart
// discount spread, percent fees recomputed, the totals) beside the same pricing done
// once on a plain vector of lines (the same spread, fee and line figures, no tab); and
// saving a 100-line table order (the order row, its lines replaced, its fees,
// one transaction) beside the same writes as bare SQLite statements. Goals: the totals
// within 2 ms and the save within 20 ms at the median.
#include "bench/bench_support.h"
#include "korval_pos/providers/open_order_saver.h"
#include "korval_pos/providers/sell_tabs_provider.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_shared/documents/document_totals.h"
#include "korval_shared/models/sell_item_list.h"
#include "korval_shared/utils/extensions.h"
#include "korval_shared/utils/bson_id.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace {

using namespace korval;
using korval::bench::Statement;

std::vector<SellItem> linesOf(int count, int round = 0)
{
    std::vector<SellItem> lines;
    for (int i = 0; i < count; ++i) {
        const double price = 5 + (i * 37 % 200) / 4.0;
        lines.push_back(SellItem{.item = QStringLiteral("item-%1").arg(i), .name = QStringLiteral("Item %1").arg(i),
                                 .unit = QStringLiteral("unit-%1").arg(i), .unitName = QStringLiteral("Piece"),
                                 .qty = static_cast<double>(1 + (i + round) % 4), .price = price, .tax = price * 0.15,
                                 .discount = i % 7 == 0 ? 0.5 : 0});
    }
    return lines;
}

const FeeDefinition kServiceFee{.name = QStringLiteral("Service"), .calcMode = QStringLiteral("percentOfGross"),
                                .percent = 10, .taxable = true};

void BM_TabRepriceAndTotals(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    SellTabsProvider tabs;
    tabs.createTab();
    tabs.updateActiveTabItems(linesOf(count));
    tabs.applyFeeToActiveTab(kServiceFee);
    tabs.updateActiveTabDiscount(QStringLiteral("100.00"));
    const std::vector<SellItem> changed[2] = {linesOf(count, 1), linesOf(count, 2)};
    int round = 0;
    for (auto _ : state) {
        tabs.updateActiveTabItems(changed[++round % 2]);
        benchmark::DoNotOptimize(tabs.totals(*tabs.activeTab()).totalDue);
    }
}

// The same pricing once on a plain vector: the cart discount spread over the lines, the
// percent fee from their net and tax, the totals from each line's figures. It must come
// to what the tab shows.
void BM_RawReprice(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::vector<SellItem> changed[2] = {linesOf(count, 1), linesOf(count, 2)};
    SellTabsProvider tabs;
    tabs.createTab();
    tabs.updateActiveTabItems(linesOf(count));
    tabs.applyFeeToActiveTab(kServiceFee);
    tabs.updateActiveTabDiscount(QStringLiteral("100.00"));
    const double cart = tabs.totals(*tabs.activeTab()).cartDiscount;
    const auto price = [&](const std::vector<SellItem>& given) {
        const std::vector<SellItem> lines = SellTabsProvider::spreadDiscount(given, cart);
        double linesTotal = 0;
        for (const SellItem& line : lines) linesTotal += saleLineFigures(line).total;
        const SellFee fee = SellFee::fromCatalog(kServiceFee, SellItemList::totalNet(lines), SellItemList::totalTax(lines), 0);
        return roundMoney(roundMoney(linesTotal) + roundMoney(fee.amount + fee.tax));
    };
    tabs.updateActiveTabItems(changed[1]);
    if (std::abs(price(changed[1]) - tabs.totals(*tabs.activeTab()).totalDue) > 0.001)
        throw std::runtime_error("the plain pricing differs from the tab's");
    int round = 0;
    for (auto _ : state) benchmark::DoNotOptimize(price(changed[++round % 2]));
}

DatabaseService& store() { return korval::bench::sharedStore(); }

void BM_OpenOrderSave(benchmark::State& state)
{
    DatabaseService& service = store();
    const int count = static_cast<int>(state.range(0));
    SellTabsProvider tabs;
    tabs.attachStore(service.feeDefinitionHelper.get(), service.salesHelper.get());
    // The orders are saved for a cashier who may sell, as the signed-in user would be.
    const User cashier{.id = QStringLiteral("u0"), .name = QStringLiteral("Cashier 0"), .username = QStringLiteral("cashier0"),
                       .roles = {QStringLiteral("sell")}};
    OpenOrderSaver saver(tabs, service, [cashier] { return std::optional<User>(cashier); });
    tabs.createTab();
    // A table of its own per run: each run stores one more open order.
    tabs.bindActiveTabToTable(RestaurantTable{.id = BsonId::generate(), .name = QStringLiteral("T")}, std::nullopt);
    tabs.applyFeeToActiveTab(kServiceFee);
    const std::vector<SellItem> changed[2] = {linesOf(count, 1), linesOf(count, 2)};
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tabs.updateActiveTabItems(changed[++round % 2]);  // marks the tab
        state.ResumeTiming();
        saver.flush();
    }
    if (!tabs.activeTab()->openSaleId()) throw std::runtime_error("the order was not saved");
}


std::string insertSql(const char* table, const Json& row)
{
    std::string cols, marks;
    for (const auto& [key, value] : row.items()) {
        cols += (cols.empty() ? "\"" : ", \"") + key + "\"";
        marks += marks.empty() ? "?" : ", ?";
    }
    return std::string("INSERT INTO ") + table + " (" + cols + ") VALUES (" + marks + ")";
}

void bindRow(Statement& st, const Json& row)
{
    int i = 0;
    for (const auto& [key, value] : row.items()) st.bind(++i, value);
}

// The same order's writes: its row rewritten, its lines and fees deleted and inserted.
void BM_RawOpenOrderWrites(benchmark::State& state)
{
    sqlite3* db = store().database().handle();
    const int count = static_cast<int>(state.range(0));
    const QString id = BsonId::generate();
    Sell order{.id = id, .type = QStringLiteral("sell"), .tableId = QStringLiteral("table-raw"),
               .status = QStringLiteral("open")};
    Json header = order.toMap();
    Statement insertHeader(db, insertSql("sales", header));
    bindRow(insertHeader, header);
    insertHeader.run();
    std::vector<Json> lineRows[2];
    for (int r = 0; r < 2; ++r)
        for (SellItem line : linesOf(count, r + 1)) {
            line.id = BsonId::generate();
            lineRows[r].push_back(line.toMap(id));
        }
    const Json feeRow = SellFee::fromCatalog(kServiceFee, 1000, 150, 0.15).toMap(id);
    Statement update(db, "UPDATE sales SET total = ?, tax = ?, lastModified = ? WHERE id = ?");
    Statement dropLines(db, "DELETE FROM sales_items WHERE invoiceId = ?");
    Statement dropFees(db, "DELETE FROM sell_fees WHERE saleId = ?");
    Statement insertLine(db, insertSql("sales_items", lineRows[0].front()));
    Statement insertFee(db, insertSql("sell_fees", feeRow));
    Statement begin(db, "BEGIN IMMEDIATE");
    Statement commit(db, "COMMIT");
    int round = 0;
    for (auto _ : state) {
        const std::vector<Json>& lines = lineRows[++round % 2];
        begin.run();
        update.bind(1, 1000.0 + round);
        update.bind(2, 150.0);
        update.bind(3, jText(DateTime::now().toIso()));
        update.bind(4, jText(id));
        update.run();
        dropLines.bind(1, jText(id));
        dropLines.run();
        for (const Json& row : lines) {
            bindRow(insertLine, row);
            insertLine.run();
        }
        dropFees.bind(1, jText(id));
        dropFees.run();
        bindRow(insertFee, feeRow);
        insertFee.run();
        commit.run();
    }
}

}  // namespace

BENCHMARK(BM_TabRepriceAndTotals)->Arg(200)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_RawReprice)->Arg(200)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_OpenOrderSave)->Arg(100)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_RawOpenOrderWrites)->Arg(100)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

int main(int argc, char** argv) { return korval::bench::runBenchmarks(argc, argv); }
