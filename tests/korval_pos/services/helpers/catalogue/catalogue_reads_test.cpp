// The item reads the sell bars, the item dialog and the products list send off the UI
// thread, over a real file: every question answered once, on the UI thread, however
// soon its read ends; and no answer once the reads that asked are let go.
#include "korval_pos/services/service_fixture.h"

#include "korval_pos/services/helpers/catalogue/catalogue_reads.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace korval::test {
namespace {

class CatalogueReadsTest : public ServiceFixture {
protected:
    std::shared_ptr<CatalogueReads> reads() { return CatalogueReads::of(*service().itemHelper); }
};

// A read that ends at once may end before the question has left the asking call; its
// answer was once run twice, the second time over a promise already moved away.
TEST_F(CatalogueReadsTest, ManyQuickReadsAnswerEachOnceOnTheUiThread)
{
    const std::shared_ptr<CatalogueReads> reads = this->reads();
    constexpr int kAsked = 100000;
    int answered = 0;
    int offThread = 0;
    std::vector<int> times(kAsked, 0);
    for (int i = 0; i < kAsked; ++i)
        reads->run([](const ItemHelper&) { return std::vector<Item>{}; },
                   [&, i](std::optional<std::vector<Item>> found, const QString& failure) {
                       EXPECT_TRUE(found.has_value()) << failure.toStdString();
                       if (QThread::currentThread() != qApp->thread()) ++offThread;
                       ++times[i];
                       ++answered;
                   });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered >= kAsked; }, 120000)) << answered;
    QTest::qWait(50);  // an answer given twice would come by now
    EXPECT_EQ(answered, kAsked);
    EXPECT_EQ(offThread, 0);
    EXPECT_EQ(std::count(times.begin(), times.end(), 1), kAsked);
}

TEST_F(CatalogueReadsTest, NoAnswerComesOnceTheReadsAreLetGo)
{
    std::shared_ptr<CatalogueReads> reads = this->reads();
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto began = std::make_shared<std::atomic<bool>>(false);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    bool answered = false;
    reads->run(
        [release, began, ended](const ItemHelper& on) {
            began->store(true);
            while (!release->load()) QThread::msleep(1);
            std::vector<Item> found = on.searchItemsByName(QStringLiteral("tea"), 20);
            ended->store(true);
            return found;
        },
        [&answered](std::optional<std::vector<Item>>, const QString&) { answered = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return began->load(); }, 10000));
    reads.reset();  // the screen that asked is gone
    release->store(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended->load(); }, 10000));
    QTest::qWait(100);
    EXPECT_FALSE(answered);

    // Reads still held answer as before.
    const std::shared_ptr<CatalogueReads> held = this->reads();
    held->run([](const ItemHelper& on) { return on.searchItemsByName(QStringLiteral("tea"), 20); },
              [&answered](std::optional<std::vector<Item>> found, const QString&) { answered = found.has_value(); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 10000));
}

}  // namespace
}  // namespace korval::test
