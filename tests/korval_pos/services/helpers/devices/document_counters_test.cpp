// The device record's data access and the document counters.
#include "korval_pos/services/service_fixture.h"

#include "korval_pos/services/helpers/devices/device_helper.h"
#include "korval_pos/services/shell_state.h"
#include "korval_shared/utils/log.h"
#include "test_fixtures/shop_owner.h"
#include "korval_pos/services/raw_writes.h"

namespace korval::test {
namespace {

// Runs the document counters against the device row while a ShellState holds its own loaded copy
// of that row. The row decides which number comes next, and the copy must follow each increase
// that commits. Tests therefore write the row with setCounters, act through the service, then
// compare stored() with app().device(). The last test leaves the counters and covers creating and
// updating the record itself.
class DeviceCountersTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        openServiceWithDevice();
        openShell();
    }
    // The shell was built over the service, so it has to go before the base fixture tears down.
    void TearDown() override
    {
        m_shell.reset();
        ServiceFixture::TearDown();
    }
    // The shell's copy of the device record, over the service open now.
    void openShell()
    {
        // Assignment alone would build the new shell while the old one was still alive, since
        // make_unique runs first. The reset makes sure there is only one at a time.
        m_shell.reset();
        m_shell = std::make_unique<ShellState>(service(), m_dir.filePath(QStringLiteral("store.tw")));
    }
    AppProvider& app() { return m_shell->app(); }
    std::unique_ptr<ShellState> m_shell;
    // Sets all four counters with plain SQL and then loads the record into the shell again,
    // because the SQL does not pass through the shell's copy. The UPDATE has no WHERE, which
    // relies on the table holding a single device.
    void setCounters(const char* sell, const char* buy, const char* bond, const char* journal)
    {
        db().execute(QStringLiteral("UPDATE device SET currentSell = ?, currentBuy = ?, currentBond = ?, "
                                    "currentJournalEntry = ?"),
                     {sell, buy, bond, journal});
        app().setDevice(service().deviceHelper->getDevice());
    }
    // Reads the column straight from the table, not from the shell's copy. A device row must exist
    // and the column must hold text.
    QString stored(const char* column)
    {
        const auto row = db().queryOne(QStringLiteral("SELECT * FROM device"));
        return qs((*row)[column].get<std::string>());
    }
};

TEST_F(DeviceCountersTest, NextNumbersAreNineDigitsAndWrapAfterTheLast)
{
    // The buy counter stands at the last nine-digit number; one more would need ten digits, so it
    // starts again at 000000001 and not at 000000000.
    setCounters("000000000", "999999999", "000000041", "");
    EXPECT_EQ(service().counters().getCurrentSellNo(), QStringLiteral("000000001"));
    EXPECT_EQ(service().counters().getCurrentBuyNo(), QStringLiteral("000000001"));
    EXPECT_EQ(service().counters().getCurrentBondNo(), QStringLiteral("000000042"));
    // An empty journal counter follows the voucher counter.
    EXPECT_EQ(service().counters().getCurrentJournalEntryNo(), QStringLiteral("000000042"));
    // Only an empty journal counter falls back to the voucher counter. "abc" is not empty, so the
    // journal restarts at 000000001 instead of giving 000000121, while the same text in the sell
    // counter throws.
    setCounters("abc", "000000005", "000000120", "abc");
    EXPECT_EQ(service().counters().getCurrentJournalEntryNo(), QStringLiteral("000000001"));
    EXPECT_THROW(service().counters().getCurrentSellNo(), std::exception);
}

TEST_F(DeviceCountersTest, NumbersFollowTheStoredRowNotACopyInMemory)
{
    setCounters("000000007", "000000003", "000000004", "000000020");
    // A write that bypassed the loaded copy (a restore, another connection).
    db().execute(QStringLiteral("UPDATE device SET currentSell = '000000040'"));
    // The shell's copy still says 7 and would give 000000008; 41 can only come from the row.
    EXPECT_EQ(service().counters().getCurrentSellNo(), QStringLiteral("000000041"));
    // Even with no copy loaded the next number is found: the row holds 3, so 4 comes back.
    app().setDevice(std::nullopt);
    EXPECT_EQ(service().counters().getCurrentBuyNo(), QStringLiteral("000000004"));
}

TEST_F(DeviceCountersTest, EachIncreaseStoresTheNextNumber)
{
    // Buy starts two steps before the wrap: the first increase stores 999999999 and the second
    // 000000001. The journal has a value of its own here, so it goes from 99 to 100 without regard
    // to the voucher counter.
    setCounters("000000000", "999999998", "000000009", "000000099");
    DocumentCounterRawWrites{service().counters()}.increaseSell();
    DocumentCounterRawWrites{service().counters()}.increaseBuy();
    DocumentCounterRawWrites{service().counters()}.increaseBuy();
    DocumentCounterRawWrites{service().counters()}.increaseBond();
    DocumentCounterRawWrites{service().counters()}.increaseJournalEntry();
    EXPECT_EQ(stored("currentSell"), QStringLiteral("000000001"));
    EXPECT_EQ(stored("currentBuy"), QStringLiteral("000000001"));
    EXPECT_EQ(stored("currentBond"), QStringLiteral("000000010"));
    EXPECT_EQ(stored("currentJournalEntry"), QStringLiteral("000000100"));
    // Asking for a number does not use it up: the row holds 1 and the answer is 2, but only an
    // increase stores it.
    EXPECT_EQ(service().counters().getCurrentSellNo(), QStringLiteral("000000002"));
    // The shell's copy has moved along with the row, without being loaded again by the test.
    EXPECT_EQ(app().device()->currentBuy, QStringLiteral("000000001"));
    EXPECT_TRUE(queuedRows(db()).empty());
}

TEST_F(DeviceCountersTest, ACounterMovesOnlyWithACommittedDocument)
{
    // Takes the number, inserts the sale and moves the counter inside one transaction. When it
    // throws, tx is destroyed without a commit, which rolls back both the sale and the counter.
    const auto writeSale = [&](bool completes) {
        SqliteDatabase::Transaction tx(db());
        const QString number = service().counters().getCurrentSellNo();
        db().insert(QStringLiteral("sales"), Json{{"id", ss(number)}, {"invoiceNo", ss(number)}});
        DocumentCounterRawWrites{service().counters()}.increaseSell();
        if (!completes) throw std::runtime_error("a line failed");
        tx.commit();
    };
    writeSale(true);
    // The failed sale had taken 000000002. Row and copy must both still say 1 afterwards, so that
    // the next sale gets 000000002 again and the numbers have no gap.
    EXPECT_THROW(writeSale(false), std::runtime_error);
    EXPECT_EQ(stored("currentSell"), QStringLiteral("000000001"));
    EXPECT_EQ(app().device()->currentSell, QStringLiteral("000000001"));
    writeSale(true);
    const auto numbers = db().query(QStringLiteral("SELECT invoiceNo FROM sales ORDER BY invoiceNo"));
    ASSERT_EQ(numbers.size(), 2u);
    EXPECT_EQ(numbers[0]["invoiceNo"], "000000001");
    EXPECT_EQ(numbers[1]["invoiceNo"], "000000002");
    EXPECT_EQ(stored("currentSell"), QStringLiteral("000000002"));
}

TEST_F(DeviceCountersTest, WithoutADeviceRecordIncreasesDoNothing)
{
    db().execute(QStringLiteral("DELETE FROM device"));
    // The shell is dropped before the service is opened again and rebuilt after it, so it loads
    // from the table without a device and starts with no copy.
    m_shell.reset();
    openService();
    openShell();
    ASSERT_FALSE(app().device());
    // With no row an increase passes quietly and creates nothing, but asking for the next number
    // throws, since there is nothing to count from.
    DocumentCounterRawWrites{service().counters()}.increaseBond();
    EXPECT_TRUE(db().query(QStringLiteral("SELECT id FROM device")).empty());
    EXPECT_THROW(service().counters().getCurrentBondNo(), std::logic_error);
}

TEST_F(DeviceCountersTest, TheDeviceRecordIsCreatedOnceAndUpdatedByItsId)
{
    LogCapture log;
    Device other = sampleDevice();
    other.id = QStringLiteral("dev2");
    EXPECT_FALSE(service().deviceHelper->createDevice(other));
    EXPECT_TRUE(log.contains(QStringLiteral("Validation Error - device[dev2]: Device already exists. Use update instead.")));
    EXPECT_EQ(db().query(QStringLiteral("SELECT id FROM device")).size(), 1u);

    // An id that matches no row: nothing saved, nothing announced.
    EXPECT_FALSE(service().deviceHelper->updateDevice(shopOwner(), other));
    EXPECT_EQ(app().device()->id, QStringLiteral("dev1"));

    // The stored record is still dev1, and this write reaches it and the shell's copy, unlike the
    // update with dev2 above.
    EXPECT_TRUE(service().deviceHelper->setCostAccounting(User{.roles = {QStringLiteral("settingsManage")}}, true));
    EXPECT_TRUE(app().device()->costAccountingEnabled);

    // With the row gone, the very record refused above is accepted, so the earlier refusal was
    // about the existing device and not about dev2.
    db().execute(QStringLiteral("DELETE FROM device"));
    const auto created = service().deviceHelper->createDevice(other);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->id, QStringLiteral("dev2"));
    // Creating the record must leave nothing in the queue, and the status is set on the returned
    // record itself.
    EXPECT_EQ(created->syncStatus, 1);
    EXPECT_TRUE(queuedRows(db()).empty());
}

}  // namespace
}  // namespace korval::test
