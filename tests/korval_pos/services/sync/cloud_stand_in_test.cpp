// The stand-in cloud answers as the application relies on: documents its record
// readers take, the REST codes of the upload queue, pairing over "/recover" and the
// pushes of changes to the shop's other devices.
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/sync/socket_io_client.h"
#include "korval_shared/models/account.h"
#include "korval_shared/models/category.h"
#include "korval_shared/models/device.h"
#include "korval_shared/models/financial_period.h"
#include "korval_shared/models/item.h"
#include "korval_shared/models/unit.h"
#include "korval_shared/models/user.h"
#include "korval_shared/utils/password_hash.h"

#include "cloud_stand_in.h"
#include "test_fixtures/standard_chart.h"
#include "test_support.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcessEnvironment>
#include <QUuid>

#include <gtest/gtest.h>

#include <set>

namespace korval {
namespace {

using test::CloudStandIn;
using test::waitUntil;

// Outcome of one HTTP call. Status stays 0 when no HTTP status came back, as on a time-out or a
// refused connection, so it cannot pass for a real code.
struct Reply {
    int status = 0;
    Json body;
};

// Each test gets a new fixture, and with it a new temporary data file and an unstarted server. The
// test starts the server itself, because the arguments and environment differ from case to case.
class CloudStandInTest : public ::testing::Test {
protected:
    // A skip or failed assertion raised in SetUp keeps the test body from running. The macro
    // returns from the function that uses it, so it has to stand in one that returns void.
    void SetUp() override { KORVAL_REQUIRE_CLOUD_STAND_IN(); }

    // Starts the server with a known administrator password and picks the first stored device as
    // the caller of later requests. The device is read from the data file, so the server must have
    // written its seed before it says "listening". A failed assertion here returns from this
    // helper, not from the test that called it.
    void startCloud(const QStringList& args = {})
    {
        // The environment passed on replaces the child's whole environment, so it begins as a copy
        // of the system's; with the one variable alone, PATH and the like would be gone.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVAL_CLOUD_ADMIN_PASSWORD"), QStringLiteral("demo pass ع"));
        ASSERT_TRUE(cloud.start(args, 0, env)) << cloud.error().toStdString();
        uuid = cloud.firstDeviceUuid();
        ASSERT_FALSE(uuid.isEmpty());
    }

    // Sends one request and waits for its end. Without a deviceId the fixture's uuid is sent, an
    // empty one leaves the header out, and other text goes out as given. That is how a test plays
    // an unknown device or none. The path is appended to the base address as it stands and must
    // start with a slash.
    Reply call(const QByteArray& method, const QString& path, const std::optional<Json>& body = std::nullopt,
               std::optional<QString> deviceId = {}, const QByteArray& userAgent = "KorvalPOS/2.0.11",
               const QByteArray& rawBody = {})
    {
        QNetworkRequest request(QUrl(cloud.baseUrl().toString() + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setRawHeader("User-Agent", userAgent);
        const QString device = deviceId.value_or(uuid);
        if (!device.isEmpty()) request.setRawHeader("device-id", device.toUtf8());
        // A Json body takes precedence; rawBody is for bytes that a Json value cannot carry, such
        // as broken JSON or an oversized body.
        const QByteArray data = body ? QByteArray::fromStdString(dumpJson(*body)) : rawBody;
        QNetworkReply* reply = network.sendCustomRequest(request, method, data);
        // The wait runs the event loop, which the network manager needs to make progress. Socket
        // events and server output are therefore handled during a call as well.
        const bool done = waitUntil([&] { return reply->isFinished(); }, 10000);
        Reply out;
        if (done) {
            out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // An empty or unparsable answer leaves a null body, so checks on the status still work
            // where the answer cannot be read.
            out.body = parseJson(reply->readAll().toStdString()).value_or(Json());
        }
        // Also reached after a time-out; the event loop frees the reply later, as Qt asks for
        // objects that may still have events pending.
        reply->deleteLater();
        return out;
    }

    // Pairs a new installation over "/recover" and returns the device document it gets.
    std::optional<Json> pair(const std::function<void(const QString&)>& whileWaiting = {})
    {
        // The id serves twice: it is sent as the code to join with, and it is the name of the
        // event that brings the device document.
        const QString recoveryId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        SocketIoClient recover(QUrl(cloud.baseUrl().toString() + QStringLiteral("/recover")));
        std::optional<Json> document;
        // An event without arguments still sets the optional, to a null document, so it ends the
        // wait and is told apart from no event at all.
        recover.on(recoveryId, [&](const Json& args) { document = args.empty() ? Json() : args[0]; });
        // Joining waits for the connected signal, and the handler is attached before connecting so
        // that the signal cannot be missed.
        QObject::connect(&recover, &SocketIoClient::connected, [&] {
            recover.emitEvent(QStringLiteral("join:recovery"), Json{{"recoveryUuid", ss(recoveryId)}});
        });
        recover.connectToServer();
        // With a callback, 800 ms are allowed for a device that comes unasked. If one comes, the
        // callback is skipped and the document returned at once, which lets the caller detect a
        // pairing made before approval.
        if (whileWaiting) {
            waitUntil([&] { return document.has_value(); }, 800);
            if (document) return document;
            whileWaiting(recoveryId);
        }
        // The result is not needed: after a time-out the document is still empty, and that is what
        // the caller gets.
        waitUntil([&] { return document.has_value(); }, 10000);
        recover.disconnectFromServer();
        return document;
    }

    // Declared first and so destroyed last: the network manager is gone before the server process
    // is stopped.
    CloudStandIn cloud;
    // Default device id of call(). startCloud() sets it; a test that calls cloud.start() directly
    // has to set it before making requests as a device.
    QString uuid;
    QNetworkAccessManager network;
};

// Reads the seed through the same model classes as the application, then checks that the records
// refer to one another correctly.
TEST_F(CloudStandInTest, SeededShopIsReadByTheRecordReaders)
{
    startCloud();

    const Reply accounts = call("GET", QStringLiteral("/sync/accounts"));
    ASSERT_EQ(accounts.status, 200);
    ASSERT_TRUE(accounts.body.is_array());
    EXPECT_GE(accounts.body.size(), 59u);
    std::set<QString> numbers;
    for (const Json& doc : accounts.body) {
        const Account a = Account::fromServer(doc);
        // insert() reports false for a number already in the set, which shows up a duplicate while
        // the set is being built.
        EXPECT_TRUE(numbers.insert(a.accountNo).second) << "number used twice: " << a.accountNo.toStdString();
        EXPECT_EQ(a.balance, 0.0);
    }
    // Every parent exists, and every number that posting or the test chart relies on.
    for (const Json& doc : accounts.body) {
        // A second pass is needed because a child may be listed before its parent; the set of
        // numbers is complete only now.
        const Account a = Account::fromServer(doc);
        if (a.parentNo) {
            EXPECT_TRUE(numbers.count(*a.parentNo)) << a.accountNo.toStdString();
        }
        // Both directions are checked: an account without a parent is general, and one with a
        // parent is not.
        EXPECT_EQ(a.isGeneral, !a.parentNo.has_value()) << a.accountNo.toStdString();
    }
    for (const char* fixed : {FixedAccountNo::cash, FixedAccountNo::ePayment, FixedAccountNo::customers,
                              FixedAccountNo::suppliers, FixedAccountNo::vat, FixedAccountNo::salesRevenue,
                              FixedAccountNo::salesReturns, FixedAccountNo::cartDiscount,
                              FixedAccountNo::purchaseReturns, FixedAccountNo::purchases, FixedAccountNo::employees,
                              FixedAccountNo::pettyExpenses, FixedAccountNo::advances, "124"})
        EXPECT_TRUE(numbers.count(QString::fromLatin1(fixed))) << fixed;
    // The test chart has to be a subset of the seed; the seed may hold further accounts.
    for (const Account& a : test::standardChartOfAccounts())
        EXPECT_TRUE(numbers.count(a.accountNo)) << a.accountNo.toStdString();

    const Reply users = call("GET", QStringLiteral("/sync/users"));
    ASSERT_EQ(users.status, 200);
    ASSERT_EQ(users.body.size(), 1u);
    const User admin = User::fromServer(users.body[0]);
    EXPECT_EQ(admin.username, QStringLiteral("admin"));
    // An exact count, so a role added to or removed from the seeded administrator has to be
    // reflected here.
    EXPECT_EQ(admin.roles.size(), 17);
    EXPECT_TRUE(isPasswordHash(admin.password));
    // The password contains a non-ASCII letter, so this also shows that it passed through the
    // environment and the hashing with its encoding intact.
    EXPECT_TRUE(verifyPassword(admin.password, QStringLiteral("demo pass ع")));
    // The password was given, so it is not printed.
    EXPECT_FALSE(cloud.lastLine("seeded").contains("password"));

    std::set<QString> unitIds, categoryIds;
    // The loop binds to a member of the temporary Reply, which keeps the whole Reply alive until
    // the loop ends.
    for (const Json& doc : call("GET", QStringLiteral("/sync/units")).body) unitIds.insert(*Unit::fromServer(doc).id);
    for (const Json& doc : call("GET", QStringLiteral("/sync/categories")).body)
        categoryIds.insert(*Category::fromServer(doc).id);
    // A failed call gives a null body and a loop of no rounds, so these minimums also catch a
    // request that was not answered.
    EXPECT_GE(unitIds.size(), 2u);
    EXPECT_GE(categoryIds.size(), 2u);
    const Reply items = call("GET", QStringLiteral("/sync/items"));
    ASSERT_GE(items.body.size(), 3u);
    for (const Json& doc : items.body) {
        const Item item = Item::fromServer(doc);
        SCOPED_TRACE(item.name.toStdString());
        ASSERT_FALSE(item.units.empty());
        // An item without a category is looked up as an empty string and fails here, unless a
        // category had that id.
        EXPECT_TRUE(categoryIds.count(item.category.value_or(QString())));
        // Two kinds of id meet here: the item's unit names one of its own ItemUnit entries, the
        // first, while unitId in an entry names a record of the units table.
        EXPECT_EQ(item.unit, *item.units.front().id);
        for (const ItemUnit& u : item.units) {
            EXPECT_TRUE(unitIds.count(u.unitId));
            EXPECT_EQ(u.item, *item.id);
            EXPECT_FALSE(u.serialNo.isEmpty());
        }
    }
}

// Without a given password the one generated is kept with the data and said at every
// start, until the administrator changes it; the file is then the owner's alone. The
// shop's years: the one before the seeding day's closed, that one open.
TEST_F(CloudStandInTest, AGeneratedSignInIsSaidAtEveryStartWhileItHolds)
{
    // Removed explicitly because the machine running the test may have the variable set, and then
    // no password would be generated.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("KORVAL_CLOUD_ADMIN_PASSWORD"));
    // A fixed seeding day keeps the expected years independent of today's date: 2025-06-15 gives
    // 2024 as the closed year and 2025 as the open one.
    const QStringList seedDay{QStringLiteral("--seed-date"), QStringLiteral("2025-06-15")};
    // Started directly, since startCloud() would supply a password; the uuid is therefore set by
    // hand below.
    ASSERT_TRUE(cloud.start(seedDay, 0, env)) << cloud.error().toStdString();
    uuid = cloud.firstDeviceUuid();
    // lastLine() does not wait, so the line must have been read by the time start() returns. If it
    // is absent, the empty object yields an empty string and the assertion below stops the test.
    const QString password = qs(cloud.lastLine("seeded").value("password", ""));
    ASSERT_FALSE(password.isEmpty());
    // Whole objects are compared, so an additional field in the line would fail the test too.
    EXPECT_EQ(cloud.lastLine("sign-in"), (Json{{"event", "sign-in"}, {"username", "admin"}, {"password", ss(password)}}));
    // Masks out the read bits of group and others; the result is empty only if both are clear.
    EXPECT_EQ(QFileInfo(cloud.dataFile()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFileDevice::Permissions{});

    std::vector<FinancialPeriod> periods;
    for (const Json& doc : call("GET", QStringLiteral("/sync/financial_periods")).body)
        periods.push_back(FinancialPeriod::fromServer(doc));
    ASSERT_EQ(periods.size(), 2u);
    // The order of the answer is not relied on; sorting by start date lines the periods up with
    // the years table below.
    std::sort(periods.begin(), periods.end(), [](const auto& a, const auto& b) { return a.startDate < b.startDate; });
    const std::pair<int, const char*> years[] = {{2024, "closed"}, {2025, "open"}};
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(periods[i].periodName, QStringLiteral("السنة المالية %1").arg(years[i].first));
        EXPECT_EQ(periods[i].startDate, *DateTime::local(years[i].first, 1, 1));
        EXPECT_EQ(periods[i].endDate, *DateTime::local(years[i].first, 12, 31));
        EXPECT_EQ(periods[i].status, QString::fromLatin1(years[i].second));
        EXPECT_TRUE(periods[i].isYearEnd);
    }
    // The shop closed its last year on that year's last day.
    EXPECT_EQ(cloud.storedData()["devices"][0].value("lastClosing", ""), "2024-12-31T00:00:00.000");

    // A second start over the same data says the same.
    ASSERT_TRUE(cloud.start(seedDay, 0, env)) << cloud.error().toStdString();
    // startScript() clears the collected lines, so an empty result means that this run printed no
    // "seeded" line, not that an old one was overlooked.
    EXPECT_TRUE(cloud.lastLine("seeded").empty());
    EXPECT_EQ(qs(cloud.lastLine("sign-in").value("password", "")), password);

    // Changed in the shop, the old password is no longer offered.
    User admin = User::fromServer(call("GET", QStringLiteral("/sync/users")).body[0]);
    // The shop sends the hash and not the plain text, so the server has to notice the change from
    // the stored hash alone.
    admin.password = hashPassword(QStringLiteral("new secret"));
    ASSERT_EQ(call("PUT", QStringLiteral("/sync/users/") + *admin.id, admin.toServerUpdate()).status, 200);
    ASSERT_TRUE(cloud.start(seedDay, 0, env)) << cloud.error().toStdString();
    // The line is still printed, with an explicit null as password; a missing field would not
    // compare equal.
    EXPECT_EQ(cloud.lastLine("sign-in"), (Json{{"event", "sign-in"}, {"username", "admin"}, {"password", nullptr}}));
}

// A unit document whose nesting of objects and arrays is `depth` deep.
QByteArray nested(int depth)
{
    // The outer object is one level, so depth - 1 arrays go inside it: nested(3) gives
    // {"_id":"deep-3","x":[[]]}. The depth is part of the id, which keeps documents of different
    // depths apart.
    return "{\"_id\":\"deep-" + QByteArray::number(depth) + "\",\"x\":" + QByteArray(depth - 1, '[') +
           QByteArray(depth - 1, ']') + "}";
}

// Runs as one story on one server: records created at the start are used by the table of cases and
// again after the restart.
TEST_F(CloudStandInTest, UploadCallsAnswerWithTheCodesTheQueueSettlesOn)
{
    startCloud({QStringLiteral("--latest-version"), QStringLiteral("3.1.0")});

    // The cheapest permitted hash is enough, as nobody signs in with this user.
    const User user{.id = QStringLiteral("u-1"), .name = QStringLiteral("Cashier"), .username = QStringLiteral("c1"),
                    .roles = {QStringLiteral("sell"), QStringLiteral("sales")},
                    .password = hashPassword(QStringLiteral("x"), PasswordHashLimits::minimum())};
    Reply r = call("POST", QStringLiteral("/sync/users"), user.toServerUpdate());
    EXPECT_EQ(r.status, 201);
    EXPECT_EQ(r.body["success"], true);

    // Stored users are read back with their roles as a list.
    bool found = false;
    for (const Json& doc : call("GET", QStringLiteral("/sync/users")).body) {
        if (doc["_id"] != "u-1") continue;
        found = true;
        EXPECT_EQ(User::fromServer(doc).roles, user.roles);
    }
    // Without this the loop would pass unnoticed if the user were missing from the list.
    EXPECT_TRUE(found);

    // A new account carries a balance; its updates do not, and the stored one stays.
    Account account = test::standardChartOfAccounts().front();
    // The seed already holds the numbers of the test chart, so the copied account needs an id and
    // a number of its own.
    account.id = QStringLiteral("acc-new");
    account.accountNo = QStringLiteral("9");
    EXPECT_EQ(call("POST", QStringLiteral("/sync/accounts"), account.toServerCreate()).status, 201);
    account.name = QStringLiteral("renamed");
    const Json update = account.toServerUpdate();
    // Guards the premise: if the update carried a balance, the check below would not show that the
    // server keeps the stored one.
    ASSERT_FALSE(update.contains("balance"));
    EXPECT_EQ(call("PUT", QStringLiteral("/sync/accounts/acc-new"), update).status, 200);
    const Account back = Account::fromServer(call("GET", QStringLiteral("/sync/accounts/acc-new")).body);
    EXPECT_EQ(back.name, QStringLiteral("renamed"));
    EXPECT_EQ(back.balance, 0.0);

    // One request and its expected answer. An unset device means the fixture's own, an empty
    // string means no header, and a null code marks a call that must succeed.
    struct Case {
        const char* what;
        QByteArray method;
        QString path;
        std::optional<Json> body;
        std::optional<QString> device;
        QByteArray rawBody;
        int status;
        const char* code;
    };
    // The order matters. "second create" needs u-1 to exist, "delete" removes it, and "second
    // delete" relies on its absence, as does the check after the restart. Two cases sit one step
    // past a limit: 65 levels where 64 are accepted, and 16777217 bytes where 16 MiB are 16777216.
    // "__proto__" is a name that plain JavaScript objects inherit, so a careless table lookup
    // would find it.
    const Case cases[] = {
        {"second create", "POST", "/sync/users", user.toServerUpdate(), {}, {}, 409, "DUPLICATE_RECORD"},
        {"update of a missing record", "PUT", "/sync/users/none", Json{{"name", "x"}}, {}, {}, 404,
         "RECORD_NOT_FOUND"},
        {"delete", "DELETE", "/sync/users/u-1", {}, {}, {}, 200, nullptr},
        {"second delete", "DELETE", "/sync/users/u-1", {}, {}, {}, 404, "RECORD_NOT_FOUND"},
        {"delete of a table without documents", "DELETE", "/sync/restaurant_tables/t-1", {}, {}, {}, 404,
         "RECORD_NOT_FOUND"},
        {"no device id", "GET", "/sync/users", {}, QString(), {}, 401, "UNKNOWN_DEVICE"},
        {"unknown device id", "GET", "/sync/users", {}, QStringLiteral("someone"), {}, 401, "UNKNOWN_DEVICE"},
        {"unknown table", "GET", "/sync/__proto__", {}, {}, {}, 404, "UNKNOWN_TABLE"},
        {"body not JSON", "POST", "/sync/units", {}, {}, "{not json", 400, "INVALID_JSON"},
        {"body not an object", "POST", "/sync/units", Json::array({1}), {}, {}, 400, "INVALID_DOCUMENT"},
        {"document without id", "POST", "/sync/units", Json{{"name", "x"}}, {}, {}, 400, "INVALID_DOCUMENT"},
        {"id differing from the path", "PUT", "/sync/users/a", Json{{"_id", "b"}}, {}, {}, 400, "ID_MISMATCH"},
        {"nested 65 deep", "POST", "/sync/units", {}, {}, nested(65), 400, "TOO_DEEP"},
        {"body over 16 MiB", "POST", "/sync/units", {}, {}, QByteArray(16 * 1024 * 1024 + 1, ' '), 413,
         "BODY_TOO_LARGE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r = call(c.method, c.path, c.body, c.device, "KorvalPOS/2.0.11", c.rawBody);
        EXPECT_EQ(r.status, c.status);
        // Has to be an assertion that stops: the lookups by name below need an object.
        ASSERT_TRUE(r.body.is_object());
        EXPECT_EQ(r.body["success"], c.code == nullptr);
        if (c.code) {
            EXPECT_EQ(r.body["code"], c.code);
        }
    }

    // At the limit: stored (its echo in the answer is one level deeper than this client reads).
    EXPECT_EQ(call("POST", QStringLiteral("/sync/units"), std::nullopt, {}, "KorvalPOS/2.0.11", nested(64)).status, 201);

    // Asked with no device id and an empty user agent, since this address has to answer an
    // installation that is not paired yet.
    r = call("GET", QStringLiteral("/public/latest-version"), std::nullopt, QString(), "");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, Json({{"version", "3.1.0"}}));

    // What was stored survives a restart.
    const int port = cloud.port();
    cloud.stop();
    // The same port keeps the base address unchanged, and the same data file keeps the uuid valid.
    // The options of the first run are not repeated, as the checks below do not need them.
    ASSERT_TRUE(cloud.start({}, port)) << cloud.error().toStdString();
    EXPECT_EQ(call("GET", QStringLiteral("/sync/accounts/acc-new")).body["name"], "renamed");
    // The deletion has to be on disk as well; otherwise the restart would bring the user back.
    EXPECT_EQ(call("GET", QStringLiteral("/sync/users/u-1")).status, 404);
}

TEST_F(CloudStandInTest, OutdatedClientsAreRefusedWhenAMinimumIsSet)
{
    startCloud({QStringLiteral("--min-version"), QStringLiteral("2.1")});
    // The unit does not exist, but 426 is expected rather than 404: the version is checked before
    // the record is looked up.
    const Reply old = call("DELETE", QStringLiteral("/sync/units/u"), std::nullopt, {}, "KorvalPOS/2.0.11");
    EXPECT_EQ(old.status, 426);
    EXPECT_EQ(old.body["code"], "CLIENT_TOO_OLD");
    EXPECT_EQ(old.body["minVersion"], "2.1");
    // Pulls are answered all the same: the device would retry them without end.
    EXPECT_EQ(call("GET", QStringLiteral("/sync/units"), std::nullopt, {}, "KorvalPOS/2.0.11").status, 200);
    // Versions are to be compared part by part as numbers. 2.1.0 counts as equal to 2.1 and 10.0
    // as newer, although as text "10" sorts before "2". The 404 shows that the request got past
    // the version check to the record lookup.
    for (const QByteArray& agent : {QByteArray("KorvalPOS/2.1.0"), QByteArray("KorvalPOS/10.0")})
        EXPECT_EQ(call("DELETE", QStringLiteral("/sync/units/u"), std::nullopt, {}, agent).status, 404)
            << agent.toStdString();
}

TEST_F(CloudStandInTest, BrokenDataFileStopsTheServerAndStaysUntouched)
{
    // Valid JSON with the wrong shape: devices is a number instead of a list, so parsing alone
    // does not reveal the problem.
    test::writeFile(cloud.dataFile(), "{\"format\": 1, \"devices\": 5}");
    // The wait for the "listening" line also ends when the process exits, so this normally returns
    // well before the time-out.
    EXPECT_FALSE(cloud.start());
    // The text must be unchanged, which rules out both a repair and a new seed written over the
    // file.
    EXPECT_EQ(test::readFile(cloud.dataFile()), QStringLiteral("{\"format\": 1, \"devices\": 5}"));
}

TEST_F(CloudStandInTest, PairingHandsOutTheShopsDevices)
{
    startCloud();
    // Approval is automatic here, so no callback is needed. Each pair() makes a fresh recovery id
    // and thus counts as a new installation.
    const auto first = pair();
    ASSERT_TRUE(first.has_value());
    const Device device = Device::fromServer(*first);
    EXPECT_EQ(device.uuid, uuid);
    EXPECT_FALSE(device.companyName.isEmpty());
    EXPECT_EQ(device.currentSell, QStringLiteral("000000000"));

    // The shop's device is taken: the next installation becomes a device of its own.
    const auto second = pair();
    ASSERT_TRUE(second.has_value());
    const Device other = Device::fromServer(*second);
    EXPECT_NE(other.uuid, uuid);
    EXPECT_EQ(other.companyName, device.companyName);
    // The new uuid must be known to the server at once, not merely present in the document handed
    // out.
    EXPECT_EQ(call("GET", QStringLiteral("/sync/units"), std::nullopt, other.uuid).status, 200);
}

TEST_F(CloudStandInTest, ManualApprovalWaitsForTheOperator)
{
    // Approval is the default; "--manual-approval" says the same.
    for (const bool byDefault : {true, false}) {
        SCOPED_TRACE(byDefault ? "by default" : "--manual-approval");
        // Needed for the default round: otherwise start() would add "--auto-approve". In the other
        // round the explicit option already prevents that.
        cloud.autoApprove = false;
        // Both rounds share one data file, so the second starts with the shop's device already
        // taken by the first. That is why the check on the uuid differs below.
        startCloud(byDefault ? QStringList{} : QStringList{QStringLiteral("--manual-approval")});
        bool approved = false;
        const auto document = pair([&](const QString& recoveryId) {
            // Set on entry, so it stays false if pair() got its document early and skipped this
            // callback.
            approved = true;
            // The request must be known to the server before it is approved; a code it does not
            // know is refused, as the end of this round shows.
            EXPECT_TRUE(cloud.waitForLine(
                [&](const Json& l) {
                    return l.value("event", "") == "pairing-request" && qs(l.value("recoveryUuid", "")) == recoveryId;
                },
                5000));
            cloud.command(QStringLiteral("approve ") + recoveryId);
        });
        EXPECT_TRUE(approved) << "the device arrived before the operator approved";
        ASSERT_TRUE(document.has_value());
        // The shop's own device first, a further one once that is taken.
        if (byDefault) {
            EXPECT_EQ(Device::fromServer(*document).uuid, uuid);
        } else {
            EXPECT_FALSE(Device::fromServer(*document).uuid.isEmpty());
        }
        cloud.command(QStringLiteral("approve ") + QUuid::createUuid().toString(QUuid::WithoutBraces));
        // The default of true means that a line without an "ok" field is not taken for a refusal.
        EXPECT_TRUE(cloud.waitForLine(
            [](const Json& l) { return l.value("event", "") == "approve" && !l.value("ok", true); }, 5000));
    }
}

// A pairing's device goes to the connection that asked with its code, never to another
// one waiting in the same place: not to a second connection showing the same code, nor
// to one waiting with another code.
TEST_F(CloudStandInTest, APairingsDeviceGoesOnlyToTheConnectionThatAskedForIt)
{
    cloud.autoApprove = false;
    startCloud();
    const QUrl recover(cloud.baseUrl().toString() + QStringLiteral("/recover"));
    // One waiting connection. It is held by pointer in the list below, because its handlers keep
    // its address and that must survive the list's growth.
    struct Waiting {
        QString code;
        std::unique_ptr<SocketIoClient> socket;
        std::vector<Json> received;  // every event, with its name first
    };
    const QString first = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString second = QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::vector<std::unique_ptr<Waiting>> sockets;
    const auto join = [&](const QString& code) {
        auto w = std::make_unique<Waiting>();
        w->code = code;
        w->socket = std::make_unique<SocketIoClient>(recover);
        Waiting* self = w.get();
        // Listens to events of any name, not just the connection's own code, so that a device
        // delivered under another name would be noticed too.
        QObject::connect(self->socket.get(), &SocketIoClient::eventReceived, [self](const QString& event, const Json& args) {
            // The arguments stay a nested array: [0] is the event name and [1][0] its first
            // argument.
            self->received.push_back(Json::array({ss(event), args}));
        });
        QObject::connect(self->socket.get(), &SocketIoClient::connected, [self] {
            self->socket->emitEvent(QStringLiteral("join:recovery"), Json{{"recoveryUuid", ss(self->code)}});
        });
        self->socket->connectToServer();
        sockets.push_back(std::move(w));
        return self;
    };
    // The predicate ignores the line it is given and counts over the whole output instead. It is
    // still called, because the "listening" line is already there.
    const auto requested = [&](const QString& code, std::size_t times) {
        return cloud.waitForLine(
            [&](const Json&) {
                return cloud.countLines([&](const Json& l) {
                           return l.value("event", "") == "pairing-request" && qs(l.value("recoveryUuid", "")) == code;
                       }) >= times;
            },
            10000);
    };

    Waiting* asker = join(first);
    // Waiting here settles who asked first; if both connections joined at once, either could be
    // the one refused.
    ASSERT_TRUE(requested(first, 1));
    // The same code from another connection, and another code.
    Waiting* copycat = join(first);
    ASSERT_TRUE(cloud.waitForLine(
        [](const Json& l) {
            return l.value("event", "") == "pairing-refused" &&
                   l.value("reason", "") == "recovery code already asked for on another connection";
        },
        10000));
    Waiting* other = join(second);
    ASSERT_TRUE(requested(second, 1));

    cloud.command(QStringLiteral("approve ") + first);
    ASSERT_TRUE(waitUntil([&] { return !asker->received.empty(); }, 10000));
    waitUntil([] { return false; }, 500);  // time for anything sent elsewhere to arrive
    // Exactly one event, and an assertion because the entry is indexed next.
    ASSERT_EQ(asker->received.size(), 1u);
    EXPECT_EQ(asker->received[0][0], ss(first));
    const Device paired = Device::fromServer(asker->received[0][1][0]);
    EXPECT_EQ(paired.uuid, uuid);
    EXPECT_TRUE(copycat->received.empty());
    // This connection is still waiting legitimately with its own code, so silence here shows that
    // approval is tied to the code and not sent to everyone on "/recover".
    EXPECT_TRUE(other->received.empty());

    // The spent code pairs nobody, not even on the connection that kept waiting with it.
    cloud.command(QStringLiteral("approve ") + first);
    EXPECT_TRUE(cloud.waitForLine([](const Json& l) { return l.value("event", "") == "approve" && !l.value("ok", true); },
                                  5000));
    // The other code is paired with a device of its own, on its own connection.
    cloud.command(QStringLiteral("approve ") + second);
    ASSERT_TRUE(waitUntil([&] { return !other->received.empty(); }, 10000));
    waitUntil([] { return false; }, 300);
    ASSERT_EQ(other->received.size(), 1u);
    EXPECT_EQ(other->received[0][0], ss(second));
    EXPECT_NE(Device::fromServer(other->received[0][1][0]).uuid, paired.uuid);
    EXPECT_TRUE(copycat->received.empty());
    // Still the one event from before: neither the repeated approval nor the other pairing reached
    // this connection.
    EXPECT_EQ(asker->received.size(), 1u);
}

// A change whose file write fails is taken back in memory too: what is answered is
// what the file holds, and later changes are stored again once the file can be written.
TEST_F(CloudStandInTest, AFailedSaveLeavesNothingInMemory)
{
    startCloud();
    // The server writes beside its file first; a folder in that place makes every save fail.
    const QString blocker = cloud.dataFile() + QStringLiteral(".%1.tmp").arg(cloud.pid());
    ASSERT_TRUE(QDir().mkpath(blocker));
    const Json unit = Json{{"_id", "unit-lost"}, {"name", "kg"}};
    EXPECT_EQ(call("POST", QStringLiteral("/sync/units"), unit).status, 500);
    // The create answered with 500, so the unit must not be readable from memory either.
    EXPECT_EQ(call("GET", QStringLiteral("/sync/units/unit-lost")).status, 404);
    const Json users = call("GET", QStringLiteral("/sync/users")).body;
    ASSERT_EQ(users.size(), 1u);
    const QString admin = QStringLiteral("/sync/users/") + qs(users[0]["_id"].get<std::string>());
    EXPECT_EQ(call("DELETE", admin).status, 500);
    // The opposite direction: a deletion that could not be saved has to put the record back.
    EXPECT_EQ(call("GET", admin).status, 200);

    ASSERT_TRUE(QDir(blocker).removeRecursively());
    // Sent to the same running process, which shows that the failures did not leave it unable to
    // save.
    EXPECT_EQ(call("POST", QStringLiteral("/sync/units"), Json{{"_id", "unit-kept"}, {"name", "g"}}).status, 201);
    const int port = cloud.port();
    cloud.stop();
    // A new process knows only the file, so the checks below compare the earlier answers with what
    // was really stored.
    ASSERT_TRUE(cloud.start({}, port)) << cloud.error().toStdString();
    EXPECT_EQ(call("GET", QStringLiteral("/sync/units/unit-lost")).status, 404);
    EXPECT_EQ(call("GET", QStringLiteral("/sync/units/unit-kept")).status, 200);
    EXPECT_EQ(call("GET", admin).status, 200);
}

TEST_F(CloudStandInTest, ChangesReachTheShopsOtherDevices)
{
    startCloud();
    // The first pairing takes the shop's own device, whose uuid the fixture already has; the
    // second creates the device that is to receive the changes.
    const auto paired = pair();
    const auto second = pair();
    ASSERT_TRUE(paired && second);
    const QString otherUuid = qs((*second)["uuid"].get<std::string>());

    SocketIoClient::Options mine;
    // The uuid in the query tells the server which device a connection belongs to.
    mine.query = {{QStringLiteral("uuid"), uuid}};
    SocketIoClient::Options theirs;
    theirs.query = {{QStringLiteral("uuid"), otherUuid}};
    const QUrl address(cloud.baseUrl().toString() + QStringLiteral("/device"));
    SocketIoClient self(address, mine);
    SocketIoClient other(address, theirs);
    std::vector<std::pair<QString, Json>> toSelf, toOther;
    QObject::connect(&self, &SocketIoClient::eventReceived,
                     [&](const QString& e, const Json& a) { toSelf.emplace_back(e, a); });
    QObject::connect(&other, &SocketIoClient::eventReceived,
                     [&](const QString& e, const Json& a) { toOther.emplace_back(e, a); });
    self.connectToServer();
    other.connectToServer();
    // Both must be connected before the first change, so that the events counted below depend on
    // the calls alone.
    ASSERT_TRUE(waitUntil([&] { return self.isConnected() && other.isConnected(); }, 10000));

    const Category category{.id = QStringLiteral("cat-9"), .name = QStringLiteral("حلويات")};
    // The calls carry the fixture's uuid, so the device behind "self" is the author. Four changes
    // follow and three events are expected, because creating the sale sends none.
    ASSERT_EQ(call("POST", QStringLiteral("/sync/categories"), category.toServerUpdate()).status, 201);
    ASSERT_EQ(call("DELETE", QStringLiteral("/sync/categories/cat-9")).status, 200);
    ASSERT_EQ(call("POST", QStringLiteral("/sync/sales"), Json{{"_id", "s-1"}}).status, 201);
    ASSERT_EQ(call("DELETE", QStringLiteral("/sync/sales/s-1")).status, 200);
    ASSERT_TRUE(waitUntil([&] { return toOther.size() == 3; }, 5000));

    EXPECT_EQ(toOther[0].first, QStringLiteral("action"));
    const Json& created = toOther[0].second[0];
    EXPECT_EQ(created["type"], "category");
    EXPECT_EQ(created["operation"], "create");
    EXPECT_EQ(Category::fromServer(created["data"]).name, QStringLiteral("حلويات"));
    // A deletion carries just the id as data, where a creation carries the document.
    EXPECT_EQ(toOther[1].second[0], Json({{"type", "category"}, {"operation", "delete"}, {"data", "cat-9"}}));
    // Sales have no action: their deletion goes out as "data-deleted"; their creation not at all.
    EXPECT_EQ(toOther[2].first, QStringLiteral("data-deleted"));
    EXPECT_EQ(toOther[2].second[0], Json({{"table", "sales"}, {"recordId", "s-1"}}));

    // Gives a late event time to arrive; without the pause an empty list would prove little. The
    // author of a change must not get it back.
    waitUntil([] { return false; }, 300);
    EXPECT_TRUE(toSelf.empty());
}

}  // namespace
}  // namespace korval
