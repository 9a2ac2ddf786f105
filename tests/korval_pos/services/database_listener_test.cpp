// The change listener: its reporting forms, its UI topics and the wiring of its slots
// to the upload queue.
#include "service_fixture.h"

#include "korval_shared/models/bond.h"
#include "korval_pos/services/alert_center.h"
#include "korval_shared/models/buy.h"
#include "korval_shared/models/category.h"
#include "korval_shared/models/financial_period.h"
#include "korval_shared/models/item.h"
#include "korval_shared/models/journal_entry.h"
#include "korval_shared/models/sell.h"
#include "korval_shared/models/stock_movement.h"
#include "korval_shared/models/unit.h"
#include "korval_shared/utils/log.h"

#include <functional>

namespace korval::test {
namespace {

TEST(DatabaseListenerTest, ReportsRefusedWritesInTheirExactForms)
{
    DatabaseListener listener;
    LogCapture log;
    listener.notifyValidationError(QStringLiteral("items"), QStringLiteral("new"), QStringLiteral("Item name already exists"));
    listener.notifyValidationError(QStringLiteral("units"), QStringLiteral("%1"), QStringLiteral("50% [x]"));
    listener.notifyBusinessLogicError(QStringLiteral("Journal entry is not balanced"));
    EXPECT_EQ(log.lines(), (QStringList{
                               "Validation Error - items[new]: Item name already exists",
                               "Validation Error - units[%1]: 50% [x]",
                               "Business Logic Error: Journal entry is not balanced",
                           }));
}

TEST(DatabaseListenerTest, AFailingUiCallbackDoesNotStopTheOthers)
{
    DatabaseListener listener;
    QStringList ran;
    listener.uiCallbacks[QStringLiteral("items")] = {
        [&] { ran << "first"; },
        [&] { throw std::runtime_error("boom"); },
        [&] { ran << "third"; },
    };
    listener.uiCallbacks[QStringLiteral("units")] = {[&] { ran << "other topic"; }};
    LogCapture log;
    listener.notifyUIUpdate(QStringLiteral("items"));
    listener.notifyUIUpdate(QStringLiteral("nobody"));
    EXPECT_EQ(ran, (QStringList{"first", "third"}));
    EXPECT_EQ(log.lines(), QStringList{"Error in UI update callback for items: boom"});
}

class ListenerWiringTest : public ServiceFixture {};

TEST_F(ListenerWiringTest, EachAnnouncedWriteQueuesItsRecordAsWired)
{
    DatabaseListener& l = *service().databaseListener;
    const Account account = sampleAccount(QStringLiteral("acc"), QStringLiteral("1"), QStringLiteral("debtor"), {});
    User user;
    user.id = QStringLiteral("usr");
    Session session;
    session.id = QStringLiteral("ses");
    Buy purchase;
    purchase.id = QStringLiteral("buy");
    FinancialPeriod period;
    period.id = QStringLiteral("per");
    Bond bond;
    bond.id = QStringLiteral("bnd");
    JournalEntry entry;
    entry.id = QStringLiteral("jen");
    Item item;
    item.id = QStringLiteral("itm");
    Category category;
    category.id = QStringLiteral("cat");
    Sell sale;
    sale.id = QStringLiteral("sal");
    StockMovement movement;
    movement.id = QStringLiteral("mov");
    Unit unit;
    unit.id = QStringLiteral("unt");
    struct Case {
        const char* slot;
        std::function<void()> fire;
        std::vector<QueuedRow> expected;
    };
    const std::vector<Case> cases = {
        {"onAccountUpdated", [&] { l.onAccountUpdated(account); }, {{"accounts", "acc", "UPDATE"}}},
        {"onAccountCreated", [&] { l.onAccountCreated(account); }, {{"accounts", "acc", "CREATE"}}},
        {"onUserUpdated", [&] { l.onUserUpdated(user); }, {{"users", "usr", "UPDATE"}}},
        {"onUserCreated", [&] { l.onUserCreated(user); }, {{"users", "usr", "CREATE"}}},
        {"onItemUpdated", [&] { l.onItemUpdated(item); }, {{"items", "itm", "UPDATE"}}},
        {"onItemCreated", [&] { l.onItemCreated(item); }, {{"items", "itm", "CREATE"}}},
        {"onCategoryUpdated", [&] { l.onCategoryUpdated(category); }, {{"categories", "cat", "UPDATE"}}},
        {"onCategoryCreated", [&] { l.onCategoryCreated(category); }, {{"categories", "cat", "CREATE"}}},
        {"onSaleCreated", [&] { l.onSaleCreated(sale); }, {{"sales", "sal", "CREATE"}}},
        {"onStockMovementCreated", [&] { l.onStockMovementCreated(movement); }, {{"stock_movements", "mov", "CREATE"}}},
        {"onUnitUpdated", [&] { l.onUnitUpdated(unit); }, {{"units", "unt", "UPDATE"}}},
        {"onUnitCreated", [&] { l.onUnitCreated(unit); }, {{"units", "unt", "CREATE"}}},
        {"onItemDeleted", [&] { l.onItemDeleted(QStringLiteral("itm")); }, {{"items", "itm", "DELETE"}}},
        {"onCategoryDeleted", [&] { l.onCategoryDeleted(QStringLiteral("cat")); }, {{"categories", "cat", "DELETE"}}},
        // A stock change announces the item as updated.
        {"notifyStockChanged", [&] { l.notifyStockChanged(item, 3); }, {{"items", "itm", "UPDATE"}}},
        {"onSessionUpdated", [&] { l.onSessionUpdated(session); }, {{"sessions", "ses", "UPDATE"}}},
        {"onSessionCreated", [&] { l.onSessionCreated(session); }, {{"sessions", "ses", "CREATE"}}},
        {"onPurchaseCreated", [&] { l.onPurchaseCreated(purchase); }, {{"purchases", "buy", "CREATE"}}},
        {"onFinancialPeriodUpdated", [&] { l.onFinancialPeriodUpdated(period); }, {{"financial_periods", "per", "UPDATE"}}},
        {"onFinancialPeriodCreated", [&] { l.onFinancialPeriodCreated(period); }, {{"financial_periods", "per", "CREATE"}}},
        {"onBondCreated", [&] { l.onBondCreated(bond); }, {{"bonds", "bnd", "CREATE"}}},
        // Wired, but journal entries have no cloud document.
        {"onJournalEntryCreated", [&] { l.onJournalEntryCreated(entry); }, {}},
        {"onJournalEntryUpdated", [&] { l.onJournalEntryUpdated(entry); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        db().execute(QStringLiteral("DELETE FROM sync_queue"));
        c.fire();
        EXPECT_EQ(queuedRows(db()), c.expected);
    }
}

class RecordingAlertCenter : public AlertCenter {
public:
    using AlertCenter::AlertCenter;
    void incrementalUpdate(const QString& itemId) override { updated.append(itemId); }
    QStringList updated;
};

TEST_F(ListenerWiringTest, AStockChangeRefreshesTheItemsAlertsAfterItCommits)
{
    DatabaseListener& l = *service().databaseListener;
    Item item;
    item.id = QStringLiteral("itm");
    // Without an alert centre the item is still queued.
    l.notifyStockChanged(item, -2);
    EXPECT_EQ(queuedRows(db()), (std::vector<QueuedRow>{{"items", "itm", "UPDATE"}}));

    auto center = std::make_shared<RecordingAlertCenter>(service());
    service().alertCenter = center;
    {
        SqliteDatabase::Transaction tx(db());
        l.notifyStockChanged(item, -2);
        EXPECT_TRUE(center->updated.isEmpty());
        // rolled back: the stock did not change
    }
    EXPECT_TRUE(center->updated.isEmpty());
    l.notifyStockChanged(item, -2);
    EXPECT_EQ(center->updated, QStringList{QStringLiteral("itm")});
}

TEST_F(ListenerWiringTest, ASavedDeviceBecomesTheCurrentOneOnlyWhenItCommits)
{
    openServiceWithDevice();
    Device changed = *service().device;
    changed.shopName = QStringLiteral("New name");
    {
        SqliteDatabase::Transaction tx(db());
        ASSERT_TRUE(service().deviceHelper->updateDevice(changed));
        EXPECT_EQ(service().device->shopName, QStringLiteral("متجر"));
        // rolled back
    }
    EXPECT_EQ(service().device->shopName, QStringLiteral("متجر"));
    EXPECT_EQ(service().deviceHelper->getDevice()->shopName, QStringLiteral("متجر"));

    const Outcome<Device> saved = service().deviceHelper->updateDevice(changed);
    ASSERT_TRUE(saved);
    EXPECT_EQ(service().device, *saved);
    EXPECT_EQ(saved->syncStatus, 0);
    EXPECT_EQ(service().syncService->cachedDevice()->shopName, QStringLiteral("New name"));
    // The device record has no cloud document: nothing is queued for it.
    EXPECT_TRUE(queuedRows(db()).empty());
}

}  // namespace
}  // namespace korval::test
