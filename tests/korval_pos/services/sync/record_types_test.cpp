// The synced record families: every sync path serves exactly the families the registry
// gives it, a family added there alone is served by them, and the change listener feeds
// several subscribers alike.
#include "korval_pos/services/sync/record_types.h"

#include "korval_pos/l10n/record_family_text.h"
#include "korval_pos/l10n/start_texts.h"
#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/helpers/data_access_helper.h"
#include "korval_pos/services/service_fixture.h"
#include "korval_pos/services/sync/action_handler.h"
#include "korval_pos/services/sync/cloud_document_validator.h"
#include "korval_pos/services/stores.h"
#include "korval_shared/models/category.h"
#include "korval_shared/models/sync_queue.h"
#include "korval_shared/utils/log.h"
#include "korval_shared/utils/value_readers.h"

#include <limits>
#include <set>
#include "korval_pos/services/raw_writes.h"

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
    bool deletionsGoUp;  // a deletion made here is queued for the cloud
};
const std::vector<Expected> kFamilies = {
    {"users", true, true, {"user"}, true, true},
    {"items", true, true, {"item", "service", "add"}, true, true},
    {"categories", true, true, {"category"}, true, true},
    {"units", true, true, {"unit"}, true, false},
    {"accounts", true, true, {"account"}, true, true},
    {"financial_periods", true, true, {"financial_period"}, false, false},
    {"sessions", true, true, {}, true, false},
    {"sales", true, true, {}, true, false},
    {"purchases", true, true, {"purchase"}, true, false},
    {"bonds", true, true, {"bond"}, true, false},
    {"stock_movements", true, true, {}, true, false},
    {"journal_entries", false, false, {"journal_entry"}, false, false},
    {"fixed_assets", false, false, {"fixed_asset"}, false, false},
    {"depreciation_runs", false, false, {"depreciation_run"}, false, false},
    {"restaurant_tables", false, false, {"restaurant_table"}, false, true},
    {"fee_definitions", false, false, {"fee_definition"}, false, false},
    {"devices", false, false, {}, false, false},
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
        EXPECT_EQ(family->queues.contains(RecordOp::Delete), e.deletionsGoUp);
        // A family missing a direction says why.
        if (!(e.uploads && e.recovers && !e.actionTypes.isEmpty() && e.dataDeleted)) {
            EXPECT_STRNE(family->gaps, "");
        }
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

TEST_F(RecordTypesTest, EachFamilyAndTableIsNamedOnceWithItsWordsAndTheResetEmptiesTheTradeFamilies)
{
    std::set<RecordFamily> families;
    QStringList tables;
    for (const RecordType& type : recordTypes()) {
        SCOPED_TRACE(type.table.toStdString());
        EXPECT_TRUE(families.insert(type.family).second);
        tables << type.table << type.lineTables;
        const QString english = familyLabel(type.family, StartTexts::english());
        const QString arabic = familyLabel(type.family, StartTexts::arabic());
        EXPECT_FALSE(english.isEmpty());
        EXPECT_TRUE(std::any_of(arabic.begin(), arabic.end(), [](QChar c) { return c.script() == QChar::Script_Arabic; }))
            << arabic.toStdString();
    }
    EXPECT_EQ(tables.size(), QSet<QString>(tables.begin(), tables.end()).size()) << tables.join(u',').toStdString();

    // The documents and what follows them; a sale's fees go with it as its lines do.
    EXPECT_EQ(tablesEmptiedByReset(),
              (QStringList{"financial_periods", "sessions", "sales", "sales_items", "sell_fees", "purchases",
                           "purchases_items", "bonds", "stock_movements"}));
}

// The data access of the family known only to the next test: it writes as every
// data-access class does, announcing its records.
class TestNoteWriter : public DataAccessHelper {
public:
    struct Note {
        QString id;
        static Note fromMap(const Json& row) { return {qs(row.at("id").get<std::string>())}; }
    };
    using DataAccessHelper::DataAccessHelper;
    std::optional<Note> create(const QString& id, const QString& body)
    {
        return insertAndReread<Note>(QStringLiteral("test_notes"), Json{{"id", ss(id)}, {"body", ss(body)}});
    }
    std::optional<Note> update(const QString& id, const QString& body)
    {
        return updateAndReread<Note>(QStringLiteral("test_notes"), Json{{"id", ss(id)}, {"body", ss(body)}});
    }
    int remove(const QString& id) { return markThenRemove(QStringLiteral("test_notes"), id); }
};

// A family known only to this test: its table, its data access and one registry entry are
// all it takes for the listener's queueing, upload, recovery, pushed actions, deletions,
// the cloud check and the partial reset.
TEST_F(RecordTypesTest, AFamilyAddedToTheRegistryAloneIsServedByEverySyncPath)
{
    using Conflict = SqliteDatabase::Conflict;
    db().execute(QStringLiteral("CREATE TABLE test_notes (id TEXT PRIMARY KEY, body TEXT, syncStatus INTEGER DEFAULT 0, "
                                "lastModified TEXT)"));
    static const auto upsert = [](const Stores& s, const Json& d) {
        s.database.insert(QStringLiteral("test_notes"),
                          Json{{"id", d.at("_id")}, {"body", d.value("body", Json())}, {"syncStatus", 1}},
                          Conflict::Replace);
    };
    ScopedRecordType notes(RecordType{
        .table = QStringLiteral("test_notes"),
        .family = RecordFamily::Items,
        .cloudTypes = {QStringLiteral("test_note")},
        .emptiedByReset = true,
        .problem = [](const CloudDocumentValidator&, const Json& d) -> std::optional<QString> {
            if (Read::lenientText(d, "body").isEmpty()) return QStringLiteral("a note without a body");
            return std::nullopt;
        },
        .serialise = [](const Stores& s, const QString& id, bool create) -> std::optional<Json> {
            const auto row = s.database.queryOne(QStringLiteral("SELECT id, body FROM test_notes WHERE id = ?"), {jText(id)});
            if (!row) return std::nullopt;
            return Json{{"_id", (*row)["id"]}, {"body", (*row)["body"]}, {"create", create}};
        },
        .queues = RecordOp::Create | RecordOp::Update | RecordOp::Delete,
        .applyUpsert = [](const Stores& s, const Json& d) { upsert(s, d); },
        .applyDelete = [](const Stores& s, const QString& id) {
            s.database.remove(QStringLiteral("test_notes"), QStringLiteral("id = ?"), {jText(id)});
        },
        .deletedByTable = true,
        .storePulled = [](const Stores& s, const RecordType&, const Json& documents) {
            for (const Json& d : documents) upsert(s, d);
        },
    });
    const auto bodies = [this] {
        QStringList out;
        for (const Json& row : db().query(QStringLiteral("SELECT id, body FROM test_notes ORDER BY id")))
            out << qs(row["id"].get<std::string>()) + u'=' + qs(row["body"].get<std::string>());
        return out;
    };

    // The listener: the service subscribed its upload queue before the family existed, yet
    // each write of it is queued as the entry says.
    TestNoteWriter writer(db(), service().databaseListener.get());
    ASSERT_TRUE(writer.create(QStringLiteral("n1"), QStringLiteral("draft")));
    ASSERT_TRUE(writer.update(QStringLiteral("n1"), QStringLiteral("hello")));
    EXPECT_EQ(queuedRows(db()), (std::vector<QueuedRow>{{"test_notes", "n1", "CREATE"}}));
    db().execute(QStringLiteral("UPDATE sync_queue SET operation = 'UPDATE'"));  // as if the cloud had the create
    ASSERT_EQ(writer.remove(QStringLiteral("n1")), 1);
    EXPECT_EQ(queuedRows(db()), (std::vector<QueuedRow>{{"test_notes", "n1", "DELETE"}}));
    db().execute(QStringLiteral("DELETE FROM sync_queue"));

    // Upload: a local change waits in the queue and goes as the family's document.
    db().execute(QStringLiteral("INSERT INTO test_notes (id, body) VALUES ('n1', 'hello')"));
    sync().markForSync(QStringLiteral("test_notes"), QStringLiteral("n1"), QStringLiteral("CREATE"));
    EXPECT_EQ(queuedRows(db()), (std::vector<QueuedRow>{{"test_notes", "n1", "CREATE"}}));
    const auto document = sync().getCreatedData(
        SyncQueue{.tableName = QStringLiteral("test_notes"), .recordId = QStringLiteral("n1"), .operation = QStringLiteral("CREATE")});
    ASSERT_TRUE(document);
    EXPECT_EQ(*document, Json::parse(R"({"_id":"n1","body":"hello","create":true})"));
    db().execute(QStringLiteral("DELETE FROM sync_queue"));

    // Pushed actions: stored once the cloud check admits them, and not queued back.
    sync().actions().apply(QStringLiteral("test_note"), QStringLiteral("create"), Json::parse(R"({"_id":"n2","body":"pushed"})"));
    {
        LogCapture log;
        sync().actions().apply(QStringLiteral("test_note"), QStringLiteral("create"), Json::parse(R"({"_id":"n3","body":""})"));
        EXPECT_TRUE(log.contains(QStringLiteral("Refused cloud document test_notes/n3: a note without a body")));
        CloudDocumentValidator validator(db());
        EXPECT_EQ(validator.problem(QStringLiteral("test_notes"),
                                    Json{{"_id", "n4"}, {"body", std::numeric_limits<double>::infinity()}}),
                  std::optional<QString>(QStringLiteral("body: not a finite number")));
    }
    EXPECT_EQ(bodies(), (QStringList{"n1=hello", "n2=pushed"}));
    EXPECT_TRUE(queuedRows(db()).empty());

    // Deletions: by action and by "data-deleted".
    sync().actions().apply(QStringLiteral("test_note"), QStringLiteral("delete"), Json("n2"));
    SyncRawWrites{sync()}.deleteLocalRecord(QStringLiteral("test_notes"), QStringLiteral("n1"));
    EXPECT_TRUE(bodies().isEmpty());

    // Recovery: pulled last, its documents stored.
    ASSERT_FALSE(SyncService::fullRecoveryTables().isEmpty());
    EXPECT_EQ(SyncService::fullRecoveryTables().last(), QStringLiteral("test_notes"));
    const RecordType* family = recordTypeOfTable(QStringLiteral("test_notes"));
    ASSERT_NE(family, nullptr);
    ASSERT_TRUE(family->recovers());
    family->storePulled(sync().stores(), *family,
                        CloudDocumentValidator(db()).admitted(QStringLiteral("test_notes"),
                                                              Json::parse(R"([{"_id":"p1","body":"kept"},{"_id":"p2"}])")));
    EXPECT_EQ(bodies(), QStringList{"p1=kept"});

    // The cloud's partial reset empties it.
    EXPECT_TRUE(tablesEmptiedByReset().contains(QStringLiteral("test_notes")));
    service().partialReset();
    EXPECT_TRUE(bodies().isEmpty());
}

TEST_F(RecordTypesTest, PushedDeletionsRemoveRowsOnlyForTheirFamiliesAndQueueNothing)
{
    // The families that have no data-access deletion of their own lose just the row.
    db().execute(QStringLiteral("INSERT INTO sessions (id, user, userName, started) VALUES ('s1', 'u', 'U', '2025-01-01')"));
    db().execute(QStringLiteral("INSERT INTO fee_definitions (id, name, calcMode) VALUES ('f1', 'Service', 'fixed')"));
    SyncRawWrites{sync()}.deleteLocalRecord(QStringLiteral("sessions"), QStringLiteral("s1"));
    SyncRawWrites{sync()}.deleteLocalRecord(QStringLiteral("fee_definitions"), QStringLiteral("f1"));  // not named by "data-deleted"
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
    l.onRecordChanged.subscribe([&](const RecordChange& c) {
        if (c.table != QLatin1String("categories")) return;
        if (c.operation == RecordOp::Create) seen << QStringLiteral("created ") + c.id;
        if (c.operation == RecordOp::Delete) seen << QStringLiteral("deleted ") + c.id;
    });

    const auto created = service().categoryHelper->saveCategoryDetails(stocker, Category{.name = QStringLiteral("Tea")});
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
