// The reads of the lists that grow with the shop's history, over a real file: off the UI
// thread and answered on it; a read overtaken while it waited reads nothing; and no
// answer once the reads that asked are let go.
#include "korval_pos/services/service_fixture.h"

#include "korval_pos/services/helpers/history_reads.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"

#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace korval::test {
namespace {

class HistoryReadsTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        openService();
        for (int i = 1; i <= 3; ++i)
            db().execute(QStringLiteral("INSERT INTO sales (id, invoiceNo, customerName, userName, type, total, status, createdAt) "
                                        "VALUES (?, ?, 'Hala Trading', 'Amal', 'Cash', 10, 'closed', '2025-03-01T09:00:00.000')"),
                         {jText(QStringLiteral("s%1").arg(i)), jText(QStringLiteral("%1").arg(i))});
    }
    static long long listed(HistoryHelpers& on) { return on.sales.listSales({}).total; }
};

TEST_F(HistoryReadsTest, ReadOffTheUiThreadTheNewestOnlyAndNeverAfterTheAskerIsGone)
{
    std::shared_ptr<HistoryReads> reads = HistoryReads::of(*service().salesHelper);
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto began = std::make_shared<std::atomic<bool>>(false);
    auto overtakenRead = std::make_shared<std::atomic<int>>(0);
    std::atomic<QThread*> readOn{nullptr};
    std::vector<long long> answers;
    int answeredOffThread = 0;
    const auto answer = [&](std::optional<long long> n, const QString& failure) {
        EXPECT_TRUE(n.has_value()) << failure.toStdString();
        if (QThread::currentThread() != qApp->thread()) ++answeredOffThread;
        answers.push_back(n.value_or(-1));
    };
    const auto here = [] { return -2LL; };
    // The first holds the connection; the second waits behind it and is overtaken by the third.
    reads->read<long long>(
        here,
        [&, release, began](HistoryHelpers& on) {
            readOn = QThread::currentThread();
            began->store(true);
            while (!release->load()) QThread::msleep(1);
            return listed(on);
        },
        answer);
    ASSERT_TRUE(QTest::qWaitFor([&] { return began->load(); }, 10000));
    reads->read<long long>(
        here,
        [overtakenRead](HistoryHelpers& on) {
            ++*overtakenRead;
            return listed(on);
        },
        answer);
    reads->read<long long>(here, [](HistoryHelpers& on) { return listed(on) * 10; }, answer);
    release->store(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 3; }, 10000)) << answers.size();
    EXPECT_NE(readOn.load(), qApp->thread());
    EXPECT_EQ(answeredOffThread, 0);
    EXPECT_EQ(overtakenRead->load(), 0);
    std::sort(answers.begin(), answers.end());
    EXPECT_EQ(answers, (std::vector<long long>{0, 3, 30}));  // the overtaken one reads nothing

    // A sale the application writes meanwhile on its own connection is on the next
    // page 1 read there: the page keys known from the last read are not trusted past it.
    std::vector<QString> firstRows;
    const auto pageOne = [&] {
        std::optional<SalesHelper::ListedSales> page;
        reads->read<SalesHelper::ListedSales>(
            [] { return SalesHelper::ListedSales{}; }, [](HistoryHelpers& on) { return on.sales.listSales({}); },
            [&page](std::optional<SalesHelper::ListedSales> read, const QString&) { page = std::move(read); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return page.has_value(); }, 10000));
        return page.value_or(SalesHelper::ListedSales{});
    };
    const SalesHelper::ListedSales before = pageOne();
    ASSERT_EQ(before.total, 3);
    db().execute(QStringLiteral("INSERT INTO sales (id, invoiceNo, customerName, userName, type, total, status, createdAt) "
                                "VALUES ('s4', '4', 'Nile Hotel', 'Amal', 'Cash', 12, 'closed', '2025-03-02T09:00:00.000')"));
    const SalesHelper::ListedSales after = pageOne();
    EXPECT_EQ(after.total, 4);
    ASSERT_FALSE(after.rows.empty());
    EXPECT_EQ(after.rows.front().id, QStringLiteral("s4"));

    // Let go while its read runs: no answer comes.
    release->store(false);
    began->store(false);
    bool late = false;
    reads->read<long long>(
        here,
        [release, began](HistoryHelpers& on) {
            began->store(true);
            while (!release->load()) QThread::msleep(1);
            return listed(on);
        },
        [&late](std::optional<long long>, const QString&) { late = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return began->load(); }, 10000));
    reads.reset();
    release->store(true);
    QTest::qWait(200);
    EXPECT_FALSE(late);
}

}  // namespace
}  // namespace korval::test
