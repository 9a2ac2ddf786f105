// The change listener: its reporting forms, its UI topics and the wiring of the changes
// it announces to the upload queue and to the shell's copy of the device record.
#include "service_fixture.h"
#include "korval_pos/services/shell_state.h"

#include "korval_shared/models/bond.h"
#include "korval_pos/services/alert_center.h"
#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_shared/models/buy.h"
#include "korval_shared/models/category.h"
#include "korval_shared/models/financial_period.h"
#include "korval_shared/models/item.h"
#include "korval_shared/models/journal_entry.h"
#include "korval_shared/models/sell.h"
#include "korval_shared/models/stock_movement.h"
#include "korval_shared/models/unit.h"
#include "korval_shared/utils/log.h"
#include "test_fixtures/shop_owner.h"

#include <functional>

namespace korval::test {
namespace {

// The second call checks that values are copied in as they are. With chained arg() calls, an id of
// "%1" would be taken for a placeholder and replaced by the message that follows it, so the line
// must still read units[%1]: 50% [x].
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

// The three callbacks of one topic run in list order. The exception of the second is caught and
// logged with the topic and its what() text, and the third still runs. The callback under "units"
// must stay silent, because a topic calls its own list alone.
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
    // A topic without callbacks is no error: it runs nothing and logs nothing, which the single
    // log line expected below confirms.
    listener.notifyUIUpdate(QStringLiteral("nobody"));
    EXPECT_EQ(ran, (QStringList{"first", "third"}));
    EXPECT_EQ(log.lines(), QStringList{"Error in UI update callback for items: boom"});
}

class ListenerWiringTest : public ServiceFixture {};

TEST_F(ListenerWiringTest, EachAnnouncedWriteQueuesItsRecordAsWired)
{
    // This is the listener the opened service has wired to its queue, unlike the bare ones built
    // in the tests above.
    DatabaseListener& l = *service().databaseListener;
    Item item;
    item.id = QStringLiteral("itm");
    // Builds an announcement to be fired later, so the loop can empty the queue first. The
    // pointers are captured by value and point at string literals, which live as long as the
    // program; only the listener is held by reference.
    const auto change = [&l](const char* table, const char* id, RecordOp op) {
        return [&l, table, id, op] { l.onRecordChanged(RecordChange{QString::fromLatin1(table), QString::fromLatin1(id), op}); };
    };
    constexpr RecordOp C = RecordOp::Create, U = RecordOp::Update, D = RecordOp::Delete;
    struct Case {
        const char* name;
        std::function<void()> fire;
        std::vector<QueuedRow> expected;
    };
    // An empty expected list means that the announcement is accepted but leaves no row in the
    // queue. When a table or an operation is added to the wiring, its case belongs here, whether
    // it is queued or deliberately left out.
    const std::vector<Case> cases = {
        {"account updated", change("accounts", "acc", U), {{"accounts", "acc", "UPDATE"}}},
        {"account created", change("accounts", "acc", C), {{"accounts", "acc", "CREATE"}}},
        {"user updated", change("users", "usr", U), {{"users", "usr", "UPDATE"}}},
        {"user created", change("users", "usr", C), {{"users", "usr", "CREATE"}}},
        {"item updated", change("items", "itm", U), {{"items", "itm", "UPDATE"}}},
        {"item created", change("items", "itm", C), {{"items", "itm", "CREATE"}}},
        {"category updated", change("categories", "cat", U), {{"categories", "cat", "UPDATE"}}},
        {"category created", change("categories", "cat", C), {{"categories", "cat", "CREATE"}}},
        {"sale created", change("sales", "sal", C), {{"sales", "sal", "CREATE"}}},
        {"movement created", change("stock_movements", "mov", C), {{"stock_movements", "mov", "CREATE"}}},
        {"unit updated", change("units", "unt", U), {{"units", "unt", "UPDATE"}}},
        {"unit created", change("units", "unt", C), {{"units", "unt", "CREATE"}}},
        {"item deleted", change("items", "itm", D), {{"items", "itm", "DELETE"}}},
        {"category deleted", change("categories", "cat", D), {{"categories", "cat", "DELETE"}}},
        // A removed cashier or customer is removed on every till, so its deletion goes up.
        {"user deleted", change("users", "usr", D), {{"users", "usr", "DELETE"}}},
        {"account deleted", change("accounts", "acc", D), {{"accounts", "acc", "DELETE"}}},
        // A stock change announces the item as updated.
        {"notifyStockChanged", [&] { l.notifyStockChanged(item, 3); }, {{"items", "itm", "UPDATE"}}},
        {"session updated", change("sessions", "ses", U), {{"sessions", "ses", "UPDATE"}}},
        {"session created", change("sessions", "ses", C), {{"sessions", "ses", "CREATE"}}},
        {"purchase created", change("purchases", "buy", C), {{"purchases", "buy", "CREATE"}}},
        {"period updated", change("financial_periods", "per", U), {{"financial_periods", "per", "UPDATE"}}},
        {"period created", change("financial_periods", "per", C), {{"financial_periods", "per", "CREATE"}}},
        {"bond created", change("bonds", "bnd", C), {{"bonds", "bnd", "CREATE"}}},
        {"restaurant table deleted", change("restaurant_tables", "tbl", D), {{"restaurant_tables", "tbl", "DELETE"}}},
        // Announced, but journal entries have no cloud document.
        {"journal entry created", change("journal_entries", "jen", C), {}},
        {"journal entry updated", change("journal_entries", "jen", U), {}},
        // What the families leave out is not queued: the cloud keeps the restaurant tables,
        // a sale is not edited.
        {"restaurant table created", change("restaurant_tables", "tbl", C), {}},
        {"sale updated", change("sales", "sal", U), {}},
        // Tables outside the families: lines, local documents, the device row.
        {"item unit created", change("item_units", "iu", C), {}},
        {"printer deleted", change("pos_printers", "prn", D), {}},
        {"device updated", change("device", "dev", U), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty queue, so the rows compared are its own. Without this,
        // the row of "account updated" would still be there when "account created" is checked.
        db().execute(QStringLiteral("DELETE FROM sync_queue"));
        c.fire();
        EXPECT_EQ(queuedRows(db()), c.expected);
    }
}

// A write that fails or rolls back tells nobody, and queues nothing: what it announced
// inside its transaction went with it.
TEST_F(ListenerWiringTest, AWriteThatRollsBackAnnouncesNothing)
{
    DatabaseListener& l = *service().databaseListener;
    std::vector<RecordChange> committed;
    // The subscriber runs while the write is still in its transaction, so it does not record the
    // change at once but leaves that to afterCommit. The change is captured by value, because the
    // reference handed to the subscriber need not last until the commit.
    l.onRecordChanged.subscribe([&](const RecordChange& c) {
        db().afterCommit([&committed, c] { committed.push_back(c); });
    });
    CategoryHelper& categories = *service().categoryHelper;

    // The outer transaction of a document rolls back after the write.
    {
        // This transaction is never committed, so leaving the block rolls it back. The save inside
        // it reports success all the same: its result tells that the write was accepted, not that
        // it lasts.
        SqliteDatabase::Transaction tx(db());
        ASSERT_TRUE(categories.saveCategoryDetails(stocker, Category{.name = QStringLiteral("Tea")}));
    }
    // The write itself is refused.
    ASSERT_TRUE(categories.saveCategoryDetails(stocker, Category{.name = QStringLiteral("Coffee")}));
    // The first save of Coffee did commit and left a queue row and a recorded change. Both are
    // cleared, so whatever the checks below might find could come only from the refused second
    // save.
    db().execute(QStringLiteral("DELETE FROM sync_queue"));
    committed.clear();
    EXPECT_FALSE(categories.saveCategoryDetails(stocker, Category{.name = QStringLiteral("Coffee")}));  // name taken

    EXPECT_TRUE(committed.empty());
    EXPECT_TRUE(queuedRows(db()).empty());
    // Tea was inserted and then undone with the outer transaction. Its name is therefore free
    // again, and the save that follows is not refused as a duplicate.
    EXPECT_FALSE(db().queryOne(QStringLiteral("SELECT id FROM categories WHERE name = 'Tea'")));

    // The same write committed is told once.
    const auto kept = categories.saveCategoryDetails(stocker, Category{.name = QStringLiteral("Tea")});
    ASSERT_TRUE(kept);
    // The category was passed without an id, so the expected id is read from the saved record.
    // Comparing whole lists also shows that one save gives exactly one change and one queue row.
    EXPECT_EQ(committed, (std::vector<RecordChange>{{"categories", *kept->id, RecordOp::Create}}));
    EXPECT_EQ(queuedRows(db()), (std::vector<QueuedRow>{{"categories", *kept->id, "CREATE"}}));
}

// Stands in for the real alert centre: it notes which items it is asked to refresh and works out
// no alerts. The inherited constructors let it be built with the service's own stock alert helper.
class RecordingAlertCenter : public AlertCenter {
public:
    using AlertCenter::AlertCenter;
    void incrementalUpdate(const QString& itemId) override { updated.append(itemId); }
    // Item ids in the order of the calls, repeats included, so an item refreshed twice for one
    // change would show up as two entries.
    QStringList updated;
};

// Queueing the item and refreshing its alerts are separate effects of one stock change. The first
// must work with no alert centre set, and the second must wait for the commit, since alerts worked
// out earlier could rest on stock that is then rolled back.
TEST_F(ListenerWiringTest, AStockChangeRefreshesTheItemsAlertsAfterItCommits)
{
    DatabaseListener& l = *service().databaseListener;
    Item item;
    item.id = QStringLiteral("itm");
    // Without an alert centre the item is still queued.
    l.notifyStockChanged(item, -2);
    EXPECT_EQ(queuedRows(db()), (std::vector<QueuedRow>{{"items", "itm", "UPDATE"}}));

    // The test keeps its own shared pointer beside the service's, so it can read the recorded ids
    // afterwards.
    auto center = std::make_shared<RecordingAlertCenter>(*service().stockAlertHelper);
    service().alertCenter = center;
    {
        SqliteDatabase::Transaction tx(db());
        // Inside an open transaction the refresh is only put off. The list is checked here and
        // again after the rollback, because a put-off refresh must be dropped and not run late.
        // The last call has no transaction around it and refreshes at once.
        l.notifyStockChanged(item, -2);
        EXPECT_TRUE(center->updated.isEmpty());
        // rolled back: the stock did not change
    }
    EXPECT_TRUE(center->updated.isEmpty());
    l.notifyStockChanged(item, -2);
    EXPECT_EQ(center->updated, QStringList{QStringLiteral("itm")});
}

// The shop's device record is held in three places: the database row, the shell's copy and the
// sync service's cached copy. They must change together, and only once the write has been
// committed.
TEST_F(ListenerWiringTest, ASavedDeviceBecomesTheCurrentOneOnlyWhenItCommits)
{
    // The device row has to exist before the shell is built, since the test dereferences the
    // shell's device straight away.
    openServiceWithDevice();
    ShellState shell(service(), m_dir.filePath(QStringLiteral("store.tw")));
    const AppProvider& app = shell.app();
    Device changed = *app.device();
    changed.shopName = QStringLiteral("New name");
    {
        SqliteDatabase::Transaction tx(db());
        ASSERT_TRUE(service().deviceHelper->updateDevice(shopOwner(), changed));
        // The update has already succeeded at this point, yet the shell still shows the old name.
        // A copy replaced here would keep a name that the rollback then takes out of the database.
        EXPECT_EQ(app.device()->shopName, QStringLiteral("متجر"));
        // rolled back
    }
    EXPECT_EQ(app.device()->shopName, QStringLiteral("متجر"));
    EXPECT_EQ(service().deviceHelper->getDevice()->shopName, QStringLiteral("متجر"));

    const Outcome<Device> saved = service().deviceHelper->updateDevice(shopOwner(), changed);
    ASSERT_TRUE(saved);
    // The shell's copy is compared with the record the update returned, not with the one passed
    // in, so anything the save sets itself has to reach the shell too.
    EXPECT_EQ(app.device(), *saved);
    EXPECT_EQ(saved->syncStatus, 0);
    EXPECT_EQ(service().syncService->cachedDevice()->shopName, QStringLiteral("New name"));
    // The device record has no cloud document: nothing is queued for it.
    EXPECT_TRUE(queuedRows(db()).empty());
}

}  // namespace
}  // namespace korval::test
