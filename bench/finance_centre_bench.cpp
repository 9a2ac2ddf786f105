// The finance centre and the finance reports opened in the main window (offscreen) over
// a shop of a million postings, with a heartbeat on the UI thread: the chart of accounts
// shown and the centre's other pages made, then the income statement and the accounts
// guide ("chart") loaded and shown.
// Timed: from the first push to both documents on the screen (`load_ms`, the time
// reported). Beside it `longest_gap_ms`, the longest the UI thread went without turning
// its event loop (goal: at most 100 ms), and `first_frame_ms`, from the push to the
// first frame of the finance centre. Beside them, the same two statements built on the
// UI thread, as the pages did before they read on a worker: its gap is the whole build.
// The general ledger the same way: opened on its default range, then a year of 470,000
// postings picked and its detailed ledger's last part of 1,000 lines shown
// (`load_ms`, `year_ms`, `last_part_ms`, and the longest gap over all three); and the
// period closing's figures for a month late in the postings (`load_ms` to its review with
// its 2,000 balances); apart, the gap while its balances list is opened
// (`open_balances_gap_ms`).
// Beside them the ledger's year and last part read and written on the UI thread.
//
// Measured 2026-12-17, pinned to two cores, medians (5 runs, the ledger's 3), load 4.6-5.3:
//   finance centre and two statements: load 430-461 ms, longest gap 29-36 ms, first
//     frame 19-27 ms; the same statements on the UI thread 186-318 ms, all one gap
//   general ledger: default range, year and last part 752-1,193 ms in all (year 336-534,
//     last part 230-334), longest gap 29 ms; on the UI thread 668-892 ms, all one gap
//   period closing: review with 2,000 balances 171-229 ms, longest gap 7.7 ms, opening
//     the balances list 6.4-7.0 ms
#include "bench/bench_support.h"
#include "bench/posting_shop.h"
#include "bench/shop_files.h"
#include "bench/statements_shop.h"
#include "korval_pos/main_window.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/providers/app_startup.h"
#include "korval_pos/providers/update_checker.h"
#include "korval_pos/screens/finance/finance_centre_screen.h"
#include "korval_pos/screens/statements/close_financial_period_page.h"
#include "korval_pos/screens/statements/finance_reports_screen.h"
#include "korval_pos/screens/statements/general_ledger_page.h"
#include "korval_pos/services/helpers/accounting/financial_period_helper.h"
#include "korval_pos/services/helpers/statements/general_ledger_read.h"
#include "korval_pos/services/helpers/statements/statement_source.h"
#include "korval_pos/widgets/list/sidebar_shell.h"
#include "korval_pos/services/cloud_status.h"
#include "korval_pos/services/helpers/statements/balances_guide.h"
#include "korval_pos/services/helpers/statements/income_statement.h"
#include "korval_pos/services/helpers/statements/statement_range.h"
#include "korval_pos/services/lan/primary_server_service.h"
#include "korval_pos/widgets/shell/navigator.h"
#include "korval_pos/widgets/statements/statement_page.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"
#include "korval_shared/utils/local_shared.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

using namespace korval;

const User kKeeper{.id = QStringLiteral("bench-keeper"),
                   .name = QStringLiteral("Keeper"),
                   .roles = {QStringLiteral("suppliers"), QStringLiteral("bonds"), QStringLiteral("reports"),
                             QStringLiteral("settingsManage")}};
// A year of the postings (which run from 2024-01-01 to late November 2025): 470,000 of them.
const GeneralLedgerPeriod kYear{QDate(2025, 1, 1), QDate(2025, 12, 31)};

QString postingsShop()
{
    return bench::cachedShop(QStringLiteral("postings"), qint64(bench::kStatementEntries) * bench::kStatementLinesPerEntry,
                             [](const QString& path) {
                                 auto service = DatabaseService::openAt(path);
                                 SqliteDatabase::Transaction tx(service->database());
                                 bench::fillStatementsShop(*service);
                                 tx.commit();
                                 service->database().executeScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
                             });
}

// The shop opened once, its main window on the (offscreen) screen, the keeper signed in.
struct Shop {
    QTemporaryDir dir;
    std::unique_ptr<DatabaseService> service;
    std::unique_ptr<LocalShared> settings;
    AppServices services;
    std::unique_ptr<MainWindow> window;
};

Shop& shop()
{
    static Shop* s = [] {
        auto* out = new Shop;
        const QString path = bench::workCopy(postingsShop(), out->dir.filePath(QStringLiteral("shop.db")));
        {
            // Paired, as a shop in use is: the chart is cached once the device is known.
            auto db = SqliteDatabase::open(path);
            Json device = bench::postingDevice(QStringLiteral("Bench")).toMap();
            device["syncStatus"] = 1;
            db->insert(QStringLiteral("device"), device);
        }
        out->service = DatabaseService::openAt(path);
        if (out->service->ledger().accounts().size() != 2012) throw std::runtime_error("unexpected chart");
        out->settings = std::make_unique<LocalShared>(out->dir.filePath(QStringLiteral("store.tw")));
        out->settings->load();
        out->services = startApplication({}, *out->settings, *out->service, PrimaryServerService::instance());
        out->window = std::make_unique<MainWindow>(*out->services.app, *out->services.printing, out->services.initialRoute,
                                                   out->services.updateChecker.get());
        out->window->resize(1366, 768);
        out->window->show();
        while (!out->window->windowHandle() || !out->window->windowHandle()->isExposed())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        out->services.app->setUser(kKeeper);
        QCoreApplication::processEvents();
        return out;
    }();
    return *s;
}

// Ticks of a 2 ms timer on the UI thread, and the first frame of a page: the longest
// gap between two ticks is the longest the thread could not have drawn a frame.
class Heartbeat : public QObject {
public:
    Heartbeat()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { beat(); });
        qApp->installEventFilter(this);
        m_clock.start();
        m_timer.start();
    }
    ~Heartbeat() override { qApp->removeEventFilter(this); }

    void beat()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    void watchFirstFrameOf(QWidget* page) { m_page = page; }
    double longestGapMs() const { return double(m_longest) / 1e6; }
    double firstFrameMs() const { return m_firstFrame < 0 ? -1 : double(m_firstFrame) / 1e6; }
    double elapsedMs() const { return double(m_clock.nsecsElapsed()) / 1e6; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_page && m_firstFrame < 0) {
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && (w == m_page || m_page->isAncestorOf(w))) m_firstFrame = m_clock.nsecsElapsed();
        }
        return false;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    qint64 m_firstFrame = -1;
    QWidget* m_page = nullptr;
};

// Turns the event loop, as the application's own loop would, until `done` (30 s at most).
template <class Done>
void turnUntil(Done done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 30000) throw std::runtime_error("the finance pages never settled");
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);  // the heartbeat wakes it
    }
}

bool settled(const StatementPage* page) { return page->loadsApplied() >= 1 && page->shown() != StatementPage::Shown::Loading; }

void BM_FinanceCentreHeartbeat(benchmark::State& state)
{
    Shop& s = shop();
    Navigator& navigator = s.window->context().navigator;
    double gap = 0, firstFrame = 0, load = 0;
    for (auto _ : state) {
        Heartbeat heartbeat;
        if (!navigator.push(QStringLiteral("/finance"))) throw std::runtime_error("the finance centre did not open");
        heartbeat.watchFirstFrameOf(navigator.top());
        turnUntil([&] { return heartbeat.firstFrameMs() >= 0; });
        // The centre's other pages, made one a turn while it is shown.
        auto* centre = qobject_cast<FinanceScreen*>(navigator.top());
        if (!centre) throw std::runtime_error("no finance centre");
        turnUntil([&] { return centre->shell()->pagesToMake() == 0; });
        if (!navigator.push(QStringLiteral("/finance-reports"))) throw std::runtime_error("the finance reports did not open");
        auto* reports = qobject_cast<FinanceReportsScreen*>(navigator.top());
        if (!reports) throw std::runtime_error("no finance reports");
        auto* income = qobject_cast<StatementPage*>(reports->page(FinanceReportsScreen::IncomeStatement));
        turnUntil([&] { return settled(income); });
        reports->select(FinanceReportsScreen::AccountsBalances);
        auto* guide = qobject_cast<StatementPage*>(reports->page(FinanceReportsScreen::AccountsBalances));
        turnUntil([&] { return settled(guide); });
        const double loaded = heartbeat.elapsedMs();
        heartbeat.beat();
        state.SetIterationTime(loaded / 1000);
        if (income->shown() != StatementPage::Shown::Document || guide->shown() != StatementPage::Shown::Document)
            throw std::runtime_error("a statement was not shown");
        load = std::max(load, loaded);
        gap = std::max(gap, heartbeat.longestGapMs());
        firstFrame = std::max(firstFrame, heartbeat.firstFrameMs());
        state.PauseTiming();
        navigator.pop();
        navigator.pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["load_ms"] = load;
    state.counters["longest_gap_ms"] = gap;
    state.counters["first_frame_ms"] = firstFrame;
}

// The same two statements of the same range built on the UI thread, as the pages did
// before: the heartbeat cannot beat while they are read.
void BM_StatementsOnTheUiThread(benchmark::State& state)
{
    Shop& s = shop();
    const LedgerRange range = StatementRange::opening(QDateTime::currentDateTime()).range;
    const QByteArray font = pdf::bundledFont(pdf::BundledFont::Regular);
    double gap = 0, load = 0;
    for (auto _ : state) {
        Heartbeat heartbeat;
        const QByteArray income = IncomeStatement(s.service->ledger(), *s.service->ledgerReader).build(range, font);
        const QByteArray guide = BalancesGuide(s.service->ledger(), *s.service->ledgerReader).build(range, QStringLiteral("chart"), font);
        const double loaded = heartbeat.elapsedMs();
        heartbeat.beat();
        if (income.isEmpty() || guide.isEmpty()) throw std::runtime_error("a statement was empty");
        state.SetIterationTime(loaded / 1000);
        load = std::max(load, loaded);
        gap = std::max(gap, heartbeat.longestGapMs());
    }
    state.counters["load_ms"] = load;
    state.counters["longest_gap_ms"] = gap;
}

bool answered(const GeneralLedgerPage* page, int loads) { return page->loadsDone() >= loads && !page->isReading(); }

void BM_GeneralLedgerHeartbeat(benchmark::State& state)
{
    Shop& s = shop();
    Navigator& navigator = s.window->context().navigator;
    double gap = 0, firstFrame = 0, load = 0, year = 0, lastPart = 0;
    for (auto _ : state) {
        // The centre open and its first statement shown (BM_FinanceCentreHeartbeat): the
        // heartbeat covers the ledger alone.
        state.PauseTiming();
        if (!navigator.push(QStringLiteral("/finance-reports"))) throw std::runtime_error("the finance reports did not open");
        auto* reports = qobject_cast<FinanceReportsScreen*>(navigator.top());
        if (!reports) throw std::runtime_error("no finance reports");
        auto* income = qobject_cast<StatementPage*>(reports->page(FinanceReportsScreen::IncomeStatement));
        turnUntil([&] { return settled(income); });
        state.ResumeTiming();
        Heartbeat heartbeat;
        reports->select(FinanceReportsScreen::GeneralLedger);
        auto* ledger = qobject_cast<GeneralLedgerPage*>(reports->page(FinanceReportsScreen::GeneralLedger));
        if (!ledger) throw std::runtime_error("no general ledger");
        heartbeat.watchFirstFrameOf(ledger);
        turnUntil([&] { return answered(ledger, 1); });
        const double loaded = heartbeat.elapsedMs();
        ledger->setPeriod(kYear.first, kYear.last);
        turnUntil([&] { return answered(ledger, 2); });
        const double yearRead = heartbeat.elapsedMs();
        ledger->showPart(ledger->part().total - 1);
        turnUntil([&] { return !ledger->isReading(); });
        const double ended = heartbeat.elapsedMs();
        heartbeat.beat();
        if (ledger->shown() != GeneralLedgerPage::Shown::Document || ledger->part().last != ledger->part().total ||
            ledger->part().total < 400000)
            throw std::runtime_error("the ledger's last part was not shown: lines " + std::to_string(ledger->part().last) +
                                     " of " + std::to_string(ledger->part().total));
        state.SetIterationTime(ended / 1000);
        load = std::max(load, loaded);
        year = std::max(year, yearRead - loaded);
        lastPart = std::max(lastPart, ended - yearRead);
        gap = std::max(gap, heartbeat.longestGapMs());
        firstFrame = std::max(firstFrame, heartbeat.firstFrameMs());
        state.PauseTiming();
        navigator.pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["load_ms"] = load;
    state.counters["year_ms"] = year;
    state.counters["last_part_ms"] = lastPart;
    state.counters["longest_gap_ms"] = gap;
    state.counters["first_frame_ms"] = firstFrame;
}

// The same year and last part read and written on the UI thread, as the page did before.
void BM_GeneralLedgerOnTheUiThread(benchmark::State& state)
{
    Shop& s = shop();
    double gap = 0, load = 0;
    for (auto _ : state) {
        Heartbeat heartbeat;
        StatementSource source(StatementSource::snapshotOf(s.service->ledger()));
        GeneralLedgerAnswer first = readGeneralLedger(source, {.period = kYear});
        const qint64 total = first.part.total;
        const GeneralLedgerAnswer last =
            readGeneralLedger(source, {.period = kYear, .offset = total - 1, .accounts = std::move(first.accounts)});
        const double loaded = heartbeat.elapsedMs();
        heartbeat.beat();
        if (last.bytes.isEmpty() || last.part.last != total) throw std::runtime_error("the ledger was empty");
        state.SetIterationTime(loaded / 1000);
        load = std::max(load, loaded);
        gap = std::max(gap, heartbeat.longestGapMs());
    }
    state.counters["load_ms"] = load;
    state.counters["longest_gap_ms"] = gap;
}

// An open month late in the postings: about 900,000 before it and 43,000 in it.
void addClosingMonth(Shop& s)
{
    static bool added = false;
    if (added) return;
    const FinancialPeriod month = FinancialPeriodDatabase::createPeriod(*DateTime::local(2025, 10, 1), *DateTime::local(2025, 10, 31), {}, false);
    if (!s.service->financialPeriodHelper->insertFinancialPeriod(kKeeper, month)) throw std::runtime_error("no period");
    added = true;
}

void BM_ClosePeriodHeartbeat(benchmark::State& state)
{
    Shop& s = shop();
    addClosingMonth(s);
    Navigator& navigator = s.window->context().navigator;
    double gap = 0, firstFrame = 0, load = 0, openGap = 0;
    for (auto _ : state) {
        // The centre open with all its pages made (BM_FinanceCentreHeartbeat): the
        // heartbeat covers the closing page alone.
        state.PauseTiming();
        if (!navigator.push(QStringLiteral("/finance"))) throw std::runtime_error("the finance centre did not open");
        auto* centre = qobject_cast<FinanceScreen*>(navigator.top());
        if (!centre) throw std::runtime_error("no finance centre");
        turnUntil([&] { return centre->shell()->pagesToMake() == 0; });
        state.ResumeTiming();
        Heartbeat heartbeat;
        centre->select(FinanceScreen::ClosePeriod);
        auto* closing = qobject_cast<CloseFinancialPeriodPage*>(centre->page(FinanceScreen::ClosePeriod));
        if (!closing) throw std::runtime_error("no closing page");
        heartbeat.watchFirstFrameOf(closing);
        turnUntil([&] { return closing->shown() == CloseFinancialPeriodPage::Shown::Periods; });
        closing->selectPeriod(closing->openPeriods().front());
        turnUntil([&] { return closing->shown() == CloseFinancialPeriodPage::Shown::Review; });
        const double loaded = heartbeat.elapsedMs();
        heartbeat.beat();
        if (closing->figures().totals.revenueCents == 0 || !closing->reasons().isEmpty() ||
            closing->balanceRows().size() < 1000)
            throw std::runtime_error("the period's figures were not shown: rows " + std::to_string(closing->balanceRows().size()));
        state.SetIterationTime(loaded / 1000);
        load = std::max(load, loaded);
        gap = std::max(gap, heartbeat.longestGapMs());
        firstFrame = std::max(firstFrame, heartbeat.firstFrameMs());
        state.PauseTiming();
        {
            // The balances opened: the list lays out its rows.
            Heartbeat opening;
            closing->balancesToggle()->click();
            turnUntil([&] { return opening.elapsedMs() > 300; });
            opening.beat();
            openGap = std::max(openGap, opening.longestGapMs());
        }
        navigator.pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["load_ms"] = load;
    state.counters["open_balances_gap_ms"] = openGap;
    state.counters["longest_gap_ms"] = gap;
    state.counters["first_frame_ms"] = firstFrame;
}

}  // namespace

BENCHMARK(BM_FinanceCentreHeartbeat)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_StatementsOnTheUiThread)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_GeneralLedgerHeartbeat)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_GeneralLedgerOnTheUiThread)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_ClosePeriodHeartbeat)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    const int code = korval::bench::runBenchmarks<QApplication>(argc, argv, [](QApplication& app) {
        theme::installUiFonts();
        theme::apply(app);
    });
    return code;
}
