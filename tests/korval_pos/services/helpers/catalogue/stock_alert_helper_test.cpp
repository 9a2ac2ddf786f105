// Low stock: the list, the alert centre's low-stock state and its one warning card per
// crossing of the threshold (read through the alert sink) after every committed change.
#include "korval_pos/services/helpers/posting_fixture.h"
#include "korval_pos/services/alert_flash.h"
#include "korval_pos/services/isolate_marks.h"

#include "korval_pos/services/alert_center.h"
#include "korval_pos/services/alert_stack.h"
#include "korval_pos/services/helpers/catalogue/stock_alert_helper.h"
#include "korval_pos/services/helpers/catalogue/stock_ledger.h"
#include "korval_pos/services/helpers/catalogue/stock_movement_helper.h"
#include "korval_pos/services/helpers/purchasing/purchase_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_shared/l10n/active_language.h"
#include "korval_shared/utils/log.h"
#include "test_fixtures/shop_owner.h"

namespace korval::test {
namespace {

// One card as the presenter received it. The defaulted equality lets a test compare the whole list
// of cards at once, order and number included.
struct ShownAlert {
    QString title;
    QString message;
    bool isError = false;
    friend bool operator==(const ShownAlert&, const ShownAlert&) = default;
};

// GoogleTest finds this through the argument's namespace and uses it in failure messages, which
// then show the texts instead of raw bytes.
void PrintTo(const ShownAlert& a, std::ostream* os)
{
    *os << "{" << ss(a.title) << " | " << ss(a.message) << " | " << (a.isError ? "error" : "warning") << "}";
}

// Fixture that records every card handed to the presenter. Rows are inserted by plain SQL, so the
// alert centre hears of them only through recompute(), incrementalUpdate() or a later stock
// movement.
class StockAlertTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        // Card texts are built in the active language, so it must be fixed before any alert can be
        // raised.
        ActiveLanguage::set(UiLanguage::English);
    }
    void TearDown() override
    {
        // The language is shared state outside the fixture; setting it to NoView keeps it from
        // carrying over into the next test.
        ActiveLanguage::set(UiLanguage::NoView);
        ServiceFixture::TearDown();
    }

    // qty and threshold as SQL literals, so that rows can hold what a file may hold.
    void insertItem(const char* id, const char* qty, const char* threshold, int reminder = 1)
    {
        // qty and threshold are spliced into the statement text, because a bound string could not
        // stand for NULL or a number. The other values are bound. The Arabic name is "صنف " plus
        // the id and the English one is the bare id, which tells them apart in the cards.
        db().execute(QStringLiteral("INSERT INTO items (id, name, nameEn, unit, qty, lowStockThreshold, "
                                    "qtyReminderEnabled) VALUES (?, ?, ?, 'p', %1, %2, ?)")
                         .arg(QString::fromLatin1(qty), QString::fromLatin1(threshold)),
                     {id, ss(QStringLiteral("صنف ") + QString::fromLatin1(id)), ss(QString::fromLatin1(id)), reminder});
    }

    StockAlertHelper& helper() { return *service().stockAlertHelper; }
    // The alert centre as start-up wires it: every committed stock change reaches it.
    AlertCenter& watch()
    {
        service().alertCenter = std::make_shared<AlertCenter>(*service().stockAlertHelper);
        // The cards are connected before the first recompute(), so an item that is already low at
        // this point gets its card too.
        flashAsCards(*service().alertCenter).recompute();
        return *service().alertCenter;
    }

    // Must stay declared above sink: members are destroyed in reverse order, so the presenter that
    // writes into this list goes away first.
    std::vector<ShownAlert> shown;
    AlertStack::PresenterScope sink{[this](const MessageData& m, bool isError) {
        // The direction isolates around inserted values are stripped, so the expected texts can be
        // written plainly.
        shown.push_back({m.title, withoutIsolates(m.message), isError});
    }};
};

TEST_F(StockAlertTest, TheLowStockListHoldsRemindedItemsAtOrUnderTheirThresholdLowestFirst)
{
    // Equal to the threshold counts as low, and 5.01 against 5 does not. A threshold of 0 turns
    // the alert off even for a stock of -3, and "off" is left out by its reminder flag alone.
    insertItem("at", "5", "5");
    insertItem("over", "5.01", "5");
    insertItem("zeroLimit", "-3", "0");
    insertItem("off", "1", "5", 0);
    insertItem("negative", "-2", "1");
    insertItem("under", "3", "10");

    const auto rows = helper().getLowStockItems();
    ASSERT_EQ(rows.size(), 3u);
    QStringList ids;
    for (const Json& row : rows) ids.append(qs(row["id"].get<std::string>()));
    // Lowest stock first: -2, 3, 5. How far an item lies below its threshold plays no part, or
    // "under", 7 short, would lead.
    EXPECT_EQ(ids, (QStringList{"negative", "under", "at"}));
    // The stored columns, unchanged.
    EXPECT_EQ(rows[1],
              Json::parse(R"({"id":"under","name":"صنف under","nameEn":"under","qty":3.0,"lowStockThreshold":10})"));
    // JSON equality treats 3 and 3.0 as the same, so the stored type needs a check of its own.
    EXPECT_TRUE(rows[1]["qty"].is_number_float());

    // A failing read is logged and gives nothing.
    db().execute(QStringLiteral("ALTER TABLE items RENAME COLUMN lowStockThreshold TO lowStock"));
    // Renaming the column makes the query itself fail. The capture starts after that statement, so
    // the single line expected below is the helper's.
    LogCapture log;
    EXPECT_TRUE(helper().getLowStockItems().empty());
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().front().startsWith(QStringLiteral("Error getting low stock items: ")));
}

TEST_F(StockAlertTest, ALowItemShowsOneWarningCardNamingItInTheActiveLanguage)
{
    // The centre starts on an empty table and the inserts do not notify it; each item is reported
    // by hand, which fixes the order of the cards.
    AlertCenter& center = watch();
    insertItem("tea", "3", "10");
    insertItem("mint", "2", "10");
    center.incrementalUpdate(QStringLiteral("tea"));
    // The switch between the two updates shows that the language is read when a card is made:
    // tea's card stays English, mint's is Arabic and uses the Arabic name.
    ActiveLanguage::set(UiLanguage::Arabic);
    center.incrementalUpdate(QStringLiteral("mint"));
    center.incrementalUpdate(QStringLiteral("tea"));  // still low: no second card

    // The quantity is printed with two decimals and the threshold without any.
    EXPECT_EQ(shown,
              (std::vector<ShownAlert>{
                  {"Low Stock Alert", "Low stock alert for tea.\nCurrent quantity: 3.00\nThreshold: 10", false},
                  {"تنبيه انخفاض المخزون",
                   "تنبيه انخفاض المخزون لـ صنف mint.\nالكمية الحالية: 2.00\nحد التنبيه: 10", false},
              }));
}

TEST_F(StockAlertTest, ExpiryLinesAreThoseOfRemindedItemsWithStockEarliestFirst)
{
    // nameEn is NULL here, so that a missing name can be seen to come back as nullopt. The
    // low-stock fields are filled in as well and are checked further down.
    const auto item = [this](const char* id, const char* qty, int expiryReminder) {
        db().execute(QStringLiteral("INSERT INTO items (id, name, nameEn, unit, qty, lowStockThreshold, qtyReminderEnabled, "
                                    "expiryReminderEnabled) VALUES (?, ?, NULL, 'p', %1, 7, 1, ?)")
                         .arg(QString::fromLatin1(qty)),
                     {id, ss(QStringLiteral("صنف ") + QString::fromLatin1(id)), expiryReminder});
    };
    // The expiry is spliced in as an SQL literal, so a line can hold NULL or a bare number as well
    // as a text.
    const auto line = [this](const char* id, const char* itemId, const char* expiry) {
        db().execute(QStringLiteral("INSERT INTO purchases_items (id, item, name, qty, expiryDate) VALUES (?, ?, 'x', 2.5, %1)")
                         .arg(QString::fromLatin1(expiry)),
                     {id, itemId});
    };
    item("kept", "3", 1);
    item("soldOut", "0", 1);
    item("notReminded", "5", 0);
    line("late", "kept", "'2026-05-01T00:00:00.000'");
    line("early", "kept", "'2026-04-01T00:00:00.000'");
    line("blank", "kept", "''");
    line("none", "kept", "NULL");
    line("number", "kept", "20260101");  // not a date text: read as none
    line("empty", "soldOut", "'2026-04-01T00:00:00.000'");
    line("off", "notReminded", "'2026-04-01T00:00:00.000'");

    const auto ids = [](const std::vector<ExpiryLine>& lines) {
        QStringList out;
        for (const ExpiryLine& l : lines) out.append(l.id);
        return out;
    };
    const std::vector<ExpiryLine> lines = helper().getExpiryLines();
    // Empty and NULL dates drop out, and so do the lines of the item without stock and of the one
    // without a reminder. SQLite sorts numbers before text, which puts "number" first although it
    // yields no date.
    EXPECT_EQ(ids(lines), (QStringList{"number", "early", "late"}));
    ASSERT_EQ(lines.size(), 3u);
    // The line stays in the list with no date, so callers have to expect nullopt here.
    EXPECT_EQ(lines[0].expiryDate, std::nullopt);
    EXPECT_EQ(lines[1].expiryDate, std::optional(QStringLiteral("2026-04-01T00:00:00.000")));
    // The line's own quantity is 2.5; the item's stock of 3 is a separate value, checked below.
    EXPECT_EQ(lines[1].qty, 2.5);
    EXPECT_EQ(lines[1].item.id, QStringLiteral("kept"));
    EXPECT_EQ(lines[1].item.name, QStringLiteral("صنف kept"));
    EXPECT_EQ(lines[1].item.nameEn, std::nullopt);
    EXPECT_EQ(lines[1].item.qty, 3);
    EXPECT_TRUE(lines[1].item.expiryReminder);

    // One item: every dated line, whatever its stock and reminders.
    const std::optional<AlertItem> soldOut = helper().findAlertItem(QStringLiteral("soldOut"));
    ASSERT_TRUE(soldOut);
    EXPECT_EQ(soldOut->lowStockThreshold, 7);
    EXPECT_TRUE(soldOut->qtyReminder);
    EXPECT_EQ(soldOut->qty, 0);
    // The stock of 0 kept this line out of the full list; asked for by item, it is returned.
    EXPECT_EQ(ids(helper().getExpiryLinesOf(*soldOut)), QStringList{"empty"});
    EXPECT_EQ(ids(helper().getExpiryLinesOf(*helper().findAlertItem(QStringLiteral("notReminded")))), QStringList{"off"});
    EXPECT_FALSE(helper().findAlertItem(QStringLiteral("gone")));
}

TEST_F(StockAlertTest, OnlyALowRemindedItemIsAlertedAndAnUnreadableStockIsNotLow)
{
    // One stored row and whether it must raise a card. The values are SQL literals, which lets a
    // row hold text or NULL where a number belongs.
    struct Case {
        const char* id;
        const char* qty;
        const char* threshold;
        int reminder;
        bool alerted;
    };
    const std::vector<Case> cases = {
        {"at", "5", "5", 1, true},
        {"over", "5.01", "5", 1, false},
        {"zeroLimit", "-1", "0", 1, false},
        {"off", "0", "5", 0, false},
        // A stock that is no number is low neither in the list nor for one item.
        {"badQty", "'many'", "5", 1, false},
        {"noQty", "NULL", "5", 1, false},
        {"noLimit", "1", "NULL", 1, false},
    };
    AlertCenter& center = watch();
    // The rows build on each other: "at" comes first and stays listed, so the count is 1 in every
    // round, while the cards are cleared to show only the current item's.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        insertItem(c.id, c.qty, c.threshold, c.reminder);
        shown.clear();
        // A new capture for each row proves that an unreadable value passes silently and is not
        // treated as a failed read.
        LogCapture log;
        center.incrementalUpdate(QString::fromLatin1(c.id));
        EXPECT_EQ(shown.size(), c.alerted ? 1u : 0u);
        EXPECT_EQ(center.count(), 1);  // "at" alone
        EXPECT_TRUE(log.lines().isEmpty());
    }
    // The full read has to agree with the item-by-item updates: over all seven rows it still finds
    // one alert.
    center.recompute();
    EXPECT_EQ(center.count(), 1);
    // A missing item: nothing at all.
    LogCapture log;
    shown.clear();
    center.incrementalUpdate(QStringLiteral("gone"));
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(StockAlertTest, AFailingCardIsLoggedAndTheAlertStaysListed)
{
    AlertCenter& center = watch();
    insertItem("tea", "1", "2");
    // Opened on top of the fixture's presenter, this one receives the card and throws; shown stays
    // empty as a result.
    AlertStack::PresenterScope broken([](const MessageData&, bool) { throw std::runtime_error("overlay gone"); });
    LogCapture log;
    // The exception must not reach the caller. It ends as a log line with the item's id and the
    // exception's text.
    center.incrementalUpdate(QStringLiteral("tea"));
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("[AlertCenter] incrementalUpdate(tea) failed: overlay gone")});
    EXPECT_TRUE(shown.empty());
    // The alert is in the list although its card failed, so a broken display does not hide a low
    // stock.
    EXPECT_EQ(center.count(), 1);
}

TEST_F(StockAlertTest, EveryCommittedStockChangeUpdatesTheAlertCentreWithOneCardPerCrossing)
{
    insertItem("tea", "12", "10");
    AlertCenter& center = watch();
    int changes = 0;
    // Added after watch() has done its first recompute, so only later changes are counted.
    center.addListener([&] { ++changes; });
    EXPECT_EQ(center.count(), 0);

    // The movement's own quantity stays 1 throughout; the amount that leaves the stock is the last
    // argument of moveStock().
    const StockMovement sale{
        .itemUnit = QStringLiteral("tea"), .type = QStringLiteral("OUT"), .quantity = 1, .user = QStringLiteral("u1")};
    {
        // The block ends without a commit, so the transaction rolls back and the 9 it reached is
        // lost.
        SqliteDatabase::Transaction tx(db());
        ASSERT_TRUE(service().stockLedger().moveStock(shopOwner(), sale, 3));  // 12 - 3 = 9: low
        EXPECT_TRUE(shown.empty());                                      // not before the commit
        // rolled back: the stock never changed
    }
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(center.count(), 0);

    // The same sale again starts from 12, not 9, and crosses the threshold of 10 for the first
    // time.
    ASSERT_TRUE(service().stockLedger().moveStock(shopOwner(), sale, 3));
    // One card, the centre's, for its new alert.
    const QString message = QStringLiteral("Low stock alert for tea.\nCurrent quantity: 9.00\nThreshold: 10");
    EXPECT_EQ(shown, (std::vector<ShownAlert>{{QStringLiteral("Low Stock Alert"), message, false}}));
    ASSERT_EQ(center.activeAlerts().size(), 1u);
    EXPECT_EQ(center.activeAlerts()[0].key, QStringLiteral("lowStock:tea:-"));

    // Lower still: the alert follows the stock, no second card.
    ASSERT_TRUE(service().stockLedger().moveStock(shopOwner(), sale, 1));
    // 9 - 1 = 8: only the crossing makes a card, while the listed alert takes on the new quantity.
    EXPECT_EQ(shown.size(), 1u);
    ASSERT_EQ(center.activeAlerts().size(), 1u);
    EXPECT_EQ(center.activeAlerts()[0].quantity, 8);

    // Stock back above the threshold: the alert goes, no card.
    StockMovement purchase = sale;
    purchase.type = QStringLiteral("IN");
    // 8 + 5 = 13 is above 10, so the alert is removed. A later fall would count as a new crossing.
    ASSERT_TRUE(service().stockLedger().moveStock(shopOwner(), purchase, 5));
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(center.count(), 0);
    EXPECT_EQ(changes, 3);  // the three committed changes
}

TEST_F(StockAlertTest, TheAlertCentreFollowsEachItemAndKeepsItsAlertsWhenAReadFails)
{
    insertItem("a", "4", "10");
    insertItem("b", "1", "10");
    insertItem("c", "20", "10");
    // This centre is not handed to the service, so it learns of changes only through the calls
    // made here.
    AlertCenter center(*service().stockAlertHelper);
    flashAsCards(center).recompute();
    const auto keys = [&] {
        QStringList out;
        for (const AlertEntry& a : center.entries()) out.append(a.itemId);
        return out;
    };
    EXPECT_EQ(keys(), (QStringList{"b", "a"}));  // lowest stock first
    EXPECT_EQ(shown.size(), 2u);

    db().execute(QStringLiteral("UPDATE items SET qty = 2 WHERE id = 'c'"));
    center.incrementalUpdate(QStringLiteral("c"));
    // c now has 2, less than a's 4, and still comes last: a single update adds its alert at the
    // end, whereas the full recompute above gave the list by stock.
    EXPECT_EQ(keys(), (QStringList{"b", "a", "c"}));
    EXPECT_EQ(shown.size(), 3u);
    db().execute(QStringLiteral("DELETE FROM items WHERE id = 'b'"));
    // An item that is no longer found loses its alert, the same as one whose stock has recovered.
    center.incrementalUpdate(QStringLiteral("b"));
    EXPECT_EQ(keys(), (QStringList{"a", "c"}));
    EXPECT_EQ(shown.size(), 3u);  // a removal flashes nothing

    // A read that fails keeps the alerts as they were.
    db().execute(QStringLiteral("ALTER TABLE items RENAME COLUMN qty TO stock"));
    // With the column renamed, both the single read and the full one fail. Keeping the list
    // matters because an empty one would look as if no stock were low.
    LogCapture log;
    center.incrementalUpdate(QStringLiteral("a"));
    center.recompute();
    EXPECT_EQ(keys(), (QStringList{"a", "c"}));
    EXPECT_TRUE(log.containsPrefix(QStringLiteral("[AlertCenter] incrementalUpdate(a) failed: ")));
    EXPECT_TRUE(log.containsPrefix(QStringLiteral("[AlertCenter] recompute failed: ")));
}

// Sales and purchases as the till posts them, across tea's threshold of 90 pieces.
class LowStockSalesTest : public PostingFixture {
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        ActiveLanguage::set(UiLanguage::English);
        addTea();  // 100 pieces, sold by the box of 12
        addSupplier();
        // Set after addTea() and before the first recompute. At 100 pieces tea is above 90, so
        // each test starts with no alert and no card.
        db().execute(QStringLiteral("UPDATE items SET lowStockThreshold = 90, qtyReminderEnabled = 1 WHERE id = 'tea'"));
        service().alertCenter = std::make_shared<AlertCenter>(*service().stockAlertHelper);
        flashAsCards(*service().alertCenter).recompute();
    }
    void TearDown() override
    {
        ActiveLanguage::set(UiLanguage::NoView);
        PostingFixture::TearDown();
    }
    void sellABox()
    {
        // One box at 120 plus 18 tax makes the 138 paid. A failed ASSERT in this helper ends only
        // the helper, and the test calling it runs on.
        ASSERT_TRUE(service().salesHelper->createSale(
            seller, Sell{.user = QStringLiteral("u1"), .userName = QStringLiteral("Amal"), .type = QStringLiteral("Cash"), .cash = 138,
                         .total = 138,
                         .items = {SellItem{.item = QStringLiteral("tea"), .name = QStringLiteral("Tea"),
                                            .unit = QStringLiteral("tea-box"), .unitName = QStringLiteral("Box"),
                                            .qty = 1, .price = 120, .tax = 18}}}));
    }
    void buyBoxes(double boxes)
    {
        // Cash and total both grow with the number of boxes, so the purchase is paid in full for
        // any count. It is posted by a user with the buy role, not by the seller.
        ASSERT_TRUE(service().purchaseHelper->createPurchase(
            User{.id = QStringLiteral("u2"), .roles = {QStringLiteral("buy")}},
            Buy{.supplier = QStringLiteral("sup-1"), .supplierName = QStringLiteral("Nile Traders"),
                .user = QStringLiteral("u2"), .userName = QStringLiteral("Salma"), .type = QStringLiteral("Cash"),
                .cash = 120 * boxes, .total = 120 * boxes,
                .items = {BuyItem{.item = QStringLiteral("tea"), .name = QStringLiteral("Tea"),
                                  .unit = QStringLiteral("tea-box"), .unitName = QStringLiteral("Box"), .qty = boxes,
                                  .price = 120}},
                .createdAt = DateTime::now()}));
    }
    int lowStockCards() const
    {
        // Counts by title, so any other message that a posting may show does not disturb the
        // number.
        return static_cast<int>(std::count_if(shown.begin(), shown.end(), [](const MessageData& m) {
            return m.title == QStringLiteral("Low Stock Alert");
        }));
    }

    std::vector<MessageData> shown;
    AlertStack::PresenterScope sink{[this](const MessageData& m, bool) {
        shown.push_back(MessageData{m.title, withoutIsolates(m.message)});
    }};
};

TEST_F(LowStockSalesTest, OneSaleBelowTheThresholdShowsOneCardAndTheNextCrossingAnother)
{
    sellABox();  // 100 - 12 = 88
    EXPECT_EQ(lowStockCards(), 1);
    ASSERT_EQ(shown.size(), 1u);
    // The card uses the item's stored name and not the "Tea" written on the sale line.
    EXPECT_EQ(shown[0].message, QStringLiteral("Low stock alert for شاي.\nCurrent quantity: 88.00\nThreshold: 90"));

    sellABox();  // 76: stays low
    EXPECT_EQ(lowStockCards(), 1);
    buyBoxes(1);  // 88: still low
    EXPECT_EQ(lowStockCards(), 1);
    // 88 + 24 = 112 clears the alert, which is what allows a second card later; the single box
    // before it reached only 88.
    buyBoxes(2);  // 112: back above
    EXPECT_EQ(lowStockCards(), 1);
    EXPECT_EQ(service().alertCenter->count(), 0);
    // 112 - 12 = 100 is still above 90; the second sale makes the crossing.
    sellABox();
    sellABox();  // 88: low again
    // Five postings after the first sale have added one card in all, since only one of them went
    // from above the threshold to below it.
    EXPECT_EQ(lowStockCards(), 2);
    EXPECT_EQ(service().alertCenter->count(), 1);
}

}  // namespace
}  // namespace korval::test
