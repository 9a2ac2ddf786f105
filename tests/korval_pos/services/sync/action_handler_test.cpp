// Records the cloud pushes: each family is inserted, updated and deleted as the cloud
// states it, nothing is queued back for upload, and local balances are kept.
#include "korval_pos/services/sync/action_handler.h"

#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/helpers/sales/fee_definition_helper.h"
#include "korval_pos/services/helpers/accounting/financial_period_helper.h"
#include "korval_pos/services/service_fixture.h"
#include "korval_shared/models/fee_definition.h"
#include "korval_shared/models/financial_period.h"
#include "korval_shared/utils/log.h"
#include "test_fixtures/standard_chart.h"

#include <functional>
#include "korval_pos/services/raw_writes.h"

namespace korval::test {
namespace {

// Gives each test an open service with a device and the standard chart, and a handler that works
// on the service's own stores, so effects can be checked in the tables as well as in the service's
// cache.
class ActionHandlerTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        openServiceWithDevice();
        seedStandardChart(service());
        // Emptied after seeding, so that anything found in the queue later was put there by the
        // test's own steps.
        db().execute(QStringLiteral("DELETE FROM sync_queue"));
        // Comes last because the stores belong to the sync service, which exists only once the
        // service is open.
        handler = std::make_unique<ActionHandler>(service().syncService->stores());
    }
    std::optional<Json> row(const QString& table, const QString& id)
    {
        return db().queryOne(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE id = ?"), {jText(id)});
    }
    std::unique_ptr<ActionHandler> handler;
};

// The balance is set on top of the upload form of the account, so a test can send a figure that
// differs from the local one. The number 12599 is fixed, so two of these documents differ only in
// id, name and balance.
Json accountDoc(const QString& id, const QString& name, double balance)
{
    Account a;
    a.id = id;
    a.name = name;
    a.accountNo = QStringLiteral("12599");
    a.type = QStringLiteral("debtor");
    a.subType = QStringLiteral("customer");
    a.parentNo = QStringLiteral("125");
    Json doc = a.toServerCreate();
    doc["balance"] = balance;
    return doc;
}

// Takes the same two arguments as Family::document and can be used there directly; accountDoc has
// a third and needs a lambda.
Json feeDoc(const QString& id, const QString& name)
{
    FeeDefinition f{.id = id, .name = name, .calcMode = QStringLiteral("percentOfNet"), .percent = 10};
    return asDocument(f.toMap());
}

// The period is built by the production code and only then given the wanted id and status, so its
// other fields are those of a real one.
Json periodDoc(const QString& id, const QString& status)
{
    FinancialPeriod p = FinancialPeriodDatabase::createPeriod(*DateTime::local(2025, 1, 1), *DateTime::local(2025, 3, 31),
                                                              {{"12101", 10}}, false);
    p.id = id;
    p.status = status;
    return p.toServerCreate();
}

// One family per row: how its document is made and where its rows live.
struct Family {
    const char* type;
    const char* table;
    // The column that receives the value passed to document: the name for accounts and fees, the
    // status for periods.
    const char* changedColumn;
    std::function<Json(const QString& id, const QString& value)> document;
};

// Each family goes through one life: create, update, delete, delete of an unknown id, then a
// document without an id. The values "open" and "closed" are used for all of them because they are
// period statuses and do just as well as names.
TEST_F(ActionHandlerTest, EachFamilyIsInsertedUpdatedAndDeletedWithNothingQueuedBack)
{
    const Family families[] = {
        {"account", "accounts", "name", [](const QString& id, const QString& v) { return accountDoc(id, v, 0); }},
        {"fee_definition", "fee_definitions", "name", feeDoc},
        {"financial_period", "financial_periods", "status", periodDoc},
    };
    for (const Family& f : families) {
        SCOPED_TRACE(f.type);
        const QString id = QStringLiteral("cloud-") + QString::fromLatin1(f.type);
        const QString type = QString::fromLatin1(f.type);
        const QString table = QString::fromLatin1(f.table);

        handler->apply(type, QStringLiteral("create"), f.document(id, QStringLiteral("open")));
        auto stored = row(table, id);
        ASSERT_TRUE(stored);
        EXPECT_EQ((*stored)["syncStatus"], 1);
        EXPECT_EQ((*stored)[f.changedColumn], "open");

        handler->apply(type, QStringLiteral("update"), f.document(id, QStringLiteral("closed")));
        stored = row(table, id);
        ASSERT_TRUE(stored);
        EXPECT_EQ((*stored)[f.changedColumn], "closed");
        // The new value alone would not rule out a second row beside the old one, so the rows with
        // this id are counted as well.
        EXPECT_EQ(db().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table + QStringLiteral(" WHERE id = ?"),
                                {jText(id)})->at("n"), 1);

        // A delete carries only the id as text, not a document.
        handler->apply(type, QStringLiteral("delete"), jText(id));
        EXPECT_FALSE(row(table, id));
        // Deleting an unknown id changes nothing.
        handler->apply(type, QStringLiteral("delete"), jText(QStringLiteral("nobody")));

        // A document without an id writes nothing.
        Json anonymous = f.document(id, QStringLiteral("open"));
        // The row was deleted just above, so finding none with this id afterwards shows that the
        // create did not bring it back.
        anonymous.erase("_id");
        handler->apply(type, QStringLiteral("create"), anonymous);
        EXPECT_FALSE(row(table, id));

        EXPECT_TRUE(queuedRows(db()).empty());
        // Checked after each family, so an apply that raised the depth without lowering it again
        // would be caught with the family that did it.
        EXPECT_EQ(service().syncService->recoveryDepth(), 0);
    }
}

// The local balance becomes 75 and the account is archived, then the cloud sends a new name with a
// balance of 999. Only the name may change, both in the table and in the ledger's cache.
TEST_F(ActionHandlerTest, ACloudAccountNeverOverwritesTheLocalBalanceOrArchivedFlag)
{
    const QString id = QStringLiteral("cust-1");
    handler->apply(QStringLiteral("account"), QStringLiteral("create"), accountDoc(id, QStringLiteral("First"), 0));
    ASSERT_TRUE(service().ledger().accountById(id));
    // Local postings move it and the parents.
    LedgerRawWrites{service().ledger()}.balanceTo(id, 75);
    ASSERT_TRUE(service().accountHelper->archiveAccount(bookkeeper, id));
    // Posting and archiving are local changes, so the queue is cleared again; the later checks
    // then speak only about the handler's writes.
    db().execute(QStringLiteral("DELETE FROM sync_queue"));

    handler->apply(QStringLiteral("account"), QStringLiteral("update"), accountDoc(id, QStringLiteral("Renamed"), 999));
    const auto stored = service().accountHelper->findAccount(id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, "Renamed");
    EXPECT_DOUBLE_EQ(stored->balance, 75);
    EXPECT_TRUE(stored->archived);
    // The cache is reloaded with it.
    EXPECT_EQ(service().ledger().accountById(id)->name, "Renamed");
    // The parent still shows the 75 posted to its child. Taking the cloud's 999, or adding the
    // child's balance again on reload, would give another figure.
    EXPECT_DOUBLE_EQ(service().ledger().accountByNo(QStringLiteral("125"))->balance, 75);
    EXPECT_TRUE(queuedRows(db()).empty());

    handler->apply(QStringLiteral("account"), QStringLiteral("delete"), jText(id));
    EXPECT_FALSE(service().accountHelper->findAccount(id));
    // The delete has to reach the cache too, or the ledger would go on offering an account that
    // has no row.
    EXPECT_FALSE(service().ledger().accountById(id));
    EXPECT_TRUE(queuedRows(db()).empty());
}

TEST_F(ActionHandlerTest, FeeChangesRefreshTheScreensAndPeriodsTakeEveryColumn)
{
    int refreshed = 0;
    // Registered before the first apply so that it counts both changes: one call for the create
    // and one for the delete make 2.
    service().databaseListener->uiCallbacks[QStringLiteral("fee_definitions")].push_back([&] { ++refreshed; });
    handler->apply(QStringLiteral("fee_definition"), QStringLiteral("create"), feeDoc(QStringLiteral("f1"), "Service"));
    handler->apply(QStringLiteral("fee_definition"), QStringLiteral("delete"), jText(QStringLiteral("f1")));
    EXPECT_EQ(refreshed, 2);

    Json doc = periodDoc(QStringLiteral("p1"), QStringLiteral("open"));
    handler->apply(QStringLiteral("financial_period"), QStringLiteral("create"), doc);
    // The same document with the same id is sent again with a text, a number and a nested map
    // changed, so the update is checked for each of these kinds of column.
    doc["status"] = "locked";
    doc["totalRevenue"] = 321.5;
    doc["closingBalances"] = Json{{"421", 321.5}};
    handler->apply(QStringLiteral("financial_period"), QStringLiteral("update"), doc);
    const auto stored = service().financialPeriodHelper->getFinancialPeriodById(QStringLiteral("p1"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->status, "locked");
    EXPECT_DOUBLE_EQ(stored->totalRevenue, 321.5);
    EXPECT_EQ(stored->closingBalances, (BalanceMap{{"421", 321.5}}));
    EXPECT_EQ(stored->syncStatus, 1);
    EXPECT_TRUE(queuedRows(db()).empty());
}

TEST_F(ActionHandlerTest, DeviceAndUnknownTypesAreOnlyLogged)
{
    LogCapture log;
    // The body is written to the log as compact JSON, which the check below compares character by
    // character.
    handler->apply(QStringLiteral("device"), QStringLiteral("update"), Json{{"a", 1}});
    handler->apply(QStringLiteral("spaceship"), QStringLiteral("create"), Json::object());
    // Sales reach this device through recovery and deletions only, never as actions.
    handler->apply(QStringLiteral("sale"), QStringLiteral("create"), Json{{"_id", "s1"}});
    EXPECT_TRUE(log.contains(QStringLiteral("[action.device.unhandled] op=update body={\"a\":1}")));
    EXPECT_TRUE(log.contains(QStringLiteral("[action.unknown] type=spaceship op=create")));
    EXPECT_TRUE(log.contains(QStringLiteral("[action.unknown] type=sale op=create")));

    // A document that is not a document, or a delete without an id, is an error.
    EXPECT_THROW(handler->apply(QStringLiteral("account"), QStringLiteral("update"), jText(QStringLiteral("x"))),
                 std::invalid_argument);
    // A delete accepts its id as text only. A number is refused with an exception, unlike the
    // unknown types above, which are logged and passed over.
    EXPECT_THROW(handler->apply(QStringLiteral("account"), QStringLiteral("delete"), Json(5)), std::invalid_argument);
    EXPECT_TRUE(queuedRows(db()).empty());
}

}  // namespace
}  // namespace korval::test
