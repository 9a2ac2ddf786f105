// The synced record families: every sync path serves exactly the families the registry
// gives it, and the change listener feeds several subscribers alike.
#include "korval_pos/services/sync/record_types.h"

#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/service_fixture.h"
#include "korval_pos/services/sync/action_handler.h"
#include "korval_shared/models/category.h"
#include "korval_shared/utils/log.h"

namespace korval::test {
namespace {

class RecordTypesTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        openServiceWithDevice();
        db().execute(QStringLiteral("DELETE FROM sync_queue"));
    }
    SyncService& sync() { return *service().syncService; }
};

// What each family does today; a change here is a change of what reaches the cloud.
struct Expected {
    const char* table;
    bool uploads;
    bool recovers;
    QStringList actionTypes;  // pushed actions applied
    bool dataDeleted;
};
const std::vector<Expected> kFamilies = {
    {"users", true, true, {"user"}, true},
    {"items", true, true, {"item", "service", "add"}, true},
    {"categories", true, true, {"category"}, true},
    {"units", true, true, {"unit"}, true},
    {"accounts", true, true, {"account"}, true},
    {"financial_periods", true, true, {"financial_period"}, false},
    {"sessions", true, true, {}, true},
    {"sales", true, true, {}, true},
    {"purchases", true, true, {"purchase"}, true},
    {"bonds", true, true, {"bond"}, true},
    {"stock_movements", true, true, {}, true},
    {"journal_entries", false, false, {"journal_entry"}, false},
    {"fixed_assets", false, false, {"fixed_asset"}, false},
    {"depreciation_runs", false, false, {"depreciation_run"}, false},
    {"restaurant_tables", false, false, {"restaurant_table"}, false},
    {"fee_definitions", false, false, {"fee_definition"}, false},
    {"devices", false, false, {}, false},
};

TEST_F(RecordTypesTest, EverySyncPathServesExactlyTheRegistrysFamilies)
{
    ASSERT_EQ(recordTypes().size(), kFamilies.size());
    QStringList recovering;
    for (const Expected& e : kFamilies) {
        const QString table = QString::fromLatin1(e.table);
        SCOPED_TRACE(e.table);
        const RecordType* family = recordTypeOfTable(table);
        ASSERT_NE(family, nullptr);
        EXPECT_EQ(family->uploads(), e.uploads);
        EXPECT_EQ(family->recovers(), e.recovers);
        EXPECT_EQ(family->dataDeletes(), e.dataDeleted);
        // A family missing a direction says why.
        if (!(e.uploads && e.recovers && !e.actionTypes.isEmpty() && e.dataDeleted))
            EXPECT_STRNE(family->gaps, "");
        if (e.recovers) recovering << table;

        // Upload: a local change is queued only for a family with a cloud document; a
        // deletion always is.
        db().execute(QStringLiteral("DELETE FROM sync_queue"));
        sync().markForSync(table, QStringLiteral("r1"), QStringLiteral("CREATE"));
        sync().markForSync(table, QStringLiteral("r2"), QStringLiteral("DELETE"));
        std::vector<QueuedRow> queued{{table, QStringLiteral("r2"), QStringLiteral("DELETE")}};
        if (e.uploads) queued.insert(queued.begin(), {table, QStringLiteral("r1"), QStringLiteral("CREATE")});
        EXPECT_EQ(queuedRows(db()), queued);

        // Pushed actions: each type reaches its family's appliers; the others are only logged.
        for (const QString& type : family->cloudTypes) {
            SCOPED_TRACE(type.toStdString());
            LogCapture log;
            sync().actions().apply(type, QStringLiteral("delete"), Json(ss(QStringLiteral("no-such-record"))));
            const bool applied = e.actionTypes.contains(type);
            EXPECT_EQ(log.containsPrefix(QStringLiteral("[action.")), !applied) << log.lines().join(u'\n').toStdString();
        }
        for (const QString& type : e.actionTypes) EXPECT_EQ(recordTypeOfCloudType(type), family);
    }
    EXPECT_EQ(SyncService::fullRecoveryTables(), recovering);
    LogCapture log;
    sync().actions().apply(QStringLiteral("sale"), QStringLiteral("create"), Json::object());
    EXPECT_TRUE(log.contains(QStringLiteral("[action.unknown] type=sale op=create")));
}

TEST_F(RecordTypesTest, PushedDeletionsRemoveRowsOnlyForTheirFamiliesAndQueueNothing)
{
    // The families that have no data-access deletion of their own lose just the row.
    db().execute(QStringLiteral("INSERT INTO sessions (id, user, userName, started) VALUES ('s1', 'u', 'U', '2025-01-01')"));
    db().execute(QStringLiteral("INSERT INTO fee_definitions (id, name, calcMode) VALUES ('f1', 'Service', 'fixed')"));
    sync().deleteLocalRecord(QStringLiteral("sessions"), QStringLiteral("s1"));
    sync().deleteLocalRecord(QStringLiteral("fee_definitions"), QStringLiteral("f1"));  // not named by "data-deleted"
    EXPECT_FALSE(db().queryOne(QStringLiteral("SELECT id FROM sessions WHERE id = 's1'")).has_value());
    EXPECT_TRUE(db().queryOne(QStringLiteral("SELECT id FROM fee_definitions WHERE id = 'f1'")).has_value());
    sync().actions().apply(QStringLiteral("fee_definition"), QStringLiteral("delete"), Json("f1"));
    EXPECT_FALSE(db().queryOne(QStringLiteral("SELECT id FROM fee_definitions WHERE id = 'f1'")).has_value());
    EXPECT_TRUE(queuedRows(db()).empty());
    EXPECT_EQ(sync().recoveryDepth(), 0);
}

TEST_F(RecordTypesTest, ASecondListenerSubscriberGetsTheSameChangesAsTheUploadQueue)
{
    DatabaseListener& l = *service().databaseListener;
    QStringList seen;
    l.onCategoryCreated.subscribe([&](const Category& c) { seen << QStringLiteral("created ") + idText(c.id); });
    l.onCategoryDeleted.subscribe([&](const QString& id) { seen << QStringLiteral("deleted ") + id; });

    const auto created = service().categoryHelper->createCategory(Category{.name = QStringLiteral("Tea")});
    ASSERT_TRUE(created);
    const QString id = *created->id;
    EXPECT_EQ(seen, QStringList{QStringLiteral("created ") + id});
    EXPECT_EQ(queuedRows(db()), (std::vector<QueuedRow>{{"categories", id, "CREATE"}}));

    ASSERT_TRUE(service().categoryHelper->deleteCategory(stocker, *created));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("created ") + id, QStringLiteral("deleted ") + id}));
    // The deletion of a record the cloud never saw takes its waiting create away.
    EXPECT_TRUE(queuedRows(db()).empty());

    // The cloud's own writes are not queued.
    Category pushed{.id = QStringLiteral("cloud-cat"), .name = QStringLiteral("Coffee")};
    sync().actions().apply(QStringLiteral("category"), QStringLiteral("create"), asDocument(pushed.toMap()));
    EXPECT_TRUE(queuedRows(db()).empty());
}

}  // namespace
}  // namespace korval::test
