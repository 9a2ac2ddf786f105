// Cost of a checkout from the cashier's confirmation to the stored sale and its written
// receipt (the printing program stands in doing nothing), for carts of 10, 100 and 500
// lines on a shop of 2,000 items. Target: 10 lines within 30 ms at the median, and a
// cost that grows no worse than linearly with the lines. Beside it, the raw road: the
// same rows written with bare statements and the same receipt texts drawn by Qt, one
// after the other, on one thread.
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/providers/checkout.h"
#include "korval_pos/providers/sell_tabs_provider.h"
#include "korval_pos/services/database_service.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/printing/print_service.h"
#include "korval_pos/services/stores.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_shared/documents/invoice_80.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"
#include "korval_shared/utils/local_shared.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "bench/bench_support.h"
#include "bench/posting_shop.h"
#include "bench/raw_documents.h"
#include "bench/raw_sale.h"
#include "korval_shared/documents/pdf_kit/tax_qr.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

using namespace korval;

// Also the modulus in cartOf(), so a cart can name only items that were seeded, item-0 to
// item-1999.
constexpr int kItems = 2000;

// Hands back a default PrintRun at once, so no outside program enters the time. The checkout
// benchmark throws unless a print is reported as printed, so an empty run has to count as a
// success.
class NoPrinter final : public PrinterProgram {
public:
    PrintRun print(const QString&, const QString&) override { return {}; }
};

struct Shop {
    QTemporaryDir dir;
    std::unique_ptr<DatabaseService> service;
    std::unique_ptr<LocalShared> settings;
    std::unique_ptr<AppProvider> app;
    NoPrinter program;
};

Shop& shop()
{
    // Made on the first call and shared by both benchmarks at all cart sizes, so the sales stored
    // by earlier runs stay in the file. The pointer is not deleted, which keeps the services from
    // being torn down after the application object has gone.
    static Shop* s = [] {
        auto* shop = new Shop;
        // Set before the first service is opened, so that whatever follows XDG_DATA_HOME lands in
        // the temporary folder and not in the user's own data.
        qputenv("XDG_DATA_HOME", shop->dir.filePath(QStringLiteral("data")).toUtf8());
        const QString path = shop->dir.filePath(QStringLiteral("tolva.db"));
        Device d = bench::postingDevice(QStringLiteral("متجر كورفال"));
        d.taxNo = QStringLiteral("300000000000003");
        {
            // This service only seeds the file. It is closed at the end of the block, and the one
            // that is measured opens the finished file afresh.
            auto first = DatabaseService::openAt(path);
            SqliteDatabase& db = first->database();
            // One transaction around the whole seeding, so that the 4,000 item and unit rows share
            // a single commit. It is declared after the service and so ends before it.
            SqliteDatabase::Transaction tx(db);
            bench::seedPostingShop(db, d);
            for (int i = 0; i < kItems; ++i) {
                const QString id = QStringLiteral("item-%1").arg(i);
                // A stock of 1e12 is not used up by sales of 2 a line, however many rounds run,
                // and the threshold and the reminder are both 0. The unit id, the item's id with
                // "-u", must match the one that cartOf() builds.
                db.execute(QStringLiteral("INSERT INTO items (id, name, unit, qty, taxPerc, lowStockThreshold, "
                                          "qtyReminderEnabled) VALUES (?, ?, ?, 1e12, 15, 0, 0)"),
                           {jText(id), jText(QStringLiteral("صنف %1").arg(i)), jText(id + QStringLiteral("-u"))});
                // The unit's price of 11.5 is the cart's 10 plus its tax of 1.5, which is 15
                // percent.
                db.execute(QStringLiteral("INSERT INTO item_units (id, item, name, qty, price) VALUES (?, ?, 'Piece', 1, 11.5)"),
                           {jText(id + QStringLiteral("-u")), jText(id)});
            }
            tx.commit();
        }
        shop->service = DatabaseService::openAt(path);
        shop->service->ledger().reloadAccounts();
        // Placed straight into the service's cache: no printer row is written to the database
        // here.
        shop->service->printersCache = {PosPrinter{.id = QStringLiteral("p1"), .name = QStringLiteral("Till"),
                                                   .address = QStringLiteral("till"), .type = QStringLiteral("80mm"),
                                                   .isPrimary = true}};
        shop->settings = std::make_unique<LocalShared>(shop->dir.filePath(QStringLiteral("store.tw")));
        shop->app = std::make_unique<AppProvider>();
        shop->app->init(*shop->service, *shop->settings);
        // The same device that was seeded above; the raw benchmark reads it back from the provider
        // for its receipt and its QR text.
        shop->app->setDevice(d);
        return shop;
    }();
    return *s;
}

const User& cashier()
{
    static const User user{.id = QStringLiteral("u1"), .name = QStringLiteral("Cashier"), .roles = {QStringLiteral("sell")}};
    return user;
}

std::vector<SellItem> cartOf(int lines, int round)
{
    std::vector<SellItem> cart;
    for (int i = 0; i < lines; ++i) {
        const int item = (round * 53 + i * 97) % kItems;
        cart.push_back(SellItem{.item = QStringLiteral("item-%1").arg(item),
                                .name = QStringLiteral("صنف %1").arg(item),
                                .unit = QStringLiteral("item-%1-u").arg(item),
                                .unitName = QStringLiteral("Piece"),
                                .qty = 2,
                                .price = 10,
                                .tax = 1.5});
    }
    return cart;
}

void BM_CheckoutToStoredSaleAndReceipt(benchmark::State& state)
{
    Shop& s = shop();
    SellTabsProvider tabs;
    PrintService printing(s.program);
    // The checkout holds on to the tabs and the printing, so both are declared before it and
    // outlive it.
    Checkout checkout(*s.app, tabs, storesOf(*s.service), printing);
    int printed = 0;
    // Counts the finished receipts; the timed loop waits on this number. A receipt that failed
    // ends the benchmark instead of passing as a fast one.
    QObject::connect(&checkout, &Checkout::printFinished, [&](const CheckoutPrint& p) {
        if (!p.printed) throw std::runtime_error(p.failure ? p.failure->logText().toStdString() : "not printed");
        ++printed;
    });
    // One tab serves all the rounds. The cart is put into the active tab while start() is given
    // this id, so the two must remain the same tab.
    const QString tabId = *tabs.createTab();
    const int lines = static_cast<int>(state.range(0));
    int round = 0;
    for (auto _ : state) {
        // Filling the cart is not timed. The round goes up before the sale, so the sale is
        // finished when printed has caught up with round.
        state.PauseTiming();
        tabs.updateActiveTabItems(cartOf(lines, ++round));
        state.ResumeTiming();
        if (!checkout.start(cashier(), tabId, PaymentKind::Cash)) throw std::runtime_error("checkout refused");
        // print must stay true: without a receipt the count would not rise and the wait below
        // would not end. That wait sleeps until an event arrives instead of spinning, and its time
        // belongs to the checkout.
        if (!checkout.complete({.total = 0, .cash = std::nullopt, .print = true})) throw std::runtime_error("sale refused");
        while (printed < round) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    state.SetComplexityN(lines);
}

// The raw road: the same rows written bare (raw_sale.h), then the same receipt texts
// drawn by QPainter on a QPdfWriter (raw_documents.h) and written to a file.
void BM_RawWritesThenDrawnReceipt(benchmark::State& state)
{
    Shop& s = shop();
    const int lines = static_cast<int>(state.range(0));
    Sell example{.user = QStringLiteral("u1"), .userName = QStringLiteral("Cashier"), .type = QStringLiteral("Cash")};
    example.items = cartOf(lines, 0);
    // Follows from cartOf(): a line is 2 × (10 + 1.5) = 23 with 2 × 1.5 = 3 of tax, so 10 lines
    // come to 230 with 30 of tax. Change these along with the cart's prices.
    example.total = example.cash = 23.0 * lines;
    example.tax = 3.0 * lines;
    // The raw sale, the font family and the QR text are made once before the loop, so only the
    // posting, the drawing and the file writing are timed.
    bench::RawSale raw(*s.service, cashier(), example);
    const QString family = bench::raw::family(pdf::bundledFont(pdf::BundledFont::Regular));
    const QByteArray qr = taxQrPayload(taxQrFieldsOf(*s.app->device(), example)).toUtf8();
    const QString path = s.dir.filePath(QStringLiteral("raw-invoice.pdf"));
    for (auto _ : state) {
        raw.post();
        const QByteArray pdf = bench::raw::write(bench::raw::receipt(*s.app->device(), example, family), family, qr);
        // Opened, written and closed within each round, so the close is timed too. WriteOnly
        // truncates, so the same path is used again without growing.
        QFile file(path);
        // write() returns -1 on failure and can accept fewer bytes than given; comparing with the
        // full size catches both.
        if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) throw std::runtime_error("receipt not written");
    }
    state.SetComplexityN(lines);
}

}  // namespace

// oN fits one cost per line over the three sizes and reports how far the times stray from it. The
// fit takes its N from SetComplexityN, which is why both benchmarks set it to the number of lines.
BENCHMARK(BM_CheckoutToStoredSaleAndReceipt)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_RawWritesThenDrawnReceipt)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// Drawing text on a PDF needs Qt's fonts and so a QGuiApplication, but no widget is made here.
int main(int argc, char** argv) { return korval::bench::runBenchmarks<QGuiApplication>(argc, argv); }
