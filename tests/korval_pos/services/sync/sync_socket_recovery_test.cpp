// The device and recovery sockets and the table pulls against the stand-in cloud on
// loopback: pairing a fresh installation, the cloud's pushes, and a full recovery.
#include "korval_pos/services/database_service.h"
#include "korval_pos/services/helpers/access/user_helper.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/catalogue/item_catalogue_writer.h"
#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/helpers/catalogue/unit_helper.h"
#include "korval_pos/services/helpers/devices/device_helper.h"
#include "korval_pos/services/listeners/database_listener.h"
#include "korval_pos/services/helpers/purchasing/purchase_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/helpers/sales/session_helper.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_pos/services/sync/socket_io_client.h"
#include "korval_pos/services/sync/sync_service.h"
#include "korval_shared/models/device.h"
#include "korval_shared/documents/invoice_80.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"
#include "korval_shared/models/sell.h"

#include "cloud_stand_in.h"
#include "pdf_probe.h"
#include "test_support.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcessEnvironment>
#include <QTimer>
#include <QUuid>

#include <cmath>

#include <gtest/gtest.h>

namespace korval {
namespace {

using test::CloudStandIn;
using test::waitUntil;

// Each test runs real tills, every one a DatabaseService on its own SQLite file in a temporary
// directory, against a cloud process started for that test. Changes come from three sides: a
// till's own helpers, REST calls through put(), and events the cloud is told to push. Results are
// read with SQL on the till and from the cloud's stored data. Almost everything is asynchronous,
// so a step is followed by a wait on its visible effect before the next one. The short helpers
// sync(), db() and count() look at `service`, the first till, while helpers that take a
// DatabaseService work on either till.
class SyncCloudTest : public ::testing::Test {
protected:
    // The order matters: the cloud gets its environment at the start, and its address is known
    // only once it runs, because port 0 is passed and the real one is read back through baseUrl().
    // A failed start leaves SetUp before KORVAL_CLOUD_URL is written, and GoogleTest then skips
    // the test body.
    void SetUp() override
    {
        KORVAL_REQUIRE_CLOUD_STAND_IN();
        env = QProcessEnvironment::systemEnvironment();
        // The environment is kept in a member because the tests that restart the cloud pass the
        // same one again, so the administrator's password stays the same across restarts.
        env.insert(QStringLiteral("KORVAL_CLOUD_ADMIN_PASSWORD"), QStringLiteral("demo pass"));
        ASSERT_TRUE(cloud.start({}, 0, env)) << cloud.error().toStdString();
        qputenv("KORVAL_CLOUD_URL", cloud.baseUrl().toString().toUtf8());
    }

    // The tills are closed while the cloud, a member destroyed later, still runs. KORVAL_CLOUD_URL
    // belongs to the whole process, so it is put to "off" here or the next code to open a till
    // would look for a cloud that has ended. Objects given to deleteLater(), such as the replies
    // in put(), are deleted now instead of waiting for an event loop that may not run again.
    void TearDown() override
    {
        tillB.reset();
        service.reset();
        qputenv("KORVAL_CLOUD_URL", "off");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Needs an open `service`: the pointer is not checked, so a test calls open() or openPaired()
    // first, and must not use it between service.reset() and the next opening.
    SyncService& sync() { return *service->syncService; }
    SqliteDatabase& db() { return service->database(); }
    // Takes the first column of the first row whatever it is called, so it serves for COUNT(*) and
    // also for a single value such as an item's qty. The query must give a row with a number in
    // it. An aggregate always gives one row, but a plain SELECT on an id needs the record to
    // exist. A fraction would be cut to a whole number.
    long long count(const QString& sql, const std::vector<Json>& args = {})
    {
        return db().queryOne(sql, args)->begin().value().get<long long>();
    }

    // The file name is fixed, so opening again within one test finds the device, the rows and the
    // queue that the earlier till left.
    void open() { service = DatabaseService::openAt(dir.filePath(QStringLiteral("tolva.db"))); }

    // A fresh installation paired with the shop over "/recover"; waits for the device
    // socket and for the accounts check of its first connection.
    void openPaired()
    {
        open();
        // Empty means that no answer has come yet, while false means that an answer came and no
        // device was stored. The two waits and asserts below tell these cases apart.
        std::optional<bool> paired;
        sync().pairWithRecoveryId(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                  [&](bool stored) { paired = stored; });
        ASSERT_TRUE(waitUntil([&] { return paired.has_value(); }, 15000)) << "no device document";
        ASSERT_TRUE(*paired);
        ASSERT_TRUE(waitUntil([&] { return sync().deviceSocketConnected(); }, 15000));
        // The rows are counted because the socket is reported as connected before the chart of
        // accounts has been pulled. The comparison is "at least", so a longer chart passes too.
        ASSERT_TRUE(waitUntil([&] { return count(QStringLiteral("SELECT COUNT(*) FROM accounts")) >= 59; }, 20000));
        // Without this wait the catalogue pull of the first connection could still be writing
        // while the test empties or edits tables, and the rows would come back under it.
        ASSERT_TRUE(caughtUp(sync()));
    }

    // Whether the catalogue pulled at the last connection is in.
    static bool caughtUp(SyncService& s)
    {
        // Both conditions are needed. A catch-up that ended with a table it could not pull is no
        // longer catching up, but still lists that table in catalogueBehind(), as the test with
        // the unreadable unit shows.
        return waitUntil([&] { return !s.catalogueCatchingUp() && s.catalogueBehind().isEmpty(); }, 20000);
    }

    // A second till of the shop on its own database file, paired when it has no device
    // yet; connected, its accounts checked and its catalogue caught up.
    std::unique_ptr<DatabaseService> openTill(const QString& file)
    {
        // The checks here are EXPECT and not ASSERT because a function that returns a value cannot
        // use GoogleTest's fatal checks. A till that failed to pair is therefore still returned,
        // with the test already marked as failed.
        auto till = DatabaseService::openAt(dir.filePath(file));
        SyncService& s = *till->syncService;
        // The device is stored in the till's file, so opening "till-b.db" a second time skips the
        // pairing and keeps its uuid. A new file has no device and gets a fresh recovery id.
        if (!till->deviceHelper->getDevice()) {
            std::optional<bool> paired;
            s.pairWithRecoveryId(QUuid::createUuid().toString(QUuid::WithoutBraces), [&](bool stored) { paired = stored; });
            EXPECT_TRUE(waitUntil([&] { return paired.has_value(); }, 15000) && *paired) << "not paired";
        }
        EXPECT_TRUE(waitUntil([&] { return s.deviceSocketConnected(); }, 15000));
        EXPECT_TRUE(waitUntil(
            [&] {
                return till->database().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM accounts"))->value("n", 0) >= 59;
            },
            20000));
        EXPECT_TRUE(caughtUp(s));
        return till;
    }

    // One REST call to the cloud as this device (changes made "elsewhere" use another id).
    int put(const QString& path, const Json& body, const QString& deviceId, const QByteArray& method = "PUT")
    {
        // Returns the HTTP status, or 0 when no answer came within ten seconds, so a caller that
        // compares with 200 also catches a cloud that is away. The method can be changed: the
        // deletions in the tests use "DELETE" with an empty object as the body.
        QNetworkRequest request(QUrl(cloud.baseUrl().toString() + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setRawHeader("device-id", deviceId.toUtf8());
        QNetworkReply* reply = network.sendCustomRequest(request, method, QByteArray::fromStdString(dumpJson(body)));
        waitUntil([&] { return reply->isFinished(); }, 10000);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        return status;
    }

    void push(const QString& event, const Json& payload)
    {
        // The command is one text made of the word push, the event name and the payload as JSON,
        // for example push, sync-request and an object naming the table items. It returns before
        // the till has handled anything, so callers wait for the change in the database.
        cloud.command(QStringLiteral("push ") + event + u' ' + qs(dumpJson(payload)));
    }

    // Gives a copy of the table as the cloud holds it at this moment. It does not follow later
    // changes, so a check made after an upload has to call it again.
    Json cloudTable(const char* table) { return cloud.storedData()["tables"][table]; }

    // One pull, waited for: whether the table was stored (none: it never ended).
    std::optional<bool> pull(const QString& table, int maxAttempts = SyncService::kPullAttempts, int timeoutMs = 20000)
    {
        // There are three results: true for stored, false for given up or stopped, and empty when
        // the callback never came before the timeout. Comparing the result with true or false
        // fails on the empty one, so a hanging pull is not taken for a refused one. With
        // maxAttempts 0 the pull goes on until cancelPulls().
        std::optional<bool> stored;
        sync().recoverDataFromServer(table, [&](bool ok) { stored = ok; }, maxAttempts);
        waitUntil([&] { return stored.has_value(); }, timeoutMs);
        return stored;
    }

    // A full recovery, waited for.
    SyncService::RecoveryProgress recoverAll(SyncService::RecoveryProgress from = {},
                                             const SyncService::RecoveryCallback& onProgress = {})
    {
        // An empty `from` starts at the first table. Passing the progress of a recovery that
        // failed goes on at the failed table, since its doneTables are carried along. If nothing
        // comes within a minute the test is marked as failed and an empty progress is returned.
        std::optional<SyncService::RecoveryProgress> result;
        sync().recoverAll(std::move(from), onProgress, [&](const SyncService::RecoveryProgress& p) { result = p; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }, 60000)) << "the recovery did not end";
        return result.value_or(SyncService::RecoveryProgress{});
    }

    long long queued(const char* table, const QString& id)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM sync_queue WHERE tableName = ? AND recordId = ?"),
                     {table, jText(id)});
    }

    int syncLogCount(const QString& message)
    {
        // The message is searched between "] " and the line end, so only a log line that ends with
        // exactly this text after its bracketed prefix is counted, and a longer message that
        // merely starts the same way is not.
        return int(test::readFile(dir.filePath(QStringLiteral("logs/sync_errors.log")))
                       .count(QStringLiteral("] ") + message + u'\n'));
    }

    // The catalogue pulled as the recovery screen does after pairing.
    static void pullCatalogue(DatabaseService& till)
    {
        // The tables are pulled one at a time, each waited for before the next starts. A table
        // that fails is named in the output and the others are still pulled.
        for (const QString& table : SyncService::catalogueTables()) {
            std::optional<bool> stored;
            till.syncService->recoverDataFromServer(table, [&](bool ok) { stored = ok; });
            EXPECT_TRUE(waitUntil([&] { return stored.has_value(); }, 20000) && *stored) << table.toStdString();
        }
    }

    // Drains the till's queue until it is empty (a drain of its timer may be under way).
    static void upload(DatabaseService& till)
    {
        // The drain may have to run more than once, because records can be queued while one is
        // under way. Each poll therefore starts a new drain when none is running. The wait ends
        // only when the queue is empty and no drain is active, so a test can read the cloud
        // straight afterwards.
        const auto empty = [&] {
            return till.database().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM sync_queue"))->value("n", 0LL) == 0;
        };
        EXPECT_TRUE(waitUntil(
            [&] {
                if (!till.syncService->isSyncing()) till.syncService->syncAllTables();
                return empty() && !till.syncService->isSyncing();
            },
            20000))
            << "the queue was not uploaded";
    }

    // The price of the sale unit with this barcode: on a till, and in the cloud (-1: none).
    static double price(DatabaseService& till, const QString& barcode)
    {
        // A missing row gives -1, so an item that never arrived is told apart from one with a
        // price of 0.
        const auto row = till.database().queryOne(QStringLiteral("SELECT price FROM item_units WHERE serialNo = ?"),
                                                  {jText(barcode)});
        return row ? (*row)["price"].get<double>() : -1;
    }
    // On a till the sale units have a table of their own, while the cloud keeps them inside the
    // item's document, hence the two loops. An item without units counts as having an empty list.
    double cloudPrice(const QString& barcode)
    {
        for (const Json& item : cloudTable("items"))
            for (const Json& unit : item.value("units", Json::array()))
                if (unit.value("serialNo", "") == ss(barcode)) return unit.value("price", -1.0);
        return -1;
    }

    // The item form's save of a new price for the sale unit with this barcode.
    static void setPrice(DatabaseService& till, const QString& barcode, double newPrice)
    {
        // The item is read again by its id and saved with its whole list of units, of which only
        // the price for this barcode differs. A failed ASSERT leaves just this helper: the calling
        // test runs on, though it is marked as failed.
        const auto found = till.itemHelper->findItemBySerial(barcode);
        ASSERT_TRUE(found && found->id) << barcode.toStdString();
        const Item item = *till.itemHelper->findItemById(*found->id);
        // The stock and openedStock are the same number, as when the form is saved without
        // touching the quantity, so the save changes the price and makes no stock correction.
        ItemSave save{.item = item, .units = item.units, .primaryUnitId = item.unit, .stock = item.qty,
                      .openedStock = item.qty};
        for (ItemUnit& unit : save.units)
            if (unit.serialNo == barcode) unit.price = newPrice;
        const auto saved = till.itemWriter().save(stocker(), save);
        ASSERT_TRUE(saved) << barcode.toStdString();
    }
    // This user exists only in memory and is not created on the till or in the cloud. The helpers
    // are handed it as the acting user, with the one role that the catalogue changes in these
    // tests use.
    static User stocker() { return User{.id = QStringLiteral("u-stock"), .roles = {QStringLiteral("inventoryManage")}}; }

    // The till opened without the cloud, for what it does offline.
    std::unique_ptr<DatabaseService> openOffline(const QString& file)
    {
        // The variable is put back straight after the opening, so that the next till opened in the
        // test connects again. The tests count on a till taking the address while it opens,
        // because this one must stay offline although the variable names the cloud once more.
        qputenv("KORVAL_CLOUD_URL", "off");
        auto till = DatabaseService::openAt(dir.filePath(file));
        qputenv("KORVAL_CLOUD_URL", cloud.baseUrl().toString().toUtf8());
        return till;
    }

    // A cash sale of `qty` of the sale unit with this barcode at `price` each, by the
    // shop's administrator.
    static Sell sell(DatabaseService& till, const QString& barcode, double qty, double price)
    {
        // When the item or the administrator is missing, or the sale is refused, the test is
        // marked as failed and an empty Sell without an id is returned.
        const auto found = till.itemHelper->findItemBySerial(barcode);
        const auto administrator = till.userHelper->findUserByUsername(QStringLiteral("admin"));
        if (!found || !administrator) {
            ADD_FAILURE() << "no item " << barcode.toStdString() << " or no administrator on the till";
            return Sell{};
        }
        const Item& item = *found;
        const User& admin = *administrator;
        // The total is rounded to two decimals because the product of two doubles carries noise.
        // For 3 at 1.10 the product is slightly above 3.3; times 100 it rounds to 330, and divided
        // by 100 it gives 3.30.
        const double total = std::round(qty * price * 100) / 100;
        // The role sellIntoMinus is added so that a sale of an item with too little stock, or
        // none, is not refused. The unit sold is the first one of the item that was found.
        const auto sold = till.salesHelper->createSale(
            User{.id = admin.id, .roles = {QStringLiteral("sell"), QStringLiteral("sellIntoMinus")}},
            Sell{.user = *admin.id, .userName = admin.name, .type = QStringLiteral("Cash"), .cash = total,
                 .total = total,
                 .items = {SellItem{.item = *item.id, .name = item.name, .unit = item.units[0].id.value(),
                                    .unitName = item.units[0].name, .qty = qty, .price = price}}});
        EXPECT_TRUE(sold) << (sold ? 0 : int(sold.refusals().front().code));
        return sold ? *sold : Sell{};
    }
    // An empty qty is read as 0 and a missing item gives -1. The stock itself can be below zero
    // here, as -20 in the rice test, so a test that needs to know whether the item exists asks
    // findItemById().
    static double stockOf(DatabaseService& till, const QString& itemId)
    {
        const auto row = till.database().queryOne(QStringLiteral("SELECT COALESCE(qty, 0) AS q FROM items WHERE id = ?"),
                                                  {jText(itemId)});
        return row ? (*row)["q"].get<double>() : -1;
    }
    static long long queuedOn(DatabaseService& till)
    {
        return till.database().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM sync_queue"))->value("n", 0LL);
    }
    // Whether the record with this "_id" is in the cloud's table.
    bool inCloud(const char* table, const QString& id)
    {
        for (const Json& doc : cloudTable(table))
            if (doc.value("_id", "") == ss(id)) return true;
        return false;
    }
    // Gives the id of the first document whose text field has this value, or an empty QString when
    // there is none. It is used to find an account by its number.
    static QString idOfCloud(const Json& documents, const char* key, const char* value)
    {
        for (const Json& doc : documents)
            if (doc.value(key, "") == value) return qs(doc["_id"].get<std::string>());
        return {};
    }

    // Members are destroyed in reverse order, so the directory goes last, after the tills whose
    // database files lie in it and after the cloud.
    test::ScopedAppSupportDir dir;
    QProcessEnvironment env;
    CloudStandIn cloud;
    // Carries the REST calls that the tests make themselves, apart from the tills' own
    // connections.
    QNetworkAccessManager network;
    std::unique_ptr<DatabaseService> service;
    std::unique_ptr<DatabaseService> tillB;
};

// Before pairing the till has a recovery socket and no device socket. After pairing the uuid is
// compared in three places: the cloud's first device, the stored row and the cached device. The
// later part checks that a repeated set-up changes nothing, while a set-up after a stop does
// connect again.
TEST_F(SyncCloudTest, AFreshInstallationPairsStoresItsDeviceAndRegistersOnTheDeviceSocket)
{
    open();
    ASSERT_FALSE(service->deviceHelper->getDevice());
    ASSERT_NE(sync().recoverySocket(), nullptr);
    EXPECT_EQ(sync().deviceSocket(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return sync().recoverySocket()->isConnected(); }, 10000));
    sync().initializeRecoverySocket();  // kept: same id ("anon"), connected
    EXPECT_TRUE(sync().recoverySocket()->isConnected());

    // This opens the same file again. The new DatabaseService is made before the assignment
    // destroys the first one, and the recovery socket checked above belongs to the old one.
    openPaired();
    const QString uuid = cloud.firstDeviceUuid();
    ASSERT_TRUE(service->deviceHelper->getDevice());
    EXPECT_EQ(service->deviceHelper->getDevice()->uuid, uuid);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM device")), 1);
    ASSERT_NE(sync().cachedDevice(), nullptr);
    EXPECT_EQ(sync().cachedDevice()->uuid, uuid);
    // The till may see its socket connected before the cloud has handled the registration, so the
    // cloud's own log line is awaited. A line without a "matches" field counts as not matching.
    EXPECT_TRUE(cloud.waitForLine(
        [&](const Json& l) { return l.value("event", "") == "register" && l.value("deviceId", "") == ss(uuid) &&
                                    l.value("matches", false); },
        10000));
    // The first connection found no accounts and pulled the shop's chart.
    EXPECT_TRUE(sync().accountsReconciled());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM accounts")), (long long)cloudTable("accounts").size());
    EXPECT_EQ(sync().recoveryDepth(), 0);

    // A second set-up for the same device keeps the connection.
    SocketIoClient* socket = sync().deviceSocket();
    // The same pointer alone would not show that the connection was kept, since a socket object
    // can reconnect. The cloud's count of one device connection shows that no second one was made.
    sync().initializeSyncSocket();
    EXPECT_EQ(sync().deviceSocket(), socket);
    EXPECT_EQ(cloud.countLines([](const Json& l) { return l.value("event", "") == "device-connected"; }), 1u);
    // The device and the chart came from the cloud, and storing them must not queue them to go
    // back.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sync_queue")), 0);

    // Stopping closes the sockets; a later set-up opens a new connection.
    sync().stopAutoSync();
    // Stopping clears both pointers, so code that keeps a socket pointer over stopAutoSync() would
    // hold a dead one. The next set-up is seen in the cloud as a second registration.
    EXPECT_EQ(sync().deviceSocket(), nullptr);
    EXPECT_EQ(sync().recoverySocket(), nullptr);
    EXPECT_FALSE(sync().deviceSocketConnected());
    sync().initializeSyncSocket();
    EXPECT_TRUE(waitUntil([&] { return sync().deviceSocketConnected(); }, 10000));
    EXPECT_TRUE(waitUntil(
        [&] { return cloud.countLines([](const Json& l) { return l.value("event", "") == "register"; }) == 2u; },
        10000));

    // A document that is not a device stores nothing.
    EXPECT_FALSE(sync().handleDeviceRecovery(Json::array()));
}

// Covers the three events the cloud sends: "action" with a whole document or an id, "sync-request"
// for a pull of a table, and "data-deleted" for one record. Through all of them the queue must
// stay empty, or two tills would send the same change back and forth.
TEST_F(SyncCloudTest, PushedChangesReachTheDatabaseWithoutBeingQueuedBack)
{
    openPaired();
    const Json category = {{"_id", "cat-pushed"},          {"name", "مجمدات"},
                           {"nameEn", "Frozen"},           {"type", "sellAndPurchase"},
                           {"image", nullptr},             {"globalDiscountEnabled", false},
                           {"reorderIndex", 7},            {"lastModified", "2026-01-02T10:00:00.000"}};
    // Returns a marker for a missing row, so that waiting for the deletion and waiting for a new
    // name can use the same function.
    auto categoryName = [&]() -> QString {
        const auto row = db().queryOne(QStringLiteral("SELECT nameEn FROM categories WHERE id = 'cat-pushed'"));
        return row ? qs((*row)["nameEn"].get<std::string>()) : QStringLiteral("<none>");
    };

    // The creation is waited for before the update is sent, so each of the two is seen to have its
    // own effect.
    push(QStringLiteral("action"), {{"type", "category"}, {"operation", "create"}, {"data", category}});
    EXPECT_TRUE(waitUntil([&] { return categoryName() == QLatin1String("Frozen"); }, 10000));
    Json changed = category;
    changed["nameEn"] = "Frozen food";
    push(QStringLiteral("action"), {{"type", "category"}, {"operation", "update"}, {"data", changed}});
    EXPECT_TRUE(waitUntil([&] { return categoryName() == QLatin1String("Frozen food"); }, 10000));
    // Wrong kinds and unknown types change nothing and do not break the socket.
    push(QStringLiteral("action"), {{"type", "category"}, {"operation", "update"}, {"data", "cat-pushed"}});
    // Only the deletion sent after these two faulty events is waited for. Events on one socket
    // arrive in order, so the category's disappearance also shows that the socket got past both of
    // them.
    push(QStringLiteral("action"), {{"type", "sale"}, {"operation", "create"}, {"data", changed}});
    // A deletion carries just the id as text, where a creation and an update carry the document.
    // The same text sent with "update" above is the wrong kind.
    push(QStringLiteral("action"), {{"type", "category"}, {"operation", "delete"}, {"data", "cat-pushed"}});
    EXPECT_TRUE(waitUntil([&] { return categoryName() == QLatin1String("<none>"); }, 10000));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sync_queue")), 0);

    // "sync-request" pulls the table; the local stock and balances stay this device's.
    db().executeScript(QStringLiteral("DELETE FROM item_units; DELETE FROM items;"));  // pulled at the connection
    // The tables were emptied first, so the five items can only have come from this pull.
    push(QStringLiteral("sync-request"), {{"table", "items"}});
    ASSERT_TRUE(waitUntil([&] { return count(QStringLiteral("SELECT COUNT(*) FROM items")) == 5; }, 15000));
    const Json item = cloudTable("items")[0];
    const QString itemId = qs(item["_id"].get<std::string>());
    // Two fields are changed to opposite ends: the pull must replace the stale name with the
    // cloud's and must leave the quantity of 12.5 alone. Plain SQL is used because it queues
    // nothing, which the empty queue at the end depends on.
    db().execute(QStringLiteral("UPDATE items SET qty = 12.5, nameEn = 'stale' WHERE id = ?"), {jText(itemId)});
    db().execute(QStringLiteral("UPDATE accounts SET balance = 99.5"));
    // The categories are emptied to make their pull visible. The numbers of items and accounts do
    // not change when they are pulled again, so they could not show that anything had arrived.
    db().execute(QStringLiteral("DELETE FROM categories"));
    push(QStringLiteral("sync-request"), {{"table", "items"}});
    push(QStringLiteral("sync-request"), {{"table", "accounts"}});
    push(QStringLiteral("sync-request"), {{"table", "categories"}});
    // Pulls overlap; all have ended when the recovery depth is back to 0.
    ASSERT_TRUE(waitUntil([&] { return count(QStringLiteral("SELECT COUNT(*) FROM categories")) == 3; }, 15000));
    // The categories can be in while the items or accounts are still being stored. Checking the
    // quantity and balances before the last pull has ended could pass too early.
    ASSERT_TRUE(waitUntil([&] { return sync().recoveryDepth() == 0 && sync().runningPulls() == 0; }, 15000));
    const Json stored = *db().queryOne(QStringLiteral("SELECT qty, nameEn FROM items WHERE id = ?"), {jText(itemId)});
    EXPECT_EQ(stored["qty"].get<double>(), 12.5);
    EXPECT_EQ(stored["nameEn"], item["nameEn"]);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM accounts WHERE balance <> 99.5")), 0);

    // "data-deleted" removes through the family's applier: the item's units go with it.
    ASSERT_GT(count(QStringLiteral("SELECT COUNT(*) FROM item_units WHERE item = ?"), {jText(itemId)}), 0);
    // The item has units at this point, as checked just before, so finding none afterwards means
    // that they were removed together with it.
    push(QStringLiteral("data-deleted"), {{"table", "items"}, {"recordId", ss(itemId)}});
    push(QStringLiteral("data-deleted"), {{"table", "fee_definitions"}, {"recordId", "x"}});
    EXPECT_TRUE(waitUntil([&] { return count(QStringLiteral("SELECT COUNT(*) FROM items")) == 4; }, 10000));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM item_units WHERE item = ?"), {jText(itemId)}), 0);

    // None of it goes back to the cloud; a local change afterwards is queued again.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sync_queue")), 0);
    EXPECT_EQ(sync().recoveryDepth(), 0);
    // Marks a record although no such item exists, which is enough to see that queueing works
    // again: exactly one row, after the 0 just checked.
    sync().markForSync(QStringLiteral("items"), QStringLiteral("local-1"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sync_queue")), 1);
}

// Sets up a shop with known movements, empties the accounts, queues one item and then recovers
// everything. The quantities expected at the end come from the movements alone.
TEST_F(SyncCloudTest, AFullRecoveryRestoresTheShopAndRebuildsStockFromMovements)
{
    openPaired();
    const QString uuid = service->syncService->cachedDevice()->uuid;
    const Json items = cloudTable("items");
    const QString water = qs(items[0]["_id"].get<std::string>());
    const QString bread = qs(items[2]["_id"].get<std::string>());
    // Movements recorded by the shop: water +10 -3, bread +4; the other items have none.
    const struct {
        const char* id;
        QString item;
        const char* type;
        double quantity;
    } movements[] = {{"mv-1", water, "IN", 10}, {"mv-2", water, "OUT", 3}, {"mv-3", bread, "IN", 4}};
    // The movements are created with POST, so the cloud answers 201 here, where the changes sent
    // through put() answer 200.
    for (const auto& m : movements) {
        Json doc = {{"_id", m.id},         {"item", ss(m.item)},       {"type", m.type},
                    {"quantity", m.quantity}, {"user", "admin"},       {"createdAt", "2026-01-03T09:00:00.000"},
                    {"lastModified", "2026-01-03T09:00:00.000"}};
        QNetworkRequest request(QUrl(cloud.baseUrl().toString() + QStringLiteral("/sync/stock_movements")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setRawHeader("device-id", uuid.toUtf8());
        QNetworkReply* reply = network.post(request, QByteArray::fromStdString(dumpJson(doc)));
        ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }, 10000));
        ASSERT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
        reply->deleteLater();
    }
    // The accounts check pulled the chart at connection; the recovery must bring it back too.
    db().execute(QStringLiteral("DELETE FROM accounts"));
    // Something queued before the recovery would overwrite the cloud's copy: it goes first.
    sync().markForSync(QStringLiteral("items"), water);

    // The progress is kept after every report, so that the order and number of the reports can be
    // checked as well as the final result.
    std::vector<SyncService::RecoveryProgress> seen;
    const auto progress = recoverAll({}, [&](const SyncService::RecoveryProgress& p) { seen.push_back(p); });
    EXPECT_TRUE(progress.complete());
    EXPECT_EQ(progress.doneTables, SyncService::fullRecoveryTables());
    // Eleven reports are expected, the first one with only the users done. A report comes after a
    // table has been stored, not before it starts.
    ASSERT_EQ(seen.size(), 11u);
    EXPECT_EQ(seen[0].doneTables, QStringList{QStringLiteral("users")});
    // Zero shows two things: the water queued before the recovery has gone up, and none of the
    // records stored by the recovery was queued.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sync_queue")), 0);
    EXPECT_EQ(sync().recoveryDepth(), 0);

    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM users WHERE username = 'admin'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM accounts")), (long long)cloudTable("accounts").size());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM items")), 5);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM item_units")), 7);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM categories")), 3);
    // The movement's "item" from the cloud's document is stored in the column itemUnit, which is
    // why the item's id is looked up there. The two rows are mv-1 and mv-2.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM stock_movements WHERE itemUnit = ?"), {jText(water)}), 2);
    auto qty = [&](const QString& id) {
        return (*db().queryOne(QStringLiteral("SELECT qty FROM items WHERE id = ?"), {jText(id)}))["qty"];
    };
    // Worked out from the movements: 10 in less 3 out leaves 7 for the water, and the single 4 in
    // gives 4 for the bread.
    EXPECT_EQ(qty(water), 7.0);
    EXPECT_EQ(qty(bread), 4.0);
    // The rows of the chart were deleted before the recovery, so the ledger must show the accounts
    // that were stored by it.
    EXPECT_FALSE(service->ledger().accounts().empty());
}

// The units come fourth, after the users, items and categories, so a unit that cannot be read
// leaves three finished tables. The progress returned by the first recovery is then handed to the
// second.
TEST_F(SyncCloudTest, ATableThatFailsStopsTheRecoveryAndARetryGoesOnFromIt)
{
    openPaired();
    const QString uuid = service->syncService->cachedDevice()->uuid;
    // The second unit is chosen so that a readable one comes before it. That is what makes the
    // count of one stored unit below meaningful.
    const QString unit = qs(cloudTable("units")[1]["_id"].get<std::string>());
    // The cloud holds a unit the device cannot read (a name that is not text).
    ASSERT_EQ(put(QStringLiteral("/sync/units/") + unit, {{"name", 5}}, uuid), 200);
    db().execute(QStringLiteral("DELETE FROM units"));  // pulled at the connection

    // Collects what each report listed as done. Its last entry is compared with the final result,
    // to see that the failure added no report for the units.
    std::vector<QStringList> counted;
    auto progress = recoverAll({}, [&](const SyncService::RecoveryProgress& p) { counted.push_back(p.doneTables); });
    EXPECT_FALSE(progress.complete());
    EXPECT_EQ(progress.failedTable, QStringLiteral("units"));
    EXPECT_EQ(progress.doneTables,
              (QStringList{QStringLiteral("users"), QStringLiteral("items"), QStringLiteral("categories")}));
    ASSERT_FALSE(counted.empty());
    EXPECT_EQ(counted.back(), progress.doneTables);  // the failed table is not counted
    EXPECT_FALSE(progress.essentialsRestored());     // accounts come after it
    // A recovery that fails must give back its depth just like one that succeeds.
    EXPECT_EQ(sync().recoveryDepth(), 0);
    // The unit before the unreadable one stays; nothing after the failed table was pulled.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM units")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM stock_movements")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sync_queue")), 0);

    ASSERT_EQ(put(QStringLiteral("/sync/units/") + unit, {{"name", "علبة"}}, uuid), 200);
    // The three finished tables stay at the front of the list, so after the retry the list equals
    // the full one in the same order.
    progress = recoverAll(progress);
    EXPECT_TRUE(progress.complete());
    EXPECT_TRUE(progress.essentialsRestored());
    EXPECT_EQ(progress.doneTables, SyncService::fullRecoveryTables());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM units")), (long long)cloudTable("units").size());
}

TEST_F(SyncCloudTest, PulledSalesAddOnlyWhatIsNewAndKeepStoredSalesAsTheyAre)
{
    openPaired();
    // The total of 23 is two lines of 11.50 each.
    Sell sale{.id = QStringLiteral("sale-1"), .invoiceNo = QStringLiteral("000000001"), .user = QStringLiteral("u1"),
              .userName = QStringLiteral("admin"), .type = QStringLiteral("Cash"), .cash = 23, .total = 23};
    // One line has an id and the other is built without one, so the repeated pull has to recognise
    // both kinds and leave two lines, not three or four.
    sale.items = {SellItem{.id = QStringLiteral("line-1"), .item = QStringLiteral("i1"), .name = QStringLiteral("a"),
                           .qty = 1, .price = 11.5},
                  SellItem{.item = QStringLiteral("i2"), .name = QStringLiteral("b"), .qty = 1, .price = 11.5}};
    Json doc = sale.toServerCreate();
    QNetworkRequest request(QUrl(cloud.baseUrl().toString() + QStringLiteral("/sync/sales")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("device-id", service->syncService->cachedDevice()->uuid.toUtf8());
    QNetworkReply* reply = network.post(request, QByteArray::fromStdString(dumpJson(doc)));
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }, 10000));
    ASSERT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
    reply->deleteLater();

    ASSERT_EQ(pull(QStringLiteral("sales")), true);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sales")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sales_items WHERE invoiceId = 'sale-1'")), 2);
    // A local correction of the stored sale survives later pulls, which add no line twice.
    db().execute(QStringLiteral("UPDATE sales SET total = 24 WHERE id = 'sale-1'"));
    ASSERT_EQ(pull(QStringLiteral("sales")), true);
    // Still two lines after the second pull, and the total of 24 set here has not been put back to
    // the cloud's 23.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sales_items WHERE invoiceId = 'sale-1'")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sales WHERE total = 24")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sync_queue")), 0);
}

TEST_F(SyncCloudTest, APullWaitsForTheCloudAndCanBeStopped)
{
    openPaired();
    int attempts = 0;
    // The function is asked for the delay after each failed attempt, so it doubles as a counter.
    // Stopping the pulls on the third call means three refused attempts and no fourth. The 10
    // milliseconds keep the test short.
    sync().retryDelayMs = [&](int) {
        if (++attempts == 3) sync().cancelPulls();
        return 10;
    };
    // An unknown table is refused by the cloud: retried until stopped, then reported.
    EXPECT_EQ(pull(QStringLiteral("no_such_table"), 0), false);
    EXPECT_EQ(attempts, 3);
    // A stopped pull must release both counters, otherwise later code that waits for them to reach
    // 0 would wait for ever.
    EXPECT_EQ(sync().recoveryDepth(), 0);
    EXPECT_EQ(sync().runningPulls(), 0);
    // Later pulls run normally.
    EXPECT_EQ(pull(QStringLiteral("journal_entries")), true);
}

// The sale and its stock movement are local changes and must be queued even though a pull is open
// at that moment. The pulled records are what stays out of the queue, not everything stored while
// a pull is running.
TEST_F(SyncCloudTest, ASaleMadeWhileAPullWaitsForTheCloudIsQueued)
{
    openPaired();
    // The item gets a stock of 100, so the seller needs only the plain sell role. It is written
    // with SQL and is unknown to the cloud.
    db().executeScript(QStringLiteral(
        "INSERT INTO items (id, name, unit, qty, lowStockThreshold, qtyReminderEnabled)"
        "  VALUES ('tea', 'شاي', 'tea-piece', 100, 0, 0);"
        "INSERT INTO item_units (id, item, name, qty) VALUES ('tea-piece', 'tea', 'Piece', 1);"));
    // The cloud refuses the table, so the pushed pull waits between its attempts; the
    // cashier sells meanwhile.
    sync().retryDelayMs = [](int) { return 1000; };
    push(QStringLiteral("sync-request"), {{"table", "no_such_table"}});
    // The pull must be running before the timer is set, so that the sale falls into the one-second
    // wait between two attempts.
    ASSERT_TRUE(waitUntil([&] { return sync().runningPulls() == 1; }, 10000));
    std::optional<Sell> sale;
    bool sold = false;
    // The sale is made from the event loop 300 milliseconds later, while the pull is waiting. Its
    // total of 23 is 2 times 10.00 plus a tax of 1.50 each.
    QTimer::singleShot(300, [&] {
        const auto stored = service->salesHelper->createSale(
            User{.id = QStringLiteral("u1"), .roles = {QStringLiteral("sell")}},
            Sell{.user = QStringLiteral("u1"), .userName = QStringLiteral("admin"), .type = QStringLiteral("Cash"),
                 .cash = 23, .total = 23,
                 .items = {SellItem{.item = QStringLiteral("tea"), .name = QStringLiteral("Tea"),
                                    .unit = QStringLiteral("tea-piece"), .unitName = QStringLiteral("Piece"),
                                    .qty = 2, .price = 10, .tax = 1.5}}});
        if (stored) sale = *stored;
        sold = true;
        // Without this the pull would go on for nine waits of one second, longer than the five
        // seconds allowed for it to end below.
        sync().cancelPulls();
    });
    ASSERT_TRUE(waitUntil([&] { return sold; }, 10000));
    ASSERT_TRUE(sale && sale->id);
    // The sale and one movement are in the queue. The wait for the pull to end comes after these
    // checks, so they are made on the state left by the sale.
    EXPECT_EQ(queued("sales", *sale->id), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sync_queue WHERE tableName = 'stock_movements'")), 1);
    EXPECT_TRUE(waitUntil([&] { return sync().runningPulls() == 0; }, 5000));
    EXPECT_EQ(sync().recoveryDepth(), 0);
}

TEST_F(SyncCloudTest, APushedPullThatKeepsFailingGivesUpAfterTenAttemptsWhilePushesStillArrive)
{
    openPaired();
    int waits = 0;
    // With 150 milliseconds for each of nine waits the pull lasts at least 1.35 seconds, which
    // leaves room for the unit to be pushed and stored while it is still retrying.
    sync().retryDelayMs = [&](int) {
        ++waits;
        return 150;
    };
    const QString gaveUp = QStringLiteral("Network error during recoverDataFromServer (table: no_such_table)");
    push(QStringLiteral("sync-request"), {{"table", "no_such_table"}});
    // While it retries, the device socket still takes the cloud's pushes.
    push(QStringLiteral("action"),
         {{"type", "unit"}, {"operation", "create"}, {"data", {{"_id", "unit-pushed"}, {"name", "كرتونة"}}}});
    ASSERT_TRUE(waitUntil([&] { return count(QStringLiteral("SELECT COUNT(*) FROM units WHERE id = 'unit-pushed'")) == 1; },
                          10000));
    // Shows that the unit arrived during the retries and not after the pull had given up.
    EXPECT_EQ(sync().runningPulls(), 1);

    // Both rounds check running totals: 9 waits and one log entry after the first request, 18 and
    // two after the second. A second request that was ignored, or that went on from the old
    // attempt count, would miss them.
    for (int request = 1; request <= 2; ++request) {
        SCOPED_TRACE(request);
        ASSERT_TRUE(waitUntil([&] { return sync().runningPulls() == 0; }, 15000)) << "the pull did not give up";
        EXPECT_EQ(waits, 9 * request);  // ten attempts, nine waits between them
        EXPECT_EQ(syncLogCount(gaveUp), request);
        EXPECT_TRUE(test::readFile(dir.filePath(QStringLiteral("logs/sync_errors.log")))
                        .contains(QStringLiteral("  Error: gave up after 10 attempts: HTTP 404")));
        EXPECT_EQ(sync().recoveryDepth(), 0);
        // The cloud's next request starts again.
        if (request == 1) {
            push(QStringLiteral("sync-request"), {{"table", "no_such_table"}});
            // The new pull has to be seen running first. Otherwise the wait for 0 at the top of
            // the loop would be met at once, before the second request had arrived.
            ASSERT_TRUE(waitUntil([&] { return sync().runningPulls() == 1; }, 5000));
        }
    }
}

// Three queued records meet one pull in different ways. The newer local edit and the deletion win
// over the cloud's copies, and the bread takes the cloud's later name while its local stock stays.
// The second half restarts the cloud with changed data to see the pull at reconnection.
TEST_F(SyncCloudTest, APullLeavesAQueuedDeletionAndANewerQueuedChangeAsTheyAreAndAReconnectionPullsTheCatalogue)
{
    openPaired();
    sync().isPosTerminal = true;  // no drain of its own while the queue is looked at
    pullCatalogue(*service);
    const QString uuid = sync().cachedDevice()->uuid;
    const auto found = {service->itemHelper->findItemBySerial(QStringLiteral("6281000000011")),
                        service->itemHelper->findItemBySerial(QStringLiteral("6281000000042")),
                        service->itemHelper->findItemBySerial(QStringLiteral("6281000000059"))};
    for (const auto& item : found) ASSERT_TRUE(item) << "the catalogue was not pulled at the connection";
    // The items are copied before anything is changed, so the croissant's id is still at hand
    // after its deletion.
    const Item water = *found.begin()[0], bread = *found.begin()[1], croissant = *found.begin()[2];
    auto nameEn = [&](const Item& item) {
        const auto row = db().queryOne(QStringLiteral("SELECT nameEn FROM items WHERE id = ?"), {jText(*item.id)});
        return row ? qs((*row)["nameEn"].get<std::string>()) : QStringLiteral("<none>");
    };

    // Water: renamed here after the cloud's copy. Bread: only its stock changed here (the
    // row keeps its older time) and the cloud renames it afterwards. Croissant: deleted here.
    Item renamed = *service->itemHelper->findItemById(*water.id);
    renamed.nameEn = QStringLiteral("Water (till)");
    // The save goes through the item writer and not SQL, because the pull decides by the time of
    // the last change and this edit has to count as newer than the cloud's copy.
    ASSERT_TRUE(service->itemWriter().save(stocker(), ItemSave{.item = renamed, .units = renamed.units,
                                                               .primaryUnitId = renamed.unit, .stock = renamed.qty,
                                                               .openedStock = renamed.qty}));
    db().execute(QStringLiteral("UPDATE items SET qty = 3 WHERE id = ?"), {jText(*bread.id)});
    // The SQL above queues nothing, so the bread is queued by hand, as a change of its stock alone
    // would leave it.
    sync().markForSync(QStringLiteral("items"), *bread.id);
    ASSERT_TRUE(service->itemHelper->deleteItem(stocker(), croissant));
    waitUntil([] { return false; }, 5);
    // The short pause before this lets the clock move on, so the time sent here is later than
    // those of the till's changes.
    ASSERT_EQ(put(QStringLiteral("/sync/items/") + *bread.id,
                  {{"nameEn", "Brown bread (cloud)"}, {"lastModified", ss(DateTime::now().toIso())}}, uuid),
              200);
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sync_queue WHERE tableName = 'items'")), 3);

    ASSERT_EQ(pull(QStringLiteral("items")), true);
    EXPECT_EQ(nameEn(water), QStringLiteral("Water (till)"));
    EXPECT_EQ(nameEn(bread), QStringLiteral("Brown bread (cloud)"));
    // The name came from the cloud, yet the quantity is still the 3 set on this till.
    EXPECT_EQ(count(QStringLiteral("SELECT qty FROM items WHERE id = ?"), {jText(*bread.id)}), 3);
    EXPECT_EQ(nameEn(croissant), QStringLiteral("<none>"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM item_units WHERE item = ?"), {jText(*croissant.id)}), 0);
    // The pull neither uses up nor adds to the queue: water, bread and croissant all still wait to
    // be sent.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sync_queue WHERE tableName = 'items'")), 3);

    // The drain then takes all three to the cloud: the bread as pulled, with this till's stock.
    sync().isPosTerminal = false;
    upload(*service);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sync_queue")), 0);
    // Gives a null value when the item is not in the cloud, which is how the croissant's deletion
    // is checked below.
    auto cloudItem = [&](const Item& item) {
        for (const Json& doc : cloudTable("items"))
            if (doc.value("_id", "") == ss(*item.id)) return doc;
        return Json();
    };
    EXPECT_EQ(cloudItem(water).value("nameEn", ""), "Water (till)");
    EXPECT_EQ(cloudItem(bread).value("nameEn", ""), "Brown bread (cloud)");
    EXPECT_TRUE(cloudItem(croissant).is_null());

    // While the socket is away the cloud's catalogue changes; the reconnection pulls it.
    const int port = cloud.port();
    // The port was noted before the stop because the till keeps the address it was opened with.
    // Only a cloud that comes back on the same port is found again.
    cloud.stop();
    ASSERT_TRUE(waitUntil([&] { return !sync().deviceSocketConnected(); }, 15000));
    // The data is edited while the cloud is stopped and written to its file before the next start,
    // so a running cloud can neither push the change nor write over it.
    Json data = cloud.storedData();
    for (Json& doc : data["tables"]["items"]) {
        if (doc.value("_id", "") != ss(*bread.id)) continue;
        doc["units"][0]["price"] = 4.5;
        // The new time makes the cloud's bread newer than the till's copy, so its price of 4.50 is
        // taken.
        doc["lastModified"] = ss(DateTime::now().toIso());
    }
    // This category gets no new time. Nothing of it is queued on the till, and the pull is
    // expected to bring the name in all the same.
    data["tables"]["categories"][0]["nameEn"] = "Cold drinks";
    test::writeFile(cloud.dataFile(), QByteArray::fromStdString(data.dump()));
    ASSERT_TRUE(cloud.start({}, port, env)) << cloud.error().toStdString();
    ASSERT_TRUE(waitUntil([&] { return sync().deviceSocketConnected(); }, 20000));
    ASSERT_TRUE(caughtUp(sync()));
    EXPECT_EQ(price(*service, QStringLiteral("6281000000042")), 4.5);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM categories WHERE nameEn = 'Cold drinks'")), 1);
}

// A till must not upload changes to a table it could not pull first, as it might overwrite
// something newer. The test checks that this holds for each table alone: the category goes up
// while the renamed unit waits, and the unit follows once its table can be pulled.
TEST_F(SyncCloudTest, ACatalogueTableThatCouldNotBePulledHoldsBackOnlyItsOwnChangesUntilAPullSucceeds)
{
    openPaired();
    sync().isPosTerminal = true;  // no drain of its own before the reconnection
    const QString uuid = sync().cachedDevice()->uuid;
    const Json units = cloudTable("units");
    const QString renamedId = qs(units[0]["_id"].get<std::string>());
    const QString brokenId = qs(units[1]["_id"].get<std::string>());
    // The unit renamed here is not the one made unreadable. It is held back only because its table
    // as a whole cannot be pulled.
    Unit unit = *service->unitHelper->findUnit(renamedId);
    unit.name = QStringLiteral("قطعة");
    ASSERT_TRUE(service->unitHelper->saveUnit(stocker(), unit));
    Category category = *service->categoryHelper->findCategory(qs(cloudTable("categories")[0]["_id"].get<std::string>()));
    category.nameEn = QStringLiteral("Cold drinks");
    ASSERT_TRUE(service->categoryHelper->saveCategoryDetails(stocker(), category));
    // Another unit of the cloud cannot be read here, so the units cannot be pulled.
    ASSERT_EQ(put(QStringLiteral("/sync/units/") + brokenId, {{"name", 5}}, uuid), 200);

    // The connection after a cloud restart: the category goes up, the unit waits.
    sync().retryDelayMs = [](int) { return 300; };
    const int port = cloud.port();
    cloud.stop();
    ASSERT_TRUE(waitUntil([&] { return !sync().deviceSocketConnected(); }, 15000));
    ASSERT_TRUE(cloud.start({}, port, env)) << cloud.error().toStdString();
    // caughtUp() cannot be used here, since it waits for an empty list of tables and the units are
    // expected to stay in it.
    ASSERT_TRUE(waitUntil([&] { return sync().deviceSocketConnected() && !sync().catalogueCatchingUp(); }, 20000));
    EXPECT_EQ(sync().catalogueBehind(), QStringList{QStringLiteral("units")});
    // From here on the till's own drains run. No upload() is called in this test, because it waits
    // for an empty queue and the unit has to stay there for now.
    sync().isPosTerminal = false;
    ASSERT_TRUE(waitUntil([&] { return queued("categories", *category.id) == 0; }, 15000));
    auto cloudName = [&](const char* table, const QString& id, const char* key) {
        for (const Json& doc : cloudTable(table))
            if (doc.value("_id", "") == ss(id)) return doc.value(key, Json());
        return Json();
    };
    EXPECT_EQ(cloudName("categories", *category.id, "nameEn"), "Cold drinks");
    // The category has gone up by now, so a drain has run, and the unit is still queued with its
    // old name in the cloud.
    EXPECT_EQ(queued("units", renamedId), 1);
    EXPECT_NE(cloudName("units", renamedId, "name"), "قطعة");

    // Once the cloud's unit can be read again, a later drain's pull brings the units in
    // and the waiting change goes up.
    ASSERT_EQ(put(QStringLiteral("/sync/units/") + brokenId, {{"name", "علبة"}}, uuid), 200);
    // Nothing is asked of the till here: a later drain has to try the table again by itself, and
    // only then send the unit.
    ASSERT_TRUE(waitUntil([&] { return queued("units", renamedId) == 0; }, 20000));
    EXPECT_TRUE(sync().catalogueBehind().isEmpty());
    EXPECT_EQ(cloudName("units", renamedId, "name"), "قطعة");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM units WHERE id = ? AND name = 'علبة'"), {jText(brokenId)}), 1);
}

// Till B is away while A changes two prices and adds an item. B then sells and edits offline. The
// test follows which change wins, and that B takes in the shop's catalogue before the first record
// of its own queue is sent.
TEST_F(SyncCloudTest, ATillThatWasClosedTakesTheShopsCatalogueBeforeItUploadsAndKeepsItsOwnNewerEdit)
{
    const QString bread = QStringLiteral("6281000000042"), croissant = QStringLiteral("6281000000059"),
                  dates = QStringLiteral("6299990000035");
    openPaired();
    DatabaseService& a = *service;
    tillB = openTill(QStringLiteral("till-b.db"));
    ASSERT_NE(tillB->syncService->cachedDevice()->uuid, a.syncService->cachedDevice()->uuid);
    pullCatalogue(a);
    pullCatalogue(*tillB);
    ASSERT_EQ(price(*tillB, bread), 4.0);

    // While both are open, a change on A reaches B.
    setPrice(a, bread, 4.75);
    upload(a);
    // No pull is asked for: the change travels from A's upload through the cloud's push to B.
    ASSERT_TRUE(waitUntil([&] { return price(*tillB, bread) == 4.75; }, 15000));

    // B is closed; A raises the bread to 5.00 and the croissant to 6.00 and adds dates.
    tillB.reset();
    setPrice(a, bread, 5.00);
    setPrice(a, croissant, 6.00);
    const Json piece = cloudTable("units")[0];
    const Item made{.name = QStringLiteral("تمر مجدول"), .nameEn = QStringLiteral("Medjool dates"), .taxPerc = 15};
    // The unit's id is made here because the same save has to name it as the item's primary unit
    // before it has been stored.
    const QString datesUnit = QUuid::createUuid().toString(QUuid::WithoutBraces);
    ASSERT_TRUE(a.itemWriter().save(
        stocker(), ItemSave{.item = made,
                            .units = {ItemUnit{.id = datesUnit, .unitId = qs(piece["_id"].get<std::string>()),
                                               .name = qs(piece["name"].get<std::string>()), .serialNo = dates,
                                               .qty = 1, .price = 2.5}},
                            .primaryUnitId = datesUnit}));
    upload(a);
    // All three changes are confirmed in the cloud before B opens, so what B misses later cannot
    // be blamed on A.
    ASSERT_EQ(cloudPrice(bread), 5.0);
    ASSERT_EQ(cloudPrice(croissant), 6.0);
    ASSERT_EQ(cloudPrice(dates), 2.5);

    // B opens without the cloud: it sells a bread at the price it knows, which queues the
    // item for its stock, and prices the croissant at 6.50, after A did.
    waitUntil([] { return false; }, 5);
    qputenv("KORVAL_CLOUD_URL", "off");
    tillB = DatabaseService::openAt(dir.filePath(QStringLiteral("till-b.db")));
    qputenv("KORVAL_CLOUD_URL", cloud.baseUrl().toString().toUtf8());
    // The bread's stock is noted on each till before the sale, since the two tills count their own
    // and the numbers are compared separately at the end.
    const Item breadOnB = *tillB->itemHelper->findItemBySerial(bread);
    const double breadStockOnB = tillB->itemHelper->findItemById(*breadOnB.id)->qty;
    const double breadStockOnA = a.itemHelper->findItemById(*breadOnB.id)->qty;
    const auto sold = tillB->salesHelper->createSale(
        User{.id = QStringLiteral("u1"), .roles = {QStringLiteral("sell"), QStringLiteral("sellIntoMinus")}},
        Sell{.user = QStringLiteral("u1"), .userName = QStringLiteral("admin"), .type = QStringLiteral("Cash"),
             .cash = 4.75, .total = 4.75,
             .items = {SellItem{.item = *breadOnB.id, .name = breadOnB.name, .unit = breadOnB.units[0].id.value(),
                                .unitName = breadOnB.units[0].name, .qty = 1, .price = 4.75}}});
    ASSERT_TRUE(sold) << (sold ? 0 : int(sold.refusals().front().code));
    // Made after a short pause following A's price of 6.00, so B's 6.50 has the later time and
    // must win.
    setPrice(*tillB, croissant, 6.50);
    auto queuedOnB = [&] {
        return tillB->database().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM sync_queue"))->value("n", 0LL);
    };
    // The length of the queue before the restart is the reference for the check below: as long as
    // nothing has been uploaded it stays at this number.
    const long long waiting = queuedOnB();
    ASSERT_GE(waiting, 4);  // among them the sale, its movement, the bread and the croissant
    tillB.reset();

    // B opens with the cloud: the dates arrive before anything of B's queue has gone up.
    tillB = DatabaseService::openAt(dir.filePath(QStringLiteral("till-b.db")));
    // Filled once, at the first moment when the new item's price can be read on B. The item's row
    // and its unit's row are stored separately, so both tables are watched and the price is what
    // decides.
    std::optional<long long> queuedWhenDatesArrived;
    tillB->databaseListener->onRecordChanged.subscribe([&](const RecordChange& change) {
        if (change.table == QLatin1String("item_units") || change.table == QLatin1String("items"))
            if (!queuedWhenDatesArrived && price(*tillB, dates) == 2.5) queuedWhenDatesArrived = queuedOnB();
    });
    ASSERT_TRUE(waitUntil([&] { return tillB->syncService->deviceSocketConnected(); }, 15000));
    ASSERT_TRUE(waitUntil([&] { return queuedOnB() == 0; }, 30000)) << "B's queue was not uploaded";
    EXPECT_EQ(queuedWhenDatesArrived, std::optional<long long>(waiting)) << "none: the dates never reached B";

    // The bread ends at 5.00 everywhere, each till with its own stock; B's newer croissant
    // price went up and on to A.
    EXPECT_EQ(cloudPrice(bread), 5.0);
    // B's bread was queued only for its stock, so it must not carry the old 4.75 back over A's
    // 5.00.
    EXPECT_EQ(price(*tillB, bread), 5.0);
    EXPECT_TRUE(waitUntil([&] { return price(a, croissant) == 6.5; }, 15000));
    EXPECT_EQ(price(a, bread), 5.0);
    EXPECT_EQ(cloudPrice(croissant), 6.5);
    EXPECT_EQ(price(*tillB, croissant), 6.5);
    // B's one sold bread lowers the stock on B only. A's stock is unchanged, even though both
    // tills took the item from the cloud.
    EXPECT_EQ(tillB->itemHelper->findItemById(*breadOnB.id)->qty, breadStockOnB - 1);
    EXPECT_EQ(a.itemHelper->findItemById(*breadOnB.id)->qty, breadStockOnA);
    EXPECT_EQ(cloudTable("sales").size(), 1u);
    tillB.reset();  // before the counters above go
}

// B's deletions are older than A's sale and price change, so they lose. The sale counts as a later
// use of the item just as the edit does.
TEST_F(SyncCloudTest, AnOfflineDeletionLosesToALaterSaleOrEditOnTheOtherTillAndTheReturnMovesItsStockBack)
{
    const QString water = QStringLiteral("6281000000011"), juice = QStringLiteral("6281000000035");
    openPaired();
    DatabaseService& a = *service;
    tillB = openTill(QStringLiteral("till-b.db"));
    const QString waterId = *a.itemHelper->findItemBySerial(water)->id;
    const QString juiceId = *a.itemHelper->findItemBySerial(juice)->id;

    // B, closed and then opened without the cloud, deletes both (it never sold them).
    tillB.reset();
    tillB = openOffline(QStringLiteral("till-b.db"));
    // Offline, the deletions can only wait in B's queue. The till is closed right after, so they
    // have to survive in its file.
    for (const QString& id : {waterId, juiceId})
        ASSERT_TRUE(tillB->itemHelper->deleteItem(stocker(), *tillB->itemHelper->findItemById(id)));
    tillB.reset();
    // Lets the clock move on, so that A's sale and price are later than B's deletions.
    waitUntil([] { return false; }, 5);

    // Afterwards A sells two waters (3.30) and prices the juice at 9.25.
    const double waterStock = stockOf(a, waterId);
    // Two at 1.65 make the 3.30 that the return below has to give back.
    const Sell sale = sell(a, water, 2, 1.65);
    setPrice(a, juice, 9.25);
    upload(a);
    ASSERT_EQ(stockOf(a, waterId), waterStock - 2);

    // B comes back: the cloud's copies are newer than its deletions, which are dropped.
    tillB = DatabaseService::openAt(dir.filePath(QStringLiteral("till-b.db")));
    ASSERT_TRUE(waitUntil([&] { return tillB->syncService->deviceSocketConnected(); }, 15000));
    ASSERT_TRUE(waitUntil([&] { return queuedOn(*tillB) == 0 && !tillB->syncService->catalogueCatchingUp(); }, 30000));
    // No deletion may have been sent at all. Checking just that the items exist would also pass if
    // they had been deleted and then stored again.
    EXPECT_EQ(cloud.countLines([](const Json& l) { return l.value("method", "") == "DELETE"; }), 0u);
    for (const QString& id : {waterId, juiceId}) {
        EXPECT_TRUE(inCloud("items", id)) << id.toStdString();
        EXPECT_TRUE(tillB->itemHelper->findItemById(id)) << id.toStdString();
    }
    EXPECT_TRUE(tillB->itemHelper->findItemBySerial(water));
    EXPECT_EQ(price(*tillB, juice), 9.25);
    EXPECT_EQ(cloudPrice(juice), 9.25);
    EXPECT_TRUE(a.itemHelper->findItemBySerial(water));

    // A's full return of the sale brings both waters back into its stock.
    const auto returned = a.salesHelper->processReturn(User{.id = sale.user, .roles = {QStringLiteral("sales")}},
                                                       *sale.id, {}, QStringLiteral("back"), ReturnKind::WholeDocument);
    ASSERT_TRUE(returned);
    // A return is a document with a negative total, here the whole sale of 3.30. The two waters
    // sold go back, so the stock equals the number noted before the sale.
    EXPECT_DOUBLE_EQ(returned->total, -3.30);
    EXPECT_EQ(stockOf(a, waterId), waterStock);
}

// When the cloud deletes a record, a till removes it only if none of its documents names it.
// Otherwise the row stays but is hidden: items leave the lists, accounts are archived and users
// can no longer sign in. A has sold water and never the croissant, which gives both cases.
TEST_F(SyncCloudTest, ACloudDeletionKeepsWhatThisTillsDocumentsNameOutOfSightAndItsReturnStillMovesStock)
{
    const QString water = QStringLiteral("6281000000011"), croissant = QStringLiteral("6281000000059");
    openPaired();
    DatabaseService& a = *service;
    tillB = openTill(QStringLiteral("till-b.db"));
    // The deletions sent later by REST carry B's id, so for A they come from another till.
    const QString uuidB = tillB->syncService->cachedDevice()->uuid;
    const Item waterItem = *a.itemHelper->findItemBySerial(water);
    const QString croissantId = *a.itemHelper->findItemBySerial(croissant)->id;
    const double waterStock = stockOf(a, *waterItem.id);
    const Sell sale = sell(a, water, 3, 1.1);
    upload(a);

    // B, which never sold either, deletes the water and the croissant; A has sold water.
    waitUntil([] { return false; }, 5);
    for (const QString& id : {*waterItem.id, croissantId})
        ASSERT_TRUE(tillB->itemHelper->deleteItem(stocker(), *tillB->itemHelper->findItemById(id)));
    upload(*tillB);
    ASSERT_FALSE(inCloud("items", *waterItem.id));
    // The croissant has no document on A and goes completely. The water can no longer be found by
    // its barcode, but is still found by its id.
    ASSERT_TRUE(waitUntil([&] { return !a.itemHelper->findItemById(croissantId); }, 15000)) << "no deletion reached A";
    ASSERT_TRUE(waitUntil([&] { return !a.itemHelper->findItemBySerial(water); }, 15000));
    // Kept for the sale's return, reprint and reports, out of the lists and the menu.
    ASSERT_TRUE(a.itemHelper->findItemById(*waterItem.id));
    EXPECT_EQ(a.itemHelper->countItems(Filter{"id = ?", {jText(*waterItem.id)}}), 0);
    for (const MenuItem& shown : a.itemHelper->menuItems(ItemHelper::MenuScope::All))
        EXPECT_NE(shown.id, ss(*waterItem.id));
    const auto returned = a.salesHelper->processReturn(User{.id = sale.user, .roles = {QStringLiteral("sales")}},
                                                       *sale.id, {}, QStringLiteral("back"), ReturnKind::WholeDocument);
    ASSERT_TRUE(returned);
    EXPECT_DOUBLE_EQ(returned->total, -3.30);
    // The hidden item still takes part in stock: the three waters sold come back to the number
    // from before the sale.
    EXPECT_EQ(stockOf(a, *waterItem.id), waterStock);

    // The same for the unit, category, user and account the sale names; what nothing
    // names goes.
    const QString piece = waterItem.units[0].unitId;
    const QString drinks = waterItem.category.value_or(QString());
    const QString landId = idOfCloud(cloudTable("accounts"), "accountNo", "111");
    // Finds an account that a journal entry really uses, leaving out 111, which serves as the
    // account that nothing names.
    const auto entryAccount = a.database().queryOne(
        QStringLiteral("SELECT l.accountId AS id FROM journal_entry_lines l JOIN accounts c ON c.id = l.accountId "
                       "WHERE c.accountNo <> '111' LIMIT 1"));
    ASSERT_TRUE(entryAccount);
    const QString postedId = qs((*entryAccount)["id"].get<std::string>());
    struct Case {
        const char* table;
        QString id;
        bool kept;
    };
    // The unnamed account stands last on purpose. The pushes arrive in order, so once it is gone
    // the deletions before it have been handled too, and the rows still present were kept by
    // choice.
    const std::vector<Case> cases = {{"units", piece, true},       {"categories", drinks, true},
                                     {"users", sale.user, true},   {"accounts", postedId, true},
                                     {"accounts", landId, false}};
    for (const Case& c : cases)
        ASSERT_EQ(put(QStringLiteral("/sync/") + c.table + u'/' + c.id, Json::object(), uuidB, "DELETE"), 200)
            << c.table;
    ASSERT_TRUE(waitUntil([&] { return !a.ledger().accountById(landId); }, 15000)) << "no deletion reached A";
    for (const Case& c : cases) {
        // A table name cannot be bound as a parameter, so it is put into the text in quotes, while
        // the id is bound.
        const auto row = a.database().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM \"") + qs(c.table) +
                                                   QStringLiteral("\" WHERE id = ?"),
                                               {jText(c.id)});
        EXPECT_EQ((*row)["n"].get<long long>(), c.kept ? 1 : 0) << c.table << ' ' << c.id.toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT archived FROM accounts WHERE id = ?"), {jText(postedId)}), 1);
    // The administrator's row was kept because the sale names it, but the right password no longer
    // signs in.
    EXPECT_FALSE(a.userHelper->authenticateUser(QStringLiteral("admin"), QStringLiteral("demo pass")));
}

// The same catch-up as for the catalogue, here for users, accounts, purchases and vouchers. It
// also separates what is shared from what is local: the purchase arrives on B without moving B's
// stock, while its payment does change B's balances.
TEST_F(SyncCloudTest, ATillThatWasClosedCatchesUpUsersCustomersPurchasesAndVouchersBeforeItUploads)
{
    openPaired();
    DatabaseService& a = *service;
    tillB = openTill(QStringLiteral("till-b.db"));
    tillB.reset();

    // While B is closed, A takes on a cashier and a customer and buys 100 breads for
    // 254.00 cash.
    const User admin = *a.userHelper->findUserByUsername(QStringLiteral("admin"));
    const User manager{.id = admin.id, .name = admin.name, .roles = admin.roles};
    const auto cashier = a.userHelper->createUser(
        manager, User{.name = QStringLiteral("هدى"), .username = QStringLiteral("huda"), .roles = {QStringLiteral("sell")},
                      .password = QStringLiteral("till pass 7")});
    ASSERT_TRUE(cashier);
    const auto customer = a.accountHelper->createChildAccount(manager, *a.ledger().accountByNo(QStringLiteral("125")),
                                                              Account{.name = QStringLiteral("Rana Traders")});
    ASSERT_TRUE(customer);
    const Account supplier = *a.ledger().accountByNo(QStringLiteral("21101"));
    const Item bread = *a.itemHelper->findItemBySerial(QStringLiteral("6281000000042"));
    // One hundred breads at 2.54 make the 254.00 paid in cash, the number that both balances are
    // checked against at the end.
    const auto bought = a.purchaseHelper->createPurchase(
        manager, Buy{.supplier = *supplier.id, .supplierName = supplier.name, .user = *admin.id, .type = QStringLiteral("Cash"),
                     .cash = 254, .total = 254,
                     .items = {BuyItem{.item = *bread.id, .name = bread.name, .unit = *bread.units[0].id, .qty = 100,
                                       .price = 2.54}},
                     .createdAt = DateTime::now()});
    ASSERT_TRUE(bought);
    upload(a);
    // The purchase's cash payment made a voucher; it is the newest row, so the highest rowid finds
    // it.
    const auto voucher = a.database().queryOne(
        QStringLiteral("SELECT id, fromAccount, toAccount FROM bonds ORDER BY rowid DESC LIMIT 1"));
    ASSERT_TRUE(voucher);
    const QString voucherId = qs((*voucher)["id"].get<std::string>());
    ASSERT_TRUE(inCloud("bonds", voucherId));
    const long long accountsOnA = count(QStringLiteral("SELECT COUNT(*) FROM accounts"));

    // B, offline, sells a bread; then it opens with the cloud.
    tillB = openOffline(QStringLiteral("till-b.db"));
    sell(*tillB, QStringLiteral("6281000000042"), 1, 15.75);
    // Goes through tillB at every call, because the till is closed and opened between the first
    // readings and the last ones.
    auto balanceOnB = [&](const Json& account) {
        return tillB->database().queryOne(QStringLiteral("SELECT COALESCE(balance, 0) AS b FROM accounts WHERE id = ?"),
                                          {account})->value("b", 0.0);
    };
    const double fromBefore = balanceOnB((*voucher)["fromAccount"]), toBefore = balanceOnB((*voucher)["toAccount"]);
    const double breadOnB = stockOf(*tillB, *bread.id);
    const long long waiting = queuedOn(*tillB);
    ASSERT_GE(waiting, 2);
    tillB.reset();

    tillB = DatabaseService::openAt(dir.filePath(QStringLiteral("till-b.db")));
    // What the queue held when each family's first new record landed.
    SqliteDatabase& b = tillB->database();
    // Temporary tables and triggers live only in this connection and leave the till's file
    // unchanged. They are made right after the opening, before the next wait lets the socket
    // connect, so the first record pulled is already seen.
    b.execute(QStringLiteral("CREATE TEMP TABLE arrivals (family TEXT, queued INTEGER)"));
    // For each family a trigger notes the length of the queue at every insert. If the first entry
    // equals the number waiting before the restart, nothing had been uploaded when that family
    // began to arrive.
    for (const char* table : {"users", "accounts", "purchases", "bonds"})
        b.execute(QStringLiteral("CREATE TEMP TRIGGER arrived_%1 AFTER INSERT ON main.%1 BEGIN INSERT INTO arrivals "
                                 "SELECT '%1', COUNT(*) FROM main.sync_queue; END")
                      .arg(QLatin1String(table)));
    ASSERT_TRUE(waitUntil([&] { return tillB->syncService->deviceSocketConnected(); }, 15000));
    ASSERT_TRUE(waitUntil([&] { return queuedOn(*tillB) == 0 && !tillB->syncService->catalogueCatchingUp(); }, 30000));
    for (const char* table : {"users", "accounts", "purchases", "bonds"}) {
        const auto first = b.queryOne(QStringLiteral("SELECT queued FROM arrivals WHERE family = ? ORDER BY rowid LIMIT 1"),
                                      {table});
        ASSERT_TRUE(first) << table << " never arrived";
        EXPECT_EQ((*first)["queued"].get<long long>(), waiting) << table;
    }

    // The cashier signs in on B; the customer is there without a balance; the purchase
    // moves no stock here, its cash payment posts here as on A.
    EXPECT_TRUE(tillB->userHelper->authenticateUser(QStringLiteral("huda"), QStringLiteral("till pass 7")));
    // B has as many accounts as A after the customer was added, so the pull neither lost nor
    // doubled any.
    EXPECT_EQ(b.queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM accounts"))->value("n", 0LL), accountsOnA);
    EXPECT_EQ(b.queryOne(QStringLiteral("SELECT COALESCE(balance, 0) AS v FROM accounts WHERE id = ?"),
                         {jText(*customer->id)})->value("v", -1.0), 0.0);
    EXPECT_TRUE(tillB->purchaseHelper->findPurchase(*bought->id));
    // The hundred breads were taken in by A, so B's stock is what it was after its own sale.
    EXPECT_EQ(stockOf(*tillB, *bread.id), breadOnB);
    EXPECT_EQ(b.queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM bonds WHERE id = ?"), {jText(voucherId)})->value("n", 0LL), 1);
    // The voucher takes 254 from one account and adds it to the other. The absolute difference is
    // compared, so the check does not depend on which way each account's balance is signed.
    EXPECT_NEAR(std::abs(balanceOnB((*voucher)["fromAccount"]) - fromBefore), 254, 0.001);
    EXPECT_NEAR(std::abs(balanceOnB((*voucher)["toAccount"]) - toBefore), 254, 0.001);
}

// The deletions are made offline, so at the next opening the cloud still has all four records and
// would bring them back. The till's queued deletions have to hold against that. On B one cashier
// and one customer are named by a sale, which gives both outcomes there.
TEST_F(SyncCloudTest, AUserAndCustomersDeletedOnOneTillStayDeletedOnBothThroughRestartsAndCatchUps)
{
    openPaired();
    tillB = openTill(QStringLiteral("till-b.db"));
    const User admin = *service->userHelper->findUserByUsername(QStringLiteral("admin"));
    const User manager{.id = admin.id, .name = admin.name, .roles = admin.roles};

    // A takes on two cashiers and two customers; B gets them.
    QStringList userIds, customerIds;
    for (const auto& [name, username] : {std::pair{"Temp Cashier", "temp"}, std::pair{"Second Cashier", "temp2"}}) {
        const auto made = service->userHelper->createUser(
            manager, User{.name = QString::fromLatin1(name), .username = QString::fromLatin1(username),
                          .roles = {QStringLiteral("sell")}, .password = QStringLiteral("temp1234")});
        ASSERT_TRUE(made);
        userIds << *made->id;
    }
    const Account customers = *service->ledger().accountByNo(QStringLiteral("125"));
    for (const char* name : {"Temp Customer", "Regular Customer"}) {
        const auto made =
            service->accountHelper->createChildAccount(manager, customers, Account{.name = QString::fromLatin1(name)});
        ASSERT_TRUE(made);
        customerIds << *made->id;
    }
    upload(*service);
    const QString temp = userIds[0], regular = customerIds[1];
    // Waits for the second cashier and the second customer, the last of each kind to be made,
    // before B's sale uses the first cashier and this customer.
    ASSERT_TRUE(waitUntil([&] { return tillB->userHelper->findUser(userIds[1]) && tillB->ledger().accountById(regular); },
                          15000));

    // On B the first cashier sells a bread to the regular customer.
    const Item bread = *tillB->itemHelper->findItemBySerial(QStringLiteral("6281000000042"));
    // This sale is the only document that names the first cashier and the regular customer, so
    // these two must be kept on B while the other two go.
    ASSERT_TRUE(tillB->salesHelper->createSale(
        User{.id = temp, .roles = {QStringLiteral("sell"), QStringLiteral("sellIntoMinus")}},
        Sell{.customer = regular, .customerName = QStringLiteral("Regular Customer"), .user = temp,
             .userName = QStringLiteral("Temp Cashier"), .type = QStringLiteral("Cash"), .cash = 12.35, .total = 12.35,
             .items = {SellItem{.item = *bread.id, .name = bread.name, .unit = *bread.units[0].id,
                                .unitName = bread.units[0].name, .qty = 1, .price = 12.35}}}));
    upload(*tillB);

    // A, offline, deletes all four; closed, it opens again with the cloud.
    service.reset();
    service = openOffline(QStringLiteral("tolva.db"));
    for (const QString& id : userIds) {
        const auto removed = service->userHelper->deleteUser(manager, *service->userHelper->findUser(id));
        ASSERT_TRUE(removed && *removed == 1);
    }
    for (const QString& id : customerIds) {
        const auto removed = service->accountHelper->deleteAccount(manager, *service->accountHelper->findAccount(id));
        ASSERT_TRUE(removed && *removed == 1);
    }
    // The deletions are still in the queue, as the till is offline. The cloud learns of them only
    // after the next opening.
    EXPECT_EQ(queued("users", temp), 1);
    EXPECT_EQ(queued("accounts", regular), 1);
    service.reset();
    service = DatabaseService::openAt(dir.filePath(QStringLiteral("tolva.db")));
    // Whatever the catch-up stores back before the deletions go up.
    db().execute(QStringLiteral("CREATE TEMP TABLE back (id TEXT)"));
    // The end state alone could not show a user who was stored and removed again a moment later.
    // The triggers record every insert, and none of the four ids may appear.
    for (const char* table : {"users", "accounts"})
        db().execute(QStringLiteral("CREATE TEMP TRIGGER back_%1 AFTER INSERT ON main.%1 BEGIN INSERT INTO back "
                                    "VALUES (NEW.id); END")
                         .arg(QLatin1String(table)));
    ASSERT_TRUE(waitUntil([&] { return sync().deviceSocketConnected(); }, 15000));
    ASSERT_TRUE(waitUntil(
        [&] { return queuedOn(*service) == 0 && !sync().catalogueCatchingUp() && sync().catalogueBehind().isEmpty(); },
        30000));
    const QStringList deleted = userIds + customerIds;
    for (const QString& id : deleted)
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM back WHERE id = ?"), {jText(id)}), 0) << id.toStdString();

    // B drops what nothing names there, keeps the cashier of its sale unable to sign in
    // and the customer of its sale archived; the same after both restart and catch up.
    const auto rowsOn = [](DatabaseService& till, const char* table, const QString& id) {
        return till.database()
            .queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM \"") + qs(table) + QStringLiteral("\" WHERE id = ?"),
                      {jText(id)})
            ->value("n", -1LL);
    };
    // Put into one function because exactly the same must hold twice: now, and after both tills
    // have been closed and have caught up again.
    const auto holdsOnBoth = [&] {
        for (const QString& id : userIds) EXPECT_EQ(rowsOn(*service, "users", id), 0) << id.toStdString();
        for (const QString& id : customerIds) EXPECT_EQ(rowsOn(*service, "accounts", id), 0) << id.toStdString();
        for (const QString& id : deleted) {
            EXPECT_FALSE(inCloud("users", id) || inCloud("accounts", id)) << id.toStdString();
        }
        EXPECT_EQ(rowsOn(*tillB, "users", userIds[1]), 0);
        EXPECT_EQ(rowsOn(*tillB, "accounts", customerIds[0]), 0);
        // The first cashier's row stays on B for the sale, yet the loop below expects the sign-in
        // to fail there as well.
        EXPECT_EQ(rowsOn(*tillB, "users", temp), 1);
        EXPECT_EQ(tillB->database()
                      .queryOne(QStringLiteral("SELECT archived FROM accounts WHERE id = ?"), {jText(regular)})
                      ->value("archived", 0LL),
                  1);
        for (DatabaseService* till : {service.get(), tillB.get()})
            for (const char* username : {"temp", "temp2"})
                EXPECT_FALSE(till->userHelper->authenticateUser(QString::fromLatin1(username), QStringLiteral("temp1234")))
                    << username;
    };
    ASSERT_TRUE(waitUntil([&] { return rowsOn(*tillB, "accounts", customerIds[0]) == 0; }, 15000)) << "nothing reached B";
    ASSERT_TRUE(waitUntil([&] { return rowsOn(*tillB, "users", userIds[1]) == 0; }, 15000));
    holdsOnBoth();

    tillB.reset();
    service.reset();
    waitUntil([] { return false; }, 5);
    // Both tills find their stored device, so neither pairs again. They connect and pull
    // everything once more, which is the point where a deleted record could return.
    service = DatabaseService::openAt(dir.filePath(QStringLiteral("tolva.db")));
    tillB = openTill(QStringLiteral("till-b.db"));
    ASSERT_TRUE(waitUntil([&] { return sync().deviceSocketConnected(); }, 15000));
    ASSERT_TRUE(caughtUp(sync()));
    holdsOnBoth();
}

// Here the till that misses the deletions is the one that was closed, so no push can tell it. It
// must work them out from what the cloud no longer lists, without taking its own cashier, who has
// not been uploaded yet, for a deleted one.
TEST_F(SyncCloudTest, ATillClosedWhileAnotherDeletedACashierAndCustomersDropsThemAtItsCatchUp)
{
    openPaired();
    DatabaseService& a = *service;
    tillB = openTill(QStringLiteral("till-b.db"));
    const User admin = *a.userHelper->findUserByUsername(QStringLiteral("admin"));
    const User manager{.id = admin.id, .name = admin.name, .roles = admin.roles};

    // A takes on two cashiers and two customers; B gets them from the cloud.
    QStringList userIds, customerIds;
    for (const auto& [name, username] : {std::pair{"Temp Cashier", "temp"}, std::pair{"Second Cashier", "temp2"}}) {
        const auto made = a.userHelper->createUser(
            manager, User{.name = QString::fromLatin1(name), .username = QString::fromLatin1(username),
                          .roles = {QStringLiteral("sell")}, .password = QStringLiteral("temp1234")});
        ASSERT_TRUE(made);
        userIds << *made->id;
    }
    for (const char* name : {"Temp Customer", "Regular Customer"}) {
        const auto made = a.accountHelper->createChildAccount(manager, *a.ledger().accountByNo(QStringLiteral("125")),
                                                              Account{.name = QString::fromLatin1(name)});
        ASSERT_TRUE(made);
        customerIds << *made->id;
    }
    upload(a);
    ASSERT_TRUE(waitUntil(
        [&] { return tillB->userHelper->findUser(userIds[1]) && tillB->ledger().accountById(customerIds[1]); }, 15000));
    const QString temp = userIds[0], regular = customerIds[1];

    // B, offline, sells a bread by the first cashier to the regular customer and takes on
    // a cashier of its own; then it is closed.
    tillB.reset();
    tillB = openOffline(QStringLiteral("till-b.db"));
    const Item bread = *tillB->itemHelper->findItemBySerial(QStringLiteral("6281000000042"));
    ASSERT_TRUE(tillB->salesHelper->createSale(
        User{.id = temp, .roles = {QStringLiteral("sell"), QStringLiteral("sellIntoMinus")}},
        Sell{.customer = regular, .customerName = QStringLiteral("Regular Customer"), .user = temp,
             .userName = QStringLiteral("Temp Cashier"), .type = QStringLiteral("Cash"), .cash = 13.07, .total = 13.07,
             .items = {SellItem{.item = *bread.id, .name = bread.name, .unit = *bread.units[0].id,
                                .unitName = bread.units[0].name, .qty = 1, .price = 13.07}}}));
    // This cashier is as absent from the cloud as the deleted ones. The difference is that the
    // record still waits in B's queue to go up for the first time.
    const auto own = tillB->userHelper->createUser(
        manager, User{.name = QStringLiteral("سلمى"), .username = QStringLiteral("salma"),
                      .roles = {QStringLiteral("sell")}, .password = QStringLiteral("own pass 5")});
    ASSERT_TRUE(own);
    tillB.reset();

    // Meanwhile A deletes both cashiers and both customers; the cloud drops them.
    for (const QString& id : userIds)
        ASSERT_TRUE(a.userHelper->deleteUser(manager, *a.userHelper->findUser(id)));
    for (const QString& id : customerIds)
        ASSERT_TRUE(a.accountHelper->deleteAccount(manager, *a.accountHelper->findAccount(id)));
    upload(a);
    for (const QString& id : userIds) ASSERT_FALSE(inCloud("users", id));
    for (const QString& id : customerIds) ASSERT_FALSE(inCloud("accounts", id));

    // B starts with the cloud and catches up: what nothing names there is gone, the
    // cashier and customer of its sale stay for it (locked out, archived), and its own
    // cashier goes up untouched.
    tillB = DatabaseService::openAt(dir.filePath(QStringLiteral("till-b.db")));
    SqliteDatabase& b = tillB->database();
    ASSERT_TRUE(waitUntil([&] { return tillB->syncService->deviceSocketConnected(); }, 15000));
    // The catch-up is complete before the upload is waited for, so the deletions are applied while
    // B's own cashier is still new to the cloud or just going up.
    ASSERT_TRUE(caughtUp(*tillB->syncService));
    upload(*tillB);
    const auto rows = [&](const char* table, const QString& id) {
        return b.queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM \"") + qs(table) + QStringLiteral("\" WHERE id = ?"),
                          {jText(id)})
            ->value("n", -1LL);
    };
    EXPECT_EQ(rows("users", userIds[1]), 0);
    EXPECT_EQ(rows("users", temp), 1);
    EXPECT_EQ(rows("accounts", customerIds[0]), 0);
    EXPECT_EQ(b.queryOne(QStringLiteral("SELECT archived FROM accounts WHERE id = ?"), {jText(regular)})
                  ->value("archived", -1LL),
              1);
    for (const char* username : {"temp", "temp2"})
        EXPECT_FALSE(tillB->userHelper->authenticateUser(QString::fromLatin1(username), QStringLiteral("temp1234")))
            << username;
    EXPECT_TRUE(tillB->userHelper->authenticateUser(QStringLiteral("salma"), QStringLiteral("own pass 5")));
    EXPECT_TRUE(inCloud("users", *own->id));
    // The sale itself is unchanged and still names both the cashier and the customer, whose rows
    // were kept for it.
    EXPECT_EQ(b.queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM sales WHERE user = ? AND customer = ?"),
                         {jText(temp), jText(regular)})
                  ->value("n", 0LL),
              1);

    // Its own cashier, listed back at its next connection, goes as well when A deletes
    // it while B is closed.
    const auto reopenB = [&] {
        // Returns the result instead of checking it, so that the test can stop at the line that
        // called it.
        tillB.reset();
        tillB = DatabaseService::openAt(dir.filePath(QStringLiteral("till-b.db")));
        return waitUntil([&] { return tillB->syncService->deviceSocketConnected(); }, 15000) &&
               caughtUp(*tillB->syncService);
    };
    // Reads the stored password of the kept cashier as it is. If the next catch-up handled this
    // user again and wrote a new value, the comparison would show it, even though signing in fails
    // in either case.
    const auto lockOf = [&] {
        return tillB->database()
            .queryOne(QStringLiteral("SELECT password FROM users WHERE id = ?"), {jText(temp)})
            ->value("password", std::string());
    };
    const std::string locked = lockOf();
    ASSERT_TRUE(reopenB());
    EXPECT_EQ(lockOf(), locked) << "the kept cashier was dealt with again";
    tillB.reset();
    // A has to have received B's cashier before it can delete that user.
    ASSERT_TRUE(waitUntil([&] { return a.userHelper->findUser(*own->id).has_value(); }, 15000));
    ASSERT_TRUE(a.userHelper->deleteUser(manager, *a.userHelper->findUser(*own->id)));
    upload(a);
    ASSERT_FALSE(inCloud("users", *own->id));
    // The cloud had listed this cashier at the previous connection and no longer does, and no
    // document names the user, so this time the row is removed.
    ASSERT_TRUE(reopenB());
    EXPECT_FALSE(tillB->userHelper->findUser(*own->id));
    EXPECT_FALSE(tillB->userHelper->authenticateUser(QStringLiteral("salma"), QStringLiteral("own pass 5")));
}

// The cloud no longer has the rice, but the sale and return of it are still there. A device that
// pulls those documents needs the item for stock and returns, so it is made again in hidden form.
// The test sees this on a new device and on the till that did the deleting.
TEST_F(SyncCloudTest, ADeviceGetsBackHiddenTheItemItsDocumentsNameThatAnotherTillDeletedAndReturnsIt)
{
    const QString riceCarton = QStringLiteral("6281000000073");
    openPaired();
    DatabaseService& a = *service;
    tillB = openTill(QStringLiteral("till-b.db"));
    const QString rice = *a.itemHelper->findItemBySerial(riceCarton)->id;

    // B sells three cartons of rice (ten kilos each) and takes one back; A never sold any.
    const Sell sale = sell(*tillB, riceCarton, 3, 110.05);
    // One line of the sale with its quantity set to 1 makes a partial return, where the other
    // tests return the whole document.
    SellItem one = sale.items.at(0);
    one.qty = 1;
    ASSERT_TRUE(tillB->salesHelper->processReturn(User{.id = sale.user, .roles = {QStringLiteral("sales")}}, *sale.id,
                                                  {one}, QStringLiteral("torn"), ReturnKind::Lines));
    upload(*tillB);
    ASSERT_TRUE(a.itemHelper->deleteItem(stocker(), *a.itemHelper->findItemById(rice)));
    upload(a);
    ASSERT_FALSE(inCloud("items", rice));
    ASSERT_TRUE(waitUntil([&] { return !tillB->itemHelper->findItemBySerial(riceCarton); }, 15000));

    // A third device recovers the shop: the rice is there for B's documents, out of sight.
    auto tillC = openTill(QStringLiteral("till-c.db"));
    // The new device recovers everything after the deletion, so it never had the rice from the
    // catalogue.
    std::optional<SyncService::RecoveryProgress> recovered;
    tillC->syncService->recoverAll({}, {}, [&](const SyncService::RecoveryProgress& p) { recovered = p; });
    ASSERT_TRUE(waitUntil([&] { return recovered.has_value(); }, 60000));
    ASSERT_TRUE(recovered->complete());
    DatabaseService& c = *tillC;
    ASSERT_TRUE(c.itemHelper->findItemById(rice));
    EXPECT_EQ(c.itemHelper->countItems(Filter{"id = ?", {jText(rice)}}), 0);
    EXPECT_FALSE(c.itemHelper->findItemBySerial(riceCarton));
    // A carton counts as ten kilos: 3 cartons sold take 30 out, one returned brings 10 back, which
    // leaves -20. The device has no other movement of this item.
    EXPECT_DOUBLE_EQ(stockOf(c, rice), -20);  // 30 kilos out, 10 back

    // It reprints the sale and takes back one more carton: ten kilos.
    const std::optional<Sell> onC = c.salesHelper->findSale(*sale.id);
    ASSERT_TRUE(onC && onC->items.size() == 1u);
    // The receipt is made from the recovered sale and read back as text. Its total of 330.15 is 3
    // cartons at 110.05.
    const test::PdfProbe receipt = test::PdfProbe::fromFile(Invoice80::createSell(
        QStringLiteral("SAR"), Device{}, pdf::bundledFont(pdf::BundledFont::Regular), std::nullopt, *onC));
    ASSERT_TRUE(receipt.ok());
    EXPECT_TRUE(test::PdfProbe::reads(receipt.text(), QStringLiteral("330.15")));
    SellItem again = onC->items[0];
    again.qty = 1;
    const auto returned = c.salesHelper->processReturn(User{.id = sale.user, .roles = {QStringLiteral("sales")}},
                                                       *sale.id, {again}, QStringLiteral("torn"), ReturnKind::Lines);
    ASSERT_TRUE(returned) << int(returned.refusals().front().code);
    // Another carton returned adds ten kilos, from -20 to -10, so the hidden item still knows how
    // much its unit holds.
    EXPECT_DOUBLE_EQ(stockOf(c, rice), -10);
    tillC.reset();

    // A, which removed the rice, pulls the sales when the cloud asks: the rice comes back
    // hidden there too.
    ASSERT_FALSE(a.itemHelper->findItemById(rice));
    // A has no document of its own that names the rice. It gets the sale through this pull, and
    // the item with it.
    push(QStringLiteral("sync-request"), {{"table", "sales"}});
    ASSERT_TRUE(waitUntil([&] { return a.itemHelper->findItemById(rice).has_value(); }, 15000));
    EXPECT_EQ(a.itemHelper->countItems(Filter{"id = ?", {jText(rice)}}), 0);
    // The item that was made again must not be queued, or A would bring the deleted rice back into
    // the cloud.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sync_queue WHERE tableName = 'items'")), 0);
}

// The recovery copies A's open shift to B as a record, but B must not treat it as its own. The
// same administrator works on both tills, so the user alone cannot tell the two shifts apart.
TEST_F(SyncCloudTest, EachTillKeepsItsOwnShiftAndNeverEndsOrUploadsTheOthers)
{
    openPaired();
    DatabaseService& a = *service;
    const User admin = *a.userHelper->findUserByUsername(QStringLiteral("admin"));
    const auto shiftA = a.sessionHelper->openShift(admin, admin, DateTime::now());
    ASSERT_TRUE(shiftA);
    upload(a);
    ASSERT_TRUE(inCloud("sessions", *shiftA->id));

    // B pairs and recovers the shop, A's open shift with it.
    tillB = openTill(QStringLiteral("till-b.db"));
    std::optional<SyncService::RecoveryProgress> recovered;
    tillB->syncService->recoverAll({}, {}, [&](const SyncService::RecoveryProgress& p) { recovered = p; });
    ASSERT_TRUE(waitUntil([&] { return recovered.has_value(); }, 60000));
    ASSERT_TRUE(recovered->complete());
    ASSERT_TRUE(tillB->sessionHelper->findSession(*shiftA->id));

    // Signing in on B opens B's own shift; A's is not B's to resume or end.
    EXPECT_FALSE(tillB->sessionHelper->openedSessions());
    // The shift is stored here and belongs to this user, as checked above, and yet it is not
    // offered as the active one.
    EXPECT_FALSE(tillB->sessionHelper->getUserActiveSession(*admin.id));
    const auto shiftB = tillB->sessionHelper->openShift(admin, admin, DateTime::now());
    ASSERT_TRUE(shiftB);
    EXPECT_EQ(tillB->sessionHelper->openedSessions()->id, shiftB->id);
    // The refusal is the same as for a shift that does not exist, although B can find the record.
    // Only shifts of its own device can be ended here.
    const auto endOfA = tillB->sessionHelper->closeAndOpen(admin, *shiftA->id, DateTime::now(), admin);
    ASSERT_FALSE(endOfA);
    EXPECT_EQ(endOfA.refusals().front().code, RefusalCode::RecordMissing);
    ASSERT_TRUE(tillB->sessionHelper->closeAndOpen(admin, *shiftB->id, DateTime::now(), admin));
    upload(*tillB);

    // The cloud has B's shift ended and A's still open; A goes on in its own.
    auto cloudShift = [&](const QString& id) {
        for (const Json& doc : cloudTable("sessions"))
            if (doc.value("_id", "") == ss(id)) return doc;
        return Json::object();
    };
    // A field that is missing reads as null too, so this accepts a document without "finished".
    // That the shift is in the cloud at all was checked after A's upload.
    EXPECT_TRUE(cloudShift(*shiftA->id)["finished"].is_null());
    EXPECT_FALSE(cloudShift(*shiftB->id)["finished"].is_null());
    // The uploaded shift carries the uuid of the till that opened it, which ties it to its device.
    EXPECT_EQ(cloudShift(*shiftB->id).value("device", ""), ss(tillB->syncService->cachedDevice()->uuid));
    EXPECT_FALSE(tillB->sessionHelper->findSession(*shiftA->id)->finished);
    EXPECT_EQ(a.sessionHelper->openedSessions()->id, shiftA->id);
}

// A code that still worked after pairing would give whoever presents it a device of the shop. The
// test checks both sides: the till does not present its code again after a cloud restart, and the
// cloud refuses it when another client does.
TEST_F(SyncCloudTest, APairingCodeIsSpentOnceAndNeverPresentedAgain)
{
    open();
    const QString code = QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::optional<bool> paired;
    sync().pairWithRecoveryId(code, [&](bool stored) { paired = stored; });
    ASSERT_TRUE(waitUntil([&] { return paired.has_value(); }, 15000));
    ASSERT_TRUE(*paired);
    ASSERT_TRUE(waitUntil([&] { return sync().deviceSocketConnected(); }, 15000));
    ASSERT_EQ(cloud.storedData()["devices"].size(), 1u);

    // The cloud restarts; the device comes back on its own socket and the code stays spent.
    const int port = cloud.port();
    // The restart breaks every connection, which is the moment when a leftover recovery socket
    // would reconnect and join with the old code.
    cloud.stop();
    ASSERT_TRUE(cloud.start({}, port, env)) << cloud.error().toStdString();
    ASSERT_TRUE(cloud.waitForLine([](const Json& l) { return l.value("event", "") == "register"; }, 15000));
    waitUntil([] { return false; }, 1500);  // time for a recovery socket to come back and join
    EXPECT_EQ(cloud.countLines([](const Json& l) { return l.value("event", "") == "paired"; }), 0u);
    // A second join with the code would show up as a second device, so the number must still be
    // the one from the pairing.
    EXPECT_EQ(cloud.storedData()["devices"].size(), 1u);

    // Whoever presents the spent code again is refused.
    QUrl address = cloud.baseUrl();
    address.setPath(QStringLiteral("/recover"));
    // A bare client without a database plays the stranger here, so the cloud's answer is seen
    // without any logic of the till in between.
    SocketIoClient other(address, SocketIoClient::Options{});
    bool delivered = false;
    // The answer to a join comes as an event named after the code itself, so this listener would
    // catch a device document sent to the wrong client.
    other.on(code, [&](const Json&) { delivered = true; });
    other.connectToServer();
    ASSERT_TRUE(waitUntil([&] { return other.isConnected(); }, 10000));
    other.emitEvent(QStringLiteral("join:recovery"), Json::array({{{"recoveryUuid", ss(code)}}}));
    EXPECT_TRUE(cloud.waitForLine(
        [](const Json& l) {
            return l.value("event", "") == "pairing-refused" && l.value("reason", "") == "recovery code already used";
        },
        10000));
    // A short wait after the refusal gives a document sent by mistake the time to arrive, so that
    // the check below does not pass just because it looked too early.
    waitUntil([] { return false; }, 300);
    EXPECT_FALSE(delivered);
    EXPECT_EQ(cloud.storedData()["devices"].size(), 1u);
}

}  // namespace
}  // namespace korval
