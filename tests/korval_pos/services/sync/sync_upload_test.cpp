// The upload of the sync queue: against the stand-in cloud for what reaches it, and
// against a canned loopback server for each kind of answer and whether it keeps the row.
#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/service_fixture.h"
#include "korval_pos/services/sync/sync_service.h"
#include "korval_shared/models/category.h"

#include "cloud_stand_in.h"
#include "test_support.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>
#include "korval_pos/services/raw_writes.h"

namespace korval::test {
namespace {

// Answers every request with one fixed reply and keeps what it received.
class CannedServer {
public:
    // Runs on the event loop of the thread that made it, so requests are taken and answered while
    // a test waits, for example inside drain(). The hook and the test body therefore never run at
    // the same time and need no lock.
    CannedServer()
    {
        // No port is given, so the system picks a free one; url() reads it back.
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // One newConnection signal may stand for several waiting connections, so the loop
            // takes them until none is left.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // One buffer per connection, shared with the handler: a request may arrive in
                // several pieces, and readyRead fires for each.
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0) return;
                    // Stays 0 for a request without a Content-Length header, which is then
                    // complete at the blank line.
                    qsizetype length = 0;
                    // "content-length:" is 15 characters long, hence mid(15). Splitting at '\n'
                    // leaves a '\r' at the end of the line, which trimmed() takes off before the
                    // number is read.
                    for (const QByteArray& line : buffer->left(end).split('\n'))
                        if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
                    // The 4 is the blank line's "\r\n\r\n". With end at 200 and a body of 30
                    // bytes, the request is whole at 234; below that the handler waits for more.
                    if (buffer->size() < end + 4 + length) return;
                    // The device socket tries this address too; only REST calls count.
                    if (buffer->contains(" /sync/")) {
                        // Stored before the hook runs, so inside onRequest the current call is
                        // already counted: requests.size() is 1 during the first.
                        requests.push_back(*buffer);
                        if (onRequest) onRequest(*buffer);
                    }
                    // Emptied so that a further request on the same connection is measured from
                    // its own first byte.
                    buffer->clear();
                    if (!rawReply.isEmpty()) {
                        socket->write(rawReply);  // and the connection stays as it is
                        return;
                    }
                    // status, contentType and body are read at this moment, so a test can change
                    // them between two drains.
                    socket->write("HTTP/1.1 " + QByteArray::number(status) + " Canned\r\nContent-Type: " + contentType +
                                  "\r\nContent-Length: " + QByteArray::number(body.size()) +
                                  "\r\nConnection: close\r\n\r\n" + body);
                    // Closes only after the bytes still waiting have been written, so the reply is
                    // not cut off.
                    socket->disconnectFromHost();
                });
                // deleteLater, because the socket is still emitting its own signal at this point
                // and must not be destroyed inside it.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QByteArray rawReply;  // when set: written as it is instead of the reply above
    // Whole requests as received, request line, headers and body, in order of arrival.
    std::vector<QByteArray> requests;
    // Runs with each REST call as it arrives, before it is answered.
    std::function<void(const QByteArray&)> onRequest;

private:
    // Declared last and so destroyed first. The accepted sockets are its children and go with it,
    // while the fields their handlers use still exist.
    QTcpServer m_server;
};

// Common ground for the upload tests: a test changes records through the service, drains the queue
// by hand, then compares what is left in queue() with what the cloud or the canned server
// received.
class SyncUploadTest : public ServiceFixture {
protected:
    SyncService& sync() { return *service().syncService; }

    // One drain, waited for; a failure that ended it is rethrown.
    void drain(int timeoutMs = 20000)
    {
        // The callback may run before syncAllTables returns, as it does when a drain is already
        // running, or later from the event loop. Waiting on a flag covers both.
        bool finished = false;
        std::exception_ptr failure;
        sync().syncAllTables([&](std::exception_ptr e) {
            finished = true;
            failure = e;
        });
        // ASSERT_TRUE needs a function that returns void, which is why the failure leaves by
        // exception and not as a return value.
        ASSERT_TRUE(waitUntil([&] { return finished; }, timeoutMs)) << "the drain did not end";
        if (failure) std::rethrow_exception(failure);
    }

    // On the stand-in cloud, once the device socket is connected, the catalogue it pulls
    // at the connection is in and the drain that follows has ended: no drain here is cut
    // short by that catch-up or answered at once as already running.
    DatabaseService& openOn(const CloudStandIn& cloud, const QString& uuid)
    {
        DatabaseService& opened = openServiceFor(cloud.baseUrl().toString(), uuid);
        // EXPECT_TRUE and not ASSERT_TRUE, since the function has to return a reference.
        EXPECT_TRUE(waitUntil(
            [&] { return sync().deviceSocketConnected() && !sync().catalogueCatchingUp() && !sync().isSyncing(); },
            20000));
        return opened;
    }

    // Ordered by id, so index 0 is the row queued first among those left.
    std::vector<SyncQueue> queue()
    {
        std::vector<SyncQueue> rows;
        for (const Json& r : db().query(QStringLiteral("SELECT * FROM sync_queue ORDER BY id")))
            rows.push_back(SyncQueue::fromMap(r));
        return rows;
    }

    // Counts over the whole log file, so a test that repeats a message compares with an earlier
    // count. The newline at the end makes the message match up to the end of its line, so a longer
    // line that merely begins with it is not counted.
    int syncLogCount(const QString& message)
    {
        return int(readFile(m_dir.filePath(QStringLiteral("logs/sync_errors.log"))).count(QStringLiteral("] ") + message + u'\n'));
    }

    // The returned copy carries the id the save gave it, which the tests need to find the record
    // in the cloud. The save also puts a CREATE row in the queue.
    Category createCategory(const QString& name)
    {
        auto made = service().categoryHelper->saveCategoryDetails(stocker, Category{.name = name, .nameEn = name + QStringLiteral(" en")});
        EXPECT_TRUE(made);
        return made ? *made : Category{};
    }
};

// Gives a JSON null when the table holds no such document, so is_null() tells whether the cloud
// has the record.
Json cloudDoc(const CloudStandIn& cloud, const std::string& table, const QString& id)
{
    // Held in a local because the loop walks references into it; a temporary could be gone before
    // the first step.
    const Json data = cloud.storedData();
    for (const Json& doc : data["tables"][table])
        if (doc.value("_id", "") == ss(id)) return doc;
    return nullptr;
}

TEST_F(SyncUploadTest, CreatesUpdatesAndDeletesReachTheCloudAndLeaveTheQueue)
{
    KORVAL_REQUIRE_CLOUD_STAND_IN();
    CloudStandIn cloud;
    ASSERT_TRUE(cloud.start()) << cloud.error().toStdString();
    openOn(cloud, cloud.firstDeviceUuid());

    Category kept = createCategory(QStringLiteral("قهوة"));
    const Category gone = createCategory(QStringLiteral("حلويات"));
    kept.name = QStringLiteral("قهوة باردة");  // before the drain: still one create, with this name
    ASSERT_TRUE(service().categoryHelper->saveCategoryDetails(stocker, kept));
    ASSERT_EQ(queue().size(), 2u);

    drain();
    EXPECT_TRUE(queue().empty());
    EXPECT_EQ(cloudDoc(cloud, "categories", *kept.id).value("name", ""), "قهوة باردة");
    EXPECT_FALSE(cloudDoc(cloud, "categories", *gone.id).is_null());

    kept.name = QStringLiteral("عصائر");
    ASSERT_TRUE(service().categoryHelper->saveCategoryDetails(stocker, kept));
    ASSERT_EQ(*service().categoryHelper->deleteCategory(stocker, gone), 1);
    // Both creates left the queue in the first drain, so these changes wait as rows of their own,
    // an UPDATE and a DELETE.
    ASSERT_EQ(queue().size(), 2u);
    drain();

    EXPECT_TRUE(queue().empty());
    EXPECT_EQ(sync().pendingSyncCount, 0);
    EXPECT_TRUE(sync().lastSyncTime);
    EXPECT_EQ(cloudDoc(cloud, "categories", *kept.id).value("name", ""), "عصائر");
    EXPECT_TRUE(cloudDoc(cloud, "categories", *gone.id).is_null());
    std::vector<std::string> calls;
    for (const Json& line : cloud.lines())
        if (line.value("event", "") == "rest") calls.push_back(line.value("method", "") + " " + line.value("id", ""));
    // Over both drains the calls follow the order in which the rows were queued. CREATE goes out
    // as POST, UPDATE as PUT and DELETE as DELETE.
    EXPECT_EQ(calls, (std::vector<std::string>{"POST " + ss(*kept.id), "POST " + ss(*gone.id),
                                               "PUT " + ss(*kept.id), "DELETE " + ss(*gone.id)}));
    EXPECT_EQ(syncLogCount(QStringLiteral("Network error during serverCreate (table: categories)")), 0);
    // Settling a row may skip the wait for the disk, but the documents written after it
    // still commit in full.
    EXPECT_EQ(db().queryOne(QStringLiteral("PRAGMA synchronous"))->at("synchronous"), 2);
}

TEST_F(SyncUploadTest, AChangeMadeWhileItsCallIsOutIsSentAgain)
{
    KORVAL_REQUIRE_CLOUD_STAND_IN();
    CloudStandIn cloud;
    ASSERT_TRUE(cloud.start()) << cloud.error().toStdString();
    openOn(cloud, cloud.firstDeviceUuid());

    // Edited after its document was read for the create: the cloud got the older copy.
    Category edited = createCategory(QStringLiteral("أ"));
    bool finished = false;
    // Returns while the first call is still out. The answer is handled only once waitUntil lets
    // events run, so the save further down falls between sending and settling.
    sync().syncAllTables([&](std::exception_ptr) { finished = true; });
    // A second drain asked for meanwhile returns at once and sends nothing.
    bool secondReturned = false;
    sync().syncAllTables([&](std::exception_ptr e) { secondReturned = !e; });
    EXPECT_TRUE(secondReturned);
    EXPECT_TRUE(sync().isSyncing());
    edited.name = QStringLiteral("ب");
    ASSERT_TRUE(service().categoryHelper->saveCategoryDetails(stocker, edited));
    ASSERT_TRUE(waitUntil([&] { return finished; }, 20000));
    EXPECT_EQ(cloudDoc(cloud, "categories", *edited.id).value("name", ""), "أ");
    // The create succeeded, yet the later edit must not be lost with its row: what stays is an
    // UPDATE, because the cloud now has the record.
    ASSERT_EQ(queue().size(), 1u);
    EXPECT_EQ(queue()[0].operation, QStringLiteral("UPDATE"));
    drain();
    EXPECT_EQ(cloudDoc(cloud, "categories", *edited.id).value("name", ""), "ب");
    EXPECT_TRUE(queue().empty());

    // Deleted while its create was out: the cloud has it, so the deletion follows.
    const Category removed = createCategory(QStringLiteral("ج"));
    finished = false;
    sync().syncAllTables([&](std::exception_ptr) { finished = true; });
    ASSERT_EQ(*service().categoryHelper->deleteCategory(stocker, removed), 1);
    ASSERT_TRUE(waitUntil([&] { return finished; }, 20000));
    ASSERT_EQ(queue().size(), 1u);
    EXPECT_EQ(queue()[0].operation, QStringLiteral("DELETE"));
    drain();
    EXPECT_TRUE(cloudDoc(cloud, "categories", *removed.id).is_null());
    EXPECT_TRUE(queue().empty());
    // POST and PUT for the first record, POST and DELETE for the second. The drain asked for in
    // between added none.
    EXPECT_EQ(cloud.countLines([](const Json& l) { return l.value("event", "") == "rest"; }), 4u);
}

// The next row's document is read while the call before it is out: a change made in
// that time reaches the cloud all the same, in the same drain.
TEST_F(SyncUploadTest, AChangeToTheNextRowWhileTheCallBeforeItIsOutIsSentAsItIsNow)
{
    KORVAL_REQUIRE_CLOUD_STAND_IN();
    CloudStandIn cloud;
    ASSERT_TRUE(cloud.start()) << cloud.error().toStdString();
    openOn(cloud, cloud.firstDeviceUuid());

    const Category first = createCategory(QStringLiteral("أ"));
    Category next = createCategory(QStringLiteral("ب"));
    bool finished = false;
    sync().syncAllTables([&](std::exception_ptr) { finished = true; });
    // The call for the first row is out and the row for next still waits, so the new name can
    // travel with its create.
    EXPECT_TRUE(sync().isSyncing());
    next.name = QStringLiteral("ت");
    ASSERT_TRUE(service().categoryHelper->saveCategoryDetails(stocker, next));
    ASSERT_TRUE(waitUntil([&] { return finished; }, 20000));
    EXPECT_EQ(cloudDoc(cloud, "categories", *first.id).value("name", ""), "أ");
    EXPECT_EQ(cloudDoc(cloud, "categories", *next.id).value("name", ""), "ت");
    // Nothing is left for a second drain, unlike a change to the record whose own call is out,
    // which leaves an UPDATE behind.
    EXPECT_TRUE(queue().empty());
}

// Each answer puts the next call out before the answered row is settled: a record
// changed while its own call is out is still sent again, whatever the drain wrote since.
TEST_F(SyncUploadTest, ARecordChangedWhileItsCallIsOutAmongOthersIsSentAgain)
{
    CannedServer server;
    server.body = R"({"success":true})";
    openServiceFor(server.url(), QStringLiteral("uuid-1"));
    const Category first = createCategory(QStringLiteral("أ"));
    Category middle = createCategory(QStringLiteral("ب"));
    const Category last = createCategory(QStringLiteral("ت"));
    // Called after the request has arrived and before its reply is written, which places the save
    // exactly while the middle record's call is out.
    server.onRequest = [&](const QByteArray& request) {
        if (!request.contains(ss(*middle.id).c_str())) return;
        middle.name = QStringLiteral("ث");
        ASSERT_TRUE(service().categoryHelper->saveCategoryDetails(stocker, middle));
    };

    drain();
    // The next drain sends the middle record again; with the hook still set, it would be saved
    // once more during that call.
    server.onRequest = nullptr;
    // Three rows, three calls: the change to the middle record is left for the next drain and does
    // not add a fourth call here.
    ASSERT_EQ(server.requests.size(), 3u);
    EXPECT_TRUE(server.requests[0].contains(ss(*first.id).c_str()));
    // The request was built before the hook changed the name, so it carries the old one.
    EXPECT_TRUE(server.requests[1].contains("\"name\":\"ب\""));
    EXPECT_TRUE(server.requests[2].contains(ss(*last.id).c_str()));
    ASSERT_EQ(queue().size(), 1u);
    EXPECT_EQ(queue()[0].recordId, *middle.id);
    EXPECT_EQ(queue()[0].operation, QStringLiteral("UPDATE"));

    drain();
    ASSERT_EQ(server.requests.size(), 4u);
    EXPECT_TRUE(server.requests[3].startsWith("PUT /sync/categories/"));
    EXPECT_TRUE(server.requests[3].contains("\"name\":\"ث\""));
    EXPECT_TRUE(queue().empty());
}

// A row that cannot be settled ends the drain once the call already out is answered:
// nothing more goes up, and the failure is the drain's.
TEST_F(SyncUploadTest, ASettlingThatFailsStopsTheDrainAfterTheCallAlreadyOut)
{
    CannedServer server;
    server.body = R"({"success":true})";
    openServiceFor(server.url(), QStringLiteral("uuid-1"));
    for (const char* name : {"أ", "ب", "ت"}) createCategory(QString::fromUtf8(name));
    server.onRequest = [&](const QByteArray&) {
        // Renaming the table during the first call makes the settling of its row fail once the
        // answer is in.
        if (server.requests.size() == 1) db().execute(QStringLiteral("ALTER TABLE sync_queue RENAME TO sync_queue_gone"));
    };

    EXPECT_THROW(drain(), SqliteError);
    // The second call goes out before the first row is settled, so it is already under way when
    // the failure shows. The third is never sent.
    EXPECT_EQ(server.requests.size(), 2u);
    // A flag left set would make later drains return at once without sending.
    EXPECT_FALSE(sync().isSyncing());
}

TEST_F(SyncUploadTest, AnUnreadableQueueRowStaysButHoldsBackNothing)
{
    KORVAL_REQUIRE_CLOUD_STAND_IN();
    CloudStandIn cloud;
    ASSERT_TRUE(cloud.start()) << cloud.error().toStdString();
    openOn(cloud, cloud.firstDeviceUuid());
    // Written straight into the table, with a createdAt that cannot be parsed, and before the
    // category is created, so it stands ahead of the good row.
    db().execute(QStringLiteral("INSERT INTO sync_queue (tableName, recordId, operation, retryCount, createdAt) "
                                "VALUES ('categories', 'x', 'CREATE', 0, 'not a date')"));
    const Category made = createCategory(QStringLiteral("و"));

    drain();
    EXPECT_FALSE(cloudDoc(cloud, "categories", *made.id).is_null());
    EXPECT_FALSE(sync().isSyncing());
    // Read as plain columns and not through queue(), which turns rows into SyncQueue objects and
    // would have to parse the bad date.
    const auto left = db().query(QStringLiteral("SELECT recordId, retryCount FROM sync_queue"));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]["recordId"], "x");
    // The row was never sent, so it does not count as a failed attempt, but it still counts as
    // pending.
    EXPECT_EQ(left[0]["retryCount"], 0);
    EXPECT_EQ(sync().pendingSyncCount, 1);
}

TEST_F(SyncUploadTest, TheTimerDrainsOnlyWhileTheDeviceSocketIsConnected)
{
    KORVAL_REQUIRE_CLOUD_STAND_IN();
    CloudStandIn cloud;
    ASSERT_TRUE(cloud.start()) << cloud.error().toStdString();
    openOn(cloud, cloud.firstDeviceUuid());
    ASSERT_TRUE(sync().autoSyncRunning());  // started with the device record
    sync().startAutoSync();                 // a second start adds no timer
    ASSERT_TRUE(waitUntil([&] { return sync().deviceSocketConnected(); }, 15000));

    sync().setDeviceSocketConnected(false);  // as when the socket drops
    createCategory(QStringLiteral("د"));
    // The condition is never true, so this lasts the full 5600 ms, and the returned value does not
    // matter.
    waitUntil([] { return false; }, 5600);  // a tick passes
    EXPECT_EQ(queue().size(), 1u);
    sync().setDeviceSocketConnected(true);
    // No drain() is called here: the queue has to empty by itself.
    EXPECT_TRUE(waitUntil([&] { return queue().empty(); }, 7000));
    EXPECT_EQ(cloud.countLines([](const Json& l) { return l.value("event", "") == "rest"; }), 1u);
}

TEST_F(SyncUploadTest, EachAnswerSettlesOrKeepsTheRowAsTheQueueRulesSay)
{
    CannedServer server;
    openServiceFor(server.url(), QStringLiteral("uuid-1"));

    // One answer and what it must do to a queued DELETE over two drains.
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        // True when the first drain takes the row out; otherwise it stays and is sent again.
        bool removed;
        // True when an attempt answered this way writes a line to the sync error log.
        bool logged;
    };
    // Status and body count together. Success needs a 200 with a boolean success of true, so a 503
    // that claims success keeps the row. A 409 with DUPLICATE_RECORD or a 404 with
    // RECORD_NOT_FOUND also removes it, though it is logged.
    const Case cases[] = {
        {"accepted", 200, R"({"success":true,"code":null,"data":null})", true, false},
        {"already in the cloud", 409, R"({"success":false,"code":"DUPLICATE_RECORD"})", true, true},
        {"not in the cloud", 404, R"({"success":false,"code":"RECORD_NOT_FOUND"})", true, true},
        {"refused with 200", 200, R"({"success":false,"code":"VALIDATION"})", false, false},
        {"refused without a code", 200, R"({})", false, false},
        {"200 without JSON", 200, "ok", false, true},
        {"200 with an unreadable success", 200, R"({"success":"yes"})", false, true},
        {"server error", 500, R"({"success":false,"code":"SERVER_ERROR"})", false, true},
        {"server error claiming success", 503, R"({"success":true})", false, true},
        {"server error in text", 502, "Bad Gateway", false, true},
        {"unknown device", 401, R"({"success":false,"code":"UNKNOWN_DEVICE"})", false, true},
        {"outdated without the code", 426, R"({"success":false,"code":"UPGRADE"})", false, true},
    };
    const QString logged = QStringLiteral("Network error during serverDelete (table: items, id: r/1)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A row kept by the case before would otherwise be sent along and spoil the counts.
        SyncRawWrites{sync()}.clearSyncQueue();
        // A DELETE needs no stored record; a CREATE or UPDATE without one would be dropped unsent.
        // The slash in the id is there for the path check after the loop.
        sync().markForSync(QStringLiteral("items"), QStringLiteral("r/1"), QStringLiteral("DELETE"));
        server.status = c.status;
        server.body = c.body;
        server.requests.clear();
        const int logsBefore = syncLogCount(logged);

        // Two drains show the difference: a kept row is sent twice and reaches retryCount 2, while
        // a removed one is sent once and the second drain finds nothing.
        drain();
        drain();
        if (c.removed) {
            EXPECT_TRUE(queue().empty());
            EXPECT_EQ(server.requests.size(), 1u);
        } else {
            ASSERT_EQ(queue().size(), 1u);
            EXPECT_EQ(queue()[0].retryCount, 2);
            EXPECT_EQ(queue()[0].operation, QStringLiteral("DELETE"));
            EXPECT_EQ(server.requests.size(), 2u);
            EXPECT_EQ(sync().pendingSyncCount, 1);
        }
        // One line per request where logging is expected: "server error" adds 2, "already in the
        // cloud" adds 1 and "refused with 200" adds none.
        EXPECT_EQ(syncLogCount(logged), logsBefore + (c.logged ? int(server.requests.size()) : 0));
    }
    // Neither the 401 nor the 426 with another code may be taken for a refusal as too old.
    EXPECT_FALSE(sync().clientTooOldSeen());

    // What went over the wire: the path with the id kept in one segment, and the headers.
    const QString request = QString::fromUtf8(server.requests.at(0)).toLower();
    // Sent unescaped, the slash would split r/1 into two path segments.
    EXPECT_TRUE(request.startsWith(QStringLiteral("delete /sync/items/r%2f1 http/1.1\r\n"))) << request.toStdString();
    EXPECT_TRUE(request.contains(QStringLiteral("\r\ndevice-id: uuid-1\r\n")));
    EXPECT_TRUE(request.contains(QStringLiteral("\r\nuser-agent: korvalpos/2.0.11\r\n")));
    EXPECT_TRUE(request.contains(QStringLiteral("\r\ncontent-type: application/json\r\n")));
}

TEST_F(SyncUploadTest, ARefusalAsTooOldStopsTheUploadUntilTheNextStart)
{
    KORVAL_REQUIRE_CLOUD_STAND_IN();
    CloudStandIn cloud;
    ASSERT_TRUE(cloud.start({QStringLiteral("--min-version"), QStringLiteral("9.0.0")})) << cloud.error().toStdString();
    const QString uuid = cloud.firstDeviceUuid();
    openOn(cloud, uuid);
    int told = 0;
    // Counts the notices: the second drain must not give another.
    sync().onClientTooOld = [&] { ++told; };
    const Category first = createCategory(QStringLiteral("أ"));
    const Category second = createCategory(QStringLiteral("ب"));
    const QString refused = QStringLiteral("Network error during serverCreate (table: categories)");

    drain();
    drain();
    // One call was refused; nothing went up after it, and both rows wait for an update.
    EXPECT_EQ(syncLogCount(refused), 1);
    ASSERT_EQ(queue().size(), 2u);
    // The second row was never tried, so its count is untouched.
    EXPECT_EQ(queue()[1].retryCount, 0);
    EXPECT_EQ(sync().pendingSyncCount, 2);
    EXPECT_TRUE(sync().clientTooOldSeen());
    EXPECT_EQ(sync().clientMinVersion(), QStringLiteral("9.0.0"));
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(cloudDoc(cloud, "categories", *first.id).is_null());

    // A new start against a cloud that takes this version sends them.
    const int port = cloud.port();
    cloud.stop();
    ASSERT_TRUE(cloud.start({}, port)) << cloud.error().toStdString();
    openOn(cloud, uuid);
    EXPECT_FALSE(sync().clientTooOldSeen());
    // openOn already waits out the drain that follows the connection, so the rows may be gone by
    // now; the checks below hold either way.
    drain();
    EXPECT_TRUE(queue().empty());
    EXPECT_FALSE(cloudDoc(cloud, "categories", *first.id).is_null());
    EXPECT_FALSE(cloudDoc(cloud, "categories", *second.id).is_null());
}

TEST_F(SyncUploadTest, ARowThatCanNeverBeSentLeavesTheQueueWithALogLine)
{
    KORVAL_REQUIRE_CLOUD_STAND_IN();
    CloudStandIn cloud;
    ASSERT_TRUE(cloud.start()) << cloud.error().toStdString();
    openOn(cloud, cloud.firstDeviceUuid());
    Category updated = createCategory(QStringLiteral("ب"));
    // Brings the record to the cloud first, so that the next save is queued as an UPDATE and not
    // merged into a waiting CREATE.
    drain();
    ASSERT_EQ(queue().size(), 0u);
    updated.name = QStringLiteral("ج");
    ASSERT_TRUE(service().categoryHelper->saveCategoryDetails(stocker, updated));  // waits as an update
    const Category created = createCategory(QStringLiteral("أ"));    // waits as a create
    const Category kept = createCategory(QStringLiteral("د"));
    // The cloud deletes two of them; its deletions are never queued back.
    service().categoryHelper->applyServerDelete(*created.id);
    // Removes the local record but leaves its queued row, which now points to nothing.
    service().categoryHelper->applyServerDelete(*updated.id);
    // A row an older version queued for a table that has no cloud document.
    db().execute(QStringLiteral("INSERT INTO sync_queue (tableName, recordId, operation, retryCount, createdAt) "
                                "VALUES ('journal_entries', 'je-1', 'UPDATE', 0, '2026-01-01T08:00:00.000')"));
    // One UPDATE and two CREATE rows for categories, plus the inserted one.
    ASSERT_EQ(queue().size(), 4u);
    const auto restCalls = [&] { return cloud.countLines([](const Json& l) { return l.value("event", "") == "rest"; }); };
    const std::size_t callsBefore = restCalls();

    drain();
    EXPECT_TRUE(queue().empty());
    EXPECT_EQ(sync().pendingSyncCount, 0);
    EXPECT_EQ(restCalls(), callsBefore + 1);  // only the record that is still there
    EXPECT_FALSE(cloudDoc(cloud, "categories", *kept.id).is_null());
    for (const QString& line :
         {QStringLiteral("Queued CREATE dropped, the record no longer exists (table: categories, id: ") + *created.id + u')',
          QStringLiteral("Queued UPDATE dropped, the record no longer exists (table: categories, id: ") + *updated.id + u')',
          QStringLiteral("Queued UPDATE dropped, the table has no cloud document (table: journal_entries, id: je-1)")})
        EXPECT_EQ(syncLogCount(line), 1) << line.toStdString();
}

TEST_F(SyncUploadTest, AReplyOverSixteenMiBIsDroppedBeforeItIsReadAndCountsAsFailed)
{
    CannedServer server;
    openServiceFor(server.url(), QStringLiteral("uuid-1"));
    // 17 MiB is 17,825,792 bytes, just over the limit of 16,777,216.
    const QByteArray big(17 * 1024 * 1024, ' ');
    struct Case {
        const char* name;
        QByteArray reply;
    };
    // CannedServer leaves the connection open after a raw reply. The first case announces
    // 20,000,000 bytes and sends one; the second gives no length, so its size shows only as it
    // comes in. Neither reply ends by itself, so the client has to break off.
    const Case cases[] = {
        // Announced: refused at the headers, without waiting for a body that never comes.
        {"announced", "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 20000000\r\n\r\n{"},
        {"not announced", "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n" + big},
    };
    const QString tooLarge = QStringLiteral("the reply is larger than 16 MiB\n");
    const QString logPath = m_dir.filePath(QStringLiteral("logs/sync_errors.log"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.rawReply = c.reply;
        SyncRawWrites{sync()}.clearSyncQueue();
        sync().markForSync(QStringLiteral("items"), QStringLiteral("r1"), QStringLiteral("DELETE"));
        const qsizetype before = readFile(logPath).count(tooLarge);
        // Shorter than the usual wait: a client that held on for the end of the reply would fail
        // here.
        drain(8000);
        ASSERT_EQ(queue().size(), 1u);
        EXPECT_EQ(queue()[0].retryCount, 1);
        EXPECT_EQ(readFile(logPath).count(tooLarge), before + 1);

        // A pull takes it as a failed attempt.
        std::optional<bool> stored;
        // The optional keeps "no answer yet" apart from "answered with false", which is the
        // expected result.
        sync().recoverDataFromServer(QStringLiteral("units"), [&](bool ok) { stored = ok; }, 1);
        ASSERT_TRUE(waitUntil([&] { return stored.has_value(); }, 8000));
        EXPECT_FALSE(*stored);
        // One line from the upload and one from the pull.
        EXPECT_EQ(readFile(logPath).count(tooLarge), before + 2);
    }
}

TEST_F(SyncUploadTest, NoConnectionOrAnUnsafeAddressKeepsTheRowAndSendsNothing)
{
    QString closedPort;
    {
        // Listening for a moment finds a free port; probe closes at the end of the block, so a
        // connection to that port is refused.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
    }
    struct Case {
        QString url;
        QString error;
    };
    // The first address is allowed but nobody answers. The other two are turned down for what they
    // are: plain http to a host that is not local, and a scheme other than http or https.
    const Case cases[] = {
        {closedPort, QStringLiteral("Connection refused")},
        {QStringLiteral("http://cloud.example.com"), QStringLiteral("no usable cloud address")},
        {QStringLiteral("ftp://127.0.0.1"), QStringLiteral("no usable cloud address")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        openServiceFor(c.url, QStringLiteral("uuid-1"));
        SyncRawWrites{sync()}.clearSyncQueue();
        Category made = createCategory(QStringLiteral("هـ"));
        drain();
        ASSERT_EQ(queue().size(), 1u);
        EXPECT_EQ(queue()[0].retryCount, 1);
        // A failed attempt leaves the operation as it was, because the cloud has not received the
        // record.
        EXPECT_EQ(queue()[0].operation, QStringLiteral("CREATE"));
        const QString log = readFile(m_dir.filePath(QStringLiteral("logs/sync_errors.log")));
        EXPECT_TRUE(log.contains(QStringLiteral("] Network error during serverCreate (table: categories)\n  Error: ")))
            << log.toStdString();
        EXPECT_TRUE(log.contains(c.error)) << log.toStdString();
        EXPECT_TRUE(service().categoryHelper->deleteCategory(stocker, made));
    }
}

TEST(SyncServiceCloudAddressTest, OnlySecureOrLocalAddressesAreUsed)
{
    struct Case {
        const char* given;
        const char* used;  // empty: refused
    };
    const Case cases[] = {
        {"https://cloud.example.com/api/", "https://cloud.example.com/api"},
        {"http://127.0.0.1:8790", "http://127.0.0.1:8790"},
        {"http://localhost:9000/", "http://localhost:9000"},
        {"http://[::1]:9000", "http://[::1]:9000"},
        {"http://10.0.0.5:8790", ""},
        {"https://user:pw@cloud.example.com", ""},
        {"https://cloud.example.com/?x=1", ""},
        {"not a url", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        // cloudBaseUrl() sees the new value on each pass, so no service has to be opened.
        qputenv("KORVAL_CLOUD_URL", c.given);
        const auto url = SyncService::cloudBaseUrl();
        EXPECT_EQ(url ? url->toString() : QString(), QString::fromLatin1(c.used));
    }
    // The variable belongs to the whole process and would otherwise carry the last case into later
    // tests.
    qunsetenv("KORVAL_CLOUD_URL");
}

}  // namespace
}  // namespace korval::test
