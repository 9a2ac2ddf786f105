// The system's print queues, read off the caller's thread and answered on it.
#include "korval_pos/services/printing/system_printers.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace korval {
namespace {

const std::vector<SystemPrinter> kQueues{{QStringLiteral("Front desk"), QStringLiteral("front")},
                                         {QStringLiteral("Kitchen 80mm"), QStringLiteral("kitchen_80")}};

TEST(SystemPrintersTest, ReadsOffTheCallersThreadAndAnswersOnIt)
{
    QThread* readOn = nullptr;
    SystemPrinters printers([&] {
        readOn = QThread::currentThread();
        QThread::msleep(100);
        return kQueues;
    });
    QSignalSpy answered(&printers, &SystemPrinters::answered);
    printers.refresh();
    // The caller goes on at once with nothing listed yet.
    EXPECT_TRUE(printers.isReading());
    EXPECT_FALSE(printers.isLoaded());
    EXPECT_TRUE(printers.printers().empty());
    EXPECT_FALSE(printers.listed(QStringLiteral("front")));

    ASSERT_TRUE(answered.wait(5000));
    EXPECT_NE(readOn, QThread::currentThread());
    EXPECT_TRUE(printers.isLoaded());
    EXPECT_FALSE(printers.isReading());
    EXPECT_EQ(printers.printers(), kQueues);
}

// Only a listed queue is a choice: a stored address the system no longer lists, a name
// in place of the queue, or nothing at all are refused alike.
TEST(SystemPrintersTest, OnlyAListedAddressIsAChoice)
{
    SystemPrinters printers(SystemPrinters::fixed(kQueues));
    QSignalSpy answered(&printers, &SystemPrinters::answered);
    printers.refresh();
    ASSERT_TRUE(answered.wait(5000));

    const Outcome<SystemPrinter> kitchen = printers.listed(QStringLiteral("kitchen_80"));
    ASSERT_TRUE(kitchen);
    EXPECT_EQ(kitchen->name, QStringLiteral("Kitchen 80mm"));
    for (const char* address : {"removed_queue", "Kitchen 80mm", "KITCHEN_80", ""}) {
        SCOPED_TRACE(address);
        const Outcome<SystemPrinter> refused = printers.listed(QString::fromUtf8(address));
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.refusal().code, RefusalCode::PrinterAddressNotListed);
    }
}

// Asked again during a read, the list is read once more afterwards, so it reflects the
// system as it was at the last ask; a reader that fails answers an empty list.
TEST(SystemPrintersTest, AskedDuringAReadItReadsAgainAndAFailingReaderListsNothing)
{
    std::atomic<int> reads{0};
    SystemPrinters printers([&] {
        const int n = ++reads;
        QThread::msleep(50);
        if (n == 1) return std::vector<SystemPrinter>{kQueues.front()};
        return kQueues;
    });
    QSignalSpy answered(&printers, &SystemPrinters::answered);
    printers.refresh();
    printers.refresh();
    printers.refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered.count() == 2; }, 5000));
    QTest::qWait(100);
    EXPECT_EQ(reads.load(), 2);
    EXPECT_EQ(answered.count(), 2);
    EXPECT_EQ(printers.printers(), kQueues);

    printers.setReader([]() -> std::vector<SystemPrinter> { throw std::runtime_error("no spooler"); });
    printers.refresh();
    ASSERT_TRUE(answered.wait(5000));
    EXPECT_TRUE(printers.printers().empty());
    EXPECT_FALSE(printers.listed(QStringLiteral("front")));
}

TEST(SystemPrintersTest, GoingAwayDuringAReadLosesOnlyTheAnswer)
{
    std::atomic<bool> done{false};
    {
        SystemPrinters printers([&] {
            QThread::msleep(100);
            done = true;
            return kQueues;
        });
        printers.refresh();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
    QTest::qWait(20);  // the answer's delivery finds nobody and does nothing
}

}  // namespace
}  // namespace korval
