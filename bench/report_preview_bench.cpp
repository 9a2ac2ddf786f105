// A year's sales report as the reports screen shows it, and the memory it keeps: on a copy
// of the sales shop of 100,000 sales (a sale a minute up to 2025-06-01), the report from
// 2024-06-01 to 2025-05-31 made on a worker as the screen's worker makes it (the figures,
// then the pages into the PDF), then shown in the screen's preview (ViewInvoice, offscreen,
// its first pages drawn and a hundred pages scrolled through) and closed. Resident memory
// (MB) before the report, once it is made, with the preview open and once it is closed
// (closed_MB - before_MB: what the closed preview keeps).
//  - BM_YearReportPreview: the preview as the application closes it;
//  - BM_BareYearReportPreview: the same with a bare QPdfDocument and QPdfView deleted as
//    they are, nothing more: what the heap keeps without giving memory back.
// Run each alone (--benchmark_filter): the heap of one run is the next one's start.
//
// Measured 2026-12-18, taskset -c 6,7 beside other developers' compilers (load 24 to
// 26), one run each (9,091 pages, a 38 MB file), MB before / made / open / closed:
//   the application's preview: 37.7 / 48.5 / 159 / 57.4 (19.7 kept)
//   bare:                      37.7 / 48.1 / 196 / 170 (132 kept)
#include "bench/bench_support.h"
#include "bench/shop_files.h"
#include "korval_pos/services/helpers/reports/trade_report_reader.h"
#include "korval_pos/widgets/dialogs/view_invoice.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/documents/invoice_a4.h"
#include "korval_shared/utils/sales_utils.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QScrollBar>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <stdexcept>

namespace {

using namespace korval;

QString shopCopy()
{
    static QTemporaryDir work(QDir(bench::shopsFolder()).filePath(QStringLiteral("work-XXXXXX")));
    static const QString copy = bench::workCopy(bench::salesShop(100'000), work.filePath(QStringLiteral("preview.db")));
    qputenv("XDG_DATA_HOME", work.path().toUtf8());
    return copy;
}

QString reportFile()
{
    const QString copy = shopCopy();
    // As the screen's worker: on a thread of the pool, the figures then the pages.
    return QtConcurrent::run([copy] {
               const User reader{.id = QStringLiteral("u0"), .name = QStringLiteral("Cashier 0"), .roles = {QStringLiteral("reports")}};
               const DetachedTradeReportReader detached(copy);
               auto source = detached.reader().sales(
                   reader, TradeReportFilter{.range = LedgerRange::days(QDate(2024, 6, 1), QDate(2025, 5, 31))});
               if (!source) throw std::runtime_error("refused");
               SalesUtils figures;
               figures.generateFrom(*source, std::nullopt, std::nullopt);
               detached.cutLog();
               return InvoiceA4::createSalesReport(Device{.shopName = QStringLiteral("Bench Market")},
                                                   *DateTime::local(2025, 5, 31, 23, 59, 59),
                                                   pdf::bundledFont(pdf::BundledFont::Regular), figures,
                                                   *DateTime::local(2024, 6, 1), *source);
           })
        .result();
}

// Shows the preview, draws its first pages and scrolls a hundred pages down.
void browse(QWidget& window, QPdfView& view)
{
    window.resize(900, 760);
    window.show();
    bench::sleepUntil([&] { return view.document() && view.document()->status() == QPdfDocument::Status::Ready; });
    for (int page = 0; page < 100; ++page) {
        view.pageNavigator()->jump(page, {});
        QCoreApplication::processEvents();
        view.viewport()->repaint();
    }
}

template <class Preview>
void measured(benchmark::State& state, Preview preview)
{
    shopCopy();
    for (auto _ : state) {
        const double before = bench::residentMB();
        const QString file = reportFile();
        const double made = bench::residentMB();
        const double open = preview(file);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        const double closed = bench::residentMB();
        state.counters["before_MB"] = before;
        state.counters["made_MB"] = made;
        state.counters["open_MB"] = open;
        state.counters["closed_MB"] = closed;
        state.counters["kept_MB"] = closed - before;
        state.counters["file_MB"] = double(QFileInfo(file).size()) / (1024.0 * 1024.0);
    }
}

void BM_YearReportPreview(benchmark::State& state)
{
    measured(state, [](const QString& file) {
        QWidget window;
        auto* card = new ViewInvoice(file, [] {}, {}, &window);
        card->setGeometry(0, 0, 880, 740);
        browse(window, *card->pdfView());
        const double open = bench::residentMB();
        delete card;
        return open;
    });
}

void BM_BareYearReportPreview(benchmark::State& state)
{
    measured(state, [](const QString& file) {
        QWidget window;
        auto* document = new QPdfDocument(&window);
        document->load(file);
        auto* view = new QPdfView(&window);
        view->setPageMode(QPdfView::PageMode::MultiPage);
        view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
        view->setDocument(document);
        view->setGeometry(0, 0, 880, 740);
        browse(window, *view);
        const double open = bench::residentMB();
        delete view;
        delete document;
        return open;
    });
}

}  // namespace

BENCHMARK(BM_YearReportPreview)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);
BENCHMARK(BM_BareYearReportPreview)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);

int main(int argc, char** argv)
{
    return korval::bench::runBenchmarks<QApplication>(argc, argv, [](QApplication& app) {
        theme::installUiFonts();
        theme::apply(app);
    });
}
