// Changes the cloud pushes for the catalogue, purchases, vouchers, journal entries,
// users and the fixed-asset register, applied through the action handler: new records
// are inserted, stored ones updated without losing what is this device's own, deletes
// undo their postings and stock, and nothing is queued back for upload.
#include "korval_pos/services/helpers/posting_fixture.h"

#include "korval_pos/services/helpers/accounting/bond_helper.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"
#include "korval_pos/services/helpers/purchasing/purchase_helper.h"
#include "korval_pos/services/helpers/access/user_helper.h"
#include "korval_pos/services/sync/action_handler.h"
#include "korval_shared/models/bond.h"
#include "korval_shared/models/buy.h"
#include "korval_shared/models/category.h"
#include "korval_shared/models/depreciation_run.h"
#include "korval_shared/models/fixed_asset.h"
#include "korval_shared/models/item.h"
#include "korval_shared/models/unit.h"
#include "korval_shared/utils/log.h"
#include "korval_shared/utils/password_hash.h"
#include "korval_shared/utils/value_readers.h"

#include <functional>
#include <map>

namespace korval::test {
namespace {

// These are account ids, not account numbers: the digits after "acc-" are the number under which
// balances() reports the account. A posting also moves the groups above it, found by shortening
// the number, so one on acc-12101 shows up in 12101, 121, 12 and 1.
const QString kCash = QStringLiteral("acc-12101");
const QString kEPayment = QStringLiteral("acc-12102");
const QString kPurchases = QStringLiteral("acc-541");
const QString kSales = QStringLiteral("acc-421");

// Plays the cloud's side against a real service and database: the static builders make documents
// as the cloud would send them, apply() and remove() pass them to the action handler, and row(),
// count(), stock() and balances() read the outcome straight from the tables. Since those reads
// bypass the helpers, a wrong write cannot be hidden by the code that made it.
class CloudAppliersTest : public PostingFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the two lines below already use the database
        // and the service.
        PostingFixture::SetUp();
        // The tests prove that nothing is uploaded again by finding this queue empty at the end,
        // so rows left by the set-up must go before the first change is applied.
        db().execute(QStringLiteral("DELETE FROM sync_queue"));
        // The handler works on the stores of the running sync service, so what it writes is
        // visible to the helpers, listeners and caches the tests look at.
        handler = std::make_unique<ActionHandler>(service().syncService->stores());
    }

    // Passes one change on exactly as given. Errors raised while applying it are not caught here,
    // which lets tests expect SqliteError or ConversionError from this call.
    void apply(const char* type, const char* operation, const Json& data)
    {
        handler->apply(QString::fromLatin1(type), QString::fromLatin1(operation), data);
    }
    // A delete carries the bare id as a JSON string where create and update carry a whole
    // document.
    void remove(const char* type, const QString& id) { apply(type, "delete", jText(id)); }

    // Gives the whole row as column and value pairs, or nothing when the id is absent. The table
    // name is pasted into the statement and so must be a literal of the test; the id is bound.
    std::optional<Json> row(const QString& table, const QString& id)
    {
        return db().queryOne(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE id = ?"), {jText(id)});
    }
    // The text goes directly after FROM, so it may be a bare table name or carry its own
    // condition, as in "purchases_items WHERE invoiceId = 'cloud-p'". Each ? in it takes the next
    // value of args.
    long long count(const QString& sql, const std::vector<Json>& args = {})
    {
        return (*db().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM ") + sql, args))["n"].get<long long>();
    }
    // The item must exist: the query result is dereferenced without a check.
    double stock(const char* itemId)
    {
        return (*db().queryOne(QStringLiteral("SELECT qty FROM items WHERE id = ?"), {itemId}))["qty"].get<double>();
    }
    // Every account whose balance is not zero, by number; the cache must agree.
    std::map<QString, double> balances()
    {
        // The comparison with zero in the query is exact, so a posting that is reversed only in
        // part, even by a fraction, stays in the map and fails a test that expects it to be empty.
        std::map<QString, double> out;
        for (const Json& r : db().query(QStringLiteral("SELECT accountNo, balance FROM accounts WHERE balance <> 0")))
            out[qs(r["accountNo"].get<std::string>())] = r["balance"].get<double>();
        // A non-fatal check is needed here, since the fatal googletest assertions work only in
        // functions returning void. A mismatch is reported and the map is still returned.
        for (const auto& [no, balance] : out) EXPECT_DOUBLE_EQ(cachedBalanceOf(ss(no).c_str()), balance) << ss(no);
        return out;
    }
    // Vouchers, entries and users of the table of families.
    static Json voucherDoc(const QString& id, const QString& serialNo, const QString& from, const QString& to,
                           double price, const QString& note = QStringLiteral("cloud"))
    {
        // The price is credited to the "from" account and debited to the "to" account. An empty
        // serialNo makes a voucher that is stored without being posted. The same form of document
        // serves for create and update.
        return Bond{.id = id,
                    .serialNo = serialNo,
                    .fromAccount = from,
                    .fromName = QStringLiteral("from"),
                    .toAccount = to,
                    .toName = QStringLiteral("to"),
                    .user = QStringLiteral("u9"),
                    .userName = QStringLiteral("Cloud"),
                    .type = QStringLiteral("receipt"),
                    .note = note,
                    .price = price,
                    .createdAt = *DateTime::local(2025, 3, 1, 9)}
            .toServerUpdate();
    }
    // One line of an entry, naming its account by id. Each line used here fills one side and
    // leaves the other at 0, and the lines of an entry have equal debit and credit totals.
    struct EntryLine {
        QString accountId;
        double debit;
        double credit;
    };
    static Json entryDoc(const QString& id, const QString& serialNo, const std::vector<EntryLine>& lines,
                         const QString& note = QStringLiteral("cloud"))
    {
        // Built key by key, so that a test can add serialStatus or deleted, or take serialNo away,
        // before applying it.
        Json doc = {{"_id", ss(id)},          {"serialNo", ss(serialNo)}, {"type", "manual"},
                    {"user", "u9"},           {"userName", "Cloud"},      {"note", ss(note)},
                    {"createdAt", "2025-03-01T09:00:00.000"}, {"lastModified", "2025-03-01T09:00:00.000"}};
        Json docLines = Json::array();
        // Account number and name are left blank on purpose: the balances the tests expect can
        // come about only if the account is found by its id.
        for (const EntryLine& l : lines)
            docLines.push_back({{"accountId", ss(l.accountId)}, {"accountNo", ""}, {"accountName", ""},
                                {"debit", l.debit}, {"credit", l.credit}});
        doc["lines"] = docLines;
        return doc;
    }
    static Json itemDoc(const QString& id, const QString& name, const QString& type = QStringLiteral("item"))
    {
        // The unit's id and serial number derive from the item's id: "cloud-item" gets the unit
        // "cloud-item-piece". The item, service and add families share the same tables, and this
        // keeps their units apart.
        Item item{.id = id,
                  .name = name,
                  .type = type,
                  .unit = id + QStringLiteral("-piece"),
                  .taxPerc = 15,
                  .price = 10,
                  .units = {ItemUnit{.id = id + QStringLiteral("-piece"),
                                     .item = id,
                                     .name = QStringLiteral("Piece"),
                                     .serialNo = QStringLiteral("629") + id,
                                     .qty = 1,
                                     .price = 10}}};
        Json doc = item.toServerCreate();
        doc["qty"] = 7;  // the cloud's stock figure: taken by a new item only
        return doc;
    }
    static QString fastHash()
    {
        // Hashed once per run and then reused, at the lowest cost settings to keep the tests
        // quick. Returning the same text on each call matters too: the user test compares the
        // stored password with a later call's result.
        static const QString hash = hashPassword(QStringLiteral("secret"), PasswordHashLimits::minimum());
        return hash;
    }
    static Json userDoc(const QString& id, const QString& name, const QString& username)
    {
        // The password is already a hash, and the roles are an array of strings; the user test
        // replaces either to see how other forms are handled.
        return {{"_id", ss(id)},
                {"name", ss(name)},
                {"username", ss(username)},
                {"roles", Json::array({"sell", "reports"})},
                {"password", ss(fastHash())},
                {"lastModified", "2025-03-01T09:00:00.000"}};
    }

    // Made anew in SetUp for each test and owned by the fixture.
    std::unique_ptr<ActionHandler> handler;
};

// ---- every family: insert, update keeping local fields, delete, nothing queued -------

struct Family {
    // The type is both the name the action handler is given and the tail of the record's id, as in
    // "cloud-bond".
    const char* type;
    const char* table;
    const char* column;  // a column the update changes, holding the given text
    // Builds the complete document for an id, with the text placed where it ends up in the column
    // named above. The test calls it with "first" and then "second", so the column tells which
    // document was stored last.
    std::function<Json(const QString& id, const QString& text)> document;
    // Makes a local-only change after the insert; the check (a query giving 1 when the
    // change survived the update) proves the update kept it. None: no such field.
    const char* localChange;
    // Takes the id as its single parameter and must name its result "kept". It is set whenever
    // localChange is.
    const char* localKept;
    const char* linesTable;  // lines that go with the record, by their parent column
    const char* parentColumn;
};

// Each family goes through the same life in one shared database: create, a local change, update,
// delete, then a delete of an unknown id and a create without an id. The balances and the queue
// must be empty at the end of each round, so a leftover is reported under the family that caused
// it.
TEST_F(CloudAppliersTest, EachFamilyIsInsertedUpdatedKeepingLocalFieldsAndDeletedWithNothingQueuedBack)
{
    // The local changes set syncStatus to 0 for most families because an insert from the cloud
    // stores 1: a 0 found after the update shows that the update left the column alone. For items
    // the stock of 42 plays the same part against the 7 in the document.
    const Family families[] = {
        {"item", "items", "name", [](const QString& id, const QString& t) { return itemDoc(id, t); },
         "UPDATE items SET qty = 42, isProductionItem = 1, reorderIndex = 3, syncStatus = 0 WHERE id = ?",
         "SELECT qty = 42 AND isProductionItem = 1 AND reorderIndex = 3 AND syncStatus = 0 AS kept FROM items WHERE id = ?",
         "item_units", "item"},
        {"service", "items", "name",
         [](const QString& id, const QString& t) { return itemDoc(id, t, QStringLiteral("service")); },
         "UPDATE items SET qty = 5 WHERE id = ?", "SELECT qty = 5 AND type = 'service' AS kept FROM items WHERE id = ?",
         "item_units", "item"},
        {"add", "items", "name", [](const QString& id, const QString& t) { return itemDoc(id, t, QStringLiteral("add")); },
         "UPDATE items SET qty = 5 WHERE id = ?", "SELECT qty = 5 AND type = 'add' AS kept FROM items WHERE id = ?",
         "item_units", "item"},
        {"category", "categories", "name",
         [](const QString& id, const QString& t) { return Category{.id = id, .name = t}.toServerUpdate(); },
         "UPDATE categories SET syncStatus = 0 WHERE id = ?",
         "SELECT syncStatus = 0 AS kept FROM categories WHERE id = ?", nullptr, nullptr},
        {"unit", "units", "name",
         [](const QString& id, const QString& t) { return Unit{.id = id, .name = t}.toServerUpdate(); },
         "UPDATE units SET syncStatus = 0 WHERE id = ?", "SELECT syncStatus = 0 AS kept FROM units WHERE id = ?",
         nullptr, nullptr},
        {"user", "users", "name",
         [](const QString& id, const QString& t) { return userDoc(id, t, QStringLiteral("login-") + id); },
         "UPDATE users SET syncStatus = 0 WHERE id = ?", "SELECT syncStatus = 0 AS kept FROM users WHERE id = ?",
         nullptr, nullptr},
        {"purchase", "purchases", "supplierName",
         [](const QString& id, const QString& t) {
             // One line of 2 at 10 makes the total of 20. The test expects this purchase to leave
             // all balances at zero, as a purchase from the cloud brings no posting with it.
             return Buy{.id = id,
                        .supplierName = t,
                        .type = QStringLiteral("Cash"),
                        .invoiceNo = QStringLiteral("000000040"),
                        .total = 20,
                        .items = {BuyItem{.item = QStringLiteral("x"), .unit = QStringLiteral("x"), .qty = 2,
                                          .price = 10}},
                        .createdAt = *DateTime::local(2025, 3, 1)}
                 .toServerCreate();
         },
         "UPDATE purchases SET syncStatus = 0 WHERE id = ?",
         "SELECT syncStatus = 0 AS kept FROM purchases WHERE id = ?", "purchases_items", "invoiceId"},
        {"bond", "bonds", "note",
         [](const QString& id, const QString& t) {
             // The voucher has a number, so it really posts 25 from cash to purchases; without one
             // the check for empty balances after the delete would prove nothing.
             return voucherDoc(id, QStringLiteral("000000050"), kCash, kPurchases, 25, t);
         },
         "UPDATE bonds SET syncStatus = 0 WHERE id = ?", "SELECT syncStatus = 0 AS kept FROM bonds WHERE id = ?",
         nullptr, nullptr},
        {"journal_entry", "journal_entries", "note",
         [](const QString& id, const QString& t) {
             // A balanced entry, 30 debit against 30 credit. It is the one family whose record has
             // two lines, which the line count in the loop allows for.
             return entryDoc(id, QStringLiteral("000000060"), {{kCash, 30, 0}, {kSales, 0, 30}}, t);
         },
         "UPDATE journal_entries SET syncStatus = 0 WHERE id = ?",
         "SELECT syncStatus = 0 AS kept FROM journal_entries WHERE id = ?", "journal_entry_lines", "journalEntryId"},
        {"fixed_asset", "fixed_assets", "name",
         [](const QString& id, const QString& t) {
             // The resulting document holds its id under "_id" like those of the other families,
             // and the loop relies on that when it erases the key.
             return asDocument(FixedAsset{.id = id,
                                          .name = t,
                                          .category = QStringLiteral("vehicles"),
                                          .acquisitionDate = *DateTime::local(2024, 6, 1),
                                          .acquisitionCost = 12000,
                                          .usefulLifeMonths = 60}
                                   .toMap());
         },
         "UPDATE fixed_assets SET syncStatus = 0 WHERE id = ?",
         "SELECT syncStatus = 0 AS kept FROM fixed_assets WHERE id = ?", nullptr, nullptr},
        // A run is rewritten whole: nothing of it is the device's own.
        {"depreciation_run", "depreciation_runs", "runByUser",
         [](const QString& id, const QString& t) {
             // Year and month together identify a run, so the update has to keep both and changes
             // just the user's name. A second run for 2025-2 under another id would be refused.
             return asDocument(DepreciationRun{.id = id,
                                               .year = 2025,
                                               .month = 2,
                                               .runAt = *DateTime::local(2025, 3, 1),
                                               .runByUser = t,
                                               .journalEntryId = QStringLiteral("je-d"),
                                               .assetCount = 3,
                                               .totalAmount = 200}
                                   .toMap());
         },
         nullptr, nullptr, nullptr, nullptr},
    };

    for (const Family& f : families) {
        SCOPED_TRACE(f.type);
        const QString id = QStringLiteral("cloud-") + QString::fromLatin1(f.type);
        const QString table = QString::fromLatin1(f.table);

        apply(f.type, "create", f.document(id, QStringLiteral("first")));
        auto stored = row(table, id);
        // Fatal, because the lines below dereference the row. A failure here ends the test for the
        // remaining families as well.
        ASSERT_TRUE(stored);
        EXPECT_EQ((*stored)["syncStatus"], 1);
        EXPECT_EQ((*stored)[f.column], "first");
        if (f.linesTable) {
            // Entries have two lines, the other families with lines have one. Comparing with a
            // std::string compares the characters; two plain char pointers would be compared by
            // address.
            EXPECT_EQ(count(QString::fromLatin1(f.linesTable) + QStringLiteral(" WHERE ") +
                                QString::fromLatin1(f.parentColumn) + QStringLiteral(" = ?"),
                            {jText(id)}),
                      f.linesTable == std::string("journal_entry_lines") ? 2 : 1);
        }

        // Written by plain SQL and not through a helper, so the change itself leaves no upload in
        // the queue that is checked at the end of the round.
        if (f.localChange) db().execute(QString::fromLatin1(f.localChange), {jText(id)});
        apply(f.type, "update", f.document(id, QStringLiteral("second")));
        stored = row(table, id);
        ASSERT_TRUE(stored);
        EXPECT_EQ((*stored)[f.column], "second");
        // A second row under the same id would mean that the update had been stored as another
        // insert.
        EXPECT_EQ(count(table + QStringLiteral(" WHERE id = ?"), {jText(id)}), 1);
        if (f.localKept) {
            // SQLite gives 1 for a condition that holds, so a single number covers all the columns
            // the family wants kept. For "item" that is qty, isProductionItem, reorderIndex and
            // syncStatus together.
            EXPECT_EQ((*db().queryOne(QString::fromLatin1(f.localKept), {jText(id)}))["kept"], 1);
        }

        remove(f.type, id);
        EXPECT_FALSE(row(table, id));
        if (f.linesTable) {
            EXPECT_EQ(count(QString::fromLatin1(f.linesTable) + QStringLiteral(" WHERE ") +
                                QString::fromLatin1(f.parentColumn) + QStringLiteral(" = ?"),
                            {jText(id)}),
                      0);
        }
        // Deleting an id that was never stored has to pass quietly; an exception would leave the
        // loop and fail the test.
        remove(f.type, QStringLiteral("nobody"));

        // A document without "_id" has nothing to be stored under. The rows are counted after the
        // delete above, so the comparison shows that this create added none.
        Json anonymous = f.document(id, QStringLiteral("first"));
        anonymous.erase("_id");
        const long long rows = count(table);
        apply(f.type, "create", anonymous);
        EXPECT_EQ(count(table), rows);

        // Posted on insert, reposted on update, reversed on delete: nothing is left.
        EXPECT_TRUE(balances().empty());
        EXPECT_TRUE(queuedRows(db()).empty());
        // Read when all calls of the round have returned, including the delete of an unknown id
        // and the document without one, so none of those paths may leave the depth raised.
        EXPECT_EQ(service().syncService->recoveryDepth(), 0);
    }
}

// ---- items ----------------------------------------------------------------------------

TEST_F(CloudAppliersTest, AnItemUpdateKeepsTheStockAndEachUnitsLocalScaleSettingsAndAnnouncesTheStoredItem)
{
    // Per unit: the scale settings made here, those in the cloud's unit, those kept.
    struct Scale {
        bool isScaleItem;
        const char* pluCode;    // nullptr: none
        const char* scaleUnit;  // nullptr: none
    };
    // One unit of the item "tea" and the three stages of its scale settings. The first is stored
    // by the create, the second comes with the update, the third is what has to be stored
    // afterwards.
    struct Case {
        const char* unitId;
        Scale local;
        Scale cloud;
        Scale expected;
    };
    // A flag set on either side stays set, and a text from the cloud replaces the local one unless
    // it is null or empty. For "u-mixed" the cloud sends false, "777" and "": the flag stays true,
    // the code becomes "777" and the unit stays "kg".
    const Case cases[] = {
        {"u-empty", {true, "123", "kg"}, {false, "", nullptr}, {true, "123", "kg"}},
        {"u-cloud", {true, "123", "kg"}, {true, "456", "g"}, {true, "456", "g"}},
        {"u-mixed", {true, "123", "kg"}, {false, "777", ""}, {true, "777", "kg"}},
        {"u-new-scale", {false, nullptr, nullptr}, {true, "9", "piece"}, {true, "9", "piece"}},
    };
    // Keeps "none" and "empty" apart: nullptr becomes nullopt, while "" becomes an empty string.
    const auto text = [](const char* t) { return t ? std::optional<QString>(QString::fromLatin1(t)) : std::nullopt; };

    Item item{.id = QStringLiteral("tea"), .name = QStringLiteral("شاي"), .unit = QStringLiteral("u-empty")};
    for (const Case& c : cases)
        item.units.push_back(ItemUnit{.id = QString::fromLatin1(c.unitId),
                                      .item = QStringLiteral("tea"),
                                      .name = QString::fromLatin1(c.unitId),
                                      .qty = 1,
                                      .isScaleItem = c.local.isScaleItem,
                                      .pluCode = text(c.local.pluCode),
                                      .scaleUnit = text(c.local.scaleUnit)});
    apply("item", "create", item.toServerCreate());
    // Set to a figure found neither in the first document nor in the update, which sends 999, so a
    // stock of 42 afterwards can only be the device's own.
    db().execute(QStringLiteral("UPDATE items SET qty = 42 WHERE id = 'tea'"));
    // A unit made here that the cloud does not know yet.
    db().execute(QStringLiteral("INSERT INTO item_units (id, item, name, qty) VALUES ('u-local', 'tea', 'Box', 12)"));

    // Filled from inside the callback by reading the item back from the database, so it shows what
    // a listener would find at the very moment of the announcement.
    std::vector<Item> announced;
    // Behind the upload queueing itself: the cloud's change must not reach it.
    service().databaseListener->onRecordChanged.subscribe([&](const RecordChange& c) {
        // The callback hears changes of other tables as well; just updates of the item's own row
        // are collected.
        if (c.table == QLatin1String("items") && c.operation == RecordOp::Update)
            announced.push_back(*service().itemHelper->findItemById(c.id));
    });

    Json doc = item.toServerCreate();
    doc["name"] = "شاي أخضر";
    doc["qty"] = 999;
    // The units were added to the item in the order of the cases, so unit n of the document
    // belongs to case n. Keep both orders the same when adding a case.
    for (size_t n = 0; n < std::size(cases); ++n) {
        Json& u = doc["units"][n];
        u["isScaleItem"] = cases[n].cloud.isScaleItem;
        // A missing value is sent as JSON null and an empty one as an empty string, because both
        // have to leave the local setting in place.
        u["pluCode"] = cases[n].cloud.pluCode ? Json(cases[n].cloud.pluCode) : Json(nullptr);
        u["scaleUnit"] = cases[n].cloud.scaleUnit ? Json(cases[n].cloud.scaleUnit) : Json(nullptr);
        u["price"] = 12.5;
        u.erase("item");  // nested in the item: the unit is the item's whatever it says
    }
    // A unit without an id cannot be matched on a later push: skipped, not added.
    doc["units"].push_back({{"name", "Crate"}, {"qty", 24}});
    LogCapture log;
    apply("item", "update", doc);

    EXPECT_TRUE(log.contains(QStringLiteral("[action.item] unit without an id skipped: item=tea")));
    const auto stored = service().itemHelper->findItemById(QStringLiteral("tea"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, QStringLiteral("شاي أخضر"));
    EXPECT_DOUBLE_EQ(stored->qty, 42);
    // Four units from the document plus "u-local" make five. Six would mean that the crate without
    // an id had been added, four that the local unit had been dropped.
    ASSERT_EQ(stored->units.size(), std::size(cases) + 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unitId);
        const auto unit = service().itemHelper->findItemUnit(QString::fromLatin1(c.unitId));
        ASSERT_TRUE(unit);
        EXPECT_EQ(unit->item, QStringLiteral("tea"));
        EXPECT_DOUBLE_EQ(unit->price, 12.5);
        EXPECT_EQ(unit->isScaleItem, c.expected.isScaleItem);
        EXPECT_EQ(unit->pluCode, text(c.expected.pluCode));
        EXPECT_EQ(unit->scaleUnit, text(c.expected.scaleUnit));
    }
    EXPECT_TRUE(service().itemHelper->findItemUnit(QStringLiteral("u-local")));
    // Five units were sent with the item, yet it is to be announced once, not once for each unit.
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_DOUBLE_EQ(announced.front().qty, 42);  // the item as stored, not the document
    EXPECT_TRUE(queuedRows(db()).empty());

    remove("item", QStringLiteral("tea"));
    EXPECT_FALSE(service().itemHelper->findItemById(QStringLiteral("tea")));
    // The delete goes by the item and not by the cloud's list of units, so "u-local", which the
    // cloud never sent, has to go too.
    EXPECT_EQ(count(QStringLiteral("item_units")), 0);
    EXPECT_TRUE(queuedRows(db()).empty());
}

// ---- vouchers -------------------------------------------------------------------------

TEST_F(CloudAppliersTest, AVoucherPostsWhileNumberedAndAnUpdateOrDeleteReversesWhatItPosted)
{
    // The steps build on each other and must run in this order, as each starts from the balances
    // the previous one left. The expected map is complete: an account that moved without being
    // listed fails the step.
    struct Step {
        const char* what;
        std::function<void()> act;
        std::map<QString, double> expected;  // accounts whose balance is not zero
    };
    const QString v1 = QStringLiteral("v1");
    const QString v2 = QStringLiteral("v2");
    // A debit raises the cash and purchases accounts and lowers the sales account, which is why 40
    // debited to kSales reads as -40 in 421, 42 and 4. Groups add up their accounts: with -40 in
    // 12101 and -70 in 12102, group 121 stands at -110.
    const Step steps[] = {
        {"new numbered voucher posts: cash credited, purchases debited, and their groups",
         [&] { apply("bond", "create", voucherDoc(v1, QStringLiteral("000000050"), kCash, kPurchases, 100)); },
         {{"12101", -100}, {"121", -100}, {"12", -100}, {"1", -100}, {"541", 100}, {"54", 100}, {"5", 100}}},
        {"the same voucher again moves nothing",
         [&] { apply("bond", "update", voucherDoc(v1, QStringLiteral("000000050"), kCash, kPurchases, 100)); },
         {{"12101", -100}, {"121", -100}, {"12", -100}, {"1", -100}, {"541", 100}, {"54", 100}, {"5", 100}}},
        {"an update to another amount and account replaces the posting",
         [&] { apply("bond", "update", voucherDoc(v1, QStringLiteral("000000050"), kCash, kSales, 40)); },
         {{"12101", -40}, {"121", -40}, {"12", -40}, {"1", -40}, {"421", -40}, {"42", -40}, {"4", -40}}},
        {"a voucher without a number posts nothing",
         [&] { apply("bond", "create", voucherDoc(v2, QString(), kEPayment, kPurchases, 70)); },
         {{"12101", -40}, {"121", -40}, {"12", -40}, {"1", -40}, {"421", -40}, {"42", -40}, {"4", -40}}},
        {"numbered by an update, it posts; its unposted past is not reversed",
         [&] { apply("bond", "update", voucherDoc(v2, QStringLiteral("000000051"), kEPayment, kPurchases, 70)); },
         {{"12101", -40},
          {"12102", -70},
          {"121", -110},
          {"12", -110},
          {"1", -110},
          {"421", -40},
          {"42", -40},
          {"4", -40},
          {"541", 70},
          {"54", 70},
          {"5", 70}}},
        {"deleting the first reverses it",
         [&] { remove("bond", v1); },
         {{"12102", -70}, {"121", -70}, {"12", -70}, {"1", -70}, {"541", 70}, {"54", 70}, {"5", 70}}},
        {"deleting an unknown voucher changes nothing",
         [&] { remove("bond", QStringLiteral("nobody")); },
         {{"12102", -70}, {"121", -70}, {"12", -70}, {"1", -70}, {"541", 70}, {"54", 70}, {"5", 70}}},
        {"deleting the second leaves every balance at zero", [&] { remove("bond", v2); }, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(balances(), s.expected);
    }
    EXPECT_EQ(count(QStringLiteral("bonds")), 0);
    EXPECT_TRUE(queuedRows(db()).empty());
    // The cloud's vouchers carry their own numbers: the counter stays.
    EXPECT_EQ(storedCounter("currentBond"), QStringLiteral("000000000"));
}

// ---- journal entries ------------------------------------------------------------------

TEST_F(CloudAppliersTest, AJournalEntryIsAppliedOnlyWhenNumberedAndItsUpdatesAndDeletesReverseItsPostings)
{
    // Counts the calls for this table, so that the end of the test can tell which operations led
    // to a refresh and which were passed over.
    int refreshed = 0;
    service().databaseListener->uiCallbacks[QStringLiteral("journal_entries")].push_back([&] { ++refreshed; });
    const QString id = QStringLiteral("je1");

    // Waiting for a number: not applied.
    Json pending = entryDoc(id, QStringLiteral("000000060"), {{kCash, 30, 0}, {kSales, 0, 30}});
    // The document does have a number here, so it is the pending status alone that holds it back.
    pending["serialStatus"] = "pending";
    apply("journal_entry", "create", pending);
    // A number made of blanks counts as none, like the missing key in the next document. All three
    // attempts use the id that is accepted further down, which shows that they left nothing behind
    // to clash with it.
    apply("journal_entry", "create", entryDoc(id, QStringLiteral("  "), {{kCash, 30, 0}, {kSales, 0, 30}}));
    Json unnumbered = entryDoc(id, QString(), {{kCash, 30, 0}, {kSales, 0, 30}});
    unnumbered.erase("serialNo");
    apply("journal_entry", "create", unnumbered);
    EXPECT_EQ(count(QStringLiteral("journal_entries")), 0);
    EXPECT_EQ(refreshed, 0);

    apply("journal_entry", "create", entryDoc(id, QStringLiteral("000000060"), {{kCash, 30, 0}, {kSales, 0, 30}}));
    // Cash is debited and sales credited, and both balances rise by 30, since sales grows on the
    // credit side.
    EXPECT_EQ(balances(), (std::map<QString, double>{
                              {"12101", 30}, {"121", 30}, {"12", 30}, {"1", 30}, {"421", 30}, {"42", 30}, {"4", 30}}));

    // New lines on other accounts: the old posting is undone, the new one made.
    const Json changed =
        entryDoc(id, QStringLiteral("000000060"), {{kEPayment, 50, 0}, {kSales, 0, 20}, {kPurchases, 0, 30}});
    apply("journal_entry", "update", changed);
    // Account 12101 is absent because its 30 was taken back to zero. The new lines debit 50 to
    // e-payment and credit 20 and 30, and the credit to purchases shows as -30.
    EXPECT_EQ(balances(), (std::map<QString, double>{{"12102", 50},
                                                     {"121", 50},
                                                     {"12", 50},
                                                     {"1", 50},
                                                     {"421", 20},
                                                     {"42", 20},
                                                     {"4", 20},
                                                     {"541", -30},
                                                     {"54", -30},
                                                     {"5", -30}}));
    const auto stored = service().journalEntryHelper->findJournalEntryWithLines(id);
    ASSERT_TRUE(stored);
    // The update replaces the lines; adding to the earlier two would give five.
    EXPECT_EQ(stored->lines.size(), 3u);
    EXPECT_EQ(stored->syncStatus, 1);

    // An update that fails part-way leaves the entry, its lines and every balance as
    // they were.
    // (The refused line is a sound one: an unsound entry is refused before any write.)
    db().executeScript(QStringLiteral("CREATE TRIGGER refuse_line BEFORE INSERT ON journal_entry_lines "
                                      "WHEN NEW.credit = 7 BEGIN SELECT RAISE(ABORT, 'refused line'); END;"));
    // Taken with the trigger already in place, so the failing update is the one thing that happens
    // between the two snapshots.
    const QString before = snapshot();
    // Just the second line has a credit of 7; the first one passes the trigger. The database error
    // must reach the caller, not be swallowed, and the earlier posting of 50 must still stand.
    EXPECT_THROW(apply("journal_entry", "update",
                       entryDoc(id, QStringLiteral("000000060"), {{kCash, 7, 0}, {kSales, 0, 7}})),
                 SqliteError);
    EXPECT_EQ(snapshot(), before);
    db().executeScript(QStringLiteral("DROP TRIGGER refuse_line;"));

    // Deleted in the cloud: removed here with its lines and its posting.
    Json deleted = changed;
    // An update carrying this flag acts as a delete, although the document still has its number
    // and its lines.
    deleted["deleted"] = true;
    apply("journal_entry", "update", deleted);
    EXPECT_FALSE(row(QStringLiteral("journal_entries"), id));
    EXPECT_EQ(count(QStringLiteral("journal_entry_lines")), 0);
    EXPECT_TRUE(balances().empty());

    // Read right before the delete of an unknown entry, so that this call is judged apart from the
    // total of three. The total also shows that the failed update and the three refused documents
    // caused no refresh.
    const int refreshedBefore = refreshed;
    remove("journal_entry", QStringLiteral("nobody"));
    EXPECT_EQ(refreshed, refreshedBefore);  // nothing happened, nothing to show
    EXPECT_EQ(refreshed, 3);                // insert, update, delete
    EXPECT_TRUE(queuedRows(db()).empty());
    EXPECT_EQ(storedCounter("currentJournalEntry"), QStringLiteral("000000000"));
}

// ---- purchases ------------------------------------------------------------------------

class CloudPurchaseTest : public CloudAppliersTest {
protected:
    void SetUp() override
    {
        CloudAppliersTest::SetUp();
        // Sets up 100 pieces of tea and a box of 12 by plain SQL, so no stock movement is recorded
        // and the counts in the test start at zero.
        db().executeScript(
            QStringLiteral("INSERT INTO items (id, name, unit, qty, lowStockThreshold, qtyReminderEnabled)"
                           "  VALUES ('tea', 'شاي', 'tea-piece', 100, 0, 0);"
                           "INSERT INTO item_units (id, item, name, qty) VALUES ('tea-piece', 'tea', 'Piece', 1);"
                           "INSERT INTO item_units (id, item, name, qty) VALUES ('tea-box', 'tea', 'Box', 12);"));
        // Emptied once more after the inserts, for the same reason as in the base fixture.
        db().execute(QStringLiteral("DELETE FROM sync_queue"));
    }
    static BuyItem teaLine(const char* unit, double qty, double price)
    {
        // Quantity and price both refer to the unit given: 2 of "tea-box" at 100 cost 200 and
        // bring 24 pieces into stock.
        return BuyItem{.item = QStringLiteral("tea"),
                       .name = QStringLiteral("شاي"),
                       .unit = QString::fromLatin1(unit),
                       .qty = qty,
                       .price = price};
    }
};

// Sets a purchase made on this device against one the cloud pushes with the same invoice number.
// Stock, movements and vouchers must follow the local purchase and its return only, and deleting
// in the order cloud purchase, return, local purchase undoes each of them separately.
TEST_F(CloudPurchaseTest, ACloudPurchaseMovesNoStockWhileDeletingALocalOneUndoesItsStockAndVouchers)
{
    // Made here: 2 boxes (24 pieces) for 200, paid half cash, half e-payment.
    const User buyer{.id = QStringLiteral("u1"), .roles = {QStringLiteral("buy")}};
    const auto local = service().purchaseHelper->createPurchase(buyer, Buy{.supplier = QStringLiteral("s"),
                                                                    .supplierName = QStringLiteral("Nile"),
                                                                    .user = QStringLiteral("u1"),
                                                                    .type = QStringLiteral("Dual"),
                                                                    .cash = 100,
                                                                    .ePayment = 100,
                                                                    .total = 200,
                                                                    .items = {teaLine("tea-box", 2, 100)},
                                                                    .createdAt = DateTime::now()});
    ASSERT_TRUE(local);
    // The cloud's purchase below reuses this number on purpose, so the check makes sure that the
    // two really collide.
    ASSERT_EQ(local->invoiceNo, QStringLiteral("000000001"));
    // 100 in stock plus 2 boxes of 12 pieces.
    EXPECT_DOUBLE_EQ(stock("tea"), 124);
    // Three pieces sent back.
    const auto returned = service().purchaseHelper->processReturn(
        User{.id = QStringLiteral("u1"), .name = QStringLiteral("Salma"), .roles = {QStringLiteral("purchases")}},
        *local->id, {teaLine("tea-box", 0.25, 100)}, QStringLiteral("torn"), ReturnKind::Lines);
    ASSERT_TRUE(returned);
    // A quarter of a box is 3 pieces, which leaves 124 - 3 = 121.
    EXPECT_DOUBLE_EQ(stock("tea"), 121);
    // Two vouchers for the purchase, as it was paid in two ways, and one for the refund.
    EXPECT_EQ(count(QStringLiteral("bonds")), 3);
    db().execute(QStringLiteral("DELETE FROM sync_queue"));
    // Taken after the return, so it holds the net effect of all three vouchers. The cloud's
    // purchase has to leave it unchanged both when it arrives and when it is deleted.
    const auto balancesAfterLocal = balances();

    // Another device's purchase with the same number, pushed by the cloud: stored with
    // its lines, no stock, no movement, no voucher.
    Buy foreign{.id = QStringLiteral("cloud-p"),
                .supplierName = QStringLiteral("Delta"),
                .user = QStringLiteral("u1"),
                .type = QStringLiteral("Cash"),
                .invoiceNo = QStringLiteral("000000001"),
                .total = 50,
                .items = {teaLine("tea-piece", 5, 10)},
                .createdAt = local->createdAt.addMicros(-3600LL * 1000 * 1000)};
    apply("purchase", "create", foreign.toServerCreate());
    ASSERT_TRUE(service().purchaseHelper->findPurchase(QStringLiteral("cloud-p")));
    EXPECT_EQ(service().purchaseHelper->findPurchase(QStringLiteral("cloud-p"))->items.size(), 1u);
    EXPECT_DOUBLE_EQ(stock("tea"), 121);
    // One movement from the purchase and one from the return; the cloud's purchase adds none.
    EXPECT_EQ(count(QStringLiteral("stock_movements")), 2);
    EXPECT_EQ(count(QStringLiteral("bonds")), 3);

    // Its update takes the header and leaves the lines.
    foreign.supplierName = QStringLiteral("Delta Co");
    // Both the quantity and the number of lines differ from what is stored, so the single line of
    // 5 pieces found below shows that these were not taken.
    foreign.items = {teaLine("tea-piece", 9, 10), teaLine("tea-box", 1, 100)};
    apply("purchase", "update", foreign.toServerCreate());
    const auto updated = service().purchaseHelper->findPurchase(QStringLiteral("cloud-p"));
    EXPECT_EQ(updated->supplierName, QStringLiteral("Delta Co"));
    ASSERT_EQ(updated->items.size(), 1u);
    EXPECT_DOUBLE_EQ(updated->items.front().qty, 5);

    // Deleting it touches nothing of the local purchase sharing its number.
    remove("purchase", QStringLiteral("cloud-p"));
    EXPECT_FALSE(service().purchaseHelper->findPurchase(QStringLiteral("cloud-p")));
    // The condition is part of the text passed, so only the lines of the deleted purchase are
    // counted; those of the local purchase remain.
    EXPECT_EQ(count(QStringLiteral("purchases_items WHERE invoiceId = 'cloud-p'")), 0);
    EXPECT_DOUBLE_EQ(stock("tea"), 121);
    EXPECT_EQ(count(QStringLiteral("stock_movements")), 2);
    EXPECT_EQ(balances(), balancesAfterLocal);

    // The return deleted: its three pieces come back and its refund is reversed.
    remove("purchase", *returned->id);
    // 121 plus the 3 returned pieces. The movement and the refund voucher of the return go with
    // it, leaving one movement and the two vouchers of the purchase.
    EXPECT_DOUBLE_EQ(stock("tea"), 124);
    EXPECT_EQ(count(QStringLiteral("stock_movements")), 1);
    EXPECT_EQ(count(QStringLiteral("bonds")), 2);

    // The purchase deleted: the stock is as before it, both vouchers are gone and every
    // balance is back at zero.
    remove("purchase", *local->id);
    // 124 less the 24 pieces of the purchase, which is the stock set up before the test began.
    EXPECT_DOUBLE_EQ(stock("tea"), 100);
    EXPECT_EQ(count(QStringLiteral("stock_movements")), 0);
    EXPECT_EQ(count(QStringLiteral("bonds")), 0);
    EXPECT_EQ(count(QStringLiteral("purchases")), 0);
    EXPECT_EQ(count(QStringLiteral("purchases_items")), 0);
    EXPECT_TRUE(balances().empty());
    EXPECT_TRUE(queuedRows(db()).empty());
}

// ---- users and depreciation runs: keys that belong to another row ---------------------

TEST_F(CloudAppliersTest, ADocumentWhoseUniqueKeyBelongsToAnotherRowIsRefusedAndBothRowsStay)
{
    // Two documents with different ids that claim the same key, the username for users and the
    // year and month for runs, and the line that has to be logged for the second.
    struct Case {
        const char* type;
        const char* table;
        Json stored;    // applied first
        Json clashing;  // another id, the same key
        const char* logLine;
    };
    // Year and month are fixed, so any two runs built here clash whatever their ids are.
    const auto run = [](const char* id, const char* user) {
        return asDocument(DepreciationRun{.id = QString::fromLatin1(id),
                                          .year = 2025,
                                          .month = 1,
                                          .runAt = *DateTime::local(2025, 2, 1),
                                          .runByUser = QString::fromLatin1(user)}
                              .toMap());
    };
    const Case cases[] = {
        {"user", "users", userDoc(QStringLiteral("u-a"), QStringLiteral("Amal"), QStringLiteral("amal")),
         userDoc(QStringLiteral("u-b"), QStringLiteral("Other"), QStringLiteral("amal")),
         "Validation Error - users[u-b]: Username already exists"},
        {"depreciation_run", "depreciation_runs", run("r-a", "first"), run("r-b", "second"),
         "Validation Error - depreciation_runs[r-b]: Another depreciation run exists for 2025-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const QString table = QString::fromLatin1(c.table);
        apply(c.type, "create", c.stored);
        // The whole row is kept for comparison, so a change to any column counts, not only one to
        // the key.
        const auto before = row(table, qs(c.stored["_id"].get<std::string>()));
        ASSERT_TRUE(before);

        LogCapture log;
        // The refusal is a logged line and not an exception, which is why the call stands without
        // an expected throw. The clashing document neither overwrites the stored row nor gets one
        // of its own.
        apply(c.type, "create", c.clashing);
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.logLine))) << ss(log.lines().join('\n'));
        EXPECT_EQ(row(table, qs(c.stored["_id"].get<std::string>())), before);
        EXPECT_FALSE(row(table, qs(c.clashing["_id"].get<std::string>())));

        // The stored row's own key may come back unchanged.
        log.clear();
        // The key check has to leave out the row being updated, or no user or run could be updated
        // without changing its key. The log is cleared first so that the earlier refusal is not
        // found again.
        apply(c.type, "update", c.stored);
        EXPECT_FALSE(log.containsPrefix(QStringLiteral("Validation Error")));
    }
    EXPECT_TRUE(queuedRows(db()).empty());
}

// Sends the same user three times with different password and role forms. Each step starts from
// the user as the one before left it.
TEST_F(CloudAppliersTest, ACloudUserKeepsOnlyAPasswordHashAndTakesItsRolesFromTheArray)
{
    Json doc = userDoc(QStringLiteral("u-c"), QStringLiteral("Cloud"), QStringLiteral("cloud"));
    doc["password"] = "typed-in-clear";
    apply("user", "create", doc);
    const auto stored = service().userHelper->findUser(QStringLiteral("u-c"));
    ASSERT_TRUE(stored);
    // Text that is not yet a hash is hashed when it arrives, and the next check shows that the
    // original text still matches the stored value.
    EXPECT_TRUE(isPasswordHash(stored->password));
    EXPECT_TRUE(verifyPassword(stored->password, QStringLiteral("typed-in-clear")));
    EXPECT_EQ(stored->roles, (QStringList{QStringLiteral("sell"), QStringLiteral("reports")}));

    // A hash from the cloud is kept as it is.
    doc["password"] = ss(fastHash());
    doc["roles"] = Json::array({"admin"});
    apply("user", "update", doc);
    const auto updated = service().userHelper->findUser(QStringLiteral("u-c"));
    // Equal to the character: hashing the incoming hash again would store a different text, and
    // the login two lines below would fail.
    EXPECT_EQ(updated->password, fastHash());
    EXPECT_EQ(updated->roles, QStringList{QStringLiteral("admin")});
    EXPECT_TRUE(service().userHelper->authenticateUser(QStringLiteral("cloud"), QStringLiteral("secret")));

    // Roles in any other form are an error, and nothing changes.
    doc["roles"] = "admin,sell";
    // The roles must come as an array. Were the text split at its comma, the user would end up
    // with two roles, where the check below expects the single stored one.
    EXPECT_THROW(apply("user", "update", doc), ConversionError);
    EXPECT_EQ(service().userHelper->findUser(QStringLiteral("u-c"))->roles, QStringList{QStringLiteral("admin")});
    EXPECT_TRUE(queuedRows(db()).empty());
}

// ---- the fixed-asset register refreshes its screens -----------------------------------

TEST_F(CloudAppliersTest, FixedAssetAndDepreciationChangesRefreshTheirScreensAfterEachWrite)
{
    // Counts refreshes by topic. The callbacks refer to this map, so it must outlive every change
    // applied in the test.
    std::map<QString, int> refreshed;
    // The topic is captured by value because the loop variable changes and is gone when the
    // callback runs; the map is captured by reference so that both callbacks count into the same
    // one.
    for (const char* topic : {"fixed_assets", "depreciation_runs"})
        service().databaseListener->uiCallbacks[QString::fromLatin1(topic)].push_back(
            [&refreshed, topic] { ++refreshed[QString::fromLatin1(topic)]; });
    const Json asset = asDocument(FixedAsset{.id = QStringLiteral("fa"), .name = QStringLiteral("Van")}.toMap());
    const Json run = asDocument(DepreciationRun{.id = QStringLiteral("dr"), .year = 2025, .month = 4}.toMap());
    apply("fixed_asset", "create", asset);
    apply("fixed_asset", "update", asset);
    apply("depreciation_run", "create", run);
    remove("fixed_asset", QStringLiteral("fa"));
    remove("depreciation_run", QStringLiteral("dr"));
    // Three for the asset's create, update and delete, two for the run's create and delete. The
    // asset's update sends the same document again and still counts, so a refresh does not depend
    // on a value having changed.
    EXPECT_EQ(refreshed, (std::map<QString, int>{{"fixed_assets", 3}, {"depreciation_runs", 2}}));
}

}  // namespace
}  // namespace korval::test
