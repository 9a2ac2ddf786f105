// The one print queue against a stand-in printing program: jobs leave the caller at once,
// run one at a time in the order queued, and every end and failure comes back as a value
// on the caller's thread.
#include "korval_pos/services/printing/print_service.h"
#include "korval_shared/documents/invoice_80.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"
#include "korval_shared/models/payment_kind.h"
#include "korval_shared/models/user.h"
#include "korval_shared/utils/log.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace korval {
namespace {

// Stands in for the printing program on the queue's thread. Held closed, it waits until
// opened; it remembers how many ran at once.
class GateProgram final : public PrinterProgram {
public:
    // What one call looked like at the moment it arrived. `existed` is captured then because the
    // service may delete the document once the call returns, as it does with a test page.
    struct Call {
        QString path;
        QString address;
        bool existed = false;
        QThread* thread = nullptr;
    };

    // Counts itself in, records the call, waits at the gate, counts itself out and then answers
    // from `throws` or `results`. The count spans the wait, so a second call overlapping a held
    // one would raise `mostAtOnce()` to 2.
    PrintRun print(const QString& path, const QString& address) override
    {
        const int running = ++m_running;
        m_mostAtOnce = std::max(m_mostAtOnce.load(), running);
        {
            std::unique_lock lock(m_mutex);
            m_calls.push_back({path, address, QFile::exists(path), QThread::currentThread()});
            // Waiting releases the mutex, which lets `calls()` and `open()` take it while a job is
            // held. With the gate already open the condition is true at once and the call passes
            // straight through.
            m_opened.wait(lock, [this] { return m_open; });
        }
        --m_running;
        // Thrown after the count is taken back, so a crash does not make a later job look as if it
        // overlapped. An address in both lists throws, since this check comes first.
        if (throws.contains(address)) throw std::runtime_error("the printing program vanished");
        return results.value(address, PrintRun{});
    }
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_opened.notify_all();
    }
    void close()
    {
        std::lock_guard lock(m_mutex);
        m_open = false;
    }
    std::vector<Call> calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    int mostAtOnce() const { return m_mostAtOnce; }

    // Both lists are read on the queue's thread without the mutex, so they must be changed only
    // while no job is running.
    QHash<QString, PrintRun> results;  // by printer address; printed otherwise
    QStringList throws;                // addresses where the program throws

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = true;
    std::vector<Call> m_calls;
    std::atomic<int> m_running{0};
    std::atomic<int> m_mostAtOnce{0};
};

// The address is derived from the name, "Till" giving "queue-Till". Tests use that form as the key
// when they make one printer refuse, time out or throw.
PosPrinter printer(const QString& name, bool primary, QStringList categories = {})
{
    return PosPrinter{.id = name, .name = name, .address = QStringLiteral("queue-") + name, .type = QStringLiteral("80mm"),
                      .isPrimary = primary, .categories = std::move(categories)};
}

PrintSetup setup(std::vector<PosPrinter> printers)
{
    PrintSetup s;
    s.printers = std::move(printers);
    Device shop;
    shop.shopName = QStringLiteral("Korval Cafe");
    s.shop = shop;
    s.font = pdf::bundledFont(pdf::BundledFont::Regular);
    s.categoryNames = {{QStringLiteral("grill"), QStringLiteral("Grill")}};
    return s;
}

// Two burgers at 11.5 make the total of 23, paid wholly in cash. The item's category "grill" is
// what matches it to a kitchen printer listing that category, so the same sale yields a ticket or
// not depending on the setup.
Sell sale()
{
    Sell s;
    s.id = QStringLiteral("sale-1");
    s.invoiceNo = QStringLiteral("000000007");
    s.type = PaymentKind(PaymentKind::Cash).stored();
    s.total = 23;
    s.cash = 23;
    SellItem burger;
    burger.name = QStringLiteral("Burger");
    burger.category = QStringLiteral("grill");
    burger.qty = 2;
    burger.price = 11.5;
    s.items = {burger};
    return s;
}

Buy purchase()
{
    Buy b;
    b.invoiceNo = QStringLiteral("000000042");
    b.supplierName = QStringLiteral("Acme Supplies");
    b.type = PaymentKind(PaymentKind::Cash).stored();
    b.total = 20;
    b.cash = 20;
    BuyItem flour;
    flour.name = QStringLiteral("Flour");
    flour.qty = 2;
    flour.price = 10;
    b.items = {flour};
    return b;
}

// Order numbering switched on with a chosen counter; a printed sale hands back the counter raised
// by one, so 41 comes back as 42.
InvoiceOptionsDetails orderNumbers(int counter)
{
    InvoiceOptionsDetails o;
    o.orderNoEnabled = true;
    o.orderNoCounter = counter;
    return o;
}

// `program` is declared before `service`, so it is built first and destroyed last of the two; the
// queue's thread may still be inside it while the service shuts down.
class PrintServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Connected without a receiver object, so the lambda runs on whichever thread emits. That
        // is what lets the check inside prove the signal comes on the application's thread.
        QObject::connect(&service, &PrintService::finished, [this](const PrintJobResult& r) {
            EXPECT_EQ(QThread::currentThread(), qApp->thread());
            results.push_back(r);
        });
        QObject::connect(&service, &PrintService::failed, [this](const PrintFailure& f) { failures.push_back(f); });
    }
    // Turns the event loop until at least `n` results have arrived, for up to 20 seconds, then
    // also requires an empty queue. Results pile up in `results`, so a test that runs several
    // rounds has to clear it before each one.
    bool waitForResults(std::size_t n)
    {
        return QTest::qWaitFor([&] { return results.size() >= n; }, 20000) && service.pendingJobs() == 0;
    }

    test::ScopedAppSupportDir dir;
    GateProgram program;
    PrintService service{program};
    std::vector<PrintJobResult> results;
    std::vector<PrintFailure> failures;
};

TEST_F(PrintServiceTest, JobsLeaveTheCallerAtOnceAndRunOneAtATimeInOrder)
{
    const PrintSetup s = setup({printer("Till", true)});
    QFile file(dir.filePath(QStringLiteral("preview.pdf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n");
    file.close();

    program.close();  // nothing may print until the caller has moved on
    const int first = service.printSale(sale(), s, InvoiceOptionsDetails{});
    const int second = service.printPurchase(purchase(), s);
    const int third = service.printFile(file.fileName(), s.printers);
    const int fourth = service.printUnsavedSale(sale(), s);
    // The job being printed counts as pending too, so the number is 4 whether or not the first has
    // reached the program yet.
    EXPECT_EQ(service.pendingJobs(), 4);
    EXPECT_TRUE(results.empty());
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_LT(third, fourth);
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.calls().size() == 1; }, 20000));
    // Time for a second job to start wrongly; without it the check could pass just because the
    // queue had not got round to it.
    QTest::qWait(50);
    EXPECT_EQ(program.calls().size(), 1u);  // the second waits for the first
    program.open();

    ASSERT_TRUE(waitForResults(4));
    EXPECT_EQ(program.mostAtOnce(), 1);
    const std::vector<GateProgram::Call> calls = program.calls();
    ASSERT_EQ(calls.size(), 4u);
    using Kind = PrintJobResult::Kind;
    // The setup has no kitchen printer, so each job makes exactly one program call and index `i`
    // means the same job in `results`, `calls`, `kinds` and `tickets`.
    const Kind kinds[] = {Kind::Sale, Kind::Purchase, Kind::File, Kind::UnsavedSale};
    const int tickets[] = {first, second, third, fourth};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(results[i].ticket, tickets[i]);
        EXPECT_EQ(results[i].kind, kinds[i]);
        EXPECT_TRUE(results[i].printed);
        EXPECT_FALSE(results[i].failure);
        EXPECT_EQ(results[i].documentPath, calls[i].path);
        EXPECT_TRUE(calls[i].existed);
        EXPECT_EQ(calls[i].address, QStringLiteral("queue-Till"));
        EXPECT_NE(calls[i].thread, qApp->thread());
    }
    EXPECT_EQ(calls[2].path, file.fileName());
    EXPECT_TRUE(failures.empty());
}

TEST_F(PrintServiceTest, FailuresComeBackAsValuesAndTheQueueGoesOn)
{
    using Code = PrintFailure::Code;
    struct Case {
        const char* name;
        std::vector<PosPrinter> printers;
        bool shop;
        PrintRun run;  // of the till
        bool throws;
        std::optional<Code> failure;  // the sale's own
        std::vector<Code> announced;  // every failure announced, in order
        int kitchenTickets;
    };
    const PrintRun refused{.outcome = PrintRun::Outcome::Failed, .exitCode = 3, .output = QStringLiteral("queue disabled")};
    // In the case without a primary printer the Grill printer could take a ticket, yet the
    // expected count is 0: with no receipt printed, no kitchen ticket is counted either.
    const std::vector<Case> cases = {
        {"printed with its ticket", {printer("Till", true), printer("Grill", false, {"grill"})}, true, {}, false,
         std::nullopt, {}, 1},
        {"printer refused", {printer("Till", true)}, true, refused, false, Code::PrinterFailed, {Code::PrinterFailed}, 0},
        {"program throws", {printer("Till", true)}, true, {}, true, Code::ProgramCrashed, {Code::ProgramCrashed}, 0},
        {"no primary printer", {printer("Grill", false, {"grill"})}, true, {}, false, Code::NoPrimaryPrinter,
         {Code::NoPrimaryPrinter}, 0},
        {"no shop", {printer("Till", true)}, false, {}, false, Code::NoShop, {Code::NoShop}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        failures.clear();
        program.results.clear();
        program.throws.clear();
        if (c.run.outcome != PrintRun::Outcome::Printed) program.results.insert(QStringLiteral("queue-Till"), c.run);
        if (c.throws) program.throws << QStringLiteral("queue-Till");
        PrintSetup s = setup(c.printers);
        if (!c.shop) s.shop.reset();

        service.printSale(sale(), s, orderNumbers(41));
        // Goes to "queue-Office", which no case makes fail, so its result shows that the queue
        // survived the sale before it.
        service.printPurchase(purchase(), setup({printer("Office", true)}));  // the next job still runs
        ASSERT_TRUE(waitForResults(2));
        // Lets late signals arrive, so a surplus failure is caught by the size check below.
        QTest::qWait(10);

        EXPECT_EQ(results[0].printed, !c.failure);
        EXPECT_EQ(results[0].failure.has_value(), c.failure.has_value());
        if (c.failure && results[0].failure) { EXPECT_EQ(results[0].failure->code, *c.failure); }
        EXPECT_EQ(results[0].kitchenTickets, c.kitchenTickets);
        EXPECT_EQ(results[0].nextOptions.has_value(), !c.failure);  // the counter moves only when printed
        if (results[0].nextOptions) { EXPECT_EQ(results[0].nextOptions->orderNoCounter, 42); }
        ASSERT_EQ(failures.size(), c.announced.size());
        for (std::size_t i = 0; i < c.announced.size(); ++i) EXPECT_EQ(failures[i].code, c.announced[i]);
    }
}

TEST_F(PrintServiceTest, AKitchenTicketsFailureIsAnnouncedWithoutFailingTheReceipt)
{
    // The till has no entry and prints, while the Grill printer times out. The sale's own result
    // stays a success with a ticket count of 0, and the timeout arrives through `failed`, giving
    // the printer's name rather than its address.
    program.results.insert(QStringLiteral("queue-Grill"), PrintRun{.outcome = PrintRun::Outcome::TimedOut});
    service.printSale(sale(), setup({printer("Till", true), printer("Grill", false, {"grill"})}), orderNumbers(9));
    ASSERT_TRUE(waitForResults(1));
    QTest::qWait(10);
    EXPECT_TRUE(results[0].printed);
    EXPECT_FALSE(results[0].failure);
    EXPECT_EQ(results[0].kitchenTickets, 0);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].code, PrintFailure::Code::PrinterTimedOut);
    EXPECT_EQ(failures[0].printer, QStringLiteral("Grill"));
}

// A test page reaches the printer tested, not the primary; whether it took the page is the
// answer, and a refusal is only logged (the asking screen says it, the window does not).
TEST_F(PrintServiceTest, ATestPageAnswersWhetherThePrinterTookItAndAnnouncesNoFailure)
{
    program.results.insert(QStringLiteral("queue-Bar"),
                           PrintRun{.outcome = PrintRun::Outcome::Failed, .exitCode = 1, .output = QStringLiteral("offline")});
    LogCapture log;
    const QByteArray font = pdf::bundledFont(pdf::BundledFont::Regular);
    const int took = service.testPrinter(printer("Kitchen", false), font);
    const int refused = service.testPrinter(printer("Bar", true), font);
    ASSERT_TRUE(waitForResults(2));
    QTest::qWait(10);
    EXPECT_EQ(results[0].ticket, took);
    EXPECT_EQ(results[0].kind, PrintJobResult::Kind::Test);
    EXPECT_TRUE(results[0].printed);
    EXPECT_EQ(results[1].ticket, refused);
    EXPECT_FALSE(results[1].printed);
    const auto calls = program.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].address, QStringLiteral("queue-Kitchen"));
    EXPECT_TRUE(calls[0].existed);
    EXPECT_FALSE(QFile::exists(calls[0].path));  // the page is not left behind
    EXPECT_EQ(calls[1].address, QStringLiteral("queue-Bar"));
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(log.containsPrefix(QStringLiteral("[print] Printer test failed: ")));
}

// Labels come only in the sizes the label dialog offers (2 to 10 cm wide, 1 to 5 cm
// high): any other is refused before a file is written or a job queued.
TEST_F(PrintServiceTest, LabelsOfASizeTheDialogCannotSetAreRefusedBeforeAnythingIsWritten)
{
    const User stocker{.id = QStringLiteral("u-s"), .roles = {QStringLiteral("inventoryManage")}};
    const double inf = std::numeric_limits<double>::infinity();
    // One side is out of range at a time while the other stays allowed. NaN has its own rows
    // because it compares false with any bound, so a check asking only whether a size is too small
    // or too large would let it through.
    const struct {
        const char* name;
        double width, height;
    } cases[] = {
        {"width +inf", inf, 3},  {"width 1e6", 1e6, 3},     {"width NaN", std::nan(""), 3}, {"width 0", 0, 3},
        {"width 1.9", 1.9, 3},   {"width 10.1", 10.1, 3},   {"height 0.5", 5, 0.5},         {"height 5.5", 5, 5.5},
        {"height -inf", 5, -inf}, {"height NaN", 5, std::nan("")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BarcodeLabel label{.barcode = QStringLiteral("4006381333931"), .copies = 1, .widthCm = c.width,
                                 .heightCm = c.height};
        // The address "Front" would be refused too, as the cases below show, yet the size is the
        // single refusal here: the size rule is decided before the address.
        EXPECT_EQ(service.printLabels(stocker, label, {}, QStringLiteral("Front")).refusals(),
                  Refusals{{RefusalCode::LabelSizeOutOfRange}});
    }
    // The bounds pass the size rule (the address is what stops these).
    for (const auto& [width, height] : {std::pair{2.0, 1.0}, std::pair{10.0, 5.0}}) {
        const BarcodeLabel label{.barcode = QStringLiteral("4006381333931"), .copies = 1, .widthCm = width,
                                 .heightCm = height};
        EXPECT_EQ(service.printLabels(stocker, label, {}, QStringLiteral("Front")).refusals(),
                  Refusals{{RefusalCode::PrinterAddressNotListed}});
    }
    EXPECT_EQ(service.pendingJobs(), 0);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("barcode.pdf"))));
}

TEST(PrintService, GoingAwayWaitsForTheRunningJobAndAnnouncesNothingMore)
{
    test::ScopedAppSupportDir dir;
    GateProgram program;
    int finished = 0;
    std::thread opener;
    {
        PrintService service(program);
        QObject::connect(&service, &PrintService::finished, [&] { ++finished; });
        program.close();
        service.printPurchase(purchase(), setup({printer("Till", true)}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return program.calls().size() == 1; }, 20000));
        // The destructor blocks this thread until the held job ends, so another thread has to open
        // the gate; the 50 ms make it likely that destruction has begun by then.
        opener = std::thread([&] {
            QThread::msleep(50);
            program.open();
        });
    }
    opener.join();
    // Any delivery still queued for this thread would run here and raise the count.
    QTest::qWait(20);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(program.calls().size(), 1u);
}

}  // namespace
}  // namespace korval
